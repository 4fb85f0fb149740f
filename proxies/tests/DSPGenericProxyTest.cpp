/*
 * Drives generic proxies against a simulated device on loopback and compares the bytes that reach
 * it. An XML definition is filed under a protocol ID, an identifier names that protocol and its
 * two messages, and the proxy, once initialized, turns commands into datagrams. The test proxy
 * queues nothing, so a write takes two calls in order: KupdateNetwork takes the value, then
 * KperformRemoteCommand sends it. Field values come from other proxies, which the shared proxy
 * manager holds. The fixture replaces clock and pause, so pauses are added up instead of waited
 * for.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyObjectRegistration.h"
#include "services/KGenericDSPService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The proxy of a parameter of a device driven by a user-defined protocol: the field
// identifiers of its write message, its writes and reads against a device on loopback, and
// the ways out that send nothing.

namespace
{
    constexpr int kGenericProtocol = 2500000;
    constexpr int kGenericWrite = 100;
    constexpr int kGenericRead = 101;

    /** A proxy field of one byte whose parameter has the given first key entry. */
    juce::String genericProxyField (int id, int keyValue)
    {
        // The key entry is written as two hex digits, so 1 becomes "01". The tests read it back as
        // entry 0 of the field's identifier.
        return "<FIELD ID=\"" + juce::String (id) + "\" IS_PROXY=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\">"
               "<FIELD_PROXY><HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"10\" HARDCODED_VALUE=\""
               + juce::String::toHexString (keyValue).paddedLeft ('0', 2) + "\"/></FIELD_PROXY></FIELD>";
    }

    /** Protocol 2500000 to the port over the transport: write message 10 ("W", three proxy
        fields, the value), read message 11 ("R"). */
    std::unique_ptr<KGenericProtocolDefinition> genericProtocol (int port, int transport)
    {
        // Each field of message 10 is one byte wide except where bytes are fixed, so a write is
        // six bytes: 57 hex ("W"), the three proxy values, the written value, and 0D.
        const juce::String xml =
            "<DEFINITION ID=\"" + juce::String (kGenericProtocol) + "\" NAME=\"Mixer\" MANUFACTURER=\"Acme\" REMOTE_PORT=\""
            + juce::String (port) + "\" TRANSPORT=\"" + juce::String (transport) + "\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
            "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"10\" NAME=\"Channel\"/>"
            "<MSG ID=\"10\" NAME=\"Write\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"57\"/>"
            + genericProxyField (1, 1) + genericProxyField (2, 2) + genericProxyField (3, 3)
            + "<FIELD ID=\"4\" IS_VALUE=\"TRUE\" WIDTH=\"1\" FIELD_D_TYPE=\"10\"/>"
              "<FIELD ID=\"5\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"0D\"/></MSG>"
              "<MSG ID=\"11\" NAME=\"Read\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"52 0D\"/></MSG>"
              "</DEFINITION>";
        auto definition = std::make_unique<KGenericProtocolDefinition>();
        const auto element = juce::parseXML (xml);
        EXPECT_NE (nullptr, element);
        // If the XML does not parse, the failure is recorded and an unloaded definition is
        // returned, so the caller gets an object in either case.
        if (element != nullptr)
            definition->KloadXML (element.get());
        return definition;
    }

    // The default message IDs match those in genericProtocol. The key entry is 0, while the proxy
    // fields use 1 to 3, so this parameter never shares a key with one of its own fields.
    std::unique_ptr<KDSPGenericParameterID> genericParameter (int protocol, int writeMessage = 10, int readMessage = 11)
    {
        auto identifier = std::make_unique<KDSPGenericParameterID>();
        const auto element = juce::parseXML ("<GENERIC_CONTROL IP=\"127.0.0.1\" PROTOCOL=\"" + juce::String (protocol)
                                             + "\" WRITE_MSG_ID=\"" + juce::String (writeMessage) + "\" READ_MSG_ID=\""
                                             + juce::String (readMessage) + "\"/>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
            identifier->KloadDSPParamXMLAttribute (*element);
        identifier->KaddUInt8 (0);
        // Comes last, after the protocol, the messages and the key entry are set, because the key
        // has to stand for the finished identifier.
        identifier->KupdateParameterKey();
        return identifier;
    }

    /** A proxy whose commands the test runs on its own thread. */
    class GenericTestProxy : public KDSPGenericProxy
    {
    public:
        GenericTestProxy() { KobjectInitialize(); }

    protected:
        // Reports success but queues nothing. A test has to call KperformRemoteCommand itself,
        // which makes the moment of sending and the pause total predictable.
        bool kqueueDSPCommand (int) override { return true; }
    };

    // Takes the length from the block, so a zero byte in a datagram would not cut the text short.
    std::string genericText (const juce::MemoryBlock& bytes) { return { static_cast<const char*> (bytes.getData()), bytes.getSize() }; }

    class DSPGenericProxyTest : public ::testing::Test
    {
    protected:
        DSPGenericProxyTest()
        {
            // Members are built before this body runs, so restoreGeneric already exists when the
            // real proxy classes are registered.
            KObjectFactory::KregisterProxyObjects();
            // The clock stands still at 0 and a pause only adds to the total. The second lambda
            // holds this fixture's address, so the timing has to be put back before the fixture is
            // gone.
            KDSPProxy::KsetTiming ({ [] { return (juce::int64) 0; }, [this] (int ms) { pauses += ms; } });
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
        }

        ~DSPGenericProxyTest() override
        {
            // The order mirrors the setup: clients stop before their network context is swapped
            // back. The body runs before the members are destroyed, so the loopback network and
            // the device still exist here.
            service.KstopClients();
            service.KsetNetworkContext (savedContext);
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
            KDSPProxy::KsetTiming (KDSPProxyTiming::KgetSystemTiming());
        }

        /** Files the protocol with the definition libraries for this test. */
        void useProtocol (int transport)
        {
            // release() gives up the ownership of the definition with the call. A failed assertion
            // leaves only this helper, and the test body goes on.
            ASSERT_TRUE (KDefinitionLibraryManager::KgetInstance().KreplaceDefinition (
                kGenericProtocol, genericProtocol (device.KgetUdpPort(), transport).release()));
        }

        /** The proxy the manager holds for a field's parameter, made when missing. */
        KDSPProxy* fieldProxy (const KDSPGenericProxy& proxy, int index)
        {
            // The index is not checked, so it must be 0 to 2, and the proxy must have fields: for
            // a Lua driver the list is null.
            auto* identifier = proxy.KgetFieldIdentifiers()->getUnchecked (index);
            return KDSPProxyManager::KgetInstance()->KgetDSPProxy (identifier->KgetDevicePhysicalID(), identifier);
        }

        // Members are built in this order and destroyed in reverse, so the process state reset
        // goes last. savedContext must stay below service, whose context it reads.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScopedConstructor restoreGeneric { "KDSPGenericProxy", {} };
        KGenericDSPService& service = KGenericDSPService::KgetInstance();
        const KNetworkContext savedContext = service.KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KTest::KRawThirdPartyDeviceSimulator device;
        // Sum of the pauses asked for through the timing hook, in milliseconds.
        int pauses = 0;
    };
}

