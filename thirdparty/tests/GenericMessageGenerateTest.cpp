/*
 * Checks how a generic message turns field descriptions and a set of sources into bytes. Fields
 * are given as XML; a message is bound to the resulting description, loaded with an identifier, a
 * value and other sources, and then generated into a buffer. Load and generation can fail
 * separately, since the gathered values and the finished message are each limited to 1024 bytes.
 * The tests cover conversions and checksums, sequence and proxy values, printf-style formats, size
 * limits, and missing input. Expected bytes are mostly written as hexadecimal text in buffer
 * order.
 */
#include "GenericMessageTestSupport.h"
#include "foundation/KTextConversions.h"
#include "tests/support/KLogCapture.h"
#include "thirdparty/KGenericFieldDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    using KGenericMessageTest::KSources;
    using KGenericMessageTest::KgenerateBytes;
    using KGenericMessageTest::KhexOf;
    using KGenericMessageTest::KidentifierWithDecimals;
    using KGenericMessageTest::KmessageOf;
    using KGenericMessageTest::KstringTablesOf;

    // Fields reach this table through STRING_LOOKUP_TABLE="2". It has texts for 1 and 0; the value
    // 7 in a row below is chosen because it has none.
    const char* const generateMuteTable =
        R"(<STRING_TO_INT_TABLE TABLE_ID="2"><ENTRY DSP_STR="Mute" DSP_INT="1"/><ENTRY DSP_STR="Unmute" DSP_INT="0"/></STRING_TO_INT_TABLE>)";

    /** One message: its fields, the value it is generated from and the bytes expected. */
    struct GenerateCase
    {
        const char* label;
        const char* fields;
        juce::var value;
        const char* expected;
        // Power of ten the value is divided by: 125 at 1 is 12.5. A negative count multiplies, so
        // 1 at -39 is 1e39, past the largest float (about 3.4e38), and -1 at -400 is past the
        // double range; both become infinite.
        int decimals = 0;
        // Adds identifier entries before the load. Their order matters, because PARAM_NUM picks
        // them by position, counted from 0; left empty, the row adds none.
        std::function<void (KDSPGenericParameterID&)> entries = {};
    };

    void generateAddTwoBytes (KDSPGenericParameterID& id)
    {
        const juce::uint8 bytes[] = { 0x01, 0x02 };
        id.KaddBinaryData (bytes, 2);
    }

    void generateAddSixBytes (KDSPGenericParameterID& id)
    {
        const juce::uint8 bytes[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
        id.KaddBinaryData (bytes, 6);
    }

    /** The message bytes as hexadecimal text, or "refused" when the load or the generation
        failed. */
    juce::String generateHexOrRefused (const KGenericMessageDescription& description, const KDSPGenericParameterID& id, const juce::var& value)
    {
        // The order is fixed: bind the description, load the values, then generate from what was
        // loaded. The message is local, so it is gone before the caller's description and
        // identifier.
        KGenericMessage message;
        message.KinitializeMessage (&description);
        juce::uint32 counter = 0;
        if (! message.KloadMessageParamID (&id, nullptr, value, {}, counter))
            return "refused";
        juce::uint32 length = 0;
        // A length of 0 counts as a refusal, so a field that should produce no bytes is tested
        // next to one that does; otherwise the row could not tell the two apart.
        if (message.KgenerateMessageBuffer (length) == 0)
            return "refused";
        return KhexOf (message.KgetGeneratedBuffer (length), length);
    }
}

