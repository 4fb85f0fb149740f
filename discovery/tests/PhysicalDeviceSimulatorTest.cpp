/*
 * Drives firmware and project loads from a physical device down to a simulated unit and checks
 * what arrived there. The fixture points the process-wide service at a test network for the length
 * of one test and puts the earlier context back afterwards, while the plain tests use a proxy test
 * world. A load call can return before its work is done, so a test waits for the proxy's commands
 * to end or polls the simulator's requests before it compares results.
 */
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "services/KCalvoriaMessage.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

// A discovered device's firmware load end to end: the file is read and tested by the device,
// handed to its real proxy on a processor thread, and reaches a simulated device on its own
// loopback address through the process-wide service.

namespace
{
    using SimDevice = KTest::KCalvoriaDeviceSimulator;

    // The numeric device IDs in the fixture are computed from these same bytes, so the MAC and the
    // ID of a unit cannot disagree.
    const SimDevice::MAC kSimConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x09 };
    const SimDevice::MAC kSimDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x66 };

    class PhysicalDeviceSimulatorTest : public ::testing::Test
    {
    protected:
        PhysicalDeviceSimulatorTest()
        {
            auto& s = network.KgetContext().settings;
            s.replyBudgetMs = 300;
            s.binaryBusyRetryMs = 20;
            // This port has to agree with the simulator, which is built below with 10002 as the
            // first and last of its three ports.
            s.binaryProtocolDeviceUDPPort = 10002;
            s.broadcastAddress = simulator.KgetAddress();
            KUtility::KgetSystemSettings().localIPAddresses = {};

            console.KsetMAC (kSimConsoleMAC);
            console.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kSimConsoleMAC.data()));
            // The console pointer is process-wide but refers to a fixture member, so the
            // destructor sets it back to null before that member dies.
            KCalvoriaMessage::KsetConsoleDeviceID (&console);
            // The context is in place before the clients start; the destructor undoes the two
            // steps in the opposite order.
            service().KsetNetworkContext (network.KgetContext());
            service().KstartClients();

            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetMAC (kSimDeviceMAC);
            record->KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kSimDeviceMAC.data()));
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (simulator.KgetAddress(), ip.data());
            record->KsetIPAddress (ip);
            // The proxy takes ownership of the record, so its MAC, ID and address are filled in
            // before the move.
            proxy = std::make_unique<KCalvoriaDeviceProxy> (std::move (record));

            // The boot ID 0x4a21 is what ties this unit to the firmware image, whose last six
            // characters begin with the same four digits.
            auto element = juce::parseXML ("<DEFINITION ID=\"700902\" NAME=\"SIM-UNIT\" DESC=\"Unit\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x4a21\"/>");
            EXPECT_GT (definition.KloadXML (element.get()), 0);
            proxy->KsetDeviceDefinitionCache (&definition);
            proxy->KsetOnlineFlag (true);
        }

        ~PhysicalDeviceSimulatorTest() override
        {
            // Queued commands use the proxy, the service and the simulator, so they must end
            // before any of these is taken down. The proxy is then reset by hand, because members
            // die only after this body, when the clients would already be stopped.
            EXPECT_TRUE (proxy->KwaitForCommandsToEnd (30000));
            proxy.reset();
            KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
            service().KstopClients();
            service().KsetNetworkContext (savedContext);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        // Members are built in this order and destroyed in reverse: the state reset outlives all
        // the others, and savedContext is read before the constructor body installs the test
        // context.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        const KNetworkContext savedContext = service().KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        SimDevice simulator { SimDevice::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID console;
        KPembraDeviceDefinition definition;
        KTest::KTemporaryFolder folder;
        std::unique_ptr<KCalvoriaDeviceProxy> proxy;
    };
}

TEST_F (PhysicalDeviceSimulatorTest, FirmwareFileOfTheDevicesBootIDReachesTheDevice)
{
    // An image of the device's boot ID: some bytes, then the trailer "4a2100".
    juce::MemoryBlock bytes;
    // The pieces are 1, 2 and 3 bytes long in turn, so 3000 rounds give 1000 times 6, or 6000
    // bytes, and the trailer makes 6006. The uneven lengths keep the pattern from repeating in
    // step with a power-of-two block.
    for (int i = 0; i < 3000; ++i)
        bytes.append ("\x5a\xa5\x01", 1 + (size_t) (i % 3));
    bytes.append ("4a2100", 6);
    const auto file = folder.KgetFolder().getChildFile ("unit.bin");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    KCalvoriaPhysicalDevice device (proxy.get());
    // A marker text shows that a successful load leaves the caller's message alone; an empty
    // string could not prove that.
    juce::String message = "untouched";
    ASSERT_TRUE (device.KloadDeviceFirmware (1, 0, file, message));
    EXPECT_EQ ("untouched", message);

    // The load, read-back and run reach the device; the image it holds is the file.
    EXPECT_TRUE (KTest::KwaitUntil ([&] {
        // The request list is scanned afresh on each poll, since the load goes on after
        // KloadDeviceFirmware has returned. Command 0x29 ends the wait, so the image is compared
        // after the unit has received it.
        for (const auto& request : simulator.KgetRequests())
            if (SimDevice::KcpuCommandOf (request) == 0x29)
                return true;
        return false;
    }, 20000)) << log.KgetText();
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (SimDevice::Bytes (data, data + bytes.getSize()), simulator.KgetImage (0x24));
}

