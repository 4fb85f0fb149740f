/*
 * Drives the single KCalvoriaService instance from both sides: hand-built frames are pushed into
 * its datagram handlers or sent to its ports, and its own requests are read back from what a
 * simulated device received. The fixture gives the service a network context with short waits, a
 * console identity, a target that points at the simulator, and recorders that turn listener calls
 * into lines of text. The service outlives each test, so what is registered or set on it is undone
 * before the fixture's members go. Tests that change a setting hand the context over and start the
 * clients again; those that need receiving ports start the servers themselves.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaService.h"
#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KSimulatorSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

// The Calvoria service against a simulated device on its own loopback address: datagrams
// that reach the listeners, checked requests with their busy retry, DSP values, and the
// segment transfers with their progress.

namespace
{
    using CalvoriaSim = KTest::KCalvoriaDeviceSimulator;
    using CalvoriaBytes = CalvoriaSim::Bytes;

    const CalvoriaSim::MAC kCalvoriaSvcConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    const CalvoriaSim::MAC kCalvoriaSvcDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
    // The same six bytes as kCalvoriaSvcDeviceMAC read with the high byte first, so the two must
    // change together. The recorder prints IDs with toHexString, which drops leading zeros; that
    // is why the expected lines say 1122334455.
    constexpr juce::uint64 kCalvoriaSvcDeviceID = 0x001122334455ULL;

    // Three 16-bit words, high byte first, followed by the data: command 0x800E with second 0 and
    // third 7 gives 80 0E 00 00 00 07. In a finished frame the payload starts at byte 19, so the
    // words sit at 19, 21 and 23 and the data at 25. The tests below index those offsets directly.
    CalvoriaBytes calvoriaSvcCPUPayload (int command, int second, int third, CalvoriaBytes data = {})
    {
        CalvoriaBytes payload { (juce::uint8) (command >> 8), (juce::uint8) command, (juce::uint8) (second >> 8),
                                (juce::uint8) second, (juce::uint8) (third >> 8), (juce::uint8) third };
        payload.insert (payload.end(), data.begin(), data.end());
        return payload;
    }

    // A CPU message as the device would send it to the console. The leading 2 ends up in byte 4
    // and marks a datagram, where requests on the command port carry 1; the 1 after the MACs is
    // the payload type of CPU messages, at byte 17. A non-zero result turns the frame into a
    // failure report, such as 0x14 for busy.
    CalvoriaBytes calvoriaSvcCPUFrame (int command, int third = 0, juce::uint8 result = 0,
                                       const CalvoriaSim::MAC& source = kCalvoriaSvcDeviceMAC)
    {
        return CalvoriaSim::KbuildFrame (2, source, kCalvoriaSvcConsoleMAC, 1, result, calvoriaSvcCPUPayload (command, 0, third));
    }

    // A parameter address: name, module type, module ID, channel, aux, parameter number.
    CalvoriaSim::Address calvoriaSvcAddress (int index)
    {
        // Fourteen bytes: eight for the zero-padded name, one for the module type, two for the
        // module ID with the high byte first, then channel, aux and parameter number. Index 12
        // gives 'E' 'Q' '0' '2' 0 0 0 0, 3, 00 0C, 1, 0, 7. The last digit of the name repeats
        // every ten indexes, but the module ID keeps the addresses apart.
        return { 'E', 'Q', '0', (juce::uint8) ('0' + index % 10), 0, 0, 0, 0, 3, (juce::uint8) (index >> 8), (juce::uint8) index, 1, 0, 7 };
    }

    // An address followed by its 32-bit value, high byte first, 18 bytes together. The value 77
    // becomes 00 00 00 4D.
    CalvoriaBytes calvoriaSvcValueEntry (int index, juce::uint32 value)
    {
        const auto address = calvoriaSvcAddress (index);
        CalvoriaBytes entry (address.begin(), address.end());
        for (int shift = 24; shift >= 0; shift -= 8)
            entry.push_back ((juce::uint8) (value >> shift));
        return entry;
    }

    // A multiple-value frame announcing count entries and holding held of them.
    CalvoriaBytes calvoriaSvcMultiFrame (int count, int held)
    {
        // The announced count is written as given, whatever follows it, so a frame can claim more
        // than it holds: a count of 100 with 5 held carries only 5 * 18 = 90 bytes of entries.
        // Entry i has the value 1000 + i, which lets a listener's line show which entry it came
        // from.
        CalvoriaBytes payload { (juce::uint8) (count >> 8), (juce::uint8) count };
        for (int i = 0; i < held; ++i)
        {
            const auto entry = calvoriaSvcValueEntry (i, (juce::uint32) (1000 + i));
            payload.insert (payload.end(), entry.begin(), entry.end());
        }
        return CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 2, 0, payload);
    }

    // Describes the same address as calvoriaSvcAddress (index), but through the parameter object
    // the service takes. The constants 3, 1, 0 and 7 have to match the bytes there, or values
    // written through the service are looked up under another address in the simulator.
    void calvoriaSvcSetParameter (KDSPKelvanParameterID& parameter, int index)
    {
        parameter.KsetModuleDefinitionName (juce::String ("EQ0") + juce::String (index % 10));
        parameter.KsetModuleType (3);
        parameter.KsetModuleID ((juce::uint16) index);
        parameter.KsetChannel (1);
        parameter.KsetAux (0);
        parameter.KsetParameterNumber (7);
        // Comes after all the setters, so that the key is brought up to date with the finished
        // address and not with a half-filled one.
        parameter.KupdateParameterKey();
    }

    /** Records every call of both listener interfaces, tagged with its own name. */
    struct CalvoriaSvcRecorder : public KCalvoriaDeviceServiceListener, public KCalvoriaDSPServiceListener
    {
        explicit CalvoriaSvcRecorder (juce::String tag, bool proxies = true) : name (std::move (tag)), hasProxies (proxies) {}

        void KDeviceHeartBeatReceived (juce::uint64 id, juce::uint16 status) override { add ("heartbeat", id, status); }
        // Progress goes into a list of its own and adds no line to calls, so a transfer does not
        // disturb what Kcalls() returns. progress and progressText have no locked getter: the
        // tests read and clear them between transfers, once the transfer call has returned.
        void KDeviceLocalProgressUpdate (juce::uint64 id, bool first, bool last, const juce::String& text, double fraction) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            progress.push_back ({ first, last, fraction });
            progressText = text;
            ignoreUnused (id);
        }
        void KDeviceInfoReceived (juce::uint64 id, KCalvoriaDeviceID* record, bool flag) override
        {
            // A null record is written as an empty name, so a call without one still shows up as a
            // line in the failure text instead of ending the run.
            add ("info " + (record != nullptr ? record->KgetDeviceName() : juce::String()), id, flag ? 1 : 0);
        }
        void KDevicePresetInfoChanged (juce::uint64 id) override { add ("preset", id, 0); }
        void KDeviceOnlineCheckRequested (juce::uint64 id) override { add ("online", id, 0); }
        void KDeviceUDPTestResponseReceived (juce::uint64 id) override { add ("udptest", id, 0); }
        void KDSPCalvoriaDataUpdated (juce::uint64 id, const KDSPKelvanParameterID* parameter, juce::int32 value) override
        {
            add ("value " + juce::String (parameter != nullptr ? parameter->KgetModuleID() : -1), id, value);
        }
        // The answer is an out parameter that each listener asked overwrites, so the one asked
        // last decides. The proxy case of the value test depends on this.
        void KhasDeviceDSPProxies (juce::uint64, bool& answer) override { answer = hasProxies; }

        // Makes one line per call: tag, event, ID in hex and number in decimal, as in "first
        // heartbeat 1122334455 7". The lock is needed because the servers deliver on threads of
        // their own while a test polls Kcalls().
        void add (const juce::String& what, juce::uint64 id, juce::int64 number)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            calls.add (name + " " + what + " " + juce::String::toHexString ((juce::int64) id) + " " + juce::String (number));
        }

        // Returns a copy made under the lock, so the caller can compare or print it while further
        // calls are being recorded.
        juce::StringArray Kcalls()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return calls;
        }

        void Kclear()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            calls.clear();
        }

        static void ignoreUnused (juce::uint64) {}

        const juce::String name;
        const bool hasProxies;
        std::mutex mutex;
        juce::StringArray calls;
        std::vector<std::tuple<bool, bool, double>> progress;
        juce::String progressText;
    };

    // Each test gets a fresh simulator, console and target, but the service behind service() is
    // shared by the whole process. The constructor therefore sets it up completely and the
    // destructor takes everything back, also when a test ends early at a failed ASSERT.
    class CalvoriaServiceTest : public ::testing::Test
    {
    protected:
        CalvoriaServiceTest()
        {
            // Settings are filled in before KsetNetworkContext and KstartClients below. A test
            // that writes to net() later has to repeat those two calls, as the broadcast and
            // heartbeat tests do.
            auto& s = network.KgetContext().settings;
            // A request that gets no reply gives up after 300 ms and a busy device is asked again
            // after 20 ms, which keeps the fault cases short.
            s.replyBudgetMs = 300;
            s.binaryBusyRetryMs = 20;
            s.binaryProtocolDeviceUDPPort = 10002;
            // Broadcasts are aimed at the simulator's own address, so one device receives them and
            // its datagram list can be counted. With no local interface addresses they leave on
            // the client's own route.
            s.broadcastAddress = device.KgetAddress();
            KUtility::KgetSystemSettings().localIPAddresses = {};

            console.KsetMAC (kCalvoriaSvcConsoleMAC);
            console.KsetDeviceID (KUtility::KconvertMACBytesToInt64 (kCalvoriaSvcConsoleMAC.data()));
            console.KsetName ("Console");

            target.KsetMAC (kCalvoriaSvcDeviceMAC);
            target.KsetDeviceID (kCalvoriaSvcDeviceID);
            // The simulator's address is chosen at run time, so the target's IP is converted from
            // its text and not written as a constant.
            KIPv4Bytes ip {};
            KUtility::KconvertIPTextToBytes (device.KgetAddress(), ip.data());
            target.KsetIPAddress (ip);

            service().KsetNetworkContext (network.KgetContext());
            service().KstartClients();
            service().KaddDeviceServiceListener (&first);
            service().KaddDeviceServiceListener (&second);
            // Only the first recorder listens for DSP values, so each delivered value gives
            // exactly one line and the value tests can compare counts directly.
            service().KaddDSPServiceListener (&first);
        }

        ~CalvoriaServiceTest() override
        {
            // The servers' delivery threads walk the listener lists: they end first.
            service().KstopUDPServers();
            service().KstopClients();
            service().KremoveDeviceServiceListener (&first);
            service().KremoveDeviceServiceListener (&second);
            service().KremoveDSPServiceListener (&first);
            service().KremoveDSPServiceListener (&second);
            // Puts back the context captured before this fixture changed it, while network still
            // exists: the destructor body runs before the members are destroyed, so the service is
            // not left with the context of a fixture that is gone.
            service().KsetNetworkContext (savedContext);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }
        KNetworkSettings& net() { return network.KgetContext().settings; }

        // Passes the console as the identity the service answers and sends as. The list of failed
        // ports is dropped; a test only needs to know whether the servers all came up, and asserts
        // on the result.
        bool startServers()
        {
            juce::Array<int> failed;
            return service().KstartUDPServers (&console, failed);
        }

        // Hands a frame straight to the handler, without a socket or a server thread, so listener
        // calls are recorded by the time it returns. The starting value 0x55 is none of the codes
        // the handler gives in these tests; getting it back means that the handler left the result
        // alone.
        juce::uint8 deliver (const CalvoriaBytes& frame, juce::uint8 before = 0x55)
        {
            juce::uint8 result = before;
            service().KudpMessageHandler (juce::MemoryBlock (frame.data(), frame.size()), (int) frame.size(), result);
            return result;
        }

        int requestsWithCommand (int command)
        {
            int count = 0;
            for (const auto& r : device.KgetRequests())
                count += CalvoriaSim::KcpuCommandOf (r) == command ? 1 : 0;
            return count;
        }

        // Member order matters here. stateReset is built first and destroyed last, around
        // everything else; savedContext reads the service's context before the constructor body
        // replaces it; network and device exist before that body fills in the settings and the
        // target's address.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_WARNING };
        const KNetworkContext savedContext = service().KgetNetworkContext();
        KTest::KServiceTestNetwork network;
        CalvoriaSim device { CalvoriaSim::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID console;
        KCalvoriaDeviceID target;
        CalvoriaSvcRecorder first { "first" };
        CalvoriaSvcRecorder second { "second" };
    };
}

