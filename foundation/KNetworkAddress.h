#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** An IPv4 address as bytes, first dotted number first. */
using KIPv4Bytes = std::array<juce::uint8, 4>;

/** A MAC address as bytes, in transmission order. */
using KMACBytes = std::array<juce::uint8, 6>;

/** IPv4 and Ethernet MAC addresses in their three forms: texts (setup screens, files),
    byte arrays (identity records, wire messages; 4 or 6 bytes owned by the caller) and
    integers (32 bits for IPv4, the low 48 bits of 64 for a MAC, first byte most
    significant).

    All are pure functions: no state, no log line, safe on any thread. A parse failure gives
    false with an all-zero output; a null output pointer gives false (or nothing) without a
    write; a null input pointer gives the empty text or 0. */
namespace KUtility
{
    /** The addresses that are no usable local address, in this order. */
    inline constexpr const char* kUnusableLocalAddresses[] = { "127.0.0.1", "0.0.0.0" };

    /** Reads exactly four "."-separated decimal numbers of 0..255 into the four bytes, first
        number first. Leading zeros count as decimal; white space, a plus sign, a letter or a
        missing or fifth number fail. */
    bool KconvertIPTextToBytes (const juce::String& text, juce::uint8* bytes);

    /** The integer form of a valid IPv4 text; 0 when the text is not valid. */
    juce::uint32 KconvertIPTextToInt (const juce::String& text);

    /** Four decimal numbers without leading zeros joined by "."; empty for null. */
    juce::String KconvertIPBytesToText (const juce::uint8* bytes);

    /** The IPv4 text of the integer form. */
    juce::String KconvertIPIntToText (juce::uint32 address);

    /** Writes the four bytes of the integer form, most significant first; nothing for null. */
    void KconvertIPIntToBytes (juce::uint32 address, juce::uint8* bytes);

    /** The integer form of four bytes, byte 0 most significant; 0 for null. */
    juce::uint32 KconvertIPBytesToInt (const juce::uint8* bytes);

    /** True when all four bytes are equal. Both pointers must point to four readable bytes. */
    bool KareIPBytesEqual (const juce::uint8* first, const juce::uint8* second);

    /** Reads six hex pairs of either case separated by ":" or "-" (mixed is fine) into the
        six bytes. A last pair of one digit is accepted; characters after the seventeenth
        are not looked at. */
    bool KconvertMACTextToBytes (const juce::String& text, juce::uint8* bytes);

    /** Six upper-case hex pairs joined by "-"; empty for null. */
    juce::String KconvertMACBytesToText (const juce::uint8* bytes);

    /** The six bytes in the low 48 bits, byte 0 most significant; 0 for null. */
    juce::uint64 KconvertMACBytesToInt64 (const juce::uint8* bytes);

    /** Writes the low 48 bits as six bytes, most significant first (the upper 16 bits are
        ignored); nothing for null. */
    void KconvertMACInt64ToBytes (juce::uint64 address, juce::uint8* bytes);

    /** True when the text has 17 bytes with "-" at indexes 2, 5, 8, 11 and 14; the other
        characters are not tested. */
    bool KisValidMACAddressText (const juce::String& text);
}
