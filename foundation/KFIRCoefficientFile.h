#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** Rows of the dialog message table used for refused coefficient files. */
    inline constexpr int kMessageCannotOpenFile = 401;
    inline constexpr int kMessageNoCoefficientData = 402;
    inline constexpr int kMessageCoefficientCountIs = 403;
    inline constexpr int kMessageCoefficientCountTooLarge = 404;

    /** Reads a text file of FIR coefficients (numbers separated by line ends, blanks or
        commas) into a block of 32-bit floats, each stored most significant byte first, the
        block's earlier content discarded. At most maxTaps values are accepted.
        On failure returns false, leaves the block untouched and sets message to the
        localised text to show: row 401 and the path for an empty path, a folder or a missing
        file; row 402 for an unreadable or empty file or one without numbers; rows 403, the
        count and 404 for more values than maxTaps. Keeps no state; logs nothing. */
    bool KimportFIRCoefficientFile (const juce::File& file, juce::MemoryBlock& block, int maxTaps, juce::String& message);
}