//==============================================================================
TEST_F (CalvoriaServiceTest, DatagramsReachTheListenersOrGiveTheirResult)
{
    ASSERT_TRUE (device.KisRunning());
    KCalvoriaMessage::KsetConsoleDeviceID (&console);

    auto mismatched = device.KdeviceInfoFrame (kCalvoriaSvcConsoleMAC);
    // Flips the lowest bit of the last source MAC byte, 0x55 to 0x54, while the information block
    // still describes the device ending in 55. The log line therefore names the sender as
    // 1122334454.
    mismatched[10] ^= 0x01;  // the sender is not the device the block describes
    mismatched[3] = 0;
    // Built again from its parts, so that the frame is consistent after the edit and only the
    // sender is wrong. The payload runs from byte 19 up to the one closing byte, which KbuildFrame
    // adds anew.
    mismatched = CalvoriaSim::KbuildFrame (mismatched[4], { mismatched[5], mismatched[6], mismatched[7], mismatched[8], mismatched[9], mismatched[10] },
                                           kCalvoriaSvcConsoleMAC, 1, 0, CalvoriaBytes (mismatched.begin() + 19, mismatched.end() - 1));

    struct Case
    {
        const char* name;
        CalvoriaBytes frame;
        // 0 is a handled frame, 0x80 one that reports a failure itself, 0x81 information whose
        // sender does not match its block, 0x82 an unknown payload type and 0x83 an unexpected
        // command. 0x55 is the value deliver started with: information sent under the console's
        // own MAC is dropped without touching the result.
        juce::uint8 result;
        juce::StringArray calls;   // the last registered listener first
        const char* logged;
    };

    const Case cases[] {
        { "heartbeat with status 7", calvoriaSvcCPUFrame (0x8000, 7), 0,
          { "second heartbeat 1122334455 7", "first heartbeat 1122334455 7" }, nullptr },
        { "result code busy", calvoriaSvcCPUFrame (0x8000, 7, 0x14), 0x80, {}, nullptr },
        { "preset information changed", calvoriaSvcCPUFrame (0x8002), 0, { "second preset 1122334455 0", "first preset 1122334455 0" }, nullptr },
        { "online check", calvoriaSvcCPUFrame (0x8035), 0, { "second online 1122334455 0", "first online 1122334455 0" }, nullptr },
        { "UDP test answer", calvoriaSvcCPUFrame (0x8037), 0, { "second udptest 1122334455 0", "first udptest 1122334455 0" }, nullptr },
        { "quiet commands", calvoriaSvcCPUFrame (0x8001), 0, {}, nullptr },
        { "unexpected command", calvoriaSvcCPUFrame (0x2A), 0x83, {},
          "KCalvoriaService->khandleUDPCPUMessage: Unexpected CPU command received :0x  2a" },
        { "device information", device.KdeviceInfoFrame (kCalvoriaSvcConsoleMAC), 0,
          { "second info Simulated Calvoria 1122334455 1", "first info Simulated Calvoria 1122334455 1" }, nullptr },
        { "device information of another sender", mismatched, 0x81, {},
          "Received invalid Device Info Message : id=1122334454 Not match with Device Info Data! Skipping Device Info" },
        { "own device information", CalvoriaSim::KbuildFrame (2, kCalvoriaSvcConsoleMAC, kCalvoriaSvcConsoleMAC, 1, 0,
                                                              calvoriaSvcCPUPayload (0x800E, 0, 0)), 0x55, {}, nullptr },
        { "unknown payload type", CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 7, 0, {}), 0x82, {},
          "Unknown payload type 7" },
        { "configuration payload", CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 3, 0, {}), 0, {}, nullptr },
        { "information too short for its block", calvoriaSvcCPUFrame (0x800E), 0, {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        first.Kclear();
        second.Kclear();

        EXPECT_EQ (c.result, deliver (c.frame));

        juce::StringArray calls (second.Kcalls());
        calls.addArray (first.Kcalls());
        // Both sides are sorted, so the table checks which listeners were called and with what,
        // but not in which order. OrderListener below covers the order.
        calls.sort (false);
        juce::StringArray expected (c.calls);
        expected.sort (false);
        EXPECT_EQ (expected, calls);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.logged)) << log.KgetText();
        }
    }

    // The last registered listener hears a heartbeat first.
    struct OrderListener : CalvoriaSvcRecorder
    {
        OrderListener (juce::String tag, juce::StringArray& order) : CalvoriaSvcRecorder (std::move (tag)), seen (order) {}
        void KDeviceHeartBeatReceived (juce::uint64, juce::uint16) override { seen.add (name); }
        // A reference to one list shared by both listeners; separate lists could not show which of
        // the two was called first.
        juce::StringArray& seen;
    };
    juce::StringArray order;
    OrderListener a ("a", order), b ("b", order);
    service().KaddDeviceServiceListener (&a);
    service().KaddDeviceServiceListener (&b);
    deliver (calvoriaSvcCPUFrame (0x8000, 7));
    // Both listeners are local to this test and the fixture's destructor does not know them, so
    // they are taken out here before they go out of scope.
    service().KremoveDeviceServiceListener (&a);
    service().KremoveDeviceServiceListener (&b);
    EXPECT_EQ (juce::StringArray ({ "b", "a" }), order);

    // The console ID is shared by all messages and not part of the fixture, so it is cleared
    // before console is destroyed.
    KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
}

