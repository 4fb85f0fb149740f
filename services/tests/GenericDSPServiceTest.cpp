/*
 * Drives the process-wide KGenericDSPService against device simulators on loopback and checks what
 * it sends, reports and keeps. A protocol goes from an XML definition to a
 * KGenericProtocolDescription, which is registered under an address; registration may start a
 * reply server and send the start-up message, and the service thread then does the polling.
 * Answers come back through KprocessGenericMessage to the listeners, which the second fixture
 * observes with a recorder. Both fixtures share the one service instance, so they set a test
 * network context before starting the clients and stop everything before putting the old context
 * back. Registered descriptions are kept by address and have to outlive the service's threads.
 */
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "net/KTCPGenericClient.h"
#include "services/KGenericDSPService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KGenericProtocolDeviceSimulator.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <memory>
#include <thread>

// Generic-protocol devices registered with the service: their start-up messages, periodic
// polling against a device on loopback, and the tables that registration keeps.

namespace
{
    /** A protocol description read from its definition element. */
    std::unique_ptr<KGenericProtocolDescription> genericLoadedProtocol (const juce::String& xml)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. On XML that does not parse, the test is marked failed and the caller
        // still gets a non-null, unloaded description.
        auto description = std::make_unique<KGenericProtocolDescription>();
        const auto element = KTest::KparseXML (xml);
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
            description->KloadXML (*element);
        return description;
    }

    /** A protocol whose messages end with CR: "HI" as the start-up message and "P" polled
        every 200 ms, on the given TCP port (transport 0) or UDP (1). */
    std::unique_ptr<KGenericProtocolDescription> genericServiceProtocol (int port, int transport = 0, const char* poll = "50 0D",
                                                                         const juce::String& serverAttributes = {})
    {
        // The definition carries the periodic list for both transports, so the same text serves
        // TCP and UDP and the TRANSPORT attribute picks the one in use. The start-up message is
        // declared for TCP alone, which is why the UDP tests expect "P" as the first datagram.
        // Extra server attributes go inside the opening tag, before its closing bracket.
        return genericLoadedProtocol (
            "<DEFINITION ID=\"2000200\" NAME=\"Poller\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (port)
            + "\" TRANSPORT=\"" + juce::String (transport) + "\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" " + serverAttributes + ">"
            "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Hall\"/>"
            "<MSG ID=\"1\" NAME=\"Hello\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"3\" FIELD_D_TYPE=\"0\" DEFINED_V=\"48 49 0D\"/></MSG>"
            "<MSG ID=\"2\" NAME=\"Poll\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"" + juce::String (poll) + "\"/></MSG>"
            "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\"/></TCP_START_MESSAGE>"
            "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></TCP_PERIODIC_MESSAGE>"
            "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></UDP_PERIODIC_MESSAGE>"
            "</DEFINITION>");
    }

    /** A protocol polled with "P" then "Q", with a ten-minute gap after "P": the service
        thread holds its list through the gap. */
    std::unique_ptr<KGenericProtocolDescription> genericSlowProtocol (int port)
    {
        // The gap of 600000 ms stands on the first message, so "Q" would leave ten minutes after
        // "P", although both have a period of 200 ms. There is no start-up message: the first
        // request a device sees is "P".
        return genericLoadedProtocol (
            "<DEFINITION ID=\"2000204\" NAME=\"Slow\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (port)
            + "\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
            "<MSG ID=\"2\" NAME=\"First\" IN_OUT=\"0\"><FIELD WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"50 0D\"/></MSG>"
            "<MSG ID=\"3\" NAME=\"Second\" IN_OUT=\"0\"><FIELD WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"51 0D\"/></MSG>"
            "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\" MSG_SEND_GAP=\"600000\"/>"
            "<OUT_MESSAGE MESSAGE_ID=\"3\" PERIODIC_TIME=\"200\"/></TCP_PERIODIC_MESSAGE>"
            "</DEFINITION>");
    }

    int genericServiceCount (const std::vector<std::string>& requests, const std::string& text)
    {
        // Compares whole requests, including the closing CR, so "P" without its stop byte would
        // not be counted. The cast keeps comparisons with int literals free of mixed signedness.
        return (int) std::count (requests.begin(), requests.end(), text);
    }

    // Runs registration and polling against a raw simulator, without a listener. The destructor
    // body runs before the members are destroyed, so the service has stopped by the time the
    // description, the device and the network go, even when an ASSERT ended the test early.
    class GenericDSPServiceTest : public ::testing::Test
    {
    protected:
        GenericDSPServiceTest()
        {
            // The context goes in before the clients start, so that they start on the test
            // network. The old context is already saved here, since member initialisers run before
            // the constructor body.
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
        }

        ~GenericDSPServiceTest() override
        {
            // The registrations, the thread and the clients end first, and the saved context comes
            // back last, so that nothing started by the test goes on under the restored settings.
            // The next test gets the same service instance.
            service.KstopAllGenericProtocolProcessing();
            service.KstopServiceThread();
            service.KstopClients();
            service.KsetNetworkContext (savedContext);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        // Declared ahead of savedContext, whose initialiser reads from it: members are initialised
        // in the order of their declaration.
        KGenericDSPService& service = KGenericDSPService::KgetInstance();
        const KNetworkContext savedContext = service.KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KTest::KRawThirdPartyDeviceSimulator device;
        // The service keeps the registered description's address, as the console's definition
        // library keeps its descriptions: it goes only after the service's threads have ended.
        std::unique_ptr<KGenericProtocolDescription> description;
    };
}

