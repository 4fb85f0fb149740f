/*
 * Runs the process-wide KPembraService against a simulated device, and against frames handed
 * straight to its handlers, then compares the listener calls, the frames the device received and
 * the error log with what is expected. The PembraDiscovery fixture puts the service on a test
 * network, starts its TCP clients and UDP server, and registers a DiscoveryListener that turns
 * calls into lines of text. Much of the traffic is handled on other threads, so tests wait for a
 * line or a request to appear before they compare whole lists. Table-driven tests keep one running
 * service for their cases, so what a case leaves behind (events, log lines, connections) has to be
 * cleared before the next one starts.
 */
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KTCPProcessorKinds.h"
#include "net/KTCPServer.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

// A Pembra device seen from the console: its heartbeats, its information, its update
// connection with the values it pushes, the commands it takes, and what a peer may ask of a
// console that plays a device.

namespace
{
    constexpr const char* discoveryConsoleMAC = "00-1D-C1-99-99-01";
    using DiscoverySim = KTest::KPembraDeviceSimulator;

    // Goes from text to bytes to number. The fixture gives the console its ID by the same steps,
    // and expected event lines print the result in hex, where leading zeros are dropped.
    juce::uint64 discoveryIDOf (const juce::String& mac)
    {
        KMACBytes bytes {};
        KUtility::KconvertMACTextToBytes (mac, bytes.data());
        return KUtility::KconvertMACBytesToInt64 (bytes.data());
    }

    /** The information requests the device received. */
    int devInfoRequestsOf (const DiscoverySim& device)
    {
        // The list is held in a local so that begin and end belong to one container, whatever the
        // device receives meanwhile.
        const auto requests = device.KgetRequests();
        return (int) std::count_if (requests.begin(), requests.end(),
                                    [] (const std::string& r) { return DiscoverySim::KcommandWordOf (r) == "DevInfo"; });
    }