// The checksum rows can be followed by hand, in hexadecimal. Type 1 of 01 and 57 is their sum 58
// plus 20, which is 78. A plain sum of ff and ff is 1fe, written in as many low-order bytes as
// WIDTH asks, with zeros in front. An exclusive or of 27, 41 and 27 leaves 41. Fields with CS_REQ
// count if they have the chosen type, even after the checksum field: with 01 of type 3 before it
// and 05 of the default type after it, the last one decides and the result is 05.
TEST (GenericMessageGeneration, FieldsBecomeTheirBytes)
{
    const auto tables = KstringTablesOf (generateMuteTable);

    // Type 41 adds 0x20, so 5 gives 25; type 42 subtracts 1 first, so device 1 gives 20. Type 40
    // writes 12 and then three base-96 digits, each plus 0x20: 1000 is 0, 10 and 40, hence 20 2a
    // 48, and 96 * 96 * 96 - 1 is the largest number three digits hold. Quotes count towards
    // WIDTH: 6 leaves room for four characters, and 1 for the opening quote alone. For type 35 a
    // WIDTH of -1 turns STR_FORMAT off, while 2 or 4 neither cuts nor pads the formatted text.
    const GenerateCase cases[] = {
        // Numbers: big-endian unless the field says little-endian, cut to the type's width.
        { "uint16", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="11"/>)", 0x1234, "12 34" },
        { "uint16 little-endian", R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="11"/>)", 0x1234, "34 12" },
        { "int8 -1", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="14"/>)", -1, "ff" },
        { "uint8 cut", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="10"/>)", 0x1234, "34" },
        { "int32 -2", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="16"/>)", -2, "ff ff ff fe" },
        { "uint64 from -1 sign-extends", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="13"/>)", -1, "ff ff ff ff ff ff ff ff" },
        { "int64 little-endian", R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="17"/>)", 0x01020304, "04 03 02 01 00 00 00 00" },
        { "a number text is read for its digits", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="11"/>)", "258abc", "01 02" },
        { "a text that is no number gives 0", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="11"/>)", "abc", "00 00" },
        { "a number text beyond 32 bits stops at the limit", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="12"/>)", "99999999999", "7f ff ff ff" },
        { "a double value is truncated within 32 bits", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="16"/>)", -1.0e12, "80 00 00 00" },
        { "a 64-bit value keeps its low 32 bits", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="16"/>)", (juce::int64) 0x123456789, "23 45 67 89" },
        { "a float beyond its range is infinite", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="19"/>)", 1, "7f 80 00 00", -39 },
        { "decimals past the double range", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="18"/>)", -1, "ff f0 00 00 00 00 00 00", -400 },
        { "double 12.5 from 125 at 1 decimal", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="18"/>)", 125, "40 29 00 00 00 00 00 00", 1 },
        { "float 12.5 little-endian", R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="19"/>)", 125, "00 00 48 41", 1 },
        // Coded values.
        { "device number 1", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="42"/>)", 1, "20" },
        { "encoded byte 5", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="41"/>)", 5, "25" },
        { "encoded byte without a source", R"(<FIELD FIELD_D_TYPE="41"/>)", {}, "20" },
        { "encoded int 1000", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="40"/>)", 1000, "12 20 2a 48" },
        { "encoded int, largest", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="40"/>)", 96 * 96 * 96 - 1, "12 7f 7f 7f" },
        // Binary fields: exactly WIDTH bytes.
        { "binary from a 2-byte entry", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" WIDTH="4" FIELD_D_TYPE="0"/>)", {}, "01 02 00 00", 0, generateAddTwoBytes },
        { "binary from a 6-byte entry", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" WIDTH="4" FIELD_D_TYPE="0"/>)", {}, "01 02 03 04", 0, generateAddSixBytes },
        { "binary without WIDTH takes no bytes", R"(<FIELD FIELD_D_TYPE="0" DEFINED_V="01 02"/><FIELD FIELD_D_TYPE="10" DEFINED_V="9"/>)", {}, "09" },
        { "binary of an entry the identifier lacks", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="3" WIDTH="2" FIELD_D_TYPE="0"/>)", {}, "00 00", 0, generateAddTwoBytes },
        // Texts.
        { "PWR with its terminator", R"(<FIELD IS_VALUE="TRUE" WRITE_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30"/>)", "PWR", "50 57 52 0d" },
        { "PWR without WRITE_TERM", R"(<FIELD IS_VALUE="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30"/>)", "PWR", "50 57 52" },
        { "quoted A", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="31"/>)", "A", "27 41 27" },
        { "double-quoted, cut to WIDTH 6", R"(<FIELD IS_VALUE="TRUE" WIDTH="6" FIELD_D_TYPE="32"/>)", "ABCDEFG", "22 41 42 43 44 22" },
        { "double-quoted, padded to WIDTH 6", R"(<FIELD IS_VALUE="TRUE" WIDTH="6" FIELD_D_TYPE="32"/>)", "AB", "22 41 42 00 00 22" },
        { "quoted in WIDTH 1", R"(<FIELD IS_VALUE="TRUE" WIDTH="1" FIELD_D_TYPE="31"/>)", "AB", "27" },
        { "text cut to WIDTH", R"(<FIELD IS_VALUE="TRUE" WIDTH="2" WRITE_TERM="TRUE" FIELD_D_TYPE="30"/>)", "ABC", "41 42" },
        { "text padded to WIDTH", R"(<FIELD IS_VALUE="TRUE" WIDTH="4" FIELD_D_TYPE="30"/>)", "AB", "41 42 00 00" },
        { "a number as text at its decimals", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="30"/>)", 125, "31 32 2e 35", 1 },
        { "text through the string table", R"(<FIELD IS_VALUE="TRUE" STRING_LOOKUP_TABLE="2" FIELD_D_TYPE="30"/>)", 1, "4d 75 74 65" },
        { "a value the table lacks gives the empty text", R"(<FIELD IS_VALUE="TRUE" STRING_LOOKUP_TABLE="2" WRITE_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30"/>)", 7, "0d" },
        { "TRUE from a fixed value", R"(<FIELD FIELD_D_TYPE="20" DEFINED_V="true"/>)", {}, "54 52 55 45" },
        { "NO", R"(<FIELD IS_VALUE="TRUE" WRITE_TERM="TRUE" FIELD_D_TYPE="21"/>)", 0, "4e 4f" },
        { "ON", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="22"/>)", 5, "4f 4e" },
        { "hex byte ab", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="33"/>)", 0xAB, "61 62" },
        { "007 through %03d", R"(<FIELD IS_VALUE="TRUE" WIDTH="3" STR_FORMAT="%03d" FIELD_D_TYPE="35"/>)", 7, "30 30 37" },
        { "7 when the width is variable", R"(<FIELD IS_VALUE="TRUE" WIDTH="-1" STR_FORMAT="%03d" FIELD_D_TYPE="35"/>)", 7, "37" },
        { "the text's length, not WIDTH, counts", R"(<FIELD IS_VALUE="TRUE" WIDTH="2" STR_FORMAT="%05d" FIELD_D_TYPE="35"/>)", 7, "30 30 30 30 37" },
        { "%X of -1", R"(<FIELD IS_VALUE="TRUE" WIDTH="8" STR_FORMAT="%X" FIELD_D_TYPE="35"/>)", -1, "46 46 46 46 46 46 46 46" },
        { "literal text and %%", R"(<FIELD IS_VALUE="TRUE" WIDTH="4" STR_FORMAT="V%d%%" FIELD_D_TYPE="35"/>)", 7, "56 37 25" },
        { "plain decimal of -12", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="35"/>)", -12, "2d 31 32" },
        { "default text of a double", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="34"/>)", 125, "31 32 2e 35", 1 },
        { "a double through %.2f", R"(<FIELD IS_VALUE="TRUE" WIDTH="5" STR_FORMAT="%.2f" FIELD_D_TYPE="34"/>)", 125, "31 32 2e 35 30", 1 },
        // Sources.
        { "the fixed value comes before the value", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="10" DEFINED_V="7"/>)", 9, "07" },
        { "a key entry's low-order bytes", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" FIELD_D_TYPE="10"/>)", {}, "44", 0,
          [] (KDSPGenericParameterID& id) { id.KaddInt32 (0x11223344); } },
        { "zeros past a short entry", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" FIELD_D_TYPE="12"/>)", {}, "00 00 00 7f", 0,
          [] (KDSPGenericParameterID& id) { id.KaddUInt8 (0x7F); } },
        { "a device entry", R"(<FIELD IS_DEVICE_KEY="TRUE" PARAM_NUM="1" FIELD_D_TYPE="11"/>)", {}, "05 06", 0,
          [] (KDSPGenericParameterID& id) { id.KDeviceGenericParameterID::KaddUInt8 (1); id.KDeviceGenericParameterID::KaddUInt16 (0x0506); } },
        { "a device number entry less 1", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" FIELD_D_TYPE="42"/>)", {}, "22", 0,
          [] (KDSPGenericParameterID& id) { id.KaddUInt8 (9); id.KaddUInt8 (3); } },
        { "a text entry", R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" FIELD_D_TYPE="31"/>)", {}, "27 47 61 69 6e 27", 0,
          [] (KDSPGenericParameterID& id) { id.KaddStringData ("Gain"); } },
        // Checksums.
        { "type 1 after 01 57", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="01" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="57" CS_REQ="TRUE"/>)"
                                R"(<FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1"/>)", {}, "01 57 78" },
        // The sum is taken modulo 256 before modulo 96: 0x201 gives 0x01 + 0x20, not 0x201 % 96 + 0x20 = 0x41.
        { "type 1 of a sum above 255", R"(<FIELD WIDTH="3" FIELD_D_TYPE="0" DEFINED_V="ff ff 03" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1"/>)",
          {}, "ff ff 03 21" },
        { "type 1 of a sum of 256", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="ff 01" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1"/>)",
          {}, "ff 01 20" },
        { "CRC of 01 02", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="01 02" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)", {}, "01 02 51 80" },
        { "CRC little-endian", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="01 02" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="100" CS_TYPE="2"/>)", {}, "01 02 80 51" },
        { "CRC of 123456789 is BB3D", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="30" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)",
          "123456789", "31 32 33 34 35 36 37 38 39 bb 3d" },
        { "CRC in 4 bytes", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="01 02" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="4" FIELD_D_TYPE="100" CS_TYPE="2"/>)", {}, "01 02 00 00 51 80" },
        { "sum in 2 bytes", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="ff ff" CS_REQ="TRUE"/><FIELD WIDTH="2" FIELD_D_TYPE="100"/>)", {}, "ff ff 01 fe" },
        { "sum in 1 byte", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="ff ff" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100"/>)", {}, "ff ff fe" },
        { "sum in 6 bytes", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" DEFINED_V="ff ff" CS_REQ="TRUE"/><FIELD WIDTH="6" FIELD_D_TYPE="100"/>)", {}, "ff ff 00 00 00 00 01 fe" },
        { "exclusive or with quotes", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="31" CS_REQ="TRUE" CS_TYPE="3"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="3"/>)", "A", "27 41 27 41" },
        { "a CRC field stays out of an exclusive or", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="01" CS_REQ="TRUE" CS_TYPE="2"/>)"
                                                      R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02" CS_REQ="TRUE" CS_TYPE="3"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="3"/>)", {}, "01 02 02" },
        { "the last contributing field sets the type", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="01" CS_REQ="TRUE" CS_TYPE="3"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="3"/>)"
                                                       R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="05" CS_REQ="TRUE"/>)", {}, "01 05 05" },
        { "a checksum field's own CS_REQ is ignored", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="01" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_REQ="TRUE"/>)", {}, "01 01" },
        { "a checksum without WIDTH takes no bytes", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="01" CS_REQ="TRUE"/><FIELD FIELD_D_TYPE="100"/>)"
                                                     R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02"/>)", {}, "01 02" },
        { "a later checksum field replaces an earlier one", R"(<FIELD WIDTH="1" FIELD_D_TYPE="100"/><FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="03" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100"/>)", {}, "00 03 03" },
        { "a type outside the tables writes nothing", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="7"/><FIELD FIELD_D_TYPE="10" DEFINED_V="9"/>)", 5, "09" },
    };

    // In the entry rows, numbers are taken from the low-order end: 0x11223344 in one byte is 44,
    // and the single byte 7f in four is 00 00 00 7f. Entries for IS_DEVICE_KEY are added through
    // the base class's own functions, hence the qualified calls.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto description = KmessageOf (c.fields, tables.get());
        // A new identifier for each row, since the entry functions append and PARAM_NUM counts
        // from the first entry.
        auto id = KidentifierWithDecimals (c.decimals);
        if (c.entries)
            c.entries (*id);
        EXPECT_EQ (juce::String (c.expected), generateHexOrRefused (*description, *id, c.value));
    }
}