TEST_F (GenericDSPServiceTest, SendsTheStartUpMessageOnceAndPollsTheDevice)
{
    // Held in the fixture rather than in a local, because the service thread goes on using the
    // pointer until the destructor or the test stops it.
    description = genericServiceProtocol (device.KgetTcpPort());
    // A marker text: if registration wrote to the message on success, the later comparison with
    // "untouched" would fail.
    juce::String message ("untouched");
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    // The service thread has not been started yet, so this request can come from the registration
    // call alone. That separates the start-up message from the polling that follows.
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("HI\r", device.KgetRequests().front());

    // The same description again changes nothing and sends no second start-up message.
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    EXPECT_EQ ("untouched", message);

    service.KstartServiceThread();
    // Four requests are one "HI" and at least three polls, enough to show that the poll repeats.
    ASSERT_TRUE (device.KwaitForRequests (4));
    // One snapshot serves both counts. Polling goes on meanwhile, and two separate reads could
    // differ in length.
    const auto requests = device.KgetRequests();
    EXPECT_EQ (1, genericServiceCount (requests, "HI\r"));
    // The two counts together cover the whole list: with 4 requests, 1 is "HI" and the other 3
    // must be "P". A request with any other text would break the sum.
    EXPECT_EQ ((int) requests.size() - 1, genericServiceCount (requests, "P\r"));
    EXPECT_EQ (1, device.KgetAcceptedCount()) << "the polls use the kept connection";

    // Once stopped, the polling ends and the lists go.
    service.KstopAllGenericProtocolProcessing();
    // The request count is taken after the thread has stopped, so a poll sent just before the stop
    // is less likely to be mistaken for a later one.
    service.KstopServiceThread();
    const auto polled = device.KgetRequests().size();
    // 450 ms covers two polling periods of 200 ms, so a thread that still polled would show up in
    // the count.
    std::this_thread::sleep_for (std::chrono::milliseconds (450));
    EXPECT_EQ (polled, device.KgetRequests().size());
    EXPECT_EQ (0, service.KgetMessageListCount());
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());
}

TEST_F (GenericDSPServiceTest, KeepsOneTCPProtocolPerAddress)
{
    const auto first = genericServiceProtocol (device.KgetTcpPort());
    // Both descriptions come from the same XML and have equal content. The refusal below therefore
    // shows that equal content does not count as registering the same protocol again, unlike
    // passing the same object twice.
    const auto other = genericServiceProtocol (device.KgetTcpPort());
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", first.get(), nullptr, message));

    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", other.get(), nullptr, message));
    // The message for the user names the address without its port, while the log line below gives
    // address and port.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (236) + "127.0.0.1", message);
    EXPECT_TRUE (log.Kcontains ("*** multiple TCP protocol registered to same IP address:127.0.0.1:" + juce::String (device.KgetTcpPort())));

    // A refused registration must neither replace the existing row nor add a second one.
    const auto rows = service.KgetRegisteredProtocols();
    ASSERT_EQ (1u, rows.size());
    EXPECT_EQ (first.get(), rows[0].description) << "the first registration stays";
}

TEST_F (GenericDSPServiceTest, KeysDevicesByTheirFullAddressText)
{
    // Each IP and port is a device of its own; a UDP protocol is keyed by its REMOTE_PORT.
    struct Case { const char* name; juce::String ip; int port; };
    const Case cases[] = {
        { "first", "127.0.0.1", 5000 },
        { "another port", "127.0.0.1", 5001 },
        { "an address that starts like the first", "127.0.0.11", 5000 },
    };
    // Holds pointers rather than the descriptions themselves, so the addresses given to the
    // service stay valid when the vector grows.
    std::vector<std::unique_ptr<KGenericProtocolDescription>> descriptions;
    juce::StringArray expected;
    juce::String message;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        descriptions.push_back (genericServiceProtocol (c.port, 1));
        ASSERT_TRUE (service.KregisterGenericProtocolProcessing (c.ip, descriptions.back().get(), nullptr, message));
        expected.add (c.ip + ":" + juce::String (c.port));
    }

    juce::StringArray keys;
    for (const auto& row : service.KgetRegisteredProtocols())
    {
        // Transport 1 is UDP, as set in the definition. It is checked on each row because the key
        // text does not show the transport.
        EXPECT_EQ (1, row.transport);
        keys.add (row.key);
    }
    // The order of the rows is not part of what is tested, so both lists are sorted the same way,
    // with case respected, before they are compared.
    keys.sort (false);
    expected.sort (false);
    EXPECT_EQ (expected, keys);
}

TEST_F (GenericDSPServiceTest, ReportsAStartUpMessageThatCannotBeSent)
{
    // A port nobody listens on: the device is gone.
    int closedPort = 0;
    {
        // The simulator lives just long enough to be given a free port. When the block ends its
        // sockets are closed, and a connection to that port finds no listener.
        KTest::KRawThirdPartyDeviceSimulator gone;
        closedPort = gone.KgetTcpPort();
    }
    description = genericServiceProtocol (closedPort);
    juce::String message;
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    const auto key = "127.0.0.1:" + juce::String (closedPort);
    // Text 237 comes before the key and text 238 after it, so the user sees which address and port
    // failed.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (237) + key + KUtility::KgetLocalizedMessageText (238), message);
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService->KregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping"));

    // What was registered before the failure stays.
    ASSERT_EQ (1u, service.KgetRegisteredProtocols().size());
    // A caller that gets false here must not assume that nothing was registered: the device is in
    // the table under its full key. A reply server that cannot start is different and leaves no
    // row.
    EXPECT_EQ (key, service.KgetRegisteredProtocols()[0].key);
}

