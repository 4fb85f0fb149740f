#include "net/KTCPClient.h"
#include "net/tests/KTestNetContext.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
    // Requests of the binary protocol end with this byte.
    constexpr char kBinaryRequestEnd = 0x05;

    const std::string kBinaryRequest = std::string ("req") + kBinaryRequestEnd;

    // Replies "R" and the request without its end byte.
    void tcpClientEcho (KTest::KTcpTestServer::Connection& connection, const std::string& request)
    {
        connection.Ksend ("R" + request.substr (0, request.size() - 1));
    }

    class TCPClientTest : public KTest::KNetContextFixture
    {
    protected:
        /** One exchange of kBinaryRequest with a reply buffer of the capacity; the reply's bytes. */
        static std::string Kexchange (KTCPClient& client, int port, int capacity, int& result, bool flushFirst = false,
                                      bool closeWhenIdle = true, const juce::String& address = "127.0.0.1")
        {
            std::string reply ((size_t) capacity, '\0');
            result = client.KsendMessageAndGetReply (address, port, closeWhenIdle, kBinaryRequest.data(), (int) kBinaryRequest.size(),
                                                     reply.data(), capacity, flushFirst, false, 0);
            reply.resize ((size_t) juce::jmax (0, result));
            return reply;
        }
    };
}

TEST_F (TCPClientTest, AReplyFillsTheBufferAndTheConnectionServesTheNextRequest)
{
    KTest::KTcpTestServer server (kBinaryRequestEnd, tcpClientEcho);
    KTCPClient client (context);
    client.KstartClient();

    for (int i = 0; i < 3; ++i)
    {
        int result = 0;
        EXPECT_EQ ("Rreq", Kexchange (client, server.KgetPort(), 4, result));
        EXPECT_EQ (4, result);
    }

    EXPECT_EQ (1, server.KgetAcceptedCount());
    EXPECT_EQ (1, client.KgetConnectionCount());
    client.KstopClient();
}

// Both addresses are twelve characters long and their texts have the same 32-bit hash, so
// every key "address:port" of the two shares it. Keyed by the hash, the second request would
// go out on the first address's connection.
TEST_F (TCPClientTest, RemotesWhoseKeysShareAHashNeverShareAConnection)
{
    const juce::String first = "127.28.36.52", second = "127.107.18.1";
    KTest::KTcpTestServer server (kBinaryRequestEnd, tcpClientEcho);
    const auto tail = ":" + juce::String (server.KgetPort());
    ASSERT_EQ ((first + tail).hashCode(), (second + tail).hashCode());

    KTCPClient client (context);
    client.KstartClient();

    for (const auto& address : { first, second })
    {
        int result = 0;
        EXPECT_EQ ("Rreq", Kexchange (client, server.KgetPort(), 4, result, false, true, address));
    }

    EXPECT_EQ (2, client.KgetConnectionCount());
    EXPECT_EQ ((juce::StringArray { first, second }), server.KgetLocalAddresses());
}

TEST_F (TCPClientTest, AMessageOfLengthZeroCountsAsWrittenAndSendsNothing)
{
    KTest::KTcpTestServer server (kBinaryRequestEnd, {});
    context.settings.binaryProtocolCommandPort = server.KgetPort();
    KTCPClient client (context);
    client.KstartClient();

    EXPECT_TRUE (client.KsendMessage ("127.0.0.1", "", 0));
    EXPECT_EQ (0, client.KsendMessageAndGetReply ("127.0.0.1", server.KgetPort(), true, "", 0, nullptr, 0, false, false, 0))
        << "a reply capacity of 0 succeeds at once";

    EXPECT_TRUE (client.KsendMessage ("127.0.0.1", kBinaryRequest.data(), (int) kBinaryRequest.size()));
    ASSERT_TRUE (server.KwaitForRequests (1));
    EXPECT_EQ (std::vector<std::string> { kBinaryRequest }, server.KgetRequests()) << "nothing came before the real message";
    EXPECT_EQ (1, server.KgetAcceptedCount());
}

// The terminator ends a reply only as the last byte of what has arrived: here it also comes
// inside the first two pieces.
TEST_F (TCPClientTest, ATerminatorEndsTheReplyOnlyAsTheLastByteReceived)
{
    KTest::KTcpTestServer server (kBinaryRequestEnd, [] (KTest::KTcpTestServer::Connection& c, const std::string&)
    {
        for (const auto* piece : { "ab;cd", ";ef", ";" })
        {
            c.Ksend (piece);
            juce::Thread::sleep (30);
        }
    });

    KTCPClient client (context);
    client.KstartClient();

    char reply[100] {};
    const int result = client.KsendMessageAndGetReply ("127.0.0.1", server.KgetPort(), true, kBinaryRequest.data(),
                                                       (int) kBinaryRequest.size(), reply, (int) sizeof (reply), false, true, ';');
    EXPECT_EQ (9, result);
    EXPECT_EQ ("ab;cd;ef;", std::string (reply, (size_t) juce::jmax (0, result)));
}

