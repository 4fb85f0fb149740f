/*
 * Drives one serial setup screen and compares the bytes that leave the service with a hand-written
 * packet. KAdapterWorld supplies the network context, the adapter's record and the proxy, and
 * WiredAdapter joins them to the simulator and runs the service for the length of the test. The
 * test edits the boxes, lets their messages arrive, clicks Apply and then waits for the datagrams.
 * The service is a shared instance, so it has to be stopped again before the world goes.
 */
#include "services/KVarlinkService.h"
#include "tests/support/sim/KVarlinkAdapterSimulator.h"
#include "ui/setup/KVarlinkDeviceSetupSerialScreen.h"
#include "ui/setup/tests/KVarlinkSetupTestWorld.h"

// The adapter's setup end to end on loopback: Apply on a screen makes the real proxy and the
// adapter service send one configuration packet, which a simulated adapter receives.

namespace
{
    using Bytes = KTest::KVarlinkAdapterSimulator::Bytes;

    /** The adapter's service started on the world's network, towards the simulated adapter. */
    struct WiredAdapter
    {
        // The simulator exists before the body runs, because its address becomes the broadcast
        // address. The record gets the same MAC as the simulator, and the context is handed to the
        // service before its client and server start.
        explicit WiredAdapter (KVarlinkSetupTest::KAdapterWorld& world)
            : simulator (mac, world.network.KgetContext().settings.adapterPort)
        {
            world.network.KgetContext().settings.broadcastAddress = simulator.KgetAddress();
            world.record->KsetMAC ({ mac[0], mac[1], mac[2], mac[3], mac[4], mac[5] });
            world.proxy->runRemoteCommands = true;
            auto& service = KVarlinkService::KgetInstance();
            service.KsetNetworkContext (world.network.KgetContext());
            service.KstartUDPClient();
            started = service.KstartUDPServer (nullptr);
        }

        // Runs before the simulator member is destroyed, and before the world declared ahead of
        // this object, so the service stops while both still exist.
        ~WiredAdapter()
        {
            auto& service = KVarlinkService::KgetInstance();
            service.KstopUDPServer();
            service.KstopUDPClient();
        }

        static constexpr KTest::KVarlinkAdapterSimulator::MAC mac { 0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x30 };
        KTest::KVarlinkAdapterSimulator simulator;
        bool started = false;
    };
}

TEST (VarlinkSetupOnTheWire, SerialApplySendsOneConfigurationPacketOfTheShownSettings)
{
    KVarlinkSetupTest::KAdapterWorld world;
    world.record->KsetVarlinkID (7);
    WiredAdapter wired (world);
    ASSERT_TRUE (wired.simulator.KisRunning());
    ASSERT_TRUE (wired.started);

    KSetupScreenTest::KShownScreen<KVarlinkDeviceSetupSerialScreen> s (*world.device, { 580, 400 });
    KSetupScreenTest::KclickOn (s.screen.KgetModifyButton());
    // Here the box IDs lie one above the value sent: ID 2 gives mode byte 1, and 115201 gives
    // 115200 baud.
    s.screen.KgetModeBox().setSelectedId (2);
    s.screen.KgetBaudRateBox().setSelectedId (115201);
    s.screen.KgetDataSizeBox().setSelectedId (4);
    s.screen.KgetStopBitsBox().setSelectedId (1);
    s.screen.KgetParityBox().setSelectedId (1);
    s.screen.KgetTargetIPEditor().setText ("192.168.1.50", false);
    s.screen.KgetTargetPortEditor().setText ("4001", false);
    // Combo boxes announce a new selection asynchronously, so the screen reacts only once the
    // messages have run.
    KSetupScreenTest::KdrainMessages();
    ASSERT_TRUE (s.screen.KisTargetSectionShown());
    KTest::KwriteSnapshot (s.screen, "setup-adapter-serial-editing");
    KSetupScreenTest::KclickOn (s.screen.KgetApplyButton());

    // The configuration, then the discovery that asks the adapter to announce it.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return wired.simulator.KgetDatagrams().size() >= 2; }, 20000));
    const auto datagrams = wired.simulator.KgetDatagrams();
    // Numbers and addresses go out lowest byte first: port 4001 is 0x0FA1 and is sent as A1 0F,
    // 115200 is 0x01C200 and is sent as 00 C2 01.
    const Bytes golden {
        0x02, 0xAD, 0xA9, 0x7E, 0x00, 0x30,     // MAC
        'K', 'C', 'N', 'S', 'L', '1',           // request code
        0x32, 0x01, 0xA8, 0xC0, 0xA1, 0x0F,     // target 192.168.1.50 : 4001
        0x14, 0x01, 0xA8, 0xC0, 0x88, 0x13,     // adapter 192.168.1.20 : 5000
        0x01, 0x01, 0xA8, 0xC0,                 // gateway 192.168.1.1
        0x01,                                   // mode 1
        0x00, 0xC2, 0x01,                       // 115200 baud
        0x03,                                   // 8N1
        0x07, 0x00, 0x00,                       // adapter ID 7, ID type 0
        0x00, 0xFF, 0xFF, 0xFF,                 // subnet mask 255.255.255.0
    };
    EXPECT_EQ (golden, datagrams[0]);
    EXPECT_EQ (KTest::KVarlinkAdapterSimulator::KdiscoveryRequest(), datagrams[1]);
    EXPECT_EQ (1, wired.simulator.KgetAppliedCount());
    EXPECT_EQ (juce::StringArray { KVarlinkSetupTest::messageText (54) }, world.shown());
    // Counting again after the commands have ended catches a repeated packet that the first wait
    // would have missed.
    EXPECT_TRUE (world.proxy->KwaitForCommandsToEnd (20000));
    EXPECT_EQ (2u, wired.simulator.KgetDatagrams().size()) << "exactly one configuration packet";
}