    /** Notes every listener call as one line of text, in order, from any thread. */
    class DiscoveryListener : public KPembraDeviceServiceListener,
                              public KPembraDSPServiceListener,
                              public KPembraControlCommandListener
    {
    public:
        // The three references are how a listener answers the service. The line is noted before
        // the answers are written, so a test woken by it may still run ahead of them; the answers
        // must stay as they are until the heartbeat has been dealt with.
        void KDeviceHeartBeatReceived (juce::uint64 id, bool& ignore, bool& unknown, bool& wanted) override
        {
            note ("heartbeat " + juce::String::toHexString ((juce::int64) id));
            ignore = answerIgnore;
            unknown = answerUnknown;
            wanted = answerWanted;
        }
        void KDeviceHeartBeatInfoReceived (juce::uint64, const juce::String& model, const juce::String& ip, const juce::String& gateway,
                                           const juce::String& subnet, bool dhcp) override
        {
            note ("heartbeat info " + model + " " + ip + " " + gateway + " " + subnet + " " + (dhcp ? "1" : "0"));
        }
        void KDeviceInfoRequestFailed (juce::uint64, const juce::String& ip, const juce::String&, const juce::String&, bool) override
        {
            note ("info failed " + ip);
        }
        void KDeviceStatusReceived (juce::uint64, juce::int32 status) override { note ("status " + juce::String (status)); }
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void KDeviceInfoReceived (juce::uint64 id, KPembraDeviceID* record, bool complete, bool requested) override
        {
            // One line carries every field, so a single string comparison checks them together.
            // Cards are counted from 0 here: index 2 is what the device sends as "/Dev/CardID/3"
            // and "/Dev/CardVersion/3". An empty field leaves two spaces in a row, and the
            // trailing words appear only when their flag is set.
            note ("info " + juce::String::toHexString ((juce::int64) id) + " " + record->KgetModelName() + " " + record->KgetDeviceName()
                  + " " + record->KgetVersion() + " " + record->KgetIPText() + " " + juce::String (record->KgetControlPort()) + " "
                  + juce::String (record->KgetUpdatePort()) + " " + record->KgetSerialNumber() + " card3=" + juce::String (record->KgetCardType (2))
                  + " version3=" + record->KgetInfoTextAt (2) + (complete ? " complete" : "") + (requested ? " requested" : ""));
        }
        void KDeviceUDPTestResponseReceived (juce::uint64 id) override { note ("udp test " + juce::String::toHexString ((juce::int64) id)); }
        void KDeviceUpdateReceived (juce::uint64) override { note ("update"); }
        void KDevicePortsReceived (juce::uint64, int control, int update) override
        {
            // A port the message did not name arrives as 0: a heartbeat with control port 19150
            // gives "ports 19150 0", a keep-alive reply with update port 19151 gives "ports 0
            // 19151".
            note ("ports " + juce::String (control) + " " + juce::String (update));
        }

        void KDSPPembraDataUpdated (juce::uint64, juce::uint64 key, const juce::String& value) override
        {
            note ("value " + juce::String::toHexString ((juce::int64) key) + "=" + value);
        }
        void KgetDeviceSubscriptionList (juce::uint64, juce::StringArray& targets) override { targets.addArray (subscriptions); }

        void KControlRequestReceived (int command, const juce::uint8* target, int targetLength, const juce::uint8*, int,
                                      KPembraMessage& reply) override
        {
            note ("request " + juce::String (command) + " " + juce::String::fromUTF8 ((const char*) target, targetLength));
            // Error number 0 is what turns the reply into "Ok". With the reply left untouched the
            // peer gets "Error /Int/Error:1", which is how a request nobody accepts is tested.
            if (acceptRequests)
                reply.KsetErrorNumber (0);
        }
        void KFileInfoRequested (const juce::uint8*, int, KPembraMessage&) override { note ("file info"); }
        void KFileUploadRequested (const juce::String& target, int number, const juce::uint8*, int, const juce::String& path,
                                   KPembraMessage&) override
        {
            note ("upload " + target + " " + juce::String (number) + " " + path);
        }
        void KFileDownloadRequested (const juce::String&, int, const juce::uint8*, int, const juce::String&, KPembraMessage&) override {}
        void KFileDeleteRequested (const juce::uint8*, int, KPembraMessage&) override {}
        void KResetRequested() override { note ("reset"); }
        void KEthernetSetupRequested (const juce::uint8* ip, const juce::uint8*, const juce::uint8*, bool dhcp, const juce::uint8*) override
        {
            note ("ethernet " + KUtility::KconvertIPBytesToText (ip) + (dhcp ? " dhcp" : ""));
        }
        // This text is also the beginning of the line for a removed connection, so code that looks
        // for created ones has to rule out "gone".
        void KUpdateConnectionCreated (juce::uint32 id) override { note ("update connection " + juce::String (id)); }
        void KUpdateConnectionRemoved (juce::uint32 id) override { note ("update connection gone " + juce::String (id)); }
        void KProjectGroupCleared() override { note ("group cleared"); }
        void KProjectGroupDevicesAdded (const juce::uint64* ids, int count) override
        {
            juce::String text ("group");
            for (int i = 0; i < count; ++i)
                text << " " << juce::String::toHexString ((juce::int64) ids[i]);
            note (text);
        }
        void KUpdateMessageReceived (juce::uint32 id, int command, const juce::uint8* target, int length, const juce::uint8*, int) override
        {
            note ("update message " + juce::String (id) + " " + juce::String (command) + " " + juce::String::fromUTF8 ((const char*) target, length));
        }

        juce::StringArray Kevents() const
        {
            // Returns a copy made under the lock, so callers may remove lines from their list
            // while other threads go on noting.
            const std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

        bool KwaitFor (const juce::String& event, int timeoutMs = 5000) const
        {
            // Matches a whole line, and one noted before the call counts as well. To wait for
            // something new, a test needs a line that has not occurred yet, which is why
            // successive heartbeats carry different status numbers.
            return KTest::KwaitUntil ([&] { return Kevents().contains (event); }, timeoutMs);
        }

        /** Forgets the calls and answers as at the start. */
        void Kreset()
        {
            // The lock covers the event list, which service threads may be adding to; the answers
            // are atomic and do not depend on it. A call still under way in the service can add
            // its line after this, so tests let things settle or stop the clients first.
            const std::lock_guard<std::mutex> lock (mutex);
            events.clear();
            answerIgnore = false;
            answerUnknown = answerWanted = true;
            acceptRequests = false;
            subscriptions.clear();
        }

        // Written by the test and read in calls that arrive on service threads, hence atomic. The
        // starting values describe a device that is not ignored, is unknown and whose information
        // is wanted, so a heartbeat leads on to an information request.
        std::atomic<bool> answerIgnore { false }, answerUnknown { true }, answerWanted { true }, acceptRequests { false };
        // Not atomic as the answers above are: a test fills it before it sends the heartbeat that
        // makes the service ask for the list.
        juce::StringArray subscriptions;

    private:
        void note (const juce::String& text)
        {
            // Takes the mutex itself, and a std::mutex cannot be locked twice by one thread, so it
            // must not be called from code that already holds it.
            const std::lock_guard<std::mutex> lock (mutex);
            events.add (text);
        }

        // Mutable so that the const readers Kevents and KwaitFor can lock it.
        mutable std::mutex mutex;
        juce::StringArray events;
    };

    /** The service started as the console starts it, on a test network, with the console's
        own record and a listener on every list. */
    class PembraDiscovery : public ::testing::Test
    {
    protected:
        // The former network context is read in the initialiser list, before the body replaces it,
        // so that the destructor can put it back.
        PembraDiscovery() : previous (service().KgetNetworkContext())
        {
            KMACBytes mac {};
            KUtility::KconvertMACTextToBytes (discoveryConsoleMAC, mac.data());
            // The console's identity must be complete before KstartUDPServer receives the record.
            // The MAC and the ID come from the same text, so "not from myself" and "addressed to
            // me" are judged against one value.
            console.KsetMAC (mac);
            console.KsetDeviceID (discoveryIDOf (discoveryConsoleMAC));
            KUtility::KgetSystemSettings().localIPAddresses = {};

            // The context goes in before anything is started, so that the clients and the UDP
            // server come up with the test network's ports and not with the former ones.
            service().KsetNetworkContext (network.KgetContext());
            service().KstartTCPClients();
            juce::Array<int> failed;
            // The result is kept in a member because a gtest ASSERT cannot be used in a
            // constructor. Tests that need the UDP server begin by asserting it.
            started = service().KstartUDPServer (&console, failed);
            service().KaddDeviceServiceListener (&listener);
            service().KaddDSPServiceListener (&listener);
            service().KaddControlCommandListener (&listener);
        }

        ~PembraDiscovery() override
        {
            // The service outlives the fixture, so the order matters. Traffic is stopped and a
            // pending reset dropped first, then the listener is taken off all three lists before
            // it is destroyed, and the former context returns last, when nothing runs on the test
            // network any more.
            service().KstopUDPServer();
            service().KstopTCPClients();
            service().KclearDelayedReset();
            service().KremoveDeviceServiceListener (&listener);
            service().KremoveDSPServiceListener (&listener);
            service().KremoveControlCommandListener (&listener);
            service().KsetNetworkContext (previous);
        }

        static KPembraService& service() { return KPembraService::KgetInstance(); }
        // A reference to the test network's own settings. A test that changes a value for the
        // service hands the context over again with KsetNetworkContext afterwards.
        KNetworkSettings& net() { return network.KgetContext().settings; }

        std::unique_ptr<DiscoverySim> makeDevice (DiscoverySim::Identity identity = {})
        {
            // The simulator is given the console's address and discovery port, which is where its
            // heartbeats go. The caller owns the device, so one made inside a loop is gone at the
            // end of that case.
            return std::make_unique<DiscoverySim> ("127.0.0.1", net().textProtocolDiscoveryPort, std::move (identity));
        }

        /** Hands a frame to the service as the command connection of the device would. */
        void fromControlConnection (const DiscoverySim& device, const std::string& frame, int port = 19150)
        {
            // Calls the handler on the test's own thread, without a socket. The port says which
            // connection the frame belongs to: 19150 is the command connection and 19151 the
            // update connection, and a keep-alive reply is taken only from the first.
            juce::MemoryBlock block (frame.data(), frame.size());
            service().KpembraMessageHandler (discoveryIDOf (device.KgetIdentity().mac), device.KgetAddress(), port, block, (int) frame.size());
        }

        // Declared first, so it is constructed before the other members and destroyed after them,
        // when the fixture has finished with the process-wide state.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KServiceTestNetwork network;
        std::unique_ptr<KTest::KLogCapture> logCapture = std::make_unique<KTest::KLogCapture> (K_LOG_ERROR);
        // The reference is good only until the next clearLog, which destroys the capture behind
        // it, so tests call this afresh each time.
        KTest::KLogCapture& log() { return *logCapture; }
        void clearLog()
        {
            // Ends the old capture before the new one is made. Assignment alone would construct
            // the new capture while the old one still existed.
            logCapture.reset();
            logCapture = std::make_unique<KTest::KLogCapture> (K_LOG_ERROR);
        }
        const KNetworkContext previous;
        KDeviceID console;
        DiscoveryListener listener;
        bool started = false;
    };
}

// One heartbeat has to set off the whole chain: the heartbeat calls, the control port, one DevInfo
// request, the information and one update connection. The two cases differ only in the
// subscription list, which decides the frame that opens the update connection.
TEST_F (PembraDiscovery, AHeartBeatBringsTheInformationAndOpensTheUpdateConnection)
{
    struct Case
    {
        const char* what;
        juce::StringArray subscriptions;
        std::vector<std::string> updatePortFrames;
    };
    // Each subscribed target becomes a segment with an empty value, and all of them share one
    // frame: two targets give "/Dsp/Gain/1:;/Dsp/Mute/2:" after the word Subscribe.
    const Case cases[] = {
        { "no subscriptions: one bare keep-alive", {}, { "\x1bKeepAlive \r" } },
        { "subscriptions: one Subscribe of every target", { "/Dsp/Gain/1", "/Dsp/Mute/2" }, { "\x1bSubscribe /Dsp/Gain/1:;/Dsp/Mute/2:\r" } },
    };

    ASSERT_TRUE (started);
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        listener.subscriptions = c.subscriptions;
        DiscoverySim::Identity identity;
        // A MAC of its own gives each case a new device ID, so nothing the service holds for the
        // previous device applies. The counter fills the last hex digit ("...-01", "...-02"),
        // which leaves room for nine cases.
        identity.mac = "00-1D-C1-00-00-0" + juce::String (++n);
        // Card 3 has to come back at index 2 of the record. The entry for card 25 does not show in
        // the event line, which prints card 3 alone.
        identity.extraInfo = { { "/Dev/SerialNumber", "SN-77" }, { "/Dev/CardID/3", "7" }, { "/Dev/CardVersion/3", "v3.1" },
                               { "/Dev/CardID/25", "9" } };
        auto device = makeDevice (identity);
        ASSERT_TRUE (device->KisRunning());

        // The connection's own keep-alives aside (its first goes at once, so it may come before
        // or after what the service sends), the service sent what opens it.
        const auto onUpdatePort = [&]
        {
            // Keep-alives count only if nothing else was sent, and then as one. A log of
            // keep-alive, Subscribe, keep-alive becomes just Subscribe; two keep-alives become a
            // single one. The result therefore does not depend on how many were sent while the
            // test was looking.
            std::vector<std::string> frames;
            bool keptAlive = false;
            for (const auto& request : device->KgetUpdatePortRequests())
            {
                if (request == "\x1bKeepAlive \r")
                    keptAlive = true;
                else
                    frames.push_back (request);
            }
            if (frames.empty() && keptAlive)
                frames.push_back ("\x1bKeepAlive \r");
            return frames;
        };

        ASSERT_TRUE (device->KsendHeartBeat());
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return onUpdatePort() == c.updatePortFrames; }));
        // The heartbeat's status is reported after its information request has ended, so this wait
        // also gives the request time to finish.
        ASSERT_TRUE (listener.KwaitFor ("status 0"));

        const auto id = juce::String::toHexString ((juce::int64) discoveryIDOf (identity.mac));
        const auto ip = device->KgetAddress();
        const auto info = "info " + id + " PX-8 Simulated processor 1.2.3 " + ip + " 19150 19151 SN-77 card3=7 version3=v3.1 complete";
        ASSERT_TRUE (listener.KwaitFor (info));

        // Statuses come from the heartbeat and from keep-alive replies, and the update port
        // with the replies, which run on their own threads: only their value is pinned, not
        // their place. The heartbeat's control port is named before the information is asked.
        auto events = listener.Kevents();
        events.removeString ("status 0");
        events.removeString ("ports 0 19151");
        // With the two unordered lines removed, the rest comes from handling one heartbeat and has
        // a fixed order. The subnet and gateway are the device's defaults, since its heartbeat
        // goes out unchanged.
        EXPECT_EQ ((juce::StringArray { "heartbeat " + id, "heartbeat info PX-8 " + ip + " 0.0.0.0 255.255.255.255 0", "ports 19150 0", info }),
                   events);

        int devInfoRequests = 0;
        for (const auto& request : device->KgetRequests())
            if (DiscoverySim::KcommandWordOf (request) == "DevInfo")
            {
                ++devInfoRequests;
                // The device must be told who is asking: the request carries the MAC of the
                // console record that the fixture passed to KstartUDPServer.
                EXPECT_NE (std::string::npos, request.find (std::string ("/Int/SrcMac:") + discoveryConsoleMAC));
            }
        EXPECT_EQ (1, devInfoRequests);

        EXPECT_EQ (c.updatePortFrames, onUpdatePort());
        EXPECT_EQ (1, device->KgetUpdateConnectionCount());

        // Opened once: a second try sends nothing.
        EXPECT_FALSE (service().kcheckAndCreateUpdateTCPConnection (discoveryIDOf (identity.mac), ip, 19151));
        EXPECT_EQ (c.updatePortFrames, onUpdatePort());
        EXPECT_EQ (1, device->KgetUpdateConnectionCount());

        // Connections are ended before the log and the events are cleared, so that keep-alive
        // traffic with this device does not count towards the next case, whose device is a new
        // one.
        listener.subscriptions = {};
        service().KstopTCPClients();
        service().KstartTCPClients();
        clearLog();
        listener.Kreset();
    }
}