namespace
{
    constexpr juce::uint64 kSimProcessorID = 0x001122334455ull;
}

// A processor's project load end to end: the device goes to state 3 at once, and the proxy's
// queued command sends the images, the presets and the name to the simulated processor.
TEST (PhysicalDeviceProjectLoadSimulatorTest, ProjectReachesTheSimulatedProcessor)
{
    KNetworkContext context;
    // The pauses are cut to 1 ms so that the load does not spend the test's time waiting.
    context.settings.pembraOnlineReadRetryWaitMs = 1;
    context.settings.pembraClearDataSettleMs = 1;
    context.settings.pembraUploadGatePollMs = 1;
    context.settings.onlineCheckWaitLimitMs = 2000;
    KPembraProxyTest::KWorld<KPembraDSPDeviceProxy> world (context);

    KDSPPembraNetlist::Ptr netlist (new KDSPPembraNetlist());
    // The netlist, schematic, preset and config all carry the same processor ID, as parts of one
    // project.
    netlist->KinitializeNetlistHeader (kSimProcessorID, 1);
    netlist->KwriteBinaryDataArray (0, (juce::uint16) 0x1205);
    netlist->KaddNextPresetValueToBuffer ("/DSP/Gain___0/1/7/255/0/0", 5);
    netlist->KgenerateHash();
    KDSPKelvanSchematic::Ptr schematic (new KDSPKelvanSchematic());
    schematic->KsetDeviceID (kSimProcessorID, "PRJ-5", 1000);
    auto* bytes = schematic->KallocateDataBuffer (64);
    for (int i = 0; i < 64; ++i)
        bytes[i] = (juce::uint8) (i + 5);
    schematic->KsetDeviceIDList ({ 0x0101010101010100ull });
    schematic->KgenerateHash();
    KDSPPembraPreset::Ptr preset (new KDSPPembraPreset());
    preset->KinitializePreset (kSimProcessorID);
    // Presets count from 0 here but from 1 in the upload path, so index 3 is expected below as
    // /Dev/Preset/4.
    preset->KenablePreset (3, "Scene 3", false);
    preset->KwriteNextPresetValue (3, "/DSP/Gain___0/1/7/255/0/0", 8);
    preset->KgenerateAllHashes();
    KDSPPembra3rdPartyControlConfig::Ptr config (new KDSPPembra3rdPartyControlConfig());
    config->KsetDeviceID (kSimProcessorID);

    KPembraDSPPhysicalDevice device (world.proxy.get());
    ASSERT_TRUE (device.KloadProjectToDevice (netlist.get(), preset.get(), schematic.get(), config.get(), false, "Rack DSP", {}, true));
    EXPECT_EQ (KDeviceProxy::kStateOffline, device.KgetDeviceState());
    ASSERT_TRUE (world.proxy->KwaitForCommandsToEnd (60000));

    const auto sent = world.sent();
    // Whole strings are compared, and only their presence counts; the order in which they were
    // sent is not checked.
    for (const char* expected : { "Upload /Dev/Netlist", "Upload /Dev/Schematic", "Upload /Dev/Preset/4", "SetStr /Dev/Name=Rack DSP" })
        EXPECT_NE (sent.end(), std::find (sent.begin(), sent.end(), std::string (expected))) << expected;
    // After the load the unit's record holds the hash of the netlist that was sent.
    EXPECT_EQ (netlist->KgetHash(), world.record().KgetNetlistHash()) << world.log.KgetText();
}

// The firmware-run type is sent without waiting for an answer; only a family proxy of the
// second protocol carries it.
TEST (PhysicalDeviceFirmwareTypeSimulatorTest, UpgradeTypeEightReachesTheSimulatedProcessor)
{
    KPembraProxyTest::KWorld<KPembraDSPDeviceProxy> world;
    KPembraDSPPhysicalDevice device (world.proxy.get());
    EXPECT_TRUE (device.KsetFirmwareUpgradeType());
    // The true result above does not prove arrival, so the simulated unit is polled for the
    // request, for up to 20 seconds.
    EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (world.device(), "SetStr /Dev/FirmwareRun:8", 20000)) << world.log.KgetText();

    KCalvoriaDeviceProxy firstFamily (std::make_unique<KCalvoriaDeviceID>());
    KPembraDSPPhysicalDevice onFirstFamily (&firstFamily);
    EXPECT_FALSE (onFirstFamily.KsetFirmwareUpgradeType());
}
