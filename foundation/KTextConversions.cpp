/*
 * Converts between texts and other forms of the same data, such as hex pairs, fixed-size byte
 * fields, typed values and XML text, and checks texts against sets of allowed characters. The
 * functions keep no state between calls. Malformed input mostly gives a partial or default value
 * and no error, so callers that need to reject it use the checks first. KconvertVarToText and
 * KconvertTextToVar are two directions of one format and must be changed together, as must the
 * functions that fill and read byte fields. Both integer parsers share one scanner and differ in
 * what they do on overflow.
 */
#include "foundation/KTextConversions.h"

#include <cmath>
#include <cwctype>
#include <limits>
#include <string>

namespace
{
    // True for an empty text as well, since no character breaks the rule; callers that want to
    // refuse an empty text test for it themselves.
    bool holdsOnly (const juce::String& text, const char* set)
    {
        return text.containsOnly (set);
    }

    // Two lowercase digits for each byte with a blank between them: the bytes 0x0a and 0xff give
    // "0a ff".
    juce::String hexPairs (const juce::uint8* bytes, size_t count)
    {
        juce::String out;
        out.preallocateBytes (count * 3);
        for (size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                out << ' ';
            out << juce::String::toHexString (&bytes[i], 1, 0);
        }
        return out;
    }

    /** Skips leading blanks, reads an optional sign and hands each following decimal digit to
        the accumulator, stopping at the first other character. */
    template <typename Accumulate>
    void scanLeadingInteger (const juce::String& text, bool& negative, Accumulate&& accumulate)
    {
        // No separate end test is needed after the blanks: at the end of the text *p is zero,
        // which is neither a sign nor a digit. One sign at most is taken, so "--5" yields no
        // digits.
        auto p = text.getCharPointer();
        while (! p.isEmpty() && std::iswspace ((wint_t) *p))
            ++p;

        negative = false;
        if (*p == '-' || *p == '+')
            negative = (p.getAndAdvance() == '-');

        while (*p >= '0' && *p <= '9')
            accumulate ((int) (p.getAndAdvance() - '0'));
    }

    // Any character that is not a hex digit counts as 0; there is no way for a caller to tell it
    // from a real '0'.
    int hexValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    }
}

