/*
 * Drives the shared service instance against a simulated device and checks both ends: the frames
 * the device recorded, and the results, out-parameters, listener calls and log lines on the
 * caller's side. The fixture points the service at a test network before the clients start and
 * puts the old context back when it ends. A test either counts the recorded requests before a call
 * and looks at what came after, or reads the record from its start. Failures are provoked on the
 * device by a result code, queued faults or a held answer, and on the service by stopped clients
 * or an unusable port.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The device requests of the Calvoria service against a simulated device: what each puts on
// the wire, what the queries read back, the lists and tens they go through, and the line each
// writes when the device refuses.

namespace
{
    using ReqSim = KTest::KCalvoriaDeviceSimulator;
    using ReqBytes = ReqSim::Bytes;

    const ReqSim::MAC kReqConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x02 };
    const ReqSim::MAC kReqDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    // The six bytes of kReqDeviceMAC read as one number, first byte highest. The target carries
    // both forms, so the two constants have to change together; listeners are expected to hear
    // this number as the device ID.
    constexpr juce::uint64 kReqDeviceID = 0x001122334455ULL;

    // Reads two bytes, high byte first: 0x09 0xC4 gives 9 * 256 + 196 = 2500. There is no bounds
    // check, so at + 1 must lie within the frame; the tests assert the number of requests before
    // they index into them.
    int calvoriaReqWord (const ReqBytes& frame, size_t at) { return (frame[at] << 8) | frame[at + 1]; }

    // Reads a fixed-width text field up to its first zero byte, or the full width when the text
    // fills it, as the 19 characters of the clock do. The caller must make sure that at + width
    // does not pass the end of the frame.
    std::string calvoriaReqText (const ReqBytes& frame, size_t at, size_t width)
    {
        const auto* text = reinterpret_cast<const char*> (frame.data() + at);
        return std::string (text, ::strnlen (text, width));
    }

    // Makes data whose blocks differ, so that a swapped or repeated segment shows. i * 11 alone
    // repeats every 256 bytes and would make all 512-byte segments alike; i / 253 breaks that.
    // With seed 0, bytes 0, 512 and 1024 are 0, 2 and 4. The seed sets the data of one kind of
    // transfer apart from another's.
    ReqBytes calvoriaReqData (size_t size, int seed)
    {
        ReqBytes data (size);
        for (size_t i = 0; i < size; ++i)
            data[i] = (juce::uint8) (i * 11 + (size_t) seed + i / 253);
        return data;
    }

    /** Values the DSP listeners hear, by module ID. */
    struct CalvoriaReqValues : public KCalvoriaDSPServiceListener
    {
        // Notes the calls in the order they come, which the value list test relies on. A null
        // parameter is kept as module -1, a number no 16-bit module ID can have, instead of being
        // dropped or dereferenced.
        void KDSPCalvoriaDataUpdated (juce::uint64 id, const KDSPKelvanParameterID* parameter, juce::int32 value) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            heard.push_back ({ id, parameter != nullptr ? parameter->KgetModuleID() : -1, value });
        }

        void KhasDeviceDSPProxies (juce::uint64, bool& hasProxies) override { hasProxies = true; }

        struct Heard
        {
            juce::uint64 id;
            int module;
            juce::int32 value;
        };

        std::mutex mutex;
        std::vector<Heard> heard;
    };

    // Member order matters here. stateReset is built first and so destroyed last, and savedContext
    // is read from the service before the constructor body replaces its context. The device and
    // the values listener outlive the destructor body, which detaches the service from them while
    // they still exist.
    class CalvoriaRequestsTest : public ::testing::Test
    {
    protected:
        CalvoriaRequestsTest()
        {
            auto& s = network.KgetContext().settings;
            // A short budget keeps a request that gets no answer from holding a test up for long.
            // The test that needs a long wait sets its own budget and restarts the clients.
            s.replyBudgetMs = 300;
            s.binaryBusyRetryMs = 20;
            // This port must agree with the ones given to the simulator below, or the datagram
            // tests would wait for packets sent elsewhere.
            s.binaryProtocolDeviceUDPPort = 10002;
            s.broadcastAddress = device.KgetAddress();
            KUtility::KgetSystemSettings().localIPAddresses = {};

            target.KsetMAC (kReqDeviceMAC);
            target.KsetDeviceID (kReqDeviceID);
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            target.KsetIPAddress (ip);

            // The context goes in before the clients start. Tests that change a setting later keep
            // the same order: stop the clients, set the context, start them again.
            service().KsetNetworkContext (network.KgetContext());
            service().KstartClients();
            service().KaddDSPServiceListener (&values);
        }

        ~CalvoriaRequestsTest() override
        {
            // The listener goes first, since the service holds a pointer to a member of this
            // fixture. The clients stop before the old context returns. Two tests arrive here with
            // the clients already stopped, so a second stop has to be harmless.
            service().KremoveDSPServiceListener (&values);
            service().KstopClients();
            service().KsetNetworkContext (savedContext);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        /** The requests the device got since the count given. */
        std::vector<ReqBytes> requestsSince (size_t before) const
        {
            const auto all = device.KgetRequests();
            // The clamp keeps the start iterator inside the vector: a count larger than the record
            // gives an empty result rather than a range that begins past the end.
            return std::vector<ReqBytes> (all.begin() + (std::ptrdiff_t) std::min (before, all.size()), all.end());
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_WARNING };
        const KNetworkContext savedContext = service().KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        ReqSim device { ReqSim::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID target;
        CalvoriaReqValues values;
    };
}

//==============================================================================
// Each request goes out as one frame with its command and fields; a device that refuses it
// (result 0x87) makes it answer false with its own line.
TEST_F (CalvoriaRequestsTest, RequestsCarryTheirCommandAndFieldsAndNameTheirFailure)
{
    ASSERT_TRUE (device.KisRunning());
    const juce::uint8 dns[] { 8, 8, 4, 4 };
    juce::uint8 mask[70];
    // The pattern 0, 255, 255 repeats every three bytes, so a mask copied one or two places off
    // would not compare equal.
    for (int i = 0; i < 70; ++i)
        mask[i] = i % 3 == 0 ? 0 : 255;

    using Call = std::function<bool()>;
    using Check = std::function<void (const ReqBytes&)>;
    // One row per request. second is the word expected at byte 21, which carries the preset number
    // 17 for the recall and 0 in the other rows. length leaves out two bytes of the frame: a
    // request without data has length 24 and 26 bytes. Data starts at byte 25, so the 8-byte
    // password field gives 32. An empty check means there are no further fields to compare, and a
    // null failure means no log line is looked for.
    struct Case
    {
        const char* name;
        Call call;
        int command;
        int second;
        size_t length;
        Check check;
        const char* failure;
    };

    // The expected lengths show that the fields have fixed widths. "abc" still takes 8 bytes,
    // padded with zeros, and a name of 40 letters is cut to 32, which fill the field with no zero
    // after them. The time zone takes 81 bytes, one for the flag and 80 for the text, hence 105.
    // The netlist size is checked through the word at 27, the low half of a four-byte number at
    // 25, which is enough for 2500.
    const Case cases[] {
        { "preset recall", [&] { return service().KsendDevicePresetRecallRequest (&target, 17); }, 0x0031, 17, 24, {},
          "KCalvoriaService->KsendDevicePresetRecallRequest: Error sending TCP preset recall message to device!" },
        { "password", [&] { return service().KsendDevicePasswordChangeRequest (&target, "abc"); }, 0x0003, 0, 32,
          [] (const ReqBytes& f) { EXPECT_EQ (ReqBytes ({ 'a', 'b', 'c', 0, 0, 0, 0, 0 }), ReqBytes (f.begin() + 25, f.begin() + 33)); },
          "KCalvoriaService->KsendDevicePasswordChangeRequest: Error sending TCP password change message to device!" },
        { "name", [&] { return service().KsendDeviceNameChangeRequest (&target, juce::String::repeatedString ("N", 40)); }, 0x000B, 0, 56,
          [] (const ReqBytes& f) { EXPECT_EQ (std::string (32, 'N'), std::string (f.begin() + 25, f.begin() + 57)); },
          "KCalvoriaService->KsendDeviceNameChangeRequest: Error sending TCP name change message to device!" },
        { "site manager reload", [&] { return service().KsendDeviceSiteManagerConfigReloadRequest (&target); }, 0x0047, 0, 24, {},
          "KCalvoriaService->KsendDeviceSiteManagerConfigReloadRequest: Error sending Site Manager Config Reload command to device" },
        { "site manager clear", [&] { return service().KsendDeviceSiteManagerClearConfigRequest (&target); }, 0x0048, 0, 24, {},
          "KCalvoriaService->KsendDeviceSiteManagerClearConfigRequest: Error sending Site Manager Config clear command to device" },
        { "netlist run", [&] { return service().KsendDeviceNetlistRunRequest (&target); }, 0x0027, 0, 24, {},
          "KCalvoriaService->KsendDeviceNetlistRunRequest: Error sending netlist run command to device" },
        { "time zone", [&] { return service().KloadTimeZoneToDevice (&target, "Asia/Tokyo", true); }, 0x004D, 0, 105,
          [] (const ReqBytes& f) { EXPECT_EQ (1, f[25]); EXPECT_EQ ("Asia/Tokyo", calvoriaReqText (f, 26, 80)); },
          "KCalvoriaService->KloadTimeZoneToDevice: Error sending timeZone to device!" },
        { "DNS address", [&] { return service().KloadDNSIPToDevice (&target, dns); }, 0x004C, 0, 28,
          [] (const ReqBytes& f) { EXPECT_EQ (ReqBytes ({ 8, 8, 4, 4 }), ReqBytes (f.begin() + 25, f.begin() + 29)); },
          "KCalvoriaService->KloadDNSIPToDevice: Error sending DNS ip to device!" },
        { "clock", [&] { return service().KloadRTClockToDevice (&target, "2026-12-14 10:11:12"); }, 0x0045, 0, 43,
          [] (const ReqBytes& f) { EXPECT_EQ ("2026-12-14 10:11:12", calvoriaReqText (f, 25, 19)); },
          "KCalvoriaService->KloadRTClockToDevice: Error sending Read Time Clock to device!" },
        { "preset mask", [&] { return service().KloadPresetMaskToDevice (&target, mask); }, 0x0010, 0, 94,
          [&] (const ReqBytes& f) { EXPECT_EQ (ReqBytes (mask, mask + 70), ReqBytes (f.begin() + 25, f.begin() + 95)); },
          "KCalvoriaService->KloadPresetMaskToDevice: Error writing Preset mask to device!" },
        { "schematic information", [&] { return service().KloadSchematicInfoToDevice (&target, 0x01020304, "sch"); }, 0x001A, 0, 60,
          [] (const ReqBytes& f) { EXPECT_EQ (ReqBytes ({ 1, 2, 3, 4 }), ReqBytes (f.begin() + 25, f.begin() + 29)); EXPECT_EQ ("sch", calvoriaReqText (f, 29, 32)); },
          "KCalvoriaService->KloadSchematicInfoToDevice: Error sending Schematic Info Load Request to device!" },
        { "netlist information", [&] { return service().KloadNetlistInfoToDevice (&target, 2500, "net"); }, 0x0012, 0, 60,
          [] (const ReqBytes& f) { EXPECT_EQ (2500, calvoriaReqWord (f, 27)); EXPECT_EQ ("net", calvoriaReqText (f, 29, 32)); },
          "KCalvoriaService->KloadNetlistInfoToDevice: Error sending Netlist Info Load Request to device!" },
        { "command with reply", [&] { return service().KsendCPUCommandWithReplyRequest (&target); }, 0x0036, 0, 24, {}, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous round left the refusing code set, so it is cleared before the call that has
        // to succeed.
        device.KsetResultCode (0);
        auto before = device.KgetRequests().size();
        ASSERT_TRUE (c.call()) << log.KgetText();

        auto sent = requestsSince (before);
        // An assertion and not an expectation, because front() on an empty vector is undefined.
        ASSERT_EQ (1u, sent.size());
        const auto& frame = sent.front();
        EXPECT_EQ (c.command, ReqSim::KcpuCommandOf (frame));
        EXPECT_EQ (c.second, calvoriaReqWord (frame, 21));
        EXPECT_EQ (c.length, frame.size() - 2);
        // Byte 4 tells the transports apart: 1 here, and 2 in the datagram of the reset test.
        EXPECT_EQ (1, frame[4]) << "sent over TCP";
        // Calling an empty std::function throws std::bad_function_call, so rows without a check
        // are passed over.
        if (c.check)
            c.check (frame);

        device.KsetResultCode (0x87);
        before = device.KgetRequests().size();
        // A fresh capture for each row, so that a line written by an earlier row cannot satisfy
        // this one.
        KTest::KLogCapture refused { K_LOG_ERROR };
        EXPECT_FALSE (c.call());
        EXPECT_EQ (1u, requestsSince (before).size()) << "a refusal is not retried";
        if (c.failure != nullptr)
        {
            EXPECT_TRUE (refused.Kcontains (c.failure)) << refused.KgetText();
        }
    }
    device.KsetResultCode (0);

    // Without a device nothing leaves.
    const auto before = device.KgetRequests().size();
    EXPECT_FALSE (service().KsendDeviceNetlistRunRequest (nullptr));
    EXPECT_EQ (before, device.KgetRequests().size());
}

TEST_F (CalvoriaRequestsTest, EthernetSetupLeavesAddressesNotGivenZero)
{
    ASSERT_TRUE (device.KisRunning());
    const juce::uint8 ip[] { 192, 168, 1, 20 }, gateway[] { 192, 168, 1, 1 }, mask[] { 255, 255, 255, 0 };
    const juce::uint8 dante[] { 10, 0, 0, 5 };

    // The arguments fall into three sets of address, gateway, mask and DHCP flag: own interface,
    // first audio interface, second audio interface. Null stands for an address that is not given.
    ASSERT_TRUE (service().KsendDeviceEthernetSetupRequest (&target, ip, gateway, mask, false, dante, nullptr, mask, true, nullptr,
                                                            nullptr, nullptr, true));
    const auto sent = device.KgetRequests();
    ASSERT_EQ (1u, sent.size());
    const auto& f = sent.front();
    EXPECT_EQ (0x000C, ReqSim::KcpuCommandOf (f));
    EXPECT_EQ (63u, f.size() - 2);

    // Each interface takes 4 + 4 + 4 + 1 = 13 bytes in the order address, gateway, mask, flag.
    // Three of them make 39, and with the 24 of a request without data that gives the length 63. A
    // set flag does not blank the addresses: the first audio interface keeps its address and mask
    // beside a flag of 1.
    const ReqBytes expected {
        192, 168, 1, 20, 192, 168, 1, 1, 255, 255, 255, 0, 0, // own interface
        10, 0, 0, 5, 0, 0, 0, 0, 255, 255, 255, 0, 1,         // first audio interface, no gateway
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,                // second: DHCP alone
    };
    EXPECT_EQ (expected, ReqBytes (f.begin() + 25, f.begin() + 64));
}

// A reset goes over TCP, and over UDP only when asked; a UDP send that fails fails the call
// though the device took the TCP request.
TEST_F (CalvoriaRequestsTest, RemoteResetGoesOverUDPOnlyWhenAsked)
{
    ASSERT_TRUE (device.KisRunning());

    ASSERT_TRUE (service().KsendRemoteResetRequest (&target, false));
    EXPECT_EQ (0x0001, ReqSim::KcpuCommandOf (device.KgetRequests().back()));
    // Proving that nothing comes takes the whole wait, so this one is kept to 200 ms.
    EXPECT_FALSE (device.KwaitForDatagrams (1, 200)) << "nothing over UDP";

    ASSERT_TRUE (service().KsendRemoteResetRequest (&target, true));
    ASSERT_TRUE (device.KwaitForDatagrams (1));
    const auto datagram = device.KgetDatagrams().front();
    EXPECT_EQ (0x0001, ReqSim::KcpuCommandOf (datagram));
    EXPECT_EQ (2, datagram[4]);

    // A copy of the context in which only the UDP port differs. 70000 is above 65535, the highest
    // port there is, so the datagram cannot be sent while the TCP request still reaches the
    // device.
    auto unreachable = network.KgetContext();
    unreachable.settings.binaryProtocolDeviceUDPPort = 70000;
    service().KstopClients();
    service().KsetNetworkContext (unreachable);
    service().KstartClients();

    const auto before = device.KgetRequests().size();
    EXPECT_FALSE (service().KsendRemoteResetRequest (&target, true));
    // The two transports are judged apart: one more TCP request was recorded, and of the two
    // failure lines only the UDP one may appear in the log.
    EXPECT_EQ (before + 1, device.KgetRequests().size()) << "the TCP request went";
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendRemoteResetRequest: Error sending UDP remote reset message to device!"));
    EXPECT_FALSE (log.Kcontains ("KCalvoriaService->KsendRemoteResetRequest: Error sending TCP remote reset message to device!"));
}

TEST_F (CalvoriaRequestsTest, UdpTestsAndTheFirmwareRunNeedTheirClients)
{
    ASSERT_TRUE (device.KisRunning());

    // Both overloads are used, with and without an explicit address. Each is expected to put one
    // datagram with the same command on the wire.
    ASSERT_TRUE (service().KperformUdpTest (&target));
    ASSERT_TRUE (service().KperformUdpTest (&target, "127.0.0.1"));
    ASSERT_TRUE (device.KwaitForDatagrams (2));
    for (const auto& datagram : device.KgetDatagrams())
        EXPECT_EQ (0x0037, ReqSim::KcpuCommandOf (datagram));

    ASSERT_TRUE (service().KsendDeviceFirmwareUpgradeRunRequest (&target));
    // Waits for the request to show up in the record instead of relying on it being there when the
    // call returns. It also makes back() valid, since the record is then not empty.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! device.KgetRequests().empty(); }, 2000));
    EXPECT_EQ (0x0029, ReqSim::KcpuCommandOf (device.KgetRequests().back()));

    service().KstopClients();
    // Opened after the stop, so the capture holds only what the three calls below write.
    KTest::KLogCapture lines { K_LOG_ERROR };
    EXPECT_FALSE (service().KperformUdpTest (&target));
    EXPECT_FALSE (service().KperformUdpTest (&target, "127.0.0.1"));
    EXPECT_FALSE (service().KsendDeviceFirmwareUpgradeRunRequest (&target));
    int unavailable = 0;
    // Compares whole lines and counts them, so that each of the two test calls has to write its
    // own; a search for the text would be content with one.
    for (const auto& line : lines.KgetMessages())
        unavailable += line == "KCalvoriaService->KperformUdpTest: UDP Client not available. Send Aborted!" ? 1 : 0;
    EXPECT_EQ (2, unavailable);
    EXPECT_TRUE (lines.Kcontains ("KCalvoriaService->KsendDeviceFirmwareUpgradeRunRequest: Error sending firmware upgrade run command to device"));
}

//==============================================================================
TEST_F (CalvoriaRequestsTest, QueriesCopyTheReplyOut)
{
    ASSERT_TRUE (device.KisRunning());
    // The values differ from what the out-parameters below start with, so each check shows that
    // the reply was really copied.
    ReqSim::Queries q;
    q.netlist = { 123456, "0123456789abcdef0123456789abcdef" };
    q.schematic = { 77, "schematic" };
    q.clock = "2026-01-02 03:04:05";
    q.ntp = false;
    q.timeZone = "America/Chicago";
    q.dns = { 1, 1, 1, 1 };
    q.files["/usr/data/logo.png"] = { 9000, "filehash" };
    device.KsetQueries (q);

    juce::uint32 size = 0;
    juce::String hash;
    ASSERT_TRUE (service().KsendNetlistInfoRequest (&target, size, hash));
    EXPECT_EQ (123456u, size);
    EXPECT_EQ (juce::String ("0123456789abcdef0123456789abcdef"), hash);
    // Reuses size and hash on purpose: they still hold the netlist's 123456 and its hash, so 77
    // and "schematic" can only come from this reply.
    ASSERT_TRUE (service().KsendSchematicInfoRequest (&target, size, hash));
    EXPECT_EQ (77u, size);
    EXPECT_EQ (juce::String ("schematic"), hash);

    juce::String clock;
    ASSERT_TRUE (service().KreadDeviceRTClock (&target, clock));
    EXPECT_EQ (juce::String ("2026-01-02 03:04:05"), clock);

    KIPv4Bytes dns {};
    juce::String zone;
    // Starts as true because the device reports false; with the same start value an untouched
    // variable would pass.
    bool ntp = true;
    std::array<juce::String, KCalvoriaService::kPalidoTextCount> texts;
    ASSERT_TRUE (service().KreadDevicePalidoInfo (&target, dns, zone, ntp, texts));
    EXPECT_EQ ((KIPv4Bytes { 1, 1, 1, 1 }), dns);
    EXPECT_EQ (juce::String ("America/Chicago"), zone);
    EXPECT_FALSE (ntp);
    // These texts are not set in q above, so they are the simulator's own. The first and the sixth
    // are compared, to show that the order is kept.
    EXPECT_EQ (juce::String ("one"), texts[0]);
    EXPECT_EQ (juce::String ("six"), texts[5]);

    juce::String fileHash;
    juce::uint32 fileSize = 0;
    ASSERT_TRUE (service().KreadFileInfoFromDevice (&target, "/usr/data/logo.png", fileHash, fileSize));
    EXPECT_EQ (juce::String ("filehash"), fileHash);
    EXPECT_EQ (9000u, fileSize);
    EXPECT_EQ ("/usr/data/logo.png", calvoriaReqText (device.KgetRequests().back(), 25, 120));

    // One command per query in the order of the calls: netlist, schematic, clock, the combined
    // information and the file. The combined call thus gets the DNS address, time zone, NTP flag
    // and texts with a single request.
    const std::vector<int> commands { 0x0011, 0x0019, 0x0046, 0x004F, 0x0043 };
    std::vector<int> sent;
    for (const auto& r : device.KgetRequests())
        sent.push_back (ReqSim::KcpuCommandOf (r));
    EXPECT_EQ (commands, sent);

    // A refused query leaves the caller's values alone.
    device.KsetResultCode (0x87);
    // A value that no reply so far has carried, so a write by the refused call would show: the
    // device still has 123456 for this query.
    size = 5;
    EXPECT_FALSE (service().KsendNetlistInfoRequest (&target, size, hash));
    EXPECT_EQ (5u, size);
    EXPECT_FALSE (service().KreadDevicePalidoInfo (&target, dns, zone, ntp, texts));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendNetlistInfoRequest: Error sending Netlist Info Request to device!"));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KreadDevicePalidoInfo: Error sending read Palido Request to device!"));
}

