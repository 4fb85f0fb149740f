/*
 * Checks the conversions between what a user types into a CTL text box, the value that is sent and
 * the text that is shown. Tables of cases run through KconvertEntry and KgetDisplayText, and
 * single checks cover the length message and KcanLeaveHexMode. The results depend on the value
 * type, the hex conversion and the hex mode together, so each row gives all three. The calls need
 * no control or view.
 */
#include "ui/controlviews/KCTLTextBoxConversions.h"

#include <gtest/gtest.h>

namespace
{
    namespace C = KCTLTextBoxConversions;
    using Kind = C::KEntry::KKind;

    // Appends the first byte in memory of each int, which is its value on a little-endian machine
    // when it lies between 0 and 255. The block is returned as a binary var.
    juce::var bytesValue (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (int b : bytes)
            block.append (&b, 1);
        return block;
    }

    struct EntryCase
    {
        const char* typed;
        int valueType;
        int hexConversion;
        bool hexMode;
        int maximumLength;
        Kind kind;
        const char* sent;      // the text sent, the number's text or the bytes as hex pairs
        int messageRow;
    };

    // Brings each kind of result to one text, so that a single table column can hold them all.
    // Bytes become lowercase pairs with spaces, such as "41 0a", and a refused entry becomes
    // empty, which is why refused rows expect "".
    juce::String sentText (const C::KEntry& entry)
    {
        switch (entry.kind)
        {
            case Kind::kText:
            case Kind::kNotSent: return entry.text;
            case Kind::kInteger: return juce::String (entry.integer);
            case Kind::kNumber: return juce::String (entry.number);
            case Kind::kBytes: return juce::String::toHexString (entry.bytes.getData(), (int) entry.bytes.getSize());
            case Kind::kRefused: return {};
        }
        return {};
    }
}

TEST (CTLTextBoxConversions, EntriesAreReadStrictlyByValueTypeAndMode)
{
    // The rows show value type 0 as text, 1 as whole number, 2 as decimal number, 3 as percentage,
    // 4 as bytes and 5 as address; 6 is refused. A limit of 8 lets 8 characters through and
    // refuses 9, and -1 sets no limit. 2147483647 is the largest 32-bit integer, so one more is
    // refused. 12.37 percent is cut to 12.3, not rounded to 12.4. Message row 0 goes with refusals
    // that have no message of their own.
    const EntryCase cases[] {
        { "hello", 0, 0, false, -1, Kind::kText, "hello", 0 },
        { "abcdefghi", 0, 2, false, 8, Kind::kRefused, "", C::kMessageTooLong },
        { "abcdefgh", 0, 2, false, 8, Kind::kText, "abcdefgh", 0 },
        { "68 69", 0, 1, true, -1, Kind::kNotSent, "hi", 0 },
        { "6G", 0, 1, true, -1, Kind::kRefused, "", 0 },
        { "42", 1, 0, false, -1, Kind::kInteger, "42", 0 },
        { "-7", 1, 0, false, -1, Kind::kInteger, "-7", 0 },
        { "12abc", 1, 0, false, -1, Kind::kRefused, "", 0 },
        { "", 1, 0, false, -1, Kind::kRefused, "", 0 },
        { "2147483648", 1, 0, false, -1, Kind::kRefused, "", 0 },
        { "2147483647", 1, 0, false, -1, Kind::kInteger, "2147483647", 0 },
        { "3.25", 2, 0, false, -1, Kind::kNumber, "3.25", 0 },
        { "3.2.5", 2, 0, false, -1, Kind::kRefused, "", 0 },
        { "1e3", 2, 0, false, -1, Kind::kRefused, "", 0 },
        { "100", 3, 0, false, -1, Kind::kNumber, "100", 0 },
        { "12.37", 3, 0, false, -1, Kind::kNumber, "12.3", 0 },
        { "100.01", 3, 0, false, -1, Kind::kRefused, "", C::kMessagePercentage },
        { "-0.5", 3, 0, false, -1, Kind::kRefused, "", C::kMessagePercentage },
        { "41 0a", 4, 0, false, -1, Kind::kBytes, "41 0a", 0 },
        { "410A", 4, 1, true, -1, Kind::kBytes, "41 0a", 0 },
        { "41 0", 4, 1, true, -1, Kind::kRefused, "", 0 },
        { "AB", 4, 2, false, -1, Kind::kBytes, "41 42", 0 },
        { "ABC", 4, 2, false, 2, Kind::kRefused, "", C::kMessageTooLong },
        { "AB", 4, 3, true, -1, Kind::kBytes, "41 42", 0 },
        { "192.168.1.255", 5, 0, false, -1, Kind::kText, "192.168.1.255", 0 },
        { "192.168.1.256", 5, 0, false, -1, Kind::kRefused, "", C::kMessageAddress },
        { "192.168.1", 5, 0, false, -1, Kind::kRefused, "", C::kMessageAddress },
        { "7", 6, 0, false, -1, Kind::kRefused, "", 0 },
    };
    for (const auto& c : cases)
    {
        const auto entry = C::KconvertEntry (c.typed, c.valueType, c.hexConversion, c.hexMode, c.maximumLength);
        SCOPED_TRACE (juce::String ("\"") + c.typed + "\" type " + juce::String (c.valueType) + " conv " + juce::String (c.hexConversion));
        EXPECT_EQ (c.kind, entry.kind);
        EXPECT_EQ (juce::String (c.sent), sentText (entry));
        EXPECT_EQ (c.messageRow, entry.messageRow);
    }
}

