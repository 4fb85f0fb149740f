#include "GenericTestSupport.h"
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

    Bytes messageLittleEndian (juce::uint64 value, int size)
    {
        Bytes bytes;
        for (int i = 0; i < size; ++i)
            bytes.push_back ((juce::uint8) (value >> (8 * i)));
        return bytes;
    }

    const char* const messageProxyFieldXml =
        "<FIELD ID=\"3\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"1\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"Track\" VALUE_WIDTH=\"5\"/></FIELD_PROXY>"
        "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"2\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"01\"/></FIELD_PROXY>"
        "</FIELD>";
}

TEST (GenericFieldDescription, ReadingAndWritingFollowTheAttributeRules)
{
    struct Case { const char* label; const char* element; const char* written; };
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
        { "no fixed value without bytes", "<FIELD FIELD_D_TYPE=\"100\" CS_TYPE=\"1\" DEFINED_V=\"12\"/>",
          "\n<FIELD ID=\"0\" FIELD_D_TYPE=\"100\" CS_TYPE=\"1\"></FIELD>" },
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
        EXPECT_EQ (written, KGenericTest::KsavedText (*fieldLoaded (written))) << "what is written reads back to itself";
    }

    auto field = fieldLoaded ("<FIELD ID=\"300\" PARAM_NUM=\"200\" TERM_BYTE=\"0d\"/>");
    EXPECT_EQ (44, field->KgetFieldNumber());
    EXPECT_EQ (-56, field->KgetParameterEntry());
    EXPECT_EQ (-1, field->KgetWidth());
    EXPECT_FALSE (field->KisFixedWidth());
    EXPECT_EQ (13, field->KgetTerminatorByte());
    EXPECT_EQ (1, KGenericFieldDescription().KgetWidth()) << "a new field has width 1, a read one -1";

    auto proxyField = fieldLoaded (messageProxyFieldXml);
    ASSERT_NE (nullptr, proxyField->KgetFieldProxy());
    ASSERT_EQ (1u, proxyField->KgetFieldProxy()->KgetHardcodedEntries().size());
    EXPECT_EQ ((Bytes { 'T', 'r', 'a', 'c', 'k' }), proxyField->KgetFieldProxy()->KgetHardcodedEntries()[0].bytes);

    const auto fieldXml = KGenericTest::KsavedText (*proxyField);
    KTest::KexpectEveryFailedWriteFails (fieldXml, [&proxyField] (juce::OutputStream& s) { return proxyField->KsaveXML (s); });
}

TEST (GenericFieldDescription, FixedValuesAreConvertedByTheDataType)
{
    struct Case { int type; const char* text; Bytes bytes; };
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
        SCOPED_TRACE (juce::String (c.type) + " \"" + KTest::utf8 (c.text) + "\"");
        auto loaded = fieldLoaded ("<FIELD FIELD_D_TYPE=\"" + juce::String (c.type) + "\"/>");
        loaded->KparseDefinedValue (KTest::utf8 (c.text));
        EXPECT_EQ (c.bytes, loaded->KgetDefinedValueBytes());
        EXPECT_EQ (! c.bytes.empty(), loaded->KhasDefinedValue());
        EXPECT_EQ (c.bytes.empty() ? juce::String() : KTest::utf8 (c.text), loaded->KgetDefinedValueText())
            << "a text that gives no bytes is dropped";
    }
}

TEST (GenericFieldDescription, StringTablesAndCopies)
{
    KGenericStringTableMap tables;
    tables.Kadd (5, std::make_unique<KGenericStringToValueTable>());

    struct Case { int tableID; bool resolved; };
    for (const auto& c : { Case { 5, true }, Case { 6, false }, Case { -1, false } })
    {
        SCOPED_TRACE (c.tableID);
        auto field = fieldLoaded ("<FIELD STRING_LOOKUP_TABLE=\"" + juce::String (c.tableID) + "\"/>");
        EXPECT_EQ (nullptr, field->KgetStringLookupTable()) << "left to the protocol reader";
        field->KresolveStringLookupTable (tables);
        EXPECT_EQ (c.resolved ? tables.Kfind (5)->get() : nullptr, field->KgetStringLookupTable());
    }

    auto source = fieldLoaded (messageProxyFieldXml);
    source->KresolveStringLookupTable (tables);
    KGenericFieldDescription copy;
    source->KcopyTo (&copy);
    source->KcopyTo (nullptr);
    ASSERT_NE (nullptr, copy.KgetFieldProxy());
    EXPECT_NE (source->KgetFieldProxy(), copy.KgetFieldProxy()) << "the copy owns its own field proxy";
    const auto written = KGenericTest::KsavedText (*source);
    source.reset();
    EXPECT_EQ (written, KGenericTest::KsavedText (copy));
}

