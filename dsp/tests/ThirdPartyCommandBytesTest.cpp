/*
 * Checks how a third-party device's command settings turn into message bytes, and how reply bytes
 * turn back into values. Settings are given as attribute text to KfromAttributes, and the object
 * it returns is then asked to convert, frame, sum, encode, build, match or decode. The tests
 * follow the path of a command: entered text becomes framed bytes, the value is written into its
 * field, the checksum is filled, and a reply is checked and decoded. Field positions count from 1
 * and include the start byte. The cases are mostly tables of hex strings, and the tests share no
 * state, as each one builds its own objects.
 */
#include "ThirdPartyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using KThirdPartyTest::Kbytes;
    using KThirdPartyTest::KbytesOfHex;
    using KThirdPartyTest::KfromAttributes;
    using KThirdPartyTest::Khex;

    // A conversion's result and bytes; a failure must leave the bytes that were there (aa).
    struct CommandConversionCase
    {
        const char* label;
        // Supplies the string format, the delimiters and the checksum field. An attribute left out
        // here stays unset, which means no framing or no checksum for that case.
        const char* framing; // attributes besides the write command
        const char* text;    // UTF-8
        bool converts;
        // Hex bytes expected in the output block, framing included. Where converts is false this
        // is "aa", the byte the block was seeded with.
        const char* bytes;
    };

    // Builds the attribute text of a write command for KfromAttributes. The framing goes in as it
    // stands, since it is attribute text already, while the raw text is escaped.
    juce::String commandWriteElement (const char* framing, const juce::String& text)
    {
        // Without the escaping, a quote or an ampersand in the text would end or break the
        // WRITE_RAW attribute.
        return juce::String ("WRITE_ENABLE=\"TRUE\" ") + framing + " WRITE_RAW=\"" + KUtility::KescapeXMLText (text) + "\"";
    }
}

