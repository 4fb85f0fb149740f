/*
 * Runs two device proxies through numbered remote commands and compares the outcome in several
 * places: the requests and datagrams the simulated device recorded, the log text, and the state
 * left in the proxy and its device record. A test sets up the device's answers first, issues a
 * command, then reads the recordings back. Those recordings grow as long as a world lives, so a
 * test that issues several commands either notes the count beforehand or builds a new world for
 * each case. Datagrams are waited for before they are counted, while the TCP requests are mostly
 * read as soon as the command returns.
 */
#include "compiler/images/KCalvoriaPanelConfig.h"
#include "compiler/images/KKelvanNetworkConfig.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/tests/KCalvoriaProxySimWorld.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

#include <cstring>

// The family's proxies end to end: their requests go through the process-wide service to a
// simulated device on its own loopback address, and what the device received is checked
// frame by frame.

namespace
{
    using ProxySimDevice = KTest::KCalvoriaDeviceSimulator;
    using ProxySimBytes = ProxySimDevice::Bytes;

    const auto& kProxySimConsoleMAC = KTest::kSimConsoleMAC;
    const auto& kProxySimDeviceMAC = KTest::kSimDeviceMAC;

    /** Firmware of a kind and size, bytes i * 13 + 1. */
    class ProxySimFirmware : public KKelvanFirmware
    {
    public:
        // Fills the block before handing it over, because the move gives up its buffer. The cast
        // keeps the low eight bits: byte 5 is 66, byte 19 is 248, and byte 20 wraps from 261 to 5.
        // The pattern repeats every 256 bytes.
        ProxySimFirmware (int kind, juce::uint32 size)
        {
            KsetFirmwareKind (kind);
            KFirmwareBlock block;
            block.data = std::make_unique<juce::uint8[]> (size);
            for (juce::uint32 i = 0; i < size; ++i)
                block.data[i] = (juce::uint8) (i * 13 + 1);
            block.size = size;
            KsetImage (std::move (block));
        }

        // Copies the whole image out, so that it can be compared by value with what the device
        // received.
        ProxySimBytes Kbytes() const { return ProxySimBytes (KgetImageData(), KgetImageData() + KgetImageSize()); }
    };

    using ProxySimFirmwarePtr = juce::ReferenceCountedObjectPtr<ProxySimFirmware>;

    template <typename Proxy>
    using ProxySimWorld = KTest::KCalvoriaProxySimWorld<Proxy>;

    // GoogleTest builds a new fixture for each test, so w starts anew there, but the cases looped
    // over inside one test share it and see what earlier cases left behind.
    class CalvoriaProxySimulatorTest : public ::testing::Test
    {
    protected:
        ProxySimWorld<KCalvoriaDeviceProxy> w;
    };
}

