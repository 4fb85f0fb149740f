/*
 * Checks the generic protocols built into the program against the XML document that describes
 * them. One test compares each DEFINITION element with what its loaded protocol writes, and
 * another sends the whole library through a file into a second library manager. A third looks
 * inside the descriptions for indexes out of range and references that lead nowhere, and the last
 * looks at the mark for custom IDs. The loaded libraries are reached through the fixture's
 * manager(). The helpers at the top turn an element, a protocol or a whole library into text, so
 * that the round trips come down to comparing strings.
 */
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KXmlLint.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericProcessProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
    constexpr int kProtocolFirstID = 2000000;
    constexpr int kProtocolLastID = 2000038;

    // An element as a text that ignores the order of attributes and children and the
    // attributes without a value: two elements say the same when their texts are equal.
    juce::String protocolCanonicalText (const juce::XmlElement& element)
    {
        juce::StringArray attributes;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeValue (i).isNotEmpty())
                attributes.add (element.getAttributeName (i) + "=" + element.getAttributeValue (i).quoted());
        attributes.sort (false);

        // Each child is reduced to its own canonical text before the sort, so order is ignored at
        // every depth. Equal children stay in the list as often as they occur, so a lost duplicate
        // still shows.
        juce::StringArray children;
        for (const auto* child : element.getChildIterator())
            children.add (protocolCanonicalText (*child));
        children.sort (false);

        // The tag goes to upper case, while attribute names and values keep theirs. An element a
        // with y=2, x=1 and an empty z becomes A followed by x="1" y="2".
        return "<" + element.getTagName().toUpperCase() + " " + attributes.joinIntoString (" ") + ">"
             + children.joinIntoString ("") + "</>";
    }

    juce::String protocolWrittenText (const KGenericProtocolDefinition& protocol)
    {
        juce::MemoryOutputStream stream;
        // A failed save marks the test as failed but does not end this helper: the caller still
        // gets whatever reached the stream.
        EXPECT_TRUE (protocol.KsaveXMLAttribute (stream));
        return stream.toString();
    }

    /** The file a device is given with its protocols, here every protocol of the library. */
    juce::String protocolDeviceFileText (KGenericProtocolDefinitionLibrary& library)
    {
        juce::MemoryOutputStream stream;
        bool written = library.KexportGenericProtocolXMLHeader (&stream);
        // Header, protocols and footer share one stream, so their order matters. After the first
        // failure the && keeps the later exports from running, the footer's included.
        for (auto id : library.KgetDefinitionIDList())
            written = written && library.KexportGenericProtocolXML (&stream, id);
        EXPECT_TRUE (written && library.KexportGenericProtocolXMLFooter (&stream));
        return stream.toString();
    }

    class CompiledInProtocolsTest : public KTest::KCompiledInLibrariesTest
    {
    protected:
        static std::vector<const KGenericProtocolDefinition*> protocols()
        {
            return definitionsOf<KGenericProtocolDefinition> (K_LIBRARY_GENERIC_PROTOCOL);
        }
    };
}

TEST_F (CompiledInProtocolsTest, ReadBackThroughTheirDescriptionWithoutLoss)
{
    int size = 0;
    const char* data = KUtility::KgetNamedResource ("KelvanGenericProtocolConf_xml", size);
    ASSERT_NE (nullptr, data);
    juce::String error;
    const auto root = KDefinitionXml::KparseDocument (juce::String::fromUTF8 (data, size), error);
    ASSERT_NE (nullptr, root) << error;

    int compared = 0;
    for (auto* library : root->getChildWithTagNameIterator ("LIBRARY"))
        for (auto* element : library->getChildWithTagNameIterator ("DEFINITION"))
        {
            SCOPED_TRACE (element->getStringAttribute ("NAME").toStdString());
            // A missing ID and a definition of another class both end as null here, and the
            // assertion below stops the test before the pointer is used.
            const auto* loaded = dynamic_cast<const KGenericProtocolDefinition*> (
                manager().KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (element->getIntAttribute ("ID")));
            ASSERT_NE (nullptr, loaded);

            // Everything the document says is written back, and nothing else.
            const auto written = protocolWrittenText (*loaded);
            const auto writtenElement = KDefinitionXml::KparseDocument (written, error);
            ASSERT_NE (nullptr, writtenElement) << error;
            // The canonical form is needed because the writer may order attributes and children
            // differently from the document.
            EXPECT_EQ (protocolCanonicalText (*element), protocolCanonicalText (*writtenElement));

            // What the user's protocol file would hold reads back to the same protocol.
            KGenericProtocolDefinition reread;
            // KloadXML has to answer with the ID of the protocol it read. From here on both texts
            // come from the same writer, so they are compared exactly.
            ASSERT_EQ (loaded->KgetID(), reread.KloadXML (writtenElement.get()));
            EXPECT_EQ (written, protocolWrittenText (reread));
            ++compared;
        }
    // Without this count, a document with no DEFINITION element would pass with nothing compared.
    EXPECT_EQ (38, compared);
}