TEST_F (GenericDSPServiceTest, PollsAUDPDevice)
{
    // The definition's REMOTE_PORT is the simulator's UDP port, so the polls go to the socket that
    // the loop below reads.
    description = genericServiceProtocol (device.KgetUdpPort(), 1);
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    service.KstartServiceThread();

    // Two datagrams show that the poll repeats. The first is already "P", since the definition has
    // no UDP start-up message.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto datagram = device.KreceiveDatagram (3000);
        ASSERT_TRUE (datagram.has_value());
        // The text is built from pointer and size because datagram data has no terminating zero.
        EXPECT_EQ ("P\r", std::string (static_cast<const char*> (datagram->data.getData()), datagram->data.getSize()));
    }
}

TEST_F (GenericDSPServiceTest, KeepsACopyOfTheDeviceDataAndRefusesAMissingDescription)
{
    description = genericServiceProtocol (5000, 1);
    KDeviceGenericParameterID data;
    data.KaddString ("Hall");
    juce::MemoryOutputStream dataXml;
    // Written out before registration and before the later change, so it records the state that
    // the service's copy has to keep.
    ASSERT_TRUE (data.KwriteDevAttrXML (dataXml));

    juce::String message ("untouched");
    // A missing description is refused even though device data is given. No row is added, and the
    // message stays as it was, as the last check of the test confirms.
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("10.0.0.5", nullptr, &data, message));
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());

    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("10.0.0.5", description.get(), &data, message));
    data.KsetString (0, "Foyer"); // the copy does not follow later changes

    const auto rows = service.KgetRegisteredProtocols();
    ASSERT_EQ (1u, rows.size());
    EXPECT_TRUE (rows[0].hasDeviceData);
    // The row still holds "Hall" although the caller's object says "Foyer" by now, so the caller
    // may change or reuse its data once registration has returned.
    EXPECT_EQ (dataXml.toString(), rows[0].deviceDataXml);
    EXPECT_EQ ("untouched", message);
}

TEST_F (GenericDSPServiceTest, StartsOneReplyServerPerDevice)
{
    // The definition asks for a server without naming a port, so the port is picked when the
    // server is bound and has to be asked for afterwards.
    description = genericServiceProtocol (5000, 1, "50 0D", "NEED_UDP_SERVER=\"TRUE\"");
    juce::var bound;
    ASSERT_TRUE (service.kstartUDPServer ("127.0.0.1", description.get(), bound));
    // Any positive port will do, as the number is not known beforehand. The value comes back
    // through the juce::var argument.
    EXPECT_GT ((int) bound, 0);
    // The lookup is made with 0 and not with the number of the bound port. The same 0 ends the log
    // line of the refused second start below.
    EXPECT_EQ ((int) bound, service.KgetUDPServerPort ("127.0.0.1", 0));

    juce::var second;
    // Starting a server directly for a device that has one is an error, whereas registration finds
    // the existing server and succeeds. Code that changes one of the two paths has to keep the
    // other as it is.
    EXPECT_FALSE (service.kstartUDPServer ("127.0.0.1", description.get(), second));
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService::kstartUDPServer: *** UDP port already used0"));

    // Registering reuses the device's server rather than failing on it.
    juce::String message;
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    EXPECT_EQ ((int) bound, service.KgetUDPServerPort ("127.0.0.1", 0));

    service.KstopAllGenericProtocolProcessing();
    // After the stop, 0 means that no server is left for the device.
    EXPECT_EQ (0, service.KgetUDPServerPort ("127.0.0.1", 0));
}

TEST_F (GenericDSPServiceTest, PollsFromTheReplyServerWhenTheProtocolNamesNoPorts)
{
    description = genericServiceProtocol (device.KgetUdpPort(), 1, "50 0D", "NEED_UDP_SERVER=\"TRUE\"");
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    // Registration has started the server by itself; no direct call to kstartUDPServer is needed.
    const int serverPort = service.KgetUDPServerPort ("127.0.0.1", 0);
    ASSERT_GT (serverPort, 0);
    service.KstartServiceThread();

    const auto datagram = device.KreceiveDatagram (3000);
    ASSERT_TRUE (datagram.has_value());
    // A device usually answers to the port a datagram came from. If the poll left from another
    // socket, the answer would miss the server that listens for it.
    EXPECT_EQ (serverPort, datagram->sourcePort) << "replies must come back to the device's server";
}

TEST_F (GenericDSPServiceTest, ReportsAReplyServerThatCannotStart)
{
    // The device simulator holds the port already.
    description = genericServiceProtocol (5000, 1, "50 0D",
                                                     "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"" + juce::String (device.KgetUdpPort()) + "\"");
    juce::String message;
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    // The message names the port of the reply server that could not be opened, not the device's
    // remote port 5000.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (239) + "127.0.0.1:" + juce::String (device.KgetUdpPort()), message);
    // The reply server comes before the table entry: if it cannot start, the device is not
    // registered at all.
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());
}

// Values that devices send back, and the parameter messages the proxies send.

namespace
{
    /** What a DSP listener was told: the zone text of key slot 0, the sender and the value. */
    struct GenericReport
    {
        // The values are copied out while the callback runs, so a report can be read later without
        // holding on to the parameter the service passed in.
        juce::String zone;
        juce::String ip;
        juce::var value;
        bool create = true;
        juce::uint64 key = 0;
    };

