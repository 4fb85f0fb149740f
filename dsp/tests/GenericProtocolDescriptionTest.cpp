#include "DSPTestSupport.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "thirdparty/KGenericFieldDescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // What the protocol definition writes around its description.
    const char* const protocolGoldenStart = "\n<DEFINITION ID=\"2000101\" NAME=\"Matrix &amp; scaler\"";
    const char* const protocolEnd = "\n</DEFINITION>";

    juce::String protocolWritten (const KGenericProtocolDescription& description, const char* start = "\n<DEFINITION")
    {
        return KDSPTest::KwrittenText ([&] (juce::OutputStream& s)
        {
            return KUtility::KwriteStringToStream (s, start) && description.KwriteXML (s) && KUtility::KwriteStringToStream (s, protocolEnd);
        });
    }

    /** A description read from a DEFINITION element given as text. */
    std::unique_ptr<KGenericProtocolDescription> protocolLoaded (const juce::String& xml)
    {
        auto description = std::make_unique<KGenericProtocolDescription>();
        if (auto element = KDSPTest::KparseElement (xml))
            description->KloadXML (*element);
        return description;
    }

    std::unique_ptr<KGenericProtocolDescription> protocolGolden()
    {
        return protocolLoaded (KDSPTest::KreadGolden ("GenericProtocolDefinition.xml"));
    }

    /** The text the writer makes of an element's settings alone: its start tag. */
    juce::String protocolStartTag (const juce::String& xml)
    {
        return protocolWritten (*protocolLoaded (xml)).upToFirstOccurrenceOf (">", true, false);
    }

    Bytes protocolSegmentBytes (const KDeviceGenericParameterID& list, int index)
    {
        const auto* start = list.KgetSegmentStart (index);
        return start != nullptr ? Bytes (start, start + list.KgetSegmentLength (index)) : Bytes();
    }

    juce::String protocolMessageWithID (const juce::String& id, const juce::String& name = "m", int direction = 0)
    {
        return "<MSG ID=\"" + id + "\" NAME=\"" + name + "\" IN_OUT=\"" + juce::String (direction) + "\"/>";
    }
}

TEST (GenericProtocolDescription, FullDefinitionWritesReadsAndWritesAgainByteIdentical)
{
    const auto golden = KDSPTest::KreadGolden ("GenericProtocolDefinition.xml");
    auto description = protocolLoaded (golden);

    EXPECT_EQ (152, description->KgetMessageMap().Ksize());
    EXPECT_EQ (202, description->KgetMessageMap().KgetSlotCount()) << "152 messages are more than 1.5 x 101";
    EXPECT_EQ (75u, description->KgetProcessList().size());
    EXPECT_EQ (KGenericProtocolDescription::kFrameStartAndStopBytes, description->KgetFrameType());
    EXPECT_EQ ((Bytes { 0x02 }), description->KgetStartBytes());
    EXPECT_EQ ((Bytes { 0x0d, 0x0a }), description->KgetStopBytes());
    EXPECT_EQ (2, description->KgetLengthSize());
    EXPECT_EQ (-3, description->KgetLengthStart());

    const auto written = protocolWritten (*description, protocolGoldenStart);
    EXPECT_EQ (golden, written);
    KDSPTest::KexpectWellFormed (written);

    auto again = protocolLoaded (written);
    EXPECT_EQ (golden, protocolWritten (*again, protocolGoldenStart));
}

TEST (GenericProtocolDescription, MessagesAreWrittenInMapOrderNotDocumentOrder)
{
    // Read in reverse, the messages still land in the same slots.
    const auto golden = KDSPTest::KreadGolden ("GenericProtocolDefinition.xml");
    auto element = KDSPTest::KparseElement (golden);
    ASSERT_NE (nullptr, element);

    std::vector<juce::XmlElement*> messages;
    for (auto* child : element->getChildIterator())
        if (child->getTagName() == "MSG")
            messages.push_back (child);
    for (auto* message : messages)
        element->removeChildElement (message, false);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        element->addChildElement (*it);

    KGenericProtocolDescription description;
    description.KloadXML (*element);
    EXPECT_EQ (golden, protocolWritten (description, protocolGoldenStart));

    // Before any doubling, IDs of one slot are chained newest first.
    auto shared = protocolLoaded ("<DEFINITION>" + protocolMessageWithID ("1") + protocolMessageWithID ("102")
                                  + protocolMessageWithID ("5") + "</DEFINITION>");
    EXPECT_EQ ((juce::Array<int> { 102, 1, 5 }), shared->KgetMessageMap().KgetIDsInOrder());
    juce::Array<int> ids;
    juce::StringArray names;
    shared->KgetMessageList (ids, names);
    EXPECT_EQ ((juce::Array<int> { 102, 1, 5 }), ids);
    EXPECT_EQ (juce::StringArray ({ "m", "m", "m" }), names);
}