TEST (GenericMessageGeneration, SequenceNumbersPortAndProxyValuesFillTheirFields)
{
    const auto id = KidentifierWithDecimals (0);

    // Two sequence fields carry n and n + 1, and the counter ends at n + 2.
    const auto sequenced = KmessageOf (R"(<FIELD IS_SEQUENCE_NUMBER="TRUE" FIELD_D_TYPE="11"/><FIELD IS_SEQUENCE_NUMBER="TRUE" FIELD_D_TYPE="11"/>)"
                                       R"(<FIELD IS_DYNAMIC_UDP_PORT="TRUE" FIELD_D_TYPE="11"/>)");
    // 5000 is 0x1388, which gives the last two bytes. The counter lives in the sources, where the
    // caller sees it advanced: 0x0102 and 0x0103 are used, 0x0104 is next.
    KSources sources;
    sources.sequenceCounter = 0x0102;
    sources.udpPort = 5000;
    EXPECT_EQ ("01 02 01 03 13 88", KhexOf (KgenerateBytes (*sequenced, *id, sources)));
    EXPECT_EQ (0x0104u, sources.sequenceCounter);

    // One proxy value for two proxy fields: the first takes it; the second has none, zeros
    // for a number and only the terminator for a variable text.
    const auto proxied = KmessageOf (R"(<FIELD IS_PROXY="TRUE" FIELD_D_TYPE="11"/><FIELD IS_PROXY="TRUE" FIELD_D_TYPE="11"/>)"
                                     R"(<FIELD IS_PROXY="TRUE" WRITE_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30"/>)");
    KSources one;
    one.withProxyValues = true;
    one.proxyValues.add (0x0A0B);
    EXPECT_EQ ("0a 0b 00 00 0d", KhexOf (KgenerateBytes (*proxied, *id, one)));

    // A missing entry gives no value and is not consumed: the next proxy field takes it.
    KSources gap;
    gap.withProxyValues = true;
    // The cursor does not get past the void entry, so all three fields find no value and "Hi" is
    // not reached.
    gap.proxyValues.add (juce::var(), "Hi");
    EXPECT_EQ ("00 00 00 00 0d", KhexOf (KgenerateBytes (*proxied, *id, gap))) << "the void entry stays at the cursor";
    KSources twoAndText;
    twoAndText.withProxyValues = true;
    twoAndText.proxyValues.add (1, 2, "Hi");
    EXPECT_EQ ("00 01 00 02 48 69 0d", KhexOf (KgenerateBytes (*proxied, *id, twoAndText)));

    // A value source after the proxy flag replaces the proxy value, which is still consumed.
    const auto replaced = KmessageOf (R"(<FIELD IS_PROXY="TRUE" IS_VALUE="TRUE" FIELD_D_TYPE="10"/><FIELD IS_PROXY="TRUE" FIELD_D_TYPE="10"/>)");
    KSources both;
    // Both fields are proxies: the first consumes 1 but writes the value 7, so the second gets 2,
    // not 1.
    both.value = 7;
    both.withProxyValues = true;
    both.proxyValues.add (1, 2);
    EXPECT_EQ ("07 02", KhexOf (KgenerateBytes (*replaced, *id, both)));
}