TEST_F (DSPGenericProxyTest, EveryProxyFieldOfTheWriteMessageNamesAParameter)
{
    useProtocol (1);
    const auto identifier = genericParameter (kGenericProtocol);
    GenericTestProxy proxy;
    proxy.KinitializeDSPProxyObject (identifier.get());

    EXPECT_EQ (kGenericProtocol, proxy.KgetProtocolID());
    EXPECT_NE (nullptr, proxy.KgetProtocolDescription());
    EXPECT_TRUE (proxy.KhasValueReceived());
    ASSERT_NE (nullptr, proxy.KgetFieldIdentifiers());
    ASSERT_EQ (3, proxy.KgetFieldIdentifiers()->size());
    ASSERT_EQ (3, proxy.KgetFieldValues()->size());

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto* field = proxy.KgetFieldIdentifiers()->getUnchecked (i);
        juce::uint8 entry = 0;
        ASSERT_TRUE (field->KgetUInt8 (0, entry));
        // Fields are counted from 0 but their key entries from 1, so field 0 has entry 1 and field
        // 2 has entry 3.
        EXPECT_EQ (i + 1, (int) entry);
        EXPECT_EQ ("127.0.0.1", field->KgetIPText());
        EXPECT_NE (identifier->KgetParameterKey(), field->KgetParameterKey());
        // The values are as many as the fields but stay void until something fills them;
        // initializing the proxy does not.
        EXPECT_TRUE (proxy.KgetFieldValues()->getReference (i).isVoid());
    }

    // A Lua driver has no fields and is not read.
    const auto lua = genericParameter (4500000);
    GenericTestProxy driver;
    driver.KinitializeDSPProxyObject (lua.get());
    EXPECT_EQ (nullptr, driver.KgetFieldIdentifiers());
    EXPECT_EQ (nullptr, driver.KgetProtocolDescription());
    EXPECT_TRUE (driver.KhasValueReceived());
    // The command reports true although nothing is read. The refusal shows only as the log line
    // checked next.
    EXPECT_TRUE (driver.KperformRemoteCommand (kGenericRead, {}));
    EXPECT_EQ (1, log.KcountLines ("KDSPGenericProxy->kDSPRead: Does not support DSP read for Lua Driver parameters"));
}