// Checks that the reader trusts the bytes it received and not the count they announce. In every
// case the handler's result is 0; a value that does not fit is left out without turning the frame
// into a failure.
TEST_F (CalvoriaServiceTest, ValueDatagramsAreReadOnlyAsFarAsTheFrameHolds)
{
    CalvoriaSvcRecorder withoutProxies ("none", false);

    struct Case
    {
        const char* name;
        CalvoriaBytes frame;
        bool proxies;
        int values;
    };

    auto single = CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 0, 0, calvoriaSvcValueEntry (5, 77));
    // Takes payload bytes 19 to 34, 16 of the entry's 18: the full 14-byte address and only two of
    // the four value bytes. The entry must not be delivered with half a value.
    auto shortSingle = CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 0, 0,
                                                 CalvoriaBytes (single.begin() + 19, single.begin() + 35));

    // The values column is the number of entries that reach the listener: the smallest of what was
    // announced, what the frame holds and 70, the most taken from one frame. So 100 announced and
    // held give 70, while 100 announced with 5 held give 5.
    const Case cases[] {
        { "one value", single, true, 1 },
        { "one value without room for it", shortSingle, true, 0 },
        { "a hundred values announced and held", calvoriaSvcMultiFrame (100, 100), true, 70 },
        { "a hundred values for a device without proxies", calvoriaSvcMultiFrame (100, 100), false, 0 },
        { "a hundred values announced, five held", calvoriaSvcMultiFrame (100, 5), true, 5 },
        { "no values", calvoriaSvcMultiFrame (0, 0), true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first registered listener is asked last and decides.
        if (! c.proxies)
        {
            // The first recorder is taken out and added again behind withoutProxies, because the
            // service asks its listeners from the last registered to the first. withoutProxies is
            // then asked last, its "no" replaces the recorder's "yes", and the whole frame is
            // skipped.
            service().KremoveDSPServiceListener (&first);
            service().KaddDSPServiceListener (&withoutProxies);
            service().KaddDSPServiceListener (&first);
        }
        first.Kclear();

        EXPECT_EQ (0, deliver (c.frame));
        if (! c.proxies)
            service().KremoveDSPServiceListener (&withoutProxies);

        const auto calls = first.Kcalls();
        ASSERT_EQ (c.values, calls.size()) << calls.joinIntoString ("\n");
        for (int i = 0; i < c.values; ++i)
        {
            // Byte 17 is the payload type: 0 for a single value, 2 for the multiple-value frame.
            // The single frame was built with index 5 and value 77; entry i of the others has
            // index i and value 1000 + i, so this also checks that the entries arrive in frame
            // order.
            const int index = c.values == 1 && c.frame[17] == 0 ? 5 : i;
            const int value = c.frame[17] == 0 ? 77 : 1000 + i;
            EXPECT_EQ ("first value " + juce::String (index) + " 1122334455 " + juce::String (value), calls[i]);
        }
    }
}

// The same frame is sent through real sockets to two ports. The value port lets it through only
// while the sender's ID is on the monitored list, and the information port delivers it regardless.
TEST_F (CalvoriaServiceTest, TheValuePortAdmitsMonitoredDevicesOnly)
{
    ASSERT_TRUE (startServers());
    const auto frame = CalvoriaSim::KbuildFrame (2, kCalvoriaSvcDeviceMAC, kCalvoriaSvcConsoleMAC, 0, 0, calvoriaSvcValueEntry (9, 5));

    // A refused datagram shows as nothing within a short time; an admitted one may take
    // long on a loaded machine, and the wait ends as soon as it is heard.
    const auto delivered = [&] (int waitMs)
    {
        first.Kclear();
        EXPECT_TRUE (device.KsendDatagram (net().binaryProtocolValuePort, frame));
        return KTest::KwaitUntil ([&] { return ! first.Kcalls().isEmpty(); }, waitMs);
    };

    // Nothing is monitored yet, so the first datagram has to be refused even though its sender is
    // well formed and known to the simulator.
    EXPECT_FALSE (delivered (300));

    service().KaddMonitoredDevice (kCalvoriaSvcDeviceID);
    EXPECT_TRUE (delivered (5000));

    // The device is now added a second time and removed once. The datagram must be refused
    // afterwards, so the list holds a device at most once and does not count how often it was
    // added.
    service().KaddMonitoredDevice (kCalvoriaSvcDeviceID);
    service().KremoveMonitoredDevice (kCalvoriaSvcDeviceID);
    EXPECT_FALSE (delivered (300));

    // The information port is not filtered.
    first.Kclear();
    EXPECT_TRUE (device.KsendDatagram (net().binaryProtocolInfoPort, frame));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! first.Kcalls().isEmpty(); }, 2000));
}

// The service also plays the device's part: a request from another party is answered with the same
// command plus 0x8000, so 0x000E gets 0x800E and 0x0037 gets 0x8037.
TEST_F (CalvoriaServiceTest, RequestsOfOtherPartiesAreAnsweredOnceStarted)
{
    ASSERT_TRUE (device.KisRunning());
    // Without started servers the service has been given no console identity to answer with, so
    // the request must stay unanswered. The wait is short because this is the expected outcome.
    deliver (calvoriaSvcCPUFrame (0x000E));
    EXPECT_FALSE (device.KwaitForDatagrams (1, 200));

    ASSERT_TRUE (startServers());
    struct Case
    {
        int request;
        int answer;
    };
    for (const auto c : { Case { 0x000E, 0x800E }, Case { 0x0037, 0x8037 } })
    {
        SCOPED_TRACE (c.request);
        // The information answer goes out on every interface, so the device may see
        // it more than once: look for this request's answer among what came after it.
        const auto before = (size_t) device.KgetDatagrams().size();
        EXPECT_EQ (0, deliver (calvoriaSvcCPUFrame (c.request)));
        CalvoriaBytes answer;
        ASSERT_TRUE (KTest::KwaitUntil ([&]
        {
            const auto received = device.KgetDatagrams();
            for (auto i = before; i < (size_t) received.size(); ++i)
                if (CalvoriaSim::KcpuCommandOf (received[i]) == c.answer)
                {
                    answer = received[i];
                    return true;
                }
            return false;
        }, 2000));
        // The answer is a datagram addressed to all devices, destination FF in all six bytes 11 to
        // 16, with the console's MAC as the source in bytes 5 to 10.
        EXPECT_EQ (2, answer[4]);
        EXPECT_EQ (CalvoriaBytes ({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }), CalvoriaBytes (answer.begin() + 11, answer.begin() + 17));
        EXPECT_EQ (CalvoriaBytes (kCalvoriaSvcConsoleMAC.begin(), kCalvoriaSvcConsoleMAC.end()),
                   CalvoriaBytes (answer.begin() + 5, answer.begin() + 11));
    }
}