    // Records what the service reports and can hold the reporting thread inside the callback on
    // request. Callbacks may arrive on the service's threads while the test reads, so the list is
    // guarded by the mutex, and the hold is taken outside that lock.
    class GenericReportRecorder : public KGenericDSPServiceListener
    {
    public:
        void KDSPGenericDataUpdated (const KDSPGenericParameterID* parameter, const juce::var& value, bool create) override
        {
            GenericReport report;
            if (parameter != nullptr)
            {
                parameter->KgetString (0, report.zone);
                report.ip = parameter->KgetIPText();
                // The callback hands over a const pointer, and the key is read through a
                // const_cast. A null parameter leaves zone, address and key at their defaults, but
                // the report is still recorded.
                report.key = const_cast<KDSPGenericParameterID*> (parameter)->KgetParameterKey();
            }
            report.value = value;
            report.create = create;
            {
                // The guard ends with this inner block, before the wait below. Were it kept, Kget
                // would block for as long as the callback is held.
                const std::lock_guard<std::mutex> guard (mutex);
                reports.push_back (report);
            }
            // The exchange reads and clears the flag in one step, so a single callback takes the
            // hold even if two threads report at once. Later reports pass straight through.
            if (holdFirst.exchange (false))
            {
                held.signal();
                // The wait ends after 20 seconds at the latest, so a test that never signals the
                // release cannot hang the thread for good.
                release.wait (20000);
            }
        }

        // Returns a copy, so a caller can go through the reports while other threads add more.
        std::vector<GenericReport> Kget() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return reports;
        }

        // Waits for at least this many reports. With polling active more may have arrived by the
        // time it returns, so exact counts are for tests that do not poll.
        bool KwaitFor (size_t count, int timeoutMs = 10000) const
        {
            return KTest::KwaitUntil ([&] { return Kget().size() >= count; }, timeoutMs);
        }

        /** The first report blocks its thread until released. */
        std::atomic<bool> holdFirst { false };
        // Signalled once the first report is inside the callback; the test waits for it before it
        // acts on the busy list.
        juce::WaitableEvent held;
        juce::WaitableEvent release;

    private:
        // Mutable, because the const readers have to lock it too.
        mutable std::mutex mutex;
        std::vector<GenericReport> reports;
    };

    /** A protocol with a "Zone" text key whose device answers "V<zone>,<value>" CR; "P" CR
        polls it, "S<zone>,<value>" CR sets a value and "R<zone>" CR reads one. */
    std::unique_ptr<KGenericProtocolDescription> genericValueProtocol (int port, int transport, const juce::String& attributes = {})
    {
        // KEY_FIELDS and VALUE_FIELD count the fields of message 3 from 0. For "VFoyer,42" CR,
        // field 0 is the "V" that must match, field 1 reads up to the comma and gives the zone
        // "Foyer", and field 2 reads up to the CR and gives 42. Messages 4 and 5 build their text
        // the other way round, taking the zone from key slot 0.
        return genericLoadedProtocol (
            "<DEFINITION ID=\"2000201\" NAME=\"Levels\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (port)
            + "\" TRANSPORT=\"" + juce::String (transport) + "\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" PROCESS_MESSAGE_ID_LIST=\"3\" "
            + attributes + ">"
            "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Hall\"/>"
            "<MSG ID=\"2\" NAME=\"Poll\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"50 0D\"/></MSG>"
            "<MSG ID=\"3\" NAME=\"Level\" IN_OUT=\"1\">"
            "<FIELD WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"56\" VALIDATE=\"TRUE\"/>"
            "<FIELD TERM_BYTE=\"2C\" READ_TERM=\"TRUE\" FIELD_D_TYPE=\"30\"/>"
            "<FIELD TERM_BYTE=\"0D\" READ_TERM=\"TRUE\" FIELD_D_TYPE=\"35\"/>"
            "<PROCESS_PROXY KEY_FIELDS=\"1\" VALUE_FIELD=\"2\"/></MSG>"
            "<MSG ID=\"4\" NAME=\"Set\" IN_OUT=\"0\">"
            "<FIELD WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"53\"/>"
            "<FIELD IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"2C\" FIELD_D_TYPE=\"30\"/>"
            "<FIELD IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"35\"/><FIELD WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"0D\"/></MSG>"
            "<MSG ID=\"5\" NAME=\"Read\" IN_OUT=\"0\">"
            "<FIELD WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"52\"/>"
            "<FIELD IS_KEY=\"TRUE\" PARAM_NUM=\"0\" WRITE_TERM=\"TRUE\" TERM_BYTE=\"0D\" FIELD_D_TYPE=\"30\"/></MSG>"
            "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></TCP_PERIODIC_MESSAGE>"
            "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></UDP_PERIODIC_MESSAGE>"
            "</DEFINITION>");
    }

    /** A protocol that packs its values, on UDP with a reply server: a binary key slot 0 and
        four byte slots. */
    std::unique_ptr<KGenericProtocolDescription> genericPackedProtocol (int port)
    {
        // No MSG element and no periodic list are declared, so the service polls nothing here, and
        // a value can come in packed form alone. The name slot's default has four bytes, which is
        // also the length of the name used in the test.
        return genericLoadedProtocol (
            "<DEFINITION ID=\"2000202\" NAME=\"Packed\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (port)
            + "\" TRANSPORT=\"1\" FRAME_TYPE=\"4\" NEED_UDP_SERVER=\"TRUE\" GZ_SPECIAL_HANDLE=\"TRUE\">"
            "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Name\" DEFAULT=\"00 00 00 00\"/>"
            "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"A\" DEFAULT=\"0\"/>"
            "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"2\" NAME=\"B\" DEFAULT=\"0\"/>"
            "<KEY_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"2\" NAME=\"C\" DEFAULT=\"0\"/>"
            "<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"D\" DEFAULT=\"0\"/>"
            "</DEFINITION>");
    }

    /** A parameter of the value protocol's device at 127.0.0.1 in the zone. */
    std::unique_ptr<KDSPGenericParameterID> genericZoneParameter (const KGenericProtocolDescription& description, const juce::String& zone)
    {
        // The description lays out the slots first, then zone and address are filled in. The key
        // is updated last, after the parts that identify the parameter are in place, because the
        // tests compare it with the key in a report.
        auto parameter = std::make_unique<KDSPGenericParameterID>();
        description.KfillParameterID (parameter.get());
        parameter->KsetFieldString (0, zone);
        parameter->KsetIPText ("127.0.0.1");
        parameter->KupdateParameterKey();
        return parameter;
    }

    // Adds a listener and a simulator with scripted replies, so tests can follow a value from the
    // device to the report. Messages can also be handed straight to the service, without a socket.
    // The listener and the descriptions belong to the fixture, so the service has to let go of
    // them before the fixture ends.
    class GenericDSPServiceValuesTest : public ::testing::Test
    {
    protected:
        GenericDSPServiceValuesTest()
        {
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
            // Clears a stop request that may be left on the shared service instance. Several tests
            // here receive or send without ever starting the service thread.
            service.KsetStopRequest (false);
            service.KaddDSPServiceListener (&recorder);
        }

        ~GenericDSPServiceValuesTest() override
        {
            // Comes first because a held callback keeps its thread for up to 20 seconds, and the
            // stops that follow would run into that wait.
            recorder.release.signal();
            service.KstopAllGenericProtocolProcessing();
            service.KstopServiceThread();
            service.KstopClients();
            // Removed after the thread and the clients have stopped, and before the recorder is
            // destroyed as a member of the fixture.
            service.KremoveDSPServiceListener (&recorder);
            service.KsetNetworkContext (savedContext);
        }

        // The service keeps the descriptions it was given: they must outlive its threads,
        // which the destructor stops, as the definition library's outlive the console's.
        KGenericProtocolDescription* Kown (std::unique_ptr<KGenericProtocolDescription> description)
        {
            // The vector owns the description through a pointer, so the returned address stays
            // valid when later calls make the vector grow.
            owned.push_back (std::move (description));
            return owned.back().get();
        }

        void Kreceive (int transport, int port, const std::string& bytes)
        {
            service.KprocessGenericMessage (transport, "127.0.0.1", port, reinterpret_cast<const juce::uint8*> (bytes.data()), (int) bytes.size());
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KGenericDSPService& service = KGenericDSPService::KgetInstance();
        const KNetworkContext savedContext = service.KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KTest::KGenericProtocolDeviceSimulator device;
        GenericReportRecorder recorder;
        std::vector<std::unique_ptr<KGenericProtocolDescription>> owned;
    };
}