// A format is used when it holds exactly one conversion that suits the field: an integer one for
// type 35, a floating-point one for type 34. Otherwise the value's default text, here "7", is
// written. The rule matters because a mismatched conversion in a printf call has undefined
// behaviour: %s would take the number for a pointer, %n would write to memory, and * would need
// another argument.
TEST (GenericMessageGeneration, EveryFormatButOneFittingConversionGivesTheDefaultText)
{
    struct FormatCase { const char* format; int type; const char* expected; };
    // Length modifiers, positional arguments, the ' flag, a width of 99999 and %a are refused as
    // well, and so is "100%%", which has no conversion at all. An accepted "%5.3u" makes three
    // digits first and then pads to five characters, giving "  007".
    const FormatCase cases[] = {
        { "%s", 35, "7" }, { "%n", 35, "7" }, { "%*d", 35, "7" }, { "%d%d", 35, "7" }, { "%ld", 35, "7" },
        { "%hhd", 35, "7" }, { "%lld", 35, "7" }, { "%zd", 35, "7" }, { "%f", 35, "7" }, { "%c", 35, "7" },
        { "%p", 35, "7" }, { "%", 35, "7" }, { "100%%", 35, "7" }, { "%.*d", 35, "7" }, { "%1$d", 35, "7" },
        { "%'d", 35, "7" }, { "%99999d", 35, "7" }, { "%d", 34, "7" }, { "%s", 34, "7" }, { "%Lf", 34, "7" },
        { "%a", 34, "7" }, { "%n%f", 34, "7" },
        // The accepted ones.
        { "%+.1f", 34, "+7.0" }, { "%-3d|", 35, "7  |" }, { "%#x", 35, "0x7" }, { "%e", 34, "7.000000e+00" },
        { "% i", 35, " 7" }, { "%5.3u", 35, "  007" }, { "%g%%", 34, "7%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.format) + " on type " + juce::String (c.type));
        // The WIDTH of 4 does not cut a formatted result, as the twelve characters of
        // "7.000000e+00" show.
        const auto description = KmessageOf (R"(<FIELD IS_VALUE="TRUE" WIDTH="4" FIELD_D_TYPE=")" + juce::String (c.type) + "\" STR_FORMAT=\""
                                              + KUtility::KescapeXMLText (c.format) + "\"/>");
        // Stops the test if the format did not come through the XML unchanged, since the row would
        // then check a different format.
        ASSERT_EQ (juce::String (c.format), description->KgetField (0)->KgetFormatText());
        const auto id = KidentifierWithDecimals (0);
        KSources sources;
        sources.value = 7;
        const auto bytes = KgenerateBytes (*description, *id, sources);
        // The length is passed because the generated bytes carry no terminating zero.
        EXPECT_EQ (juce::String (c.expected), juce::String::fromUTF8 ((const char*) bytes.data(), (int) bytes.size()));
    }
}