//==============================================================================
TEST_F (CalvoriaServiceTest, CheckedRequestsRetryABusyDeviceOnce)
{
    ASSERT_TRUE (device.KisRunning());

    struct Case
    {
        const char* name;
        // How many replies the simulator marks busy before it goes back to the given code. One
        // busy reply costs a second send and succeeds; two use up both sends. A refusal, a wrong
        // checksum or a cut reply is not retried, so those cases send once.
        int busy;
        juce::uint8 code;
        KTest::KSimFault fault;
        bool ok;
        int sent;
        juce::StringArray lines;
    };

    const Case cases[] {
        { "answered", 0, 0, KTest::KSimFault::none, true, 1, {} },
        { "busy once", 1, 0, KTest::KSimFault::none, true, 2, { "KCalvoriaService->ktcpSendCommandAndGetReply: Device Busy waiting to retry" } },
        { "busy twice", 2, 0, KTest::KSimFault::none, false, 2,
          { "KCalvoriaService->ktcpSendCommandAndGetReply: Device Busy waiting to retry",
            "KCalvoriaService->ktcpSendCommandAndGetReply: Device Busy waiting to retry",
            "KCalvoriaService->ktcpSendCommandAndGetReply: Failed after all retry" } },
        { "refused", 0, 5, KTest::KSimFault::none, false, 1, { "KCalvoriaService->ktcpSendCommandAndGetReply: Error in reply result code :5" } },
        { "wrong checksum", 0, 0, KTest::KSimFault::badChecksum, false, 1,
          { "KCalvoriaService->ktcpSendCommandAndGetReply: Error in message length:24 Larger than available buffer:26 Or wrong CRC code" } },
        { "half a reply", 0, 0, KTest::KSimFault::truncate, false, 1,
          { "KCalvoriaService->ktcpSendCommandAndGetReply: Error in message length:0 Larger than available buffer:26 Or wrong CRC code" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A capture for this case alone, so that the exact list of lines can be compared without
        // those of earlier cases. The fixture's log keeps collecting for the checks after the
        // loop.
        KTest::KLogCapture lines { K_LOG_WARNING };
        const auto before = device.KgetRequests().size();
        device.KsetResultCode (c.code, c.busy);
        if (c.fault != KTest::KSimFault::none)
            device.Kfaults().Kadd (c.fault);

        KCalvoriaCPUCommandMessage request, reply;
        juce::uint16 offset = 0;
        request.KinitializeMessage (offset, nullptr, 0);
        reply.KinitializeMessage (offset, nullptr, 0);
        request.KloadCommand (0x0049, 0, 0);

        EXPECT_EQ (c.ok, service().ktcpSendCommandAndGetReply (&target, request, reply));
        EXPECT_EQ (before + (size_t) c.sent, device.KgetRequests().size());

        juce::StringArray serviceLines;
        for (const auto& line : lines.KgetMessages())
            if (line.contains ("KCalvoriaService->"))
                serviceLines.add (line.fromFirstOccurrenceOf ("KCalvoriaService->", true, false));
        // For the cut reply only the number of lines is checked; the text in the table is not
        // compared.
        if (juce::String (c.name) == "half a reply")
            EXPECT_EQ (1, serviceLines.size()) << lines.KgetText();
        else
            EXPECT_EQ (c.lines, serviceLines) << lines.KgetText();

        // New clients for each case, so the next request does not run over a connection on which a
        // faulty or incomplete reply was read.
        service().KstopClients();
        service().KstartClients();
    }

    device.KsetResultCode (0);
    EXPECT_FALSE (service().ktcpSendSimpleCPUCommandMessage (nullptr, 0x49));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->ktcpSendCommandAndGetReply: Null device to send to! Operation aborted!"));
    // The command is printed in a field of four filled with blanks, so 0x49 appears as "0x  49"
    // with two spaces, like the 0x2A of the datagram test.
    EXPECT_TRUE (log.Kcontains ("Error sending simple command request to device! Command:0x  49"));
    EXPECT_TRUE (service().ktcpSendSimpleCPUActionCommandMessage (&target, 0x4A, 3));
    EXPECT_TRUE (service().ktcpSendSimpleCPUCommandMessage (&target, 0x49));
}

// Goes all the way round: the service writes into the simulator, the simulator's own store is
// checked, and the service reads the same address back through a second parameter object.
TEST_F (CalvoriaServiceTest, DSPValuesAreWrittenAndReadBack)
{
    ASSERT_TRUE (device.KisRunning());
    KDSPKelvanParameterID parameter;
    calvoriaSvcSetParameter (parameter, 12);

    ASSERT_TRUE (service().KsendDSPWriteCommand (&target, &parameter, 0x01020304));
    EXPECT_EQ (0x01020304u, device.KgetDSPValue (calvoriaSvcAddress (12)));

    KDSPKelvanParameterID readBack;
    calvoriaSvcSetParameter (readBack, 12);
    juce::uint32 value = 0;
    first.Kclear();
    ASSERT_TRUE (service().KsendDSPReadCommand (&target, &readBack, &value));
    EXPECT_EQ (0x01020304u, value);
    // The read also reports its value to the DSP listeners, as an arriving datagram would. The
    // recorder was cleared after the write, so this one line comes from the read; 16909060 is
    // 0x01020304 in decimal.
    EXPECT_EQ (juce::StringArray ({ "first value 12 1122334455 16909060" }), first.Kcalls());

    // A null parameter sends nothing.
    const auto before = device.KgetRequests().size();
    EXPECT_FALSE (service().KsendDSPWriteCommand (&target, nullptr, 1));
    EXPECT_FALSE (service().KsendDSPReadCommand (&target, nullptr, &value));
    EXPECT_FALSE (service().KsendDSPWriteCommand (nullptr, &parameter, 1));
    EXPECT_EQ (before, device.KgetRequests().size());
    // Still the one write from the start of the test: the calls with a null parameter or a null
    // device are turned away before anything reaches the connection.
    EXPECT_EQ (1, device.KgetDSPWriteCount());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendDSPWriteCommand: Error sending DSP write command. Send Aborted!"));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));
}

// Compares the text with frames that the simulator builds independently, byte for byte. The
// strings are only composed: the request list of the device has to stay empty.
TEST_F (CalvoriaServiceTest, CommandStringsShowTheExactRequest)
{
    KDSPKelvanParameterID parameter;
    calvoriaSvcSetParameter (parameter, 12);
    KCalvoriaMessage::KsetConsoleDeviceID (&console);

    const auto hexOf = [] (const CalvoriaBytes& frame)
    {
        juce::String text;
        for (const auto b : frame)
            text << juce::String::formatted ("%02x ", (unsigned) b);
        return text;
    };

    auto address = calvoriaSvcAddress (12);
    const auto read = CalvoriaSim::KbuildFrame (1, kCalvoriaSvcConsoleMAC, kCalvoriaSvcDeviceMAC, 0, 0,
                                                CalvoriaBytes (address.begin(), address.end()));
    // The flag is the top bit of the module ID's high byte, so index 12 turns from 00 0C into 80
    // 0C. The read frame is built above this line because it needs the address without the flag.
    address[9] |= 0x80;  // a write carries the write flag
    auto writePayload = CalvoriaBytes (address.begin(), address.end());
    // 300 as a 32-bit value with the high byte first, 0x0000012C.
    writePayload.insert (writePayload.end(), { 0x00, 0x00, 0x01, 0x2C });
    const auto write = CalvoriaSim::KbuildFrame (1, kCalvoriaSvcConsoleMAC, kCalvoriaSvcDeviceMAC, 0, 0, writePayload);

    juce::String text ("stale");
    EXPECT_FALSE (KCalvoriaService::KobtainDSPReadCommandString (nullptr, &parameter, text));
    // A refused call empties the caller's text, so an older command cannot be taken for the
    // result.
    EXPECT_TRUE (text.isEmpty());

    ASSERT_TRUE (KCalvoriaService::KobtainDSPReadCommandString (&target, &parameter, text));
    EXPECT_EQ (hexOf (read), text);
    EXPECT_TRUE (text.startsWith ("04 ") && text.endsWith ("05 "));

    ASSERT_TRUE (KCalvoriaService::KobtainDSPWriteCommandString (&target, &parameter, 300, text));
    EXPECT_EQ (hexOf (write), text);
    EXPECT_TRUE (device.KgetRequests().empty());

    KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
}

//==============================================================================
namespace
{
    CalvoriaBytes calvoriaSvcImage (size_t size)
    {
        CalvoriaBytes image (size);
        // i * 7 alone repeats every 256 bytes, which would make all full segments of 512 or 1024
        // bytes alike. The i / 251 term shifts them: byte 0 is 0, byte 512 is 2 and byte 1024 is
        // 4, so swapped or repeated segments change the image.
        for (size_t i = 0; i < size; ++i)
            image[i] = (juce::uint8) (i * 7 + i / 251);
        return image;
    }
}

// A load is one begin message, the numbered segments and one end message; a read runs the same way
// with its own three commands and fills the caller's buffer. The second argument picks the
// direction, 1 to load and 0 to read.
TEST_F (CalvoriaServiceTest, ANetlistGoesInNumberedSegmentsAndComesBack)
{
    ASSERT_TRUE (device.KisRunning());
    auto image = calvoriaSvcImage (2500);

    KCalvoriaCPUNetlistLoadMessage load;
    juce::uint16 offset = 0;
    load.KinitializeMessage (offset, nullptr, 0);
    load.KloadCommand (0x16, 0, 0);
    ASSERT_TRUE (service().ktcpSendCommandSequenceAndGetReply (&target, 1, 0x14, 0x18, 1024, load, image.data(), 2500, false, 257));

    const auto requests = device.KgetRequests();
    ASSERT_EQ (5u, requests.size());
    std::vector<std::pair<int, size_t>> sent;
    for (const auto& r : requests)
        sent.push_back ({ CalvoriaSim::KcpuCommandOf (r), r.size() - 2 });
    // The lengths are frame sizes less 2, as the frame's own length field counts them. A segment
    // adds 24 to its data: 1024 + 24 = 1048 twice, then 2500 - 2048 = 452 and 452 + 24 = 476. The
    // end message has no data, so 24; the begin message carries one byte, so 25.
    EXPECT_EQ ((std::vector<std::pair<int, size_t>> { { 0x14, 25 }, { 0x16, 1048 }, { 0x16, 1048 }, { 0x16, 476 }, { 0x18, 24 } }), sent);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (i, (requests[(size_t) i + 1][23] << 8) | requests[(size_t) i + 1][24]);
    EXPECT_EQ (image, device.KgetImage (0x16));

    using Progress = std::vector<std::tuple<bool, bool, double>>;
    // One update per segment, with the fraction i / (count - 1): three segments give 0.0, 0.5 and
    // 1.0. The first and last flags mark the two ends.
    EXPECT_EQ ((Progress { { true, false, 0.0 }, { false, false, 0.5 }, { false, true, 1.0 } }), first.progress);
    EXPECT_EQ ("Loading Netlist", first.progressText);

    // Read back: the short last segment with exact-size reads and with full-segment reads
    // (whose last reply is shorter than a full segment: waiting for a full one ran out the
    // reply budget and closed the connection under the end message); an image that ends on
    // a segment boundary. A request after each read finds its connection.
    struct Case
    {
        const char* name;
        size_t size;
        bool exact;
    };
    for (const auto& c : { Case { "short tail, exact-size reads", 2500, true }, Case { "short tail, full-segment reads", 2500, false },
                           Case { "whole segments", 2048, false } })
    {
        SCOPED_TRACE (c.name);
        const auto kept = calvoriaSvcImage (c.size);
        device.KsetImage (0x16, 0, kept);
        CalvoriaBytes readBack (c.size, 0);
        KCalvoriaCPUNetlistLoadMessage read;
        read.KinitializeMessage (offset, nullptr, 0);
        read.KloadCommand (0x15, 0, 0);
        first.progress.clear();
        ASSERT_TRUE (service().ktcpSendCommandSequenceAndGetReply (&target, 0, 0x13, 0x17, 1024, read, readBack.data(),
                                                                   (juce::uint32) c.size, c.exact, 258)) << log.KgetText();
        EXPECT_EQ (kept, readBack);
        EXPECT_EQ ("Reading Netlist", first.progressText);
        // 2500 bytes make three segments; 2048 make exactly two, without an empty third one.
        EXPECT_EQ (c.size == 2500 ? 3u : 2u, first.progress.size());
        EXPECT_FALSE (log.Kcontains ("Timeout on waiting for remote reply")) << log.KgetText();
        EXPECT_TRUE (service().ktcpSendSimpleCPUCommandMessage (&target, 0x0049)) << log.KgetText();
    }
}

// Sizes that cannot work are refused before anything is sent, and a bad reply ends the transfer
// where it happens. In none of the cases may the end message 0x2F go out.
TEST_F (CalvoriaServiceTest, SegmentTransfersStopAtTheFirstFault)
{
    ASSERT_TRUE (device.KisRunning());
    const auto image = calvoriaSvcImage (2500);
    device.KsetImage (0x2E, 4, image);

    struct Case
    {
        const char* name;
        juce::uint32 size;
        juce::uint16 segment;
        CalvoriaSim::KReadFault readFault;
        // Counted differently for the two kinds of fault. For a read fault it is the segment
        // number that is answered wrongly. For a reply fault it is the number of good replies
        // first: 2 lets the begin message and segment 0 pass and spoils segment 1, and 0 spoils
        // the begin message.
        int faultAt;
        KTest::KSimFault fault;
        const char* line;
        // Counts the begin message and each segment asked for, up to the faulty one: a fault at
        // segment 2 gives 1 + 3 = 4 requests, one at segment 1 gives 3. The first three rows fail
        // on sizes alone, so 0. 70000 segments do not fit a 16-bit number, whose largest value is
        // 65535.
        int requests;
    };

    const Case cases[] {
        { "size 0", 0, 512, CalvoriaSim::KReadFault::none, 0, KTest::KSimFault::none,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: Number of segment is less than or equal zero", 0 },
        { "more segments than numbers", 70000, 1, CalvoriaSim::KReadFault::none, 0, KTest::KSimFault::none,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: Number of segment 70000 larger than 65535", 0 },
        { "segment larger than the message", 2500, 1024, CalvoriaSim::KReadFault::none, 0, KTest::KSimFault::none,
          "Segment size 1024 larger than the message's 512", 0 },
        { "segment 3 for 2", 2500, 512, CalvoriaSim::KReadFault::wrongNumber, 2, KTest::KSimFault::none,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: return buffer wrong at segment:2", 4 },
        { "a byte short", 2500, 512, CalvoriaSim::KReadFault::shortData, 1, KTest::KSimFault::none,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: return buffer wrong at segment:1", 3 },
        { "wrong checksum at segment 1", 2500, 512, CalvoriaSim::KReadFault::none, 2, KTest::KSimFault::badChecksum,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: Failed to send read command at segment:1", 3 },
        { "begin refused", 2500, 512, CalvoriaSim::KReadFault::none, 0, KTest::KSimFault::badChecksum,
          "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: Error sending begin message:43", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture lines { K_LOG_ERROR };
        // A simulator per case, so its request list starts empty and no queued fault is left from
        // the case before. It has its own address, which is why the target is pointed at it below.
        KTest::KCalvoriaDeviceSimulator faulty { CalvoriaSim::Ports { 10002, 10001, 10002 } };
        ASSERT_TRUE (faulty.KisRunning());
        faulty.KsetImage (0x2E, 4, image);
        KIPv4Bytes ip {};
        KUtility::KconvertIPTextToBytes (faulty.KgetAddress(), ip.data());
        target.KsetIPAddress (ip);

        if (c.readFault != CalvoriaSim::KReadFault::none)
            faulty.KsetReadFault (c.faultAt, c.readFault);
        if (c.fault != KTest::KSimFault::none)
        {
            // Faults are used up one per reply, so the good replies have to be queued ahead of the
            // bad one.
            if (c.faultAt > 0)
                faulty.Kfaults().Kadd (KTest::KSimFault::none, c.faultAt);
            faulty.Kfaults().Kadd (c.fault);
        }

        KCalvoriaCPUPresetLoadMessage read;
        juce::uint16 offset = 0;
        read.KinitializeMessage (offset, nullptr, 0);
        read.KloadCommand (0x2D, 4, 0);
        // At least one byte, because an empty vector may give a null pointer; the case of size 0
        // must fail on its size and not on its buffer.
        CalvoriaBytes buffer (juce::jmax<size_t> (c.size, 1), 0);
        first.progress.clear();

        EXPECT_FALSE (service().ktcpSendCommandSequenceAndGetReply (&target, 0, 0x2B, 0x2F, c.segment, read, buffer.data(), c.size, false, 262));
        EXPECT_TRUE (lines.Kcontains (c.line)) << lines.KgetText();
        EXPECT_EQ ((size_t) c.requests, faulty.KgetRequests().size());
        for (const auto& r : faulty.KgetRequests())
            EXPECT_NE (0x2F, CalvoriaSim::KcpuCommandOf (r)) << "no end message after a failure";

        // Drops the connection to this case's simulator before that simulator goes out of scope,
        // and gives the next case new clients.
        service().KstopClients();
        service().KstartClients();
    }
}

// The two ends of the size range: a transfer of a single segment, where first and last fall
// together, and a file load, whose begin message also carries the path and a second text.
TEST_F (CalvoriaServiceTest, OneSegmentAndFileLoadsReportTheirProgress)
{
    ASSERT_TRUE (device.KisRunning());

    KCalvoriaCPUSchematicLoadMessage schematic;
    juce::uint16 offset = 0;
    schematic.KinitializeMessage (offset, nullptr, 0);
    schematic.KloadCommand (0x1E, 0, 0);
    CalvoriaBytes one { 0x42 };
    ASSERT_TRUE (service().ktcpSendCommandSequenceAndGetReply (&target, 1, 0x1C, 0x20, 512, schematic, one.data(), 1, false, 259));
    using Progress = std::vector<std::tuple<bool, bool, double>>;
    // With one segment there is no span to divide, so the only update is first and last at once
    // and reports 1.0.
    EXPECT_EQ ((Progress { { true, true, 1.0 } }), first.progress);
    EXPECT_EQ (one, device.KgetImage (0x1E));

    const auto file = calvoriaSvcImage (5000);
    KCalvoriaCPUFileLoadMessage data;
    data.KinitializeMessage (offset, nullptr, 0);
    data.KloadCommand (0x3F, 0, 0);
    first.progress.clear();
    ASSERT_TRUE (service().ktcpSendFileLoadCommandSequenceAndGetReply (&target, "/usr/data/logo.png", "abc123", data, file.data(), 5000));
    EXPECT_EQ (file, device.KgetImage (0x3F));
    EXPECT_EQ ((Progress { { true, false, 0.0 }, { false, true, 1.0 } }), first.progress);
    EXPECT_EQ ("Loading File", first.progressText);

    const auto requests = device.KgetRequests();
    // Three requests for the one-byte schematic and four for the file, since the device keeps one
    // list for both. The file's begin message is therefore number 3, its two segments 4 and 5, and
    // the end message 6.
    ASSERT_EQ (7u, requests.size());
    const auto& begin = requests[3];
    EXPECT_EQ (0x3D, CalvoriaSim::KcpuCommandOf (begin));
    EXPECT_EQ ("/usr/data/logo.png", std::string ((const char*) begin.data() + 25));
    // The path has a fixed field of 120 bytes at the start of the data, and the second text
    // follows it at 25 + 120 = 145. Each is read up to its terminating zero, so the rest of the
    // path's field does not show.
    EXPECT_EQ ("abc123", std::string ((const char*) begin.data() + 25 + 120));
    EXPECT_EQ (0x3F, CalvoriaSim::KcpuCommandOf (requests[5]));
    // The tail of 5000 bytes after a first segment of 4096, plus the 24 that are counted around
    // the data.
    EXPECT_EQ (904u + 24u, requests[5].size() - 2);
    EXPECT_EQ (0x41, CalvoriaSim::KcpuCommandOf (requests[6]));
}

TEST_F (CalvoriaServiceTest, UnansweredAndInterfaceSendsAddressTheirFrames)
{
    ASSERT_TRUE (device.KisRunning());

    KCalvoriaCPUCommandMessage message;
    juce::uint16 offset = 0;
    message.KinitializeMessage (offset, nullptr, 0);
    message.KloadCommand (0x0049, 0, 0);

    // Written on the command port without waiting for a reply.
    EXPECT_FALSE (service().ktcpSendCommandWithNoReply (nullptr, message));
    ASSERT_TRUE (service().ktcpSendCommandWithNoReply (&target, message));
    // The call returns once the message is written, without anything from the device, so its
    // arrival has to be waited for.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return device.KgetRequests().size() == 1; }, 2000));
    const auto request = device.KgetRequests().front();
    EXPECT_EQ (0x0049, CalvoriaSim::KcpuCommandOf (request));
    EXPECT_EQ (1, request[4]);
    EXPECT_EQ (CalvoriaBytes (kCalvoriaSvcDeviceMAC.begin(), kCalvoriaSvcDeviceMAC.end()), CalvoriaBytes (request.begin() + 11, request.begin() + 17));

    // From a named interface, or the system's choice when it is none of the local ones; the
    // frame names every device either way.
    for (const auto* interfaceAddress : { "127.0.0.1", "10.99.99.99" })
    {
        SCOPED_TRACE (interfaceAddress);
        KUtility::KgetSystemSettings().localIPAddresses = { "127.0.0.1" };
        const auto before = device.KgetDatagrams().size();
        ASSERT_TRUE (service().kudpSendBroadcastCommandToSpecificInterfaces (&target, interfaceAddress, message));
        ASSERT_TRUE (device.KwaitForDatagrams ((int) before + 1));
        const auto datagram = device.KgetDatagrams().back();
        EXPECT_EQ (2, datagram[4]);
        EXPECT_EQ (CalvoriaBytes ({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }), CalvoriaBytes (datagram.begin() + 11, datagram.begin() + 17));
    }

    // Without clients both sends have to return false and log their own line, instead of using a
    // client that is gone.
    service().KstopClients();
    EXPECT_FALSE (service().ktcpSendCommandWithNoReply (&target, message));
    EXPECT_FALSE (service().kudpSendBroadcastCommandToSpecificInterfaces (&target, "127.0.0.1", message));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->ktcpSendCommand: Error writing TCP message with NO reply to remote"));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService::kudpSendBroadcastCommandToSpecificInterfaces: *** Null udp client object :"));
}

// The information request is a broadcast: every unit that listens where broadcasts arrive
// answers it, each from an address of its own, as on a network. On the loopback that is the
// loopback network's broadcast address, which the request must be sent to.
TEST_F (CalvoriaServiceTest, TheInformationRequestReachesEveryUnitWhereBroadcastsArrive)
{
    ASSERT_TRUE (startServers());
    // The units answer to the port the service really listens on for information, read from the
    // settings; the last value lets them receive broadcasts.
    const CalvoriaSim::Ports ports { 10002, 10001, net().binaryProtocolInfoPort, true };
    std::vector<std::unique_ptr<CalvoriaSim>> units;
    for (const juce::uint8 last : { 0x61, 0x62 })
    {
        CalvoriaSim::Identity identity;
        identity.mac = { 0x00, 0x11, 0x22, 0x33, 0x44, last };
        units.push_back (std::make_unique<CalvoriaSim> (identity, ports));
        ASSERT_TRUE (units.back()->KisRunning());
    }
    ASSERT_NE (units[0]->KgetAddress(), units[1]->KgetAddress());

    // The fixture aims broadcasts at one simulator, which would leave the two units here without
    // the request.
    net().broadcastAddress = KTest::kLoopbackBroadcastAddress;
    service().KsetNetworkContext (network.KgetContext());
    service().KstartClients();

    ASSERT_TRUE (service().KsendDeviceInfoRequest());
    const auto answered = [this] (const char* id)
    {
        // Looks only at information lines, since both IDs have to appear through an answer to the
        // request and not through some other message. The two answers may come in either order.
        for (const auto& call : first.Kcalls())
            if (call.startsWith ("first info") && call.contains (id))
                return true;
        return false;
    };
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return answered ("1122334461") && answered ("1122334462"); }, 10000))
        << first.Kcalls().joinIntoString ("\n");
}

namespace
{
    /** A unit the console does not know yet: a datagram socket of its own at the device port,
        where a request sent to it alone arrives, and its heartbeat handed to the service as
        if it had come from there. */
    struct CalvoriaSvcSilentUnit
    {
        // The members are built in the order of their declaration, mac, address, peer. The socket
        // is bound to address, so address must stay declared before peer.
        CalvoriaSvcSilentUnit (juce::uint8 last, int devicePort)
            : mac { 0x00, 0x11, 0x22, 0x33, 0x44, last },
              address (KTest::KnextSimulatorAddress()),
              peer (true, devicePort, address)
        {
        }

        juce::uint64 id() const { return KUtility::KconvertMACBytesToInt64 (mac.data()); }

        // Unlike the fixture's deliver, this also passes the sender's address. The service needs
        // it later, when it asks this unit alone.
        void beat (KCalvoriaService& service) const
        {
            const auto frame = calvoriaSvcCPUFrame (0x8000, 0, 0, mac);
            juce::uint8 result = 0;
            service.KudpMessageFromHandler (juce::MemoryBlock (frame.data(), frame.size()), (int) frame.size(), address, result);
        }

        const CalvoriaSim::MAC mac;
        const juce::String address;
        KTest::KUdpTestPeer peer;
    };
}

// The requests that the heartbeats of unknown units call for: the first ones of many units
// share one broadcast, and a unit that asks again, its answer lost, is asked alone at the
// address its heartbeat came from, with its own MAC as the destination.
TEST_F (CalvoriaServiceTest, UnknownUnitsShareOneBroadcastAndAUnitAskingAgainIsAskedAlone)
{
    // A minute is far longer than the test runs, so no broadcast at the end of the window can add
    // to the count that is checked.
    net().infoRequestWindowMs = 60000;
    service().KsetNetworkContext (network.KgetContext());
    service().KstartClients();
    ASSERT_TRUE (startServers());
    ASSERT_TRUE (device.KisRunning());

    std::vector<std::unique_ptr<CalvoriaSvcSilentUnit>> units;
    for (const juce::uint8 last : { 0x71, 0x72, 0x73 })
    {
        units.push_back (std::make_unique<CalvoriaSvcSilentUnit> (last, net().binaryProtocolDeviceUDPPort));
        ASSERT_TRUE (units.back()->peer.KisBound());
        units.back()->beat (service());
    }

    // Broadcasts go to the simulated device's address in this fixture, each twice: without
    // local interfaces a broadcast leaves twice on the client's own route.
    const auto broadcasts = [this]
    {
        int count = 0;
        // Both ends of the destination MAC must be FF, which keeps a request meant for one unit
        // out of the count; the size check protects the access to byte 16. Halving turns the two
        // copies back into one broadcast, so a first copy alone still counts as 0.
        for (const auto& frame : device.KgetDatagrams())
            count += CalvoriaSim::KcpuCommandOf (frame) == 0x000E && frame.size() > 16 && frame[11] == 0xFF && frame[16] == 0xFF ? 1 : 0;
        return count / 2;
    };

    for (const auto& unit : units)
        EXPECT_TRUE (service().KsendDeviceInfoRequest (unit->id()));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return broadcasts() >= 1; }));
    // Leaves time for a broadcast too many to arrive before the count is checked for exactly one.
    juce::Thread::sleep (100);
    EXPECT_EQ (1, broadcasts());
    for (const auto& unit : units)
        EXPECT_FALSE (unit->peer.Kreceive (0)) << "no unit is asked alone at its first request";

    // The second request of the same unit within the window. It goes to that unit's own socket,
    // the other two receive nothing, and the number of broadcasts stays at one.
    EXPECT_TRUE (service().KsendDeviceInfoRequest (units[1]->id()));
    const auto alone = units[1]->peer.Kreceive (5000);
    ASSERT_TRUE (alone.has_value());
    const CalvoriaBytes frame (static_cast<const juce::uint8*> (alone->data.getData()),
                               static_cast<const juce::uint8*> (alone->data.getData()) + alone->data.getSize());
    EXPECT_EQ (0x000E, CalvoriaSim::KcpuCommandOf (frame));
    ASSERT_GE (frame.size(), 17u);
    EXPECT_TRUE (std::equal (units[1]->mac.begin(), units[1]->mac.end(), frame.begin() + 11)) << "addressed to the unit's MAC";
    EXPECT_FALSE (units[0]->peer.Kreceive (50));
    EXPECT_FALSE (units[2]->peer.Kreceive (0));
    EXPECT_EQ (1, broadcasts());
}