// That nothing happens cannot be waited for, so each refused datagram is followed by a proper
// heartbeat. If that heartbeat's line is the only event, the refused one caused no listener call.
TEST_F (PembraDiscovery, HeartBeatsNotFromAnotherDeviceOrNotForTheConsoleAreIgnored)
{
    ASSERT_TRUE (started);
    auto device = makeDevice();
    ASSERT_TRUE (device->KisRunning());
    const std::string mac = device->KgetIdentity().mac.toStdString();
    const std::string ip = device->KgetAddress().toStdString();

    // Builds a heartbeat in which the tests can spoil one field at a time. An all-zero destination
    // is accepted as meant for every console.
    const auto beat = [&] (const std::string& src, const std::string& dest, const std::string& port, const std::string& address)
    {
        return DiscoverySim::KbuildFrame ("HeartBeat", { { "/Int/SrcMac", src }, { "/Int/DestMac", dest }, { "/Sys/CtrlPort", port },
                                                         { "/Sys/Status", "5" }, { "/Sys/Ip", address } }, true);
    };

    struct Case { const char* what; std::string frame; const char* logLine; };
    // The first six rows are heartbeats that must be dropped without an error line. The last two
    // are not heartbeats and must leave one; the 7 in the expected text is the number of the Get
    // command.
    const Case cases[] = {
        { "the console's own MAC", beat (discoveryConsoleMAC, "00-00-00-00-00-00", "19150", ip), nullptr },
        { "addressed to another console", beat (mac, "00-1D-C1-55-55-55", "19150", ip), nullptr },
        { "no destination", DiscoverySim::KbuildFrame ("HeartBeat", { { "/Int/SrcMac", mac }, { "/Sys/CtrlPort", "19150" }, { "/Sys/Ip", ip } }, true), nullptr },
        { "no valid source MAC", beat ("00-1D-C1", "00-00-00-00-00-00", "19150", ip), nullptr },
        { "control port 0", beat (mac, "00-00-00-00-00-00", "0", ip), nullptr },
        { "no IP", beat (mac, "00-00-00-00-00-00", "19150", ""), nullptr },
        { "an unknown word", "\x1bGarbage /a:1\r", "KPembraService->KudpMessageHandler: Invalid command. Skipping message" },
        { "a command the port does not take", DiscoverySim::KbuildFrame ("Get", { { "/Sys/Ip", "" } }, false),
          "KPembraService->KudpMessageHandler: Unexpected Message Command for UDP:7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearLog();
        ASSERT_TRUE (device->KsendToConsole (c.frame));

        // The next proper datagram is still handled: its heartbeat is the first call.
        listener.answerIgnore = true;
        ASSERT_TRUE (device->KsendHeartBeat());
        ASSERT_TRUE (listener.KwaitFor ("heartbeat " + juce::String::toHexString ((juce::int64) discoveryIDOf (mac))));
        EXPECT_EQ (1, listener.Kevents().size()) << listener.Kevents().joinIntoString (" | ");
        EXPECT_TRUE (device->KgetRequests().empty()) << "ignored: no status, no information request";
        if (c.logLine != nullptr)
        {
            // Datagrams may be handled on more than one thread, so the refused one can still be
            // logging after the heartbeat that followed it was reported.
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return log().Kcontains (c.logLine); })) << log().KgetText();
        }
        else
            EXPECT_TRUE (log().KgetMessages().isEmpty()) << log().KgetText();

        // A heartbeat may reach the console more than once and be handled on another thread:
        // let every copy of this case's be handled before the listener answers afresh.
        for (auto seen = listener.Kevents().size(); KTest::KwaitUntil ([&] { return listener.Kevents().size() != seen; }, 300);
             seen = listener.Kevents().size())
        {
        }
        // This also sets answerIgnore back to false. A late copy of the heartbeat handled after it
        // would go on to request the information, and since one device serves all the cases, that
        // request would fail the check for an empty list in the next one.
        listener.Kreset();
    }
}

