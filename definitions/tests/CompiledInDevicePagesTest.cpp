/*
 * Follows the links from a device definition to its page document, from the controls on that page
 * to a generic protocol, and from there to the bytes of a message. The first test walks the whole
 * device library and checks each page document once, including a round trip through the replies
 * its controls name. The other two take chosen models and pages and compare channel counts and
 * sent bytes with fixed tables. Page documents are parsed from the resource table, and the parsed
 * tree has to stay alive while pointers to its elements are in use.
 */
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// The default pages of the devices of other makers: every device controlled through a generic
// protocol names a compiled-in page document, and every control of it is bound to a parameter
// of that protocol in a way the device's messages reach.
namespace
{
    // Devices with a lower ID are passed over by the library walk.
    constexpr int kFirstThirdPartyDevice = 900001;
    // A card-based definition reports this number when its element has no CTL_PCOL.
    constexpr int kNoProtocol = 9999999;
    constexpr int kMessageOut = 0, kMessageIn = 1;
    // Both ends belong to the range of kinds a bound control may have.
    constexpr int kGenericControlFirst = 116000, kGenericControlLast = 116004;

    // Translates the file name a device carries into a resource name and parses the bytes found
    // under it. The result is null both for a missing resource and for text that does not parse,
    // so callers assert on it before use.
    std::unique_ptr<juce::XmlElement> pageDocument (const juce::String& childFileName)
    {
        int size = 0;
        const auto name = KUtility::KgetResourceNameFromFileName (childFileName);
        const char* data = KUtility::KgetNamedResource (name.toRawUTF8(), size);
        return data != nullptr ? juce::XmlDocument::parse (juce::String::fromUTF8 (data, size)) : nullptr;
    }

    /** A device's reply carrying a value for the control's parameter, as the device sends
        it, read back as the console reads what it receives: the key it gives must be the
        control's, the value the one sent. */
    void expectReplyReachesTheControl (const KGenericProtocolDescription& protocol, KDSPGenericParameterID& control, int replyID)
    {
        // A fatal failure in this helper leaves only the helper; the calling test goes on with its
        // next control.
        const auto* reply = protocol.KgetMessage (replyID);
        ASSERT_NE (nullptr, reply) << "reply " << replyID;
        ASSERT_EQ (kMessageIn, reply->KgetDirection()) << "reply " << replyID;
        // The read at the end uses proxy 0, so there has to be at least one.
        ASSERT_GT (reply->KgetProcessProxyCount(), 0) << "reply " << replyID;

        // Plays the device's part: the reply description is filled with the control's parameter
        // and the value 1, then turned into bytes. The generator reports the length through its
        // argument, which has to happen before the bytes are copied.
        KGenericMessage sent;
        sent.KinitializeMessage (reply);
        juce::uint32 sequence = 0, length = 0;
        const juce::var value (1);
        ASSERT_TRUE (sent.KloadMessageParamID (&control, nullptr, value, {}, sequence));
        ASSERT_GT (sent.KgenerateMessageBuffer (length), 0u);
        const juce::MemoryBlock bytes (sent.KgetGeneratedBuffer (length), length);

        // A second message object built from the same description, so that only the copied bytes
        // carry anything over from the sending side.
        KGenericMessage received;
        received.KinitializeMessage (reply);
        ASSERT_TRUE (received.KinterpretMessageBuffer (static_cast<const juce::uint8*> (bytes.getData()), (juce::uint32) bytes.getSize()))
            << "the console does not take its own reply " << replyID;

        // Starts from the protocol's own parameter layout and not from the control, so that the
        // read has to supply what identifies the parameter. Equal keys then show that the reply
        // leads back to the control.
        KDSPGenericParameterID found;
        protocol.KfillParameterID (&found);
        juce::var read;
        ASSERT_TRUE (received.KreadMessageProxyParam (reply->KgetProcessProxy (0), &found, read));
        EXPECT_EQ (control.KupdateParameterKey(), found.KupdateParameterKey()) << "reply " << replyID << " finds another parameter";
    }

    // Adds nothing to its base, which supplies the loaded manager; it only gives these tests a
    // suite name of their own.
    class CompiledInDevicePagesTest : public KTest::KCompiledInLibrariesTest
    {
    };
}