TEST (CTLTextBoxConversions, ATooLongTextNamesTheLimit)
{
    const auto entry = C::KconvertEntry ("123456789", 0, 0, false, 8);
    EXPECT_EQ (C::kMessageTooLong, entry.messageRow);
    // The suffix carries the limit of 8, not the typed length of 9.
    EXPECT_EQ ("8 Characters", entry.messageSuffix);
}

TEST (CTLTextBoxConversions, ValuesAreShownByTypeAndMode)
{
    struct DisplayCase
    {
        juce::var value;
        int valueType;
        int hexConversion;
        bool hexModeBefore;
        const char* shown;
        bool hexModeAfter;
    };
    // The mode can change on the way: bytes 41 0a with conversion 1 and hex mode off are shown as
    // hex, because 0a is no printable character, and the mode is on afterwards. Conversion 3 keeps
    // to characters instead and shows FF as a dot.
    const DisplayCase cases[] {
        { "hi", 0, 0, true, "hi", true },
        { "hi", 0, 1, true, "68 69", true },
        { "hi", 0, 2, false, "hi", false },
        { 42, 1, 0, false, "42", false },
        { 12.5, 3, 0, false, "12.5", false },
        { "10.0.0.1", 5, 1, true, "10.0.0.1", true },
        { bytesValue ({ 0x41, 0x42 }), 4, 0, false, "41 42", false },
        { bytesValue ({ 0x41, 0x42 }), 4, 2, false, "AB", false },
        { bytesValue ({ 0x41, 0x42 }), 4, 1, true, "41 42", true },
        { bytesValue ({ 0x41, 0x0A }), 4, 1, false, "41 0a", true },
        { bytesValue ({ 0x41, 0xFF }), 4, 3, true, "A.", true },
        { bytesValue ({ 0x41, 0x42 }), 4, 3, true, "AB", true },
    };
    for (const auto& c : cases)
    {
        // KgetDisplayText may change the mode it is given, so each row works on its own copy.
        bool hexMode = c.hexModeBefore;
        EXPECT_EQ (juce::String (c.shown), C::KgetDisplayText (c.value, c.valueType, c.hexConversion, hexMode)) << c.shown;
        EXPECT_EQ (c.hexModeAfter, hexMode) << c.shown;
    }
}

TEST (CTLTextBoxConversions, LeavingHexModeNeedsAnASCIIValue)
{
    EXPECT_TRUE (C::KcanLeaveHexMode (bytesValue ({ 0x41, 0x42 }), 4));
    // 0x0A is a control character and 0x80 lies above the ASCII range; one such byte is enough to
    // keep hex mode.
    EXPECT_FALSE (C::KcanLeaveHexMode (bytesValue ({ 0x41, 0x0A }), 4));
    EXPECT_FALSE (C::KcanLeaveHexMode (bytesValue ({ 0x80 }), 4));
    // With type 0 the text itself is read as hex pairs, so "4142" stands for AB. A sign, as in
    // "-41" below, is not accepted as part of a pair.
    EXPECT_TRUE (C::KcanLeaveHexMode ("4142", 0));
    EXPECT_FALSE (C::KcanLeaveHexMode ("4G", 0)) << "not hex";
    EXPECT_FALSE (C::KcanLeaveHexMode ("410A", 0)) << "a line feed";
    EXPECT_FALSE (C::KcanLeaveHexMode ("-41", 0));
}