TEST_F (TCPClientTest, AShortReplyReturnsItsCountAndClosesTheConnectionWhenTheBudgetRunsOutOrThePeerCloses)
{
    struct Case
    {
        const char* label;
        bool peerCloses;
    };

    for (const auto& c : { Case { "silence after the reply", false }, Case { "peer closes after the reply", true } })
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture capture;
        // Silence is waited for to the end of the budget; a close must end the wait at once,
        // which a long budget shows however slow the machine is.
        context.settings.replyBudgetMs = c.peerCloses ? 5000 : 300;

        KTest::KTcpTestServer server (kBinaryRequestEnd, [&] (KTest::KTcpTestServer::Connection& connection, const std::string&)
        {
            connection.Ksend ("abc");
            if (c.peerCloses)
                connection.Kclose();
        });

        KTCPClient client (context);
        client.KstartClient();

        int result = 0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ ("abc", Kexchange (client, server.KgetPort(), 10, result));
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        if (c.peerCloses)
        {
            EXPECT_LT (elapsed, context.settings.replyBudgetMs) << "a closed connection is not waited for";
        }
        else
        {
            EXPECT_GE (elapsed, 250) << "the reply is waited for until the budget is used up";
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
        }

        EXPECT_TRUE (capture.Kcontains ("KTCPClientConnection->KsendMessageAndGetReply: Timeout on waiting for remote reply. Only 3 bytes read"));

        // The closed connection fails every request until the tick removes it.
        EXPECT_EQ ("", Kexchange (client, server.KgetPort(), 10, result));
        EXPECT_EQ (-1, result);
        EXPECT_TRUE (capture.Kcontains ("KTCPClient->KsendMessageAndGetReply: Failed to get connection! Aborted!"));

        Ktick (client, 1);
        EXPECT_EQ (0, client.KgetConnectionCount());
        EXPECT_EQ ("abc", Kexchange (client, server.KgetPort(), 3, result));
        EXPECT_EQ (2, server.KgetAcceptedCount());
        client.KstopClient();
    }
}

// The first reply comes with 250 bytes more than the caller reads; they wait in the socket
// when the second request is written.
TEST_F (TCPClientTest, FlushFirstDropsStaleInputBeforeTheRequest)
{
    const std::string stale (250, 's');

    for (const bool flushFirst : { true, false })
    {
        SCOPED_TRACE (flushFirst ? "flush first" : "no flush");
        KTest::KTcpTestServer server (kBinaryRequestEnd, [&] (KTest::KTcpTestServer::Connection& connection, const std::string&)
        {
            connection.Ksend (connection.KgetRequestCount() == 1 ? "R1" + stale : std::string ("R2"));
        });

        KTCPClient client (context);
        client.KstartClient();

        int result = 0;
        ASSERT_EQ ("R1", Kexchange (client, server.KgetPort(), 2, result));

        EXPECT_EQ (flushFirst ? "R2" : "ss", Kexchange (client, server.KgetPort(), 2, result, flushFirst));
        client.KstopClient();
    }
}

TEST_F (TCPClientTest, ARefusedRemoteFailsAtOnceForThirtyTicksAndThenConnectsAgain)
{
    KTest::KLogCapture capture;
    KTest::KTcpTestServer server (kBinaryRequestEnd, tcpClientEcho, false);
    const auto remote = "127.0.0.1:" + juce::String (server.KgetPort());

    KTCPClient client (context);
    client.KstartClient();

    int result = 0;
    Kexchange (client, server.KgetPort(), 4, result);
    EXPECT_EQ (-1, result);
    EXPECT_EQ ((juce::StringArray { "KTCPClientConnection->KTCPClientConnection: Cannot form connection to remore host " + remote,
                                    "KTCPClient->KsendMessageAndGetReply: Failed to get connection! Aborted!" }),
               capture.KgetMessages());

    ASSERT_TRUE (server.Klisten());

    for (int tick = 1; tick < 30; ++tick)
    {
        Ktick (client, 1);
        Kexchange (client, server.KgetPort(), 4, result);
        ASSERT_EQ (-1, result) << "after tick " << tick;
    }

    EXPECT_EQ (0, server.KgetAcceptedCount()) << "no connect is tried during the back-off";
    const auto messages = capture.KgetMessages();
    EXPECT_EQ (31, messages.size());
    EXPECT_EQ (1, (int) std::count_if (messages.begin(), messages.end(), [] (const juce::String& m)
                                       { return m.contains ("Cannot form connection"); }));

    Ktick (client, 1);
    EXPECT_EQ ("Rreq", Kexchange (client, server.KgetPort(), 4, result));
    EXPECT_EQ (1, server.KgetAcceptedCount());
}