TEST (GenericProcessProxy, ReadingAndWritingFollowTheAttributeRules)
{
    struct Case { const char* label; const char* element; const char* written; };
    const Case cases[] = {
        { "the documented example",
          "<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\"><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"/></PROCESS_PROXY>",
          "\n<PROCESS_PROXY ID=\"2\" KEY_FIELDS=\"5 7 8 -1\" VALUE_FIELD=\"11\">"
          "\n<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"02\" VALUE_WIDTH=\"1\"></HARDCODE_PARAM_ID>"
          "\n</PROCESS_PROXY>" },
        { "absent attributes and an empty piece", "<PROCESS_PROXY KEY_FIELDS=\"-1 -1 \" VALIDATE=\"TRUE\"/>",
          "\n<PROCESS_PROXY ID=\"255\" KEY_FIELDS=\"-1 -1 0\" VALUE_FIELD=\"-1\"></PROCESS_PROXY>" },
        { "mask, shift and proxy creation", "<PROCESS_PROXY ID=\"1\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\" CREATE_PROXY_IF_NEEDED=\"TRUE\" VALUE_BIT_MASK=\"4\" VALUE_BIT_SHIFT=\"260\"/>",
          "\n<PROCESS_PROXY ID=\"1\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\" CREATE_PROXY_IF_NEEDED=\"TRUE\" VALUE_BIT_MASK=\"0x04\" VALUE_BIT_SHIFT=\"4\"></PROCESS_PROXY>" },
        { "a text of as many bytes as characters; dropped entries",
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
        const auto written = KGenericTest::KsavedText (*proxyLoaded (c.element));
        EXPECT_EQ (juce::String (c.written), written);
        EXPECT_EQ (written, KGenericTest::KsavedText (*proxyLoaded (written)));
    }

    auto proxy = proxyLoaded ("<PROCESS_PROXY KEY_FIELDS=\"5 7 8 -1\" VALUE_BIT_MASK=\"0x04\"/>");
    EXPECT_EQ ((std::vector<int> { 5, 7, 8, -1 }), proxy->KgetKeyFields());
    EXPECT_EQ (4, proxy->KgetBitMask());
    EXPECT_EQ (-1, proxy->KgetValueField());
    EXPECT_EQ (0, KGenericProcessProxy().KgetValueField()) << "a new proxy has value field 0, a read one -1";

    int width = -1;
    EXPECT_EQ ((Bytes { '3', '7' }), KGenericProcessProxy::KparseHardcodedValue ("37", 30, width));
    EXPECT_EQ (2, width);
    EXPECT_EQ (Bytes(), KGenericProcessProxy::KparseHardcodedValue ("", 0, width));
    EXPECT_EQ (0, width);

    const auto full = KGenericTest::KsavedText (*proxyLoaded (cases[0].element));
    KTest::KexpectEveryFailedWriteFails (full, [&] (juce::OutputStream& s) { return proxyLoaded (cases[0].element)->KsaveXML (s); });
}

TEST (GenericProtocolRecord, FieldProxyTextsTakeTheirWidth)
{
    auto record = KGenericTest::KloadedRecord<KGenericProtocolRecord> (
        "<FIELD_PROXY>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"3\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"37\" VALUE_WIDTH=\"1\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"4\" FIELD_D_TYPE=\"0\" HARDCODED_VALUE=\"00 01\" VALUE_WIDTH=\"9\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"5\" FIELD_D_TYPE=\"32\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"4\"/>"
        "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"6\" FIELD_D_TYPE=\"31\" HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"0\"/>"
        "</FIELD_PROXY>");

    const auto& entries = record->KgetHardcodedEntries();
    ASSERT_EQ (3u, entries.size()) << "a text entry without width has no bytes";
    EXPECT_EQ ((Bytes { '3' }), entries[0].bytes);
    EXPECT_EQ (1, entries[0].width);
    EXPECT_EQ ((Bytes { 0x00, 0x01 }), entries[1].bytes);
    EXPECT_EQ (2, entries[1].width) << "VALUE_WIDTH counts for texts only";
    EXPECT_EQ ((Bytes { 'a', 'b', 0, 0 }), entries[2].bytes) << "zero-filled past the text";

    EXPECT_EQ ("\n<FIELD_PROXY>\n</FIELD_PROXY>", KGenericTest::KsavedText (KGenericProtocolRecord()));
    EXPECT_TRUE (KGenericTest::KsavedText (*record).contains ("HARDCODED_VALUE=\"ab\" VALUE_WIDTH=\"4\""))
        << "a text is written up to its first zero byte";
}

TEST (GenericMessageDescription, FieldsComeBeforeProcessingProxiesIndexedByPosition)
{
    int id = -1;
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
    EXPECT_EQ (nullptr, message->KgetField (2));
    ASSERT_EQ (1u, message->KgetProxyFields().size());
    EXPECT_EQ (message->KgetField (1), message->KgetProxyFields()[0]);

    const juce::String expected = "\n<MSG ID=\"9\" NAME=\"Level &amp; &quot;mute&quot;\" DESC=\"\" LOOKUP_TABLE=\"0\" IN_OUT=\"1\">"
                                  "\n<FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
                                  "\n<FIELD ID=\"1\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"></FIELD>"
                                  "\n<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"\" VALUE_FIELD=\"1\"></PROCESS_PROXY>"
                                  "\n<PROCESS_PROXY ID=\"4\" KEY_FIELDS=\"\" VALUE_FIELD=\"0\"></PROCESS_PROXY>"
                                  "\n</MSG>";
    EXPECT_EQ (expected, KGenericTest::KsavedText (*message));
    KTest::KexpectEveryFailedWriteFails (expected, [&message] (juce::OutputStream& s) { return message->KsaveXML (s); });

    auto bare = KGenericTest::KloadedRecord<KGenericMessageDescription, int> ("<MSG/>", &id);
    EXPECT_EQ (0, id);
    EXPECT_TRUE (bare->KgetProxyFields().empty());
    EXPECT_EQ ("\n<MSG ID=\"0\" NAME=\"\" DESC=\"\" IN_OUT=\"0\">\n</MSG>", KGenericTest::KsavedText (*bare)) << "no lookup table is not written";
}

TEST (GenericMessageDescription, CopyAndClear)
{
    int id = 0;
    auto source = KGenericTest::KloadedRecord<KGenericMessageDescription, int> (
        juce::String ("<MSG ID=\"3\" NAME=\"Set\" DESC=\"d\" LOOKUP_TABLE=\"2\">") + messageProxyFieldXml
            + "<FIELD STRING_LOOKUP_TABLE=\"5\" FIELD_D_TYPE=\"30\"/><PROCESS_PROXY KEY_FIELDS=\"1\"/></MSG>", &id);

    KGenericStringTableMap tables;
    tables.Kadd (5, std::make_unique<KGenericStringToValueTable>());
    source->KresolveStringLookupTables (tables);
    EXPECT_EQ (tables.Kfind (5)->get(), source->KgetField (1)->KgetStringLookupTable());

    KGenericMessageDescription copy;
    copy.KaddField();
    source->KcopyTo (&copy);
    source->KcopyTo (nullptr);

    ASSERT_EQ (2, copy.KgetFieldCount());
    ASSERT_EQ (1u, copy.KgetProxyFields().size());
    EXPECT_EQ (copy.KgetField (0), copy.KgetProxyFields()[0]) << "the copy's proxy fields are its own";
    EXPECT_EQ (nullptr, copy.KgetField (1)->KgetStringLookupTable()) << "resolved by the copy's own description";

    const auto written = KGenericTest::KsavedText (*source);
    source.reset();
    EXPECT_EQ (written, KGenericTest::KsavedText (copy));

    copy.KclearFields();
    EXPECT_EQ (0, copy.KgetFieldCount());
    EXPECT_EQ (0, copy.KgetProcessProxyCount());
    EXPECT_TRUE (copy.KgetProxyFields().empty());
    EXPECT_EQ ("\n<MSG ID=\"3\" NAME=\"Set\" DESC=\"d\" LOOKUP_TABLE=\"2\" IN_OUT=\"0\">\n</MSG>", KGenericTest::KsavedText (copy));

    auto* added = copy.KaddField();
    EXPECT_EQ (added, copy.KaddProxyField (added));
    EXPECT_EQ (1u, copy.KgetProxyFields().size());
    EXPECT_NE (nullptr, copy.KaddProcessProxy());
    EXPECT_EQ (1, copy.KgetProcessProxyCount());
}

TEST (GenericOutMessage, NumbersThatAreSetAreWrittenSendGapFirst)
{
    struct Case { const char* element; const char* written; int id, period, offset, gap; };
    const Case cases[] = {
        { "<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"/>", "\n<OUT_MESSAGE MESSAGE_ID=\"5\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>", 5, -1, -1, 50 },
        { "<OUT_MESSAGE/>", "\n<OUT_MESSAGE></OUT_MESSAGE>", -1, -1, -1, -1 },
        { "<X MSG_START_OFFSET=\"500\" MSG_SEND_GAP=\"0\" PERIODIC_TIME=\"1000\" MESSAGE_ID=\"2\"/>",
          "\n<OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"1000\" MSG_SEND_GAP=\"0\" MSG_START_OFFSET=\"500\"></OUT_MESSAGE>", 2, 1000, 500, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        bool answer = false;
        auto reference = KGenericTest::KloadedRecord<KGenericOutMessage> (c.element, &answer);
        EXPECT_TRUE (answer);
        EXPECT_EQ (c.id, reference->KgetMessageID());
        EXPECT_EQ (c.period, reference->KgetPeriodicTime());
        EXPECT_EQ (c.offset, reference->KgetStartOffset());
        EXPECT_EQ (c.gap, reference->KgetSendGap());
        EXPECT_EQ (nullptr, reference->KgetMessage());
        EXPECT_EQ (juce::String (c.written), KGenericTest::KsavedText (*reference));

        KGenericOutMessage copy;
        copy.KcopyNumbersFrom (*reference);
        EXPECT_EQ (juce::String (c.written), KGenericTest::KsavedText (copy));
    }

    auto full = KGenericTest::KloadedRecord<KGenericOutMessage> (cases[2].element);
    KTest::KexpectEveryFailedWriteFails (cases[2].written, [&full] (juce::OutputStream& s) { return full->KsaveXML (s); });
}
