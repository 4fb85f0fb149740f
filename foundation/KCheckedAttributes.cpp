#include "foundation/KCheckedAttributes.h"

#include "foundation/KLogger.h"

namespace KUtility
{
    bool KparseCheckedInteger (const juce::String& text, juce::int64 minValue, juce::int64 maxValue, juce::int64& value)
    {
        auto p = text.getCharPointer();

        const bool negative = *p == '-';
        if (negative)
            ++p;

        if (p.isEmpty())
            return false;

        // Accumulated as a magnitude so that the most negative 64-bit value still fits.
        juce::uint64 magnitude = 0;
        constexpr auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1;

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (c < '0' || c > '9')
                return false;

            const auto digit = (juce::uint64) (c - '0');
            if (magnitude > (limit - digit) / 10)
                return false;
            magnitude = magnitude * 10 + digit;
        }

        if (! negative && magnitude == limit)
            return false;

        const auto parsed = negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
        if (parsed < minValue || parsed > maxValue)
            return false;

        value = parsed;
        return true;
    }

    juce::int64 KreadCheckedIntAttribute (const juce::XmlElement& element, const juce::Identifier& name,
                                          juce::int64 defaultValue, juce::int64 minValue, juce::int64 maxValue)
    {
        jassert (minValue <= defaultValue && defaultValue <= maxValue); // the fallback must be a valid value

        if (! element.hasAttribute (name.toString()))
            return defaultValue;

        const auto text = element.getStringAttribute (name);
        juce::int64 value = defaultValue;
        if (KparseCheckedInteger (text, minValue, maxValue, value))
            return value;

        KwriteLogText (K_LOG_ERROR, "Attribute " + name.toString() + "=\"" + text + "\" of " + element.getTagName()
                                        + " is no number in " + juce::String (minValue) + ".." + juce::String (maxValue)
                                        + "; " + juce::String (defaultValue) + " used");
        return defaultValue;
    }
}