TEST_F (GenericDSPServiceValuesTest, ReportsThePolledDevicesAnswersOverTCP)
{
    // The reply is set before registration, so that even the first poll is answered.
    device.KsetReply ("P\r", "VFoyer,42\r");
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    service.KstartServiceThread();

    ASSERT_TRUE (recorder.KwaitFor (1));
    const auto report = recorder.Kget().front();
    // From "VFoyer,42" CR the zone becomes key slot 0 and the number becomes the value, while the
    // address comes from the connection and not from the message.
    EXPECT_EQ ("Foyer", report.zone);
    EXPECT_EQ ("127.0.0.1", report.ip);
    EXPECT_EQ (42, (int) report.value);
    EXPECT_FALSE (report.create);
    // The expected key is built from the description, the zone and the address alone, without the
    // report. A proxy made for the same zone has the same key, which is how a reported value is
    // matched to it.
    EXPECT_EQ (genericZoneParameter (*description, "Foyer")->KgetParameterKey(), report.key)
        << "the proxies of that zone must find the value";
}

TEST_F (GenericDSPServiceValuesTest, ReportsTheAnswersThatComeBackToTheReplyServer)
{
    // A negative number checks that the sign survives the conversion from text.
    device.KsetReply ("P\r", "VStage,-7\r");
    auto* const description = Kown (genericValueProtocol (device.KgetUdpPort(), 1, "NEED_UDP_SERVER=\"TRUE\""));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    service.KstartServiceThread();

    ASSERT_TRUE (recorder.KwaitFor (1));
    EXPECT_EQ ("Stage", recorder.Kget().front().zone);
    EXPECT_EQ (-7, (int) recorder.Kget().front().value);
    // The poll's source port is the server's port, which is why the simulator's answer arrives at
    // the server.
    EXPECT_EQ (service.KgetUDPServerPort ("127.0.0.1", 0), device.KgetDatagramSourcePorts().front());
}

TEST_F (GenericDSPServiceValuesTest, IgnoresMessagesOfUnknownSendersAndOtherMessages)
{
    // The service thread is not started, so no poll is sent and whatever reaches the recorder
    // comes from the direct calls below.
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));

    const int port = device.KgetTcpPort();
    Kreceive (0, port + 1, "VHall,1\r");  // another device
    Kreceive (1, port, "VHall,2\r");      // no UDP protocol there
    Kreceive (2, port, "VHall,3\r");      // no such transport
    // The first field must be "V". "X" fails that check, so the message is ignored even though
    // sender and transport fit.
    Kreceive (0, port, "XHall,4\r");      // no message of the protocol
    EXPECT_TRUE (recorder.Kget().empty());

    // The counter-check: right port, transport and first byte. It shows that the earlier messages
    // were ignored for what was wrong with them, and not because nothing could be reported at all.
    Kreceive (0, port, "VHall,5\r");
    ASSERT_EQ (1u, recorder.Kget().size());
    EXPECT_EQ (5, (int) recorder.Kget().front().value);
}

