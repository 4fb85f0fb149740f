/*
 * Tests KTCPPembraClient over loopback sockets against a KTcpTestServer whose handler lambda plays
 * the device. A client started with asynchronous false hands the reply to the calling code, while
 * one started with true hands incoming frames to its listeners, here a recording listener shared
 * by the fixture. Connections belong to a device, address and port, and a dead or idle one stays
 * in the client until a tick, which the tests drive by hand with Ktick. Each test changes the
 * context's settings before it starts the client, and declares the client after the server, so
 * that the client is destroyed first.
 */
#include "net/KTCPPembraClient.h"
#include "net/tests/KTestFrames.h"
#include "net/tests/KTestNetContext.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
    using KTest::esc;
    using KTest::cr;
    // The test server cuts the incoming bytes into requests at this byte, so one framed message
    // counts as one request.
    constexpr char kFrameEnd = '\r';
    // An arbitrary ID. Tests that need a different device at the same address add 1 or 2 to it.
    constexpr juce::uint64 kDevice = 0x001122334455ull;

    std::string pembraFrame (const std::string& body)
    {
        return esc + body + cr;
    }

    const std::string kNameRequest = pembraFrame ("Get /Dev/Name:");
    // The reply that makes the client wait and ask a second time: an error whose target is
    // /Int/Error with the value 10. A change in any of these three parts makes it an ordinary
    // reply.
    const std::string kBusy = pembraFrame ("Error /Int/Error:10");

    /** Records the frames a client hands to its listeners. */
    class PembraRecordingListener : public KPembraProtocolListener
    {
    public:
        // Runs on a thread of the client while the test reads from its own, hence the lock. The
        // frame is the first length bytes of the block, so the size of the block itself is not
        // used. The four lists grow together: index i in each of them describes the same frame.
        void KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                    juce::MemoryBlock& message, int length) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            frames.emplace_back (static_cast<const char*> (message.getData()), (size_t) length);
            devices.push_back (deviceID);
            ports.push_back (port);
            addresses.add (address);
        }

        // Returns a copy made under the lock, so the caller can compare it while further frames
        // arrive.
        std::vector<std::string> KgetFrames() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return frames;
        }

        // Waits for count frames or more, so a test that needs an exact number has to compare the
        // list afterwards. The result is false when the frames do not come in time.
        bool KwaitForFrames (size_t count) const
        {
            return KTest::KwaitUntil ([&] { return KgetFrames().size() >= count; });
        }

        // Mutable because the const getters lock it too. Tests hold it themselves to read devices,
        // ports and addresses; they must not call KgetFrames meanwhile, since a std::mutex cannot
        // be locked twice by one thread.
        mutable std::mutex mutex;
        std::vector<std::string> frames;
        std::vector<juce::uint64> devices;
        std::vector<int> ports;
        juce::StringArray addresses;
    };

    class TCPPembraClientTest : public KTest::KNetContextFixture
    {
    protected:
        /** One request with its reply; the reply's bytes, empty on failure. */
        static std::string Krequest (KTCPPembraClient& client, int port, int& result, const std::string& request = kNameRequest,
                                     const juce::String& address = "127.0.0.1")
        {
            juce::MemoryBlock reply;
            // A value no outcome produces. If the client left length untouched, the check after
            // the call would fail, because a failed request has to set it to 0: a result of -1
            // goes with length 0, a result of 6 with length 6.
            int length = -2;
            result = client.KsendMessageAndGetReply (kDevice, address, port, request.data(), (int) request.size(), reply, length);
            EXPECT_EQ (juce::jmax (0, result), length);
            return result > 0 ? std::string (static_cast<const char*> (reply.getData()), (size_t) result) : std::string();
        }

        // Adds the listener before the start, so that no frame can come before it is registered.
        // With the default empty keepAlive the length passed is 0. The client keeps a pointer to
        // the fixture's listener, so it must not outlive the test body.
        std::unique_ptr<KTCPPembraClient> KstartClient (bool asynchronous, const std::string& keepAlive = {})
        {
            auto client = std::make_unique<KTCPPembraClient> (context);
            client->KaddListener (&listener);
            client->KstartClient (asynchronous, keepAlive.data(), (int) keepAlive.size());
            return client;
        }

        // A fixture member, so it outlives the client each test holds locally. It also keeps its
        // frames when one test starts several clients in turn.
        PembraRecordingListener listener;
    };

    using Connection = KTest::KTcpTestServer::Connection;
}