namespace KUtility
{
    // Writes the UTF-8 bytes without a terminating zero.
    bool KwriteStringToStream (juce::OutputStream& stream, const juce::String& text)
    {
        return stream.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::String KescapeXMLText (const juce::String& text)
    {
        // One pass over the UTF-8 bytes (the five marks are single bytes there): replacing
        // mark by mark copies the whole text at every mark, which a long text full of them
        // makes slow by the square of its length.
        const auto* bytes = text.toRawUTF8();
        const auto size = text.getNumBytesAsUTF8();
        std::string escaped;
        // Room for some growth up front; a text with many marks still grows the buffer as needed.
        escaped.reserve (size + size / 8);

        for (size_t i = 0; i < size; ++i)
        {
            // Each source byte is looked at once and the output never again, so the ampersand that
            // begins an inserted entity is not itself escaped.
            switch (bytes[i])
            {
                case '&':  escaped += "&amp;"; break;
                case '"':  escaped += "&quot;"; break;
                case '\'': escaped += "&apos;"; break;
                case '<':  escaped += "&lt;"; break;
                case '>':  escaped += "&gt;"; break;
                default:   escaped += bytes[i]; break;
            }
        }
        return juce::String::fromUTF8 (escaped.data(), (int) escaped.size());
    }

    juce::String KunquoteText (const juce::String& text)
    {
        auto working = text;
        // The outer quotes go only as a pair. A lone quote character both starts and ends the
        // text, so length 1 is handled apart and gives an empty text.
        if (text.startsWithChar ('"') && text.endsWithChar ('"'))
            working = text.length() <= 1 ? juce::String() : text.substring (1, text.length() - 1);

        // Applies whether or not outer quotes were removed: a backslash followed by a quote
        // becomes a plain quote.
        return working.replace ("\\\"", "\"");
    }

    juce::String KreplaceNewLinesWithSpaces (const juce::String& text) { return text.replaceCharacter ('\n', ' '); }
    juce::String KreplaceSpacesWithUnderscores (const juce::String& text) { return text.replaceCharacter (' ', '_'); }
    juce::String KescapeCarriageReturns (const juce::String& text) { return text.replace ("\r", "\\r"); }
    juce::String KunescapeCarriageReturns (const juce::String& text) { return text.replace ("\\r", "\r"); }

    juce::String KconvertBytesToHexText (const void* data, int length)
    {
        // The length is signed, so it is tested before the cast; -1 would otherwise turn into a
        // huge count.
        if (data == nullptr || length < 1)
            return {};
        return hexPairs (static_cast<const juce::uint8*> (data), (size_t) length);
    }

    juce::String KconvertMemoryBlockToHexText (const juce::MemoryBlock& block)
    {
        return hexPairs (static_cast<const juce::uint8*> (block.getData()), block.getSize());
    }

    juce::String KconvertStringToHexText (const juce::String& text)
    {
        // Works on UTF-8 bytes, not characters: the single letter é gives "c3 a9".
        return hexPairs (reinterpret_cast<const juce::uint8*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    juce::String KconvertRawBytesToHexText (const void* data, unsigned int length)
    {
        // Unlike KconvertBytesToHexText this does not test the pointer; data must hold length
        // readable bytes. A length of 0 gives an empty text.
        return hexPairs (static_cast<const juce::uint8*> (data), length);
    }

    juce::String KconvertBytesToPrintableText (const juce::MemoryBlock& block)
    {
        juce::String out;
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());

        for (size_t i = 0; i < block.getSize(); ++i)
        {
            const auto b = bytes[i];
            // Non-ASCII bytes and line breaks become a dot, and zero bytes are dropped, so the
            // text can be shorter than the block: 41 00 0a 42 gives "A.B". Other control
            // characters pass through.
            if (b > 0x7f || b == '\n' || b == '\r')
                out << '.';
            else if (b != 0)
                out += juce::String::charToString ((juce::juce_wchar) b);
        }
        return out;
    }

    void KappendHexBytesToText (const void*, int, juce::String)
    {
        // Kept as the trace point of the message handlers; nothing is composed or written.
    }

    bool KisValidIntegerText (const juce::String& text)
    {
        // The last minus sign may be missing (index -1) or the first character (index 0). "5-" and
        // "--5" both have it at index 1 and are refused.
        return text.isNotEmpty() && holdsOnly (text, kIntegerCharacters)
               && text.lastIndexOf (kMinusSign) <= 0;
    }

    bool KisValidDecimalText (const juce::String& text)
    {
        // The first and last point are at the same index when there is one, and both are -1 when
        // there is none; "1.2.3" has them at 1 and 3 and is refused.
        return text.isNotEmpty() && holdsOnly (text, kDecimalCharacters)
               && text.lastIndexOf (kMinusSign) <= 0
               && text.indexOf (kPoint) == text.lastIndexOf (kPoint);
    }

    bool KisValidHexText (const juce::String& text)
    {
        // Looks at the characters only; whether the digits form whole pairs is not checked.
        return text.isNotEmpty() && holdsOnly (text, kHexDigitsAndSpace);
    }

    bool KisValidFourDigitText (const juce::String& text)
    {
        // An empty text passes, so the value may be left out; "123" does not.
        return text.isEmpty() || (text.length() == 4 && holdsOnly (text, kDecimalDigits));
    }

    bool KisAtMost32Characters (const juce::String& text)
    {
        // Counts characters, not bytes, so a text that passes can take more than 32 bytes in
        // UTF-8.
        return text.length() < 33;
    }

    bool KisBlankText (const juce::String& text)
    {
        // An empty text never enters the loop and counts as blank.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (! std::iswspace ((wint_t) p.getAndAdvance()))
                return false;
        return true;
    }

    bool KisSingleLineASCII (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());
        // Refuses non-ASCII bytes and line breaks only; an empty block, zero bytes and tabs pass.
        for (size_t i = 0; i < block.getSize(); ++i)
            if (bytes[i] > 0x7f || bytes[i] == '\n' || bytes[i] == '\r')
                return false;
        return true;
    }

    bool KisHexTextOfSingleLineASCII (const juce::String& text)
    {
        // Has to come first, because loadFromHexString skips characters that are not hex digits
        // and would hide them. After it, "4142" passes and "410a" fails on its line feed.
        if (! holdsOnly (text, kHexDigits))
            return false;

        juce::MemoryBlock block;
        block.loadFromHexString (text);
        return KisSingleLineASCII (block);
    }

    bool KisHexDigitText (const juce::String& text)
    {
        return text.isNotEmpty() && holdsOnly (text, kHexDigits);
    }

    bool KisValidNameText (const juce::String& text, juce::String& invalidCharacters)
    {
        // On success the caller's string is left alone, so its content means something only after
        // a false. An empty text is accepted.
        if (holdsOnly (text, kNameCharacters))
            return true;

        invalidCharacters.clear();
        const juce::String allowed (kNameCharacters);
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            // Collected in the order of the text and with repeats: a forbidden character that
            // occurs twice is listed twice.
            if (! allowed.containsChar (c))
                invalidCharacters += juce::String::charToString (c);
        }
        return false;
    }

