#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceListener.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KTCPPembraClient.h"
#include "net/KUDPClient.h"
#include "services/K3rdPartyService.h"
#include "services/KCalvoriaService.h"
#include "services/KDeviceServices.h"
#include "services/KGallentaService.h"
#include "services/KGenericDSPService.h"
#include "services/KPembra3rdPartyControlService.h"
#include "services/KPembraService.h"
#include "services/KVarlinkService.h"
#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "tests/support/sim/KVarlinkAdapterSimulator.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "proxies/KProxyProcessorPool.h"
#include "proxies/KVarlinkDeviceProxyManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

// Start and stop of the device services with the console: what each service holds, the
// warning about ports another program holds, the last heartbeat, the first discovery, the
// listener lists and the frames built once at start.

namespace
{
    const KMACBytes kServicesConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };

    // Text frames as strings, so that a failure shows them.
    std::string servicesGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes)) << name;
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    std::string servicesFrameOf (const KPembraMessage& message)
    {
        return { reinterpret_cast<const char*> (message.KgetMessageBuffer()), (size_t) message.KgetMessageLength() };
    }

    std::string servicesFrameOf (const juce::MemoryBlock& bytes)
    {
        return { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    }

    KIPv4Bytes servicesIP (const char* text)
    {
        KIPv4Bytes bytes {};
        KUtility::KconvertIPTextToBytes (text, bytes.data());
        return bytes;
    }

    /** The console's identity on the loopback, with a password that must never go out. */
    std::unique_ptr<KCalvoriaDeviceID> servicesConsoleRecord()
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetMAC (kServicesConsoleMAC);
        record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kServicesConsoleMAC.data()));
        record->KsetIPAddress (servicesIP ("127.0.0.1"));
        record->KsetGateway (servicesIP ("0.0.0.0"));
        record->KsetSubnetMask (servicesIP ("255.255.255.255"));
        record->KupdateBroadcastAddress();
        record->KsetModelName ("Console");
        record->KsetName ("Front of house");
        record->KsetVersion ("4.6.6");
        record->KsetPassword ("secret");
        record->KsetDHCP (0);
        return record;
    }

    /** The services as the console starts them, on a test network, with the console's record
        in the settings and a scripted answerer for the warning. */
    class DeviceServicesTest : public ::testing::Test
    {
    protected:
        DeviceServicesTest()
        {
            settings().systemDeviceID.reset (servicesConsoleRecord().release());
            settings().localIPAddresses = {};
        }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }
        KNetworkSettings& net() { return network.KgetContext().settings; }
        bool start() { return KDeviceServices::KstartDeviceServices (network.KgetContext()); }

        static juce::StringArray runningServices() { return KTest::KrunningDeviceServices(); }

        /** Starts the services with the console playing a device, its heartbeat on, and gives
            a peer that hears the heartbeats (null when the start failed). They go to the
            console's own subnet broadcast, here its loopback address; the peer bound there is
            more specific than the console's own discovery server. */
        std::unique_ptr<KTest::KUdpTestPeer> startWithHeartBeatOn()
        {
            auto listener = std::make_unique<KTest::KUdpTestPeer> (true, net().textProtocolDiscoveryPort, "127.0.0.1");
            net().broadcastAddress = "127.0.0.1";
            if (! listener->KisBound() || ! start())
                return {};

            KPembraService::KgetInstance().KsetServerMode (true, true);
            return listener;
        }

        // The ports the console listens on; a port is free when a socket without reuse can
        // take it on the loopback address (the test network holds each on an address of its
        // own, which the console's socket on all interfaces shares).
        juce::Array<int> listeningPorts()
        {
            return { net().binaryProtocolInfoPort, net().binaryProtocolValuePort, net().binaryProtocolNoticePort,
                     net().textProtocolDiscoveryPort, net().adapterPort };
        }

        static bool isFree (int port) { return KTest::KUdpTestPeer (false, port, "127.0.0.1").KisBound(); }

        // The warning as the user reads it in English.
        static juce::String portWarning (std::initializer_list<int> ports)
        {
            juce::String text ("Error on setting server on the following Network Ports\n\n");
            for (const int port : ports)
                text << "    " << port << "\n";
            return text + "\nThe application might not work properly.\nMaybe some other application is using these ports.\n\n"
                          "Please check your network setup and retry.";
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answerer;
        KTest::KServiceTestNetwork network;
    };
}

