/*
 * Converts between raw frame bytes and numbers or texts. Numbers are built and split with shifts,
 * so neither the host's byte order nor alignment matters. A text being read passes character by
 * character through a strict UTF-8 check before the framework sees it. The frame end comes from
 * the announced length but is clamped to the buffer.
 */
#include "services/KCalvoriaWire.h"

#include "foundation/KTextConversions.h"

#include <string>

namespace
{
    constexpr juce::uint32 calvoriaWireLengthAt = 1;
    constexpr juce::uint16 calvoriaWireExtendedMarker = 0xFFFF;
    constexpr juce::uint32 calvoriaWireExtendedLengthAt = 21;
    constexpr juce::uint32 calvoriaWireExtendedLengthEnd = 25;

    bool calvoriaWireIsContinuation (juce::uint8 byte) noexcept { return (byte & 0xC0) == 0x80; }

    // The length of the whole UTF-8 character that starts at bytes[0], within count bytes;
    // 0 when none does (a stray, overlong, surrogate or cut sequence).
    juce::uint32 calvoriaWireCharacterLength (const juce::uint8* bytes, juce::uint32 count) noexcept
    {
        const auto lead = bytes[0];
        if (lead < 0x80)
            return 1;

        juce::uint32 length = 0;
        juce::uint8 low = 0x80, high = 0xBF;  // the allowed range of the second byte

        // C0 and C1 could only begin overlong forms, so they end in the final return 0, as do
        // stray continuation bytes and leads above F4.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // E0 with a second byte below A0 would be overlong; ED with one above 9F would be a
            // surrogate.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            // F0 with a second byte below 90 would be overlong; F4 with one above 8F would pass
            // U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        else
            return 0;

        // The length test comes first so that bytes[1] is not read when only the lead byte is
        // left.
        if (length > count || bytes[1] < low || bytes[1] > high)
            return 0;

        for (juce::uint32 i = 2; i < length; ++i)
            if (! calvoriaWireIsContinuation (bytes[i]))
                return 0;

        return length;
    }
}

namespace KCalvoriaWire
{
    juce::uint16 KreadWord (const juce::uint8* bytes) noexcept
    {
        return (juce::uint16) ((bytes[0] << 8) | bytes[1]);
    }

    void KwriteWord (juce::uint8* bytes, juce::uint16 value) noexcept
    {
        bytes[0] = (juce::uint8) (value >> 8);
        bytes[1] = (juce::uint8) value;
    }

    juce::uint32 KreadLong (const juce::uint8* bytes) noexcept
    {
        return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8)
               | (juce::uint32) bytes[3];
    }

    void KwriteLong (juce::uint8* bytes, juce::uint32 value) noexcept
    {
        bytes[0] = (juce::uint8) (value >> 24);
        bytes[1] = (juce::uint8) (value >> 16);
        bytes[2] = (juce::uint8) (value >> 8);
        bytes[3] = (juce::uint8) value;
    }

    void KwriteText (juce::uint8* field, juce::uint32 width, const juce::String& text)
    {
        KUtility::KcopyStringToByteField (field, (int) width, text);
    }

    juce::String KreadText (const juce::uint8* field, juce::uint32 width)
    {
        if (field == nullptr)
            return {};

        juce::uint32 end = 0;
        while (end < width && field[end] != 0)
            ++end;

        // The framework takes only valid UTF-8 (it asserts, and its readers may step past the
        // end of a cut character), and devices cut names at the field's width.
        std::string valid;
        valid.reserve (end);
        for (juce::uint32 i = 0; i < end;)
        {
            const auto length = calvoriaWireCharacterLength (field + i, end - i);
            if (length == 0)
            {
                // Skips one byte, not the length the lead promised, so a good character behind it
                // survives: E2 41 loses E2 and keeps "A".
                ++i;
                continue;
            }
            valid.append (reinterpret_cast<const char*> (field + i), length);
            i += length;
        }

        return juce::String::fromUTF8 (valid.data(), (int) valid.size());
    }

    juce::uint32 KgetHeldFrameEnd (const juce::uint8* frame, juce::uint32 bufferSize) noexcept
    {
        if (frame == nullptr || bufferSize < calvoriaWireLengthAt + 2)
            return 0;

        // Held in 64 bits because an announced 0xFFFFFFFF plus one would wrap to 0 in 32.
        juce::uint64 length = KreadWord (frame + calvoriaWireLengthAt);
        // With the marker but under 25 bytes, length stays 65535 and the clamp below returns
        // bufferSize.
        if (length == calvoriaWireExtendedMarker && bufferSize >= calvoriaWireExtendedLengthEnd)
            length = KreadLong (frame + calvoriaWireExtendedLengthAt);

        // An announced 32 gives 33, or 30 in a 30-byte buffer.
        return (juce::uint32) juce::jmin<juce::uint64> (length + 1, bufferSize);
    }
}
