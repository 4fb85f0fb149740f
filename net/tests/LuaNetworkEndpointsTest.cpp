/*
 * Checks the endpoints a Lua driver uses (stream server and client, datagram server and client,
 * HTTP connection) against real sockets on the local machine. One listener turns each notification
 * into a line of text with the endpoint's number, and the tests compare these lines or count them.
 * Endpoints report from threads of their own, so a test waits for a total number of events after a
 * step before it takes the next one; that makes the order predictable. The tests cover the
 * numbering, the silence after a listener's removal, and the release of the endpoints one after
 * another.
 */
#include "net/KTCPLuaClient.h"
#include "net/KTCPLuaServer.h"
#include "net/KUDPClient.h"
#include "net/KUDPLuaServer.h"
#include "net/KURLClientConnection.h"
#include "net/tests/KTestNetContext.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    /** Records, in order, every notification a Lua driver's endpoints give it. */
    class LuaRecordingListener : public KLuaNetworkListener,
                                 public KURLConnectionListener
    {
    public:
        void KluaTCPServerMessageReceived (int server, int connection, const juce::uint8* data, int size) override
        {
            Krecord ("tcp server " + juce::String (server) + " connection " + juce::String (connection) + ": " + Ktext (data, size));
        }

        void KluaTCPClientMessageReceived (int client, int remotePort, const juce::uint8* data, int size) override
        {
            // The port differs from run to run, so its value stays out of the text. A port of 0 or
            // less adds " without port", which makes the comparison with the expected line fail.
            Krecord ("tcp client " + juce::String (client) + (remotePort > 0 ? "" : " without port") + ": " + Ktext (data, size));
        }

        void KluaUDPServerMessageReceived (int server, int localPort, const juce::uint8* data, int size) override
        {
            Krecord ("udp server " + juce::String (server) + (localPort > 0 ? "" : " without port") + ": " + Ktext (data, size));
        }

        void KluaTCPConnectionCreated (int server, int connection, int) override
        {
            Krecord ("tcp server " + juce::String (server) + " connection " + juce::String (connection) + " created");
        }

        void KluaTCPConnectionRemoved (int server, int connection, int) override
        {
            Krecord ("tcp server " + juce::String (server) + " connection " + juce::String (connection) + " removed");
        }

        void KURLCompleted (int connection, const juce::String& url, bool, int statusCode, bool&, const juce::String&) override
        {
            // Only the number and the status code are kept, as in "url 4: 200"; the address and
            // the success flag are left out.
            Krecord ("url " + juce::String (connection) + ": " + juce::String (statusCode));
        }

        juce::StringArray KgetEvents() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return events;
        }

        // The count is the total since the test began, not the number of new events, so each wait
        // in a test names a higher number than the one before.
        bool KwaitForEvents (int count) const
        {
            return KTest::KwaitUntil ([&] { return KgetEvents().size() >= count; });
        }

    private:
        static juce::String Ktext (const juce::uint8* data, int size)
        {
            // The size is passed on because the data is a byte range that need not end in a null.
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), size);
        }

        void Krecord (const juce::String& event)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            events.add (event);
        }

        mutable std::mutex mutex;
        juce::StringArray events;
    };

    class LuaNetworkEndpointsTest : public KTest::KNetContextFixture
    {
    protected:
        /** A server of the kind on a free port, with the listener added and its thread
            running. */
        template <typename Server>
        std::unique_ptr<Server> KstartServer (int number)
        {
            bool ok = false;
            auto server = std::make_unique<Server> (number, 0, ok, context);
            EXPECT_TRUE (ok);
            server->KaddListener (&listener);
            server->startThread();
            return server;
        }

        // Belongs to the fixture, so it outlives the endpoints, which are locals of the test
        // bodies.
        LuaRecordingListener listener;
    };
}