TEST_F (CompiledInProtocolsTest, WholeDocumentWrittenForADeviceReadsBackByteForByte)
{
    // Created before the export and the second reading, because the last check wants no error
    // logged during either. Its application data folder also holds the file written below.
    KTest::KLogCapture log (K_LOG_ERROR);
    auto& library = manager().KgetGenericProtocolLibrary();
    ASSERT_EQ (38, library.KgetDefinitionIDList().size());

    const auto first = protocolDeviceFileText (library);
    const auto file = log.KgetAppData().KgetHome().getChildFile ("ControlGenericProtocol.xml");
    ASSERT_TRUE (file.replaceWithText (first));
    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;

    // Read as the user's protocol file is read, by a library of its own.
    KDefinitionLibraryManager fresh;
    auto& reread = fresh.KgetGenericProtocolLibrary();
    ASSERT_TRUE (reread.KloadLibraryConfigFile (file.getFullPathName().toRawUTF8()));
    EXPECT_EQ (library.KgetDefinitionIDList(), reread.KgetDefinitionIDList());

    const auto second = protocolDeviceFileText (reread);
    // Compared as a plain condition, so that a mismatch prints the short message and not two whole
    // documents.
    EXPECT_TRUE (first == second) << "the two writes differ";
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (CompiledInProtocolsTest, DescriptionsAreCompleteAndTheirReferencesResolve)
{
    for (const auto* protocol : protocols())
    {
        SCOPED_TRACE (protocol->KgetName().toStdString());
        const auto& description = protocol->KgetProtocolDescription();

        EXPECT_FALSE (protocol->KisCustom());
        EXPECT_TRUE (protocol->KgetID() >= kProtocolFirstID && protocol->KgetID() <= kProtocolLastID);
        EXPECT_TRUE (description.KgetRemotePort() > 0 && description.KgetRemotePort() < 65536);
        EXPECT_FALSE (description.KgetKeyParameterList().empty());

        switch (description.KgetTransport())
        {
            case KGenericProtocolDescription::kTransportTCP: break;
            case KGenericProtocolDescription::kTransportUDP:
                EXPECT_GT (description.KgetLocalUDPPort(), 0);
                // Both sides are truth values: a needed server demands a port above 0, and a port
                // above 0 without a needed server fails as well.
                EXPECT_TRUE (description.KisUDPServerNeeded() == (description.KgetUDPServerPort() > 0));
                break;
            default: ADD_FAILURE() << "transport " << description.KgetTransport();
        }

        if (description.KgetFrameType() == KGenericProtocolDescription::kFrameStartAndStopBytes)
        {
            EXPECT_FALSE (description.KgetStartBytes().empty());
        }
        if (description.KgetFrameType() == KGenericProtocolDescription::kFrameStartAndStopBytes
            || description.KgetFrameType() == KGenericProtocolDescription::kFrameStopBytes)
        {
            EXPECT_FALSE (description.KgetStopBytes().empty());
        }

        // Every incoming message is processed; every start and periodic message exists.
        std::vector<const KGenericMessageDescription*> incoming;
        description.KgetMessageMap().KvisitInOrder ([&incoming] (int, const std::unique_ptr<KGenericMessageDescription>& message)
        {
            if (message->KgetDirection() == 1)
                incoming.push_back (message.get());
            return true;
        });
        // The lists hold pointers, so this asks for the same message objects in the order of the
        // visit, with none left out or repeated.
        EXPECT_EQ (incoming, description.KgetProcessList());

        for (const auto* list : { &description.KgetTCPStartMessages(), &description.KgetTCPPeriodicMessages(),
                                  &description.KgetUDPPeriodicMessages() })
            for (const auto& out : *list)
                EXPECT_NE (nullptr, out->KgetMessage()) << "out message " << out->KgetMessageID();

        const auto keyCount = (int) description.KgetKeyParameterList().size();
        const auto deviceCount = (int) description.KgetDeviceParameterList().size();
        int messages = 0;

        description.KgetMessageMap().KvisitInOrder ([&] (int id, const std::unique_ptr<KGenericMessageDescription>& message)
        {
            SCOPED_TRACE (id);
            ++messages;
            EXPECT_GT (message->KgetFieldCount(), 0);
            // A negative table ID stands for no table; 0 is already a real one. The fields' string
            // tables below follow the same rule.
            if (message->KgetLookupTable() >= 0)
            {
                EXPECT_NE (nullptr, description.KgetValueTable (message->KgetLookupTable()));
            }

            for (int n = 0; n < message->KgetFieldCount(); ++n)
            {
                const auto* field = message->KgetField (n);
                EXPECT_EQ (n, field->KgetFieldNumber());
                if (field->KisKey())
                {
                    // The entry is an index into the key parameter list. For a device key, below,
                    // it is an index into the device parameter list, which has its own length.
                    EXPECT_TRUE (field->KgetParameterEntry() >= 0 && field->KgetParameterEntry() < keyCount);
                }
                if (field->KisDeviceKey())
                {
                    EXPECT_TRUE (field->KgetParameterEntry() >= 0 && field->KgetParameterEntry() < deviceCount);
                }
                if (field->KgetStringLookupTableID() >= 0)
                {
                    EXPECT_NE (nullptr, field->KgetStringLookupTable()) << "field " << n;
                }
            }

            for (int p = 0; p < message->KgetProcessProxyCount(); ++p)
            {
                const auto* proxy = message->KgetProcessProxy (p);
                EXPECT_TRUE (proxy->KgetValueField() >= 0 && proxy->KgetValueField() < message->KgetFieldCount());
                // Entry n of the key comes from the n-th key field, or, where that is -1, from
                // the fixed value the proxy holds for it.
                std::set<int> fixedEntries;
                // With key fields 0, -1, 2 and a fixed value for entry 1, the set holds 1: entries
                // 0 and 2 must name fields of the message, and entry 1 must be -1.
                for (const auto& entry : proxy->KgetHardcodedEntries())
                {
                    EXPECT_TRUE (entry.entryNumber >= 0 && entry.entryNumber < keyCount) << entry.entryNumber;
                    fixedEntries.insert (entry.entryNumber);
                }
                const auto& keyFields = proxy->KgetKeyFields();
                EXPECT_LE ((int) keyFields.size(), keyCount);
                for (int entry = 0; entry < (int) keyFields.size(); ++entry)
                {
                    const auto keyField = keyFields[(size_t) entry];
                    if (fixedEntries.count (entry) != 0)
                        EXPECT_EQ (-1, keyField) << "entry " << entry << " is fixed";
                    else
                        EXPECT_TRUE (keyField >= 0 && keyField < message->KgetFieldCount()) << keyField;
                }
                // The loop above runs only as far as the key fields go. With one key field and a
                // fixed entry 2, it would not notice the entry, but 2 < 1 fails here.
                for (auto entry : fixedEntries)
                    EXPECT_LT (entry, (int) keyFields.size()) << "a fixed entry the proxy never reaches";
            }
            return true;
        });
        EXPECT_GT (messages, 0);
    }
}

TEST_F (CompiledInProtocolsTest, CompiledInProtocolsLeaveTheCustomProtocolMark)
{
    // Makes sure the protocols are loaded, since the mark would prove nothing if none had been
    // read. The mark belongs to the class, not to one library.
    ASSERT_EQ (38u, protocols().size());
    EXPECT_EQ (KGenericProtocolDefinition::kInitialCustomIDHighWater, KGenericProtocolDefinition::KgetCustomIDHighWater());
}