// Seven requests of ten cover the 70 presets; the first that fails ends the call with the
// presets before it kept.
TEST_F (CalvoriaRequestsTest, PresetInformationComesInTens)
{
    ASSERT_TRUE (device.KisRunning());
    ReqSim::Queries q;
    // Every fifth preset has state 0xFF and the rest 1, and the names and hashes carry the index,
    // so an answer stored at the wrong offset does not match.
    for (int i = 0; i < 70; ++i)
        q.presets[(size_t) i] = { (juce::uint8) (i % 5 == 0 ? 0xFF : 1), "Preset " + std::to_string (i), "h" + std::to_string (i) };
    device.KsetQueries (q);

    struct Case
    {
        const char* name;
        int failAt; // 0-based request that fails, -1 none
        bool result;
        int filled;
    };

    for (const auto& c : { Case { "all answered", -1, true, 70 }, Case { "third fails", 2, false, 20 } })
    {
        SCOPED_TRACE (c.name);
        const auto before = device.KgetRequests().size();
        if (c.failAt >= 0)
        {
            // The faults form a queue: first as many faultless answers as failAt says, then one
            // with a bad checksum. With failAt 2, requests 0 and 1 deliver presets 0 to 19 and
            // request 2 fails.
            device.Kfaults().Kadd (KTest::KSimFault::none, c.failAt);
            device.Kfaults().Kadd (KTest::KSimFault::badChecksum);
        }

        std::array<juce::uint8, 70> states;
        // 0xEE is neither of the states the device reports, so it marks the entries the call did
        // not write.
        states.fill (0xEE);
        std::array<juce::String, 70> names, hashes;
        EXPECT_EQ (c.result, service().KsendPresetInfoRequest (&target, states, names, hashes));

        const auto sent = requestsSince (before);
        // The failing request is itself recorded, hence failAt + 1: 3 requests for failAt 2,
        // against 7 for a full read. It also shows that the failed request is neither repeated nor
        // followed by the next ten.
        ASSERT_EQ ((size_t) (c.failAt >= 0 ? c.failAt + 1 : 7), sent.size());
        for (size_t k = 0; k < sent.size(); ++k)
        {
            EXPECT_EQ (0x000F, ReqSim::KcpuCommandOf (sent[k]));
            EXPECT_EQ ((int) k * 10, calvoriaReqWord (sent[k], 21)) << "first preset of request " << k;
            EXPECT_EQ (78u, sent[k].size() - 2);
        }

        for (int i = 0; i < 70; ++i)
        {
            if (i < c.filled)
            {
                EXPECT_EQ (i % 5 == 0 ? 0xFF : 1, states[(size_t) i]) << i;
                EXPECT_EQ ("Preset " + juce::String (i), names[(size_t) i]) << i;
                EXPECT_EQ ("h" + juce::String (i), hashes[(size_t) i]) << i;
            }
            else
            {
                EXPECT_EQ (0xEE, states[(size_t) i]) << i;
                EXPECT_TRUE (names[(size_t) i].isEmpty()) << i;
            }
        }
    }
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendPresetInfoRequest: Error sending Preset Info Request to device!"));
}

