#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/KUDPClient.h"
#include "net/tests/KTestUDPServer.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock sharingBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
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