// The heartbeat is valid but names control port 1, where the simulated device does not listen, so
// the service cannot connect to ask for the information. The status must still be reported.
TEST_F (PembraDiscovery, AnInformationRequestThatFindsNoDeviceIsReportedWithTheStatus)
{
    ASSERT_TRUE (started);
    auto device = makeDevice();
    const std::string ip = device->KgetAddress().toStdString();
    const auto beat = DiscoverySim::KbuildFrame ("HeartBeat", { { "/Int/SrcMac", device->KgetIdentity().mac.toStdString() },
                                                                { "/Int/DestMac", "00-00-00-00-00-00" }, { "/Sys/CtrlPort", "1" },
                                                                { "/Sys/Status", "3" }, { "/Sys/Ip", ip } }, true);
    ASSERT_TRUE (device->KsendToConsole (beat));
    ASSERT_TRUE (listener.KwaitFor ("status 3"));

    // The port the heartbeat named is the device's even though its information never came.
    const auto events = listener.Kevents();
    // The five are the heartbeat, its information, the port, the failure and the status, in that
    // order. The status is last, so once it has been seen the others are there too.
    ASSERT_EQ (5, events.size()) << events.joinIntoString (" | ");
    EXPECT_EQ ("ports 1 0", events[2]);
    EXPECT_EQ ("info failed " + device->KgetAddress(), events[3]);
    EXPECT_EQ ("status 3", events[4]);
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return log().Kcontains ("KPembraService->KudpMessageHandler: Error processing heartbeat message"); }));
    // Checked without waiting, so it relies on this line being logged no later than the one
    // awaited above.
    EXPECT_TRUE (log().Kcontains ("KPembraService::khandleHeartBeatMessage: Error getting device info from device"));
}

// A device whose information request told nothing keeps its command connection (its
// keep-alives answer), which alone would stop every later request: it is asked again at its
// next heartbeat that wants the information, on that connection, until it tells it; then, as
// every device that told it, no more while the connection lives.
TEST_F (PembraDiscovery, AnInformationRequestThatToldNothingIsAskedAgainUntilTheDeviceTellsIt)
{
    struct Case
    {
        const char* what;
        std::string answer;
    };
    const Case cases[] = {
        { "answered \"Error\"", DiscoverySim::KbuildFrame ("Error", { { "/Int/Error", "2" } }, false) },
        { "answered busy twice", DiscoverySim::KbuildFrame ("Error", { { "/Int/Error", "10" } }, false) },
        { "a frame without a known command word", "\x1bGarbage /Dev/Name:a\r" },
        { "an \"Ok\" that does not parse", "\x1bOk <1/Dev/Name:a\r" },
    };

    ASSERT_TRUE (started);
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DiscoverySim::Identity identity;
        // Devices here end in "41", "42" and so on. Each case needs an ID without a connection or
        // an earlier answer, because its first step counts requests from zero.
        identity.mac = "00-1D-C1-00-00-4" + juce::String (++n);
        auto device = makeDevice (identity);
        ASSERT_TRUE (device->KisRunning());
        // A busy answer is asked once more after a pause, and the second answer counts.
        const bool busy = c.answer.find ("/Int/Error:10") != std::string::npos;
        device->KqueueDeviceInfoAnswers (busy ? std::vector<std::string> { c.answer, c.answer } : std::vector<std::string> { c.answer });


        // Each heartbeat reports a status of its own, which comes after its information request.
        struct Step
        {
            const char* what;
            bool unknown;
            int devInfoRequests;
            bool failed;
            bool told;
        };
        // The request counts are running totals. A busy device goes 2, 2, 3, 3 and the others 1,
        // 1, 2, 2: the first step uses up the queued answers, the second asks nothing and so
        // reports no failure, the third gets the normal answer, and the fourth shows that this
        // ends the asking.
        const Step steps[] = {
            { "the first heartbeat asks", true, busy ? 2 : 1, true, false },
            { "a device without a proxy is not asked on the held connection", true, busy ? 2 : 1, false, false },
            { "a known device is asked again and tells", false, busy ? 3 : 2, false, true },
            { "then it is not asked any more", false, busy ? 3 : 2, false, false },
        };
        const auto id = juce::String::toHexString ((juce::int64) discoveryIDOf (identity.mac));
        // The two spaces before "card3" are the empty serial number, as this device is given no
        // extra information. Card 3 is then type 0 with an empty version.
        const auto info = "info " + id + " PX-8 Simulated processor 1.2.3 " + device->KgetAddress() + " 19150 19151  card3=0 version3= complete";
        int status = 20;
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.what);
            // The calls of this step only; the listener is not reset while keep-alives ask it.
            const int before = listener.Kevents().size();
            listener.answerUnknown = step.unknown;
            // The steps use statuses 21 to 24. As each number is new, the wait cannot be met by a
            // line from an earlier step.
            ASSERT_TRUE (device->KsendHeartBeat (++status));
            ASSERT_TRUE (listener.KwaitFor ("status " + juce::String (status)));

            EXPECT_EQ (step.devInfoRequests, devInfoRequestsOf (*device));
            auto events = listener.Kevents();
            events.removeRange (0, before);
            EXPECT_EQ (step.failed, events.contains ("info failed " + device->KgetAddress())) << events.joinIntoString (" | ");
            EXPECT_EQ (step.told, events.contains (info)) << events.joinIntoString (" | ");
        }

        service().KstopTCPClients();
        service().KstartTCPClients();
        listener.Kreset();
    }
}