// Bytes before ESC go with the frame they precede; a second frame that came in the same read
// is the reply to the next request, and the server's own reply to that one to the request
// after it.
TEST_F (TCPPembraClientTest, ARequestGetsTheNextFrameAndBytesAfterItsEndWait)
{
    // Request 1 is answered with two frames, request 2 with one and request 3 with none. The
    // client therefore gets "Ok A" for the first, the waiting "Ok B" for the second, and for the
    // third the "Ok C" that the server sent on reading the second.
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&)
    {
        if (c.KgetRequestCount() == 1)
            c.Ksend ("junk" + pembraFrame ("Ok A") + pembraFrame ("Ok B"));
        else if (c.KgetRequestCount() == 2)
            c.Ksend ("\r\r" + pembraFrame ("Ok C"));
    });

    auto client = KstartClient (false);
    int result = 0;

    for (const auto* expected : { "Ok A", "Ok B", "Ok C" })
    {
        // The comparison is with the bare frame: neither "junk" nor the two stray CRs before ESC
        // show up in the reply, and those CRs are not taken for the end of a frame.
        EXPECT_EQ (pembraFrame (expected), Krequest (*client, server.KgetPort(), result));
        EXPECT_EQ ((int) pembraFrame (expected).size(), result);
    }

    EXPECT_TRUE (server.KwaitForRequests (3)) << "the third reply was there before its request";
    EXPECT_EQ (1, server.KgetAcceptedCount());
    EXPECT_TRUE (listener.KgetFrames().empty()) << "replies go to the caller only";
}

// Each row scripts the peer's replies and gives the answer the caller must get and the number of
// requests the peer must see. Two requests mean that the first reply was taken as busy; a second
// busy reply is returned as it is, without a third request.
TEST_F (TCPPembraClientTest, ABusyDeviceIsAskedOnceMoreAfterTheBackOffAndTheSecondReplyIsTheAnswer)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> replies; // one per request; none: the peer closes instead
        std::string answer;               // empty: the request fails
        int requests;
    };

    // A message number in angle brackets before the target still counts as busy. The last row does
    // not: its first target /Int/Error has no value, and the one that carries 10 comes after the
    // semicolon, so the frame goes to the caller as an ordinary error.
    const Case cases[] = {
        { "busy once", { kBusy, pembraFrame ("Ok /Dev/Name:x") }, pembraFrame ("Ok /Dev/Name:x"), 2 },
        { "busy twice", { kBusy, kBusy }, kBusy, 2 },
        { "busy with a message number", { pembraFrame ("Error <3>/Int/Error:10"), pembraFrame ("Ok ") }, pembraFrame ("Ok "), 2 },
        { "busy, then the peer closes", { kBusy }, "", 2 },
        { "another error number", { pembraFrame ("Error /Int/Error:11") }, pembraFrame ("Error /Int/Error:11"), 1 },
        { "another target", { pembraFrame ("Error /Int/TcpTest:10") }, pembraFrame ("Error /Int/TcpTest:10"), 1 },
        { "not an error", { pembraFrame ("Ok /Int/Error:10") }, pembraFrame ("Ok /Int/Error:10"), 1 },
        { "the target without a value", { pembraFrame ("Error /Int/Error;/Int/Error:10") },
          pembraFrame ("Error /Int/Error;/Int/Error:10"), 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture capture;
        KTest::KTcpTestServer server (kFrameEnd, [&] (Connection& connection, const std::string&)
        {
            // The count already includes the request being handled, so the first request has index
            // 0. In the row with the single reply kBusy, the repeated request has index 1, which
            // is past the end, and the peer closes.
            const auto index = (size_t) connection.KgetRequestCount() - 1;
            if (index < c.replies.size())
                connection.Ksend (c.replies[index]);
            else
                connection.Kclose();
        });

        auto client = KstartClient (false);
        int result = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (c.answer, Krequest (*client, server.KgetPort(), result));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_EQ (c.answer.empty() ? -1 : (int) c.answer.size(), result);
        EXPECT_EQ (c.requests, (int) server.KgetRequests().size());
        // The repeated request must be byte for byte the same as the first one.
        EXPECT_EQ (std::vector<std::string> ((size_t) c.requests, kNameRequest), server.KgetRequests());
        EXPECT_EQ (1, server.KgetAcceptedCount()) << "the second request goes on the same connection";

        const bool backedOff = c.requests == 2;
        EXPECT_EQ (backedOff, capture.Kcontains ("KTCPPembraClient->KsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:127.0.0.1:"
                                                 + juce::String (server.KgetPort())));
        if (backedOff)
        {
            // The wait happens inside the call, so the caller is blocked for at least
            // busyBackOffMs before it gets the second reply.
            EXPECT_GE (elapsed, context.settings.busyBackOffMs);
        }
    }
}