TEST_F (DeviceServicesTest, StartRunsEveryServiceAndStopLeavesNoThreadNorPort)
{
    ASSERT_TRUE (start());

    EXPECT_EQ (juce::StringArray ({ "services.calvoria=thread,clients,servers", "services.pembra=thread,clients,servers",
                                    "services.varlink=thread,clients,servers", "services.thirdParty=thread,clients",
                                    "services.generic=thread,clients", "services.gallenta=thread,servers" }),
               runningServices());
    EXPECT_TRUE (KPembraService::KgetInstance().KisStarted());
    EXPECT_EQ (3, KCalvoriaService::KgetInstance().KgetUDPServerCount());
    EXPECT_EQ (settings().systemDeviceID.get(), KCalvoriaMessage::KgetConsoleDeviceID());
    for (const int port : listeningPorts())
        EXPECT_FALSE (isFree (port)) << port;

    // The console sends no heartbeat of its own and asks for no warning.
    EXPECT_FALSE (KPembraService::KgetInstance().KisHeartBeatEnabled());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    KDeviceServices::KstopDeviceServices();

    EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
    EXPECT_FALSE (KPembraService::KgetInstance().KisStarted());
    EXPECT_EQ (nullptr, KCalvoriaMessage::KgetConsoleDeviceID());
    for (const int port : listeningPorts())
        EXPECT_TRUE (isFree (port)) << port;
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (DeviceServicesTest, ASecondStartLeavesOneSetOfClientsAndServers)
{
    ASSERT_TRUE (start());
    auto& pembra = KPembraService::KgetInstance();
    auto& calvoria = KCalvoriaService::KgetInstance();
    const auto* firstCommandClient = pembra.KgetCommandClient().get();
    const auto* firstUDPClient = calvoria.KgetUDPClient().get();

    ASSERT_TRUE (start());

    // New objects in place of the old, and no socket of the first start left: once the
    // second set is stopped every port is free.
    EXPECT_NE (firstCommandClient, pembra.KgetCommandClient().get());
    EXPECT_NE (firstUDPClient, calvoria.KgetUDPClient().get());
    EXPECT_EQ (3, calvoria.KgetUDPServerCount());
    EXPECT_EQ (6, runningServices().size());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    KDeviceServices::KstopDeviceServices();
    for (const int port : listeningPorts())
        EXPECT_TRUE (isFree (port)) << port;
}

TEST_F (DeviceServicesTest, APortHeldByAnotherProgramIsAloneInTheWarningAndTheOthersRun)
{
    const KTest::KUdpTestPeer holder (false, net().binaryProtocolValuePort, "127.0.0.1");
    ASSERT_TRUE (holder.KisBound());

    ASSERT_TRUE (start());

    // A warning box; the start goes on whatever the answer (the answerer presses Cancel).
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    const auto& asked = answerer.KgetRequests()[0];
    EXPECT_EQ (KDialogKind::warningOkCancel, asked.kind);
    EXPECT_EQ (portWarning ({ net().binaryProtocolValuePort }), asked.message);
    EXPECT_EQ (2, KCalvoriaService::KgetInstance().KgetUDPServerCount());
    EXPECT_TRUE (KCalvoriaService::KgetInstance().isThreadRunning());
    EXPECT_TRUE (KPembraService::KgetInstance().KhasUDPServer());
    EXPECT_TRUE (KVarlinkService::KgetInstance().KhasUDPServer());
}

TEST_F (DeviceServicesTest, TwoFamiliesFailingGiveOneBoxEachWithTheirOwnPorts)
{
    const KTest::KUdpTestPeer textPort (false, net().textProtocolDiscoveryPort, "127.0.0.1");
    const KTest::KUdpTestPeer infoPort (false, net().binaryProtocolInfoPort, "127.0.0.1");
    const KTest::KUdpTestPeer adapterPort (false, net().adapterPort, "127.0.0.1");
    ASSERT_TRUE (textPort.KisBound() && infoPort.KisBound() && adapterPort.KisBound());

    ASSERT_TRUE (start());

    // The adapter port is never reported; its service runs without a server.
    const auto& asked = answerer.KgetRequests();
    ASSERT_EQ (2u, asked.size());
    EXPECT_EQ (portWarning ({ net().binaryProtocolInfoPort }), asked[0].message);
    EXPECT_EQ (portWarning ({ net().textProtocolDiscoveryPort }), asked[1].message);
    EXPECT_FALSE (KPembraService::KgetInstance().KhasUDPServer());
    EXPECT_TRUE (KPembraService::KgetInstance().isThreadRunning());
    EXPECT_FALSE (KVarlinkService::KgetInstance().KhasUDPServer());
    EXPECT_TRUE (KVarlinkService::KgetInstance().isThreadRunning());
}

TEST_F (DeviceServicesTest, StartStopsNothingWithoutANetworkInterfaceOrASystemDevice)
{
    struct Case
    {
        const char* name;
        bool noInterface;
        bool withDevice;
    };

    for (const auto& c : { Case { "no interface", true, true }, Case { "no system device", false, false } })
    {
        SCOPED_TRACE (c.name);
        settings().noNetworkInterface = c.noInterface;
        if (! c.withDevice)
            settings().systemDeviceID.reset();

        EXPECT_FALSE (start());
        EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
    }
}

TEST_F (DeviceServicesTest, StopWithoutStartOnlySetsTheStopRequests)
{
    KDeviceServices::KstopDeviceServices();

    EXPECT_TRUE (runningServices().isEmpty());
    EXPECT_TRUE (KPembraService::KgetInstance().KisStopRequested());
    EXPECT_TRUE (KCalvoriaService::KgetInstance().KisStopRequested());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (DeviceServicesTest, AHeartBeatThatWasOnGivesExactlyOneMoreAtStop)
{
    net().pembraServicePeriodMs = 60000;
    const auto listener = startWithHeartBeatOn();
    ASSERT_NE (nullptr, listener);

    auto& pembra = KPembraService::KgetInstance();
    ASSERT_TRUE (pembra.KisHeartBeatEnabled());
    EXPECT_FALSE (listener->Kreceive (50)) << "the thread sleeps its long period";

    KDeviceServices::KstopDeviceServices();

    const auto last = listener->Kreceive (2000);
    ASSERT_TRUE (last);
    EXPECT_EQ (servicesGolden ("ConsoleHeartBeat.frame"), servicesFrameOf (last->data));
    EXPECT_FALSE (listener->Kreceive (100)) << "one heartbeat only";
    EXPECT_FALSE (pembra.KisHeartBeatEnabled());
}

TEST_F (DeviceServicesTest, AHeartBeatThatIsOnGoesOutEveryPeriodWholeUntilTheStop)
{
    // The thread wakes every few milliseconds, so the stop meets it sending.
    const auto listener = startWithHeartBeatOn();
    ASSERT_NE (nullptr, listener);

    const auto golden = servicesGolden ("ConsoleHeartBeat.frame");
    for (int beat = 0; beat < 3; ++beat)
    {
        const auto heartBeat = listener->Kreceive (2000);
        ASSERT_TRUE (heartBeat) << beat;
        EXPECT_EQ (golden, servicesFrameOf (heartBeat->data));
    }

    KDeviceServices::KstopDeviceServices();

    // What was on its way is whole; once the stop has returned nothing more comes.
    while (const auto heartBeat = listener->Kreceive (100))
        EXPECT_EQ (golden, servicesFrameOf (heartBeat->data));
    EXPECT_FALSE (listener->Kreceive (100));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (DeviceServicesTest, TheFirstDiscoveryLeavesOnTheClientsRouteAndFromEveryInterface)
{
    // A send without a target leaves once on the client's own route and then from each
    // interface, or once more on its own route when there is none.
    struct Case
    {
        const char* name;
        juce::StringArray interfaces;
        int datagrams;
    };

    const Case cases[] { { "no interface", {}, 2 },
                         { "one interface", { "127.0.0.1" }, 2 },
                         { "two interfaces", { "127.0.0.1", "127.0.0.1" }, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KCalvoriaDeviceSimulator device (KTest::KCalvoriaDeviceSimulator::Ports { 10002, 10001, net().binaryProtocolInfoPort });
        ASSERT_TRUE (device.KisRunning());
        net().broadcastAddress = device.KgetAddress();
        net().binaryProtocolDeviceUDPPort = 10002;
        settings().localIPAddresses = c.interfaces;

        ASSERT_TRUE (start());

        ASSERT_TRUE (device.KwaitForDatagrams (c.datagrams));
        EXPECT_FALSE (device.KwaitForDatagrams (c.datagrams + 1, 100));
        for (const auto& datagram : device.KgetDatagrams())
            EXPECT_TRUE (KTest::KsameFrame (KTest::KreadCalvoriaGolden ("console-info-request"), datagram));

        KDeviceServices::KstopDeviceServices();
    }
}

//==============================================================================
namespace
{
    /** Counts its reset calls and may take itself or another listener off the list. */
    struct ServicesResetListener : public KPembraControlCommandListener
    {
        std::function<void()> onReset;
        std::atomic<int> resets { 0 };

        void KResetRequested() override
        {
            ++resets;
            if (onReset)
                onReset();
        }

        void KControlRequestReceived (int, const juce::uint8*, int, const juce::uint8*, int, KPembraMessage&) override {}
        void KFileInfoRequested (const juce::uint8*, int, KPembraMessage&) override {}
        void KFileUploadRequested (const juce::String&, int, const juce::uint8*, int, const juce::String&, KPembraMessage&) override {}
        void KFileDownloadRequested (const juce::String&, int, const juce::uint8*, int, const juce::String&, KPembraMessage&) override {}
        void KFileDeleteRequested (const juce::uint8*, int, KPembraMessage&) override {}
        void KEthernetSetupRequested (const juce::uint8*, const juce::uint8*, const juce::uint8*, bool, const juce::uint8*) override {}
        void KUpdateConnectionCreated (juce::uint32) override {}
        void KUpdateConnectionRemoved (juce::uint32) override {}
        void KProjectGroupCleared() override {}
        void KProjectGroupDevicesAdded (const juce::uint64*, int) override {}
        void KUpdateMessageReceived (juce::uint32, int, const juce::uint8*, int, const juce::uint8*, int) override {}
    };
}

TEST_F (DeviceServicesTest, TheDelayedResetReachesEveryListenerOnceWhenOneLeavesDuringTheCall)
{
    auto& pembra = KPembraService::KgetInstance();
    pembra.KsetNetworkContext (network.KgetContext());

    ServicesResetListener first, second, last;
    pembra.KaddControlCommandListener (&first);
    pembra.KaddControlCommandListener (&second);
    pembra.KaddControlCommandListener (&second); // twice: still one entry
    pembra.KaddControlCommandListener (nullptr);
    pembra.KaddControlCommandListener (&last);

    // The walk runs from the last added; the one called first leaves the list.
    last.onReset = [&] { pembra.KremoveControlCommandListener (&last); };

    pembra.KrequestDelayedReset();
    pembra.KrequestDelayedReset(); // armed once per run
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return first.resets > 0; }));
    juce::Thread::sleep (100);

    EXPECT_EQ (1, last.resets.load());
    EXPECT_EQ (1, second.resets.load());
    EXPECT_EQ (1, first.resets.load());
    EXPECT_TRUE (pembra.KisResetPending());

    pembra.KremoveControlCommandListener (&first);
    pembra.KremoveControlCommandListener (&second);
}

//==============================================================================
TEST_F (DeviceServicesTest, TheTextProtocolFramesBuiltAtStartDescribeTheConsoleWithoutItsPassword)
{
    ASSERT_TRUE (start());
    const auto& pembra = KPembraService::KgetInstance();

    struct Case
    {
        const char* golden;
        const KPembraMessage& message;
    };

    for (const auto& c : { Case { "ConsoleKeepAlive.frame", pembra.KgetKeepAliveMessage() },
                           Case { "ConsoleKeepAliveReply.frame", pembra.KgetKeepAliveReplyMessage() },
                           Case { "ConsoleDevInfoRequest.frame", pembra.KgetDeviceInfoRequestMessage() },
                           Case { "ConsoleDevInfoReply.frame", pembra.KgetDeviceInfoReplyMessage() },
                           Case { "ConsoleHeartBeat.frame", pembra.KgetHeartBeatMessage() } })
    {
        SCOPED_TRACE (c.golden);
        EXPECT_EQ (servicesGolden (c.golden), servicesFrameOf (c.message));
    }
}

// Server mode's information reply lists every target of the text family's table, in its
// order, from a record of that family; the password stays empty.
TEST_F (DeviceServicesTest, TheInformationReplyListsEveryTargetOfATextFamilyRecord)
{
    KPembraDeviceID record;
    const KMACBytes mac { 0x02, 0x00, 0x00, 0x00, 0x00, 0x07 };
    record.KsetMAC (mac);
    record.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (mac.data()));
    record.KsetIPAddress (servicesIP ("10.1.2.3"));
    record.KsetGateway (servicesIP ("10.1.2.254"));
    record.KsetSubnetMask (servicesIP ("255.255.255.0"));
    record.KsetDHCP (1);
    record.KsetModelName ("PX-8");
    record.KsetName ("Stage rack");
    record.KsetVersion ("5.0.1");
    record.KsetDNSIP (servicesIP ("10.1.2.53"));
    record.KsetTimeZone ("Europe/Vienna");
    record.KsetNTPEnable (1);
    record.KsetSerialNumber ("SN-4410");
    record.KsetPassword ("hidden");
    record.KsetInfoText ("2.3-b");
    record.KsetFlagFromText ("1");
    record.KsetEnabledFlagFromText ("1");
    record.KsetCardDanteType (12);
    record.KsetCardType (2, 7);
    record.KsetCardType (23, 31);
    record.KsetDanteMac1 ({ 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F });
    record.KsetInfoTextAt (2, "v3.1");
    record.KsetInfoTextAt (23, "v9");
    record.KsetSamplingRate (-1);
    record.KsetRecoveryMode (true);

    auto& pembra = KPembraService::KgetInstance();
    pembra.KsetNetworkContext (network.KgetContext());
    juce::Array<int> failed;
    pembra.KstartUDPServer (&record, failed);
    EXPECT_EQ (servicesGolden ("ConsoleDevInfoReplyTextFamily.frame"), servicesFrameOf (pembra.KgetDeviceInfoReplyMessage()));
    pembra.KstopUDPServer();
}

