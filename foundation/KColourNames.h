#pragma once

#include <juce_core/juce_core.h>

/** The fixed table of colour names offered to the user, each with its ARGB value. Built
    before first use and read-only afterwards; any thread. */
namespace KUtility
{
    /** Number of entries of the colour name table. */
    inline constexpr int kNumColourNames = 140;

    /** The 140 colour names in table order, as the colour selector shows them (it numbers
        them 1 to 140). The reference stays valid until the process ends. */
    const juce::StringArray& KgetColourNames();

    /** The ARGB value of the first entry whose name equals the text ignoring letter case;
        -1 when none does. -1 has the bits of opaque white (0xFFFFFFFF), the value of
        "White", "DEFAULT" and "TransparentBlack", so callers cannot tell the cases apart.
        The text is not trimmed. */
    int KgetColourFromName (const juce::String& name);
}