// On an asynchronous client incoming frames go to the listeners, so a call that waits for its own
// reply is turned down before anything is written.
TEST_F (TCPPembraClientTest, ARequestWithAReplyOnAnAsynchronousClientIsRefusedAndSendsNothing)
{
    KTest::KLogCapture capture;
    // This peer would answer, so an empty result can only come from the refusal and not from
    // silence.
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&) { c.Ksend (pembraFrame ("Ok ")); });
    auto client = KstartClient (true);

    int result = 0;
    EXPECT_EQ ("", Krequest (*client, server.KgetPort(), result));
    EXPECT_EQ (-1, result);
    EXPECT_TRUE (capture.Kcontains ("KTCPPembraClientConnection->KsendMessageAndGetReply: Trying to send message and get reply on an async connection. This operation is NOT supported. Abort send!"));

    // Gives a request sent by mistake time to reach the server before the list is checked.
    juce::Thread::sleep (50);
    EXPECT_TRUE (server.KgetRequests().empty());
    EXPECT_TRUE (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort())) << "the connection itself stays";
}

// Frames that come outside a request reach the listeners whole, however the stream splits
// them: bytes before ESC are dropped, several frames in one read are handed on one by one,
// and a frame split by a pause of 100 ms is kept until its end comes.
TEST_F (TCPPembraClientTest, AnAsynchronousConnectionHandsEveryFrameOnWholeHoweverItArrives)
{
    // The first send holds two stray bytes, two whole frames and the start of a third, ESC "Upd".
    // The rest, "ate /a:3" and CR, follows after the pause, and the two parts must come out as the
    // one frame "Update /a:3".
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&)
    {
        c.Ksend ("xx" + pembraFrame ("Update /a:1") + pembraFrame ("Update /a:2") + esc + "Upd");
        juce::Thread::sleep (100);
        c.Ksend ("ate /a:3" + cr);
    });

    auto client = KstartClient (true);
    const auto subscribe = pembraFrame ("Subscribe /a:");
    ASSERT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, subscribe.data(), (int) subscribe.size()));

    ASSERT_TRUE (listener.KwaitForFrames (3));
    EXPECT_EQ ((std::vector<std::string> { pembraFrame ("Update /a:1"), pembraFrame ("Update /a:2"), pembraFrame ("Update /a:3") }),
               listener.KgetFrames());

    // Taken only after KgetFrames has returned, as that method locks the same mutex.
    const std::lock_guard<std::mutex> guard (listener.mutex);
    EXPECT_EQ (std::vector<juce::uint64> (3, kDevice), listener.devices);
    EXPECT_EQ (std::vector<int> (3, server.KgetPort()), listener.ports);
    EXPECT_EQ (juce::StringArray ({ "127.0.0.1", "127.0.0.1", "127.0.0.1" }), listener.addresses);
}

// However many devices the client is connected to, their connections share the poller's few
// workers (no thread per connection), and every frame of every connection reaches the
// listeners with its own device.
TEST_F (TCPPembraClientTest, ManyAsynchronousConnectionsShareAFewWorkersAndEveryFrameArrives)
{
    // Has to be set before the client starts. With 12 connections and 2 workers, one worker must
    // serve several connections.
    context.settings.streamWorkerLimit = 2;
    constexpr int devices = 12; // within the test server's listen backlog
    // ESC and "Subscribe " take 11 characters and CR takes one, which gives the offset 11 and the
    // length size - 12. For "/unit/7:" the request has 20 characters, so substr (11, 8) returns
    // "/unit/7:".
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string& request)
    {
        // ESC "Subscribe " <target> CR: the update names the same target.
        c.Ksend (pembraFrame ("Update " + request.substr (11, request.size() - 12)));
    });

    // The address and port are the same for all 12 messages. The differing device ID alone makes
    // each of them open its own connection.
    auto client = KstartClient (true);
    for (int device = 1; device <= devices; ++device)
    {
        const auto subscribe = pembraFrame ("Subscribe /unit/" + std::to_string (device) + ":");
        ASSERT_TRUE (client->KsendMessage ((juce::uint64) device, "127.0.0.1", server.KgetPort(), false, subscribe.data(),
                                           (int) subscribe.size()));
    }

    ASSERT_TRUE (listener.KwaitForFrames (devices));
    EXPECT_EQ (devices, client->KgetConnectionCount());
    EXPECT_LE (client->KgetWorkerCount(), 2);

    const std::lock_guard<std::mutex> guard (listener.mutex);
    ASSERT_EQ ((size_t) devices, listener.frames.size());
    // Frames of different connections may arrive in any order, so each one is checked against the
    // device recorded with it and not against its position.
    for (size_t i = 0; i < listener.frames.size(); ++i)
        EXPECT_EQ (pembraFrame ("Update /unit/" + std::to_string (listener.devices[i]) + ":"), listener.frames[i]);
}