TEST_F (DeviceServicesTest, TheConsolesDeviceInformationBlockCarriesAnEmptyPassword)
{
    // The record of the golden block, password included, as the console's own identity.
    const auto record = KTest::KmakeDistinctCalvoriaRecord();
    ASSERT_EQ ("pw123", record->KgetPassword());

    auto& calvoria = KCalvoriaService::KgetInstance();
    calvoria.KsetNetworkContext (network.KgetContext());
    juce::Array<int> failed;
    ASSERT_TRUE (calvoria.KstartUDPServers (record.get(), failed));

    {
        // Finished as a send towards the golden frames' peer, from their console MAC.
        const KTest::KCalvoriaConsoleIdentity console;
        EXPECT_TRUE (KTest::KsameFrame (KTest::KreadCalvoriaGolden ("console-device-info"),
                                        KTest::KfinishFrame (calvoria.KgetDeviceInfoMessage())));
        EXPECT_TRUE (KTest::KsameFrame (KTest::KreadCalvoriaGolden ("console-heartbeat"),
                                        KTest::KfinishFrame (calvoria.KgetHeartBeatMessage())));
    }

    calvoria.KstopUDPServers();
}

//==============================================================================
TEST (NetworkSettingsDefaults, AreTheConsolesPortsTimesAndBroadcastAddress)
{
    const KNetworkSettings s;
    struct Case
    {
        const char* name;
        int value;
        int expected;
    };

    const Case cases[] { { "text discovery port", s.textProtocolDiscoveryPort, 19153 },
                         { "text control port", s.textProtocolControlPort, 19150 },
                         { "text update port", s.textProtocolUpdatePort, 19151 },
                         { "binary command port", s.binaryProtocolCommandPort, 10001 },
                         { "binary information port", s.binaryProtocolInfoPort, 10002 },
                         { "binary value port", s.binaryProtocolValuePort, 10006 },
                         { "binary notice port", s.binaryProtocolNoticePort, 10003 },
                         { "binary device port", s.binaryProtocolDeviceUDPPort, 10002 },
                         { "adapter port", s.adapterPort, 1500 },
                         { "HTTP device port", s.gallentaHTTPPort, 8000 },
                         { "Pembra period", s.pembraServicePeriodMs, 1000 },
                         { "Calvoria period", s.calvoriaServicePeriodMs, 1000 },
                         { "Gallenta period", s.gallentaServicePeriodMs, 1000 },
                         { "3rd-party period", s.thirdPartyServicePeriodMs, 1000 },
                         { "adapter period", s.varlinkServicePeriodMs, 500 },
                         { "generic period", s.genericServicePeriodMs, 200 },
                         { "control server period", s.thirdPartyControlServicePeriodMs, 100 },
                         { "service stop wait", s.serviceStopWaitMs, 10000 },
                         { "server stop wait", s.serviceServerStopWaitMs, 120000 },
                         { "reset delay", s.resetDelayMs, 5000 },
                         { "adapter discovery", s.adapterDiscoveryPeriodMs, 10000 },
                         { "3rd-party idle limit", s.thirdPartyClientIdleLimitMs, 100 },
                         { "generic idle limit", s.genericClientIdleLimitMs, 500 },
                         { "UDP client idle limit", s.clientIdleLimitMs, 2000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.expected, c.value);
    }
    EXPECT_EQ (juce::String ("255.255.255.255"), s.broadcastAddress);
    EXPECT_EQ (juce::String ("192."), s.gallentaAddressPrefix);
}