// Loaded values and the finished message have separate limits. 300 values of four bytes are 1200
// bytes and already fail to load; 300 fixed values come from the description, take no room among
// the loaded ones, and fail only when the message is generated.
TEST (GenericMessageGeneration, LoadsAndMessagesPastTheirBlocksAreRefusedWithALogLine)
{
    KTest::KLogCapture log (1);
    const auto id = KidentifierWithDecimals (0);
    const juce::String longText = juce::String::repeatedString ("x", 2000);

    juce::String threeHundredNumbers;
    for (int i = 0; i < 300; ++i)
        threeHundredNumbers << R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="16"/>)";
    juce::String threeHundredFixed;
    for (int i = 0; i < 300; ++i)
        threeHundredFixed << R"(<FIELD FIELD_D_TYPE="16" DEFINED_V="1"/>)";

    // Each refusal logs one line: a load that does not fit, then a generation that does not.
    struct OverlongCase { const char* label; juce::String fields; juce::var value; bool loads; bool generates; };
    // The last flag says that no overflow is logged, not that bytes appear: after its failed load
    // the long text is an empty field, and the message is empty without an error. The 300 numbers
    // still take four bytes each, so that row logs twice. "x%1024d" makes 1 + 1024 bytes, one too
    // many.
    const OverlongCase cases[] = {
        { "a 2000-byte value text", R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="30"/>)", longText, false, true },
        { "300 four-byte values", threeHundredNumbers, 1, false, false },
        { "300 four-byte fixed values", threeHundredFixed, {}, true, false },
        { "a 2000-byte fixed text", R"(<FIELD FIELD_D_TYPE="30" DEFINED_V=")" + longText + "\"/>", {}, true, false },
        { "a 2000-byte binary field", R"(<FIELD WIDTH="2000" FIELD_D_TYPE="0"/>)", {}, true, false },
        { "a 2000-byte checksum field", R"(<FIELD WIDTH="2000" FIELD_D_TYPE="100"/>)", {}, true, false },
        { "a formatted text one byte past the block", R"(<FIELD IS_VALUE="TRUE" WIDTH="4" STR_FORMAT="x%1024d" FIELD_D_TYPE="35"/>)", 1, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto description = KmessageOf (c.fields);
        // The capture spans all rows, so the lines counted here are skipped when this row's own
        // lines are collected.
        const auto before = log.KgetMessages().size();

        KGenericMessage message;
        message.KinitializeMessage (description.get());
        juce::uint32 counter = 0;
        EXPECT_EQ (c.loads, message.KloadMessageParamID (id.get(), nullptr, c.value, {}, counter));
        EXPECT_LE (message.KgetValueAreaLength(), KGenericMessage::kBlockSize);

        // What did not load has no value, so it generates as an empty field.
        juce::uint32 length = 77;
        // Every row ends with no bytes, from either overflow or emptiness; starting at 77 shows
        // that the length is set to 0 rather than left alone.
        EXPECT_EQ (0u, message.KgenerateMessageBuffer (length));
        EXPECT_EQ (0u, length);
        message.KgetGeneratedBuffer (length);
        EXPECT_EQ (0u, length);

        juce::StringArray expected;
        if (! c.loads)
            expected.add ("KGenericMessage::KloadMessageParamID: Field values exceed 1024 bytes");
        if (! c.generates)
            expected.add ("KGenericMessage::KgenerateMessageBuffer: Message exceeds 1024 bytes");
        const auto lines = log.KgetMessages();
        juce::StringArray added;
        for (int i = before; i < lines.size(); ++i)
            added.add (lines[i]);
        EXPECT_EQ (expected, added);
    }

    // Exactly the block fits.
    const auto full = KmessageOf (R"(<FIELD WIDTH="1024" FIELD_D_TYPE="0"/>)");
    // A binary field without a source still takes its WIDTH, so one field reaches the limit of
    // 1024 exactly and is accepted.
    KSources sources;
    EXPECT_EQ (KGenericMessage::kBlockSize, KgenerateBytes (*full, *id, sources).size());
}