//==============================================================================
TEST_F (CalvoriaProxySimulatorTest, RemoteCommandsReachTheDeviceAsTheirRequests)
{
    ASSERT_TRUE (w.device.KisRunning());
    auto cleared = w.device.KgetQueries();
    cleared.clock.clear(); // so the read-back below can only be the clock the console set
    w.device.KsetQueries (cleared);

    // The addresses differ between the three interfaces, and the two added ones have different
    // masks and DHCP flags, so a swapped field or interface shows up in the expected bytes. Each
    // block there takes 13 bytes, three addresses of four and one flag; newFlags supplies the last
    // byte of the second and third.
    KKelvanNetworkConfig::Ptr network (new KKelvanNetworkConfig());
    network->currentIPAddress = { 10, 0, 0, 5 };
    network->currentSubnetMask = { 255, 255, 255, 0 };
    network->currentGateway = { 10, 0, 0, 1 };
    network->currentDHCP = 1;
    network->extraValue = { 8, 8, 8, 8 };
    network->newAddressValue1 = { KIPv4Bytes { 10, 1, 0, 5 }, KIPv4Bytes { 10, 2, 0, 5 } };
    network->newAddressValue2 = { KIPv4Bytes { 255, 255, 0, 0 }, KIPv4Bytes { 255, 0, 0, 0 } };
    network->newAddressValue3 = { KIPv4Bytes { 10, 1, 0, 1 }, KIPv4Bytes { 10, 2, 0, 1 } };
    network->newFlags = { 0, 1 };

    // The own interface, then the two Dante interfaces: address, gateway, mask, DHCP each;
    // the DNS address is not sent.
    const ProxySimBytes ethernetBlocks { 10, 0, 0, 5, 10, 0, 0, 1, 255, 255, 255, 0, 1,
                                         10, 1, 0, 5, 10, 1, 0, 1, 255, 255, 0, 0, 0,
                                         10, 2, 0, 5, 10, 2, 0, 1, 255, 0, 0, 0, 1 };

    struct Case
    {
        const char* name;
        int code;
        juce::Array<juce::var> values;
        std::vector<int> commands;
        // When empty, only the frame's minimum length of 25 bytes is checked.
        ProxySimBytes payload; ///< bytes from frame offset 25 of the last request
        // How many datagrams the command adds to those the device already holds; here only the
        // reset adds one.
        size_t datagrams;
    };

    // Text payloads include their zero bytes: the name ends in one, while the six-character
    // password is followed by two and so takes eight bytes. The DNS value travels high byte first,
    // so 0xC0A80101 becomes 192, 168, 1, 1; the cast is there because it does not fit a positive
    // int.
    const Case cases[] {
        { "reset over TCP, then as a datagram", 0, {}, { 0x0001 }, {}, 1 },
        { "name", 1, { juce::var ("Stage Left") }, { 0x000B }, { 'S', 't', 'a', 'g', 'e', ' ', 'L', 'e', 'f', 't', 0 }, 0 },
        { "flash on", 2, { juce::var (true) }, { 0x000D }, { 1 }, 0 },
        { "mute off", 3, { juce::var (false) }, { 0x002A }, { 0 }, 0 },
        { "password", 4, { juce::var ("s3cret") }, { 0x0003 }, { 's', '3', 'c', 'r', 'e', 't', 0, 0 }, 0 },
        { "network setup", 5, { juce::var (network.get()) }, { 0x000C }, ethernetBlocks, 0 },
        { "connection test", 9, {}, { 0x0036 }, {}, 0 },
        { "clear data", 16, {}, { 0x0049 }, {}, 0 },
        { "clock set and read back", 25, {}, { 0x0045, 0x0046 }, {}, 0 },
        { "DNS", 26, { juce::var ((int) 0xC0A80101) }, { 0x004C }, { 192, 168, 1, 1 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both counts are taken before the command, so that the checks below see only what this
        // case added.
        const auto before = w.device.KgetRequests().size();
        const auto datagramsBefore = w.device.KgetDatagrams().size();

        EXPECT_TRUE (w.run (c.code, c.values)) << w.log.KgetText();
        EXPECT_EQ (c.commands, w.commandsFrom (before));
        // Datagrams arrive independently of the command's return, so the test waits for the
        // expected total. With none expected the total is already reached; the exact count at the
        // end of the loop then catches an extra one that has arrived by that time.
        EXPECT_TRUE (w.device.KwaitForDatagrams ((int) (datagramsBefore + c.datagrams)));

        const auto requests = w.device.KgetRequests();
        ASSERT_FALSE (requests.empty());
        // For the clock case this is the read 0x0046, not the set before it, so the payload check
        // there does not cover the time that was sent.
        const auto& last = requests.back();
        EXPECT_EQ (1, last[4]);  // TCP marker
        EXPECT_EQ (1, last[17]); // CPU payload
        EXPECT_TRUE (std::equal (kProxySimDeviceMAC.begin(), kProxySimDeviceMAC.end(), last.begin() + 11));
        EXPECT_TRUE (std::equal (kProxySimConsoleMAC.begin(), kProxySimConsoleMAC.end(), last.begin() + 5));
        // Neither word can be negative, so the sum is zero only when both are.
        EXPECT_EQ (0, (last[21] << 8 | last[22]) + (last[23] << 8 | last[24])); // second and third words
        // An assertion that ends the test, because the next line would otherwise read past the end
        // of a short frame.
        ASSERT_GE (last.size(), 25 + c.payload.size());
        EXPECT_EQ (c.payload, ProxySimBytes (last.begin() + 25, last.begin() + 25 + (std::ptrdiff_t) c.payload.size()));

        const auto datagrams = w.device.KgetDatagrams();
        for (size_t i = datagramsBefore; i < datagrams.size(); ++i)
        {
            EXPECT_EQ (0x0001, ProxySimDevice::KcpuCommandOf (datagrams[i]));
            EXPECT_EQ (2, datagrams[i][4]); // UDP marker
        }
        EXPECT_EQ (datagramsBefore + c.datagrams, datagrams.size());
    }

    // These look at what remains after all the cases: the name from the second one, the clock that
    // was emptied at the start, and the reply state of the connection test, which the commands
    // after it must leave alone.
    EXPECT_EQ ("Stage Left", w.device.KgetQueries().name);
    EXPECT_EQ (19u, w.device.KgetQueries().clock.size());
    EXPECT_EQ (0u, w.proxy->KgetDeviceStatusFlags() & (KCalvoriaDeviceProxy::kClockNotInSyncFlag | KCalvoriaDeviceProxy::kClockAheadFlag));
    EXPECT_EQ (KCalvoriaDeviceProxy::kTestReplied, w.proxy->KgetCPUCommandState());
}

TEST_F (CalvoriaProxySimulatorTest, ARefusingDeviceFailsTheCommandWithTheRequestsLine)
{
    struct Case
    {
        int code;
        juce::Array<juce::var> values;
        // The request the device refuses. For code 25 it is the second of the two the command
        // sends, so the logged line is the one about reading the clock.
        int command;
        const char* line;
    };
    const Case cases[] {
        { 1, { juce::var ("Stage Left") }, 0x000B, "KCalvoriaService->KsendDeviceNameChangeRequest: Error sending TCP name change message to device!" },
        { 4, { juce::var ("pw") }, 0x0003, "KCalvoriaService->KsendDevicePasswordChangeRequest: Error sending TCP password change message to device!" },
        { 26, { juce::var (1) }, 0x004C, "KCalvoriaService->KloadDNSIPToDevice: Error sending DNS ip to device!" },
        { 27, { juce::var ("Europe/Oslo"), juce::var (true) }, 0x004D, "KCalvoriaService->KloadTimeZoneToDevice: Error sending timeZone to device!" },
        { 25, {}, 0x0046, "KCalvoriaService->KreadDeviceRTClock: Error sending read RTC Request to device!" },
        { 0, {}, 0x0001, "KCalvoriaService->KsendRemoteResetRequest: Error sending TCP remote reset message to device!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        w.device.KsetCommandResult (c.command, 0x87);
        EXPECT_FALSE (w.run (c.code, c.values));
        EXPECT_TRUE (w.log.Kcontains (c.line)) << w.log.KgetText();
        // Back to success, so that the next case meets only its own refusal.
        w.device.KsetCommandResult (c.command, 0);
    }
    // The refused name was not stored on the device.
    EXPECT_EQ ("", w.device.KgetQueries().name);
}

TEST_F (CalvoriaProxySimulatorTest, TimeZoneIsReadBackFromTheDeviceAndAnnouncedOnlyOnAChange)
{
    auto queries = w.device.KgetQueries();
    // The time zone command carries no DNS address, so finding this one in the record shows that
    // it came from the device's answer.
    queries.dns = { 192, 168, 1, 1 };
    w.device.KsetQueries (queries);

    struct Case { const char* zone; bool ntp; const char* announced; };
    // The order matters, since each case is compared with the record the one before it left: the
    // first sets a new zone, the second repeats it and must announce nothing, the third changes
    // both zone and NTP.
    for (const auto& c : { Case { "Europe/Oslo", true, "k" }, Case { "Europe/Oslo", true, "" }, Case { "UTC", false, "k" } })
    {
        SCOPED_TRACE (juce::String (c.zone) + (c.ntp ? " ntp" : ""));
        const auto before = w.device.KgetRequests().size();
        EXPECT_TRUE (w.run (27, { juce::var (c.zone), juce::var (c.ntp) }));
        EXPECT_EQ ((std::vector<int> { 0x004D, 0x004F }), w.commandsFrom (before));
        EXPECT_EQ (juce::String (c.announced), w.actions->Ktake());
        EXPECT_EQ (juce::String (c.zone), w.record().KgetTimeZone());
        EXPECT_EQ (c.ntp, w.record().KgetNTP());
        EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 1 }), w.record().KgetDNSAddress());
    }
}