TEST_F (DeviceServicesTest, DiscoveredDevicesComeBackWithTheServicesAndGoBeforeTheirProxies)
{
    const KTest::KScopedCoreObjects coreObjects; // the proxy and device classes, as the console registers them
    const auto known = log.KgetAppData().KgetAppDataFolder().getChildFile ("Devices.xml");
    ASSERT_TRUE (known.replaceWithText ("<KELVAN><DEVICES><DEVICE_VARLINK ID=\"2944896204801\" NAME=\"ETH-232\" MODEL_NAME=\"ETH-232\"/>"
                                        "</DEVICES></KELVAN>"));
    ASSERT_TRUE (start());

    auto* manager = KPhysicalDeviceManager::KfindInstance();
    ASSERT_NE (nullptr, manager);
    auto* adapter = manager->KgetPhysicalDevice (2944896204801ull);
    ASSERT_NE (nullptr, dynamic_cast<KVarlinkPhysicalDevice*> (adapter)) << "the remembered adapter is back, offline";
    EXPECT_FALSE (adapter->KisDeviceOnline());

    KDeviceServices::KstopDeviceServices();
    EXPECT_EQ (nullptr, KPhysicalDeviceManager::KfindInstance());
    EXPECT_TRUE (known.loadFileAsString().contains ("<DEVICE_VARLINK ID=\"2944896204801\"")) << "written back at the stop";
    EXPECT_EQ ("", log.KgetText());
}