// A stop while every connection is busy handing frames on still comes at once: the reads end,
// the workers end with them, and the client keeps nothing running.
TEST_F (TCPPembraClientTest, StopIsPromptWhileFramesPourIn)
{
    context.settings.streamWorkerLimit = 2;
    // Declared before the server, whose handler refers to it, so it is still there while the
    // server shuts down.
    std::atomic<bool> pouring { true };
    KTest::KTcpTestServer server (kFrameEnd, [&pouring] (Connection& c, const std::string&)
    {
        // The loop ends after 2000 frames, when the flag is cleared, or when a send fails because
        // the client has closed the connection.
        for (int i = 0; i < 2000 && pouring; ++i)
            if (! c.Ksend (pembraFrame ("Update /a:" + std::to_string (i))))
                break;
    });

    auto client = KstartClient (true);
    for (int device = 1; device <= 4; ++device)
    {
        const auto subscribe = pembraFrame ("Subscribe /a:");
        ASSERT_TRUE (client->KsendMessage ((juce::uint64) device, "127.0.0.1", server.KgetPort(), false, subscribe.data(),
                                           (int) subscribe.size()));
    }
    // Makes sure that frames are flowing before the stop is timed. The four connections together
    // could bring up to 8000.
    ASSERT_TRUE (listener.KwaitForFrames (50));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    client->KstopClient();
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    // Cleared only after the time is taken, so the stop is measured against a peer that may still
    // be sending.
    pouring = false;

    EXPECT_LT (took, 2000.0);
    EXPECT_EQ (0, client->KgetWorkerCount());
    EXPECT_EQ (0, client->KgetConnectionCount());
    // The count is taken after the stop has returned. A worker still handing frames on would raise
    // it during the pause that follows.
    const auto framesAtStop = listener.KgetFrames().size();
    juce::Thread::sleep (50);
    EXPECT_EQ (framesAtStop, listener.KgetFrames().size()) << "nothing reaches the listeners after the stop";
}

// The reply is ESC, 13 characters of "Ok /Dev/Name:", 5000 times 'n' and CR, 5015 bytes in all,
// while the block passed in has 16. The client must enlarge the caller's block and report the
// frame's length through both the result and length.
TEST_F (TCPPembraClientTest, AReplyLongerThanTheCallersBlockGrowsIt)
{
    const auto longReply = pembraFrame ("Ok /Dev/Name:" + std::string (5000, 'n'));
    KTest::KTcpTestServer server (kFrameEnd, [&] (Connection& c, const std::string&) { c.Ksend (longReply); });
    auto client = KstartClient (false);

    juce::MemoryBlock reply (16);
    int length = 0;
    const int result = client->KsendMessageAndGetReply (kDevice, "127.0.0.1", server.KgetPort(), kNameRequest.data(),
                                                        (int) kNameRequest.size(), reply, length);
    // Must hold before the bytes are compared, since result is the number of bytes read from the
    // block below.
    ASSERT_EQ ((int) longReply.size(), result);
    EXPECT_EQ (result, length);
    EXPECT_GE (reply.getSize(), longReply.size());
    EXPECT_EQ (longReply, std::string (static_cast<const char*> (reply.getData()), (size_t) result));
}