TEST (GenericMessageGeneration, WithoutADescriptionOrIdentifierNothingIsBuilt)
{
    KTest::KLogCapture log (1);
    const auto id = KidentifierWithDecimals (0);
    KGenericMessage unbound;
    // A null description can be bound: there are then no fields to count, and load and generation
    // refuse with a log line each.
    unbound.KinitializeMessage (nullptr);
    EXPECT_TRUE (unbound.KgetFieldByteCounts().empty());
    EXPECT_EQ (nullptr, unbound.KgetMessageDescription());

    juce::uint32 counter = 0;
    juce::uint32 length = 5;
    EXPECT_FALSE (unbound.KloadMessageParamID (id.get(), nullptr, 1, {}, counter));
    EXPECT_EQ (0u, unbound.KgenerateMessageBuffer (length));
    EXPECT_EQ (0u, length);

    // A sequence field advances the counter during a load, so a counter still at 0 shows that the
    // missing identifier was noticed before the field took its number.
    const auto description = KmessageOf (R"(<FIELD IS_SEQUENCE_NUMBER="TRUE" FIELD_D_TYPE="10"/>)");
    KGenericMessage bound;
    EXPECT_EQ (&bound, bound.KinitializeMessage (description.get()));
    EXPECT_EQ (description.get(), bound.KgetMessageDescription());
    EXPECT_EQ (1u, bound.KgetFieldByteCounts().size());
    EXPECT_FALSE (bound.KloadMessageParamID (nullptr, nullptr, 1, {}, counter));
    EXPECT_EQ (0u, counter) << "nothing was loaded";

    // The third line belongs to the null identifier, which shares its text with the null
    // description.
    EXPECT_EQ ((juce::StringArray { "KGenericMessage::KloadMessageParamID: Null messsage description",
                                    "KGenericMessage::KgenerateMessageBuffer: Null messsage description",
                                    "KGenericMessage::KloadMessageParamID: Null messsage description" }),
               log.KgetMessages());
}