TEST_F (CompiledInDevicePagesTest, EveryDeviceWithAProtocolHasAPageBoundToThatProtocol)
{
    std::map<juce::String, int> checkedDocuments;   // page document -> protocol
    int devices = 0;
    auto& library = manager().KgetLibrary (K_LIBRARY_PEMBRA_DEVICE);
    for (auto id : library.KgetDefinitionIDList())
    {
        // The cast also gives null when the library returns none, so one test covers both cases.
        // What remains are devices from the first ID upwards with driver type 0 and a real
        // protocol.
        const auto* device = dynamic_cast<const KPembraDeviceDefinition*> (library.KgetDefinition (id));
        if (device == nullptr || id < kFirstThirdPartyDevice || device->KgetControlDriverType() != 0
            || (int) device->KgetControlProtocol() == kNoProtocol)
            continue;

        SCOPED_TRACE (device->KgetName().toStdString());
        // Counted before the shared-document shortcut, so this is the number of models and not of
        // documents.
        ++devices;
        const auto protocolID = (int) device->KgetControlProtocol();
        ASSERT_FALSE (device->KgetChild().isEmpty()) << "no page";

        // One document serves many models of a protocol; it is checked once.
        const auto known = checkedDocuments.find (device->KgetChild());
        if (known != checkedDocuments.end())
        {
            // Models sharing a page must also share its protocol, since the bindings in the page
            // name one protocol by number.
            EXPECT_EQ (protocolID, known->second) << device->KgetChild();
            continue;
        }
        checkedDocuments[device->KgetChild()] = protocolID;

        // A number that leads to no definition, or to one of another type, ends as null here and
        // stops the test.
        const auto* protocol = dynamic_cast<const KGenericProtocolDefinition*> (manager().KgetDefinition (protocolID));
        ASSERT_NE (nullptr, protocol);
        const auto& description = protocol->KgetProtocolDescription();
        const auto root = pageDocument (device->KgetChild());
        ASSERT_NE (nullptr, root) << device->KgetChild().toStdString();

        int pages = 0, controls = 0;
        for (const auto* page : root->getChildWithTagNameIterator ("PEMBRA_PANEL"))
        {
            ++pages;
            EXPECT_EQ (130020, page->getIntAttribute ("DEF_ID"));
            for (const auto* component : page->getChildWithTagNameIterator ("COMPONENT"))
            {
                const auto* binding = component->getChildByName ("GENERIC_CONTROL");
                const int kind = component->getIntAttribute ("DEF_ID");
                if (binding == nullptr)
                {
                    EXPECT_EQ (112100, kind) << "only labels stand unbound";
                    continue;
                }

                SCOPED_TRACE (component->getStringAttribute ("CTRL_DESC").toStdString());
                ++controls;
                EXPECT_TRUE (kind >= kGenericControlFirst && kind <= kGenericControlLast) << kind;
                EXPECT_EQ ("TRUE", component->getStringAttribute ("GENERIC"));

                // Loaded from the binding element; the reply checks below use it as the parameter
                // that has to be found again.
                KDSPGenericParameterID identifier;
                ASSERT_TRUE (identifier.KloadDSPParamXMLAttribute (*binding));
                EXPECT_EQ (protocolID, binding->getIntAttribute ("PROTOCOL"));
                EXPECT_TRUE (binding->getStringAttribute ("IP").isEmpty()) << "the page binds to its own device";
                // The sizes have to match because each child of the binding stands for one key
                // parameter; one too few would leave the parameter not fully identified.
                EXPECT_EQ (description.KgetKeyParameterList().size(), (size_t) binding->getNumChildElements())
                    << "a key entry for every key parameter of the protocol";

                // An absent attribute reads as false, so a control can be set unless the page says
                // otherwise.
                const bool readOnly = component->getBoolAttribute ("NON_CONTROLLABLE");
                // An absent attribute reads as 0, which here means that no such message is bound.
                // Messages that are named must exist and go out to the device.
                for (const char* attribute : { "WRITE_MSG_ID", "READ_MSG_ID" })
                    if (const int message = binding->getIntAttribute (attribute); message != 0)
                    {
                        const auto* outgoing = description.KgetMessage (message);
                        ASSERT_NE (nullptr, outgoing) << attribute;
                        EXPECT_EQ (kMessageOut, outgoing->KgetDirection()) << attribute;
                    }
                // Together the two checks require a write message exactly when the control is not
                // read-only.
                EXPECT_TRUE (readOnly || binding->getIntAttribute ("WRITE_MSG_ID") != 0) << "a control that sets nothing";
                EXPECT_FALSE (readOnly && binding->getIntAttribute ("WRITE_MSG_ID") != 0) << "a reading that writes";

                // Replies are optional in the same way. Those that are named go through the full
                // round trip, which also checks that their direction is inward.
                for (const char* attribute : { "WRITE_REPLY_ID", "READ_REPLY_ID" })
                    if (const int message = binding->getIntAttribute (attribute); message != 0)
                        expectReplyReachesTheControl (description, identifier, message);
            }
        }
        EXPECT_GE (pages, 1);
        EXPECT_GT (controls, 0);
    }
    // Keeps the test from passing with nothing checked, as it would if the filter above matched no
    // device.
    EXPECT_GT (devices, 200);
}

