/*
 * Loads small XML elements into the field, message, process proxy, field proxy and out-message
 * records, saves them again and compares the text byte for byte. Tables of cases drive much of the
 * work: an element goes in through KloadedRecord, the record comes out through KsavedText, and for
 * the field, proxy and message records the saved text is loaded once more to show that saving
 * settles. Getters are checked for values the text leaves out, such as a negative entry number.
 * String lookup tables are attached in a separate step after loading, so a freshly read or copied
 * field has none. The tests share nothing but constants and helpers, and can run in any order.
 */
#include "GenericTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericOutMessage.h"
#include "thirdparty/KGenericProcessProxy.h"
#include "thirdparty/KGenericProtocolRecord.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    std::unique_ptr<KGenericFieldDescription> fieldLoaded (const juce::String& xml)
    {
        return KGenericTest::KloadedRecord<KGenericFieldDescription> (xml);
    }

    std::unique_ptr<KGenericProcessProxy> proxyLoaded (const juce::String& xml)
    {
        return KGenericTest::KloadedRecord<KGenericProcessProxy> (xml);
    }

    // Puts the lowest byte first: 0x0102 with size 2 gives 02 01. The cast keeps only the low 8
    // bits of each shifted value. The size must not exceed 8, because shifting a 64-bit value by
    // 64 or more is undefined.
    Bytes messageLittleEndian (juce::uint64 value, int size)
    {
        Bytes bytes;
        for (int i = 0; i < size; ++i)
            bytes.push_back ((juce::uint8) (value >> (8 * i)));
        return bytes;
    }

    // Holds two FIELD_PROXY children on purpose, since only the first one is kept. The tests that
    // use it rely on this: one entry with the bytes of "Track" survives, and the entry with number
    // 2 never appears in saved text.
    const char* const messageProxyFieldXml =
        "<FIELD ID=\"3\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"/></FIELD_PROXY>"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/></FIELD_PROXY>"
        "</FIELD>";
}