TEST_F (CalvoriaProxySimulatorTest, NetworkUpgradeLoadsReadsBackAndRuns)
{
    // Each read-back reply is sized to its segment, so an image whose size is no multiple of
    // the segment reads back its short last one and the upgrade runs.
    struct Case { int kind; size_t segment; juce::uint32 size; };
    for (const auto& c : { Case { 1, 512, 8192 }, Case { 1, 512, 8000 }, Case { 2, 4096, 9000 }, Case { 2, 4096, 8192 } })
    {
        SCOPED_TRACE (juce::String (c.kind) + " of " + juce::String (c.size));
        // A new world for each image, because the checks below count requests from index 0 and
        // expect exactly one run.
        ProxySimWorld<KCalvoriaDeviceProxy> world;
        ProxySimFirmwarePtr firmware (new ProxySimFirmware (c.kind, c.size));

        EXPECT_TRUE (world.proxy->KperformRemoteCommand (23, { juce::var (firmware.get()) })) << world.log.KgetText();
        EXPECT_EQ (firmware->Kbytes(), world.device.KgetImage (0x24));
        // Waits until the device has recorded the run, so that the full sequence compared below
        // includes it.
        EXPECT_TRUE (KTest::KwaitUntil ([&] { return world.countOf (0x0029) == 1; }, 5000));

        // Begin, the segments, end; the same for the read-back; then the run.
        const size_t segments = (c.size + c.segment - 1) / c.segment;
        std::vector<int> expected { 0x22 };
        expected.insert (expected.end(), segments, 0x24);
        expected.push_back (0x25);
        expected.push_back (0x21);
        expected.insert (expected.end(), segments, 0x23);
        expected.push_back (0x25);
        expected.push_back (0x29);
        EXPECT_EQ (expected, world.commandsFrom (0));

        const auto requests = world.device.KgetRequests();
        // An exact multiple has remainder 0, but its last segment is a full one.
        const size_t tail = c.size % c.segment == 0 ? c.segment : c.size % c.segment;
        // Request 0 is the begin, so the segments are requests 1 to segments. Bytes 1 and 2 hold
        // the length, high byte first, which counts 24 bytes besides the data: 536 for a full
        // segment of 512, 344 for a last one of 320.
        EXPECT_EQ (24 + c.segment, (size_t) (requests[1][1] << 8 | requests[1][2]));         // first segment
        EXPECT_EQ (24 + tail, (size_t) (requests[segments][1] << 8 | requests[segments][2])); // last one

        EXPECT_TRUE (world.record().KgetUpgrading());
        EXPECT_EQ ("j", world.actions->Ktake());
    }
}