TEST_F (TCPClientTest, TheTickRemovesConnectionsNobodyUses)
{
    struct Case
    {
        const char* label;
        int idleLimit;       // 0: the client's default
        bool closeWhenIdle;
        bool inactivate;
        bool held;           // a caller holds the connection throughout
        int ticksToRemoval;  // 0: never
    };

    const Case cases[] = {
        { "close when idle: the third tick", 0, true, false, false, 3 },
        { "kept open", 0, false, false, false, 0 },
        { "idle limit -1: the first tick", -1, false, false, false, 1 },
        { "inactivated: the next tick", 0, false, true, false, 1 },
        { "in use", -1, true, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KTcpTestServer server (kBinaryRequestEnd, tcpClientEcho);
        KTCPClient client (context);
        if (c.idleLimit != 0)
            client.KsetIdleLimit (c.idleLimit);
        client.KstartClient();

        int result = 0;
        ASSERT_EQ ("Rreq", Kexchange (client, server.KgetPort(), 4, result, false, c.closeWhenIdle));
        auto* held = c.held ? client.kgetConnection ("127.0.0.1", server.KgetPort(), c.closeWhenIdle) : nullptr;
        if (c.inactivate)
            client.KinactivateAllConnections();

        int ticks = 0;
        while (client.KgetConnectionCount() > 0 && ticks < 10)
        {
            Ktick (client, 1);
            ++ticks;
        }

        EXPECT_EQ (c.ticksToRemoval == 0 ? 10 : c.ticksToRemoval, ticks);

        if (c.ticksToRemoval > 0)
        {
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));
        }

        client.kreturnConnection (held);
    }
}

TEST_F (TCPClientTest, StopWaitsForAConnectionInUseAndThenEveryGetFails)
{
    KTest::KLogCapture capture;
    KTest::KTcpTestServer server (kBinaryRequestEnd, tcpClientEcho);
    KTCPClient client (context);
    client.KstartClient();

    auto* held = client.kgetConnection ("127.0.0.1", server.KgetPort(), true);
    ASSERT_NE (nullptr, held);

    std::atomic<bool> stopped { false };
    std::thread stopper ([&] { client.KstopClient(); stopped = true; });

    // A loaded machine may start the stop late: until then a connection asked for is given
    // back at once, so that it holds nothing up.
    EXPECT_TRUE (KTest::KwaitUntil ([&]
    {
        auto* connection = client.kgetConnection ("127.0.0.1", server.KgetPort(), true);
        if (connection == nullptr)
            return true;
        client.kreturnConnection (connection);
        return false;
    })) << "the stop takes no new users";
    juce::Thread::sleep (100);
    EXPECT_FALSE (stopped) << "the stop waits while the connection is held";

    client.kreturnConnection (held);
    stopper.join();
    EXPECT_EQ (0, client.KgetConnectionCount());
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetClosedByClientCount() == 1; }));

    int result = 0;
    Kexchange (client, server.KgetPort(), 4, result);
    EXPECT_EQ (-1, result);
    EXPECT_TRUE (capture.KgetText().contains ("*WARNING* KTCPClient->kgetConnection: TCP client service NOT running or exiting!"));
}

// A reply read sleeps until bytes come rather than waking in rounds, so the stop must end it:
// a request waiting for a device that does not answer fails at once, and the stop does not
// wait out the reply budget.
TEST_F (TCPClientTest, StopEndsAReplyReadInProgressAtOnce)
{
    KTest::KLogCapture capture;
    context.settings.replyBudgetMs = 20000;
    KTest::KTcpTestServer server (kBinaryRequestEnd, {}); // never answers
    KTCPClient client (context);
    client.KstartClient();

    std::atomic<int> result { 0 };
    std::thread requester ([&]
    {
        int r = 0;
        Kexchange (client, server.KgetPort(), 4, r);
        result = r;
    });
    ASSERT_TRUE (server.KwaitForRequests (1));
    juce::Thread::sleep (50);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    client.KstopClient();
    requester.join();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 3000.0) << "neither waited for the reply budget";
    EXPECT_EQ (0, result.load()) << "no byte of the reply came";
    EXPECT_EQ (0, client.KgetConnectionCount());
}