TEST (GenericMessageGeneration, ConversionsRefuseWhatDoesNotFitTheirRoom)
{
    const auto id = KidentifierWithDecimals (0);
    juce::uint8 target[4] = { 0xEE, 0xEE, 0xEE, 0xEE };

    // Type 12 needs four bytes, type 13 eight and type 10 one; text needs its own length, with no
    // room for a terminator, so "abcd" fits in four. Type 100 stores nothing and succeeds even
    // with no room. A refusal sets the length to 0, which the starting value 9 makes visible.
    struct RoomCase { int type; juce::var value; juce::uint32 room; bool fits; juce::uint32 length; };
    const RoomCase cases[] = {
        { 12, 5, 4, true, 4 }, { 12, 5, 3, false, 0 }, { 13, 5, 4, false, 0 }, { 30, "abcd", 4, true, 4 },
        { 30, "abcde", 4, false, 0 }, { 100, 5, 0, true, 0 }, { 10, 5, 0, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " in " + juce::String (c.room));
        juce::uint32 length = 9;
        EXPECT_EQ (c.fits, KGenericMessage::KconvertValueToBytes (id.get(), c.type, nullptr, target, c.room, length, c.value));
        EXPECT_EQ (c.length, length);
    }

    // A type with no stored form of a value leaves the length as it was.
    juce::uint32 kept = 3;
    EXPECT_TRUE (KGenericMessage::KconvertValueToBytes (id.get(), 0, nullptr, target, 4, kept, 5));
    EXPECT_EQ (3u, kept);

    // Entry copies: a text entry longer than the room is refused; fixed sizes are zero-filled.
    const juce::uint8 entry[6] = { 1, 2, 3, 4, 5, 6 };
    // The length is the entry's size going in and the number of bytes written coming out, so it
    // has to be set again before each call.
    juce::uint32 length = 6;
    EXPECT_FALSE (KGenericMessage::KcopyKeyBytes (30, target, 4, entry, length));
    EXPECT_EQ (0u, length);
    length = 1;
    // The entry's byte is stored first and three zeros follow, low-order byte in front; the
    // message row with the 0x7F entry shows such a value written big-endian, as 00 00 00 7f.
    ASSERT_TRUE (KGenericMessage::KcopyKeyBytes (12, target, 4, entry, length));
    EXPECT_EQ ("01 00 00 00", KhexOf (target, length));
    length = 2;
    // A checksum has no stored value, as it is worked out when the message is built, so the copy
    // succeeds with length 0.
    ASSERT_TRUE (KGenericMessage::KcopyKeyBytes (100, target, 4, entry, length));
    EXPECT_EQ (0u, length);
}
