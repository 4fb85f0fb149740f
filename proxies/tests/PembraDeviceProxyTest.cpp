/*
 * Drives the Pembra proxies by numeric command code against a simulated device and checks what
 * comes of it. A world ties together a proxy, its device record, the device, a log and a recorder
 * of action messages. Table-driven tests mostly build a new world per case, so requests, flags and
 * messages cannot leak from one case to the next; the card count test keeps one world, since its
 * cases must differ from their predecessors. The recorder returns messages as letters and forgets
 * them once taken, so setup messages are taken before the call under test. The card tests first
 * load boards, a model and device definitions, because the counts are derived from these.
 */
#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KDefinitionDocumentSource.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KClockTexts.h"
#include "foundation/KNetworkAddress.h"
#include "model/KObjectFactory.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraDeviceProxy.h"
#include "proxies/tests/KPembraProxyTestWorld.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

// The Pembra device proxy end to end: each remote command and family operation is checked in
// what the simulated device received (word, target, value), and in the record, the action
// messages and the log.

namespace
{
    using PdpWorld = KPembraProxyTest::KWorld<KPembraDeviceProxy>;
    using PdpList = std::vector<std::string>;

    /** A recovery image of a type for a port, loaded as the Pembra recoveries are. */
    class PdpRecovery : public KPembraRecoveryFirmware
    {
    public:
        PdpRecovery (int type, const juce::String& port) : KPembraRecoveryFirmware (type)
        {
            // The port travels as the firmware name, so an empty name stands for a missing port.
            // No image bytes are loaded here, which is why the USB cases with a port end in the
            // log line about invalid firmware data.
            KsetFirmwareKind (KPembraRecoveryFirmware::kFourPartLoadKind);
            KsetFirmwareName (port);
        }
    };

    /** A clock text of the device: the local time moved by seconds. */
    juce::String pdpClockText (int offsetSeconds)
    {
        // The format gives a fixed 19 characters, such as "2026-01-02 03:04:05". A positive offset
        // puts the device ahead of this machine, a negative one behind it.
        return (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (offsetSeconds)).formatted ("%Y-%m-%d %H:%M:%S");
    }
}