TEST (GenericProtocolDescription, CopyIsWholeAndPointsIntoItsOwnMaps)
{
    auto original = protocolGolden();

    KGenericProtocolDescription copy;
    auto earlier = protocolLoaded ("<DEFINITION REMOTE_PORT=\"1\">" + protocolMessageWithID ("500") + "</DEFINITION>");
    earlier->KcopyTo (&copy);
    original->KcopyTo (&copy);
    original->KcopyTo (nullptr);
    original->KcopyTo (original.get());

    for (const auto* message : copy.KgetProcessList())
        EXPECT_EQ (copy.KgetMessage (message->KgetMessageID()), message);
    ASSERT_EQ (1u, copy.KgetTCPStartMessages().size());
    EXPECT_EQ (copy.KgetMessage (1), copy.KgetTCPStartMessages()[0]->KgetMessage());
    ASSERT_EQ (2u, copy.KgetTCPPeriodicMessages().size());
    EXPECT_EQ (copy.KgetMessage (2), copy.KgetTCPPeriodicMessages()[0]->KgetMessage());
    EXPECT_EQ (nullptr, copy.KgetTCPPeriodicMessages()[1]->KgetMessage()) << "message 999 does not exist";
    EXPECT_EQ (nullptr, copy.KgetMessage (500)) << "the earlier contents are gone";
    EXPECT_EQ (5000, copy.KgetRemotePort());

    const auto* textField = copy.KgetMessage (4)->KgetField (3);
    ASSERT_NE (nullptr, textField);
    EXPECT_EQ (copy.KgetStringTable (5), textField->KgetStringLookupTable());
    ASSERT_NE (nullptr, textField->KgetStringLookupTable());
    EXPECT_NE (original->KgetStringTable (5), textField->KgetStringLookupTable());
    EXPECT_EQ (copy.KgetMessage (3)->KgetField (3), copy.KgetMessage (3)->KgetProxyFields().at (0));

    // Everything the copy uses is its own: it outlives the original.
    original.reset();
    EXPECT_EQ (KDSPTest::KreadGolden ("GenericProtocolDefinition.xml"), protocolWritten (copy, protocolGoldenStart));
}

TEST (GenericProtocolDescription, EveryFailedWriteFails)
{
    auto description = protocolLoaded (
        "<DEFINITION TRANSPORT=\"1\" LOCAL_UDP_PORT=\"9\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" FIXED_LENGTH=\"4\">"
        "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"3\"/></UDP_PERIODIC_MESSAGE>"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"k\" DEFAULT=\"1\"/>"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" NAME=\"d\" DEFAULT=\"1\"/>"
        "<VALUE_TABLE TABLE_ID=\"1\"><ENTRY DSP=\"1\" UI=\"2\" DS=\"x\"/></VALUE_TABLE>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"2\"><ENTRY DSP_STR=\"a\" DSP_INT=\"1\"/></STRING_TO_INT_TABLE>"
        "<MSG ID=\"3\" IN_OUT=\"1\"><FIELD ID=\"0\" FIELD_D_TYPE=\"0\" DEFINED_V=\"02\"/><PROCESS_PROXY VALUE_FIELD=\"0\"/></MSG>"
        "</DEFINITION>");
    const auto written = KDSPTest::KwrittenText ([&] (juce::OutputStream& s) { return description->KwriteXML (s); });
    KTest::KexpectEveryFailedWriteFails (written, [&] (juce::OutputStream& s) { return description->KwriteXML (s); });
}

