#pragma once

#include <juce_core/juce_core.h>

/** Byte-level rules of the binary protocol shared by its messages: big-endian numbers,
    fixed-width texts, and how far a frame in a buffer reaches. Pure functions, any thread;
    every pointer given must hold the bytes the function names. */
namespace KCalvoriaWire
{
    juce::uint16 KreadWord (const juce::uint8* bytes) noexcept;
    void KwriteWord (juce::uint8* bytes, juce::uint16 value) noexcept;
    juce::uint32 KreadLong (const juce::uint8* bytes) noexcept;
    void KwriteLong (juce::uint8* bytes, juce::uint32 value) noexcept;

    /** A text field of width bytes: the text's first width UTF-8 bytes, the rest zero; a
        longer text is cut without a terminator (possibly inside a character). */
    void KwriteText (juce::uint8* field, juce::uint32 width, const juce::String& text);

    /** The text of a field of width bytes: the bytes before the first zero byte, or all of
        them. A character cut at the end of the field, or any other byte that is no part of
        a whole UTF-8 character, is left out, so the result is always a valid text. */
    juce::String KreadText (const juce::uint8* field, juce::uint32 width);

    /** One past the last byte the frame in the buffer announces and holds: its length field
        (behind 0xFFFF, the 32-bit length at bytes 21-24 when the buffer holds them) plus
        one, within the buffer size. Payload bytes of a frame lie at 19 up to this end; 0
        when the buffer cannot hold a length field. */
    juce::uint32 KgetHeldFrameEnd (const juce::uint8* frame, juce::uint32 bufferSize) noexcept;
}
