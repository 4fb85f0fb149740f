#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** The file-name part of a stored path text: what follows its last '/' or '\\' (a text
        written on Windows may carry backslashes), the whole text when it has neither. Only for
        texts shown to the user or logged; files are opened through juce::File. Pure. */
    juce::String KgetFileNameFromPathText (const juce::String& pathText);
}