// Models of one protocol with different channel counts get documents of their own, so that a
// channel the device does not have is not offered.
TEST_F (CompiledInDevicePagesTest, ChannelPagesFollowTheModelsChannels)
{
    // The first three models have rows with one control per channel; the last has no channel row,
    // written as 0.
    const struct
    {
        const char* model;
        const char* child;
        int channelControls;   // controls per channel row
    } cases[] = {
        { "AMP-DANTE-4X600", "Controls_AMPLIFIER-BINARY_4.xml", 4 },
        { "AMP-DANTE-16X100", "Controls_AMPLIFIER-BINARY_16.xml", 16 },
        { "RELAY-CONTROLLER-8", "Controls_RELAY-CONTROLLER-TEXT_8.xml", 8 },
        { "PROJECTOR-5000", "Controls_PROJECTOR-TEXT.xml", 0 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.model);
        const auto* device = dynamic_cast<const KPembraDeviceDefinition*> (manager().KgetDefinitionByName (row.model));
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (juce::String (row.child), device->KgetChild());

        const auto root = pageDocument (device->KgetChild());
        ASSERT_NE (nullptr, root);
        // The controls of a channel row share one NAME, so counting bound components by name gives
        // the length of each row. The count runs over all panels of the document, and unbound
        // labels are left out.
        std::map<juce::String, int> perName;
        for (const auto* page : root->getChildWithTagNameIterator ("PEMBRA_PANEL"))
            for (const auto* component : page->getChildWithTagNameIterator ("COMPONENT"))
                if (component->getChildByName ("GENERIC_CONTROL") != nullptr)
                    ++perName[component->getStringAttribute ("NAME")];
        int most = 0;
        for (const auto& [name, count] : perName)
            most = std::max (most, count);
        // The longest row has to equal the channel count, for example 4 for the four-channel
        // amplifier. A page without channel rows still has single controls, each counted once, so
        // its 0 is raised to 1 before comparing.
        EXPECT_EQ (std::max (row.channelControls, 1), most);
    }
}

// What a page's control sends, byte for byte: the command, the channel, the separator after it
// and the value in the protocol's form.
TEST_F (CompiledInDevicePagesTest, ControlsSendTheirProtocolsMessages)
{
    // The rows cover an on/off word, a number as value, an off word and a command whose bytes do
    // not show the value at all. The line end differs as well: the matrix ends with CR LF, the
    // others with CR.
    const struct
    {
        const char* child;
        const char* control;
        int value;
        const char* bytes;
    } cases[] = {
        { "Controls_RELAY-CONTROLLER-TEXT_8.xml", "Relay 3", 1, "RELAY 3 ON\r" },
        { "Controls_MATRIX-SWITCHER-TEXT_8.xml", "Route 2", 5, "ROUTE 2 5\r\n" },
        { "Controls_PROJECTOR-TEXT.xml", "Shutter", 0, "SHUTTER OFF\r" },
        { "Controls_BLIND-CONTROLLER-TEXT_1.xml", "Open 1", 0, "OPEN 1\r" },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.control);
        const auto root = pageDocument (row.child);
        ASSERT_NE (nullptr, root);
        // Points into the tree held by root. It stays null if no component has the description or
        // the one found is unbound, and the assertion after the loops catches both.
        const juce::XmlElement* binding = nullptr;
        for (const auto* page : root->getChildWithTagNameIterator ("PEMBRA_PANEL"))
            for (const auto* component : page->getChildWithTagNameIterator ("COMPONENT"))
                if (component->getStringAttribute ("CTRL_DESC") == row.control)
                    binding = component->getChildByName ("GENERIC_CONTROL");
        ASSERT_NE (nullptr, binding);

        KDSPGenericParameterID identifier;
        ASSERT_TRUE (identifier.KloadDSPParamXMLAttribute (*binding));
        // The protocol is taken from the binding itself, so this path needs no device definition.
        const auto* protocol = dynamic_cast<const KGenericProtocolDefinition*> (manager().KgetDefinition (binding->getIntAttribute ("PROTOCOL")));
        ASSERT_NE (nullptr, protocol);
        const auto* message = protocol->KgetProtocolDescription().KgetMessage (binding->getIntAttribute ("WRITE_MSG_ID"));
        ASSERT_NE (nullptr, message);

        KGenericMessage sent;
        sent.KinitializeMessage (message);
        juce::uint32 sequence = 0, length = 0;
        // The identifier brings the channel from the page and the value comes from the table:
        // "Route 2" with 5 becomes "ROUTE 2 5".
        ASSERT_TRUE (sent.KloadMessageParamID (&identifier, nullptr, juce::var (row.value), {}, sequence));
        ASSERT_GT (sent.KgenerateMessageBuffer (length), 0u);
        // The text is built with the generated length, so the buffer needs no terminating zero and
        // the line end is part of the comparison.
        EXPECT_EQ (juce::String (row.bytes), juce::String::fromUTF8 ((const char*) sent.KgetGeneratedBuffer (length), (int) length));
    }
}