// The network view signs on to the discovered-device manager before the services start, and
// a later restart (another network interface) must not cut it off: the manager it signed on
// to is the one the services feed, before and after the restart.
TEST_F (DeviceServicesTest, TheDiscoveredDevicesReachTheListenersThatSignedOnBeforeTheStartAndAfterARestart)
{
    struct Recorder : KPhysicalDeviceListener
    {
        void KphysicalDeviceAdded (KPhysicalDevice* device) override { added.push_back (device->KgetDeviceID()); }
        void KphysicalDeviceRemoved (KPhysicalDevice* device) override { removed.push_back (device->KgetDeviceID()); }
        void KphysicalDeviceUpdated (KPhysicalDevice*) override {}
        bool wasAdded (juce::uint64 id) const { return std::find (added.begin(), added.end(), id) != added.end(); }
        std::vector<juce::uint64> added, removed;
    } recorder;

    const KTest::KScopedCoreObjects coreObjects;
    using Adapter = KTest::KVarlinkAdapterSimulator;
    const auto idOf = [] (const Adapter::MAC& mac) { return KUtility::KconvertMACBytesToInt64 (mac.data()); };
    const Adapter::MAC firstMAC { 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x41 }, laterMAC { 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x42 };
    Adapter first (firstMAC, net().adapterPort), later (laterMAC, net().adapterPort);
    ASSERT_TRUE (first.KisRunning() && later.KisRunning());
    const juce::uint64 remembered = 2944896204801ull;
    ASSERT_TRUE (log.KgetAppData().KgetAppDataFolder().getChildFile ("Devices.xml").replaceWithText (
        "<KELVAN><DEVICES><DEVICE_VARLINK ID=\"2944896204801\" NAME=\"ETH-232\" MODEL_NAME=\"ETH-232\"/></DEVICES></KELVAN>"));

    // Signed on as the network view does when the console makes it, before the services run.
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    manager->KaddDeviceListener (&recorder);
    manager->KaddRemovalListener (&recorder);

    // The adapter's discovery goes to the broadcast address: the first adapter's own.
    net().broadcastAddress = first.KgetAddress();
    ASSERT_TRUE (start());
    EXPECT_EQ (manager, KPhysicalDeviceManager::KfindInstance()) << "the start keeps the manager the views signed on to";
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return recorder.wasAdded (remembered) && recorder.wasAdded (idOf (firstMAC)); }))
        << "the remembered adapter and the one found at " << first.KgetAddress() << " reach the listener";
    auto* found = manager->KgetPhysicalDevice (idOf (firstMAC));
    ASSERT_NE (nullptr, found);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return found->KisDeviceOnline(); })) << "the adapter at " << first.KgetAddress() << " goes online";
    const auto* adapters = KVarlinkDeviceProxyManager::KgetInstance();

    // Started again on another network, whose broadcast reaches the other adapter.
    net().broadcastAddress = later.KgetAddress();
    ASSERT_TRUE (start());
    EXPECT_EQ (manager, KPhysicalDeviceManager::KfindInstance());
    EXPECT_EQ (adapters, KVarlinkDeviceProxyManager::KgetInstance()) << "the proxy managers stay too";
    EXPECT_EQ (found, manager->KgetPhysicalDevice (idOf (firstMAC))) << "the devices found stay";
    EXPECT_TRUE (found->KisDeviceOnline()) << "the known-device file is not read again over the devices found";
    EXPECT_TRUE (manager->KisListening (&recorder));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return recorder.wasAdded (idOf (laterMAC)); }))
        << "the adapter found at " << later.KgetAddress() << " after the restart reaches the same listener";
    EXPECT_EQ (3u, recorder.added.size()) << "each device told once";
    EXPECT_TRUE (recorder.removed.empty());

    manager->KremoveDeviceListener (&recorder);
    manager->KremoveRemovalListener (&recorder);
    KDeviceServices::KstopDeviceServices();
    EXPECT_EQ ("", log.KgetText());
}