// A peer that sends more than the frame maximum without CR loses what it sent, with a line;
// the connection reads on and the next frame is the reply.
TEST_F (TCPPembraClientTest, AFrameAboveTheMaximumIsDroppedAndTheConnectionReadsOn)
{
    KTest::KLogCapture capture;
    // The first send is ESC and 600 letters, 601 bytes without an end, which is the number in the
    // expected line and is above this limit.
    context.settings.maxTextFrameSize = 512;
    const juce::String dropped ("KTCPPembraClientConnection::kreadNextStartStopFramingMessage: Message of at least \"601\" bytes exceeds the maximum of \"512\". Buffered data dropped!");

    // The rest goes once the reader has dropped what it held: on a loaded machine a pause
    // alone may not keep the two sends out of one read.
    KTest::KTcpTestServer server (kFrameEnd, [&] (Connection& c, const std::string&)
    {
        c.Ksend (esc + std::string (600, 'a'));
        KTest::KwaitUntil ([&] { return capture.Kcontains (dropped); });
        // "aaa" and CR are the tail of the frame already dropped. With no ESC before them they
        // must not be taken for a frame, and the request gets the "Ok " that follows.
        c.Ksend ("aaa" + cr + pembraFrame ("Ok "));
    });

    auto client = KstartClient (false);
    int result = 0;
    EXPECT_EQ (pembraFrame ("Ok "), Krequest (*client, server.KgetPort(), result));
    EXPECT_TRUE (capture.Kcontains (dropped)) << capture.KgetText();
}

// Three requests are made in each case. The first fails on the exchange, the second finds the
// closed connection still in the client and fails without sending, and the third, after a tick,
// goes out on a new connection.
TEST_F (TCPPembraClientTest, AFailedExchangeClosesTheConnectionAndTheNextTickRemovesIt)
{
    struct Case
    {
        const char* label;
        bool peerCloses;       // else: a reply without its end, then silence
        const char* line;
    };

    const Case cases[] = {
        { "peer closes", true, "KTCPPembraClientConnection->KsendMessageAndGetReply: Timeout on Read. Abort Read!" },
        { "no CR within the time-out", false, "KTCPPembraClientConnection->KsendMessageAndGetReply: Timeout on Read. Abort Read!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture capture;
        // Silence is waited for to the end of the budget; a close must end the wait at once,
        // which a long budget shows however slow the machine is.
        context.settings.replyBudgetMs = c.peerCloses ? 5000 : 200;

        // Counts over both connections of a case. The second call of the test sends nothing, so
        // the third call brings request 2, the first one to get a whole reply.
        std::atomic<int> requests { 0 };
        KTest::KTcpTestServer server (kFrameEnd, [&] (Connection& connection, const std::string&)
        {
            if (++requests > 1)
                connection.Ksend (pembraFrame ("Ok "));
            else if (c.peerCloses)
                connection.Kclose();
            else
                connection.Ksend (esc + "Ok");
        });

        auto client = KstartClient (false);
        int result = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ ("", Krequest (*client, server.KgetPort(), result));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_EQ (-1, result);
        EXPECT_TRUE (capture.Kcontains (c.line));

        if (c.peerCloses)
        {
            EXPECT_LT (elapsed, context.settings.replyBudgetMs) << "a closed connection is not waited for";
        }
        else
        {
            // The budget is 200 ms here; the 10 ms less allow for the coarseness of timers.
            EXPECT_GE (elapsed, 190) << "silence is waited for until the time-out";
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
        }

        EXPECT_EQ ("", Krequest (*client, server.KgetPort(), result)) << "the closed connection is not used again";
        EXPECT_TRUE (capture.Kcontains ("KTCPPembraClient->KsendMessageAndGetReply: Failed to get connection to IP :127.0.0.1:"
                                        + juce::String (server.KgetPort())));

        // One tick is enough for a closed connection. Without it the next request would fail like
        // the one before.
        Ktick (*client, 1);
        EXPECT_FALSE (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort()));
        EXPECT_EQ (pembraFrame ("Ok "), Krequest (*client, server.KgetPort(), result));
        EXPECT_EQ (2, server.KgetAcceptedCount());
    }
}

