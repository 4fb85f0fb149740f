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
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

// Generic-protocol devices registered with the service: their start-up messages, periodic
// polling against a device on loopback, and the tables that registration keeps.

namespace
{
    /** A protocol whose messages end with CR: "HI" as the start-up message and "P" polled
        every 200 ms, on the given TCP port (transport 0) or UDP (1). */
    std::unique_ptr<KGenericProtocolDescription> genericServiceProtocol (int port, int transport = 0, const char* poll = "50 0D",
                                                                         const juce::String& serverAttributes = {})
    {
        auto description = std::make_unique<KGenericProtocolDescription>();
        const auto element = KTest::KparseXML (
            "<DEFINITION ID=\"2000200\" NAME=\"Poller\" MANUFACTURER=\"Acme\" REMOTE_PORT=\"" + juce::String (port)
            + "\" TRANSPORT=\"" + juce::String (transport) + "\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\" " + serverAttributes + ">"
            "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Zone\" DEFAULT=\"Hall\"/>"
            "<MSG ID=\"1\" NAME=\"Hello\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"3\" FIELD_D_TYPE=\"0\" DEFINED_V=\"48 49 0D\"/></MSG>"
            "<MSG ID=\"2\" NAME=\"Poll\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"2\" FIELD_D_TYPE=\"0\" DEFINED_V=\"" + juce::String (poll) + "\"/></MSG>"
            "<TCP_START_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"1\"/></TCP_START_MESSAGE>"
            "<TCP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></TCP_PERIODIC_MESSAGE>"
            "<UDP_PERIODIC_MESSAGE><OUT_MESSAGE MESSAGE_ID=\"2\" PERIODIC_TIME=\"200\"/></UDP_PERIODIC_MESSAGE>"
            "</DEFINITION>");
        EXPECT_NE (nullptr, element);
        if (element != nullptr)
            description->KloadXML (*element);
        return description;
    }

    int genericServiceCount (const std::vector<std::string>& requests, const std::string& text)
    {
        return (int) std::count (requests.begin(), requests.end(), text);
    }

    class GenericDSPServiceTest : public ::testing::Test
    {
    protected:
        GenericDSPServiceTest()
        {
            service.KsetNetworkContext (network.KgetContext());
            service.KstartClients();
        }

        ~GenericDSPServiceTest() override
        {
            service.KstopAllGenericProtocolProcessing();
            service.KstopServiceThread();
            service.KstopClients();
            service.KsetNetworkContext (savedContext);
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KGenericDSPService& service = KGenericDSPService::KgetInstance();
        const KNetworkContext savedContext = service.KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        KTest::KRawThirdPartyDeviceSimulator device;
    };
}

TEST_F (GenericDSPServiceTest, SendsTheStartUpMessageOnceAndPollsTheDevice)
{
    const auto description = genericServiceProtocol (device.KgetTcpPort());
    juce::String message ("untouched");
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    ASSERT_TRUE (device.KwaitForRequests (1));
    EXPECT_EQ ("HI\r", device.KgetRequests().front());

    // The same description again changes nothing and sends no second start-up message.
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    EXPECT_EQ ("untouched", message);

    service.KstartServiceThread();
    ASSERT_TRUE (device.KwaitForRequests (4));
    const auto requests = device.KgetRequests();
    EXPECT_EQ (1, genericServiceCount (requests, "HI\r"));
    EXPECT_EQ ((int) requests.size() - 1, genericServiceCount (requests, "P\r"));
    EXPECT_EQ (1, device.KgetAcceptedCount()) << "the polls use the kept connection";

    // Once stopped, the polling ends and the lists go.
    service.KstopAllGenericProtocolProcessing();
    service.KstopServiceThread();
    const auto polled = device.KgetRequests().size();
    std::this_thread::sleep_for (std::chrono::milliseconds (450));
    EXPECT_EQ (polled, device.KgetRequests().size());
    EXPECT_EQ (0, service.KgetMessageListCount());
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());
}

TEST_F (GenericDSPServiceTest, KeepsOneTCPProtocolPerAddress)
{
    const auto first = genericServiceProtocol (device.KgetTcpPort());
    const auto other = genericServiceProtocol (device.KgetTcpPort());
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", first.get(), nullptr, message));

    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", other.get(), nullptr, message));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (236) + "127.0.0.1", message);
    EXPECT_TRUE (log.Kcontains ("*** multiple TCP protocol registered to same IP address:127.0.0.1:" + juce::String (device.KgetTcpPort())));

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
        EXPECT_EQ (1, row.transport);
        keys.add (row.key);
    }
    keys.sort (false);
    expected.sort (false);
    EXPECT_EQ (expected, keys);
}

