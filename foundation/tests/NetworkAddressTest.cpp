/*
 * Runs the conversions between text, bytes and integers for IPv4 and MAC addresses over tables of
 * cases. A row pairs one input with the expected result, and the loop under the table feeds each
 * row to the converter. Where bytes are written, the output array is first filled with a non-zero
 * value, so the tests see both what was written and what was left alone. The tables whose names
 * end in "Agree" take one address through bytes, integer and text, which ties the directions
 * together. The tests share only the constants and aliases at the top, so their order does not
 * matter.
 */
#include "foundation/KNetworkAddress.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    using IPBytes = std::array<juce::uint8, 4>;
    using MACBytes = std::array<juce::uint8, 6>;

    // Must not be zero: a refused text is expected to leave zeros, and a byte that the converter
    // forgot to clear has to differ from them.
    constexpr juce::uint8 kDirt = 0xAB;
}

TEST (NetworkAddress, IPTextToBytes)
{
    // In the rows that are refused, the empty braces for bytes give four zeros, not "do not care".
    struct Case { const char* text; bool ok; IPBytes bytes; };
    const Case cases[] = {
        { "0.0.0.0", true, { 0, 0, 0, 0 } },
        { "127.0.0.1", true, { 127, 0, 0, 1 } },
        { "192.168.1.5", true, { 192, 168, 1, 5 } },
        { "255.255.255.255", true, { 255, 255, 255, 255 } },
        { "010.1.1.1", true, { 10, 1, 1, 1 } },              // leading zeros are decimal
        { "-.1.2.3", true, { 0, 1, 2, 3 } },                 // a lone minus sign reads as 0
        { "1.-00.2.3", true, { 1, 0, 2, 3 } },
        { "1.2.3.-", true, { 1, 2, 3, 0 } },
        { "192.168.1", false, {} },                          // three parts
        { "1.2.3.4.5", false, {} },                          // five parts
        { "1.2.3.4.", false, {} },                           // trailing point
        { "1..3.4", false, {} },                             // two points in a row
        { ".1.2.3", false, {} },                             // leading point
        { "1.2.3.", false, {} },                             // empty fourth number
        { "256.1.1.1", false, {} },
        { "1.1.1.256", false, {} },
        { "1.1.1.99999999999999", false, {} },               // no wrap-around
        { "-1.1.1.1", false, {} },
        { "1.1-.1.1", false, {} },                           // minus after the first character
        { "+1.1.1.1", false, {} },
        { " 1.1.1.1", false, {} },
        { "1.1.1.1 ", false, {} },
        { "1.1 .1.1", false, {} },
        { "1.a.1.1", false, {} },
        { "0x1.1.1.1", false, {} },
        { "", false, {} },
        { "....", false, {} },
        { "1,2,3,4", false, {} },
        { "1:2:3:4", false, {} },
        { "1.2.3.\xc3\xa9", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        IPBytes out;
        out.fill (kDirt);
        // The last row holds a letter of two UTF-8 bytes, so the text is decoded explicitly; the
        // plain constructor of juce::String expects ASCII.
        EXPECT_EQ (c.ok, KUtility::KconvertIPTextToBytes (juce::String::fromUTF8 (c.text), out.data()));
        // Compared whether or not the text was taken, which is what checks the clearing.
        EXPECT_EQ (c.bytes, out);
    }
}

// The text is a good one, so only the null pointer can be the reason for the false.
TEST (NetworkAddress, IPTextToBytesRefusesANullOutput)
{
    EXPECT_FALSE (KUtility::KconvertIPTextToBytes ("1.2.3.4", nullptr));
}

TEST (NetworkAddress, IPTextToInt)
{
    struct Case { const char* text; juce::uint32 value; };
    const Case cases[] = {
        { "192.168.1.5", 0xC0A80105u },
        { "255.255.255.255", 0xFFFFFFFFu },
        { "0.0.0.1", 1u },
        { "0.0.0.0", 0u },
        { "192.168.1", 0u },
        { "256.0.0.1", 0u },
        { "", 0u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value, KUtility::KconvertIPTextToInt (c.text));
    }
}

TEST (NetworkAddress, IPBytesIntegersAndTextsAgree)
{
    struct Case { IPBytes bytes; juce::uint32 value; const char* text; };
    const Case cases[] = {
        { { 192, 168, 1, 5 }, 0xC0A80105u, "192.168.1.5" },
        { { 0, 0, 0, 0 }, 0u, "0.0.0.0" },
        { { 10, 0, 200, 7 }, 0x0A00C807u, "10.0.200.7" },
        { { 255, 255, 255, 255 }, 0xFFFFFFFFu, "255.255.255.255" },
        { { 1, 2, 3, 4 }, 0x01020304u, "1.2.3.4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value, KUtility::KconvertIPBytesToInt (c.bytes.data()));
        EXPECT_EQ (juce::String (c.text), KUtility::KconvertIPBytesToText (c.bytes.data()));
        EXPECT_EQ (juce::String (c.text), KUtility::KconvertIPIntToText (c.value));

        IPBytes out;
        out.fill (kDirt);
        KUtility::KconvertIPIntToBytes (c.value, out.data());
        EXPECT_EQ (c.bytes, out);

        // Filled again, because the right bytes left by the integer writer above would hide a text
        // reader that writes nothing.
        out.fill (kDirt);
        ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.text, out.data()));
        EXPECT_EQ (c.bytes, out);
    }
}