TEST_F (LuaNetworkEndpointsTest, EachEndpointNotifiesItsLuaListenersWithItsNumber)
{
    auto tcpServerOwner = KstartServer<KTCPLuaServer> (11);
    auto udpServerOwner = KstartServer<KUDPLuaServer> (12);
    auto& tcpServer = *tcpServerOwner;
    auto& udpServer = *udpServerOwner;

    // Answers each line with "re:" in front. The line still has its terminator, so "ask\n" comes
    // back as "re:ask\n".
    KTest::KTcpTestServer remote ('\n', [] (KTest::KTcpTestServer::Connection& c, const std::string& r) { c.Ksend ("re:" + r); });
    KTCPLuaClient tcpClient (13, context);
    tcpClient.KaddListener (&listener);
    tcpClient.KstartClient();

    {
        KTest::KTcpTestPeer first (tcpServer.KgetPort());
        ASSERT_TRUE (first.Ksend ("one", 3));
        // Two events: the connection's creation and its message. Waiting here, and again after the
        // second connection, fixes the order of the first four events.
        ASSERT_TRUE (listener.KwaitForEvents (2));
        KTest::KTcpTestPeer second (tcpServer.KgetPort());
        ASSERT_TRUE (listener.KwaitForEvents (3));
        ASSERT_TRUE (second.Ksend ("two", 3));
        ASSERT_TRUE (listener.KwaitForEvents (4));
        first.Kclose();
        second.Kclose();
    }
    // The fixture's timer never ticks, so the loop ticks the server itself until both removals are
    // reported, which brings the total from 4 to 6.
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        Ktick (tcpServer, 1);
        return listener.KgetEvents().size() == 6;
    }));

    KTest::KUdpTestPeer peer;
    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", udpServer.KgetBoundPort(), "dgram", 5));
    ASSERT_TRUE (listener.KwaitForEvents (7));

    bool created = false;
    ASSERT_TRUE (tcpClient.KsendMessage ("127.0.0.1", remote.KgetPort(), true, "ask\n", 4, created));
    ASSERT_TRUE (listener.KwaitForEvents (8));

    const auto events = listener.KgetEvents();
    EXPECT_EQ ((juce::StringArray { "tcp server 11 connection 1 created", "tcp server 11 connection 1: one",
                                    "tcp server 11 connection 2 created", "tcp server 11 connection 2: two" }),
               juce::StringArray (events.begin(), 4));
    // The two connections close almost together and either removal may come first, so these checks
    // ignore the order. The datagram and the client's answer were each waited for, so they have
    // the fixed places 6 and 7.
    EXPECT_TRUE (events.contains ("tcp server 11 connection 1 removed"));
    EXPECT_TRUE (events.contains ("tcp server 11 connection 2 removed"));
    EXPECT_EQ ("udp server 12: dgram", events[6]);
    EXPECT_EQ ("tcp client 13: re:ask\n", events[7]);

    tcpServer.KremoveListener (&listener);
    udpServer.KremoveListener (&listener);
    tcpClient.KstopConnections();
    tcpClient.KstopClient();
    tcpClient.KremoveListener (&listener);
    tcpServer.KstopServer();
    udpServer.KstopServer();
}

// A driver removes itself from an endpoint that still receives: once the removal has
// returned, nothing more reaches it, however busy the endpoint is.
TEST_F (LuaNetworkEndpointsTest, NothingReachesAListenerOnceItsRemovalHasReturned)
{
    auto serverOwner = KstartServer<KUDPLuaServer> (1);
    auto& server = *serverOwner;

    std::atomic<bool> sending { true };
    std::thread flood ([&]
    {
        KTest::KUdpTestPeer peer;
        while (sending)
        {
            peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), "x", 1);
            juce::Thread::sleep (1);
        }
    });

    // Five events show that datagrams are really reaching the listener when it is removed; without
    // them the silence afterwards would prove nothing.
    ASSERT_TRUE (listener.KwaitForEvents (5));
    server.KremoveListener (&listener);
    // Counted after the removal has returned, so a delivery that was still running and recorded
    // its event later would raise the second count.
    const int afterRemoval = listener.KgetEvents().size();
    juce::Thread::sleep (50);
    EXPECT_EQ (afterRemoval, listener.KgetEvents().size());

    sending = false;
    // The thread uses the server by reference, so it has to end before the server is stopped and
    // destroyed.
    flood.join();
    server.KstopServer();
}