// The first call makes the connection and sends the message. The second finds the connection
// there, sends nothing and still returns true. With the ordinary message and the empty one after
// them, four successful calls leave two requests at the server.
TEST_F (TCPPembraClientTest, AStartupMessageGoesOnlyOnTheConnectionItsCallMade)
{
    KTest::KTcpTestServer server (kFrameEnd, {});
    auto client = KstartClient (false);
    const auto startup = pembraFrame ("Subscribe /a:");

    EXPECT_TRUE (client->KsendStartupMessage (kDevice, "127.0.0.1", server.KgetPort(), startup.data(), (int) startup.size()));
    EXPECT_TRUE (client->KsendStartupMessage (kDevice, "127.0.0.1", server.KgetPort(), startup.data(), (int) startup.size()));

    const auto other = pembraFrame ("Set /a:1");
    EXPECT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, other.data(), (int) other.size()));
    EXPECT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, "", 0)) << "length 0 counts as written";

    ASSERT_TRUE (server.KwaitForRequests (2));
    // Gives anything sent beyond the two expected requests time to arrive before the exact
    // comparison.
    juce::Thread::sleep (20);
    EXPECT_EQ ((std::vector<std::string> { startup, other }), server.KgetRequests());
}

// Both addresses are twelve characters long and their texts have the same 32-bit hash, so
// every key that puts the same texts around them shares it.
TEST_F (TCPPembraClientTest, ConnectionsAreKeptPerDeviceAddressAndPort)
{
    const juce::String first = "127.28.36.52", second = "127.107.18.1";
    ASSERT_EQ (first.hashCode(), second.hashCode());

    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&) { c.Ksend (pembraFrame ("Ok ")); });
    auto client = KstartClient (false);

    int result = 0;
    // The server records the local address of each accepted connection, in the order they came. If
    // the two remotes were mixed up, the second request would reuse the first connection and the
    // list would have one entry.
    Krequest (*client, server.KgetPort(), result, kNameRequest, first);
    Krequest (*client, server.KgetPort(), result, kNameRequest, second);
    EXPECT_EQ ((juce::StringArray { first, second }), server.KgetLocalAddresses());

    // Another device at the same address and port has a connection of its own.
    juce::MemoryBlock reply;
    int length = 0;
    EXPECT_GT (client->KsendMessageAndGetReply (kDevice + 1, first, server.KgetPort(), kNameRequest.data(), (int) kNameRequest.size(),
                                                reply, length), 0);
    // Two connections of kDevice, one for each address, and one of the next device at the first
    // address.
    EXPECT_EQ (3, server.KgetAcceptedCount());
    EXPECT_TRUE (client->KhasConnection (kDevice + 1, first, server.KgetPort()));
    // The query must not open a connection itself; this device has sent nothing.
    EXPECT_FALSE (client->KhasConnection (kDevice + 2, first, server.KgetPort()));
}

// Releasing marks a connection for removal but does not take it out; the tick does that. A release
// for a key without a connection neither makes one nor logs a line.
TEST_F (TCPPembraClientTest, ReleasingAConnectionLetsTheNextTickRemoveItAndAnUnknownOneIsLeftAlone)
{
    KTest::KLogCapture capture;
    KTest::KTcpTestServer server (kFrameEnd, {});
    auto client = KstartClient (false);

    client->KreleaseConnection (kDevice, "127.0.0.1", server.KgetPort());
    EXPECT_FALSE (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort())) << "nothing is made";
    EXPECT_TRUE (capture.KgetMessages().isEmpty());

    ASSERT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, kNameRequest.data(), (int) kNameRequest.size()));
    // Differs from the open connection in the device alone, and must therefore count as unknown.
    client->KreleaseConnection (kDevice + 1, "127.0.0.1", server.KgetPort());
    EXPECT_TRUE (capture.KgetMessages().isEmpty());
    client->KreleaseConnection (kDevice, "127.0.0.1", server.KgetPort());
    EXPECT_TRUE (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort())) << "until the tick";

    Ktick (*client, 1);
    EXPECT_FALSE (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort()));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
}