namespace
{
    /** One request of a service called over and over on a thread of its own, as the proxy
        commands call them, counting the calls that went through, until it goes. */
    class KServicesRequestLoop
    {
    public:
        KServicesRequestLoop (const char* requestName, std::function<bool()> requestCall)
            : name (requestName), call (std::move (requestCall)), thread ([this] { run(); })
        {
        }

        ~KServicesRequestLoop()
        {
            stop = true;
            thread.join();
        }

        int KgetPassed() const noexcept { return passed; }
        const char* const name;

    private:
        void run()
        {
            while (! stop)
            {
                if (call())
                    ++passed;
                else // no client at this moment: a stop or a start is on its way
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        std::function<bool()> call;
        std::atomic<bool> stop { false };
        std::atomic<int> passed { 0 };
        std::thread thread;
    };

    /** Waits until every loop has had a call go through since now; names those that had none. */
    juce::String servicesLoopsPassAgain (const std::vector<std::unique_ptr<KServicesRequestLoop>>& loops)
    {
        std::vector<int> before;
        for (const auto& loop : loops)
            before.push_back (loop->KgetPassed());

        juce::String stuck;
        const bool passed = KTest::KwaitUntil ([&]
        {
            stuck = {};
            for (size_t i = 0; i < loops.size(); ++i)
                if (loops[i]->KgetPassed() == before[i])
                    stuck << loops[i]->name << " ";
            return stuck.isEmpty();
        }, 30000);
        return passed ? juce::String() : stuck;
    }
}

// Requests of both families and of the 3rd-party service run on threads of their own against
// simulated units while the services restart, stop and start again: no call uses a client
// that a stop has deleted, each call in progress ends, the stop leaves nothing running, and
// the calls go through again on the clients of the next start.
TEST_F (DeviceServicesTest, RequestsOnOtherThreadsMeetTheServicesStoppingAndRestarting)
{
    const KTest::KCalvoriaDeviceSimulator::Ports binaryPorts { net().binaryProtocolDeviceUDPPort, net().binaryProtocolCommandPort,
                                                               net().binaryProtocolInfoPort };
    KTest::KCalvoriaDeviceSimulator binary (binaryPorts);
    KTest::KPembraDeviceSimulator text ("127.0.0.1", 0);
    KTest::KRawThirdPartyDeviceSimulator other;
    ASSERT_TRUE (binary.KisRunning() && text.KisRunning());

    KCalvoriaDeviceID binaryUnit;
    binaryUnit.KsetMAC ({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 });
    binaryUnit.KsetDeviceID (0x001122334455ULL);
    binaryUnit.KsetIPAddress (servicesIP (binary.KgetAddress().toRawUTF8()));

    // A record for each loop: some requests write into the record they are given.
    const auto textUnit = [&text]
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDeviceID (0x001DC1000001ULL);
        record->KsetIPAddress (servicesIP (text.KgetAddress().toRawUTF8()));
        record->KsetControlPort ((juce::uint32) text.KgetIdentity().controlPort);
        record->KsetUpdatePort ((juce::uint32) text.KgetIdentity().updatePort);
        return std::shared_ptr<KPembraDeviceID> (std::move (record));
    };