TEST_F (CalvoriaProxySimulatorTest, ADifferingReadBackStopsTheUpgradeBeforeTheRun)
{
    ProxySimFirmwarePtr firmware (new ProxySimFirmware (1, 1024));
    // The device stores the image as sent but serves byte 5 changed, so the load succeeds and only
    // the comparison can fail. The log is expected to give 66 for the image and 67 for the device.
    w.device.KsetServedByteChange (0x24, 5);

    EXPECT_FALSE (w.run (23, { juce::var (firmware.get()) }));
    // Has to match the logged text letter for letter, its spelling included.
    const auto expected = "KCalvoriaDeviceProxy::kloadDeviceFirmware: Validation error at positoin :5 value:"
                          + juce::String (firmware->KgetImageData()[5]) + " device value:" + juce::String (firmware->KgetImageData()[5] + 1);
    EXPECT_TRUE (w.log.Kcontains (expected)) << w.log.KgetText();
    // One end for the load and one for the read-back: both passes are completed, and only the run
    // is held back.
    EXPECT_EQ (2, w.countOf (0x25));
    EXPECT_EQ (0, w.countOf (0x29));
    EXPECT_FALSE (w.record().KgetUpgrading());
    EXPECT_EQ ("", w.actions->Ktake());
}

TEST_F (CalvoriaProxySimulatorTest, PanelPackageGoesInOneExtendedFrame)
{
    ProxySimFirmwarePtr package (new ProxySimFirmware (3, 14));
    EXPECT_TRUE (w.run (23, { juce::var (package.get()) })) << w.log.KgetText();

    const auto frames = w.device.KgetExtendedLoads();
    ASSERT_EQ (1u, frames.size());
    EXPECT_EQ (0x8204, frames[0].command);
    EXPECT_EQ ("AndroidApp.zip", frames[0].name);
    EXPECT_EQ (package->Kbytes(), frames[0].data);
    EXPECT_TRUE (w.record().KgetUpgrading());

    // Cleared by hand after the successful load, so that the last check can show that a refused
    // one does not set it again.
    w.record().KsetUpgrading (false);
    w.device.KsetCommandResult (0x8204, 0x87);
    EXPECT_FALSE (w.run (23, { juce::var (package.get()) }));
    EXPECT_TRUE (w.log.Kcontains ("KCalvoriaService->KloadPanelPackageToDevice: Error sending panel package upgrade Request to device!"));
    EXPECT_FALSE (w.record().KgetUpgrading());
}