// The same for an information request of the console's own (after a rename, for one) that
// the device answers "Error": its next heartbeat that wants the information asks again.
TEST_F (PembraDiscovery, ARequestedInformationThatToldNothingIsAskedAgainAtTheNextHeartbeat)
{
    ASSERT_TRUE (started);
    auto device = makeDevice();
    ASSERT_TRUE (device->KisRunning());
    const auto heartBeat = [&] (int status)
    {
        return device->KsendHeartBeat (status) && listener.KwaitFor ("status " + juce::String (status));
    };

    ASSERT_TRUE (heartBeat (31));
    ASSERT_EQ (1, devInfoRequestsOf (*device));

    // A record built by hand with the ID, the address and the control port of the device. The ID
    // is the same as the heartbeat's, so the request concerns the device that already has a
    // command connection.
    KPembraDeviceID record;
    record.KsetDeviceID (discoveryIDOf (device->KgetIdentity().mac));
    KIPv4Bytes ip {};
    KUtility::KconvertIPTextToBytes (device->KgetAddress(), ip.data());
    record.KsetIPAddress (ip);
    record.KsetControlPort ((juce::uint32) device->KgetIdentity().controlPort);
    device->KqueueDeviceInfoAnswers ({ DiscoverySim::KbuildFrame ("Error", { { "/Int/Error", "2" } }, false) });
    EXPECT_FALSE (service().KsendDeviceInfoRequest (&record));
    EXPECT_EQ (2, devInfoRequestsOf (*device));

    // A known device whose information is due.
    listener.answerUnknown = false;
    ASSERT_TRUE (heartBeat (32));
    EXPECT_EQ (3, devInfoRequestsOf (*device)) << "asked again on the held connection";
    ASSERT_TRUE (heartBeat (33));
    EXPECT_EQ (3, devInfoRequestsOf (*device)) << "told: not asked any more";
}

// The segments of a reply are acted on in the order they were sent, so the cases keep them in a
// vector of pairs. One device identity serves all of them; what changes is the order, the status
// bits, missing data and the port the frame comes from.
TEST_F (PembraDiscovery, KeepAliveRepliesReportTheStatusAndOpenTheUpdateConnection)
{
    ASSERT_TRUE (started);
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> segments;
        int port;
        juce::StringArray events;
        int updateConnections;
        const char* logLine;
    };
    // The update port is named before the connection opens on it.
    const Case cases[] = {
        { "status and update port", { { "/Sys/UpdatePort", "19151" }, { "/Sys/Status", "4" } }, 19150, { "ports 0 19151", "status 4" }, 1,
          nullptr },
        { "bit 0x20: no update connection", { { "/Sys/UpdatePort", "19151" }, { "/Sys/Status", "36" } }, 19150, { "status 36" }, 0, nullptr },
        { "status before the port tries port 0", { { "/Sys/Status", "4" }, { "/Sys/UpdatePort", "19151" } }, 19150, { "status 4" }, 0,
          "KPembraService::kcheckAndCreateUpdateTCPConnection: Error connectin update TCP connection" },
        { "status without data is not reported", { { "/Sys/UpdatePort", "19151" }, { "/Sys/Status", "" } }, 19150, { "ports 0 19151" }, 1,
          nullptr },
        { "from another port: dropped", { { "/Sys/UpdatePort", "19151" }, { "/Sys/Status", "4" } }, 19151, {}, 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto device = makeDevice();
        clearLog();
        fromControlConnection (*device, DiscoverySim::KbuildFrame ("KeepAlive", c.segments, false), c.port);

        // Compared without a wait: the handler ran on this thread, and its listener calls are
        // expected to be done when it returns.
        EXPECT_EQ (c.events, listener.Kevents());
        if (c.updateConnections > 0)
        {
            // The device accepts connections on its own side, so its count is read only after a
            // first request has arrived there.
            EXPECT_TRUE (device->KwaitForUpdatePortRequests (1));
        }
        EXPECT_EQ (c.updateConnections, device->KgetUpdateConnectionCount());
        if (c.logLine != nullptr)
        {
            // Datagrams may be handled on more than one thread, so the refused one can still be
            // logging after the heartbeat that followed it was reported.
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return log().Kcontains (c.logLine); })) << log().KgetText();
        }
        listener.Kreset();
        // The next case uses the same device ID, and a device that has its update connection does
        // not get a second one. Restarting the clients lets the next case open it anew.
        service().KstopTCPClients();
        service().KstartTCPClients();
    }
}

TEST_F (PembraDiscovery, UpdatesReachTheListenersOnceWithTheirValuesInOrder)
{
    ASSERT_TRUE (started);
    auto device = makeDevice();
    // Three targets in one frame must give one "update" line followed by three values. The last
    // has nothing after its colon and has to arrive as empty text, not be left out.
    device->KqueueUpdate ("\x1bUpdate /Dsp/Gain/1:-12;/Dsp/Mute/2:1;/Dsp/Name/3:\r");
    // The byte 0xE9 is not valid UTF-8 here. It must reach the listener as the character U+00E9,
    // so the text is read one byte per character.
    device->KqueueUpdate (DiscoverySim::KbuildFrame ("UpdateStr", { { "/Dev/Name", "Caf\xe9" } }, true));

    // The keep-alive opens the update connection; the device pushes once it hears from it.
    fromControlConnection (*device, DiscoverySim::KbuildFrame ("KeepAlive", { { "/Sys/UpdatePort", "19151" }, { "/Sys/Status", "1" } }, false));
    // Eight lines are due: the port, the status, two "update" lines and four values.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.Kevents().size() >= 8; }));

    const auto key = [] (const char* target)
    {
        juce::uint64 h = 0;
        // Works out the key that the service passes for a target, apart from the service's own
        // code: each byte is added to 101 times the sum so far, and overflow wraps as unsigned
        // arithmetic does. "/D" gives 47 * 101 + 68 = 4815, hex 12cf.
        for (auto* p = target; *p != 0; ++p)
            h = h * 101 + (juce::uint8) *p;
        return juce::String::toHexString ((juce::int64) h);
    };
    // The status comes from the datagram's thread and the updates from the update connection's,
    // so only the updates have an order between them, after the update port that opened it.
    auto events = listener.Kevents();
    EXPECT_EQ (1, (int) std::count (events.begin(), events.end(), juce::String ("status 1"))) << events.joinIntoString (", ");
    events.removeString ("status 1");
    EXPECT_EQ ((juce::StringArray { "ports 0 19151", "update", "value " + key ("/Dsp/Gain/1") + "=-12", "value " + key ("/Dsp/Mute/2") + "=1",
                                    "value " + key ("/Dsp/Name/3") + "=", "update",
                                    "value " + key ("/Dev/Name") + "=Caf" + juce::String::charToString ((juce::juce_wchar) 0xe9) }),
               events);

    // Frames that are not updates are dropped with a line; the next one is handled.
    clearLog();
    // "Ok" is a known command that does not belong on the update port, so its line names command
    // 1. At least one of the other two must give the line for an invalid command.
    for (const std::string& bad : { std::string ("\x1bOk \r"), std::string ("no frame"), std::string ("\x1bUpdate") })
        fromControlConnection (*device, bad, 19151);
    EXPECT_TRUE (log().Kcontains ("KPembraService->KpembraMessageHandler: Error Invalid message command detected. Command:1"));
    EXPECT_TRUE (log().Kcontains ("KPembraService->KpembraMessageHandler: Invalid command. Skipping message"));
}