    auto otherUnit = std::make_shared<KDSP3rdPartyParameterID>();
    const auto element = juce::parseXML ("<THIRD_PARTY_CONTROL IP=\"127.0.0.1\" PORT=\"" + juce::String (other.KgetTcpPort())
                                         + "\" TRANSPORT=\"" + juce::String (KDSP3rdPartyParameterID::kTransportTCP)
                                         + "\" TCP_KEEP=\"FALSE\" END_TYPE=\"1\" VALUE_FORMAT=\"1\" DSP_MAX=\"999\" WRITE_ENABLE=\"TRUE\""
                                           " WRITE_RAW=\"SET 1\" READ_ENABLE=\"FALSE\"/>");
    ASSERT_NE (nullptr, element);
    ASSERT_TRUE (otherUnit->KloadDSPParamXML (*element));

    ASSERT_TRUE (start());

    auto& calvoria = KCalvoriaService::KgetInstance();
    auto& pembra = KPembraService::KgetInstance();
    auto& thirdParty = K3rdPartyService::KgetInstance();

    std::vector<std::unique_ptr<KServicesRequestLoop>> loops;
    const auto loop = [&loops] (const char* name, std::function<bool()> call)
    {
        loops.push_back (std::make_unique<KServicesRequestLoop> (name, std::move (call)));
    };
    loop ("binary-request", [&calvoria, &binaryUnit]
    {
        juce::uint32 size = 0;
        juce::String hash;
        return calvoria.KsendNetlistInfoRequest (&binaryUnit, size, hash);
    });
    loop ("binary-datagram", [&calvoria, &binaryUnit] { return calvoria.KperformUdpTest (&binaryUnit); });
    loop ("text-command", [&pembra, record = textUnit()] { return pembra.KsendTCPCommand (record.get(), "/Dev/Name", "Loop"); });
    loop ("text-subscription", [&pembra, record = textUnit()]
    {
        return pembra.KsendDSPSubscriptionMessage (record.get(), { "/DSP/Gain/1" });
    });
    loop ("text-datagram", [&pembra, record = textUnit()] { return pembra.KperformUdpTest (record.get()); });
    loop ("other-maker", [&thirdParty, otherUnit] { return thirdParty.KsendDSPWriteCommand (otherUnit.get(), otherUnit->KgetWriteBytes()); });