// Counts the ticks until an unused connection is gone. An idle limit of -1 removes even a
// connection that was opened with closeWhenIdle false, while the default limit leaves such a
// connection in place.
TEST_F (TCPPembraClientTest, TheTickRemovesConnectionsNobodyUses)
{
    struct Case
    {
        const char* label;
        int idleLimit;      // 0: the client's default
        bool closeWhenIdle;
        bool asynchronous;
        int ticksToRemoval; // 0: never
    };

    const Case cases[] = {
        { "idle limit -1: the first tick", -1, false, false, 1 },
        { "close when idle: the third tick", 0, true, false, 3 },
        { "kept open", 0, false, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KTcpTestServer server (kFrameEnd, {});
        // Built here and not through the fixture's KstartClient, because the idle limit is set
        // before the start. No listener is added, and a null keep-alive of length 0 is passed.
        auto client = std::make_unique<KTCPPembraClient> (context);
        if (c.idleLimit != 0)
            client->KsetIdleLimit (c.idleLimit);
        client->KstartClient (c.asynchronous, nullptr, 0);

        ASSERT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), c.closeWhenIdle, kNameRequest.data(),
                                           (int) kNameRequest.size()));

        int ticks = 0;
        // The cap of 10 ends the loop for a connection that is never removed, so a ticksToRemoval
        // of 0 is checked as 10 ticks passed, and 3 as exactly 3.
        while (client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort()) && ticks < 10)
        {
            Ktick (*client, 1);
            ++ticks;
        }

        EXPECT_EQ (c.ticksToRemoval == 0 ? 10 : c.ticksToRemoval, ticks);

        if (c.ticksToRemoval > 0)
        {
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
        }
    }
}

// Keep-alive replies go to the listeners in both modes, also on a client that otherwise hands
// replies to its callers.
TEST_F (TCPPembraClientTest, TheKeepAliveGoesAtOnceAndThenEveryPeriodAndItsReplyReachesTheListeners)
{
    const auto keepAlive = pembraFrame ("KeepAlive ");
    context.settings.keepAlivePeriodMs = 300; // long enough to tell "at once" from "after a period" on a busy machine

    for (const bool asynchronous : { false, true })
    {
        SCOPED_TRACE (asynchronous ? "asynchronous" : "requests");
        {
            // The listener still holds the frames of the first pass. Left there, they would
            // satisfy the wait for three frames before the second client has received any.
            const std::lock_guard<std::mutex> guard (listener.mutex);
            listener.frames.clear();
        }

        // The startup message gets no answer, so each frame that reaches the listener is the reply
        // to a keep-alive.
        KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string& request)
        {
            if (request.find ("KeepAlive") != std::string::npos)
                c.Ksend (pembraFrame ("Ok "));
        });

        auto client = KstartClient (asynchronous, keepAlive);
        // Read before the send below, which opens the connection, so the true opening can only be
        // later and the lower bounds checked further down stay valid.
        const auto opened = juce::Time::getMillisecondCounterHiRes();
        const auto startup = pembraFrame ("Subscribe /a:");
        ASSERT_TRUE (client->KsendStartupMessage (kDevice, "127.0.0.1", server.KgetPort(), startup.data(), (int) startup.size()));

        // Four requests are the startup message and three keep-alives, whose replies make the
        // three frames waited for next.
        ASSERT_TRUE (server.KwaitForRequests (4));
        ASSERT_TRUE (listener.KwaitForFrames (3));
        // Stops the sending before the requests and their times are fetched in two separate calls;
        // times[i] is used as the arrival of requests[i].
        client->KstopClient();

        auto requests = server.KgetRequests();
        const auto times = server.KgetRequestTimes();
        const auto period = (double) context.settings.keepAlivePeriodMs;

        std::vector<double> keepAliveTimes;
        for (size_t i = 0; i < requests.size(); ++i)
            if (requests[i] == keepAlive)
                keepAliveTimes.push_back (times[i]);

        // The peer notes a keep-alive when it reads it, which a loaded machine may delay: one
        // read late makes the gap to the next look short. The connection was opened after
        // "opened", so keep-alive i cannot have come before i periods from then; one that
        // waited a period first would come no sooner than a period.
        ASSERT_GE (keepAliveTimes.size(), 3u);
        EXPECT_LT (keepAliveTimes[0] - opened, period) << "the first keep-alive goes at once";
        // With a period of 300 ms, keep-alive 2 must not arrive sooner than 599 ms after opened;
        // the 1 ms taken off allows for rounding in the timers.
        for (size_t i = 1; i < keepAliveTimes.size(); ++i)
            EXPECT_GE (keepAliveTimes[i] - opened, period * (double) i - 1.0) << "keep-alive " << i;

        for (const auto& frame : listener.KgetFrames())
            EXPECT_EQ (pembraFrame ("Ok "), frame);
    }
}