TEST_F (DSPGenericProxyTest, AWriteCarriesTheFieldsParametersAndTheValue)
{
    useProtocol (1);
    const auto identifier = genericParameter (kGenericProtocol);
    GenericTestProxy proxy;
    proxy.KinitializeDSPProxyObject (identifier.get());
    for (int i = 0; i < 3; ++i)
    {
        auto* field = fieldProxy (proxy, i);
        ASSERT_NE (nullptr, field);
        // Plays a report from the device, giving the three field parameters the values 0x20, 0x21
        // and 0x22. The write must find these same proxies in the manager.
        field->KsetValueFromNetwork (0x20 + i);
    }

    ASSERT_TRUE (proxy.KupdateNetwork (7, false));
    EXPECT_TRUE (proxy.KperformRemoteCommand (kGenericWrite, {}));
    auto datagram = device.KreceiveDatagram (2000);
    ASSERT_TRUE (datagram.has_value());
    EXPECT_EQ (std::string ("W\x20\x21\x22\x07\r"), genericText (datagram->data));
    // A write that was sent asks for 200 ms of pause. The hook adds it up, so the test does not
    // wait.
    EXPECT_EQ (200, pauses);

    // A field whose proxy cannot be made keeps its last value; the write still goes out.
    {
        // Until the end of this block the factory returns null for the class, so a field proxy
        // that is gone cannot be replaced.
        KTest::KScopedConstructor failing { "KDSPGenericProxy", [] (void*) { return std::unique_ptr<KBaseObject>(); } };
        auto* kept = proxy.KgetFieldIdentifiers()->getUnchecked (2);
        // The reference carries the third field's proxy through the release pass below. Without it
        // all three would be deleted.
        KDSPProxyManager::KgetInstance()->KfindDSPProxy (kept->KgetDevicePhysicalID(), kept)->KaddReference();
        // The release pass deletes the two others, which nobody holds; they cannot be made again.
        KDSPProxyManager::KgetInstance()->KnetworkTimerCallback();
        fieldProxy (proxy, 2)->KsetValueFromNetwork (0x30);

        ASSERT_TRUE (proxy.KupdateNetwork (8, false));
        EXPECT_TRUE (proxy.KperformRemoteCommand (kGenericWrite, {}));
        datagram = device.KreceiveDatagram (2000);
        ASSERT_TRUE (datagram.has_value());
        // Fields one and two repeat 0x20 and 0x21 from the first write, the third takes the new
        // 0x30 from its living proxy, and 8 is the written value.
        EXPECT_EQ (std::string ("W\x20\x21\x30\x08\r"), genericText (datagram->data));
        // One line for each of the two fields whose proxy is gone.
        EXPECT_EQ (2, log.KcountLines ("Cannot obtain dynamic DSP Proxy for the following proxy object"));
        // Gives back the reference taken above.
        KDSPProxyManager::KgetInstance()->KfindDSPProxy (kept->KgetDevicePhysicalID(), kept)->KremoveReference();
    }
}