    bool KisValidAttributeText (const juce::String& text, juce::String& invalidCharacters)
    {
        if (! text.containsAnyOf (kAttributeBreakingCharacters))
            return true;

        invalidCharacters.clear();
        // Walks the forbidden set and not the text, so a character that occurs many times in the
        // text is not repeated for each occurrence, and the order is that of the set.
        for (auto p = juce::CharPointer_UTF8 (kAttributeBreakingCharacters); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (text.containsChar (c))
                invalidCharacters += juce::String::charToString (c);
        }
        return false;
    }

    juce::String KgetStringFromByteField (const juce::uint8* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        int length = 0;
        // Either 0x00 or 0xff ends the text, and so does the end of the field, so a full field
        // needs no terminator: 41 42 ff 43 gives "AB". The size is tested before the byte is read.
        while (length < size && data[length] != 0x00 && data[length] != 0xff)
            ++length;

        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), length);
    }

    int KgetByteFieldTextLength (const juce::uint8* data)
    {
        if (data == nullptr)
            return 0;

        int length = 0;
        // There is no size to stop at: the data must contain a 0x00 or 0xff byte, or the loop
        // reads past its end.
        while (data[length] != 0x00 && data[length] != 0xff)
            ++length;
        return length;
    }

    void KcopyStringToByteField (juce::uint8* field, int size, const juce::String& text)
    {
        if (field == nullptr || size <= 0)
            return;

        // Counted in bytes. "AB" in a field of four gives 41 42 00 00; a text that fills the field
        // leaves no zero after it, so such a field must be read back with its size.
        const auto count = juce::jmin ((size_t) size, text.getNumBytesAsUTF8());
        std::memcpy (field, text.toRawUTF8(), count);
        std::memset (field + count, 0, (size_t) size - count);
    }

    void KcopyBytesToEightByteField (juce::uint8* field, const juce::uint8* data, int length)
    {
        if (field == nullptr || data == nullptr)
            return;

        // A negative length becomes 0 and clears the field, and 12 becomes 8. The field must have
        // room for eight bytes, since the remainder is always zeroed.
        const auto count = (size_t) juce::jlimit (0, 8, length);
        std::memcpy (field, data, count);
        std::memset (field + count, 0, 8 - count);
    }

    juce::String KconvertVarToText (const juce::var& value, int type)
    {
        switch (type)
        {
            case K_VALUE_TYPE_INT:
                return juce::String ((int) value);

            case K_VALUE_TYPE_BOOL:
                return (bool) value ? "1" : "0";

            case K_VALUE_TYPE_DOUBLE:
            {
                char buffer[64];
                // %g keeps six significant digits: 0.1234567 becomes "0.123457".
                std::snprintf (buffer, sizeof buffer, "%g", (double) value);
                return buffer;
            }

            case K_VALUE_TYPE_STRING:
                return value.toString();

            case K_VALUE_TYPE_BINARY:
                // Group size 0 writes the digits without blanks. A value that holds no binary data
                // gives an empty text.
                if (const auto* block = value.getBinaryData())
                    return juce::String::toHexString (block->getData(), (int) block->getSize(), 0);
                return {};

            default:
                return {};
        }
    }

    void KconvertTextToVar (juce::var& target, int type, const juce::String& text)
    {
        switch (type)
        {
            case K_VALUE_TYPE_INT:
                // Takes the leading number and ignores the rest, so "12abc" gives 12 and a text
                // without digits gives 0.
                target = KparseLeadingInteger (text);
                break;

            case K_VALUE_TYPE_BOOL:
                // Files of older versions wrote "true"/"false"; both forms load.
                target = (text == "1" || text.equalsIgnoreCase ("true"));
                break;

            case K_VALUE_TYPE_DOUBLE:
                target = text.getDoubleValue();
                break;

            case K_VALUE_TYPE_STRING:
                target = text;
                break;

            case K_VALUE_TYPE_BINARY:
            {
                juce::MemoryBlock block;
                // Characters that are not hex digits are skipped, so text with blanks between the
                // pairs loads too.
                block.loadFromHexString (text);
                target = std::move (block);
                break;
            }

            default:
                // An unknown type leaves the target as it was.
                break;
        }
    }

    void KsplitChannelAtDeviceText (const juce::String& text, juce::String& deviceName, juce::String& channelName)
    {
        const auto at = text.indexOfChar ('@');
        // "Mic@Desk" gives channel "Mic" and device "Desk". The first '@' splits, so further ones
        // stay in the device name; a text with no '@', or with nothing before it, clears both.
        if (at > 0)
        {
            // The text is read again on the next line, so it must not be the same object as
            // deviceName.
            deviceName = text.substring (at + 1);
            channelName = text.substring (0, at);
        }
        else
        {
            deviceName = {};
            channelName = {};
        }
    }

    void KsplitNameAtNumberText (const juce::String& text, juce::String& name, int& number)
    {
        const auto at = text.indexOfChar ('@');
        // "Zone@12" gives "Zone" and 12. Unlike KsplitChannelAtDeviceText, a text that cannot be
        // split is kept whole: "@5" gives the name "@5" and the number 0.
        if (at > 0)
        {
            name = text.substring (0, at);
            number = KparseLeadingInteger (text.substring (at + 1));
        }
        else
        {
            name = text;
            number = 0;
        }
    }

    juce::uint8 KconvertHexCharsToByte (char high, char low)
    {
        // 'A' and 'f' give 0xaf. A character that is not a hex digit counts as 0, so '3' and 'z'
        // give 0x30.
        return (juce::uint8) ((hexValue (high) << 4) | hexValue (low));
    }

    char KgetNibbleHexDigit (juce::uint16 value, int position)
    {
        // Positions beyond the second name the top nibble, whatever their number.
        const int shift = position == 0 ? 0 : position == 1 ? 4 : 12;
        // For 0x1234, position 0 gives '4', position 1 gives '3' and position 2 gives '1'.
        return "0123456789ABCDEF"[(value >> shift) & 0xf];
    }

    int KgetFirstNonZeroByteRank (const juce::uint8* bytes)
    {
        // The first two bytes are ignored, the next two share rank 0, and 4 means that bytes 2 to
        // 6 are all zero. Bytes 00 00 00 00 00 09 00 give 2. At least seven bytes must be
        // readable.
        if (bytes[2] != 0 || bytes[3] != 0) return 0;
        if (bytes[4] != 0) return 1;
        if (bytes[5] != 0) return 2;
        if (bytes[6] != 0) return 3;
        return 4;
    }

    int KparseLeadingInteger (const juce::String& text)
    {
        // One more than the largest int, so that -2147483648 can still be reached; a positive
        // 2147483648 is brought down to 2147483647 by the final limit.
        constexpr juce::uint64 limit = (juce::uint64) std::numeric_limits<int>::max() + 1;
        bool negative = false;
        juce::uint64 magnitude = 0;

        scanLeadingInteger (text, negative, [&magnitude] (int digit) {
            // Capped at every digit, so the product stays far below the 64-bit range and a very
            // long number saturates instead of wrapping.
            magnitude = juce::jmin (limit, magnitude * 10 + (juce::uint64) digit);
        });

        const auto value = negative ? -(long long) magnitude : (long long) magnitude;
        return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                                   (long long) std::numeric_limits<int>::max(), value);
    }

    juce::uint64 KparseLeadingInteger64 (const juce::String& text)
    {
        bool negative = false;
        juce::uint64 value = 0;

        // Not capped: digits beyond the 64-bit range wrap around, which is defined for unsigned
        // values.
        scanLeadingInteger (text, negative, [&value] (int digit) { value = value * 10 + (juce::uint64) digit; });

        // A negative number comes back as its two's complement, so "-1" gives 18446744073709551615
        // and a cast to a signed 64-bit integer restores it.
        return negative ? (juce::uint64) 0 - value : value;
    }

    int KtruncateToInt32 (double number)
    {
        // Tested first, because both comparisons below are false for NaN and it would reach the
        // cast.
        if (std::isnan (number))
            return 0;
        if (number <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        if (number >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        // Values outside the int range have been dealt with above, as casting them is undefined.
        // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
        return (int) number;
    }
}