// No request is waiting here, so it is the asynchronous reader that has to notice the close. The
// connection then becomes inactive, and a tick takes it out.
TEST_F (TCPPembraClientTest, AConnectionThePeerClosesIsClosedByItsReaderAndRemovedOnTheNextTick)
{
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&) { c.Kclose(); });
    auto client = KstartClient (true);

    ASSERT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, kNameRequest.data(), (int) kNameRequest.size()));
    ASSERT_TRUE (server.KwaitForRequests (1));

    // The reader notices the close within a read; only then is the connection inactive.
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        // Each round of the wait ticks the client as well, since the connection would otherwise
        // stay listed even after its reader has closed it.
        Ktick (*client, 1);
        return ! client->KhasConnection (kDevice, "127.0.0.1", server.KgetPort());
    }));

    // The client opens a new connection for the same device, address and port by itself, which is
    // the second one accepted.
    ASSERT_TRUE (client->KsendMessage (kDevice, "127.0.0.1", server.KgetPort(), false, kNameRequest.data(), (int) kNameRequest.size()));
    EXPECT_TRUE (server.KwaitForRequests (2));
    EXPECT_EQ (2, server.KgetAcceptedCount());
}

// After a refused connect the client does not try that remote again until 30 ticks have passed.
// The first failure logs both the refused connect and the failed request.
TEST_F (TCPPembraClientTest, ARefusedRemoteFailsAtOnceForThirtyTicksAndThenConnectsAgain)
{
    KTest::KLogCapture capture;
    // The last argument keeps the server from listening at first: it has a port, but connects to
    // it are refused until Klisten.
    KTest::KTcpTestServer server (kFrameEnd, [] (Connection& c, const std::string&) { c.Ksend (pembraFrame ("Ok ")); }, false);
    auto client = KstartClient (false);
    const auto remote = "127.0.0.1:" + juce::String (server.KgetPort());

    int result = 0;
    Krequest (*client, server.KgetPort(), result);
    EXPECT_EQ (-1, result);
    EXPECT_EQ ((juce::StringArray { "KTCPPembraClientConnection->KTCPPembraClientConnection: Cannot form connection to remore host " + remote,
                                    "KTCPPembraClient->KsendMessageAndGetReply: Failed to get connection to IP :" + remote }),
               capture.KgetMessages());

    // From here on a connect would succeed, so the failure after 29 ticks comes from the back-off
    // and not from the remote. The accepted count of 0 confirms that no connect was tried.
    ASSERT_TRUE (server.Klisten());
    Ktick (*client, 29);
    Krequest (*client, server.KgetPort(), result);
    EXPECT_EQ (-1, result);
    EXPECT_EQ (0, server.KgetAcceptedCount());

    Ktick (*client, 1);
    EXPECT_EQ (pembraFrame ("Ok "), Krequest (*client, server.KgetPort(), result));
}

// The connection has two users when the stop begins: a request blocked in its read and the pointer
// the test holds. The stop ends the read at once but returns only when both have given the
// connection back.
TEST_F (TCPPembraClientTest, StopEndsARequestInProgressWaitsUntilItsConnectionIsBackAndThenEveryGetFails)
{
    KTest::KLogCapture capture;
    context.settings.replyBudgetMs = 5000;
    KTest::KTcpTestServer server (kFrameEnd, {}); // never answers
    auto client = KstartClient (false);

    std::atomic<int> result { 0 };
    std::thread requester ([&]
    {
        int r = 0;
        Krequest (*client, server.KgetPort(), r);
        result = r;
    });

    // The request has reached the server, so its connection exists and the call below gets the
    // same one. The single connection closed by the client, checked at the end, confirms this.
    ASSERT_TRUE (server.KwaitForRequests (1));
    bool created = false;
    auto* held = client->kgetConnection (kDevice, "127.0.0.1", server.KgetPort(), false, false, created);
    ASSERT_NE (nullptr, held);

    std::atomic<bool> stopped { false };
    std::thread stopper ([&] { client->KstopClient(); stopped = true; });

    // Comes back while the connection is still held, so the request does not depend on the stop
    // having finished.
    requester.join();
    EXPECT_EQ (-1, result) << "telling the connection's thread to exit ends the request's read";

    juce::Thread::sleep (100);
    EXPECT_FALSE (stopped) << "the stop waits while the connection is held";
    // Has to come before the join: the stop waits for this return, and joining its thread first
    // would block the test for good.
    client->kreturnConnection (held);
    stopper.join();

    EXPECT_EQ (nullptr, client->kgetConnection (kDevice, "127.0.0.1", server.KgetPort(), false, true, created));
    EXPECT_TRUE (capture.KgetText().contains ("*WARNING* KTCPPembraClient->kgetConnection: TCP client service NOT running or exiting!"));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
}