TEST (NetworkAddress, IPNullInputsGiveEmptyResults)
{
    EXPECT_EQ ("", KUtility::KconvertIPBytesToText (nullptr));
    EXPECT_EQ (0u, KUtility::KconvertIPBytesToInt (nullptr));
    KUtility::KconvertIPIntToBytes (0x01020304u, nullptr); // must not crash
}

// One row differs in the first byte alone and one in the last alone, so a comparison that starts
// late or stops early fails.
TEST (NetworkAddress, IPBytesEqualComparesAllFour)
{
    const IPBytes a { 192, 168, 1, 5 };
    struct Case { IPBytes other; bool equal; };
    const Case cases[] = {
        { { 192, 168, 1, 5 }, true },
        { { 193, 168, 1, 5 }, false },
        { { 192, 168, 1, 6 }, false },
        { { 0, 0, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (KUtility::KconvertIPBytesToText (c.other.data()).toStdString());
        EXPECT_EQ (c.equal, KUtility::KareIPBytesEqual (a.data(), c.other.data()));
    }
}

// Six pairs and five separators make 17 characters, and nothing after them is read. With 16 the
// last pair may have one digit, so a final "5" gives 0x05; 15 are too few. "0-1A-2B-3C-4D-5E" also
// has 16 but is refused, as its separators stand one place too early.
TEST (NetworkAddress, MACTextToBytes)
{
    const MACBytes sample { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E };
    struct Case { const char* text; bool ok; MACBytes bytes; };
    const Case cases[] = {
        { "00-1A-2B-3C-4D-5E", true, sample },
        { "00:1A:2B:3C:4D:5E", true, sample },
        { "00:1A-2B:3C-4D:5E", true, sample },               // separators may be mixed
        { "00-1a-2b-3c-4d-5e", true, sample },               // either case
        { "00-1A-2B-3C-4D-5E-77", true, sample },            // past the seventeenth: not read
        { "00-1A-2B-3C-4D-5Ezz", true, sample },
        { "00-00-00-00-00-65", true, { 0, 0, 0, 0, 0, 0x65 } },
        { "FF-FF-FF-FF-FF-FF", true, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } },
        { "00-1A-2B-3C-4D-5", true, { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x05 } }, // 16: one-digit last pair
        { "00-1A-2B-3C-4D-", false, {} },                    // 15 characters
        { "001A2B3C4D5E", false, {} },                       // no separators
        { "00.1A.2B.3C.4D.5E", false, {} },
        { "00 1A 2B 3C 4D 5E", false, {} },
        { "00-1A-2B-3C-4D-5G", false, {} },                  // a letter that is no hex digit
        { "G0-1A-2B-3C-4D-5E", false, {} },                  // earlier pairs are cleared too
        { "0-1A-2B-3C-4D-5E", false, {} },
        { "00-1A-2B-3C-4D", false, {} },
        { "", false, {} },
        { "-", false, {} },
        { "00-1A-2B-3C-4D-\xc3\xa9", false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        MACBytes out;
        out.fill (kDirt);
        // Decoded from UTF-8, the last row has 16 characters, as many as the accepted row with a
        // one-digit pair. Its refusal must therefore come from the letter and not from the length.
        EXPECT_EQ (c.ok, KUtility::KconvertMACTextToBytes (juce::String::fromUTF8 (c.text), out.data()));
        EXPECT_EQ (c.bytes, out);
    }
}

TEST (NetworkAddress, MACTextToBytesRefusesANullOutput)
{
    EXPECT_FALSE (KUtility::KconvertMACTextToBytes ("00-1A-2B-3C-4D-5E", nullptr));
}

// The six bytes fill the lower 48 bits with the first byte highest, so 02-11-22-33-44-55 is
// 0x021122334455. The text is written with dashes, capitals and two digits for each byte: 0x0a
// becomes "0A". The reader is more lenient and also takes colons and small letters.
TEST (NetworkAddress, MACBytesIntegersAndTextsAgree)
{
    struct Case { MACBytes bytes; juce::uint64 value; const char* text; };
    const Case cases[] = {
        { { 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 }, 0x021122334455ull, "02-11-22-33-44-55" },
        { { 0, 0, 0, 0, 0, 0 }, 0ull, "00-00-00-00-00-00" },
        { { 0, 0, 0, 0, 0, 0x65 }, 0x65ull, "00-00-00-00-00-65" },
        { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 0xFFFFFFFFFFFFull, "FF-FF-FF-FF-FF-FF" },
        { { 0xab, 0xcd, 0xef, 0x01, 0x0a, 0xf0 }, 0xABCDEF010AF0ull, "AB-CD-EF-01-0A-F0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.value, KUtility::KconvertMACBytesToInt64 (c.bytes.data()));
        EXPECT_EQ (juce::String (c.text), KUtility::KconvertMACBytesToText (c.bytes.data()));

        MACBytes out;
        out.fill (kDirt);
        KUtility::KconvertMACInt64ToBytes (c.value, out.data());
        EXPECT_EQ (c.bytes, out);

        // Cleared of the integer writer's result, so that the text reader has to write all six
        // bytes itself.
        out.fill (kDirt);
        ASSERT_TRUE (KUtility::KconvertMACTextToBytes (c.text, out.data()));
        EXPECT_EQ (c.bytes, out);
    }
}

// Of the eight bytes in the integer the top two, here FF FF, are dropped; the address still starts
// with 0x02.
TEST (NetworkAddress, MACIntegerWriterIgnoresTheUpperSixteenBits)
{
    MACBytes out;
    KUtility::KconvertMACInt64ToBytes (0xFFFF021122334455ull, out.data());
    EXPECT_EQ ((MACBytes { 0x02, 0x11, 0x22, 0x33, 0x44, 0x55 }), out);
}

// As with IPv4, the text tells a missing address from an all-zero one and the integer does not.
TEST (NetworkAddress, MACNullInputsGiveEmptyResults)
{
    EXPECT_EQ ("", KUtility::KconvertMACBytesToText (nullptr));
    EXPECT_EQ (0u, KUtility::KconvertMACBytesToInt64 (nullptr));
    KUtility::KconvertMACInt64ToBytes (1, nullptr); // must not crash
}

// This check and KconvertMACTextToBytes do not replace each other. A text with colons converts but
// is not valid here, while "zz" pairs pass here although the converter refuses letters that are no
// hex digits.
TEST (NetworkAddress, ValidMACTextChecksOnlyLengthAndDashes)
{
    struct Case { const char* text; bool valid; };
    const Case cases[] = {
        { "00-1A-2B-3C-4D-5E", true },
        { "zz-zz-zz-zz-zz-zz", true },                       // pairs are not tested
        { "00:1A:2B:3C:4D:5E", false },
        { "00-1A-2B-3C-4D:5E", false },
        { "00-1A-2B-3C-4D-5", false },
        { "00-1A-2B-3C-4D-5E-", false },
        { "001A2B3C4D5E", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.valid, KUtility::KisValidMACAddressText (c.text));
    }
}