// The requests of units that ask within a broadcast's window share one more broadcast at its
// end, which the service thread sends; none goes before then.
TEST_F (CalvoriaServiceTest, RequestsWithinTheWindowShareATrailingBroadcastOfTheServiceThread)
{
    net().infoRequestWindowMs = 2000;
    service().KsetNetworkContext (network.KgetContext());
    service().KstartClients();
    ASSERT_TRUE (startServers());
    service().KstartServiceThread();

    const auto broadcasts = [this]
    {
        int count = 0;
        for (const auto& frame : device.KgetDatagrams())
            count += CalvoriaSim::KcpuCommandOf (frame) == 0x000E ? 1 : 0;
        return count / 2;
    };

    // These units hide the fixture's recorders of the same names until the end of the test. Both
    // heartbeats are delivered before the first request, so both units are known when it is made.
    CalvoriaSvcSilentUnit first (0x81, net().binaryProtocolDeviceUDPPort), second (0x82, net().binaryProtocolDeviceUDPPort);
    first.beat (service());
    second.beat (service());
    // Taken before the first request, so the time measured at the end cannot come out shorter than
    // the window because of a slow call.
    const auto askedAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service().KsendDeviceInfoRequest (first.id()));
    EXPECT_TRUE (service().KsendDeviceInfoRequest (second.id()));

    ASSERT_TRUE (KTest::KwaitUntil ([&] { return broadcasts() >= 1; }));
    juce::Thread::sleep (200);
    // On a loaded machine the window may nearly be over by now, and a second broadcast would be
    // correct. The count is checked only while at least 500 ms of the 2000 remain.
    if (juce::Time::getMillisecondCounterHiRes() - askedAt < 1500.0)
    {
        EXPECT_EQ (1, broadcasts()) << "the trailing broadcast waits for the end of the window";
    }
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return broadcasts() >= 2; }, 10000));
    // The second broadcast may not come before the window ends; 20 ms are allowed for timer
    // differences.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - askedAt, 2000.0 - 20.0);
    EXPECT_TRUE (service().KstopServiceThread());
}