TEST_F (CalvoriaProxySimulatorTest, UdpTestDatagramsAndTheirReplyTimes)
{
    // The statistics test through one interface: each message is a 0x0037 datagram to the
    // device; the reply's time on the steady clock picks its bucket.
    EXPECT_TRUE (w.run (11, { juce::var ("") }));
    ASSERT_TRUE (w.device.KwaitForDatagrams (1));

    struct Case { juce::int64 elapsed; size_t bucket; };
    size_t sent = 1;
    // The clock moves only by the elapsed value, and the timer callback sends the next message at
    // that same time, so each reply is measured from its own message. The second lands in bucket 3
    // for 4, not for the 5 passed since the start. The three rounds leave four datagrams in all.
    for (const auto& c : { Case { 1, 0 }, Case { 4, 3 }, Case { 2001, 12 } })
    {
        SCOPED_TRACE (c.elapsed);
        w.now += c.elapsed;
        const auto before = w.proxy->KgetUdpTestBuckets();
        w.proxy->KUdpTestResponseReceived();
        const auto after = w.proxy->KgetUdpTestBuckets();
        EXPECT_EQ (before[c.bucket] + 1, after[c.bucket]);

        w.proxy->KnetworkTimerCallback(); // sends the next message
        ++sent;
        ASSERT_TRUE (w.device.KwaitForDatagrams ((int) sent));
    }

    for (const auto& datagram : w.device.KgetDatagrams())
    {
        EXPECT_EQ (0x0037, ProxySimDevice::KcpuCommandOf (datagram));
        EXPECT_EQ (2, datagram[4]);
    }
    w.actions->Ktake();
}

//==============================================================================

namespace
{
    class PembraControlProxySimulatorTest : public ::testing::Test
    {
    protected:
        // Carries the proxy's own device ID and exactly seven bytes of text, without the
        // terminating zero, which is why the device is expected to receive seven.
        KCalvoriaPanelConfig::Ptr makeConfig()
        {
            KCalvoriaPanelConfig::Ptr config (new KCalvoriaPanelConfig());
            config->KsetDeviceID (w.proxy->KgetDeviceID64());
            std::memcpy (config->KallocateDataBuffer (7), "<PNL/>\n", 7);
            return config;
        }

        // Where the proxy is expected to keep its copy of the panel configuration, named after the
        // device ID.
        juce::File cacheFile() const
        {
            return w.log.KgetAppData().KgetAppDataFolder().getChildFile (juce::String (w.proxy->KgetDeviceID64()) + "_Panel.xml");
        }

        ProxySimWorld<KPembraControlDeviceProxy> w;
    };
}

TEST_F (PembraControlProxySimulatorTest, PanelConfigurationNameAndResetReachTheDevice)
{
    // The temporary pointer lives until the whole expression ends, and the var holds its own
    // reference to the configuration.
    EXPECT_TRUE (w.run (19, { juce::var (makeConfig().get()), juce::var ("Control Room") })) << w.log.KgetText();

    const auto frames = w.device.KgetExtendedLoads();
    ASSERT_EQ (1u, frames.size());
    EXPECT_EQ (0x8200, frames[0].command);
    EXPECT_EQ ("ControlPanelConfig.xml", frames[0].name);
    EXPECT_EQ ((ProxySimBytes { '<', 'P', 'N', 'L', '/', '>', '\n' }), frames[0].data);

    // The order is part of the check: configuration, then name, then reset, so the reset comes
    // only after both have been delivered.
    EXPECT_EQ ((std::vector<int> { 0x8200, 0x000B, 0x0001 }), w.commandsFrom (0));
    EXPECT_EQ ("Control Room", w.device.KgetQueries().name);
    EXPECT_TRUE (w.device.KgetDatagrams().empty()); // the reset goes over TCP only
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_EQ (1, w.proxy->KgetProxyState());
}

TEST_F (PembraControlProxySimulatorTest, ADeviceRefusingTheNameLeavesStateTwoAndNoReset)
{
    w.device.KsetCommandResult (0x000B, 0x87);
    EXPECT_FALSE (w.run (19, { juce::var (makeConfig().get()), juce::var ("Control Room") }));

    // The configuration was accepted before the name was refused, so it stays delivered and its
    // cached copy exists, but the sequence stops before the reset. State 2 tells this apart from
    // the 1 of a complete run.
    EXPECT_EQ ((std::vector<int> { 0x8200, 0x000B }), w.commandsFrom (0));
    EXPECT_EQ (2, w.proxy->KgetProxyState());
    EXPECT_TRUE (cacheFile().existsAsFile());
    EXPECT_TRUE (w.log.Kcontains ("KPembraControlDeviceProxy::kloadDevicePanelConfig: error setting device name!"));
}