// The driver's release: TCP servers, TCP clients, UDP servers, the UDP client and the HTTP
// connections, each as the driver does it. After every step what was released has gone quiet
// and closed its sockets, and what is left still works.
TEST_F (LuaNetworkEndpointsTest, TheDriversReleaseOrderStopsEachEndpointAndLeavesTheOthersWorking)
{
    auto tcpServer = KstartServer<KTCPLuaServer> (1);
    auto udpServer = KstartServer<KUDPLuaServer> (3);
    auto tcpClient = std::make_unique<KTCPLuaClient> (2, context);
    auto udpClient = std::make_unique<KUDPClient> (0, context);
    auto http = std::make_unique<KURLClientConnection> (4, context.settings);

    KTest::KTcpTestServer remote ('\n', [] (KTest::KTcpTestServer::Connection& c, const std::string&) { c.Ksend ("re"); });
    KTest::KHttpTestServer web ([] (const KTest::KHttpTestServer::Request&) { return KTest::KHttpTestServer::Kresponse (200, "{}"); });

    tcpClient->KaddListener (&listener);
    tcpClient->KstartClient();
    udpClient->KstartClient();
    http->KaddListener (&listener);

    KTest::KTcpTestPeer peer (tcpServer->KgetPort());
    // The one event is the creation of the peer's connection, which is why the count of events
    // seen starts at 1.
    ASSERT_TRUE (listener.KwaitForEvents (1));
    // Kept now, because the port is needed again after the server object is gone.
    const int udpPort = udpServer->KgetBoundPort();

    // Sends to every endpoint still there and answers, sorted, what they reported.
    int seen = 1;
    const auto probe = [&] (bool server, bool client, bool datagram, bool url)
    {
        bool created = false;
        bool sent = true;
        if (server)
            sent = peer.Ksend ("s", 1) && sent;
        if (client)
            sent = tcpClient->KsendMessage ("127.0.0.1", remote.KgetPort(), false, "c\n", 2, created) && sent;
        if (datagram)
            sent = udpClient->KsendMessage ("127.0.0.1", udpPort, "u", 1) && sent;
        // The count of events seen goes into the path, so each probe asks for another address:
        // "/1" first, then "/5" after four events.
        if (url)
            sent = http->KqueueGetRequest (web.KgetURL ("/" + juce::String (seen))) && sent;
        EXPECT_TRUE (sent);

        const int count = (server ? 1 : 0) + (client ? 1 : 0) + (datagram ? 1 : 0) + (url ? 1 : 0);
        EXPECT_TRUE (listener.KwaitForEvents (seen + count));
        // Leaves time for an event too many, such as one from a released endpoint, which would
        // then show up in the returned text.
        juce::Thread::sleep (20);

        const auto events = listener.KgetEvents();
        juce::StringArray added (events.begin() + seen, events.size() - seen);
        // The endpoints answer in varying order; sorting makes the joined text comparable.
        added.sort (false);
        seen = events.size();
        return added.joinIntoString (" | ");
    };

    EXPECT_EQ ("tcp client 2: re | tcp server 1 connection 1: s | udp server 3: u | url 4: 200", probe (true, true, true, true));

    // The listener goes first, so the closing of the peer's connection adds no "removed" event to
    // the next probe.
    tcpServer->KremoveListener (&listener);
    tcpServer->KstopServer();
    tcpServer->stopThread (context.settings.connectionStopWaitMs);
    tcpServer.reset();
    // Seen from the other end: the socket itself is closed, not just the object gone.
    EXPECT_TRUE (peer.KwaitForClose());
    EXPECT_EQ ("tcp client 2: re | udp server 3: u | url 4: 200", probe (false, true, true, true));

    tcpClient->KstopConnections();
    tcpClient->KstopClient();
    tcpClient->KremoveListener (&listener);
    tcpClient.reset();
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return remote.KgetClosedByClientCount() == 1; }));
    EXPECT_EQ ("udp server 3: u | url 4: 200", probe (false, false, true, true));

    udpServer->KremoveListener (&listener);
    udpServer->KstopServer();
    udpServer->stopThread (context.settings.connectionStopWaitMs);
    udpServer.reset();
    KTest::KUdpTestPeer rebind (false, udpPort);
    EXPECT_TRUE (rebind.KisBound()) << "the server's port is free again";

    // This client was never given a listener, so it has none to remove; its datagrams showed up
    // only through the server's events.
    udpClient->KstopClient();
    udpClient.reset();
    EXPECT_EQ ("url 4: 200", probe (false, false, false, true));

    http->KstopConnection();
    http->KremoveListener (&listener);
    // This call waits for the thread but does not ask it to exit, so the connection has to be
    // stopped before it.
    http->waitForThreadToExit (context.settings.connectionStopWaitMs);
    http.reset();

    juce::Thread::sleep (50);
    // The probes added 4, 3, 2 and 1 events to the first, so the total should stay at 11 now that
    // every endpoint is released.
    EXPECT_EQ (seen, listener.KgetEvents().size());
}
