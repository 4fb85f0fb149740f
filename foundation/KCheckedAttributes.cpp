/*
 * Turns the text of XML attributes into numbers and bounded one-line strings, falling back to the
 * caller's default for a refused number rather than wrapping or clamping it. Two strict parsers
 * work on plain text and the strict readers wrap them; the leading-number reader scans for itself
 * because it tolerates trailing text. In the number readers a missing attribute returns early and
 * silently, while a refused one goes through one shared helper that logs it and notes it in
 * KReadRecord. Over-long text is cut instead, with its own log line and the same note.
 */
#include "foundation/KCheckedAttributes.h"

#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"

namespace KUtility
{
    bool KparseCheckedInteger (const juce::String& text, juce::int64 minValue, juce::int64 maxValue, juce::int64& value)
    {
        auto p = text.getCharPointer();

        const bool negative = *p == '-';
        if (negative)
            ++p;

        // A lone minus sign stops here just as empty text does; without this test it would parse
        // as 0.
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
            // Tested before multiplying, so the magnitude never passes the limit: at
            // 922337203685477580 a digit 8 gives exactly 2^63 and is taken, while a 9 lowers the
            // quotient to 922337203685477579 and is refused.
            if (magnitude > (limit - digit) / 10)
                return false;
            magnitude = magnitude * 10 + digit;
        }

        // A magnitude of 2^63 is valid only with a minus sign; without one the cast below would
        // turn it into the most negative value.
        if (! negative && magnitude == limit)
            return false;

        // Negating in unsigned arithmetic avoids signed overflow: a magnitude of 2^63 stays 2^63
        // and casts to the lowest 64-bit value.
        const auto parsed = negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
        if (parsed < minValue || parsed > maxValue)
            return false;

        value = parsed;
        return true;
    }

    bool KparseCheckedUnsignedInteger (const juce::String& text, juce::uint64& value)
    {
        auto p = text.getCharPointer();
        if (p.isEmpty())
            return false;

        juce::uint64 parsed = 0;
        constexpr auto largest = std::numeric_limits<juce::uint64>::max();

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (c < '0' || c > '9')
                return false;

            const auto digit = (juce::uint64) (c - '0');
            // After 1844674407370955161 a last digit 5 gives the largest value and is accepted,
            // while a 6 is refused before it can wrap to 0.
            if (parsed > (largest - digit) / 10)
                return false;
            parsed = parsed * 10 + digit;
        }

        value = parsed;
        return true;
    }

    namespace
    {
        // The default arrives here only as text for the message; returning it is left to the
        // calling reader.
        void logRefusedNumberAttribute (const juce::XmlElement& element, juce::StringRef name, const juce::String& text,
                                  const juce::String& range, const juce::String& defaultText)
        {
            KwriteLogText (K_LOG_ERROR, "Attribute " + juce::String (name) + "=\"" + text + "\" of " + element.getTagName()
                                            + " is no number in " + range + "; " + defaultText + " used");
            // The value read is not the one the next save writes: the open tells the user.
            KReadRecord::KnoteValueNotKept (element, juce::String (name));
        }
    }

    juce::int64 KreadCheckedIntAttribute (const juce::XmlElement& element, juce::StringRef name,
                                          juce::int64 defaultValue, juce::int64 minValue, juce::int64 maxValue)
    {
        jassert (minValue <= defaultValue && defaultValue <= maxValue); // the fallback must be a valid value

        if (! element.hasAttribute (name))
            return defaultValue;

        const auto text = element.getStringAttribute (name);
        juce::int64 value = defaultValue;
        if (KparseCheckedInteger (text, minValue, maxValue, value))
            return value;

        logRefusedNumberAttribute (element, name, text, juce::String (minValue) + ".." + juce::String (maxValue), juce::String (defaultValue));
        return defaultValue;
    }

    juce::int64 KreadLeadingIntAttribute (const juce::XmlElement& element, juce::StringRef name,
                                          juce::int64 defaultValue, juce::int64 minValue, juce::int64 maxValue)
    {
        jassert (minValue <= defaultValue && defaultValue <= maxValue); // the fallback must be a valid value

        if (! element.hasAttribute (name))
            return defaultValue;

        const auto text = element.getStringAttribute (name);
        auto p = text.getCharPointer();
        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        // At the end of the text *p is the terminating zero, so neither this test nor the digit
        // loop below runs past it.
        if (*p == '-' || *p == '+')
            negative = p.getAndAdvance() == '-';

        // The magnitude may reach 2^63 (the most negative value); beyond it the text is refused.
        constexpr juce::uint64 largest = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1;
        juce::uint64 magnitude = 0;
        // Stays set once a digit does not fit. The loop still consumes the remaining digits, and a
        // later, smaller one may change the magnitude, which means nothing by then.
        bool tooLarge = false;
        while (*p >= '0' && *p <= '9')
        {
            const auto digit = (juce::uint64) (p.getAndAdvance() - '0');
            if (magnitude > (largest - digit) / 10)
                tooLarge = true;
            else
                magnitude = magnitude * 10 + digit;
        }

        if (! tooLarge && (negative || magnitude < largest))
        {
            const auto value = negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
            // A text without digits arrives as 0 and must pass the range too: with a minimum of 1,
            // "abc" is logged and answers the default.
            if (value >= minValue && value <= maxValue)
                return value;
        }

        logRefusedNumberAttribute (element, name, text, juce::String (minValue) + ".." + juce::String (maxValue), juce::String (defaultValue));
        return defaultValue;
    }

    juce::String KreadLineTextAttribute (const juce::XmlElement& element, juce::StringRef name, const juce::String& defaultText)
    {
        // The default takes the same path, so one longer than the bound is cut and logged too.
        const auto text = element.getStringAttribute (name, defaultText);

        // Bytes first: a text of no more bytes than the bound has no more characters either,
        // and counting the characters of every name read would cost the open time.
        if (text.getNumBytesAsUTF8() <= (size_t) kMaxLineTextLength)
            return text;

        // Characters decide, not bytes: 2000 characters of three bytes each take 6000 bytes yet
        // pass uncut.
        const int length = text.length();
        if (length <= kMaxLineTextLength)
            return text;

        KwriteLogText (K_LOG_ERROR, "Attribute " + juce::String (name) + " of " + element.getTagName() + " holds " + juce::String (length)
                                        + " characters; cut to " + juce::String (kMaxLineTextLength));
        KReadRecord::KnoteValueNotKept (element, juce::String (name));
        return text.substring (0, kMaxLineTextLength);
    }

    juce::uint64 KreadUInt64Attribute (const juce::XmlElement& element, juce::StringRef name, juce::uint64 defaultValue)
    {
        if (! element.hasAttribute (name))
            return defaultValue;

        const auto text = element.getStringAttribute (name);
        juce::uint64 value = defaultValue;
        if (KparseCheckedUnsignedInteger (text, value))
            return value;

        logRefusedNumberAttribute (element, name, text, "0.." + juce::String (std::numeric_limits<juce::uint64>::max()), juce::String (defaultValue));
        return defaultValue;
    }
}
