#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/KSocketLayer.h"
#include "net/KUDPClient.h"
#include "net/tests/KTestUDPServer.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
    juce::MemoryBlock sharingBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    /** Another program's socket on a port the system chose for it, with SO_REUSEADDR set
        before the bind, as the framework sets it on every socket. */
    std::unique_ptr<juce::DatagramSocket> sharingSocketOnAnyPort()
    {
        auto socket = std::make_unique<juce::DatagramSocket>();
        EXPECT_TRUE (socket->bindToPort (0));
        return socket;
    }
}

// The adapter service binds its client's connections and its server to one port. With
// SO_REUSEADDR on both, Linux hands a unicast datagram for the port to the socket bound
// last, and a broadcast to both.
TEST (PortSharing, AClientConnectionBoundAfterTheServerTakesTheUnicastDatagramsWhileItLives)
{
    KNetworkTimerManager timer (KTest::KshortNetworkSettings());
    KNetworkThreadCleanupManager cleanup (KTest::KshortNetworkSettings());
    cleanup.KstartManager();
    KNetworkContext context { KTest::KshortNetworkSettings(), &timer, &cleanup };

    KTest::KRecordingServerListener listener;
    bool ok = false;
    KTest::KTestUDPServer server (0, ok, context);
    ASSERT_TRUE (ok);
    server.KaddServerListener (&listener);
    server.startThread();
    const int port = server.KgetBoundPort();

    KUDPClient client (port, context);
    client.KstartClient();
    KTest::KUdpTestPeer peer;

    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, sharingBytes ("before")));
    ASSERT_TRUE (listener.KwaitForCount (1));

    ASSERT_TRUE (client.KsendMessage ("127.0.0.1", peer.KgetPort(), "x", 1));
    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, sharingBytes ("while")));
    EXPECT_FALSE (listener.KwaitForCount (2, 200)) << "the unicast datagram went to the client's connection";

    ASSERT_TRUE (peer.KsendTo ("127.255.255.255", port, sharingBytes ("broadcast")));
    ASSERT_TRUE (listener.KwaitForCount (2));

    for (int i = 0; i < 3; ++i)
        client.KnetworkTimerCallback();
    ASSERT_EQ (0, client.KgetConnectionCount());

    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, sharingBytes ("after")));
    ASSERT_TRUE (listener.KwaitForCount (3));

    const auto d = listener.KgetDeliveries();
    EXPECT_EQ (sharingBytes ("before"), d[0].bytes);
    EXPECT_EQ (sharingBytes ("broadcast"), d[1].bytes);
    EXPECT_EQ (sharingBytes ("after"), d[2].bytes);

    client.KstopClient();
    server.KstopServer();
    server.stopThread (5000);
}

// Test programs run side by side, each with a console on ports of its own. A reserved port
// takes the console's server, which receives what is sent to it; no other program's search
// for a free port, reservation or automatic bind lands on it, even with SO_REUSEADDR, which
// would share the port and take the datagrams meant for the console.
TEST (PortSharing, AReservedPortTakesTheConsolesServerAndNoOtherSocketThatWouldShareIt)
{
    KNetworkTimerManager timer (KTest::KshortNetworkSettings());
    KNetworkThreadCleanupManager cleanup (KTest::KshortNetworkSettings());
    cleanup.KstartManager();
    KNetworkContext context { KTest::KshortNetworkSettings(), &timer, &cleanup };

    KTest::KUdpPortReservations reservations;
    const int port = reservations.Kreserve();
    ASSERT_GT (port, 0);
    EXPECT_LT (port, 32768) << "automatic binds reach the port";

    KTest::KRecordingServerListener listener;
    bool ok = false;
    KTest::KTestUDPServer server (port, ok, context);
    ASSERT_TRUE (ok);
    server.KaddServerListener (&listener);
    server.startThread();

    // What another program does while the console listens.
    KTest::KUdpPortReservations other;
    std::vector<std::unique_ptr<juce::DatagramSocket>> automatic;
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_NE (port, other.Kreserve());
        EXPECT_NE (port, KTest::KfindFreeUdpPort());
        automatic.push_back (sharingSocketOnAnyPort());
        EXPECT_NE (port, automatic.back()->getBoundPort());
    }

    KTest::KUdpTestPeer peer;
    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, sharingBytes ("to the console")));
    ASSERT_TRUE (listener.KwaitForCount (1));
    EXPECT_EQ (sharingBytes ("to the console"), listener.KgetDeliveries()[0].bytes);

    server.KstopServer();
    server.stopThread (5000);
}

// A socket of the console's bound to a port the system chooses gets a port that no other
// socket holds, though it takes SO_REUSEADDR like every socket of the console: bound with the
// option set, it could get a port that another program's socket holds with it, and the
// unicast datagrams for that port would reach only one of them.
TEST (PortSharing, ASystemChosenPortIsNoPortThatAnotherSocketHoldsAndCanStillBeShared)
{
    std::set<int> held;
    std::vector<std::unique_ptr<juce::DatagramSocket>> others;
    for (int i = 0; i < 300; ++i)
    {
        others.push_back (sharingSocketOnAnyPort());
        held.insert (others.back()->getBoundPort());
    }

    std::vector<std::unique_ptr<juce::DatagramSocket>> ours;
    for (int i = 0; i < 300; ++i)
    {
        ours.push_back (std::make_unique<juce::DatagramSocket>());
        ASSERT_TRUE (KSocketLayer::KbindReusable (*ours.back(), 0, {}));
        EXPECT_EQ (0u, held.count (ours.back()->getBoundPort())) << ours.back()->getBoundPort();
    }

    // A socket of the console's that names the port shares it, as the adapter service's do.
    juce::DatagramSocket sharing;
    EXPECT_TRUE (KSocketLayer::KbindReusable (sharing, ours.front()->getBoundPort(), {}));
}
