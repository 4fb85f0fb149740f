/*
 * Converts addresses between text, bytes and integers, with the byte array as the middle form: the
 * IPv4 text and integer functions reach each other through the byte functions. The readers in the
 * unnamed namespace may write some bytes before they fail, so the public functions that call them
 * wipe the output on failure. No length is passed anywhere, so a caller's array must hold four
 * bytes for IPv4 and six for a MAC.
 */
#include "foundation/KNetworkAddress.h"

#include "foundation/KTextConversions.h"

#include <cstring>

namespace
{
    constexpr int kIPv4Size = 4;
    constexpr int kMACSize = 6;

    /** One number of a dotted IPv4 text: digits with at most a leading minus sign (so "-"
        and "-0" read as 0, as the stored files have always allowed), 0..255. */
    bool readIPNumber (const juce::String& number, juce::uint8& value)
    {
        // An empty number fails here, which also covers a text that ends in a point: "1.2.3."
        // leaves nothing for the last number.
        if (number.isEmpty() || ! number.containsOnly (KUtility::kIntegerCharacters))
            return false;
        // A minus sign is an accepted character at any place, so one after the first character, as
        // in "1-2", is refused here. A leading one passes, and "-5" then fails the range test.
        if (number.lastIndexOfChar ('-') > 0)
            return false;

        const int parsed = KUtility::KparseLeadingInteger (number);
        if (parsed < 0 || parsed > 255)
            return false;

        value = (juce::uint8) parsed;
        return true;
    }

    bool readIPText (const juce::String& text, juce::uint8* bytes)
    {
        int start = 0;
        for (int i = 0; i < kIPv4Size - 1; ++i)
        {
            const int point = text.indexOfChar (start, '.');
            // indexOfChar gives -1 when no point is left, and a point at start itself means an
            // empty number, as in "1..2.3"; this one test refuses both.
            if (point <= start)
                return false;
            if (! readIPNumber (text.substring (start, point), bytes[i]))
                return false;
            start = point + 1;
        }
        // The last number takes the whole rest of the text, so a fifth number fails: "1.2.3.4.5"
        // leaves "4.5", and a point is no accepted character.
        return readIPNumber (text.substring (start), bytes[kIPv4Size - 1]);
    }

    bool isHexDigit (char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Expects a character that isHexDigit has accepted, because whatever is neither a digit nor
    // lower case falls through to the upper-case formula. 'c' gives 12.
    int hexDigitValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    }

    // Works on the UTF-8 bytes, so a multi-byte character simply fails the hex test.
    bool readMACText (const juce::String& text, juce::uint8* bytes)
    {
        const char* raw = text.toRawUTF8();
        const size_t length = text.getNumBytesAsUTF8();

        for (size_t pair = 0; pair < kMACSize; ++pair)
        {
            // A pair and its separator take three bytes, so the last pair starts at byte 15 and a
            // text of 15 bytes or fewer fails.
            const size_t start = pair * 3;
            if (start >= length)
                return false;

            // The cut at length lets the last pair be a single digit: with 16 bytes it runs from
            // 15 to 16, and a final "5" becomes 0x05.
            const size_t end = juce::jmin (start + 2, length);
            int value = 0;
            for (size_t i = start; i < end; ++i)
            {
                if (! isHexDigit (raw[i]))
                    return false;
                value = value * 16 + hexDigitValue (raw[i]);
            }

            // The last pair needs no separator. When the text ends right behind an earlier pair,
            // this test is passed over and the start test of the next round fails instead.
            if (pair < kMACSize - 1 && end < length && raw[end] != ':' && raw[end] != '-')
                return false;

            bytes[pair] = (juce::uint8) value;
        }
        return true;
    }
}

namespace KUtility
{
    bool KconvertIPTextToBytes (const juce::String& text, juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return false;

        std::memset (bytes, 0, kIPv4Size);
        if (readIPText (text, bytes))
            return true;

        // The first numbers may be written already, as 10 and 0 are for "10.0.x.1", so they are
        // cleared again.
        std::memset (bytes, 0, kIPv4Size);
        return false;
    }

    juce::uint32 KconvertIPTextToInt (const juce::String& text)
    {
        juce::uint8 bytes[kIPv4Size];
        if (! KconvertIPTextToBytes (text, bytes))
            return 0;
        return KconvertIPBytesToInt (bytes);
    }

    juce::String KconvertIPBytesToText (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return {};

        return juce::String (bytes[0]) + "." + juce::String (bytes[1]) + "." + juce::String (bytes[2]) + "."
               + juce::String (bytes[3]);
    }

    juce::String KconvertIPIntToText (juce::uint32 address)
    {
        juce::uint8 bytes[kIPv4Size];
        KconvertIPIntToBytes (address, bytes);
        return KconvertIPBytesToText (bytes);
    }

    void KconvertIPIntToBytes (juce::uint32 address, juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return;

        // The shifts are 24, 16, 8 and 0, and the cast keeps the low eight bits: 0xC0A80001 gives
        // 192, 168, 0, 1.
        for (int i = 0; i < kIPv4Size; ++i)
            bytes[i] = (juce::uint8) (address >> (8 * (kIPv4Size - 1 - i)));
    }

    juce::uint32 KconvertIPBytesToInt (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return 0;

        juce::uint32 address = 0;
        for (int i = 0; i < kIPv4Size; ++i)
            address = (address << 8) | bytes[i];
        return address;
    }

    bool KareIPBytesEqual (const juce::uint8* first, const juce::uint8* second)
    {
        jassert (first != nullptr && second != nullptr); // both must point to four bytes
        return std::memcmp (first, second, kIPv4Size) == 0;
    }

    bool KconvertMACTextToBytes (const juce::String& text, juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return false;

        if (readMACText (text, bytes))
            return true;

        // Pairs read before the failure are cleared too.
        std::memset (bytes, 0, kMACSize);
        return false;
    }

    juce::String KconvertMACBytesToText (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return {};

        juce::String text;
        for (int i = 0; i < kMACSize; ++i)
        {
            if (i > 0)
                text << '-';
            // toHexString gives no leading zero, so the byte 5 comes as "5" and is padded to "05".
            text << juce::String::toHexString (bytes[i]).paddedLeft ('0', 2);
        }
        return text.toUpperCase();
    }

    juce::uint64 KconvertMACBytesToInt64 (const juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return 0;

        juce::uint64 address = 0;
        for (int i = 0; i < kMACSize; ++i)
            address = (address << 8) | bytes[i];
        return address;
    }

    void KconvertMACInt64ToBytes (juce::uint64 address, juce::uint8* bytes)
    {
        if (bytes == nullptr)
            return;

        for (int i = 0; i < kMACSize; ++i)
            bytes[i] = (juce::uint8) (address >> (8 * (kMACSize - 1 - i)));
    }

    // Tests the shape only: 17 is six pairs plus five separators. The length test must come first,
    // as it keeps index 14 inside the text. A ":" fails here although KconvertMACTextToBytes reads
    // it.
    bool KisValidMACAddressText (const juce::String& text)
    {
        if (text.getNumBytesAsUTF8() != 17)
            return false;

        const char* raw = text.toRawUTF8();
        for (int separator : { 2, 5, 8, 11, 14 })
            if (raw[separator] != '-')
                return false;
        return true;
    }
}