TEST_F (PembraDiscovery, CommandsOfEveryKindReachTheDeviceAndSucceedOnlyOnOk)
{
    // No case here waits for a reply that does not come, so a generous budget costs nothing; a
    // reply late on a loaded machine would otherwise be read as the next request's answer.
    // The keep-alives share the command connection: one whose answer came late would close it
    // under a command about to be sent, and that command would fail.
    service().KstopTCPClients();
    // The settings are changed while the clients are stopped and handed over before they start
    // again, so that no connection runs with the short waits.
    net().replyBudgetMs = 10000;
    net().keepAliveReplyWaitMs = 10000;
    service().KsetNetworkContext (network.KgetContext());
    service().KstartTCPClients();

    KTest::KPembraCommandRecorder recorder;
    auto& device = recorder.Kdevice();
    auto record = recorder.KmakeRecord();
    auto& s = service();
    // The payload contains 0x1B and 0x0D, the bytes that begin and end a frame, so a binary
    // message must not be cut at either of them.
    const juce::uint8 bytes[] = { 0x01, 0x1B, 0x0D, 0x41 };

    struct Case
    {
        const char* what;
        std::function<bool()> send;
        // Says whether the sender reads the reply. Only then can an "Error" answer make the call
        // fail.
        bool waits;
    };
    const Case cases[] = {
        { "numeric Set", [&] { return s.KsendTCPCommand (record.get(), "/Dev/Mute", "1"); }, true },
        { "numeric Set, no reply", [&] { return s.KsendTCPCommandNoReply (record.get(), "/Dev/Mute", "0"); }, false },
        { "text SetStr", [&] { return s.KsendTCPStringCommand (record.get(), KPembraMessage::kCommandSetStr, "/Dev/Name", "Stage"); }, true },
        { "text Run, no reply", [&] { return s.KsendTCPStringCommandNoReply (record.get(), KPembraMessage::kCommandRun, "/Int/TcpTest", "1"); }, false },
        { "binary Upload", [&] { return s.KsendTCPBinaryCommand (record.get(), KPembraMessage::kCommandUpload, "/Dev/File", bytes, 4); }, true },
        { "binary Upload, no reply", [&] { return s.KsendTCPBinaryCommandNoReply (record.get(), "/Dev/File", bytes, 4); }, false },
        { "multi-segment SetStr", [&] { return s.KsendTCPMultiSegmentStringCommand (record.get(), { "/A", "/B", "/C" }, { "1", "2" }); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Commands sent without waiting get no answer, so that none is left for the next request.
        for (const auto answer : { DiscoverySim::CommandAnswer::ok, DiscoverySim::CommandAnswer::error })
        {
            // The frame count before the call lets the wait below ask for exactly one more, so an
            // unexpected repeat does not pass as the next command.
            const auto before = recorder.Kframes().size();
            device.KsetCommandAnswer (c.waits ? answer : DiscoverySim::CommandAnswer::none);
            clearLog();
            const bool sent = c.send();
            // A sender that does not wait succeeds in both rounds; one that waits succeeds only in
            // the round answered "Ok". The log must agree, with a line for a failed send and none
            // for a good one.
            EXPECT_EQ (! c.waits || answer == DiscoverySim::CommandAnswer::ok, sent);
            ASSERT_TRUE (KTest::KwaitUntil ([&] { return recorder.Kframes().size() == before + 1; }, 60000));
            EXPECT_EQ (sent, ! log().Kcontains ("Error sending message")) << log().KgetText();
        }
    }

    std::vector<std::string> frames;
    for (const auto& request : device.KgetRequests())
        if (DiscoverySim::KcommandWordOf (request) != "KeepAlive")
            frames.push_back (request);
    // Seven kinds of command sent twice make 14 frames, so the even indexes below are the first of
    // each pair. Keep-alives are filtered out because they arrive on the same connection.
    ASSERT_EQ (14u, frames.size());
    EXPECT_EQ ("\x1bSet /Dev/Mute:1\r", frames[0]);
    EXPECT_EQ ("\x1bSet /Dev/Mute:0\r", frames[2]);
    // Text values are sent with a closing zero byte, numeric ones are not. The length is given
    // because a std::string made from the literal alone would stop at that zero: 1 + 6 + 1 + 9 + 1
    // + 5 + 1 + 1 = 25.
    EXPECT_EQ (std::string ("\x1bSetStr /Dev/Name:Stage\0\r", 25), frames[4]);
    EXPECT_EQ (std::string ("\x1bRun /Int/TcpTest:1\0\r", 21), frames[6]);
    EXPECT_EQ ("Upload", DiscoverySim::KcommandWordOf (frames[8]));
    EXPECT_EQ ("Upload", DiscoverySim::KcommandWordOf (frames[10]));
    // Three targets but two values were passed, so "/C" has no partner and is not sent.
    EXPECT_EQ (std::string ("\x1bSetStr /A:1\0;/B:2\0\r", 20), frames[12]) << "pairs while both lists have one";

    // A busy device is asked once more and its second answer counts.
    device.KsetCommandAnswer (DiscoverySim::CommandAnswer::ok);
    device.KsetBusyAnswers (1);
    EXPECT_TRUE (s.KsendTCPCommand (record.get(), "/Dev/Mute", "1"));
    // The 14 frames from the table plus two for this command, the busy one and its repeat.
    EXPECT_EQ (16u, recorder.Kframes().size());

    // 256 pairs wrap the one-byte segment count: refused before any traffic.
    juce::StringArray targets, values;
    for (int i = 0; i < 256; ++i)
    {
        targets.add ("/T/" + juce::String (i));
        values.add (juce::String (i));
    }
    clearLog();
    EXPECT_FALSE (s.KsendTCPMultiSegmentStringCommand (record.get(), targets, values));
    EXPECT_TRUE (log().Kcontains ("KPembraService->KsendTCPMultiSegmentStringCommand: Error sending message"));
    // Leaves 255 targets, the most a one-byte count can hold. The list of values keeps its 256
    // entries, which does no harm because pairs stop at the shorter list.
    targets.remove (255);
    EXPECT_TRUE (s.KsendTCPMultiSegmentStringCommand (record.get(), targets, values));
    EXPECT_EQ (17u, recorder.Kframes().size());

    // Another family's record: its "Null device" line for every sender, no traffic.
    KDeviceID other;
    // A plain KDeviceID, not the Pembra record type. It has an ID, so the refusal is about the
    // kind of record and not about an empty one.
    other.KsetDeviceID (1);
    clearLog();
    // One sender of each sort is enough to reach both log lines, since the two sorts end in
    // different functions.
    EXPECT_FALSE (s.KsendTCPCommandNoReply (&other, "/Dev/Mute", "1"));
    EXPECT_FALSE (s.KsendTCPBinaryCommand (&other, KPembraMessage::kCommandUpload, "/Dev/File", bytes, 4));
    EXPECT_TRUE (log().Kcontains ("KPembraService::ktcpSendControlCommandNoReply: Null device to send to! Operation aborted!"));
    EXPECT_TRUE (log().Kcontains ("KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!"));
    EXPECT_FALSE (KTest::KwaitUntil ([&] { return recorder.Kframes().size() > 17u; }, 100));
}

// Sends the other datagrams a console takes, one after another, and keeps the whole event list to
// the end, so that a call which should not have happened shows up in the final comparison.
TEST_F (PembraDiscovery, DatagramsAddressedToTheConsole)
{
    ASSERT_TRUE (started);
    auto device = makeDevice();
    const std::string mac = device->KgetIdentity().mac.toStdString();

    // A UDP test answer reaches the device listeners.
    ASSERT_TRUE (device->KsendToConsole (device->KudpTestResponseFrame (discoveryConsoleMAC)));
    ASSERT_TRUE (listener.KwaitFor ("udp test " + juce::String::toHexString ((juce::int64) discoveryIDOf (mac))));

    // Ethernet setup: absent DHCP counts as on.
    ASSERT_TRUE (device->KsendToConsole (DiscoverySim::KbuildFrame ("SetEthernet", { { "/Int/SrcMac", mac }, { "/Int/DestMac", discoveryConsoleMAC },
                                                                                   { "/Sys/Ip", "10.0.0.9" } }, true)));
    ASSERT_TRUE (listener.KwaitFor ("ethernet 10.0.0.9 dhcp"));

    // A reset meant for another console is refused; the first proper one counts, a second is silent.
    const auto reset = [&] (const std::string& dest)
    { return DiscoverySim::KbuildFrame ("Reset", { { "/Int/SrcMac", mac }, { "/Int/DestMac", dest } }, true); };
    ASSERT_TRUE (device->KsendToConsole (reset ("00-1D-C1-55-55-55")));
    // The refusal is awaited before a proper reset follows, so the two cannot be mixed up.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return log().Kcontains ("KPembraService->KudpMessageHandler: Error processing UDP device reset message"); }));
    ASSERT_TRUE (device->KsendToConsole (reset ("00-00-00-00-00-00")));
    ASSERT_TRUE (listener.KwaitFor ("reset"));
    ASSERT_TRUE (device->KsendToConsole (reset (discoveryConsoleMAC)));
    // The second reset gives no event to wait for, so a UDP test answer is sent behind it as a
    // marker. When the fourth line has come, a second "reset" would have to show in the list.
    ASSERT_TRUE (device->KsendToConsole (device->KudpTestResponseFrame (discoveryConsoleMAC)));
    const auto udpTest = "udp test " + juce::String::toHexString ((juce::int64) discoveryIDOf (mac));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.Kevents().size() == 4; }));
    EXPECT_EQ ((juce::StringArray { udpTest, "ethernet 10.0.0.9 dhcp", "reset", udpTest }), listener.Kevents());
}