// One extended frame carries a whole file: its 32-bit length lets it pass 65535 bytes, the
// device keeps name and data, and a busy device gets the same frame once more.
TEST_F (CalvoriaServiceTest, ExtendedDataFramesCarryAWholeFile)
{
    ASSERT_TRUE (device.KisRunning());

    struct Case
    {
        const char* name;
        juce::uint16 command;
        size_t size;
        int busy;
        juce::uint8 code;
        bool sent;
        // The busy device gets two frames but keeps only one load, and the refused one gets a
        // single frame and keeps nothing. An empty file is still sent as a frame of its own.
        int frames;
    };

    const Case cases[] {
        { "panel.cfg", 0x8200, 1000, 0, 0, true, 1 },
        { "logo.png", 0x8202, 70000, 1, 0, true, 2 },
        { "empty.bin", 0x8204, 0, 0, 0, true, 1 },
        { "refused.pkg", 0x8204, 10, 0, 0x87, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto data = calvoriaSvcImage (c.size);
        const auto requestsBefore = device.KgetRequests().size();
        const auto loadsBefore = device.KgetExtendedLoads().size();
        device.KsetResultCode (c.code, c.busy);

        // The frame is built in this buffer around the data, which takes 62 bytes more than the
        // file, so the extra 100 are enough. The buffer has to live until the request has been
        // sent.
        std::vector<juce::uint8> buffer (c.size + 100, 0);
        KCalvoriaCPUPCDataLoadMessage request;
        juce::uint16 offset = 0;
        request.KinitializeMessage (offset, buffer.data(), (juce::uint32) buffer.size());
        ASSERT_TRUE (request.KloadCommand (c.command, 0, 0));
        ASSERT_TRUE (request.KloadData (c.name, data.data(), (juce::uint32) c.size));
        KCalvoriaCPUCommandMessage reply;
        reply.KinitializeMessage (offset, nullptr, 0);

        EXPECT_EQ (c.sent, service().ktcpSendExtendedMessageCommandAndGetReply (&target, request, reply)) << log.KgetText();

        const auto requests = device.KgetRequests();
        ASSERT_EQ (requestsBefore + (size_t) c.frames, requests.size());
        const auto& frame = requests.back();
        EXPECT_EQ (c.size + 62, frame.size());
        // FF FF in the 16-bit length field marks the extended form; the real length is in bytes 21
        // to 24, high byte first. It leaves out 2 bytes of the frame like the short form does:
        // logo.png has 70000 + 62 = 70062 bytes and the length 70060, or 00 01 11 AC.
        EXPECT_EQ (CalvoriaBytes ({ 0xFF, 0xFF }), CalvoriaBytes (frame.begin() + 1, frame.begin() + 3));
        EXPECT_EQ (c.size + 60, (size_t) frame[21] << 24 | (size_t) frame[22] << 16 | (size_t) frame[23] << 8 | frame[24]);
        EXPECT_EQ (1, frame[4]);

        const auto loads = device.KgetExtendedLoads();
        ASSERT_EQ (loadsBefore + (c.code == 0 ? 1u : 0u), loads.size());
        if (c.code == 0)
        {
            EXPECT_EQ ((int) c.command, loads.back().command);
            EXPECT_EQ (std::string (c.name), loads.back().name);
            EXPECT_EQ (data, loads.back().data);
        }
    }
    device.KsetResultCode (0);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->ktcpSendExtendedMessageCommandAndGetReply: Device Busy waiting to retry"));
    // 135 is the refused case's code 0x87 in decimal.
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->ktcpSendExtendedMessageCommandAndGetReply: Error in reply result code :135"));
}

namespace
{
    /** The frames of one CPU command that the device received, from the index on. */
    std::vector<CalvoriaBytes> calvoriaSvcFramesOf (const CalvoriaSim& device, int command, size_t from = 0)
    {
        // Works on one copy of the list, so datagrams that arrive meanwhile do not disturb the
        // loop. An index at or past the end gives an empty result, which the callers use to wait
        // for something new.
        std::vector<CalvoriaBytes> frames;
        const auto received = device.KgetDatagrams();
        for (auto i = from; i < received.size(); ++i)
            if (CalvoriaSim::KcpuCommandOf (received[i]) == command)
                frames.push_back (received[i]);
        return frames;
    }

    // Reads two bytes with the high byte first. A frame that is too short gives -1, which no
    // 16-bit word can equal, so the comparison fails instead of reading past the end.
    int calvoriaSvcWordAt (const CalvoriaBytes& frame, size_t at)
    {
        return frame.size() > at + 1 ? (frame[at] << 8) | frame[at + 1] : -1;
    }
}

// The console as a device of the family: nothing goes out while the mode is off; turned on
// with the console's identity set, its heartbeat (0x8000, the identity's status in the third
// word) reaches every device once a period, never sooner, following a change of the status.
// A service thread started with the mode on first sends the console's information, without
// its password; the stop of the servers turns the mode off.
TEST_F (CalvoriaServiceTest, TheSystemDeviceModeSendsTheConsolesHeartBeatEveryPeriod)
{
    constexpr int periodMs = 60;
    net().calvoriaServicePeriodMs = periodMs;
    service().KsetNetworkContext (network.KgetContext());
    service().KstartClients();
    console.KsetStatus (7);
    console.KsetPassword ("SECRET");
    ASSERT_TRUE (startServers());
    ASSERT_TRUE (device.KisRunning());
    EXPECT_FALSE (service().KisSystemDeviceMode()) << "the start leaves it off";

    service().KstartServiceThread();
    // Four periods, 240 ms, in which a running heartbeat would have shown itself several times.
    // Any datagram at all fails this, not only a heartbeat.
    EXPECT_FALSE (device.KwaitForDatagrams (1, 4 * periodMs)) << "no heartbeat while the mode is off";

    service().KsetSystemDeviceMode (true);
    const auto onAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return calvoriaSvcFramesOf (device, 0x8000).size() >= 4; }, 10000)) << log.KgetText();
    // Four heartbeats have three periods between them even if the first goes out at once: 3 * 60 =
    // 180 ms, less 5 for the timer.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - onAt, 3.0 * periodMs - 5.0) << "one heartbeat a period";
    for (const auto& frame : calvoriaSvcFramesOf (device, 0x8000))
    {
        EXPECT_TRUE (CalvoriaSim::KisValidFrame (frame));
        EXPECT_EQ (2, frame[4]) << "sent as a datagram";
        EXPECT_EQ (CalvoriaBytes (kCalvoriaSvcConsoleMAC.begin(), kCalvoriaSvcConsoleMAC.end()), CalvoriaBytes (frame.begin() + 5, frame.begin() + 11));
        EXPECT_EQ (CalvoriaBytes (6, 0xFF), CalvoriaBytes (frame.begin() + 11, frame.begin() + 17)) << "to every device";
        EXPECT_EQ (0, calvoriaSvcWordAt (frame, 21));
        EXPECT_EQ (7, calvoriaSvcWordAt (frame, 23));
    }

    // Changed on the console object alone, without another call to the service: the status has to
    // be read anew for each heartbeat and not kept from the start.
    console.KsetStatus (0x12);
    const auto changedFrom = device.KgetDatagrams().size();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! calvoriaSvcFramesOf (device, 0x8000, changedFrom).empty(); }, 10000));
    EXPECT_EQ (0x12, calvoriaSvcWordAt (calvoriaSvcFramesOf (device, 0x8000, changedFrom).back(), 23));

    // Started again with the mode on, the thread sends the console's information first.
    ASSERT_TRUE (service().KstopServiceThread());
    // Taken while the thread is stopped, so whatever lies behind this index was sent by the new
    // one.
    const auto restartFrom = device.KgetDatagrams().size();
    service().KstartServiceThread();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! calvoriaSvcFramesOf (device, 0x800E, restartFrom).empty(); }, 10000));
    auto info = calvoriaSvcFramesOf (device, 0x800E, restartFrom).front();
    KCalvoriaCPUDeviceInfoMessage message;
    // Lays the received bytes under a message object, so the announced identity is read through
    // the same accessors that the service uses for a device's information.
    KTest::KlayOver (message, info);
    KCalvoriaDeviceID announced;
    ASSERT_TRUE (message.KgetDeviceInfo (&announced));
    EXPECT_EQ ("Console", announced.KgetDeviceName());
    EXPECT_EQ ("", announced.KgetPassword()) << "the console's password stays off the wire";

    // The servers are stopped before the thread, so the mode is seen to go off while the thread
    // still runs. The index below is taken after both, and three quiet periods must follow it.
    service().KstopUDPServers();
    EXPECT_FALSE (service().KisSystemDeviceMode());
    ASSERT_TRUE (service().KstopServiceThread());
    const auto stoppedAt = device.KgetDatagrams().size();
    juce::Thread::sleep (3 * periodMs);
    EXPECT_TRUE (calvoriaSvcFramesOf (device, 0x8000, stoppedAt).empty());
    // The heartbeat logs a line when it cannot be sent; none may have appeared over the whole run.
    EXPECT_EQ (0, log.KcountLines ("ksendSystemHeartBeat")) << log.KgetText();
}

// A heartbeat asked for without a UDP client is not sent, and says why.
TEST_F (CalvoriaServiceTest, AHeartBeatWithoutAClientIsRefusedWithItsLine)
{
    // The fixture started the clients, so they have to be stopped first to reach the refusal. The
    // line must appear exactly once for the one call.
    service().KstopClients();
    EXPECT_FALSE (service().ksendSystemHeartBeat());
    EXPECT_EQ (1, log.KcountLines ("KCalvoriaService->ksendSystemHeartBeat: UDP Client not available. Send Aborted!"));
}
