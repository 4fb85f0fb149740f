#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

/** Byte access inside device images. Every multi-byte number a device reads is big-endian,
    and every byte that nothing writes is 0xFF; these helpers keep both rules in one place.
    The caller guarantees that the bytes addressed lie inside its buffer. */
namespace KImageBytes
{
    /** The value of every byte of an image that nothing has written. */
    inline constexpr juce::uint8 kFill = 0xff;

    inline void KputU16 (juce::uint8* at, juce::uint16 value) noexcept
    {
        at[0] = (juce::uint8) (value >> 8);
        at[1] = (juce::uint8) value;
    }

    inline void KputU32 (juce::uint8* at, juce::uint32 value) noexcept
    {
        at[0] = (juce::uint8) (value >> 24);
        at[1] = (juce::uint8) (value >> 16);
        at[2] = (juce::uint8) (value >> 8);
        at[3] = (juce::uint8) value;
    }

    inline void KputU64 (juce::uint8* at, juce::uint64 value) noexcept
    {
        KputU32 (at, (juce::uint32) (value >> 32));
        KputU32 (at + 4, (juce::uint32) value);
    }

    inline juce::uint16 KgetU16 (const juce::uint8* at) noexcept
    {
        return (juce::uint16) ((at[0] << 8) | at[1]);
    }

    inline juce::uint32 KgetU32 (const juce::uint8* at) noexcept
    {
        return ((juce::uint32) at[0] << 24) | ((juce::uint32) at[1] << 16) | ((juce::uint32) at[2] << 8) | at[3];
    }

    inline void Kfill (juce::uint8* at, size_t count) noexcept
    {
        std::memset (at, kFill, count);
    }

    /** The text's UTF-8 bytes cut at the field's size, the rest of the field zeroed; a text
        that fills the field has no terminator. */
    inline void KputTextField (juce::uint8* field, size_t size, const juce::String& text) noexcept
    {
        const auto count = juce::jmin (size, text.getNumBytesAsUTF8());
        std::memcpy (field, text.toRawUTF8(), count);
        std::memset (field + count, 0, size - count);
    }

    /** As KputTextField, but a character whose UTF-8 bytes would not fit whole is left out
        (the field zeroed from there), so that a reader of the field never meets half a
        character. */
    inline void KputWholeCharactersField (juce::uint8* field, size_t size, const juce::String& text) noexcept
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());
        auto count = juce::jmin (size, text.getNumBytesAsUTF8());
        // A continuation byte (10xxxxxx) just past the cut means the cut is inside a character.
        if (count < text.getNumBytesAsUTF8())
            while (count > 0 && (bytes[count] & 0xC0) == 0x80)
                --count;

        std::memcpy (field, bytes, count);
        std::memset (field + count, 0, size - count);
    }

    /** The text of some bytes. They can come from a device or a file, so bytes that are no
        valid UTF-8 are kept one character per byte rather than handed to the framework's
        decoder. */
    inline juce::String KgetText (const juce::uint8* bytes, size_t length)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);
        if (length == 0)
            return {};
        if (juce::CharPointer_UTF8::isValidString (text, (int) length))
            return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));

        juce::String result;
        for (size_t i = 0; i < length; ++i)
            result += juce::String::charToString ((juce::juce_wchar) bytes[i]);
        return result;
    }

    /** The text of a fixed-size field up to its first zero byte (see KgetText). */
    inline juce::String KgetTextField (const juce::uint8* field, size_t size)
    {
        size_t length = 0;
        while (length < size && field[length] != 0)
            ++length;
        return KgetText (field, length);
    }
}