TEST_F (GenericDSPServiceValuesTest, DropsAMessageThatArrivesWhileItsListIsInUse)
{
    device.KsetReply ("P\r", "VFoyer,42\r");
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    // Set before the service thread starts, so that the first polled answer is the one held.
    recorder.holdFirst = true;
    service.KstartServiceThread();

    // The connection's thread holds the device's list while its listener is busy.
    ASSERT_TRUE (recorder.held.wait (10000));
    // Runs on the test's thread while another thread holds the list. The call has to return
    // without waiting for the list, since the release comes on the next line; a call that waited
    // would be stuck until the recorder's 20 seconds ran out.
    Kreceive (0, device.KgetTcpPort(), "VDirect,1\r");
    recorder.release.signal();

    for (const auto& report : recorder.Kget())
        EXPECT_NE ("Direct", report.zone) << "dropped, not queued";
    // The second report comes from a later poll. It shows that dropping a message does not leave
    // the list locked.
    ASSERT_TRUE (recorder.KwaitFor (2)) << "the list is free again afterwards";
}

TEST_F (GenericDSPServiceValuesTest, DecodesPackedMessagesOfTheReplyServer)
{
    auto* const description = Kown (genericPackedProtocol (device.KgetUdpPort()));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    const int serverPort = service.KgetUDPServerPort ("127.0.0.1", 0);
    ASSERT_GT (serverPort, 0);

    // The packed message carries the name "Amp1", sets slot 2 to 3 and has the value 98. The
    // datagram goes to the reply server's port, so it takes the same way as a real device's
    // message.
    ASSERT_TRUE (device.KsendDatagram ("127.0.0.1", serverPort, KTest::KGenericProtocolDeviceSimulator::KmakePackedMessage ("Amp1", { { 2, 3 } }, 98)));
    ASSERT_TRUE (recorder.KwaitFor (1));
    EXPECT_EQ (98, (int) recorder.Kget().front().value);

    // The key slots the message wrote name the parameter.
    KDSPGenericParameterID expected;
    description->KfillParameterID (&expected);
    // Four characters without a terminating zero, because the slot holds exactly these four bytes.
    const char name[4] { 'A', 'm', 'p', '1' };
    expected.KsetBinaryData (0, name, 4);
    expected.KsetUInt8 (2, 3);
    EXPECT_EQ (expected.KupdateParameterKey(), recorder.Kget().front().key);

    // The same packed message given to the service directly is decoded alike. The server's
    // delivery thread may still hold the device's list a moment after its report, and a
    // message that comes meanwhile is dropped: it is given again until it is taken.
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        // The braces build a std::string of 7 bytes, zeros included. A string literal passed the
        // same way would end at its first zero byte.
        Kreceive (1, serverPort, { 1, 0, 0, 17, 33, 34, 31 });
        return recorder.Kget().size() >= 2;
    }));
    // Exactly two: the loop stops as soon as a message is taken, since an accepted message is
    // reported before Kreceive returns.
    ASSERT_EQ (2u, recorder.Kget().size());
    EXPECT_EQ (98, (int) recorder.Kget().back().value);

    // A message that does not start with 1 is not packed: nothing more is reported.
    Kreceive (1, serverPort, { 0, 0, 0, 17, 33, 34, 31 });
    EXPECT_EQ (2u, recorder.Kget().size());
}

TEST_F (GenericDSPServiceValuesTest, SendsAUDPParameterFromTheReplyServer)
{
    auto* const description = Kown (genericValueProtocol (device.KgetUdpPort(), 1, "NEED_UDP_SERVER=\"TRUE\""));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    const auto parameter = genericZoneParameter (*description, "Hall");

    // Message 4 is put together from its fields: "S", the zone "Hall" with its comma, the value 12
    // and the CR, which gives "SHall,12" CR.
    ASSERT_TRUE (service.KsendDSPUDPCommand (description, description->KgetMessage (4), parameter.get(), nullptr, 12));
    ASSERT_TRUE (device.KwaitForRequestCount ("SHall,12\r", 1));
    // The last source port belongs to the command just sent, as the service thread is not running
    // and no poll can come in between.
    EXPECT_EQ (service.KgetUDPServerPort ("127.0.0.1", 0), device.KgetDatagramSourcePorts().back())
        << "replies must come back to the device's server";
}

TEST_F (GenericDSPServiceValuesTest, SendsAUDPParameterThroughTheClientWithoutAServer)
{
    // Without NEED_UDP_SERVER no reply server is started, and the command has to leave through the
    // service's UDP client instead.
    auto* const description = Kown (genericValueProtocol (device.KgetUdpPort(), 1));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    EXPECT_EQ (0, service.KgetUDPServerPort ("127.0.0.1", 0)) << "no server key for a protocol without one";
    const auto parameter = genericZoneParameter (*description, "Bar");

    ASSERT_TRUE (service.KsendDSPUDPCommand (description, description->KgetMessage (4), parameter.get(), nullptr, 3));
    ASSERT_TRUE (device.KwaitForRequestCount ("SBar,3\r", 1));
}