//==============================================================================
TEST (PembraDeviceProxy, RemoteCommandsWithoutArgumentSendTheirCommands)
{
    struct Case
    {
        const char* what;
        int code;
        PdpList sent;
        bool result;
        // One letter per action message, in the order sent; an empty text means that the command
        // must send none.
        const char* actions;
        // Optional extra checks on the world after the command; nullptr makes an empty function,
        // which must be tested before the call.
        std::function<void (PdpWorld&)> check;
    };

    // Case 16 shows how letters add up: "b" comes with the new proxy state, as in case 6, and "cc"
    // with the change from online to offline, as in the online flag test.
    const Case cases[] = {
        { "0 reset", 0, { "Reset" }, true, "", nullptr },
        { "6 online", 6, {}, true, "b", [] (PdpWorld& x) { EXPECT_EQ (1, x.proxy->KgetProxyState()); } },
        { "16 clear data, then offline", 16, { "Run /Dev/ClearData=1" }, true, "bcc",
          [] (PdpWorld& x) {
              EXPECT_EQ (3, x.proxy->KgetProxyState());
              EXPECT_FALSE (x.proxy->KisOnline());
          } },
        { "40 device clock", 40, { "GetStr /Sys/Clock=0" }, true, "o",
          [] (PdpWorld& x) { EXPECT_EQ ("2026-01-02 03:04:05", x.record().KgetDeviceClockText()); } },
        { "39 wide-area information", 39, { "DevInfo" }, true, "",
          [] (PdpWorld& x) { EXPECT_EQ ("Simulated processor", x.record().KgetDeviceName()) << "the reply fills the record"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        x.device().KsetValue ("/Sys/Clock", "2026-01-02 03:04:05");
        // Command 16 has to find the proxy online, or there would be no change to offline to
        // observe.
        x.proxy->KsetOnlineFlag (true);
        // Drops the messages caused by going online, so that the letters compared below belong to
        // the command alone.
        x.actions->Ktake();

        EXPECT_EQ (c.result, x.run (c.code));
        EXPECT_EQ (c.sent, x.sent());
        EXPECT_EQ (juce::String (c.actions), x.actions->Ktake());
        if (c.check)
            c.check (x);
    }
}

// The outcome depends on the ID held before the query. Under the placeholder 99 a change is
// announced whether or not the device answers; under a real ID an unanswered query announces
// nothing and leaves the name alone.
TEST (PembraDeviceProxy, WideAreaQueryUnderThePlaceholderIDAnnouncesItsOutcome)
{
    struct Case { const char* what; juce::uint64 id; bool answers; int changes; const char* name; };
    const Case cases[] = {
        { "answered: the record takes the device's identity", 99, true, 1, "Simulated processor" },
        { "unanswered placeholder", 99, false, 1, "Lobby Unit" },
        { "unanswered known device", 0x001122334455ull, false, 0, "Lobby Unit" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        // The ID must be in place before the command runs, since it decides whether a missing
        // answer is announced.
        x.record().KsetDeviceID (c.id);
        x.device().KsetRefuseCommands (! c.answers);
        KPembraProxyTest::KChangeCounter changes (*x.proxy);

        // True even in the unanswered cases: the result does not tell whether the device replied.
        // A failure shows in the log and in the unchanged name.
        EXPECT_TRUE (x.run (KPembraDeviceProxy::kWanDeviceInfoCommand));
        EXPECT_EQ (c.changes, changes.Ktake());
        EXPECT_EQ (juce::String (c.name), x.record().KgetDeviceName());
        // Checks both directions: the error line must be there when the device refuses and must be
        // absent when it answers.
        EXPECT_EQ (! c.answers, x.log.Kcontains ("KPembraService::KsendWanDeviceInfoQueryRequest: Error getting device info from device"));
    }
}

TEST (PembraDeviceProxy, ClockSyncSetsTheClockReadsItBackAndFlagsTheDifference)
{
    // In the flags, 0x2 says that the clocks differ and 0x10 that the device is ahead. An hour
    // ahead therefore gives 0x12, an hour behind just 0x2.
    struct Case { const char* what; int deviceOffset; juce::uint32 flags; };
    const Case cases[] = {
        { "in sync", 0, 0 },
        { "an hour ahead", 3600, 0x2 | 0x10 },
        { "an hour behind", -3600, 0x2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        // Starts from the opposite of the expected result: both bits are set for the case in sync,
        // so they must be cleared, and both are clear for the others, so they must be set.
        x.record().KsetStatusFlags (0x2 | 0x10, c.flags == 0);
        const auto deviceClock = pdpClockText (c.deviceOffset).toStdString();
        // Replaces the answer to GetStr and passes the others through. The SetStr thus succeeds as
        // usual, while the read-back carries the clock of the case instead of the time just set.
        // The text is captured by value, as the filter outlives this statement.
        x.device().KsetAnswerFilter ([deviceClock] (const std::string& request, const std::string& answer) {
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "GetStr")
                return answer;
            return KTest::KPembraDeviceSimulator::KbuildFrame ("Ok", { { "/Sys/Clock", deviceClock } }, true);
        });

        EXPECT_TRUE (x.run (25));
        // With false the list leaves out the values, which suits a clock text that differs from
        // run to run. The requests stay available, so the full text can be fetched below.
        EXPECT_EQ ((PdpList { "SetStr /Sys/Clock", "GetStr /Sys/Clock" }), x.sent (false));
        const auto set = x.sent()[0];
        // The value itself cannot be predicted, so its length is checked: 10 characters of date, a
        // space and 8 of time make 19.
        EXPECT_EQ (std::string ("SetStr /Sys/Clock=").size() + 19, set.size()) << set;
        EXPECT_EQ (c.flags, x.proxy->KgetDeviceStatusFlags() & (0x2 | 0x10));
        EXPECT_EQ ("ff", x.actions->Ktake());
    }

    // A device that refuses the clock is not read back.
    PdpWorld w;
    w.device().KsetRefusedTargets ({ "/Sys/Clock" });
    EXPECT_FALSE (w.run (25));
    EXPECT_EQ ((PdpList { "SetStr /Sys/Clock" }), w.sent (false));
}

// Arguments are positional, and their type matters as much as their number: a configuration or
// firmware command given a plain number or text sends nothing.
TEST (PembraDeviceProxy, RemoteCommandsWithArgumentsSendTheirCommands)
{
    KKelvanNetworkConfig::Ptr network (new KKelvanNetworkConfig());
    // Address, gateway and mask have different bytes, so a swapped field shows up in the uploaded
    // image.
    network->currentIPAddress = { 10, 0, 0, 5 };
    network->currentSubnetMask = { 255, 255, 255, 0 };
    network->currentGateway = { 10, 0, 0, 1 };
    network->currentDHCP = 1;
    network->extraValue = { 8, 8, 4, 4 };
    network->newAddressValue1[0] = { 172, 16, 0, 9 }; // a Dante address: not sent

    struct Case
    {
        const char* what;
        int code;
        juce::Array<juce::var> values;
        PdpList sent;
        bool result;
        std::function<void (PdpWorld&)> check;
    };
    // The DNS address is packed into one integer: 0x0A000201 splits into 0A, 00, 02, 01 and gives
    // 10.0.2.1. 0xC0A80164 does not fit a positive int and arrives as -1062731420, yet its top
    // byte must still read as 192, not as a negative number. Command 27 sends two requests, and
    // the time zone has to come first.
    const Case cases[] = {
        { "1 name, read back", 1, { "Hall A" }, { "SetStr /Dev/Name=Hall A", "DevInfo" }, true, nullptr },
        { "2 flash on", 2, { true }, { "Set /Dev/Flash=1" }, true, nullptr },
        { "3 mute off", 3, { false }, { "Set /Dev/Mute=0" }, true, nullptr },
        { "4 password", 4, { "s3cret" }, { "SetStr /Dev/Password=s3cret" }, true, nullptr },
        { "5 Ethernet setup, read back", 5, { juce::var (network.get()) }, { "Upload /Sys/NetworkConfig", "DevInfo" }, true,
          [] (PdpWorld& x) {
              // The image is 17 bytes: address, gateway, mask, one DHCP byte and the four bytes of
              // extraValue. The gateway comes before the mask, unlike the order in which the
              // fields are set above. The list form of the string keeps the zero bytes, which a
              // plain literal would end at.
              const std::string expected { 10, 0, 0, 5, 10, 0, 0, 1, (char) 255, (char) 255, (char) 255, 0, 1, 8, 8, 4, 4 };
              EXPECT_EQ (expected, x.device().KgetImage ("/Sys/NetworkConfig"));
          } },
        { "5 without a configuration", 5, { 17 }, {}, false, nullptr },
        { "23 without firmware", 23, { "Firmware.zip" }, {}, false, nullptr },
        { "24 without firmware", 24, { 3 }, {}, true, nullptr },
        { "24 with an application package", 24, { juce::var (KPembraProxyTest::KmakeFirmware (3, 64).get()) }, {}, true, nullptr },
        { "26 DNS address, most significant byte first", 26, { (int) 0x0A000201 }, { "SetStr /Sys/DNSIp=10.0.2.1" }, true, nullptr },
        { "26 DNS address with a top byte above 127", 26, { (int) 0xC0A80164u }, { "SetStr /Sys/DNSIp=192.168.1.100" }, true, nullptr },
        { "27 time zone, then NTP", 27, { juce::var ("Europe/Berlin"), juce::var (true) }, { "SetStr /Sys/TimeZone=Europe/Berlin", "Set /Sys/NTPEnable=1" }, true,
          nullptr },
        { "30 recovery boot on a description that names no port", 30, { juce::var ("ttyUSB0"), juce::var (6) }, {}, false,
          [] (PdpWorld& x) {
              // An empty status text, no action message and no loading state together show that
              // the command was turned down before any recovery had begun.
              EXPECT_EQ ("", x.proxy->KgetUSBStatusText());
              EXPECT_EQ ("", x.actions->Ktake());
              EXPECT_FALSE (x.proxy->KisUSBLoading());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        EXPECT_EQ (c.result, x.run (c.code, c.values));
        EXPECT_EQ (c.sent, x.sent());
        if (c.check)
            c.check (x);
    }
}

// A sequence stops at its first refused request. For command 27, a refused time zone leaves one
// request sent; a refused NTP switch leaves two, and no further request puts the earlier time zone
// back.
TEST (PembraDeviceProxy, FailedCommandsFailTheirOperations)
{
    struct Case { const char* what; const char* refused; int code; juce::Array<juce::var> values; PdpList sent; };
    const Case cases[] = {
        { "name refused: no read-back", "/Dev/Name", 1, { "Hall A" }, { "SetStr /Dev/Name=Hall A" } },
        { "time zone refused: NTP not sent", "/Sys/TimeZone", 27, { juce::var ("UTC"), juce::var (false) }, { "SetStr /Sys/TimeZone=UTC" } },
        { "NTP refused", "/Sys/NTPEnable", 27, { juce::var ("UTC"), juce::var (false) }, { "SetStr /Sys/TimeZone=UTC", "Set /Sys/NTPEnable=0" } },
        { "clear data refused: still online", "/Dev/ClearData", 16, {}, { "Run /Dev/ClearData=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        x.proxy->KsetOnlineFlag (true);
        // Refuses by target, so the other requests of the same command are still answered and the
        // point where the sequence stops can be seen.
        x.device().KsetRefusedTargets ({ c.refused });
        EXPECT_FALSE (x.run (c.code, c.values));
        EXPECT_EQ (c.sent, x.sent());
    }

    // Clearing the data marks the device as holding no program even when the device refused.
    PdpWorld w;
    EXPECT_TRUE (w.proxy->KsetOnlineFlag (true));
    w.device().KsetRefusedTargets ({ "/Dev/ClearData" });
    EXPECT_FALSE (w.run (16));
    EXPECT_EQ (3, w.proxy->KgetProxyState());
    // When the device accepts, the same command also takes the proxy offline. The refusal skips
    // that step but not the change to state 3.
    EXPECT_TRUE (w.proxy->KisOnline());
}

// One world is used throughout, so the order of the steps matters: the UDP commands build on the
// test state left by the one before.
TEST (PembraDeviceProxy, FamilyCodesOfTheBinaryProxyRunTheTextOperations)
{
    PdpWorld w;
    // 9: the TCP test; the test itself and the command each send "g".
    EXPECT_TRUE (w.run (9));
    EXPECT_EQ ((PdpList { "Run /Int/TcpTest=1" }), w.sent());
    // State 2 stands for a test that the device accepted; the refused run below gives 3. Both
    // outcomes send the same two messages, so the state is what tells them apart.
    EXPECT_EQ (2, w.proxy->KgetCPUCommandState());
    EXPECT_EQ ("gg", w.actions->Ktake());

    w.device().KsetRefusedTargets ({ "/Int/TcpTest" });
    EXPECT_FALSE (w.run (9));
    EXPECT_EQ (3, w.proxy->KgetCPUCommandState());
    EXPECT_EQ ("gg", w.actions->Ktake());

    // 10, 11, 12: the UDP test is armed, counted and stopped (on an online unit: offline,
    // nothing would time it).
    w.proxy->KsetOnlineFlag (true);
    // Clears the messages of going online, which would otherwise stand before the "h" of the UDP
    // test.
    w.actions->Ktake();
    EXPECT_TRUE (w.run (10));
    EXPECT_EQ (1, w.proxy->KgetUdpTestState());
    EXPECT_EQ (0, w.proxy->KgetUdpTestPending());
    // Arming counts as the first send, so the counter already reads 1 with nothing pending.
    EXPECT_EQ (1u, w.proxy->KgetUdpTestSentCount());
    EXPECT_EQ ("h", w.actions->Ktake());

    EXPECT_TRUE (w.run (11, { "127.0.0.1" }));
    // Command 11 starts again while the test of command 10 is still armed. Without a reset the
    // count would have reached 2 here.
    EXPECT_EQ (1u, w.proxy->KgetUdpTestSentCount()) << "the statistics start from zero";
    EXPECT_EQ ("127.0.0.1", w.proxy->KgetUdpTestInterface());
    EXPECT_EQ ("h", w.actions->Ktake());

    EXPECT_TRUE (w.run (12));
    // State 0 is the stopped test, 1 the armed one.
    EXPECT_EQ (0, w.proxy->KgetUdpTestState());
    EXPECT_EQ ("h", w.actions->Ktake());
}

// The proxy accepts a record of the base class, so its operations must check the record's type
// themselves. They then fail or answer with nothing, and no request goes out.
TEST (PembraDeviceProxy, OperationsRefuseARecordOfAnotherFamily)
{
    PdpWorld w;
    // A plain KDeviceID, not the KPembraDeviceID that the operations need. Its real-looking ID
    // makes sure that the refusal comes from the class of the record and not from a placeholder
    // ID.
    auto other = std::make_unique<KDeviceID>();
    other->KsetDeviceID (0x001122334455ull);
    KPembraDeviceProxy proxy (std::move (other));
    KPembraProxyTest::KChangeCounter changes (proxy);

    struct Case { const char* what; int code; juce::Array<juce::var> values; bool result; };
    // Command 40 is the exception: it returns true although nothing is sent, so its result cannot
    // be used to tell whether a clock was read.
    const Case cases[] = {
        { "0 reset", 0, {}, false },   { "1 name", 1, { "x" }, false }, { "2 flash", 2, { true }, false },
        { "4 password", 4, { "p" }, false }, { "25 clock", 25, {}, false }, { "26 DNS", 26, { 1 }, false },
        { "39 wide-area information", 39, {}, false }, { "40 clock read", 40, {}, true },
        { "43 runtime log", 43, { w.appData().getChildFile ("log.txt").getFullPathName() }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.result, proxy.KperformRemoteCommand (c.code, c.values));
    }

    EXPECT_TRUE (w.sent().empty());
    EXPECT_EQ ("", proxy.KgetVersionText());
    EXPECT_FALSE (proxy.KisRemoteDevice());
    proxy.KsetRemoteDevice (true);
    // Setting the remote flag has nowhere to go in such a record, so it must not announce a change
    // either; with a Pembra record it announces one.
    EXPECT_EQ (0, changes.Ktake());
    EXPECT_FALSE (proxy.kupdateNetworkSettings ("10.0.0.1", "10.0.0.254", "255.0.0.0", true));
    EXPECT_FALSE (proxy.KgetDNSIP().has_value());
    // Even the forced form, which accepts a wrong password on a Pembra record, fails here.
    EXPECT_FALSE (proxy.KsetLocalPassword ("x", true));
}

//==============================================================================
TEST (PembraDeviceProxy, OnlineFlagChangesAreAnnouncedTwice)
{
    PdpWorld w;
    EXPECT_TRUE (w.proxy->KsetOnlineFlag (true));
    EXPECT_EQ ("cc", w.actions->Ktake());
    // The result tells whether the flag changed, not whether it is online. Setting the same value
    // again returns false and stays silent.
    EXPECT_FALSE (w.proxy->KsetOnlineFlag (true));
    EXPECT_EQ ("", w.actions->Ktake());
    EXPECT_TRUE (w.proxy->KsetOnlineFlag (false));
    EXPECT_EQ ("cc", w.actions->Ktake());
}

// Two bits of the status word have effects of their own. 0x40 is mirrored into the upgrading flag
// and announces a change when it flips; 0x100 causes a new DevInfo request when it goes from set
// to clear, but not when it becomes set.
TEST (PembraDeviceProxy, StatusWordMirrorsUpgradingAndRereadsTheInformation)
{
    struct Case { const char* what; juce::uint32 before, after; bool result, upgrading; int changes; bool reread; const char* actions; };
    // From 0x41 to 0x1 only 0x40 drops: the upgrade ends and one change is announced. From 0x1 to
    // 0x3 neither special bit moves, so the word is stored and "e" is sent, with no change
    // announced and no request.
    const Case cases[] = {
        { "unchanged", 0x40, 0x40, false, true, 0, false, "" },
        { "upgrading starts", 0x0, 0x40, true, true, 1, false, "e" },
        { "upgrading ends", 0x41, 0x1, true, false, 1, false, "e" },
        { "information bit clears", 0x100, 0x0, true, false, 0, true, "e" },
        { "information bit sets", 0x0, 0x100, true, false, 0, false, "e" },
        { "other bits only", 0x1, 0x3, true, false, 0, false, "e" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        x.record().KsetStatus (c.before);
        // The upgrading flag is kept apart from the status word, so it is set to match the
        // starting word. Otherwise the call could report a flip that the case does not contain.
        x.record().KsetUpgrading ((c.before & 0x40) != 0);
        KPembraProxyTest::KChangeCounter changes (*x.proxy);

        EXPECT_EQ (c.result, x.proxy->KsetDeviceStatus (c.after));
        EXPECT_EQ (c.after, x.record().KgetStatus());
        EXPECT_EQ (c.upgrading, x.record().KisUpgrading());
        EXPECT_EQ (c.upgrading, x.proxy->KisFirmwareUpgrading());
        EXPECT_EQ (c.changes, changes.Ktake());
        // The conditional list makes the absence of a request part of the check in the cases that
        // do not reread.
        EXPECT_EQ (c.reread ? PdpList { "DevInfo" } : PdpList {}, x.sent());
        EXPECT_EQ (juce::String (c.actions), x.actions->Ktake());
    }
}

// The readers take their answers from the record, so values are written there directly, without a
// command to the device.
TEST (PembraDeviceProxy, RecordReadersAnswerFromThePembraRecord)
{
    PdpWorld w;
    auto& r = w.record();
    r.KsetVersion ("3.1.0");
    r.KsetInfoText ("MB-2");
    r.KsetPassword ("device");
    r.KsetDanteMac2 ({ 1, 2, 3, 4, 5, 6 });
    r.KsetDanteIP1 ({ 169, 254, 0, 7 });
    r.KsetDanteDHCP1 (0);
    r.KsetDanteDHCP2 (1);
    r.KsetDNSIP ({ 8, 8, 8, 8 });
    r.KsetNTPEnable (1);
    r.KsetTimeZone ("UTC+2");

    // The text joins two fields of the record: the version becomes the CPU part, the info text the
    // main board part.
    EXPECT_EQ ("CPU (3.1.0) Main Board (MB-2)", w.proxy->KgetVersionText());
    EXPECT_TRUE (w.proxy->KisDevicePasswordSet());
    // A password on the device is not enough: the local copy is still missing, so it cannot match.
    EXPECT_FALSE (w.proxy->KisLocalPasswordValid());
    // The second argument forces the value in. Without it a password that differs from the
    // device's is rejected; with it "wrong" is stored all the same. The right password needs no
    // force.
    EXPECT_FALSE (w.proxy->KsetLocalPassword ("wrong", false));
    EXPECT_TRUE (w.proxy->KsetLocalPassword ("wrong", true));
    EXPECT_TRUE (w.proxy->KsetLocalPassword ("device", false));
    EXPECT_TRUE (w.proxy->KisLocalPasswordValid());
    EXPECT_EQ ("device", w.proxy->KgetLocalPassword());
    EXPECT_EQ ((KMACBytes { 1, 2, 3, 4, 5, 6 }), *w.proxy->KgetDanteMAC2());
    EXPECT_EQ ((KIPv4Bytes { 169, 254, 0, 7 }), *w.proxy->KgetDanteIP1());
    // The record holds DHCP as a number, 0 or 1, and the proxy turns it into a bool. The two ports
    // get different values, so a reader that looked at the wrong port would fail.
    EXPECT_FALSE (w.proxy->KisDanteDHCP1());
    EXPECT_TRUE (w.proxy->KisDanteDHCP2());
    EXPECT_EQ ((KIPv4Bytes { 8, 8, 8, 8 }), *w.proxy->KgetDNSIP());
    EXPECT_TRUE (w.proxy->KisNTPEnabled());
    EXPECT_EQ ("UTC+2", w.proxy->KgetTimeZone());

    KPembraProxyTest::KChangeCounter changes (*w.proxy);
    w.proxy->KsetRemoteDevice (true);
    EXPECT_TRUE (w.proxy->KisRemoteDevice());
    EXPECT_EQ (1, changes.Ktake());
}

// A heartbeat reports what the device already uses, so the call updates the record, sends "a" if
// something differed, and makes no request.
TEST (PembraDeviceProxy, HeartbeatNetworkSettingsUpdateTheRecordOnlyOnAChange)
{
    struct Case { const char* what; const char* ip; const char* gateway; const char* mask; bool dhcp; bool result;
                  const char* ipAfter; const char* gatewayAfter; const char* maskAfter; };
    const Case cases[] = {
        { "the same", "10.0.0.5", "10.0.0.1", "255.255.255.0", false, false, "10.0.0.5", "10.0.0.1", "255.255.255.0" },
        { "a new address", "10.0.0.9", "10.0.0.1", "255.255.255.0", false, true, "10.0.0.9", "10.0.0.1", "255.255.255.0" },
        { "DHCP only", "10.0.0.5", "10.0.0.1", "255.255.255.0", true, true, "10.0.0.5", "10.0.0.1", "255.255.255.0" },
        { "unreadable gateway kept", "10.0.0.5", "300.0.0.1", "255.255.0.0", false, true, "10.0.0.5", "10.0.0.1", "255.255.0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        x.record().KsetIPAddress ({ 10, 0, 0, 5 });
        x.record().KsetGateway ({ 10, 0, 0, 1 });
        x.record().KsetSubnetMask ({ 255, 255, 255, 0 });
        x.record().KsetDHCP (0);

        // The order is address, gateway, mask. These are all texts, so a swapped pair would still
        // compile.
        EXPECT_EQ (c.result, x.proxy->kupdateNetworkSettings (c.ip, c.gateway, c.mask, c.dhcp));
        EXPECT_EQ (juce::String (c.ipAfter), x.record().KgetIPText());
        EXPECT_EQ (juce::String (c.gatewayAfter), KUtility::KconvertIPBytesToText (x.record().KgetGateway().data()));
        EXPECT_EQ (juce::String (c.maskAfter), KUtility::KconvertIPBytesToText (x.record().KgetSubnetMask().data()));
        // DHCP starts at 0, so an unchanged update must leave it off; otherwise it follows the
        // value passed in.
        EXPECT_EQ (c.result ? c.dhcp : false, x.record().KgetDHCP() != 0);
        EXPECT_EQ (juce::String (c.result ? "a" : ""), x.actions->Ktake());
        EXPECT_TRUE (x.sent().empty());
    }
}

//==============================================================================
TEST (PembraDeviceProxy, FirmwareIsUploadedReadBackComparedAndRun)
{
    struct Case
    {
        const char* what;
        int kind;
        juce::uint32 size;
        const char* refused;
        bool flipLast;
        bool result;
        PdpList sent;
        const char* line;
    };
    // The checks run in the order of the table: kind, size, upload, then comparison. Each failing
    // case therefore shows how far the sequence got, and FirmwareRun is missing from its list. An
    // unverified package must not be started. The log lines are matched character for character,
    // spelling included.
    const Case cases[] = {
        { "package", 4, 300, nullptr, false, true,
          { "UploadFile /root/tmp/Firmware.zip", "DownloadFile /root/tmp/Firmware.zip", "Run /Dev/FirmwareRun" }, nullptr },
        { "application package", 3, 20, nullptr, false, true,
          { "UploadFile /root/tmp/Firmware.zip", "DownloadFile /root/tmp/Firmware.zip", "Run /Dev/FirmwareRun" }, nullptr },
        { "image kind refused", 1, 300, nullptr, false, false, {}, "KPembraDeviceProxy::kloadDeviceFirmware: Invalid firmware type." },
        { "empty package", 4, 0, nullptr, false, false, {}, "KPembraDeviceProxy::kloadDeviceFirmware: Invalid buffer size!" },
        { "upload refused", 4, 300, "/root/tmp/Firmware.zip", false, false, { "UploadFile /root/tmp/Firmware.zip" },
          "KPembraDeviceProxy::kloadDeviceFirmware: error loading device firmware!" },
        { "read-back differs in the last byte", 4, 300, nullptr, true, false,
          { "UploadFile /root/tmp/Firmware.zip", "DownloadFile /root/tmp/Firmware.zip" },
          "KPembraDeviceProxy::kloadDeviceFirmware: Validation error at positoin :299 value:" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        if (c.refused != nullptr)
            x.device().KsetRefusedTargets ({ c.refused });
        if (c.flipLast)
            x.device().KflipServedByte ("/root/tmp/Firmware.zip", c.size - 1);

        const auto firmware = KPembraProxyTest::KmakeFirmware (c.kind, c.size);
        EXPECT_EQ (c.result, x.run (23, { juce::var (firmware.get()) }));
        if (c.result)
        {
            // Waits until the run request has reached the device, so that the list compared below
            // is complete.
            EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/FirmwareRun"));
        }
        EXPECT_EQ (c.sent, x.sent (false));
        // The loading state has to end on failure as well as on success.
        EXPECT_FALSE (x.proxy->KisLoadingInProgress());
        EXPECT_EQ (juce::String (c.result ? "j" : ""), x.actions->Ktake());
        if (c.line != nullptr)
        {
            EXPECT_TRUE (x.log.Kcontains (c.line)) << c.line;
        }
        if (c.result)
        {
            // The length is passed explicitly because the image may contain zero bytes. This
            // compares what the device stored, independently of the proxy's own read-back.
            EXPECT_TRUE (x.device().KgetFile ("/root/tmp/Firmware.zip")
                         == std::string (reinterpret_cast<const char*> (firmware->KgetImageData()), c.size));
        }
    }

    // The position, the file's byte and the device's byte, as unsigned numbers.
    PdpWorld x;
    x.device().KflipServedByte ("/root/tmp/Firmware.zip", 299);
    EXPECT_FALSE (x.run (23, { juce::var (KPembraProxyTest::KmakeFirmware (4, 300).get()) }));
    // The test image follows this formula: 299 * 7 + 3 is 2096, and its low byte is 48. The served
    // byte has its bits inverted, which gives 207. Both are above or below 127 on purpose enough
    // to show that 207 is not logged as a negative number.
    const int last = (299 * 7 + 3) & 0xFF;
    EXPECT_TRUE (x.log.Kcontains ("Validation error at positoin :299 value:" + juce::String (last) + " device value:"
                                  + juce::String (last ^ 0xFF)));
}

// The panel's proxy differs here in the package path; the sequence of upload, read-back and run is
// the same as for the other devices.
TEST (PembraDeviceProxy, TouchPanelFirmwareGoesToItsOwnFolder)
{
    KPembraProxyTest::KWorld<KTapviewDeviceProxy> x;
    EXPECT_EQ ("/./Firmware.zip", x.proxy->KgetFirmwarePackagePath());
    EXPECT_TRUE (x.run (23, { juce::var (KPembraProxyTest::KmakeFirmware (3, 40).get()) }));
    EXPECT_TRUE (KPembraProxyTest::KwaitForRequestWith (x.device(), "/Dev/FirmwareRun"));
    EXPECT_EQ ((PdpList { "UploadFile /./Firmware.zip", "DownloadFile /./Firmware.zip", "Run /Dev/FirmwareRun" }), x.sent (false));
}

// The recovery type selects the routine: 2 goes to the main board, 3 to the CPU board. These cases
// all fail, and the log line tells which routine was reached.
TEST (PembraDeviceProxy, USBFirmwareGoesToTheBootConsoleByRecoveryType)
{
    struct Case { const char* what; int type; const char* port; bool started; const char* line; };
    // The started column separates two kinds of failure. With a port, "j" is sent before the
    // routine fails; an empty port is caught earlier, so no message goes out.
    const Case cases[] = {
        { "main board without an image", 2, "ttyUSB0", true, "KPembraDeviceProxy::kprocessPembraUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port" },
        { "CPU board without an image", 3, "ttyUSB0", true, "KPembraDeviceProxy::kprocessPembraUSBDSPFirmwareUpgrade: Invalid firmware data or serial port" },
        { "another type", 9, "ttyUSB0", true, nullptr },
        { "no port", 2, "", false, "KPembraDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        juce::ReferenceCountedObjectPtr<PdpRecovery> firmware (new PdpRecovery (c.type, c.port));

        EXPECT_FALSE (x.run (24, { juce::var (firmware.get()) }));
        EXPECT_EQ (juce::String (c.started ? "j" : ""), x.actions->Ktake());
        // A failed start must not leave the upgrading flag or the USB loading state set, or the
        // proxy would look busy with nothing running.
        EXPECT_FALSE (x.record().KisUpgrading());
        EXPECT_FALSE (x.proxy->KisUSBLoading());
        if (c.line != nullptr)
        {
            EXPECT_TRUE (x.log.Kcontains (c.line)) << c.line;
        }
        // The boot console is reached over the serial port, so the simulated network device sees
        // no request.
        EXPECT_TRUE (x.sent().empty());
    }
}

//==============================================================================
TEST (PembraDeviceProxy, DeviceFilesAreCopiedToLocalFiles)
{
    juce::MemoryOutputStream zipped;
    {
        juce::ZipFile::Builder builder;
        // The builder takes ownership of the stream, and true makes the stream copy its 13
        // characters. The 9 is the compression level. Months count from 0 in juce::Time, so this
        // is 2 January.
        builder.addEntry (new juce::MemoryInputStream ("inflated text", 13, true), 9, "log.txt", juce::Time (2026, 0, 2, 3, 4));
        builder.writeToStream (zipped, nullptr);
    }
    // Built from pointer and size, since a zip contains zero bytes that would cut a plain C string
    // short.
    const std::string zipBytes (static_cast<const char*> (zipped.getData()), zipped.getDataSize());

    struct Case { const char* what; std::string onDevice; bool inflate; bool result; std::string local; };
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // joined with "end" it would swallow the "e". An empty onDevice stands for a file that does
    // not exist.
    const Case cases[] = {
        { "plain", "line 1\r\nline 2\x01" "end", false, true, "line 1\r\nline 2\x01" "end" },
        { "inflate asked, not a zip", "plain text", true, true, "plain text" },
        { "a zip inflated", zipBytes, true, true, "inflated text" },
        { "a zip kept", zipBytes, false, true, zipBytes },
        { "no file on the device", "", false, false, "old" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PdpWorld x;
        const auto target = x.appData().getChildFile ("runtime.log");
        // The earlier content makes a failed copy visible: with no file on the device, "old" must
        // still be there.
        ASSERT_TRUE (target.replaceWithText ("old"));
        if (! c.onDevice.empty())
            x.device().KsetFile ("/root/tmp/some.log", c.onDevice);

        EXPECT_EQ (c.result, x.proxy->kreadDeviceFileToLocalFile ("/root/tmp/some.log", target.getFullPathName(), c.inflate));
        // Read as raw bytes, so the line endings, the control character and the zip are compared
        // unchanged.
        juce::MemoryBlock content;
        ASSERT_TRUE (target.loadFileAsData (content));
        EXPECT_EQ (c.local, std::string (static_cast<const char*> (content.getData()), content.getSize()));
        // The file information is asked for first, and a missing file ends the copy there, without
        // a download.
        const PdpList sent = c.onDevice.empty() ? PdpList { "GetFileInfo /root/tmp/some.log" }
                                                : PdpList { "GetFileInfo /root/tmp/some.log", "DownloadFile /root/tmp/some.log" };
        EXPECT_EQ (sent, x.sent (false));
    }

    // Command 43 copies the runtime log; empty paths copy nothing.
    PdpWorld w;
    w.device().KsetFile ("/root/tmp/kelvan_runtime.log", "booted");
    const auto log = w.appData().getChildFile ("copy.log");
    EXPECT_TRUE (w.run (43, { log.getFullPathName() }));
    EXPECT_EQ ("booted", log.loadFileAsString());
    EXPECT_FALSE (w.proxy->kreadDeviceFileToLocalFile ("", log.getFullPathName(), false));
    EXPECT_FALSE (w.proxy->kreadDeviceFileToLocalFile ("/root/tmp/kelvan_runtime.log", "", false));
    // The local file needs a full path; a relative one is refused although the file exists on the
    // device.
    EXPECT_FALSE (w.proxy->kreadDeviceFileToLocalFile ("/root/tmp/kelvan_runtime.log", "relative.log", false));
}

// A copy that breaks off half way must not cost the user the previous file, nor leave a temporary
// file in its folder.
TEST (PembraDeviceProxy, AFailedLocalWriteKeepsTheOldFileAndFails)
{
    PdpWorld w;
    const auto target = w.appData().getChildFile ("runtime.log");
    ASSERT_TRUE (target.replaceWithText ("the old copy"));
    // Twice the size limit set below, so the write starts and then fails part of the way through.
    w.device().KsetFile ("/root/tmp/kelvan_runtime.log", std::string (200000, 'x'));

    // Starts as true so that the false checked below can only come from the command.
    bool copied = true;
    {
        // The limit ends with this block; the copy into the missing folder further down writes the
        // full 200000 bytes and needs it gone.
        KTest::KScopedFileSizeLimit limit (100000);
        copied = w.run (43, { target.getFullPathName() });
    }
    EXPECT_FALSE (copied);
    EXPECT_EQ ("the old copy", target.loadFileAsString());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (target.getParentDirectory()));

    // A missing folder of the local file is made.
    EXPECT_TRUE (w.run (43, { w.appData().getChildFile ("missing/runtime.log").getFullPathName() }));
    EXPECT_EQ (200000, w.appData().getChildFile ("missing/runtime.log").getSize());
}

//==============================================================================
namespace
{
    // Both IDs are repeated as text in IO_BOARD_T_1 and IO_BOARD_T_2 of the model document, so a
    // change here has to be made there too.
    constexpr int pdpCardBoard = 601001;
    constexpr int pdpDanteBoard = 601002;

    /** Two IO boards, a device model that maps card type 1 and 2 to them, and two device
        definitions of that model: one with configurable cards, one without. */
    class PdpCardDefinitions
    {
    public:
        PdpCardDefinitions()
        {
            // Attributes name a group, a type and a direction. The entry for group 1 with its 50
            // inputs is a decoy: if it were counted, the type 4 inputs would read 52 instead of 2.
            boards.push_back (board (pdpCardBoard, "PDP_CARD", "G_3_T_4_IN=\"2\" G_3_T_4_OUT=\"4\" G_3_T_5_IN=\"1\" G_3_T_8_OUT=\"3\""
                                                              " G_3_T_2_IN=\"8\" G_3_T_3_OUT=\"5\" G_3_T_7_IN=\"6\" G_1_T_4_IN=\"50\""));
            boards.push_back (board (pdpDanteBoard, "PDP_DANTE", "G_3_T_2_IN=\"64\" G_3_T_2_OUT=\"32\" G_3_T_4_IN=\"7\" G_3_T_3_IN=\"9\""));

            const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KELVAN>\r\n"
                                         "<KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\r\n<LIBRARY>\r\n"
                                         "<DEFINITION ID=\"249101\" NAME=\"MODEL_PDP\" DESC=\"Model\" CAT1=\"HIDDEN\" CAT2=\"MODEL\""
                                         " BOOT_ID=\"0x7B01\" PROXY_ID=\"300014\" IO_BOARD_T_1=\"601001\" IO_BOARD_T_2=\"601002\"></DEFINITION>\r\n"
                                         "</LIBRARY>\r\n</KELVAN>\r\n";
            // The lookup holds a reference to the local document, so it is removed again right
            // after loading, before the text goes out of scope. Other document names get an empty
            // answer.
            KUtility::KsetDefinitionDocumentLookup ([&document] (const char* name) -> KDefinitionDocumentBytes {
                if (std::string (name) != "PembraProxyModels_xml")
                    return {};
                // One byte more than the text, to include the terminating zero.
                return { document.c_str(), document.size() + 1 };
            });
            const bool loaded = models.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("PembraProxyModels_xml");
            KUtility::KsetDefinitionDocumentLookup ({});
            EXPECT_TRUE (loaded);

            // The devices come after the model: each looks up its model while loading, and the
            // shared BOOT_ID 0x7B01 ties them together.
            configurable = device (701101, "PDP_CARDS", "IOCARD_CONFIGURABLE=\"TRUE\"");
            fixed = device (701102, "PDP_FIXED", "IOCARD_CONFIGURABLE=\"FALSE\"");
        }

        // Plain pointers into the definitions held in devices; they are valid for as long as this
        // object lives.
        const KPembraDeviceDefinition* configurable = nullptr;
        const KPembraDeviceDefinition* fixed = nullptr;

    private:
        static std::unique_ptr<KTest::KScopedDefinition> board (int id, const char* name, const char* io)
        {
            auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name
                                           + "\" DESC=\"Card\" MANUFACTURER=\"Kelvan\" IOFIX=\"TRUE\"><IO " + io + "/></DEFINITION>");
            auto definition = std::make_unique<KIOBoardDefinition>();
            EXPECT_EQ (id, definition->KloadXML (element.get()));
            return std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_IO_BOARD, std::move (definition));
        }

        const KPembraDeviceDefinition* device (int id, const char* name, const char* attributes)
        {
            auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name
                                           + "\" DESC=\"Unit\" MANUFACTURER=\"Kelvan\" BOOT_ID=\"0x7B01\" " + attributes + "/>");
            auto definition = std::make_unique<KPembraDeviceDefinition> (&models);
            EXPECT_EQ (id, definition->KloadXML (element.get()));
            EXPECT_NE (nullptr, definition->KgetDeviceModel());
            // The address is taken before the definition is moved away; the object stays where it
            // is and only its owner changes.
            const auto* made = definition.get();
            devices.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_PEMBRA_DEVICE, std::move (definition)));
            return made;
        }

        // Declared before the devices so that it is destroyed after them, as they were given a
        // pointer to it.
        KDefinitionLibraryManager models;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> boards;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> devices;
    };

    /** The record as the device reports it: the model, the card types of three slots and the
        Dante card type. */
    std::unique_ptr<KPembraDeviceID> pdpReported (const KPembraDeviceID& held, std::array<int, 3> types, int danteType)
    {
        auto reported = std::make_unique<KPembraDeviceID>();
        // Starts from the held record, so that the model name and the cards are what differs from
        // it.
        reported->KcopyFrom (held, false);
        reported->KsetModelName ("PDP_CARDS");
        // Sets the card types and not the board IDs; turning type 1 into board 601001 is left to
        // the proxy and the model definition.
        for (int slot = 0; slot < 3; ++slot)
            reported->KsetCardType (slot, types[(size_t) slot]);
        reported->KsetCardDanteType (danteType);
        return reported;
    }
}

// Card types become boards through the model, and the boards' points are then added up. Two
// results come out: the card totals and the point counts by type and direction.
TEST (PembraDeviceProxy, CardCountsFollowTheInstalledCards)
{
    PdpWorld w;
    PdpCardDefinitions definitions;
    w.proxy->KsetDeviceDefinitionCache (definitions.configurable);
    EXPECT_EQ (KPembraDeviceProxy::KCardTotals {}, w.proxy->KgetCardTotals());
    w.actions->Ktake();

    // The totals are pairs of inputs and outputs for types 4, 2, 5, 3, 8 and 7, in that order. The
    // last two columns are point counts: inputs of type 4 and of type 3.
    struct Case { const char* what; std::array<int, 3> types; int danteType; KPembraDeviceProxy::KCardTotals totals; int systemAudioIn; int networkLogicIn; };
    // The Dante case shows how the two results part. The totals take just network audio from that
    // card: 8 + 64 = 72 inputs and 0 + 32 = 32 outputs. The point counts take its other types too:
    // 2 + 7 = 9 type 4 inputs and 0 + 9 = 9 type 3 inputs. Card type 5 has no board in the model,
    // so its slot adds nothing.
    const Case cases[] = {
        { "one card", { 1, 0, 0 }, 0, { 2, 4, 8, 0, 1, 0, 0, 5, 0, 3, 6, 0 }, 2, 0 },
        { "two equal cards count twice", { 1, 1, 0 }, 0, { 4, 8, 16, 0, 2, 0, 0, 10, 0, 6, 12, 0 }, 4, 0 },
        { "a Dante card adds network audio only to the totals", { 1, 0, 0 }, 2, { 2, 4, 72, 32, 1, 0, 0, 5, 0, 3, 6, 0 }, 9, 9 },
        { "a card type without a board", { 1, 5, 0 }, 0, { 2, 4, 8, 0, 1, 0, 0, 5, 0, 3, 6, 0 }, 2, 0 },
        { "the Dante board in a slot counts fully", { 2, 0, 0 }, 0, { 7, 0, 64, 32, 0, 0, 9, 0, 0, 0, 0, 0 }, 7, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // True means that the record changed. This holds in each case because its cards differ
        // from those of the case before, so the order of the table matters.
        EXPECT_TRUE (w.proxy->KupdateDeviceID (*pdpReported (w.record(), c.types, c.danteType)));
        EXPECT_EQ (c.types[0] == 1 ? pdpCardBoard : pdpDanteBoard, w.record().KgetCard (0));
        EXPECT_EQ (c.danteType == 2 ? pdpDanteBoard : 0, w.record().KgetCardDante());
        EXPECT_TRUE (c.totals == w.proxy->KgetCardTotals());
        EXPECT_EQ (c.systemAudioIn, w.proxy->KgetIOCount (4, 0));
        EXPECT_EQ (c.networkLogicIn, w.proxy->KgetIOCount (3, 0));
        // Looks at the last letter only, as other messages may come before it; a listener that
        // reacts to "k" then finds the new counts in place.
        EXPECT_TRUE (w.actions->Ktake().endsWith ("k")) << "the cards changed, announced after the counts";
    }

    // The same cards again: nothing to announce.
    EXPECT_FALSE (w.proxy->KupdateDeviceID (*pdpReported (w.record(), { 2, 0, 0 }, 0)));
    EXPECT_EQ ("", w.actions->Ktake());

    // Only group 3 (the cards' points) counts; out of range answers 0.
    EXPECT_EQ (0, w.proxy->KgetIOCount (21, 0));
    EXPECT_EQ (0, w.proxy->KgetIOCount (-1, 0));
    EXPECT_EQ (0, w.proxy->KgetIOCount (4, 3));
    EXPECT_EQ (0, w.proxy->KgetIOCount (4, -1));
}

// Tells a card that contributes nothing from a recount that does not take place: the first lowers
// the totals, the second leaves them as they were.
TEST (PembraDeviceProxy, CardCountsKeepTheirValuesWhereTheyCannotBeWorkedOut)
{
    PdpWorld w;
    PdpCardDefinitions definitions;
    w.proxy->KsetDeviceDefinitionCache (definitions.configurable);
    // Two equal cards give 2 + 2 = 4 system audio inputs. The Dante card adds none to that total,
    // so removing one slot halves it exactly.
    ASSERT_TRUE (w.proxy->KupdateDeviceID (*pdpReported (w.record(), { 1, 1, 0 }, 2)));
    const auto before = w.proxy->KgetCardTotals();
    const auto counts = w.proxy->KgetIOPointCounts();

    // A slot whose card has no board: 9999999 adds nothing.
    w.record().KsetCard (1, KPembraDeviceProxy::kNoIOBoard);
    // Writing to the record does not recount by itself, so the calculation is called directly
    // after each change.
    w.proxy->kcalculateCardIOCounts();
    EXPECT_EQ (before.systemAudioIn / 2, w.proxy->KgetCardTotals().systemAudioIn);

    // Cards that are not configurable keep the last counts.
    w.record().KsetCard (1, pdpCardBoard);
    w.proxy->kcalculateCardIOCounts();
    // Confirms that the starting totals are back; without this, the comparison after the next step
    // would prove nothing.
    ASSERT_TRUE (before == w.proxy->KgetCardTotals());
    w.proxy->KsetDeviceDefinitionCache (definitions.fixed);
    // Empties a slot that would lower the totals if they were recounted, so equal totals show that
    // the fixed definition stopped the calculation.
    w.record().KsetCard (0, 0);
    w.proxy->kcalculateCardIOCounts();
    EXPECT_TRUE (before == w.proxy->KgetCardTotals());
    EXPECT_EQ (counts, w.proxy->KgetIOPointCounts());

    // A model without a definition leaves the card IDs as reported but still recounts.
    w.proxy->KsetDeviceDefinitionCache (definitions.configurable);
    auto unknown = pdpReported (w.record(), { 1, 0, 0 }, 0);
    unknown->KsetModelName ("NO_SUCH_MODEL");
    // With no model to translate card types, the IDs are filled in by hand. One board in slot 0
    // and nothing in the others gives the 2 inputs expected below.
    unknown->KsetCard (0, pdpCardBoard);
    unknown->KsetCard (1, 0);
    unknown->KsetCardDante (0);
    EXPECT_TRUE (w.proxy->KupdateDeviceID (*unknown));
    EXPECT_EQ (2, w.proxy->KgetCardTotals().systemAudioIn);
}

//==============================================================================
TEST (PembraDeviceProxy, TheFactoryMakesTheFamilysProxies)
{
    KTest::KScopedCoreObjects coreObjects;
    // The factory returns the common base type, so a dynamic cast per entry checks which class was
    // really made.
    struct Case { int objectID; std::function<bool (KBaseObject*)> isClass; };
    const Case cases[] = {
        { 300011, [] (KBaseObject* o) { return dynamic_cast<KTapviewDeviceProxy*> (o) != nullptr; } },
        { 300012, [] (KBaseObject* o) { return dynamic_cast<KBrastelDeviceProxy*> (o) != nullptr; } },
        { 300014, [] (KBaseObject* o) { return dynamic_cast<KPembraWanDeviceProxy*> (o) != nullptr; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        std::unique_ptr<KDeviceID> record = std::make_unique<KPembraDeviceID>();
        // Remembers the address, since the unique pointer gives the record up below. The same
        // address in the proxy shows that the record was handed over and not copied.
        auto* held = record.get();
        auto made = KObjectFactory::KcreateObjectAs<KPembraDeviceProxy> (c.objectID, nullptr, &record);
        ASSERT_NE (nullptr, made);
        EXPECT_TRUE (c.isClass (made.get()));
        EXPECT_EQ (held, made->KgetDeviceIDRecord());
        // The factory receives a pointer to the owner and empties it, so the proxy is left as the
        // sole owner of the record.
        EXPECT_EQ (nullptr, record);
    }
}
