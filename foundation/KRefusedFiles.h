#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** Moves a file that its reader refused aside, beside it, as "<name>.refused" (numbered
        "<name>.refused-2" and on after the first, never over an earlier kept copy), before
        any save can write in its place: what the user had may still be read from it by hand.
        Writes one log line (level 1): the statement, then "; kept as <kept name>, ", or
        " and could not be kept; ", or, where the path names no file, "; ", and then the
        consequence. Answers the kept file, or a null file. Any thread. */
    juce::File KkeepRefusedFile (const juce::File& file, const juce::String& statement, const juce::String& consequence);
}