    EXPECT_EQ ("", servicesLoopsPassAgain (loops)) << "calls that never went through";

    // A restart takes the clients down and makes new ones while the calls go on.
    ASSERT_TRUE (start());
    EXPECT_EQ ("", servicesLoopsPassAgain (loops)) << "after the restart";

    KDeviceServices::KstopDeviceServices();
    EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
    EXPECT_FALSE (calvoria.KhasClients() || pembra.KhasTCPClients() || pembra.KhasUDPClient() || thirdParty.KhasClients());

    ASSERT_TRUE (start());
    EXPECT_EQ ("", servicesLoopsPassAgain (loops)) << "after the stop and the next start";

    loops.clear();
    KDeviceServices::KstopDeviceServices();
    EXPECT_FALSE (log.KgetText().contains ("still holds")) << log.KgetText();
}

// The console's closing stop releases the proxy processors with the services, before the
// proxy managers delete their proxies: from then on no command starts. A stop that the next
// start follows keeps the pool.
TEST_F (DeviceServicesTest, OnlyTheClosingStopReleasesTheProcessorPool)
{
    ASSERT_TRUE (start());
    ASSERT_NE (nullptr, KProxyProcessorPool::KgetInstance());
    KDeviceServices::KstopDeviceServices();
    EXPECT_NE (nullptr, KProxyProcessorPool::KfindInstance());

    ASSERT_TRUE (start());
    KDeviceServices::KstopDeviceServices (true);
    EXPECT_EQ (nullptr, KProxyProcessorPool::KfindInstance());
    EXPECT_EQ (nullptr, KProxyProcessorPool::KgetInstance()) << "a command queued after the closing stop";
    EXPECT_TRUE (runningServices().isEmpty()) << runningServices().joinIntoString ("\n");
}