TEST (ThirdPartyCommandBytes, RawTextsBecomeFramedBytes)
{
    // A hex piece drops its non-digits and then must fit a byte: "0x1F" leaves 0, 1, F and gives
    // 1f. "1000000FF" is 0x1000000FF, whose low 32 bits are 0xFF, so a reader that wrapped at 32
    // bits would accept it by mistake. Decimal pieces must lie in 0 to 255. An empty text succeeds
    // with no bytes, so neither the delimiters nor the checksum field are added to it.
    const CommandConversionCase cases[] = {
        { "text, start byte, CR LF", "STRING_FORMAT=\"0\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"3\"", "AB", true, "02 41 42 0d 0a" },
        { "text, CR", "STRING_FORMAT=\"0\" END_TYPE=\"1\"", "AB", true, "41 42 0d" },
        { "text, LF", "STRING_FORMAT=\"0\" END_TYPE=\"2\"", "AB", true, "41 42 0a" },
        { "text, own end byte", "STRING_FORMAT=\"0\" END_TYPE=\"4\" END_RAW=\"3\"", "AB", true, "41 42 03" },
        { "unknown start and end types frame nothing", "STRING_FORMAT=\"0\" START_TYPE=\"2\" START_RAW=\"2\" END_TYPE=\"7\"", "AB", true, "41 42" },
        { "text, a Latin-1 character", "STRING_FORMAT=\"0\"", "\xc3\xa9", true, "e9" },
        { "text, a character no byte holds", "STRING_FORMAT=\"0\"", "\xe2\x82\xac", false, "aa" },
        { "hex, blanks in a row and at the end", "STRING_FORMAT=\"1\"", "01 02  03 ", true, "01 02 03" },
        { "hex, non-digits are skipped", "STRING_FORMAT=\"1\"", "0x1F", true, "1f" },
        { "hex, a piece without digits reads 0", "STRING_FORMAT=\"1\"", "zz 7", true, "00 07" },
        { "hex, above a byte", "STRING_FORMAT=\"1\"", "01 100", false, "aa" },
        { "hex, far above a byte", "STRING_FORMAT=\"1\"", "1000000FF", false, "aa" },
        { "hex, commas", "STRING_FORMAT=\"2\"", ",0a,,ff,", true, "0a ff" },
        { "decimal, blanks", "STRING_FORMAT=\"3\"", "255 0 +7", true, "ff 00 07" },
        { "decimal, 256", "STRING_FORMAT=\"3\"", "256", false, "aa" },
        { "decimal, -1", "STRING_FORMAT=\"3\"", "-1", false, "aa" },
        { "decimal, far above a byte", "STRING_FORMAT=\"3\"", "99999999999999999999", false, "aa" },
        { "decimal, commas with blanks and trailing letters", "STRING_FORMAT=\"4\"", " 12, 3x,-0", true, "0c 03 00" },
        { "unknown string format", "STRING_FORMAT=\"5\"", "01", false, "aa" },
        { "empty text, even framed and with a checksum",
          "STRING_FORMAT=\"0\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"3\" CHECK_SUM=\"1\" CHECK_SUM_START=\"2\" CHECK_SUM_LENGTH=\"1\"",
          "", true, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto text = juce::String::fromUTF8 (c.text);
        // Starts with an empty WRITE_RAW, so that what the setter stores further down can only
        // come from the setter.
        auto id = KfromAttributes (commandWriteElement (c.framing, ""));

        // The seed makes a refused conversion visible: the block still reads "aa" afterwards,
        // while a successful one replaces it.
        juce::MemoryBlock bytes = Kbytes ({ 0xAA });
        // The list starts filled because the conversion has to empty it even when the last
        // argument says that no parts are wanted.
        juce::StringArray parts { "stale" };
        EXPECT_EQ (c.converts, id->KconvertHexTextToData (text, bytes, parts, false));
        EXPECT_EQ (juce::String (c.bytes), Khex (bytes));
        EXPECT_TRUE (parts.isEmpty());

        // The setter and the element take the same road.
        bool changed = false;
        EXPECT_EQ (c.converts, id->KsetWriteRaw (text, changed));
        // The entered text is kept even when its conversion is refused: after "256" in a decimal
        // format the setter answers false, yet the getter still returns "256".
        EXPECT_EQ (text, id->KgetWriteRaw());
        // After a refused text the stored bytes are not compared, so this test promises nothing
        // about them.
        if (c.converts)
        {
            EXPECT_EQ (juce::String (c.bytes), Khex (id->KgetWriteBytes()));
            // Reading the text from attributes must give the same bytes as setting it.
            EXPECT_EQ (juce::String (c.bytes), Khex (KfromAttributes (commandWriteElement (c.framing, text))->KgetWriteBytes()));
        }
    }
}

// Start and end bytes are given as decimal numbers in START_RAW and END_RAW, so "126" means 0x7E.
// The delimiter getters answer one byte and a length, and for a two-byte end the byte is the last
// one sent.
TEST (ThirdPartyCommandBytes, DelimitersFollowTheStartAndEndTypes)
{
    auto id = KfromAttributes ("START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"3\"");
    EXPECT_EQ (0x02, id->KgetStartDelimiter());
    EXPECT_EQ (1, id->KgetStartDelimiterLength());
    EXPECT_EQ (0x0A, id->KgetEndDelimiter()) << "the last of CR LF";
    EXPECT_EQ (2, id->KgetEndDelimiterLength());

    struct Case { int endType; int endByte; int endLength; };
    // END_RAW is present in each case but is used by type 4 alone. Types 2 and 3 both answer 0x0A,
    // so only the length, 1 or 2, tells LF from CR LF. Types outside 1 to 4 answer 0 for both.
    const Case cases[] = { { 0, 0, 0 }, { 1, 0x0D, 1 }, { 2, 0x0A, 1 }, { 3, 0x0A, 2 }, { 4, 0x7E, 1 }, { 5, 0, 0 }, { -1, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.endType);
        auto framed = KfromAttributes ("END_TYPE=\"" + juce::String (c.endType) + "\" END_RAW=\"126\"");
        EXPECT_EQ (c.endByte, framed->KgetEndDelimiter());
        EXPECT_EQ (c.endLength, framed->KgetEndDelimiterLength());
        // No START_TYPE was given, so there is no start delimiter whatever the end type is.
        EXPECT_EQ (0, framed->KgetStartDelimiterLength());
    }
}

// With the last argument true, the conversion also returns the pieces it read from the text. This
// shows how text is split in the hex and plain formats and what a failure does to both outputs.
TEST (ThirdPartyCommandBytes, PartsAreFilledOnlyWhenWanted)
{
    auto hex = KfromAttributes ("STRING_FORMAT=\"1\" START_TYPE=\"1\" START_RAW=\"2\"");
    juce::MemoryBlock bytes;
    juce::StringArray parts;
    // Blanks around and between the pieces are dropped, and the pieces keep their entered
    // spelling. Two parts stand beside three bytes here, because the start byte 02 has no part, so
    // part 0 belongs to byte 1.
    ASSERT_TRUE (hex->KconvertHexTextToData (" 0x1F  a0 ", bytes, parts, true));
    EXPECT_EQ ((juce::StringArray { "0x1F", "a0" }), parts) << "one part per entered byte, delimiters not among them";
    EXPECT_EQ ("02 1f a0", Khex (bytes));

    auto text = KfromAttributes ("STRING_FORMAT=\"0\"");
    ASSERT_TRUE (text->KconvertHexTextToData ("A b", bytes, parts, true));
    // In the text format each character is a part, so the blank counts as one too.
    EXPECT_EQ ((juce::StringArray { "A", " ", "b" }), parts);

    // 0x100 is 256 and fits no byte. The two outputs differ on failure: the parts are emptied,
    // while the block keeps the "A b" bytes of the call before, which is why the order of these
    // calls matters.
    ASSERT_FALSE (hex->KconvertHexTextToData ("01 100", bytes, parts, true));
    EXPECT_TRUE (parts.isEmpty()) << "a failed conversion leaves no parts";
    EXPECT_EQ ("41 20 62", Khex (bytes));
}

// The limit counts characters of the entered text. One at the limit converts, one more is refused
// as a whole and not cut.
TEST (ThirdPartyCommandBytes, TextsAbove1024CharactersAreRefused)
{
    auto id = KfromAttributes ("STRING_FORMAT=\"0\"");
    juce::MemoryBlock bytes = Kbytes ({ 0x01, 0x02 });
    juce::StringArray parts;

    const auto longest = juce::String::repeatedString ("Z", KDSP3rdPartyParameterID::kMaximumRawTextLength);
    ASSERT_TRUE (id->KconvertHexTextToData (longest, bytes, parts, false));
    // Pins the constant to 1024: the text was built from kMaximumRawTextLength, so changing that
    // constant fails here.
    EXPECT_EQ (1024u, bytes.getSize());

    // Puts the short seed back, as the block now holds the 1024 bytes and a refusal could not be
    // told from them as clearly.
    bytes = Kbytes ({ 0x01, 0x02 });
    EXPECT_FALSE (id->KconvertHexTextToData (longest + "Z", bytes, parts, false));
    EXPECT_EQ ("01 02", Khex (bytes));
}

// Fills the checksum field of a message in place, then asks the check about the same message. Both
// must agree for one-byte fields.
TEST (ThirdPartyCommandBytes, ChecksumsAreFilledAndVerified)
{
    struct Case
    {
        const char* label;
        const char* framing;
        const char* message;
        bool fills;
        const char* filled;
        // What the check answers after the fill. Where the fill was refused the check answers
        // false as well, since a field that does not fit cannot be verified.
        bool filledVerifies;
    };

    // Kind 1 sums from the first byte: 02 + 41 + 42 = 85 in hex. Kind 2 leaves out the start byte:
    // 41 + 42 = 83. Kind 3 gives a printable character and needs no CHECK_SUM_START, as its field
    // is the byte before the end delimiter. A field must lie between the delimiters: position 1
    // hits the start byte, and position 3 of "41 42 0d" hits the CR.
    const Case cases[] = {
        { "sum from the first byte", "START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" CHECK_SUM=\"1\" CHECK_SUM_START=\"4\" CHECK_SUM_LENGTH=\"1\"",
          "02 41 42 00 0d", true, "02 41 42 85 0d", true },
        { "sum after the start byte", "START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" CHECK_SUM=\"2\" CHECK_SUM_START=\"4\" CHECK_SUM_LENGTH=\"1\"",
          "02 41 42 00 0d", true, "02 41 42 83 0d", true },
        { "printable: 0x41 + 0x42 = 131, 131 mod 96 = 35, + 0x20", "END_TYPE=\"1\" CHECK_SUM=\"3\" CHECK_SUM_LENGTH=\"1\"",
          "41 42 00 0d", true, "41 42 43 0d", true },
        { "a stale field is cleared before summing", "CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\"",
          "01 02 ff", true, "01 02 03", true },
        { "a checksum kind without a rule clears its field", "CHECK_SUM=\"9\" CHECK_SUM_START=\"2\" CHECK_SUM_LENGTH=\"1\"",
          "01 02 03", true, "01 00 03", true },
        { "field on the start byte", "START_TYPE=\"1\" START_RAW=\"2\" CHECK_SUM=\"1\" CHECK_SUM_START=\"1\" CHECK_SUM_LENGTH=\"1\"",
          "02 41 42", false, "02 41 42", false },
        { "field over the end delimiter", "END_TYPE=\"1\" CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"1\"",
          "41 42 0d", false, "41 42 0d", false },
        { "field start below 1", "CHECK_SUM=\"2\" CHECK_SUM_START=\"0\" CHECK_SUM_LENGTH=\"1\"",
          "41 42", false, "41 42", false },
        { "printable needs three bytes", "CHECK_SUM=\"3\"", "41 42", false, "41 42", false },
        { "no bytes", "CHECK_SUM=\"1\" CHECK_SUM_START=\"1\" CHECK_SUM_LENGTH=\"1\"", "", false, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = KfromAttributes (c.framing);
        auto message = KbytesOfHex (c.message);
        EXPECT_EQ (c.fills, id->KfillCheckSum (message));
        // For the refused cases filled equals message, so this also proves that a refused fill
        // leaves the message unchanged.
        EXPECT_EQ (juce::String (c.filled), Khex (message));
        EXPECT_EQ (c.filledVerifies, id->KverifyCheckSum (message));
    }

    // Without a checksum setting there is nothing to compare, so a message with bytes passes and
    // an empty one does not.
    auto none = KfromAttributes ("");
    EXPECT_TRUE (none->KverifyCheckSum (Kbytes ({ 0x01 })));
    EXPECT_FALSE (none->KverifyCheckSum (juce::MemoryBlock())) << "no reply is never right";

    auto sum = KfromAttributes ("START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" CHECK_SUM=\"1\" CHECK_SUM_START=\"4\" CHECK_SUM_LENGTH=\"1\"");
    // The right sum is 0x85, as in the first case of the table; this one is off by one.
    EXPECT_FALSE (sum->KverifyCheckSum (KbytesOfHex ("02 41 42 86 0d")));
}

TEST (ThirdPartyCommandBytes, FillAndCheckDisagreeBeyondOneByteAsKept)
{
    // Filling sums signed bytes and puts the least significant byte first; the check sums
    // unsigned bytes and expects it last. Kept until a device shows its rule.
    auto twoBytes = KfromAttributes ("CHECK_SUM=\"1\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"2\"");
    auto message = KbytesOfHex ("80 90 00 00");
    ASSERT_TRUE (twoBytes->KfillCheckSum (message));
    // As a 16-bit two's complement number -240 is 0xFF10, which gives 10 and then ff.
    EXPECT_EQ ("80 90 10 ff", Khex (message)) << "-128 + -112 = -240, least significant byte first";
    EXPECT_FALSE (twoBytes->KverifyCheckSum (message));
    EXPECT_TRUE (twoBytes->KverifyCheckSum (KbytesOfHex ("80 90 01 10"))) << "0x80 + 0x90 = 0x110, least significant byte last";

    // The printable sum: filling reduces it to a byte before taking it modulo 96, the check
    // does not. 0xFF + 0xFF = 510: fill 254 mod 96 = 62 (0x5E), check 510 mod 96 = 30 (0x3E).
    auto printable = KfromAttributes ("CHECK_SUM=\"3\" CHECK_SUM_LENGTH=\"1\"");
    message = KbytesOfHex ("ff ff 00");
    ASSERT_TRUE (printable->KfillCheckSum (message));
    // The field holds the remainder plus 0x20, which keeps it printable: 62 + 32 = 94 = 0x5E. On
    // the checking side it is 30 + 32 = 62 = 0x3E.
    EXPECT_EQ ("ff ff 5e", Khex (message));
    EXPECT_FALSE (printable->KverifyCheckSum (message));
    EXPECT_TRUE (printable->KverifyCheckSum (KbytesOfHex ("ff ff 3e")));
}

// Conversion frames the text first and fills the checksum last, since the position of the field
// counts in the framed message. The text has to bring a byte for the field: the "?" of "AB?" lands
// at position 4 and is replaced by 85.
TEST (ThirdPartyCommandBytes, ConversionFillsTheChecksumOfTheFramedBytes)
{
    auto id = KfromAttributes (commandWriteElement ("STRING_FORMAT=\"0\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" "
                                                    "CHECK_SUM=\"1\" CHECK_SUM_START=\"4\" CHECK_SUM_LENGTH=\"1\"", "AB?"));
    EXPECT_EQ ("02 41 42 85 0d", Khex (id->KgetWriteBytes()));

    // A field that does not fit still leaves the rebuilt bytes, but reports the failure.
    juce::MemoryBlock bytes;
    juce::StringArray parts;
    // "A" frames to three bytes, so position 4 is past the end. A text that cannot be converted
    // leaves the old bytes, but this failure comes after the block was rebuilt, so a caller must
    // not read false as "block unchanged".
    EXPECT_FALSE (id->KconvertHexTextToData ("A", bytes, parts, false));
    EXPECT_EQ ("02 41 0d", Khex (bytes));
}

// Encodes a value into a field and decodes the same field again. The format numbers are 1 decimal
// text, 2 32-bit, 3 16-bit unsigned, 4 8-bit signed and 5 base 96.
TEST (ThirdPartyCommandBytes, ValuesAreEncodedAndDecodedByFormat)
{
    struct Case
    {
        const char* label;
        int format;
        int length;
        int decimals;
        int value;
        const char* bytes;
        // Differs from value where the field cannot hold it: 12345 cut to three characters reads
        // 123, -1 in 16 bits reads 65535, and 200 in a signed byte reads 200 - 256 = -56.
        int decoded;
    };

    // Base 96 writes the highest digit first, each plus 0x20: 1000 = 0 * 9216 + 10 * 96 + 40 gives
    // 20, 2a, 48. For -1 the last digit is -1, hence 1f. In decimal text the value counts units of
    // the last decimal, so 1234 with two decimals is "12.34", and the padding zeros go between the
    // sign and the digits.
    const Case cases[] = {
        { "base 96", 5, 3, 0, 1000, "20 2a 48", 1000 },
        { "base 96, negative", 5, 3, 0, -1, "20 20 1f", -1 },
        { "decimal text with decimals", 1, 5, 2, 1234, "31 32 2e 33 34", 1234 },
        { "decimal text zero-padded", 1, 5, 0, 42, "30 30 30 34 32", 42 },
        { "decimal text, negative, padded after the sign", 1, 7, 2, -1234, "2d 30 31 32 2e 33 34", -1234 },
        { "decimal text cut at the field", 1, 3, 0, 12345, "31 32 33", 123 },
        { "decimal text, four decimals", 1, 6, 4, 5, "30 2e 30 30 30 35", 5 },
        { "32-bit big-endian", 2, 4, 0, 0x12345678, "12 34 56 78", 0x12345678 },
        { "32-bit, negative", 2, 4, 0, -2, "ff ff ff fe", -2 },
        { "16-bit unsigned", 3, 2, 0, -1, "ff ff", 65535 },
        { "8-bit signed", 4, 1, 0, 200, "c8", -56 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = KfromAttributes ("DSP_DECIMAL=\"" + juce::String (c.decimals) + "\"");

        juce::MemoryBlock field ((size_t) c.length, true);
        ASSERT_TRUE (id->KencodeValue (c.format, static_cast<juce::uint8*> (field.getData()), c.length, c.value));
        EXPECT_EQ (juce::String (c.bytes), Khex (field));

        int decoded = 0;
        ASSERT_TRUE (id->KdecodeValue (c.format, static_cast<const juce::uint8*> (field.getData()), c.length, decoded));
        EXPECT_EQ (c.decoded, decoded);
    }
}

// The binary formats accept exactly their own size: 4 bytes for format 2, 2 for format 3 and 1 for
// format 4. Formats 0, 6 and -1 are refused at any length tried here, and a negative length is
// refused for text.
TEST (ThirdPartyCommandBytes, FixedSizeFormatsAndUnknownFormatsRefuse)
{
    auto id = KfromAttributes ("");
    juce::uint8 field[8] = {};
    int value = 7;

    struct Case { int format; int length; };
    const Case cases[] = { { 2, 3 }, { 2, 5 }, { 3, 1 }, { 3, 4 }, { 4, 2 }, { 0, 1 }, { 6, 1 }, { -1, 1 }, { 1, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.format) + "/" + juce::String (c.length));
        EXPECT_FALSE (id->KencodeValue (c.format, field, c.length, 1));
        EXPECT_FALSE (id->KdecodeValue (c.format, field, c.length, value));
    }
    // None of the refused decodes may touch the output, so the starting 7 is still there after the
    // whole loop.
    EXPECT_EQ (7, value);
}

TEST (ThirdPartyCommandBytes, DecimalTextIsReadFromItsDigits)
{
    struct Case { const char* text; int decimals; int value; };
    // Missing decimals are filled up, so "7" with two gives 700. The sign has to survive a zero
    // whole part, as in "-0.01". Text after the number is ignored, text without a number reads 0,
    // and values out of range stop at the limits of int. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        { "1.15", 2, 115 },       // a binary fraction would give 114
        { " -3.5", 1, -35 },
        { "7", 2, 700 },
        { "1.239", 2, 123 },      // cut, not rounded
        { "-0.01", 2, -1 },
        { ".5", 1, 5 },
        { "12abc", 0, 12 },
        { "12.9", 0, 12 },
        { "", 0, 0 },
        { "x1", 0, 0 },
        { "99999999999", 0, 2147483647 },
        { "-99999999999", 1, -2147483647 - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto id = KfromAttributes ("DSP_DECIMAL=\"" + juce::String (c.decimals) + "\"");
        // A start value that no case expects, so the cases giving 0 prove that 0 was written.
        int value = -99;
        const auto length = (int) std::strlen (c.text);
        ASSERT_TRUE (id->KdecodeValue (1, reinterpret_cast<const juce::uint8*> (c.text), length, value));
        EXPECT_EQ (c.value, value);
    }
}

// A write message is the stored command bytes with the value put into its field and the checksum
// filled again. A value field that cannot be used still gives the fixed message, but a value that
// cannot be encoded gives failure.
TEST (ThirdPartyCommandBytes, WriteMessagesCarryTheValueWhereItFits)
{
    // A device that takes "W" and a 16-bit value between a start byte and CR, with a
    // one-byte sum after the value.
    const juce::String device = "WRITE_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" "
                                "CHECK_SUM=\"1\" CHECK_SUM_START=\"5\" CHECK_SUM_LENGTH=\"1\" WRITE_RAW=\"57 00 00 00\" ";

    struct Case { const char* label; const char* field; bool builds; const char* message; };
    // 0x1234 at positions 3 and 4 makes the sum 02 + 57 + 12 + 34 = 9f, against 02 + 57 = 59
    // without a value. A field of two bytes at position 5 would cover the CR at 6, so no value is
    // written. The last case fails because format 2 needs four bytes and the field has two.
    const Case cases[] = {
        { "value in its field", "VALUE_FORMAT=\"3\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"2\"", true, "02 57 12 34 9f 0d" },
        { "a start of 0 from a file writes no value", "VALUE_FORMAT=\"3\" WRITE_VALUE_START=\"0\" WRITE_VALUE_LENGTH=\"2\"", true, "02 57 00 00 59 0d" },
        { "unset field", "VALUE_FORMAT=\"3\"", true, "02 57 00 00 59 0d" },
        { "field running into the end delimiter", "VALUE_FORMAT=\"3\" WRITE_VALUE_START=\"5\" WRITE_VALUE_LENGTH=\"2\"", true, "02 57 00 00 59 0d" },
        { "negative length from a file", "VALUE_FORMAT=\"5\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"-2\"", true, "02 57 00 00 59 0d" },
        { "no value format", "VALUE_FORMAT=\"0\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"2\"", true, "02 57 00 00 59 0d" },
        { "a value that cannot be encoded", "VALUE_FORMAT=\"2\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"2\"", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = KfromAttributes (device + c.field);
        // The stored bytes must not depend on the value field, otherwise the comparisons below
        // would start from different messages.
        ASSERT_EQ ("02 57 00 00 59 0d", Khex (id->KgetWriteBytes()));

        juce::MemoryBlock message;
        EXPECT_EQ (c.builds, id->KbuildWriteMessage (message, 0x1234));
        if (c.builds)
        {
            EXPECT_EQ (juce::String (c.message), Khex (message));
            EXPECT_TRUE (id->KverifyCheckSum (message));
        }

        // The fixed message ignores the value settings, so it is built even in the case where the
        // value cannot be encoded.
        juce::MemoryBlock fixed;
        EXPECT_TRUE (id->KbuildFixedWriteMessage (fixed));
        EXPECT_EQ ("02 57 00 00 59 0d", Khex (fixed));
    }
}

// Read messages carry no value: they are the stored read bytes, with the checksum filled if one is
// set. Without read bytes the build fails.
TEST (ThirdPartyCommandBytes, ReadMessagesAreTheReadBytesWithTheirChecksum)
{
    auto id = KfromAttributes ("READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" END_TYPE=\"1\" CHECK_SUM=\"3\" READ_RAW=\"R?_\"");
    juce::MemoryBlock message;
    ASSERT_TRUE (id->KbuildReadMessage (message));
    // The "_" only holds the place of the checksum: it is the byte before the CR, so 49 + 32 = 81
    // = 0x51 replaces it.
    EXPECT_EQ ("52 3f 51 0d", Khex (message)) << "0x52 + 0x3F = 145, 145 mod 96 = 49, + 0x20";

    auto plain = KfromAttributes ("READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" READ_RAW=\"R?\"");
    // Emptied between the builds, so that bytes of an earlier message cannot pass for the result
    // of the next.
    message.reset();
    ASSERT_TRUE (plain->KbuildReadMessage (message));
    EXPECT_EQ ("52 3f", Khex (message));

    auto noCommand = KfromAttributes ("CHECK_SUM=\"3\"");
    message.reset();
    EXPECT_FALSE (noCommand->KbuildReadMessage (message)) << "no read bytes leave nothing to sum";
    EXPECT_TRUE (message.isEmpty());
}

// Reading a value needs a reply that matches the expected one outside its value and checksum
// fields, a correct checksum if one is set, and a value field that can be decoded.
TEST (ThirdPartyCommandBytes, RepliesAreCheckedMatchedAndDecoded)
{
    // Expected reply "R=000" CR, a three-digit text value at position 3.
    const juce::String textDevice = "READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" END_TYPE=\"1\" READ_RESULT_RAW=\"R=000\" ";
    // Expected reply 02 "V" value16 sum CR, the sum from the first byte.
    const juce::String binaryDevice = "READ_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" "
                                      "CHECK_SUM=\"1\" CHECK_SUM_START=\"5\" CHECK_SUM_LENGTH=\"1\" READ_RESULT_RAW=\"56 00 00 00\" ";

    struct Case { const char* label; juce::String device; const char* reply; bool reads; int value; };
    // The reply may be shorter than expected but not longer: "R=7" CR reads 7, because the text
    // stops at the delimiter. In the binary cases 02 + 56 + 01 + 02 = 5b is the right sum, and 01
    // 02 reads as 258. A missing or unknown value format sets the value to 0, whereas the other
    // failures leave it as it was.
    const Case cases[] = {
        { "text value", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"", "52 3d 31 32 33 0d", true, 123 },
        { "short text value ends at the delimiter", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"",
          "52 3d 37 0d", true, 7 },
        { "another reply", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"", "58 3d 31 32 33 0d", false, -9 },
        { "longer than expected", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"",
          "52 3d 31 32 33 34 0d", false, -9 },
        { "no reply", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"", "", false, -9 },
        { "text start at the reply's end", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"4\" READ_RESULT_VALUE_LENGTH=\"3\"", "52 3d 30 32", false, -9 },
        { "a start of 0 from a file reads nothing", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"0\" READ_RESULT_VALUE_LENGTH=\"3\"",
          "52 3d 30 30 30 0d", false, -9 },
        { "negative length from a file", textDevice + "VALUE_FORMAT=\"1\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"-3\"",
          "52 3d 30 30 30 0d", false, -9 },
        { "no value format", textDevice + "VALUE_FORMAT=\"0\"", "52 3d 30 30 30 0d", false, 0 },
        { "unknown value format", textDevice + "VALUE_FORMAT=\"6\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"3\"",
          "52 3d 30 30 30 0d", false, 0 },
        { "binary value with a good sum", binaryDevice + "VALUE_FORMAT=\"3\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"2\"",
          "02 56 01 02 5b 0d", true, 258 },
        { "binary value with a bad sum", binaryDevice + "VALUE_FORMAT=\"3\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"2\"",
          "02 56 01 02 5c 0d", false, -9 },
        { "binary field beyond a short reply", binaryDevice + "VALUE_FORMAT=\"2\" READ_RESULT_VALUE_START=\"3\" READ_RESULT_VALUE_LENGTH=\"4\"",
          "02 56 01 02 5b 0d", false, -9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = KfromAttributes (c.device);
        // Tells an untouched value (-9) from one that was set to 0.
        int value = -9;
        EXPECT_EQ (c.reads, id->KreadValueFromReply (KbytesOfHex (c.reply), value));
        EXPECT_EQ (c.value, value);
    }
}

// The bytes of the value and of the checksum change from reply to reply, so matching leaves them
// out and compares the rest, the delimiter included.
TEST (ThirdPartyCommandBytes, MatchingSkipsTheChecksumAndValueFields)
{
    auto id = KfromAttributes ("READ_ENABLE=\"TRUE\" STRING_FORMAT=\"1\" END_TYPE=\"1\" CHECK_SUM=\"3\" VALUE_FORMAT=\"4\" "
                               "READ_RESULT_RAW=\"41 00 42 00\" READ_RESULT_VALUE_START=\"2\" READ_RESULT_VALUE_LENGTH=\"1\"");
    // The expected reply gets its checksum as well: 0x41 + 0x00 + 0x42 = 131, 131 mod 96 = 35, +
    // 0x20 = 0x43, at position 4 before the CR.
    ASSERT_EQ ("41 00 42 43 0d", Khex (id->KgetReadResultBytes()));

    // The two ff bytes stand at position 2, the value, and position 4, the checksum; byte 3 is
    // compared, which is why 43 in place of 42 fails next.
    EXPECT_TRUE (id->KmatchReadResult (KbytesOfHex ("41 ff 42 ff 0d")));
    EXPECT_FALSE (id->KmatchReadResult (KbytesOfHex ("41 ff 43 ff 0d")));
    EXPECT_TRUE (id->KmatchReadResult (KbytesOfHex ("41 ff 42"))) << "a shorter reply compares only its own bytes";
    // Its first five bytes equal the expected reply, so the extra byte alone makes it fail.
    EXPECT_FALSE (id->KmatchReadResult (KbytesOfHex ("41 00 42 43 0d 00")));
    EXPECT_FALSE (id->KmatchReadResult (juce::MemoryBlock()));
}

// Before a read, the expected reply tells how many bytes to wait for and which byte ends them.
// "OK" with CR LF makes four bytes, ending with 0x0A.
TEST (ThirdPartyCommandBytes, ReplyFramingComesFromTheExpectedReply)
{
    auto id = KfromAttributes ("READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" END_TYPE=\"3\" READ_RESULT_RAW=\"OK\"");
    // Two bytes are too few for the reply, so the call has to grow the buffer to four.
    juce::MemoryBlock buffer (2, true);
    juce::uint32 expected = 99;
    bool hasEnd = false;
    juce::uint8 endByte = 0;
    ASSERT_TRUE (id->KprepareReplyBuffer (buffer, expected, hasEnd, endByte));
    EXPECT_EQ (4u, expected);
    EXPECT_EQ (4u, buffer.getSize());
    EXPECT_TRUE (hasEnd);
    EXPECT_EQ (0x0A, endByte);

    juce::MemoryBlock large (100, true);
    ASSERT_TRUE (id->KprepareReplyBuffer (large, expected, hasEnd, endByte));
    EXPECT_EQ (100u, large.getSize()) << "a buffer that is long enough is left alone";

    auto open = KfromAttributes ("READ_ENABLE=\"TRUE\" READ_RAW=\"R\"");
    // Without an expected reply the call still succeeds, and the outputs, which hold 4, true and
    // 0x0A from the calls before, must be reset to "unknown length, no end byte".
    ASSERT_TRUE (open->KprepareReplyBuffer (buffer, expected, hasEnd, endByte));
    EXPECT_EQ (0u, expected);
    EXPECT_FALSE (hasEnd);
    EXPECT_EQ (0, endByte);
}

// The limits tell an editor where a field may start and how long it may be without touching a
// delimiter. They follow from the length of the byte form, the delimiters and the current field.
TEST (ThirdPartyCommandBytes, EditingLimitsFollowTheByteFormsAndFormats)
{
    // 02 "ABCDE" CR: seven bytes, start delimiter 1, end delimiter 1.
    const juce::String framing = "WRITE_ENABLE=\"TRUE\" READ_ENABLE=\"TRUE\" STRING_FORMAT=\"0\" START_TYPE=\"1\" START_RAW=\"2\" END_TYPE=\"1\" "
                                 "WRITE_RAW=\"ABCDE\" READ_RESULT_RAW=\"ABC\" ";

    struct Case { const char* label; const char* fields; int lowest; int highest; int shortest; int longest; };
    // The lowest start is 2, after the start byte. The highest is 7 - 1 - length + 1, so length 1
    // gives 6 and length 3 gives 4. Text may reach from its start to the byte before the CR: from
    // 3 that is positions 3 to 6, four bytes. The binary formats have one fixed length, and an
    // unknown format answers 0 for both lengths.
    const Case cases[] = {
        { "text, one byte at 3", "VALUE_FORMAT=\"1\" WRITE_VALUE_START=\"3\" WRITE_VALUE_LENGTH=\"1\"", 2, 6, 1, 4 },
        { "text, three bytes at 2", "VALUE_FORMAT=\"1\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"3\"", 2, 4, 1, 5 },
        { "32-bit", "VALUE_FORMAT=\"2\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"4\"", 2, 3, 4, 4 },
        { "16-bit", "VALUE_FORMAT=\"3\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"2\"", 2, 5, 2, 2 },
        { "8-bit", "VALUE_FORMAT=\"4\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"1\"", 2, 6, 1, 1 },
        { "base 96", "VALUE_FORMAT=\"5\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"3\"", 2, 4, 3, 3 },
        { "unknown format", "VALUE_FORMAT=\"8\" WRITE_VALUE_START=\"2\" WRITE_VALUE_LENGTH=\"1\"", 2, 6, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto id = KfromAttributes (framing + c.fields);
        int lowest = 0, highest = 0, shortest = 0, longest = 0;
        ASSERT_TRUE (id->KgetWriteValueLimits (lowest, highest, shortest, longest));
        EXPECT_EQ (c.lowest, lowest);
        EXPECT_EQ (c.highest, highest);
        EXPECT_EQ (c.shortest, shortest);
        EXPECT_EQ (c.longest, longest);
    }

    int lowest = 0, highest = 0, shortest = 0, longest = 0;
    auto reply = KfromAttributes (framing + "VALUE_FORMAT=\"4\" READ_RESULT_VALUE_START=\"2\" READ_RESULT_VALUE_LENGTH=\"1\"");
    ASSERT_TRUE (reply->KgetReadResultValueLimits (lowest, highest, shortest, longest));
    // The reply has its own, shorter byte form, so the same one-byte field ends at 5 - 1 = 4 here
    // and not at 6.
    EXPECT_EQ (4, highest) << "02 ABC CR: five bytes";

    // No limits exist without a value format, nor, in the next line, without reply bytes to place
    // the field in.
    EXPECT_FALSE (KfromAttributes (framing + "VALUE_FORMAT=\"0\"")->KgetWriteValueLimits (lowest, highest, shortest, longest));
    EXPECT_FALSE (KfromAttributes ("VALUE_FORMAT=\"1\"")->KgetReadResultValueLimits (lowest, highest, shortest, longest));

    // Checksum limits come from the shortest byte form: 02 ABC CR.
    auto sum = KfromAttributes (framing + "CHECK_SUM=\"2\" CHECK_SUM_START=\"3\" CHECK_SUM_LENGTH=\"2\"");
    // Taking the shortest form keeps the field inside both messages. It has five bytes, so a
    // two-byte field may start at 2 or 3, and from 3 it can cover positions 3 and 4, hence a
    // longest length of 2.
    ASSERT_TRUE (sum->KgetCheckSumLimits (lowest, highest, shortest, longest));
    EXPECT_EQ (2, lowest);
    EXPECT_EQ (3, highest);
    EXPECT_EQ (1, shortest);
    EXPECT_EQ (2, longest);

    auto nearEnd = KfromAttributes (framing + "CHECK_SUM=\"1\" CHECK_SUM_START=\"4\" CHECK_SUM_LENGTH=\"1\"");
    ASSERT_TRUE (nearEnd->KgetCheckSumLimits (lowest, highest, shortest, longest));
    // With length 1 the field may move up to position 4, the last byte before the CR, and from
    // there no second byte fits.
    EXPECT_EQ (4, highest);
    EXPECT_EQ (1, longest);

    // The printable sum takes its place from the end of the message, so it has no start or length
    // to limit. Without byte forms, as in the next line, there is nothing to measure either.
    EXPECT_FALSE (KfromAttributes (framing + "CHECK_SUM=\"3\"")->KgetCheckSumLimits (lowest, highest, shortest, longest));
    EXPECT_FALSE (KfromAttributes ("CHECK_SUM=\"1\"")->KgetCheckSumLimits (lowest, highest, shortest, longest));
}