// A list is read in requests of up to 70 of the family's identifiers; others are passed over.
TEST_F (CalvoriaRequestsTest, ValueListsAreReadInBatchesOfSeventy)
{
    ASSERT_TRUE (device.KisRunning());

    // list holds bare pointers, and owned keeps the objects alive until the test ends. Growth of
    // owned moves the unique_ptrs but not the objects, so the pointers in list stay valid.
    std::vector<std::unique_ptr<KDSPParameterID>> owned;
    juce::Array<KDSPParameterID*> list;
    for (int i = 0; i < 150; ++i)
    {
        auto parameter = std::make_unique<KDSPKelvanParameterID>();
        parameter->KsetModuleDefinitionName ("EQ01");
        parameter->KsetModuleType (3);
        parameter->KsetModuleID ((juce::uint16) (i + 1));
        parameter->KsetChannel (1);
        parameter->KsetParameterNumber (7);
        parameter->KupdateParameterKey();
        // The 14-byte key under which the device finds the value: the module name padded to 8
        // bytes, the type 3, the module ID with its high byte first, the channel 1 and the
        // parameter number 7 as two bytes. Both the fields set above and this key have to change
        // together.
        device.KsetDSPValue ({ 'E', 'Q', '0', '1', 0, 0, 0, 0, 3, (juce::uint8) ((i + 1) >> 8), (juce::uint8) (i + 1), 1, 0, 7 },
                            (juce::uint32) (5000 + i));
        list.add (parameter.get());
        owned.push_back (std::move (parameter));

        // Puts an identifier of the base type after entries 0, 40, 80 and 120, so the list has 154
        // entries. The first of them ends up as owned[1], which is used again further down.
        if (i % 40 == 0)
        {
            owned.push_back (std::make_unique<KDSPParameterID>());
            list.add (owned.back().get());
        }
    }

    ASSERT_TRUE (service().KsendDSPReadCommand (&target, list)) << log.KgetText();

    const auto sent = device.KgetRequests();
    ASSERT_EQ (3u, sent.size());
    std::vector<int> counts;
    for (const auto& r : sent)
    {
        EXPECT_EQ (2, r[17]);
        counts.push_back (calvoriaReqWord (r, 19));
        // Each identifier adds 14 bytes behind the two-byte count, so a full batch of 70 gives 18
        // + 2 + 980 = 1000 and the last one of 10 gives 160.
        EXPECT_EQ (18u + 2u + 14u * (size_t) counts.back(), r.size() - 2);
    }
    // The four foreign entries take no place in a batch. If they were counted, the last batch
    // would be 14 and not 10.
    EXPECT_EQ ((std::vector<int> { 70, 70, 10 }), counts);

    ASSERT_EQ (150u, values.heard.size());
    // The values are heard in list order across the three batches: entry i belongs to module i + 1
    // and carries 5000 + i.
    for (int i = 0; i < 150; ++i)
    {
        EXPECT_EQ (kReqDeviceID, values.heard[(size_t) i].id);
        EXPECT_EQ (i + 1, values.heard[(size_t) i].module);
        EXPECT_EQ (5000 + i, values.heard[(size_t) i].value);
    }

    // An empty list, or one without an identifier of the family, sends nothing.
    juce::Array<KDSPParameterID*> others { owned[1].get() };
    EXPECT_FALSE (service().KsendDSPReadCommand (&target, juce::Array<KDSPParameterID*>()));
    EXPECT_FALSE (service().KsendDSPReadCommand (&target, others));
    EXPECT_EQ (3u, device.KgetRequests().size());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));
}

