#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    /** Attribute texts that no checked integer reader of the range [minValue, maxValue] may
        accept: one past each end, a value that a 16- or 32-bit wrap would bring back into
        range, numbers beyond 64 bits, and texts that are no whole decimal number. A reader
        given any of them must answer its default and log the attribute. */
    inline juce::StringArray KhostileIntegerTexts (juce::int64 minValue, juce::int64 maxValue)
    {
        juce::StringArray texts { "", " ", "abc", "12abc", "1.5", "0x10", "--1", "+", "99999999999999999999999",
                                  "-99999999999999999999999" };

        if (minValue > std::numeric_limits<juce::int64>::min())
            texts.add (juce::String (minValue - 1));
        if (maxValue < std::numeric_limits<juce::int64>::max())
            texts.add (juce::String (maxValue + 1));

        // What a plain 32-bit read followed by a narrowing cast turns into 1.
        for (const juce::int64 wrapped : { (juce::int64) 65537, (juce::int64) 257, (juce::int64) 4294967297LL })
            if (wrapped > maxValue)
                texts.add (juce::String (wrapped));

        return texts;
    }
}