// Runs the table through load and save, then looks at the values that the saved text cannot show,
// and last at saving to a stream that fails.
TEST (GenericFieldDescription, ReadingAndWritingFollowTheAttributeRules)
{
    // The expected text starts with a line break because a break is written before each start tag.
    // An end tag of FIELD follows directly on what precedes it, while that of FIELD_PROXY stands
    // on a line of its own.
    struct Case { const char* label; const char* element; const char* written; };
    // The ID keeps its low 8 bits, so 300 becomes 300 - 256 = 44. PARAM_NUM is held as a signed
    // byte: 127 fits, while 200 becomes 200 - 256 = -56 and, being negative, is left out. An
    // absent width is left out too, but a width of 0 is written, so the two stay apart after a
    // save. A flag counts only when its text is exactly TRUE; "true" and "1" leave it off. The
    // terminator attributes survive only on text fields without a fixed width.
    const Case cases[] = {
        { "a fixed byte", "<FIELD ID=\"13\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"FF\"/>",
          "\n<FIELD ID=\"13\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"FF\"></FIELD>" },
        { "absent attributes", "<FIELD/>", "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"1000\"></FIELD>" },
        { "width 0 is written", "<FIELD WIDTH=\"0\" FIELD_D_TYPE=\"10\"/>", "\n<FIELD ID=\"0\" WIDTH=\"0\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "flags are TRUE exactly", "<FIELD IS_KEY=\"true\" IS_VALUE=\"1\" VALIDATE=\"TRUE\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"10\" VALIDATE=\"TRUE\"></FIELD>" },
        { "low 8 bits of ID; a PARAM_NUM of 200 is -56 and not written", "<FIELD ID=\"300\" IS_KEY=\"TRUE\" PARAM_NUM=\"200\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"44\" IS_KEY=\"TRUE\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "PARAM_NUM only with a key flag", "<FIELD IS_VALUE=\"TRUE\" PARAM_NUM=\"2\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "device key entry", "<FIELD IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"127\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"0\" IS_DEVICE_KEY=\"TRUE\" PARAM_NUM=\"127\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "terminators of a variable text field", "<FIELD TERM_BYTE=\"0x0D\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\" FIELD_D_TYPE=\"35\"/>",
          "\n<FIELD ID=\"0\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\" TERM_BYTE=\"0d\" FIELD_D_TYPE=\"35\"></FIELD>" },
        { "TERM_BYTE 0D", "<FIELD TERM_BYTE=\"0D\" FIELD_D_TYPE=\"30\"/>", "\n<FIELD ID=\"0\" TERM_BYTE=\"0d\" FIELD_D_TYPE=\"30\"></FIELD>" },
        { "TERM_BYTE 0d", "<FIELD TERM_BYTE=\"0d\" WIDTH=\"0\" FIELD_D_TYPE=\"32\"/>", "\n<FIELD ID=\"0\" WIDTH=\"0\" TERM_BYTE=\"0d\" FIELD_D_TYPE=\"32\"></FIELD>" },
        { "a variable text field always writes its terminator byte", "<FIELD FIELD_D_TYPE=\"31\"/>",
          "\n<FIELD ID=\"0\" TERM_BYTE=\"00\" FIELD_D_TYPE=\"31\"></FIELD>" },
        { "no terminators on a fixed-width text field", "<FIELD WIDTH=\"4\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\" FIELD_D_TYPE=\"30\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"4\" FIELD_D_TYPE=\"30\"></FIELD>" },
        { "no terminators on a number field", "<FIELD TERM_BYTE=\"0d\" READ_TERM=\"TRUE\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "the table's order whatever the element's; unknown names dropped",
          "<FIELD DEFINED_V=\"7\" VALUE_NUM_DEC=\"2\" CS_REQ=\"TRUE\" STRING_LOOKUP_TABLE=\"0\" FIELD_D_TYPE=\"12\" BYTE_ORDER_LE=\"TRUE\" WIDHT=\"9\" ID=\"1\" WIDTH=\"4\" IS_SEQUENCE_NUMBER=\"TRUE\" IS_DYNAMIC_UDP_PORT=\"TRUE\"/>",
          "\n<FIELD ID=\"1\" IS_DYNAMIC_UDP_PORT=\"TRUE\" IS_SEQUENCE_NUMBER=\"TRUE\" WIDTH=\"4\" BYTE_ORDER_LE=\"TRUE\" FIELD_D_TYPE=\"12\" CS_REQ=\"TRUE\" VALUE_NUM_DEC=\"2\" STRING_LOOKUP_TABLE=\"0\" DEFINED_V=\"7\"></FIELD>" },
        { "texts are escaped", "<FIELD STR_FORMAT=\"&amp;&quot;&apos;&lt;&gt;%d\" FIELD_D_TYPE=\"30\" WIDTH=\"2\" DEFINED_V=\"&lt;&amp;\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"2\" STR_FORMAT=\"&amp;&quot;&apos;&lt;&gt;%d\" FIELD_D_TYPE=\"30\" DEFINED_V=\"&lt;&amp;\"></FIELD>" },
        { "a checksum field writes its type, 0 included", "<FIELD FIELD_D_TYPE=\"100\" WIDTH=\"1\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"100\" CS_TYPE=\"0\"></FIELD>" },
        // Kept on the fields that feed it, or they would feed the sum after a save.
        { "a field of a CRC keeps its checksum type", "<FIELD FIELD_D_TYPE=\"10\" WIDTH=\"1\" CS_REQ=\"TRUE\" CS_TYPE=\"2\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"10\" CS_REQ=\"TRUE\" CS_TYPE=\"2\"></FIELD>" },
        { "a checksum type that is not 0 is kept on any field", "<FIELD FIELD_D_TYPE=\"0\" WIDTH=\"2\" CS_TYPE=\"3\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" CS_TYPE=\"3\"></FIELD>" },
        { "no fixed value without bytes", "<FIELD FIELD_D_TYPE=\"100\" CS_TYPE=\"1\" DEFINED_V=\"12\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"100\" CS_TYPE=\"1\"></FIELD>" },
        // Numbers beyond 32 bits are held at the end of the range, not refused.
        { "numbers beyond 32 bits are clamped", "<FIELD WIDTH=\"99999999999\" FIELD_D_TYPE=\"10\" STRING_LOOKUP_TABLE=\"-99999999999\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"2147483647\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "a uint32 fixed value beyond 32 bits keeps its text", "<FIELD WIDTH=\"4\" FIELD_D_TYPE=\"12\" DEFINED_V=\"4000000000\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"4\" FIELD_D_TYPE=\"12\" DEFINED_V=\"4000000000\"></FIELD>" },
        { "a binary fixed value keeps its blanks", "<FIELD WIDTH=\"3\" FIELD_D_TYPE=\"0\" DEFINED_V=\"02  0a\"/>",
          "\n<FIELD ID=\"0\" WIDTH=\"3\" FIELD_D_TYPE=\"0\" DEFINED_V=\"02  0a\"></FIELD>" },
        { "a fixed value of a type without one is dropped", "<FIELD FIELD_D_TYPE=\"40\" DEFINED_V=\"12\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"40\"></FIELD>" },
        { "a data type outside the list is kept", "<FIELD FIELD_D_TYPE=\"-3\" DEFINED_V=\"12\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"-3\"></FIELD>" },
        { "a proxy field reads its first field proxy", messageProxyFieldXml,
          "\n<FIELD ID=\"3\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
          "\n<FIELD_PROXY>\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"></HARDCODE_PARAM_ID>"
          "\n</FIELD_PROXY></FIELD>" },
        { "a proxy field without field proxy", "<FIELD IS_PROXY=\"TRUE\" FIELD_D_TYPE=\"10\"/>",
          "\n<FIELD ID=\"0\" IS_PROXY=\"TRUE\" FIELD_D_TYPE=\"10\"></FIELD>" },
        { "a field proxy without the proxy flag is ignored", "<FIELD FIELD_D_TYPE=\"10\"><FIELD_PROXY/></FIELD>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"10\"></FIELD>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto written = KGenericTest::KsavedText (*fieldLoaded (c.element));
        EXPECT_EQ (juce::String (c.written), written);
        // The text need not equal the element it came from, but it must load and save to itself.
        // ID 300 is saved as 44, and 44 then stays 44; a value that drifted at each save would be
        // caught here.
        EXPECT_EQ (written, KGenericTest::KsavedText (*fieldLoaded (written))) << "what is written reads back to itself";
    }

    // These values were dropped or changed on the way to the text, so they are read from the
    // record itself: the entry number -56 and the absent width -1 are never written.
    auto field = fieldLoaded ("<FIELD ID=\"300\" PARAM_NUM=\"200\" TERM_BYTE=\"0d\"/>");
    EXPECT_EQ (44, field->KgetFieldNumber());
    EXPECT_EQ (-56, field->KgetParameterEntry());
    EXPECT_EQ (-1, field->KgetWidth());
    EXPECT_FALSE (field->KisFixedWidth());
    // The terminator byte is read although this element names no data type, and so would not write
    // it back. 0x0d is 13.
    EXPECT_EQ (13, field->KgetTerminatorByte());
    EXPECT_EQ (1, KGenericFieldDescription().KgetWidth()) << "a new field has width 1, a read one -1";

    auto proxyField = fieldLoaded (messageProxyFieldXml);
    // Asserted rather than expected, as the lines below go through the pointer.
    ASSERT_NE (nullptr, proxyField->KgetFieldProxy());
    ASSERT_EQ (1u, proxyField->KgetFieldProxy()->KgetHardcodedEntries().size());
    // One entry, although the element has two field proxies: the second, with the value "01", was
    // not read.
    EXPECT_EQ ((Bytes { 'T', 'r', 'a', 'c', 'k' }), proxyField->KgetFieldProxy()->KgetHardcodedEntries()[0].bytes);

    const auto fieldXml = KGenericTest::KsavedText (*proxyField);
    // The lambda returns the result of KsaveXML itself, because that result is how a failed write
    // reaches the caller. A proxy field is used so that the nested field proxy and its entry are
    // part of the text being cut short.
    KTest::KexpectEveryFailedWriteFails (fieldXml, [&proxyField] (juce::OutputStream& s) { return proxyField->KsaveXML (s); });
}

// The inputs are chosen so that holding a number at the end of the range and wrapping it round
// give different results.
TEST (GenericFieldDescription, NumbersBeyondThirtyTwoBitsTakeTheEndOfTheRangeQuietly)
{
    // Must exist before the first load, so that anything logged during reading is in it when the
    // messages are checked.
    KTest::KLogCapture log { 1 };
    auto field = fieldLoaded ("<FIELD ID=\"4294967297\" WIDTH=\"-99999999999\" FIELD_D_TYPE=\"12\" VALUE_NUM_DEC=\"4294967296\" "
                              "STRING_LOOKUP_TABLE=\"99999999999\"/>");
    // 4294967297 is 2^32 + 1 and would wrap to 1. Held at 2147483647, which is 0x7fffffff, its low
    // 8 bits are 0xff, hence 255.
    EXPECT_EQ (255, field->KgetFieldNumber()) << "the largest number, cut to the field's 8 bits";
    EXPECT_EQ (std::numeric_limits<int>::min(), field->KgetWidth());
    // 4294967296 is exactly 2^32 and would wrap to 0, which could pass for a valid number of
    // decimal places.
    EXPECT_EQ (std::numeric_limits<int>::max(), field->KgetDecimalPlaces());
    EXPECT_EQ (std::numeric_limits<int>::max(), field->KgetStringLookupTableID());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // Message numbers follow the same rule. The capture is still the one from above, so the last
    // check covers both loads.
    auto message = KGenericTest::KloadedRecord<KGenericMessageDescription> ("<MSG ID=\"99999999999\" LOOKUP_TABLE=\"-99999999999\" IN_OUT=\"1\"/>");
    EXPECT_EQ (std::numeric_limits<int>::max(), message->KgetMessageID());
    EXPECT_EQ (std::numeric_limits<int>::min(), message->KgetLookupTable());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

// Checks the conversion from text to bytes on its own, apart from the reading of the DEFINED_V
// attribute.
TEST (GenericFieldDescription, FixedValuesAreConvertedByTheDataType)
{
    struct Case { int type; const char* text; Bytes bytes; };
    // Whole numbers are written lowest byte first and cut or held by type: 300 in one byte leaves
    // 44, 513 is 0x0201 and gives 01 02, and 4000000000 is held at 0x7fffffff, giving ff ff ff 7f.
    // The floating-point rows are IEEE values in the same order: 0.5 is 0x3fe0000000000000 as a
    // double, 1.5 is 0x3fc00000 as a float. The truth words depend on the type, as "yes" gives 0
    // for type 20 and 1 for type 21. Type 35 gives a four-byte number here, though it takes
    // terminators like a text field.
    const Case cases[] = {
        { 0, "0d 0a", { 0x0d, 0x0a } },
        { 0, "02 00 ", { 0x02, 0x00, 0x00 } },          // a separator at the end makes an empty piece
        { 0, "02  00", { 0x02, 0x00, 0x00 } },
        { 10, "ABC", { 0x00 } },                        // a fixed value all the same
        { 14, "-1", { 0xff } },
        { 33, "300", { 44 } },
        { 11, "513", { 0x01, 0x02 } },
        { 15, "-2", { 0xfe, 0xff } },
        { 12, "4000000000", { 0xff, 0xff, 0xff, 0x7f } }, // the signed 32-bit limit
        { 16, "-2", { 0xfe, 0xff, 0xff, 0xff } },
        { 35, "258", { 0x02, 0x01, 0x00, 0x00 } },
        { 13, "99999999999999999999", messageLittleEndian ((juce::uint64) std::numeric_limits<juce::int64>::max(), 8) },
        { 17, "-2", messageLittleEndian ((juce::uint64) -2, 8) },
        { 18, "0.5", { 0, 0, 0, 0, 0, 0, 0xe0, 0x3f } },
        { 34, "-2", { 0, 0, 0, 0, 0, 0, 0x00, 0xc0 } },
        { 19, "1.5", { 0, 0, 0xc0, 0x3f } },
        { 20, "true", { 1, 0, 0, 0 } },
        { 20, "yes", { 0, 0, 0, 0 } },
        { 21, "yes", { 1, 0, 0, 0 } },
        { 22, "ON", { 1, 0, 0, 0 } },
        { 22, "off", { 0, 0, 0, 0 } },
        { 30, "AB", { 'A', 'B' } },
        { 31, "\xc3\xa9", { 0xc3, 0xa9 } },                   // UTF-8 bytes
        { 0, "", {} },
        { 1000, "12", {} }, { 100, "12", {} }, { 40, "12", {} }, { 41, "12", {} }, { 42, "12", {} }, { 23, "12", {} },
    };

    for (const auto& c : cases)
    {
        // The conversion through utf8 is needed because one row holds bytes beyond 7 bits, and a
        // juce::String made straight from a char pointer expects plain ASCII.
        SCOPED_TRACE (juce::String (c.type) + " \"" + KTest::utf8 (c.text) + "\"");
        // The element carries the data type only. The text goes straight to KparseDefinedValue,
        // which needs the type to be set first, as the type decides how the text is read.
        auto loaded = fieldLoaded ("<FIELD FIELD_D_TYPE=\"" + juce::String (c.type) + "\"/>");
        loaded->KparseDefinedValue (KTest::utf8 (c.text));
        EXPECT_EQ (c.bytes, loaded->KgetDefinedValueBytes());
        // Whether there is a fixed value depends on the bytes, not on the text. "ABC" for type 10
        // gives one zero byte and so counts as a value, while "12" for type 100 gives no bytes and
        // so no value.
        EXPECT_EQ (! c.bytes.empty(), loaded->KhasDefinedValue());
        EXPECT_EQ (c.bytes.empty() ? juce::String() : KTest::utf8 (c.text), loaded->KgetDefinedValueText())
            << "a text that gives no bytes is dropped";
    }
}

// Covers the two things that tie a field to other objects: the pointer to a string table, which it
// does not own, and the field proxy, which it does.
TEST (GenericFieldDescription, StringTablesAndCopies)
{
    // The map owns the table and a resolved field only points at it, so the map is declared first
    // and is destroyed after the fields below.
    KGenericStringTableMap tables;
    tables.Kadd (5, std::make_unique<KGenericStringToValueTable>());

    struct Case { int tableID; bool resolved; };
    // 6 is a number the map does not hold and -1 a negative one. Both leave the pointer null, so
    // code that uses a resolved field still has to allow for a missing table.
    for (const auto& c : { Case { 5, true }, Case { 6, false }, Case { -1, false } })
    {
        SCOPED_TRACE (c.tableID);
        auto field = fieldLoaded ("<FIELD STRING_LOOKUP_TABLE=\"" + juce::String (c.tableID) + "\"/>");
        EXPECT_EQ (nullptr, field->KgetStringLookupTable()) << "left to the protocol reader";
        field->KresolveStringLookupTable (tables);
        // Compares addresses: the field must point at the very table in the map, not at an equal
        // one.
        EXPECT_EQ (c.resolved ? tables.Kfind (5)->get() : nullptr, field->KgetStringLookupTable());
    }

    auto source = fieldLoaded (messageProxyFieldXml);
    source->KresolveStringLookupTable (tables);
    KGenericFieldDescription copy;
    source->KcopyTo (&copy);
    // A null target must be accepted and leave the source as it was; the text saved from the
    // source afterwards is compared with the copy.
    source->KcopyTo (nullptr);
    ASSERT_NE (nullptr, copy.KgetFieldProxy());
    EXPECT_NE (source->KgetFieldProxy(), copy.KgetFieldProxy()) << "the copy owns its own field proxy";
    // Taken while the source still exists. The copy is saved only after the source is gone, so a
    // field proxy shared between the two would show up as a dangling pointer instead of passing
    // unnoticed.
    const auto written = KGenericTest::KsavedText (*source);
    source.reset();
    EXPECT_EQ (written, KGenericTest::KsavedText (copy));
}

// The same load, save and load again as for fields, with the hard-coded entries of a process
// proxy, whose texts follow a different width rule from those of a field proxy.
TEST (GenericProcessProxy, ReadingAndWritingFollowTheAttributeRules)
{
    struct Case { const char* label; const char* element; const char* written; };
    // Absent ID and VALUE_FIELD read as 255 and -1. Key fields are split at each single blank, and
    // a piece that is empty or no number becomes 0, so "3 x  -2" gives 3 0 0 -2. Mask and shift
    // keep 8 bits: 0x100 becomes 0 and is left out, and a shift of 260 becomes 4. VALUE_WIDTH is
    // worked out again from the bytes, whatever was read: "Track" with 9 is saved with 5, and a
    // text of one-, two- and three-byte characters with 6. Entries without a value, or without a
    // number of 0 or more, are dropped.
    const Case cases[] = {
        { "the documented example",
          "<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\"><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"/></PROCESS_PROXY>",
          "\n<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\">"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
          "\n</PROCESS_PROXY>" },
        { "absent attributes and an empty piece", "<PROCESS_PROXY KEY_FIELDS=\"-1 -1 \" VALIDATE=\"TRUE\"/>",
          "\n<PROCESS_PROXY ID=\"255\" KEY_FIELDS=\"-1 -1 0\" VALUE_FIELD=\"-1\"></PROCESS_PROXY>" },
        { "VALUE_BIT_MASK 0x04", "<PROCESS_PROXY ID=\"0\" VALUE_BIT_MASK=\"0x04\"/>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"-1\" VALUE_BIT_MASK=\"0x04\"></PROCESS_PROXY>" },
        { "VALUE_BIT_MASK 04", "<PROCESS_PROXY ID=\"0\" VALUE_BIT_MASK=\"04\"/>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"-1\" VALUE_BIT_MASK=\"0x04\"></PROCESS_PROXY>" },
        { "a mask and a shift of 0 are not written", "<PROCESS_PROXY ID=\"0\" VALUE_BIT_MASK=\"0x100\" VALUE_BIT_SHIFT=\"0\" CREATE_PROXY_IF_NEEDED=\"true\"/>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"-1\"></PROCESS_PROXY>" },
        { "key fields of text pieces read as 0", "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"3 x  -2\"/>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"3 0 0 -2\" VALUE_FIELD=\"-1\"></PROCESS_PROXY>" },
        { "text values: all their UTF-8 bytes, escaped when written",
          "<PROCESS_PROXY ID=\"0\">"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"9\"/>"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"K\xc3\xbc\xe2\x82\xac\"/>"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"32\" HARDCODED_VALUE=\"&amp;&quot;&apos;&lt;&gt;\"/>"
          "</PROCESS_PROXY>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"-1\">"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"></HARDCODE_PARAM_ID>"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"K\xc3\xbc\xe2\x82\xac\" VALUE_WIDTH=\"6\"></HARDCODE_PARAM_ID>"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"32\" HARDCODED_VALUE=\"&amp;&quot;&apos;&lt;&gt;\" VALUE_WIDTH=\"5\"></HARDCODE_PARAM_ID>"
          "\n</PROCESS_PROXY>" },
        { "mask, shift and proxy creation", "<PROCESS_PROXY ID=\"1\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\" CREATE_PROXY_IF_NEEDED=\"TRUE\" VALUE_BIT_MASK=\"4\" VALUE_BIT_SHIFT=\"260\"/>",
          "\n<PROCESS_PROXY ID=\"1\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\" CREATE_PROXY_IF_NEEDED=\"TRUE\" VALUE_BIT_MASK=\"0x04\" VALUE_BIT_SHIFT=\"4\"></PROCESS_PROXY>" },
        { "a 7-bit text taken whole, VALUE_WIDTH aside; dropped entries",
          "<PROCESS_PROXY ID=\"0\" VALUE_FIELD=\"1\">"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"37\" VALUE_WIDTH=\"1\"/>"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"-1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/>"
          "<HARDCODE_PARAM_ID FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/>"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"4\" FIELD_D_TYPE=\"0\"/>"
          "<hardcode_param_id PARAM_KEY_NUM=\"5\" HARDCODED_VALUE=\"00 01\" VALUE_WIDTH=\"7\"/>"
          "</PROCESS_PROXY>",
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"1\">"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"37\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"5\" FIELD_D_TYPE=\"1000\" HARDCODED_VALUE=\"00 01\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
          "\n</PROCESS_PROXY>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The literals go through utf8 because of the row with characters beyond 7 bits. The saved
        // text already is a juce::String and is loaded again as it stands.
        const auto written = KGenericTest::KsavedText (*proxyLoaded (KTest::utf8 (c.element)));
        EXPECT_EQ (KTest::utf8 (c.written), written);
        EXPECT_EQ (written, KGenericTest::KsavedText (*proxyLoaded (written)));
    }

    auto proxy = proxyLoaded ("<PROCESS_PROXY KEY_FIELDS=\"5 7 8 -1\" VALUE_BIT_MASK=\"0x04\"/>");
    // The -1 keeps its place in the list like any other number, so the positions in the list match
    // those in the attribute.
    EXPECT_EQ ((std::vector<int> { 5, 7, 8, -1 }), proxy->KgetKeyFields());
    EXPECT_EQ (4, proxy->KgetBitMask());
    EXPECT_EQ (-1, proxy->KgetValueField());
    EXPECT_EQ (0, KGenericProcessProxy().KgetValueField()) << "a new proxy has value field 0, a read one -1";

    // Starts at a value that no call below gives back, which shows that the width is really set.
    // The variable is then reused, so the empty text must bring it down from 2 to 0 rather than
    // leave it alone.
    int width = -1;
    EXPECT_EQ ((Bytes { '3', '7' }), KGenericProcessProxy::KparseHardcodedValue ("37", 30, width));
    EXPECT_EQ (2, width);
    EXPECT_EQ (Bytes(), KGenericProcessProxy::KparseHardcodedValue ("", 0, width));
    EXPECT_EQ (0, width);
    // The literal is split after \xbc because a hex escape takes all the hex digits that follow,
    // and the "c" of "che" is one. The width is 1 + 2 + 3 = 6 bytes for five characters.
    EXPECT_EQ ((Bytes { 'K', 0xc3, 0xbc, 'c', 'h', 'e' }), KGenericProcessProxy::KparseHardcodedValue (KTest::utf8 ("K\xc3\xbc" "che"), 30, width));
    EXPECT_EQ (6, width) << "every byte of a text beyond 7 bits, not one per character";

    // Found by position: the first row is used because it has key fields, a value field and a
    // hard-coded entry, so a failure can fall in any of them.
    const auto full = KGenericTest::KsavedText (*proxyLoaded (cases[0].element));
    // Loads a new proxy for each call, so one save that failed halfway cannot affect the next.
    KTest::KexpectEveryFailedWriteFails (full, [&] (juce::OutputStream& s) { return proxyLoaded (cases[0].element)->KsaveXML (s); });
}

// Here VALUE_WIDTH decides how many bytes of a text are kept. In a process proxy "37" with a width
// of 1 keeps both bytes; in a field proxy it keeps only '3'.
TEST (GenericProtocolRecord, FieldProxyTextsTakeTheirWidth)
{
    // The entry holds the attributes only, and the tag is put round them in the loop. A null
    // written text marks an entry that must be dropped.
    struct Case { const char* label; const char* entry; Bytes bytes; const char* written; };
    // "ab" with a width of 4 is filled to 61 62 00 00 and written as "ab"; the width of 4 brings
    // the zeros back on reading. A cut inside a character would leave text that is not valid
    // UTF-8, so the missing bytes are written as 80, the lowest that may follow: e2 82 ac cut
    // after one byte is written as e2 80 80. The width of 2 then cuts it at the same place when it
    // is read, and 'K' e2 comes out again.
    const Case cases[] = {
        { "a text takes VALUE_WIDTH bytes", "PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"37\" VALUE_WIDTH=\"1\"",
          { '3' }, "PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"3\" VALUE_WIDTH=\"1\"" },
        { "VALUE_WIDTH counts for texts only", "PARAM_KEY_NUM=\"4\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"00 01\" VALUE_WIDTH=\"9\"",
          { 0x00, 0x01 }, "PARAM_KEY_NUM=\"4\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"00 01\" VALUE_WIDTH=\"2\"" },
        { "zero-filled past the text, written up to the first zero byte", "PARAM_KEY_NUM=\"5\" FIELD_D_TYPE=\"32\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"4\"",
          { 'a', 'b', 0, 0 }, "PARAM_KEY_NUM=\"5\" FIELD_D_TYPE=\"32\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"4\"" },
        { "a whole text", "PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"",
          { 'T', 'r', 'a', 'c', 'k' }, "PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"" },
        { "texts are escaped", "PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"&amp;&quot;&apos;&lt;&gt;\" VALUE_WIDTH=\"5\"",
          { '&', '"', '\'', '<', '>' }, "PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"&amp;&quot;&apos;&lt;&gt;\" VALUE_WIDTH=\"5\"" },
        // Written as one character per byte, the bytes beyond 7 bits would change at every save.
        { "a text beyond 7 bits is written as its characters", "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"K\xc3\xbc\" VALUE_WIDTH=\"3\"",
          { 'K', 0xc3, 0xbc }, "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"K\xc3\xbc\" VALUE_WIDTH=\"3\"" },
        { "a character the width cuts is written whole, with the lowest bytes after the cut",
          "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"K\xe2\x82\xac\" VALUE_WIDTH=\"2\"",
          { 'K', 0xe2 }, "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"K\xe2\x80\x80\" VALUE_WIDTH=\"2\"" },
        { "the same for a character of four bytes", "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"\xf0\x9f\x8e\xb5\" VALUE_WIDTH=\"3\"",
          { 0xf0, 0x9f, 0x8e }, "PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"\xf0\x9f\x8e\x80\" VALUE_WIDTH=\"3\"" },
        { "a text entry without width", "PARAM_KEY_NUM=\"6\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"0\"", {}, nullptr },
        { "no entry number", "FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"", {}, nullptr },
        { "a negative entry number", "PARAM_KEY_NUM=\"-2\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"", {}, nullptr },
        { "no value", "PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"0\" VALUE_WIDTH=\"1\"", {}, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The tag is in lower case so that these rows also show that its case does not matter on
        // reading. It is written in upper case.
        const auto element = "<FIELD_PROXY><hardcode_param_id " + KTest::utf8 (c.entry) + "/></FIELD_PROXY>";
        const auto record = KGenericTest::KloadedRecord<KGenericProtocolRecord> (element);
        const auto& entries = record->KgetHardcodedEntries();
        // Saved before the branch, as the dropped entries are judged by the text as well.
        const auto written = KGenericTest::KsavedText (*record);

        // A dropped entry leaves an empty FIELD_PROXY element, not an error. The loop must go on
        // to the next row here, since there is no first entry to look at.
        if (c.written == nullptr)
        {
            EXPECT_TRUE (entries.empty()) << "dropped";
            EXPECT_EQ ("\n<FIELD_PROXY>\n</FIELD_PROXY>", written);
            continue;
        }

        // Guards the access to the first entry. A failure here leaves the whole test, so the rows
        // after it are not run.
        ASSERT_EQ (1u, entries.size());
        EXPECT_EQ (c.bytes, entries[0].bytes);
        EXPECT_EQ ((int) c.bytes.size(), entries[0].width);
        EXPECT_EQ ("\n<FIELD_PROXY>\n<HARDCODE_PARAM_ID " + KTest::utf8 (c.written) + "></HARDCODE_PARAM_ID>\n</FIELD_PROXY>", written);

        const auto reread = KGenericTest::KloadedRecord<KGenericProtocolRecord> (written);
        ASSERT_EQ (1u, reread->KgetHardcodedEntries().size());
        // Bytes are compared because the text alone proves little for a cut character: the added
        // 80 bytes are in the text but must not come back as part of the value.
        EXPECT_EQ (c.bytes, reread->KgetHardcodedEntries()[0].bytes) << "what is written reads back to the same bytes";
        KTest::KexpectEveryFailedWriteFails (written, [&record] (juce::OutputStream& s) { return record->KsaveXML (s); });
    }

    // A record that was never loaded saves as the same empty element as one whose entries were all
    // dropped.
    EXPECT_EQ ("\n<FIELD_PROXY>\n</FIELD_PROXY>", KGenericTest::KsavedText (KGenericProtocolRecord()));
}

// Clearing removes the bytes but leaves number, width and type, so the entries can still tell
// which value belongs where and how long it is.
TEST (GenericProtocolRecord, ClearingTheValuesKeepsTheEntries)
{
    // The first entry gets its width from the attribute, the second from its two bytes, as it has
    // no VALUE_WIDTH. Both widths must outlast the clearing.
    auto record = KGenericTest::KloadedRecord<KGenericProtocolRecord> (
        "<FIELD_PROXY>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"4\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02 03\"/>"
        "</FIELD_PROXY>");
    record->KclearHardcodedValues();

    struct Expected { int number; int width; int type; };
    // In the order of the element, 3 before 1: entries are not sorted by number.
    const Expected expected[] = { { 3, 4, 30 }, { 1, 2, 0 } };
    const auto& entries = record->KgetHardcodedEntries();
    // The loop below runs by the number of entries and reads the expected values with the same
    // index, so the counts have to agree first.
    ASSERT_EQ (2u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (expected[i].number, entries[i].entryNumber);
        // After clearing, the width no longer equals the number of bytes, which it did right after
        // loading.
        EXPECT_EQ (expected[i].width, entries[i].width);
        EXPECT_EQ (expected[i].type, entries[i].dataType);
        EXPECT_TRUE (entries[i].bytes.empty());
    }
    // A cleared entry is still written, with an empty value and its old width, unlike an entry
    // that has no value when it is read.
    EXPECT_EQ ("\n<FIELD_PROXY>"
               "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"\" VALUE_WIDTH=\"4\"></HARDCODE_PARAM_ID>"
               "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"\" VALUE_WIDTH=\"2\"></HARDCODE_PARAM_ID>"
               "\n</FIELD_PROXY>", KGenericTest::KsavedText (*record));
}

// The order of the children in the element differs from the order in the saved text, and the index
// of a process proxy comes from the former.
TEST (GenericMessageDescription, FieldsComeBeforeProcessingProxiesIndexedByPosition)
{
    // Neither 9 nor 0, so both checks of the ID below show that a load has set it.
    int id = -1;
    // The children stand at 0 to 4: proxy, field, an unknown tag, field, proxy. The unknown one is
    // not kept but still takes a place, which is why the second proxy gets 4 and not 3. The ID of
    // 7 that both proxies carry is ignored.
    auto message = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (
        "<MSG ID=\"9\" NAME=\"Level &amp; &quot;mute&quot;\" LOOKUP_TABLE=\"0\" IN_OUT=\"1\">"
        "<PROCESS_PROXY ID=\"7\" VALUE_FIELD=\"1\"/>"
        "<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/>"
        "<OTHER/>"
        "<field ID=\"1\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/>"
        "<process_proxy ID=\"7\" VALUE_FIELD=\"0\"/>"
        "</MSG>", &id);

    EXPECT_EQ (9, id);
    EXPECT_EQ ("Level & \"mute\"", message->KgetName());
    EXPECT_EQ (0, message->KgetLookupTable());
    EXPECT_EQ (1, message->KgetDirection());
    ASSERT_EQ (2, message->KgetFieldCount());
    ASSERT_EQ (2, message->KgetProcessProxyCount());
    EXPECT_EQ (0, message->KgetProcessProxy (0)->KgetIndex());
    EXPECT_EQ (4, message->KgetProcessProxy (1)->KgetIndex()) << "its place among all five children";
    // A position just past the last field gives null rather than reading beyond the list.
    EXPECT_EQ (nullptr, message->KgetField (2));
    ASSERT_EQ (1u, message->KgetProxyFields().size());
    // The list of proxy fields holds the same objects as the list of fields, picked by the
    // IS_PROXY flag, and not copies of them.
    EXPECT_EQ (message->KgetField (1), message->KgetProxyFields()[0]);

    // All fields are written before the process proxies, and the proxies carry their indexes 0 and
    // 4 as IDs in place of 7.
    const juce::String expected = "\n<MSG ID=\"9\" NAME=\"Level &amp; &quot;mute&quot;\" DESC=\"\" LOOKUP_TABLE=\"0\" IN_OUT=\"1\">"
                                  "\n<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
                                  "\n<FIELD ID=\"1\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
                                  "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"1\"></PROCESS_PROXY>"
                                  "\n<PROCESS_PROXY ID=\"4\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\"></PROCESS_PROXY>"
                                  "\n</MSG>";
    EXPECT_EQ (expected, KGenericTest::KsavedText (*message));
    KTest::KexpectEveryFailedWriteFails (expected, [&message] (juce::OutputStream& s) { return message->KsaveXML (s); });

    auto bare = KGenericTest::KloadedRecord<KGenericMessageDescription, int> ("<MSG/>", &id);
    // The variable still held 9 from the first load, so a missing ID really is reported as 0.
    EXPECT_EQ (0, id);
    EXPECT_TRUE (bare->KgetProxyFields().empty());
    EXPECT_EQ ("\n<MSG ID=\"0\" NAME=\"\" DESC=\"\" IN_OUT=\"0\">\n</MSG>", KGenericTest::KsavedText (*bare)) << "no lookup table is not written";
}

// Because saving moves the process proxies behind the fields, their indexes can change once when
// the text is read again. The rows and the checks after the loop pin down when that happens.
TEST (GenericMessageDescription, ElementsAreWrittenBackByteForByte)
{
    // Fourteen fields put the two proxies at 14 and 15, well away from the IDs 0 and 1 in their
    // attributes, so an index taken from the attribute could not pass.
    juce::String fourteenFields;
    juce::String fourteenWritten;
    for (int i = 0; i < 14; ++i)
    {
        fourteenFields += "<FIELD ID=\"" + juce::String (i) + "\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/>";
        fourteenWritten += "\n<FIELD ID=\"" + juce::String (i) + "\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>";
    }

    // The texts are juce::String because one row is joined together from the strings built above.
    struct Case { const char* label; juce::String element; juce::String written; };
    const Case cases[] = {
        { "proxy, field, field, proxy: the proxies get the indexes 0 and 3",
          "<MSG ID=\"2\" NAME=\"n\" IN_OUT=\"1\"><PROCESS_PROXY ID=\"9\" VALUE_FIELD=\"1\"/><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\"/>"
          "<FIELD ID=\"1\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/><PROCESS_PROXY ID=\"9\" VALUE_FIELD=\"0\"/></MSG>",
          "\n<MSG ID=\"2\" NAME=\"n\" DESC=\"\" IN_OUT=\"1\">"
          "\n<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\"></FIELD>"
          "\n<FIELD ID=\"1\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
          "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"1\"></PROCESS_PROXY>"
          "\n<PROCESS_PROXY ID=\"3\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\"></PROCESS_PROXY>"
          "\n</MSG>" },
        { "fourteen fields, then two proxies with 0 and 1 as IDs: indexes 14 and 15",
          "<MSG ID=\"3\" NAME=\"n\" IN_OUT=\"1\">" + fourteenFields
              + "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\"/><PROCESS_PROXY ID=\"1\" VALUE_FIELD=\"12\"/></MSG>",
          "\n<MSG ID=\"3\" NAME=\"n\" DESC=\"\" IN_OUT=\"1\">" + fourteenWritten
              + "\n<PROCESS_PROXY ID=\"14\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\"></PROCESS_PROXY>"
                "\n<PROCESS_PROXY ID=\"15\" KEY_FIELDS=\"\" VALUE_FIELD=\"12\"></PROCESS_PROXY>"
                "\n</MSG>" },
        { "no ID, no lookup table", "<msg/>", "\n<MSG ID=\"0\" NAME=\"\" DESC=\"\" IN_OUT=\"0\">\n</MSG>" },
        { "lookup table 0 is written", "<MSG ID=\"4\" LOOKUP_TABLE=\"0\"/>",
          "\n<MSG ID=\"4\" NAME=\"\" DESC=\"\" LOOKUP_TABLE=\"0\" IN_OUT=\"0\">\n</MSG>" },
        { "lookup table -1 is not", "<MSG ID=\"4\" LOOKUP_TABLE=\"-1\" IN_OUT=\"7\"/>",
          "\n<MSG ID=\"4\" NAME=\"\" DESC=\"\" IN_OUT=\"7\">\n</MSG>" },
        { "texts escaped, unknown names and tags dropped",
          "<MSG ID=\"5\" NAME=\"&amp;&quot;&apos;&lt;&gt;\" DESC=\"a &lt;b&gt;\" TIMEOUT=\"9\"><COMMENT/>"
          "<FIELD ID=\"0\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"><FIELD_PROXY>"
          "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"/></FIELD_PROXY></FIELD></MSG>",
          "\n<MSG ID=\"5\" NAME=\"&amp;&quot;&apos;&lt;&gt;\" DESC=\"a &lt;b&gt;\" IN_OUT=\"0\">"
          "\n<FIELD ID=\"0\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
          "\n<FIELD_PROXY>\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
          "\n</FIELD_PROXY></FIELD>"
          "\n</MSG>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto message = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (c.element);
        const auto written = KGenericTest::KsavedText (*message);
        EXPECT_EQ (c.written, written);
        // Read again, the proxies take their places behind the fields; from then on the text
        // stays as it is.
        const auto second = KGenericTest::KsavedText (*KGenericTest::KloadedRecord<KGenericMessageDescription, int> (written));
        // Compares the second save with the third, since that is the first pair that must agree
        // for all rows, the one with a proxy in front of its fields included.
        EXPECT_EQ (second, KGenericTest::KsavedText (*KGenericTest::KloadedRecord<KGenericMessageDescription, int> (second)));
        // The first row is the exception and is recognised by its address, so the loop variable
        // has to stay a reference. Its proxies go from 0 and 3 to 2 and 3, and the second save
        // therefore differs from the first.
        if (&c != &cases[0])
        {
            EXPECT_EQ (written, second) << "what is written reads back to itself";
        }
        KTest::KexpectEveryFailedWriteFails (written, [&message] (juce::OutputStream& s) { return message->KsaveXML (s); });
    }

    // The saved text has fields at 0 and 1 and proxies at 2 and 3. Only the first proxy moves; the
    // second stood at 3 before as well.
    const auto reread = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (cases[0].written);
    EXPECT_EQ (2, reread->KgetProcessProxy (0)->KgetIndex()) << "the first proxy now stands behind the two fields";
    EXPECT_EQ (3, reread->KgetProcessProxy (1)->KgetIndex());

    // Refers to the last row by position, so a row added before it means changing this number,
    // just as the first row must stay first for the checks above.
    const auto escaped = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (cases[5].written);
    EXPECT_EQ ("&\"'<>", escaped->KgetName()) << "reads back unchanged";
    EXPECT_EQ (1u, escaped->KgetProxyFields().size());
}

// Copies into a message that is not empty, destroys the source, then clears the copy and fills it
// again.
TEST (GenericMessageDescription, CopyAndClear)
{
    int id = 0;
    // Field 0 is the proxy field and field 1 the one with a string table, and the checks below
    // rely on these positions. The first literal is made a juce::String so that the others can be
    // added to it.
    auto source = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (
        juce::String ("<MSG ID=\"3\" NAME=\"Set\" DESC=\"d\" LOOKUP_TABLE=\"2\">") + messageProxyFieldXml
            + "<FIELD STRING_LOOKUP_TABLE=\"5\" FIELD_D_TYPE=\"30\"/><PROCESS_PROXY KEY_FIELDS=\"1\"/></MSG>", &id);

    KGenericStringTableMap tables;
    tables.Kadd (5, std::make_unique<KGenericStringToValueTable>());
    // Passes the map on to the fields of the message, so the caller need not resolve them one at a
    // time.
    source->KresolveStringLookupTables (tables);
    EXPECT_EQ (tables.Kfind (5)->get(), source->KgetField (1)->KgetStringLookupTable());

    KGenericMessageDescription copy;
    // The extra field shows that copying replaces what the target held: if it added to it, there
    // would be three fields below and not two.
    copy.KaddField();
    source->KcopyTo (&copy);
    source->KcopyTo (nullptr);

    ASSERT_EQ (2, copy.KgetFieldCount());
    ASSERT_EQ (1u, copy.KgetProxyFields().size());
    // The list must point at the copy's own field. Pointers taken over from the source would
    // dangle once the source is destroyed a few lines down.
    EXPECT_EQ (copy.KgetField (0), copy.KgetProxyFields()[0]) << "the copy's proxy fields are its own";
    // The source was resolved before the copy was made, yet the copy has no table. After KcopyTo
    // the tables have to be resolved again on the copy before they are used.
    EXPECT_EQ (nullptr, copy.KgetField (1)->KgetStringLookupTable()) << "resolved by the copy's own description";

    const auto written = KGenericTest::KsavedText (*source);
    source.reset();
    EXPECT_EQ (written, KGenericTest::KsavedText (copy));

    // Despite its name this also removes the process proxies and empties the list of proxy fields,
    // which would otherwise point at deleted fields. ID, name, description and lookup table stay.
    copy.KclearFields();
    EXPECT_EQ (0, copy.KgetFieldCount());
    EXPECT_EQ (0, copy.KgetProcessProxyCount());
    EXPECT_TRUE (copy.KgetProxyFields().empty());
    EXPECT_EQ ("\n<MSG ID=\"3\" NAME=\"Set\" DESC=\"d\" LOOKUP_TABLE=\"2\" IN_OUT=\"0\">\n</MSG>", KGenericTest::KsavedText (copy));

    auto* added = copy.KaddField();
    // Takes the pointer that KaddField returned and gives the same one back, so the field is
    // entered in the second list without being replaced by another object.
    EXPECT_EQ (added, copy.KaddProxyField (added));
    EXPECT_EQ (1u, copy.KgetProxyFields().size());
    EXPECT_NE (nullptr, copy.KaddProcessProxy());
    EXPECT_EQ (1, copy.KgetProcessProxyCount());
}

// -1 stands for a number that is not set and is left out. 0 is a set number and is written, as the
// send gap in the last row shows.
TEST (GenericOutMessage, NumbersThatAreSetAreWrittenSendGapFirst)
{
    struct Case { const char* element; const char* written; int id, period, offset, gap; };
    // The last row names its attributes in another order and uses the tag X, and still comes out
    // as OUT_MESSAGE with ID, period, gap and offset in that order. The gap therefore stands
    // before the offset, though the element had them the other way round.
    const Case cases[] = {
        { "<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"/>", "\n<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>", 5, -1, -1, 50 },
        { "<OUT_MESSAGE/>", "\n<OUT_MESSAGE></OUT_MESSAGE>", -1, -1, -1, -1 },
        { "<X MSG_START_OFFSET=\"500\" MSG_SEND_GAP=\"0\" PERIODIC_TIME=\"1000\" MESSAGE_ID=\"2\"/>",
          "\n<OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"1000\" MSG_SEND_GAP=\"0\" MSG_START_OFFSET=\"500\"></OUT_MESSAGE>", 2, 1000, 500, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        // Starts as false so that the check below shows the load has changed it.
        bool answer = false;
        auto reference = KGenericTest::KloadedRecord<KGenericOutMessage> (c.element, &answer);
        EXPECT_TRUE (answer);
        EXPECT_EQ (c.id, reference->KgetMessageID());
        EXPECT_EQ (c.period, reference->KgetPeriodicTime());
        EXPECT_EQ (c.offset, reference->KgetStartOffset());
        EXPECT_EQ (c.gap, reference->KgetSendGap());
        // Loading takes in the numbers only. The reference knows the ID of its message but does
        // not yet point at one.
        EXPECT_EQ (nullptr, reference->KgetMessage());
        EXPECT_EQ (juce::String (c.written), KGenericTest::KsavedText (*reference));

        KGenericOutMessage copy;
        // Copies the unset numbers as well: the copy of the empty element has to write no
        // attributes either.
        copy.KcopyNumbersFrom (*reference);
        EXPECT_EQ (juce::String (c.written), KGenericTest::KsavedText (copy));
    }

    // The third row is used because it sets all four numbers, so the text that is cut short
    // contains each attribute.
    auto full = KGenericTest::KloadedRecord<KGenericOutMessage> (cases[2].element);
    KTest::KexpectEveryFailedWriteFails (cases[2].written, [&full] (juce::OutputStream& s) { return full->KsaveXML (s); });
}
