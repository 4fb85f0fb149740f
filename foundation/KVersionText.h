#pragma once

#include <juce_core/juce_core.h>

/** Comparison of firmware version texts: up to three decimal numbers separated by any of
    blank, ".", "-" and "_" (4.1.0, 4.1, 6, 1_2-3); a missing number counts as 0. Pure; any
    thread. */
namespace KUtility
{
    /** Characters that separate the numbers of a version text. */
    inline constexpr const char* kVersionSeparators = " .-_";

    /** True when the first version is not newer than the second: callers pass the required
        minimum first and the device's version second. An empty first text gives true, else
        an empty second text gives false. */
    bool KcompareVersionText (const juce::String& first, const juce::String& second);

    /** The same comparison on the first number only. */
    bool KcompareMajorVersionText (const juce::String& first, const juce::String& second);
}