//==============================================================================
TEST_F (CalvoriaRequestsTest, PanelFilesGoInOneExtendedFrameEach)
{
    // The three loads share one signature, so a pointer to member lets a single loop run them.
    ASSERT_TRUE (device.KisRunning());
    using Load = bool (KCalvoriaService::*) (const KDeviceID*, const juce::String&, const juce::uint8*, juce::uint32);
    struct Case
    {
        Load load;
        int command;
        const char* file;
        size_t size;
        const char* failure;
    };

    // The sizes differ widely on purpose: 70000 does not fit in 16 bits, so a length cut to a word
    // would lose data in the image case.
    const Case cases[] {
        { &KCalvoriaService::KloadPCPanelConfigToDevice, 0x8200, "panel.xml", 3000,
          "KCalvoriaService->KloadPCPanelConfigToDevice: Error sending Panel Config Load Request to device!" },
        { &KCalvoriaService::KloadPCImageFileToDevice, 0x8202, "logo.png", 70000,
          "KCalvoriaService->KloadPCImageFileToDevice: Error sending Image Load Request to device!" },
        { &KCalvoriaService::KloadPanelPackageToDevice, 0x8204, "panel.pkg", 100,
          "KCalvoriaService->KloadPanelPackageToDevice: Error sending panel package upgrade Request to device!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto data = calvoriaReqData (c.size, c.command);
        device.KsetResultCode (0);
        // The parentheses around service().*c.load are needed, because a call binds tighter than
        // the .* operator.
        ASSERT_TRUE ((service().*c.load) (&target, c.file, data.data(), (juce::uint32) c.size)) << log.KgetText();
        const auto loads = device.KgetExtendedLoads();
        ASSERT_FALSE (loads.empty());
        // back() is the newest load, as the record may also hold those of earlier rows.
        EXPECT_EQ (c.command, loads.back().command);
        EXPECT_EQ (std::string (c.file), loads.back().name);
        EXPECT_EQ (data, loads.back().data);

        device.KsetResultCode (0x87);
        KTest::KLogCapture refused { K_LOG_ERROR };
        EXPECT_FALSE ((service().*c.load) (&target, c.file, data.data(), (juce::uint32) c.size));
        EXPECT_TRUE (refused.Kcontains (c.failure)) << refused.KgetText();
    }
}

// The transfers of each kind use their commands, segment sizes and parameter.
TEST_F (CalvoriaRequestsTest, TransfersOfEachKindUseTheirCommands)
{
    ASSERT_TRUE (device.KisRunning());

    // The lambdas hide the differences between the signatures, such as the preset number or the
    // firmware's segment size. begin, data and end are the commands of a load, and readBegin is
    // the first command of a read. second is the word expected at byte 21 of the data requests, 9
    // for the preset and 0 for the others.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::uint8*, juce::uint32)> load;
        std::function<bool (juce::uint8*, juce::uint32)> read;
        int begin, data, end, second;
        size_t segment;
        int readBegin;
    };

    const Case cases[] {
        { "netlist", [&] (const juce::uint8* d, juce::uint32 n) { return service().KloadNetlistToDevice (&target, d, n); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().KreadNetlistFromDevice (&target, b, n); }, 0x14, 0x16, 0x18, 0, 1024, 0x13 },
        { "schematic", [&] (const juce::uint8* d, juce::uint32 n) { return service().KloadSchematicToDevice (&target, d, n); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().KreadSchematicFromDevice (&target, b, n); }, 0x1C, 0x1E, 0x20, 0, 512, 0x1B },
        { "preset 9", [&] (const juce::uint8* d, juce::uint32 n) { return service().KloadPresetToDevice (&target, 9, d, n); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().KreadPresetFromDevice (&target, 9, b, n); }, 0x2C, 0x2E, 0x30, 9, 512, 0x2B },
        { "mini panel", [&] (const juce::uint8* d, juce::uint32 n) { return service().KloadMiniPanelConfigToDevice (&target, d, n); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().KreadMiniPanelConfigFromDevice (&target, b, n); }, 0x39, 0x33, 0x3B, 0, 1024, 0x3A },
        { "3rd-party configuration", [&] (const juce::uint8* d, juce::uint32 n) { return service().Kload3rdPartyConfigToDevice (&target, d, n); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().Kread3rdPartyConfigFromDevice (&target, b, n); }, 0x51, 0x53, 0x55, 0, 512, 0x52 },
        { "firmware", [&] (const juce::uint8* d, juce::uint32 n) { return service().KloadFirmwareToDevice (&target, d, n, 512); },
          [&] (juce::uint8* b, juce::uint32 n) { return service().KreadFirmwareFromDevice (&target, b, n, 512); }, 0x22, 0x24, 0x25, 0, 512, 0x21 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto data = calvoriaReqData (2100, c.data);
        auto before = device.KgetRequests().size();
        ASSERT_TRUE (c.load (data.data(), (juce::uint32) data.size())) << log.KgetText();

        const auto sent = requestsSince (before);
        // Rounds up, so a short remainder gets its own segment: 2100 bytes make 3 segments of 1024
        // or 5 of 512, with 52 bytes left for the last. The begin and end requests come on top,
        // which gives 5 or 7 requests.
        const size_t segments = (data.size() + c.segment - 1) / c.segment;
        ASSERT_EQ (segments + 2, sent.size());
        EXPECT_EQ (c.begin, ReqSim::KcpuCommandOf (sent.front()));
        EXPECT_EQ (c.end, ReqSim::KcpuCommandOf (sent.back()));
        for (size_t i = 1; i <= segments; ++i)
        {
            EXPECT_EQ (c.data, ReqSim::KcpuCommandOf (sent[i]));
            EXPECT_EQ (c.second, calvoriaReqWord (sent[i], 21));
        }
        // The simulator keeps an image per data command and second word, so the preset's data is
        // looked up under 9. The read below has to get the same bytes back.
        EXPECT_EQ (data, device.KgetImage (c.data, c.second));

        ReqBytes back (data.size(), 0);
        before = device.KgetRequests().size();
        ASSERT_TRUE (c.read (back.data(), (juce::uint32) back.size())) << log.KgetText();
        EXPECT_EQ (data, back);
        EXPECT_EQ (c.readBegin, ReqSim::KcpuCommandOf (requestsSince (before).front()));
    }
    // A transfer could succeed after a lost reply, so the log is searched too: none of the loads
    // and reads may have run into a timeout.
    EXPECT_FALSE (log.Kcontains ("Timeout on waiting for remote reply"));

    // A firmware segment larger than its message class is refused before anything is sent.
    const auto data = calvoriaReqData (2000, 1);
    const auto before = device.KgetRequests().size();
    EXPECT_FALSE (service().KloadFirmwareToDevice (&target, data.data(), 2000, 1024));
    EXPECT_EQ (before, device.KgetRequests().size());
}

TEST_F (CalvoriaRequestsTest, CurrentValuesAndFilesUseTheirFixedParts)
{
    ASSERT_TRUE (device.KisRunning());

    // The current values: 20992 bytes asked for as preset 70, 41 segments of 512.
    const auto block = calvoriaReqData (KCalvoriaService::kCurrentValuesSize, 3);
    // The image is stored under the data command of presets with number 70, one past the presets 0
    // to 69. The read call itself takes no number and has to ask for this one.
    device.KsetImage (0x2E, 70, block);
    ReqBytes back (block.size(), 0);
    ASSERT_TRUE (service().KreadPresetBlockFromDevice (&target, back.data())) << log.KgetText();
    EXPECT_EQ (block, back);
    const auto sent = device.KgetRequests();
    // 41 segments between a begin and an end request make 43. The last segment is therefore
    // sent[41], and the word at 23 counts segments from 0, so it holds 40.
    ASSERT_EQ (43u, sent.size());
    EXPECT_EQ (0x2B, ReqSim::KcpuCommandOf (sent.front()));
    EXPECT_EQ (70, calvoriaReqWord (sent.front(), 21));
    EXPECT_EQ (40, calvoriaReqWord (sent[41], 23));

    const auto file = calvoriaReqData (5000, 4);
    ASSERT_TRUE (service().KloadFileToDevice (&target, "/usr/data/logo.png", "abc", file.data(), 5000));
    EXPECT_EQ (file, device.KgetImage (0x3F));
    // Index 43 is the first request after the 43 of the read above. A request added before this
    // point would shift it.
    EXPECT_EQ (0x3D, ReqSim::KcpuCommandOf (device.KgetRequests()[43]));
}

// A stop of the clients while a request on another thread waits for its reply ends that
// request at once, not at the end of its reply budget; the stop returns once the request has
// let go of the client, which then goes, and later requests find no client.
TEST_F (CalvoriaRequestsTest, AStopOfTheClientsEndsARequestThatWaitsForItsReply)
{
    ASSERT_TRUE (device.KisRunning());

    // Only the stop can end the wait: the unit holds its answer back, and the budget is long.
    service().KstopClients();
    auto context = network.KgetContext();
    context.settings.replyBudgetMs = 60000;
    service().KsetNetworkContext (context);
    service().KstartClients();

    // Must outlive the observer that refers to it. The device belongs to the fixture and lives
    // longer than this local, which is why the observer is cleared at the end of the test.
    KTest::KHeldAnswer answer;
    device.KsetRequestObserver ([&answer] (const ReqBytes&) { answer.Khold (60000); });

    // result starts as true, so false can only come from the finished request. It is written
    // before done, so whoever sees done set also sees the final result.
    std::atomic<bool> done { false }, result { true };
    std::thread request ([&]
    {
        juce::uint32 size = 0;
        juce::String hash;
        result = service().KsendNetlistInfoRequest (&target, size, hash);
        done = true;
    });

    // The stop must meet a request that is already waiting, so the test goes on only when the
    // device has been asked. Expectations are used while the thread runs: an assertion would
    // return early, and destroying a thread that is still joinable ends the process.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return answer.KwasAsked(); }, 30000));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    service().KstopClients();
    const auto stopMs = juce::Time::getMillisecondCounterHiRes() - before;

    EXPECT_TRUE (KTest::KwaitUntil ([&] { return done.load(); }, 30000));
    EXPECT_FALSE (result.load());
    // Half of the 60000 ms budget: far above what a prompt stop needs even on a slow machine, yet
    // below what waiting out the budget would take.
    EXPECT_LT (stopMs, 30000.0) << "the stop waited for the reply budget";
    EXPECT_FALSE (service().KhasClients());

    juce::uint32 size = 0;
    juce::String hash;
    EXPECT_FALSE (service().KsendNetlistInfoRequest (&target, size, hash)) << "a request after the stop";

    // The answer is released before the join, so that the device's side does not stay held. The
    // observer is taken away only after that, while answer still exists.
    answer.Krelease();
    request.join();
    device.KsetRequestObserver ({});
    // The stop must not have complained in the log that something still held the client.
    EXPECT_FALSE (log.KgetText().contains ("still holds")) << log.KgetText();
}