TEST_F (DSPGenericProxyTest, AReadSendsTheReadMessage)
{
    useProtocol (1);
    const auto identifier = genericParameter (kGenericProtocol);
    GenericTestProxy proxy;
    proxy.KinitializeDSPProxyObject (identifier.get());
    EXPECT_TRUE (proxy.KperformRemoteCommand (kGenericRead, {}));
    const auto datagram = device.KreceiveDatagram (2000);
    ASSERT_TRUE (datagram.has_value());
    EXPECT_EQ ("R\r", genericText (datagram->data));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // Without a read message there is nothing to read.
    const auto writeOnly = genericParameter (kGenericProtocol, 10, 0);
    GenericTestProxy quiet;
    quiet.KinitializeDSPProxyObject (writeOnly.get());
    EXPECT_TRUE (quiet.KperformRemoteCommand (kGenericRead, {}));
    // Silence can only be shown by waiting the full time, hence 100 here against 2000 where a
    // datagram is expected.
    EXPECT_FALSE (device.KreceiveDatagram (100).has_value());
}

TEST_F (DSPGenericProxyTest, WritesThatSendNothingEndWithoutThePauseAndLetDeviceValuesIn)
{
    // Transport 7 matters to the first case only; the other two use protocol IDs under which this
    // fixture files nothing.
    useProtocol (7);
    const struct
    {
        const char* name;
        int protocol;
    } cases[] = {
        { "a transport neither TCP nor UDP", kGenericProtocol },
        { "a Lua driver without a processor", 4500000 },
        { "a protocol ID outside both ranges", 7000000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The total belongs to the fixture, so it starts again for each case. A write that was
        // sent would leave 200 here.
        pauses = 0;
        const auto identifier = genericParameter (c.protocol);
        GenericTestProxy proxy;
        proxy.KinitializeDSPProxyObject (identifier.get());
        ASSERT_TRUE (proxy.KupdateNetwork (5, false));
        EXPECT_TRUE (proxy.KperformRemoteCommand (kGenericWrite, {}));
        EXPECT_EQ (0, pauses);
        // The proxy took 5 for the write. That the device's 9 then replaces it shows that the
        // unsent write no longer holds device values back.
        proxy.KsetValueFromNetwork (9);
        EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (9)) << "the transfer ended";
    }
    EXPECT_FALSE (device.KreceiveDatagram (100).has_value());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // A generic protocol ID without a definition is refused before the value is taken.
    const auto missing = genericParameter (2000999);
    GenericTestProxy orphan;
    orphan.KinitializeDSPProxyObject (missing.get());
    ASSERT_TRUE (orphan.KupdateNetwork (5, false));
    EXPECT_TRUE (orphan.KperformRemoteCommand (kGenericWrite, {}));
    EXPECT_TRUE (orphan.KperformRemoteCommand (kGenericRead, {}));
    // KupdateNetwork and both commands report true, so the refusal is visible in the log alone.
    // The count covers the write's line; what the read logs is not checked.
    EXPECT_EQ (1, log.KcountLines ("KDSPGenericProxy->kDSPWrite: Invalid protocol."));
}