TEST_F (GenericDSPServiceValuesTest, RefusesParameterMessagesThatCannotBeSent)
{
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    // The description is loaded but deliberately not registered: the last case needs an address
    // for which the service knows no protocol.
    const auto parameter = genericZoneParameter (*description, "Hall");
    struct Case { const char* name; std::function<bool()> send; const char* line; };
    // The four log lines differ from one another. The capture keeps earlier lines, so a line
    // shared by two cases would let the second pass without having been logged.
    const Case cases[] = {
        { "UDP without identifier", [&] { return service.KsendDSPUDPCommand (description, description->KgetMessage (4), nullptr, nullptr, 1); },
          "KGenericDSPService->KsendDSPUDPCommand: Error sending DSP command. Null param ID Send Aborted!" },
        { "UDP without message", [&] { return service.KsendDSPUDPCommand (description, nullptr, parameter.get(), nullptr, 1); },
          "KGenericDSPService->KsendDSPUDPCommand: Error preparing out Message. Aborted!" },
        { "TCP without identifier", [&] { return service.KsendDSPTCPCommand (description, description->KgetMessage (4), nullptr, nullptr, nullptr, 1); },
          "KGenericDSPService->KsendDSPTCPCommand: Error sending DSP command. Null param ID Send Aborted!" },
        { "TCP to an address without protocol", [&] { return service.KsendDSPTCPCommand (description, description->KgetMessage (4), nullptr, parameter.get(), nullptr, 1); },
          "KGenericDSPService->KsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (c.send());
        EXPECT_TRUE (log.Kcontains (c.line));
    }
    // A refusal has to come before any contact with the device: no connection was accepted and no
    // datagram arrived.
    EXPECT_EQ (0, device.KgetAcceptedCount());
    EXPECT_TRUE (device.KgetDatagrams().empty());

    service.KstopClients();
    // The same call as in the last case, now with the clients stopped. The protocol is still not
    // registered, yet another line is logged, so the check for a running client comes before the
    // check for a registered protocol.
    EXPECT_FALSE (service.KsendDSPTCPCommand (description, description->KgetMessage (4), nullptr, parameter.get(), nullptr, 1));
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService->KsendDSPTCPCommand: TCP Client not started yet!"));
}

TEST_F (GenericDSPServiceValuesTest, SendsATCPParameterAndReadsItsReply)
{
    // The two replies cover both outcomes of a read: "V" opens the expected message 3, while
    // "nonsense" fails at its first byte.
    device.KsetReply ("RFoyer\r", "VFoyer,30\r");
    device.KsetReply ("RBar\r", "nonsense\r");
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));

    // A write without reply.
    const auto hall = genericZoneParameter (*description, "Hall");
    // A null reply message means that the command is sent without reading an answer.
    ASSERT_TRUE (service.KsendDSPTCPCommand (description, description->KgetMessage (4), nullptr, hall.get(), nullptr, 9));
    ASSERT_TRUE (device.KwaitForRequestCount ("SHall,9\r", 1));

    // A read: the reply's value is reported, the caller's identifier is left as it was.
    const auto foyer = genericZoneParameter (*description, "Foyer");
    const auto key = foyer->KgetParameterKey();
    // Message 5 sends "RFoyer" CR and message 3 describes the answer. The value is left empty
    // because message 5 has no value field.
    ASSERT_TRUE (service.KsendDSPTCPCommand (description, description->KgetMessage (5), description->KgetMessage (3),
                                             foyer.get(), nullptr, {}));
    // Checked without waiting: the answer has been read and reported by the time the command
    // returns.
    ASSERT_EQ (1u, recorder.Kget().size());
    EXPECT_EQ ("Foyer", recorder.Kget().front().zone);
    EXPECT_EQ (30, (int) recorder.Kget().front().value);
    EXPECT_EQ (key, recorder.Kget().front().key);
    EXPECT_EQ (key, foyer->KgetParameterKey());

    // A reply that is not the expected message.
    const auto bar = genericZoneParameter (*description, "Bar");
    EXPECT_FALSE (service.KsendDSPTCPCommand (description, description->KgetMessage (5), description->KgetMessage (3),
                                              bar.get(), nullptr, {}));
    // Unlike the refusals that send nothing, this failure comes after the request has gone out.
    // The caller gets false, and the listener hears nothing of the reply.
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService->KsendDSPTCPCommand: Error reading back message. Aborted!"));
    EXPECT_EQ (1u, recorder.Kget().size());
}

TEST_F (GenericDSPServiceValuesTest, StopsEveryProtocolOfFilledTables)
{
    auto context = network.KgetContext();
    // A short clean-up period, set before the thread starts, lets retired lists go well within the
    // 20 seconds waited for below.
    context.settings.genericCleanupPeriodMs = 400;
    service.KsetNetworkContext (context);
    device.KsetReply ("P\r", "VFoyer,42\r");
    auto* const tcp = Kown (genericValueProtocol (device.KgetTcpPort(), 0));
    // A TCP and a UDP protocol may share an address. The limit of one protocol per address is for
    // TCP.
    auto* const udp = Kown (genericValueProtocol (device.KgetUdpPort(), 1, "NEED_UDP_SERVER=\"TRUE\""));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", tcp, nullptr, message));
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", udp, nullptr, message));
    // Read before the stop, since the lookup gives 0 afterwards and the number is needed below to
    // send to the old server port.
    const int serverPort = service.KgetUDPServerPort ("127.0.0.1", 0);
    service.KstartServiceThread();
    ASSERT_TRUE (recorder.KwaitFor (2));

    EXPECT_TRUE (service.KstopAllGenericProtocolProcessing());
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());
    EXPECT_EQ (0, service.KgetUDPServerPort ("127.0.0.1", 0));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return service.KgetMessageListCount() == 0; }, 20000))
        << "the clean-up deletes retired lists once no thread uses them";

    // Nothing is heard or polled any more.
    const auto reported = recorder.Kget().size();
    Kreceive (0, device.KgetTcpPort(), "VHall,1\r");
    Kreceive (1, serverPort, "VHall,1\r");
    EXPECT_EQ (reported, recorder.Kget().size());
}