// Writes of a message far larger than the socket buffers to a peer that reads nothing run
// out of time; every attempt is logged and the connection is closed after the third.
TEST_F (TCPClientTest, AWriteThatNeverCompletesIsTriedThreeTimesAndClosesTheConnection)
{
    KTest::KLogCapture capture;
    context.settings.writeWaitMs = 50;

    std::atomic<bool> reading { false };
    KTest::KTcpTestServer server (kBinaryRequestEnd, {}, true, [&] (KTest::KTcpTestServer::Connection&)
    {
        while (! reading) // holds the server's thread, so that nothing is read
            juce::Thread::sleep (5);
    });

    // Lets the server's thread go on however the test ends, before the server is destroyed.
    struct ReadingRelease
    {
        std::atomic<bool>& flag;
        ~ReadingRelease() { flag = true; }
    } release { reading };

    KTCPClient client (context);
    client.KstartClient();

    auto* connection = client.kgetConnection ("127.0.0.1", server.KgetPort(), true);
    ASSERT_NE (nullptr, connection);

    const juce::MemoryBlock huge (32 * 1024 * 1024, true);
    EXPECT_FALSE (connection->KsendMessage (huge.getData(), (int) huge.getSize()));
    EXPECT_FALSE (connection->KisActive());
    client.kreturnConnection (connection);

    const auto messages = capture.KgetMessages();
    ASSERT_EQ (4, messages.size());
    const auto prefix = "KTCPClientConnection->KsendMessage: Error writing TCP message to 127.0.0.1:" + juce::String (server.KgetPort()) + " : error =";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE (messages[i].startsWith (prefix)) << messages[i];
        EXPECT_TRUE (messages[i].endsWith (". Retry " + juce::String (2 - i) + "...")) << messages[i];
    }
    EXPECT_EQ ("KTCPClientConnection->KsendMessage: All retry failed writing TCP message to 127.0.0.1:"
                   + juce::String (server.KgetPort()) + ". Inactivating the connection.",
               messages[3]);
}

// After the peer has closed and reset the connection, a write fails at once; the writer
// connects again and the next attempt goes out on the new connection.
TEST_F (TCPClientTest, AWriteToAConnectionThePeerBrokeConnectsAgain)
{
    KTest::KLogCapture capture;
    std::atomic<bool> closed { false };
    KTest::KTcpTestServer server (kBinaryRequestEnd, [&] (KTest::KTcpTestServer::Connection& connection, const std::string&)
    {
        if (! closed.exchange (true))
            connection.Kclose();
    });

    KTCPClient client (context);
    client.KstartClient();
    auto* connection = client.kgetConnection ("127.0.0.1", server.KgetPort(), true);
    ASSERT_NE (nullptr, connection);

    ASSERT_TRUE (connection->KsendMessage (kBinaryRequest.data(), (int) kBinaryRequest.size()));
    ASSERT_TRUE (server.KwaitForRequests (1));
    juce::Thread::sleep (50);
    connection->KsendMessage ("lost", 4); // answered by a reset
    juce::Thread::sleep (50);

    EXPECT_TRUE (connection->KsendMessage (kBinaryRequest.data(), (int) kBinaryRequest.size()));
    EXPECT_TRUE (server.KwaitForRequests (2));
    EXPECT_EQ (2, server.KgetAcceptedCount());
    EXPECT_TRUE (capture.Kcontains ("KTCPClientConnection->KsendMessage: Error writing TCP message to 127.0.0.1:"
                                    + juce::String (server.KgetPort()) + " : error =-1. Retry 2..."));
    client.kreturnConnection (connection);
}

TEST_F (TCPClientTest, TestConnectionAnswersWhetherTheRemoteTakesAConnection)
{
    KTest::KTcpTestServer refusing (kBinaryRequestEnd, {}, false);
    KTest::KTcpTestServer listening (kBinaryRequestEnd, {});

    EXPECT_FALSE (KTCPClient::KtestConnection ("127.0.0.1", refusing.KgetPort(), 500));
    EXPECT_TRUE (KTCPClient::KtestConnection ("127.0.0.1", listening.KgetPort(), 500));
    EXPECT_FALSE (KTCPClient::KtestConnection ("127.0.0.1", 70000, 500));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return listening.KgetClosedByClientCount() == 1; }));
}