TEST (GenericProtocolDescription, SettingsThatAreWrittenAndWhatTheyReadBackAs)
{
    struct Case { const char* label; const char* element; const char* startTag; };
    const Case cases[] = {
        { "constructed defaults, as a fresh description writes them", nullptr,
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"4\" LENGTH_START=\"-1\">" },
        { "an empty element reads neither TCP_KEEP nor FRAME_TYPE", "<DEFINITION/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"0\">" },
        { "TCP leaves the UDP settings out", "<DEFINITION TRANSPORT=\"0\" LOCAL_UDP_PORT=\"7\" UDP_SERVER_PORT=\"8\" NEED_UDP_SERVER=\"TRUE\" TCP_KEEP=\"TRUE\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"0\">" },
        { "UDP leaves TCP_KEEP out", "<DEFINITION REMOTE_PORT=\"52\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"7\" UDP_SERVER_PORT=\"8\" NEED_UDP_SERVER=\"TRUE\" TCP_KEEP=\"TRUE\"/>",
          "\n<DEFINITION REMOTE_PORT=\"52\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"7\" UDP_SERVER_PORT=\"8\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"0\">" },
        { "flags are TRUE exactly", "<DEFINITION TCP_KEEP=\"true\" GZ_SPECIAL_HANDLE=\"1\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"0\">" },
        { "the length settings are kept", "<DEFINITION FIXED_LENGTH=\"12\" LENGTH_SIZE=\"0\" LENGTH_START=\"-1\" GZ_SPECIAL_HANDLE=\"TRUE\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"0\" FIXED_LENGTH=\"12\" LENGTH_START=\"-1\" GZ_SPECIAL_HANDLE=\"TRUE\">" },
        { "frame type 1 writes both sequences", "<DEFINITION FRAME_TYPE=\"1\" STOP_BYTES=\"0D 0a\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"1\" START_BYTES=\"\" STOP_BYTES=\"0d 0a\">" },
        { "frame type 2 writes the stop bytes", "<DEFINITION FRAME_TYPE=\"2\" START_BYTES=\"02\" STOP_BYTES=\"03\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"03\">" },
        { "frame type 3 writes neither", "<DEFINITION FRAME_TYPE=\"3\" START_BYTES=\"02\" STOP_BYTES=\"03\"/>",
          "\n<DEFINITION REMOTE_PORT=\"0\" TRANSPORT=\"0\" FRAME_TYPE=\"3\">" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto written = c.element != nullptr ? protocolStartTag (c.element)
                                                  : protocolWritten (KGenericProtocolDescription()).upToFirstOccurrenceOf (">", true, false);
        EXPECT_EQ (juce::String (c.startTag), written);
        EXPECT_EQ (written, protocolStartTag (written + "</DEFINITION>")) << "what is written reads back to itself";
    }

    auto udp = protocolLoaded ("<DEFINITION TRANSPORT=\"1\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"3\" START_BYTES=\"02\" FIXED_LENGTH=\"5\" LENGTH_SIZE=\"2\" LENGTH_START=\"1\"/>");
    EXPECT_TRUE (udp->KisTCPKeep());
    EXPECT_EQ ((Bytes { 0x02 }), udp->KgetStartBytes()) << "kept in memory though not written";
    auto reread = protocolLoaded (protocolWritten (*udp));
    EXPECT_FALSE (reread->KisTCPKeep());
    EXPECT_TRUE (reread->KgetStartBytes().empty());
    EXPECT_EQ (5, reread->KgetFixedLength());
    EXPECT_EQ (2, reread->KgetLengthSize());
    EXPECT_EQ (1, reread->KgetLengthStart());
}

TEST (GenericProtocolDescription, ByteSequenceTexts)
{
    struct Case { const char* text; Bytes expected; const char* writtenBack; };
    const Case cases[] = {
        { "02 0d", { 0x02, 0x0d }, "02 0d" },
        { "  2   D ", { 0x02, 0x0d }, "02 0d" },                     // runs of blanks make no empty token
        { "0x41 zz", { 0x41, 0x00 }, "41 00" },                      // other characters are skipped
        { "00 01 02 03 04 05 06 07 08 09", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, "00 01 02 03 04 05 06 07 08 09" },  // 29 characters
        { "00 01 02 03 04 05 06 07 08 09 ", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, "00 01 02 03 04 05 06 07 08 09" }, // 30
        { "00 01 02 03 04 05 06 07 08 09 a", {}, "" },               // 31 characters are not read
        { "", {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto description = protocolLoaded (juce::String ("<DEFINITION FRAME_TYPE=\"1\" START_BYTES=\"") + c.text + "\" STOP_BYTES=\"03\"/>");
        EXPECT_EQ (c.expected, description->KgetStartBytes());
        EXPECT_EQ ((Bytes { 0x03 }), description->KgetStopBytes()) << "reading goes on";
        EXPECT_TRUE (protocolWritten (*description).contains (juce::String ("START_BYTES=\"") + c.writtenBack + "\""));
    }
}

TEST (GenericProtocolDescription, ByteAboveFFSpoilsOnlyItsOwnSequence)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    auto description = protocolLoaded (
        "<DEFINITION FRAME_TYPE=\"1\" START_BYTES=\"02 1FF\" STOP_BYTES=\"0d\" LENGTH_SIZE=\"2\" PROCESS_MESSAGE_ID_LIST=\"4\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"2\" DEFAULT=\"1\"/>"
        "<VALUE_TABLE TABLE_ID=\"1\"/>"
        "<MSG ID=\"4\" IN_OUT=\"1\"/>"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"4\"/></TCP_START_MESSAGE>"
        "</DEFINITION>");

    EXPECT_TRUE (description->KgetStartBytes().empty());
    EXPECT_EQ ((Bytes { 0x0d }), description->KgetStopBytes());
    EXPECT_EQ (2, description->KgetLengthSize());
    EXPECT_EQ (1u, description->KgetKeyParameterList().size());
    EXPECT_NE (nullptr, description->KgetValueTable (1));
    EXPECT_NE (nullptr, description->KgetMessage (4));
    EXPECT_EQ (1u, description->KgetProcessList().size());
    EXPECT_EQ (1u, description->KgetTCPStartMessages().size());
    EXPECT_EQ (juce::StringArray ("KGenericProtocolDescription->KloadXML: Byte above FF in START_BYTES : 1FF. Byte sequence left empty!"),
               log.KgetMessages());
}

TEST (GenericProtocolDescription, RepeatedOrInvalidIDsAreLoggedAndDropped)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    auto description = protocolLoaded (
        "<DEFINITION PROCESS_MESSAGE_ID_LIST=\"3 5  5\tx 4\">"
        "<Value_Table TABLE_ID=\"2\"/><VALUE_TABLE TABLE_ID=\"2\"/><VALUE_TABLE/>"
        "<STRING_TO_INT_TABLE TABLE_ID=\"1\"/><string_to_int_table TABLE_ID=\"1\"/>"
        "<MSG ID=\"4\" NAME=\"first\" IN_OUT=\"0\"/><msg ID=\"4\" NAME=\"second\"/><MSG NAME=\"none\"/><MSG ID=\"-2\"/>"
        "<MSG ID=\"5\" IN_OUT=\"1\"/><MSG id=\"6\"/>"
        "<KEY_PARAM_ID ID=\"-1\" PARAM_ID_D_TYPE=\"2\"/><KEY_PARAM_ID PARAM_ID_D_TYPE=\"2\"/><key_param_id ID=\"3\"/>"
        "</DEFINITION>");

    EXPECT_EQ ("first", description->KgetMessage (4)->KgetName());
    EXPECT_EQ ((juce::Array<int> { 4, 5 }), description->KgetMessageMap().KgetIDsInOrder());
    EXPECT_EQ (1, description->KgetValueTableMap().Ksize());
    EXPECT_EQ (1, description->KgetStringTableMap().Ksize());
    ASSERT_EQ (1u, description->KgetKeyParameterList().size()) << "entries without an ID of 0 or more are dropped silently";
    EXPECT_EQ (3, description->KgetKeyParameterList()[0]->KgetID());

    // Repeated IDs are repeated; unknown ones and the empty token are skipped.
    std::vector<int> processed;
    for (const auto* message : description->KgetProcessList())
        processed.push_back (message->KgetMessageID());
    EXPECT_EQ ((std::vector<int> { 5, 5, 4 }), processed);

    EXPECT_EQ (juce::StringArray ({ "KGenericProtocolDescription->KloadXML: Duplicate value lookup table ID :2",
                                    "KGenericProtocolDescription->KloadXML: Duplicate value lookup table ID :-1",
                                    "KGenericProtocolDescription->KloadXML: Duplicate string lookup table ID :1",
                                    "KGenericProtocolDescription->KloadXML: Duplicate message ID :4",
                                    "KGenericProtocolDescription->KloadXML: Duplicate message ID :0",
                                    "KGenericProtocolDescription->KloadXML: Duplicate message ID :-2",
                                    "KGenericProtocolDescription->KloadXML: Duplicate message ID :0" }),
               log.KgetMessages());

    // The written list names the incoming messages of the map, whatever the process list holds.
    EXPECT_TRUE (protocolStartTag ("<DEFINITION PROCESS_MESSAGE_ID_LIST=\"4\">" + protocolMessageWithID ("110", "a", 1)
                                   + protocolMessageWithID ("3", "b", 1) + protocolMessageWithID ("4", "c", 0) + "</DEFINITION>")
                     .contains ("PROCESS_MESSAGE_ID_LIST=\"3 110\""));
    EXPECT_FALSE (protocolStartTag ("<DEFINITION PROCESS_MESSAGE_ID_LIST=\"3\">" + protocolMessageWithID ("3") + "</DEFINITION>")
                      .contains ("PROCESS_MESSAGE_ID_LIST"));
}

TEST (GenericProtocolDescription, OutMessageReferences)
{
    auto description = protocolLoaded (
        "<DEFINITION>"
        "<MSG ID=\"1\"/>"
        "<TCP_START_MESSAGE><ANYTHING MESSAGE_ID=\"1\" MSG_SEND_GAP=\"50\"/><OUT_MESSAGE MESSAGE_ID=\"2\"/></TCP_START_MESSAGE>"
        "<tcp_start_message><OUT_MESSAGE/></tcp_start_message>"
        "<TCP_PERIODIC_MESSAGE/>"
        "</DEFINITION>");

    const auto& start = description->KgetTCPStartMessages();
    ASSERT_EQ (3u, start.size());
    EXPECT_EQ (description->KgetMessage (1), start[0]->KgetMessage()) << "a child of any name is a reference";
    EXPECT_EQ (50, start[0]->KgetSendGap());
    EXPECT_EQ (nullptr, start[1]->KgetMessage()) << "kept without its message";
    EXPECT_EQ (-1, start[2]->KgetMessageID());
    EXPECT_TRUE (description->KgetTCPPeriodicMessages().empty());

    const auto written = protocolWritten (*description);
    EXPECT_TRUE (written.contains ("\n<TCP_START_MESSAGE>\n<OUT_MESSAGE MESSAGE_ID=\"1\" MSG_SEND_GAP=\"50\"></OUT_MESSAGE>"
                                   "\n<OUT_MESSAGE MESSAGE_ID=\"2\"></OUT_MESSAGE>\n<OUT_MESSAGE></OUT_MESSAGE>\n</TCP_START_MESSAGE>"));
    EXPECT_FALSE (written.contains ("PERIODIC")) << "an empty list writes no element";
}

TEST (GenericProtocolDescription, ClearingEmptiesTheListsAndKeepsTheSettings)
{
    struct Case { const char* golden; int transport; int remotePort; int localUDPPort; Bytes stopBytes; };
    const Case cases[] = {
        { "GenericProtocolDefinition.xml", KGenericProtocolDescription::kTransportTCP, 5000, 0, { 0x0d, 0x0a } },
        { "GenericProtocolEveryElement.xml", KGenericProtocolDescription::kTransportUDP, 7000, 7001, { 0x0d } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.golden);
        auto description = protocolLoaded (KDSPTest::KreadGolden (c.golden));
        ASSERT_FALSE (description->KgetStringTableMap().KisEmpty());
        ASSERT_FALSE (description->KgetDeviceParameterList().empty());
        ASSERT_FALSE (description->KgetUDPPeriodicMessages().empty());
        description->KclearDescription();

        EXPECT_TRUE (description->KgetMessageMap().KisEmpty());
        EXPECT_TRUE (description->KgetValueTableMap().KisEmpty());
        EXPECT_TRUE (description->KgetStringTableMap().KisEmpty());
        EXPECT_TRUE (description->KgetKeyParameterList().empty());
        EXPECT_TRUE (description->KgetDeviceParameterList().empty());
        EXPECT_TRUE (description->KgetTCPStartMessages().empty());
        EXPECT_TRUE (description->KgetTCPPeriodicMessages().empty());
        EXPECT_TRUE (description->KgetUDPPeriodicMessages().empty());
        EXPECT_TRUE (description->KgetProcessList().empty()) << "it pointed at the deleted messages";
        EXPECT_EQ (nullptr, description->KgetValueTable (1));
        EXPECT_EQ (nullptr, description->KgetMessage (1));

        EXPECT_EQ (c.transport, description->KgetTransport());
        EXPECT_EQ (c.remotePort, description->KgetRemotePort());
        EXPECT_EQ (c.localUDPPort, description->KgetLocalUDPPort());
        EXPECT_EQ (c.stopBytes, description->KgetStopBytes());
        EXPECT_EQ (juce::String (protocolEnd), protocolWritten (*description).fromFirstOccurrenceOf (">", false, false))
            << "only the settings are left to write";
    }
}

TEST (GenericProtocolDescription, EveryElementWritesReadsAndWritesAgainByteIdentical)
{
    const char* const start = "\n<DEFINITION ID=\"2000102\" NAME=\"Every field &amp; proxy\"";
    const auto golden = KDSPTest::KreadGolden ("GenericProtocolEveryElement.xml");
    auto description = protocolLoaded (golden);

    // The fixture holds a field of every data type, proxies of both kinds with entries of
    // text and byte values, both kinds of table and every list.
    std::set<int> types;
    description->KgetMessageMap().KvisitInOrder ([&types] (int, const std::unique_ptr<KGenericMessageDescription>& message)
    {
        for (int i = 0; i < message->KgetFieldCount(); ++i)
            types.insert (message->KgetField (i)->KgetDataType());
        return true;
    });
    EXPECT_EQ ((std::set<int> { 0, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35, 40, 41, 42, 100, 1000 }), types);

    const auto first = protocolWritten (*description, start);
    EXPECT_EQ (golden, first);
    KDSPTest::KexpectWellFormed (first);
    EXPECT_EQ (first, protocolWritten (*protocolLoaded (first), start));

    KTest::KexpectEveryFailedWriteFails (first, [&] (juce::OutputStream& s)
    {
        return KUtility::KwriteStringToStream (s, start) && description->KwriteXML (s) && KUtility::KwriteStringToStream (s, protocolEnd);
    });
}

TEST (GenericProtocolDescription, TypedDefaultsFillKeyAndDeviceData)
{
    struct Case { int type; const char* text; Bytes bytes; };
    const Case cases[] = {
        { 1, "0a 0B", { 0x0a, 0x0b } },
        { 1, "1ff 2", { 0xff, 0x02 } },        // low 8 bits, no limit
        { 1, "1ff  2", { 0xff, 0x00, 0x02 } }, // an empty token gives 00
        { 1, " ", { 0x00, 0x00 } },
        { 1, "", { 0x00 } },                   // an empty default still gives one byte
        { 2, "300", { 44 } },
        { 3, "-1", { 0xff, 0xff } },
        { 4, "4294967295", { 0xff, 0xff, 0xff, 0xff } },
        { 5, "18446744073709551615", { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } },
        { 6, "-2", { 0xfe } },
        { 7, "  -300x", { 0xd4, 0xfe } },
        { 8, "3000000000", { 0x00, 0x5e, 0xd0, 0xb2 } },
        { 9, "-2", { 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff } },
        { 10, "0.5", { 0, 0, 0, 0, 0, 0, 0xe0, 0x3f } },
        { 11, "1", { 1 } },
        { 11, "2", { 0 } },                    // true only for exactly 1
        { 12, "Zone <A>", { 'Z', 'o', 'n', 'e', ' ', '<', 'A', '>' } },
        { 13, "1.5", { 0, 0, 0xc0, 0x3f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " \"" + c.text + "\"");
        const auto entry = "ID=\"0\" PARAM_ID_D_TYPE=\"" + juce::String (c.type) + "\" DEFAULT=\"" + KUtility::KescapeXMLText (c.text) + "\"";
        auto description = protocolLoaded ("<DEFINITION><KEY_PARAM_ID " + entry + "/><KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"14\"/>"
                                           "<DEVICE_PARAM_ID " + entry + "/></DEFINITION>");

        KDSPGenericParameterID id;
        id.KaddUInt8 (99);
        id.KDeviceGenericParameterID::KaddUInt8 (99);
        description->KfillParameterID (&id);

        ASSERT_EQ (1, id.KgetKeyData().KgetSegmentCount()) << "type 14 appends nothing";
        EXPECT_EQ (c.type, id.KgetKeyData().KgetSegmentType (0));
        EXPECT_EQ (c.bytes, protocolSegmentBytes (id.KgetKeyData(), 0));
        ASSERT_EQ (1, id.KDeviceGenericParameterID::KgetSegmentCount());
        EXPECT_EQ (c.bytes, protocolSegmentBytes (id, 0));

        KDeviceGenericParameterID device;
        description->KfillDeviceParameterID (&device);
        ASSERT_EQ (1, device.KgetSegmentCount());
        EXPECT_EQ (c.bytes, protocolSegmentBytes (device, 0));
    }

    KGenericProtocolDescription empty;
    empty.KfillParameterID (nullptr);
    empty.KfillDeviceParameterID (nullptr);
}