TEST_F (GenericDSPServiceValuesTest, PacesPeriodicMessagesByTheirSendGapsAfterOneStartUpMessage)
{
    constexpr int sendGapMs = 150;
    // One pass over the list is "P", 150 ms, "Q", 150 ms. Both messages carry the gap, so the
    // spacing can be measured after either of them.
    auto* const description = Kown (genericLoadedProtocol (
        "<DEFINITION ID=\"2000203\" NAME=\"Paced\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (device.KgetTcpPort())
        + "\" TRANSPORT=\"0\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
        "<MSG ID=\"1\" NAME=\"Hello\" IN_OUT=\"0\"><FIELD WIDTH=\"3\" FIELD_D_TYPE=\"0\" DEFINED_V=\"48 49 0D\"/></MSG>"
        "<MSG ID=\"2\" NAME=\"First\" IN_OUT=\"0\"><FIELD WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"50 0D\"/></MSG>"
        "<MSG ID=\"3\" NAME=\"Second\" IN_OUT=\"0\"><FIELD WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"51 0D\"/></MSG>"
        "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\"/></TCP_START_MESSAGE>"
        "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\" MSG_SEND_GAP=\"" + juce::String (sendGapMs) + "\"/>"
        "<OUT_MESSAGE MESSAGE_ID=\"3\" PERIODIC_TIME=\"200\" MSG_SEND_GAP=\"" + juce::String (sendGapMs) + "\"/></TCP_PERIODIC_MESSAGE>"
        "</DEFINITION>"));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    service.KstartServiceThread();
    // Three "Q" mean that at least three "P" went before them, which gives three pairs to measure.
    ASSERT_TRUE (device.KwaitForRequestCount ("Q\r", 3));
    // Stopped before the times are read, so that the lists of arrivals no longer grow while they
    // are compared.
    service.KstopServiceThread();

    EXPECT_EQ (std::vector<std::string> { "HI\r" }, device.KgetStartupMessages());
    EXPECT_EQ (1, device.KcountRequests ("HI\r"));

    // Each message but the last of the list is followed by its gap. The times are taken where
    // the simulator reads the messages, so a late read of the first shortens what it sees: a
    // gap counts when at least half of it arrives, which no unpaced sending comes near.
    constexpr double seenGapMs = sendGapMs / 2.0;
    const auto first = device.KgetArrivalTimes ("P\r");
    const auto second = device.KgetArrivalTimes ("Q\r");
    // "P" always goes before its "Q", so there may be one "P" more if the stop fell into the gap
    // after it, but not one fewer. This also keeps the index into first within range in the loop.
    ASSERT_GE (first.size(), second.size());
    for (size_t i = 0; i < second.size(); ++i)
    {
        SCOPED_TRACE (i);
        // With a gap of 150 ms the bound is 75 ms between a "P" and the "Q" of the same pass.
        EXPECT_GE (second[i] - first[i], seenGapMs);
    }
    for (const double gap : device.KgetGaps ("P\r"))
        EXPECT_GE (gap, seenGapMs);
}

// A protocol file may ask for a gap longer than the stop waits: the stop ends the gap, and
// the thread ends within the wait instead of being killed in it.
TEST_F (GenericDSPServiceValuesTest, AStopEndsASendGapLongerThanItsWait)
{
    // KgetContext gives access to the network's own context, so the change is made in place. The
    // fixture has already passed the context to the service, and the next line passes it again
    // with the longer wait.
    network.KgetContext().settings.serviceStopWaitMs = 5000;
    service.KsetNetworkContext (network.KgetContext());
    auto* const description = Kown (genericSlowProtocol (device.KgetTcpPort()));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    service.KstartServiceThread();

    // The first message is out: the thread is in (or about to enter) its ten-minute gap.
    ASSERT_TRUE (device.KwaitForRequestCount ("P\r", 1));
    const auto stopStarted = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service.KstopServiceThread()) << "the thread ended within the stop's wait";
    // The bound of 4000 ms lies below the stop wait of 5000 ms and far below the gap of 600000 ms.
    // A stop that used up its whole wait would fail here even if the thread then ended.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - stopStarted, 4000.0);
    EXPECT_FALSE (service.isThreadRunning());
    EXPECT_EQ (0, device.KcountRequests ("Q\r")) << "the message after the gap is not sent";
}

// The processing stopped while the thread sends the list's messages: the list, then in use,
// is only marked, and goes when the thread's stop ends its use.
TEST_F (GenericDSPServiceValuesTest, AListInUseWhenTheProcessingStopsGoesWithTheThread)
{
    auto* const description = Kown (genericSlowProtocol (device.KgetTcpPort()));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    service.KstartServiceThread();

    // The first message is out: the thread holds the list through its ten-minute gap.
    ASSERT_TRUE (device.KwaitForRequestCount ("P\r", 1));
    // Called while the service thread is still running, since that is what makes the list busy.
    // Stopping the thread first would leave no list in use to test.
    service.KstopAllGenericProtocolProcessing();
    EXPECT_TRUE (service.KstopServiceThread());
    // Checked without waiting for a clean-up: the marked list has to be gone by the time the
    // thread's stop returns.
    EXPECT_EQ (0, service.KgetMessageListCount());
}

TEST_F (GenericDSPServiceValuesTest, ATCPProtocolHearsItsDeviceOnItsReplyServerToo)
{
    // The protocol's transport is TCP, and NEED_UDP_SERVER gives it a UDP reply server as well.
    auto* const description = Kown (genericValueProtocol (device.KgetTcpPort(), 0, "NEED_UDP_SERVER=\"TRUE\""));
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description, nullptr, message));
    const int serverPort = service.KgetUDPServerPort ("127.0.0.1", 0);
    ASSERT_GT (serverPort, 0);

    // The datagram is read with the TCP protocol's own message 3, giving zone "Lobby" and value
    // 11. The service thread is not started, so no polled answer can be mistaken for this report.
    ASSERT_TRUE (device.KsendDatagram ("127.0.0.1", serverPort, "VLobby,11\r"));
    ASSERT_TRUE (recorder.KwaitFor (1));
    EXPECT_EQ ("Lobby", recorder.Kget().front().zone);
    EXPECT_EQ (11, (int) recorder.Kget().front().value);
}