TEST_F (GenericDSPServiceTest, ReportsAStartUpMessageThatCannotBeSent)
{
    // A port nobody listens on: the device is gone.
    int closedPort = 0;
    {
        KTest::KRawThirdPartyDeviceSimulator gone;
        closedPort = gone.KgetTcpPort();
    }
    const auto description = genericServiceProtocol (closedPort);
    juce::String message;
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    const auto key = "127.0.0.1:" + juce::String (closedPort);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (237) + key + KUtility::KgetLocalizedMessageText (238), message);
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService->KregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping"));

    // What was registered before the failure stays.
    ASSERT_EQ (1u, service.KgetRegisteredProtocols().size());
    EXPECT_EQ (key, service.KgetRegisteredProtocols()[0].key);
}

TEST_F (GenericDSPServiceTest, PollsAUDPDevice)
{
    const auto description = genericServiceProtocol (device.KgetUdpPort(), 1);
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    service.KstartServiceThread();

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto datagram = device.KreceiveDatagram (3000);
        ASSERT_TRUE (datagram.has_value());
        EXPECT_EQ ("P\r", std::string (static_cast<const char*> (datagram->data.getData()), datagram->data.getSize()));
    }
}

TEST_F (GenericDSPServiceTest, KeepsACopyOfTheDeviceDataAndRefusesAMissingDescription)
{
    const auto description = genericServiceProtocol (5000, 1);
    KDeviceGenericParameterID data;
    data.KaddString ("Hall");
    juce::MemoryOutputStream dataXml;
    ASSERT_TRUE (data.KwriteDevAttrXML (dataXml));

    juce::String message ("untouched");
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("10.0.0.5", nullptr, &data, message));
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());

    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("10.0.0.5", description.get(), &data, message));
    data.KsetString (0, "Foyer"); // the copy does not follow later changes

    const auto rows = service.KgetRegisteredProtocols();
    ASSERT_EQ (1u, rows.size());
    EXPECT_TRUE (rows[0].hasDeviceData);
    EXPECT_EQ (dataXml.toString(), rows[0].deviceDataXml);
    EXPECT_EQ ("untouched", message);
}

TEST_F (GenericDSPServiceTest, StartsOneReplyServerPerDevice)
{
    const auto description = genericServiceProtocol (5000, 1, "50 0D", "NEED_UDP_SERVER=\"TRUE\"");
    juce::var bound;
    ASSERT_TRUE (service.kstartUDPServer ("127.0.0.1", description.get(), bound));
    EXPECT_GT ((int) bound, 0);
    EXPECT_EQ ((int) bound, service.KgetUDPServerPort ("127.0.0.1", 0));

    juce::var second;
    EXPECT_FALSE (service.kstartUDPServer ("127.0.0.1", description.get(), second));
    EXPECT_TRUE (log.Kcontains ("KGenericDSPService::kstartUDPServer: *** UDP port already used0"));

    // Registering reuses the device's server rather than failing on it.
    juce::String message;
    EXPECT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    EXPECT_EQ ((int) bound, service.KgetUDPServerPort ("127.0.0.1", 0));

    service.KstopAllGenericProtocolProcessing();
    EXPECT_EQ (0, service.KgetUDPServerPort ("127.0.0.1", 0));
}

TEST_F (GenericDSPServiceTest, PollsFromTheReplyServerWhenTheProtocolNamesNoPorts)
{
    const auto description = genericServiceProtocol (device.KgetUdpPort(), 1, "50 0D", "NEED_UDP_SERVER=\"TRUE\"");
    juce::String message;
    ASSERT_TRUE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    const int serverPort = service.KgetUDPServerPort ("127.0.0.1", 0);
    ASSERT_GT (serverPort, 0);
    service.KstartServiceThread();

    const auto datagram = device.KreceiveDatagram (3000);
    ASSERT_TRUE (datagram.has_value());
    EXPECT_EQ (serverPort, datagram->sourcePort) << "replies must come back to the device's server";
}

TEST_F (GenericDSPServiceTest, ReportsAReplyServerThatCannotStart)
{
    // The device simulator holds the port already.
    const auto description = genericServiceProtocol (5000, 1, "50 0D",
                                                     "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"" + juce::String (device.KgetUdpPort()) + "\"");
    juce::String message;
    EXPECT_FALSE (service.KregisterGenericProtocolProcessing ("127.0.0.1", description.get(), nullptr, message));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (239) + "127.0.0.1:" + juce::String (device.KgetUdpPort()), message);
    EXPECT_TRUE (service.KgetRegisteredProtocols().empty());
}