namespace
{
    /** A server-mode request and the reply the console gives. */
    std::string discoveryRequest (KPembraService& service, int connectionID, const std::string& frame)
    {
        juce::MemoryBlock data (frame.data(), frame.size()), reply;
        int replySize = -1;
        juce::uint8 result = 0;
        service.KtcpMessageHandler (connectionID, data, (int) frame.size(), reply, replySize, result);
        return std::string (static_cast<const char*> (reply.getData()), (size_t) juce::jmax (0, replySize));
    }
}

TEST_F (PembraDiscovery, ServerModeAnswersThePeersRequests)
{
    ASSERT_TRUE (started);
    auto& s = service();
    const auto frame = [] (const char* word, std::vector<std::pair<std::string, std::string>> segments, bool text)
    { return DiscoverySim::KbuildFrame (word, segments, text); };

    // Packs each ID into eight bytes, highest first, so 0x0011223344AA becomes 00 00 00 11 22 33
    // 44 AA. The four IDs are a device, the console itself, the same device again and a second
    // device.
    std::string groupIDs;
    for (const juce::uint64 id : { 0x0011223344AAull, discoveryIDOf (discoveryConsoleMAC), 0x0011223344AAull, 0x0011223344BBull })
        for (int b = 7; b >= 0; --b)
            groupIDs += (char) ((id >> (8 * b)) & 0xFF);

    struct Case
    {
        const char* what;
        int connection;
        std::string request;
        std::string reply;
        juce::StringArray events;
        bool accept;
    };
    // "Error" stands in a literal of its own because E is a hex digit and would otherwise be read
    // as part of the \x1b escape. In the expected events 9 is the number of Set and 11 that of
    // Subscribe. Error 1 answers a request that failed or does not parse, error 2 a command that
    // is not expected here; text that is no frame gets no reply at all.
    const Case cases[] = {
        { "keep-alive", -1, "\x1bKeepAlive \r", "\x1bKeepAlive /Sys/UpdatePort:19151;/Sys/Status:0\r", {}, false },
        { "request nobody accepts", -1, frame ("Set", { { "/Dev/Mute", "1" } }, false), "\x1b" "Error /Int/Error:1\r", { "request 9 /Dev/Mute" }, false },
        { "request accepted", -1, frame ("Set", { { "/Dev/Mute", "1" } }, false), "\x1bOk \r", { "request 9 /Dev/Mute" }, true },
        { "TCP test alone", -1, frame ("Get", { { "/Int/TcpTest", "" } }, false), "\x1bOk \r", {}, false },
        { "request on an update connection", 3, frame ("Subscribe", { { "/Dsp/Gain/1", "" } }, false), "", { "update message 3 11 /Dsp/Gain/1" }, false },
        { "request that does not parse", -1, "\x1bSet <12 /Dev/Mute:1\r", "\x1b" "Error /Int/Error:1\r", {}, false },
        { "unexpected command", -1, frame ("HeartBeat", {}, true), "\x1b" "Error /Int/Error:2\r", {}, false },
        { "garbage", -1, "garbage", "", {}, false },
        { "file upload", -1, frame ("UploadFile", { { "/Dev/File[2 3 9]", "" } }, false), "\x1bOk \r", { "upload /Dev/File[2 3 9] 2 /Dev/File" }, false },
        { "file upload without path", -1, frame ("UploadFile", { { "/Dev/File", "" } }, false), "\x1b" "Error /Int/Error:1\r", {}, false },
        { "project group of another target", -1, frame ("ProjectGroup", { { "/Dev/Other", "AAAAAAAA" } }, false), "\x1b" "Error \r", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set anew for each case, because the Kreset at the end of the loop turns it off again.
        listener.acceptRequests = c.accept;
        const auto reply = discoveryRequest (s, c.connection, c.request);
        // For these two only the command word of the reply is compared; what follows the word is
        // left open.
        if (juce::String (c.what) == "file upload" || juce::String (c.what) == "project group of another target")
            EXPECT_EQ (DiscoverySim::KcommandWordOf (c.reply), DiscoverySim::KcommandWordOf (reply));
        else
            EXPECT_EQ (c.reply, reply);
        EXPECT_EQ (c.events, listener.Kevents());
        listener.Kreset();
    }

    // The project group: the console's own ID and duplicates are left out.
    KPembraBinaryMessage group;
    group.KsetCommand (KPembraMessage::kCommandProjectGroup);
    // The target is passed with its length, 12 characters, and the IDs with theirs, since the
    // packed IDs contain zero bytes. For the same reason the frame is copied by its length below.
    group.KaddSegment (KPembraMessage::kCommandProjectGroup, reinterpret_cast<const juce::uint8*> ("/Dev/GroupID"), 12,
                       reinterpret_cast<const juce::uint8*> (groupIDs.data()), (int) groupIDs.size());
    const std::string groupFrame (reinterpret_cast<const char*> (group.KgetMessageBuffer()), (size_t) group.KgetMessageLength());
    EXPECT_EQ ("Ok", DiscoverySim::KcommandWordOf (discoveryRequest (s, -1, groupFrame)));
    EXPECT_EQ ((juce::StringArray { "group cleared", "group 11223344aa 11223344bb" }), listener.Kevents());
    listener.Kreset();

    // Reset: answered each time, carried out once after the (shortened) delay.
    net().resetDelayMs = 50;
    s.KsetNetworkContext (network.KgetContext());
    EXPECT_EQ ("\x1bOk \r", discoveryRequest (s, -1, "\x1bReset \r"));
    EXPECT_EQ ("\x1bOk \r", discoveryRequest (s, -1, "\x1bReset \r"));
    EXPECT_TRUE (listener.Kevents().isEmpty()) << "not at once";
    ASSERT_TRUE (listener.KwaitFor ("reset"));
    EXPECT_FALSE (KTest::KwaitUntil ([&] { return listener.Kevents().size() > 1; }, 200));
}

// The accept thread announces connections while the network timer's tick removes others:
// every connection gets its own number and every removal finds its connection.
TEST_F (PembraDiscovery, ServerModeKeepsItsUpdateConnectionsWhileTheyComeAndGoAtOnce)
{
    ASSERT_TRUE (started);
    // A capture of its own, started before the handlers run, so that it covers the connections
    // made and removed in this test from the first to the last.
    KTest::KLogCapture errors (K_LOG_ERROR);
    const int port = net().textProtocolUpdatePort;
    constexpr int count = 20;
    const auto make = [&]
    {
        std::vector<std::unique_ptr<KTCPPembraProcessor>> made;
        // The processors have no socket or owner; the handlers are only given their addresses and
        // the update port. Both lists live until the end of the test, so the service does not hold
        // a processor that has been destroyed.
        for (int i = 0; i < count; ++i)
            made.push_back (std::make_unique<KTCPPembraProcessor> (nullptr, nullptr, port, net()));
        return made;
    };
    const auto leaving = make();
    const auto coming = make();
    for (const auto& processor : leaving)
        service().KtcpConnectionCreatedHandler (processor.get(), port);
    // Drops the lines for the connections made first, so that the counts below cover only what
    // happens while the two threads run.
    listener.Kreset();

    std::atomic<int> ready { 0 };
    // A meeting point for two threads: each raises the counter and spins until it reads 2. Both
    // loops then start at nearly the same moment, which makes an overlap of adding and removing
    // likely.
    const auto together = [&ready] { ++ready; while (ready.load() < 2) {} };
    std::thread tick ([&]
    {
        together();
        for (const auto& processor : leaving)
            service().KtcpConnectionRemovedHandler (processor.get(), port);
    });
    together();
    for (const auto& processor : coming)
        service().KtcpConnectionCreatedHandler (processor.get(), port);
    // The numbers and the events are read only after the second thread has ended.
    tick.join();

    // A set drops duplicates, so it reaches the full count only if no two connections share a
    // number.
    std::set<int> numbers;
    for (const auto& processor : coming)
        numbers.insert (processor->KgetConnectionID());
    EXPECT_EQ ((size_t) count, numbers.size()) << "one number each";
    EXPECT_EQ (0u, numbers.count (0));
    EXPECT_EQ (0u, numbers.count (-1));

    const auto events = listener.Kevents();
    int created = 0, gone = 0;
    // Only two kinds of line can occur here, so whatever is not "gone" counts as created. The list
    // was copied before the last removals, which is why just the first group is counted as gone.
    for (const auto& event : events)
        (event.startsWith ("update connection gone ") ? gone : created) += 1;
    EXPECT_EQ (count, created);
    EXPECT_EQ (count, gone);

    // Takes the remaining connections out of the service before their processors are destroyed.
    // The log is checked after this, so these removals have to find their connections as well.
    for (const auto& processor : coming)
        service().KtcpConnectionRemovedHandler (processor.get(), port);
    EXPECT_FALSE (errors.Kcontains ("KPembraService::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!"));
    EXPECT_FALSE (errors.Kcontains ("KPembraService::KtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection"));
}

TEST_F (PembraDiscovery, ServerModeKeepsTheUpdateConnectionsOfPeers)
{
    ASSERT_TRUE (started);
    bool ok = false;
    // Port 0 lets the system choose a free port. The real one is read back with KgetPort.
    KTCPServer server (0, 1, ok, network.KgetContext());
    ASSERT_TRUE (ok);
    // The service tells update connections from others by their port, so the chosen port must be
    // in its settings before the listener is added and the server thread starts accepting.
    net().textProtocolUpdatePort = server.KgetPort();
    service().KsetNetworkContext (network.KgetContext());
    server.KaddServerListener (&service());
    server.startThread();

    // The service numbers update connections for as long as the process runs: the peer's is
    // whichever number it was given, and every later notice names that one.
    const juce::String created = "update connection ";
    juce::String id;
    {
        KTest::KTcpTestPeer peer (net().textProtocolUpdatePort);
        ASSERT_TRUE (KTest::KwaitUntil ([&]
        {
            // A removal line begins the same way, so the rest has to be digits only: "update
            // connection 7" gives "7", while "update connection gone 7" is passed over.
            for (const auto& event : listener.Kevents())
                if (event.startsWith (created) && event.substring (created.length()).containsOnly ("0123456789"))
                    id = event.substring (created.length());
            return id.isNotEmpty();
        })) << listener.Kevents().joinIntoString (" | ");
        EXPECT_NE (0, id.getLargeIntValue()) << "0 is never a connection's number";
        const std::string subscribe = "\x1bSubscribe /Dsp/Gain/1:\r";
        ASSERT_TRUE (peer.Ksend (subscribe.data(), (int) subscribe.size()));
        ASSERT_TRUE (listener.KwaitFor ("update message " + id + " 11 /Dsp/Gain/1")) << listener.Kevents().joinIntoString (" | ");
    }

    // Gone from the list on the tick after the peer closed it (the test network does not tick).
    auto& ticked = static_cast<KNetworkTimerListener&> (server);
    // Ticks on every poll, because the first one may come before the closed socket can be noticed.
    // The peer was closed at the end of the block above, when its object was destroyed.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { ticked.KnetworkTimerCallback(); return listener.Kevents().contains ("update connection gone " + id); }))
        << listener.Kevents().joinIntoString (" | ");

    // The server is stopped before its thread is waited for, up to five seconds, so that the
    // thread has ended before the server object goes out of scope.
    server.KstopServer();
    server.stopThread (5000);
}
