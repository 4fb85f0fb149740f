/*
 * Drives a UDP client against a real receiving socket on the loopback and checks when it opens,
 * reuses, closes and refuses connections. The fixture supplies the settings, a timer manager and
 * the peer; a test starts a client, sends through it, and compares the connection count, the
 * datagrams at the peer and the captured log lines. Idle time passes only when a test calls Ktick,
 * on the test's own thread, so ageing is exact and needs no waiting. A client must be started
 * before it sends, and once stopped it refuses again.
 */
#include "net/KNetworkTimerManager.h"
#include "net/KSocketLayer.h"
#include "net/KUDPClient.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    const char kPayload[] = "payload";

    class UDPClientTest : public ::testing::Test
    {
    protected:
        UDPClientTest()
        {
            context.settings = KTest::KshortNetworkSettings();
            context.timerManager = &timer; // never started: the tests tick the client themselves
        }

        static void Ktick (KUDPClient& client, int ticks)
        {
            for (int i = 0; i < ticks; ++i)
                client.KnetworkTimerCallback();
        }

        bool KsendToPeer (KUDPClient& client, const juce::String& address = "127.0.0.1")
        {
            // This overload names no local port, so the client uses the one given to its
            // constructor. sizeof counts the closing NUL, which makes the payload 8 bytes.
            return client.KsendMessage (address, peer.KgetPort(), kPayload, (int) sizeof (kPayload));
        }

        /** The source port of the next datagram at the peer; 0 when none came. */
        int KnextSourcePort()
        {
            const auto d = peer.Kreceive();
            return d ? d->sourcePort : 0;
        }

        // The context keeps a plain pointer to this timer. Clients are locals of the test bodies,
        // so they are gone before the fixture's members are destroyed.
        KNetworkTimerManager timer { KTest::KshortNetworkSettings() };
        KNetworkContext context;
        KTest::KUdpTestPeer peer;
    };
}

TEST_F (UDPClientTest, KeepsOneConnectionPerAddressInterfaceRemotePortAndLocalPort)
{
    KTest::KUdpTestPeer fixedLocal; // holds a port for the client to share through SO_REUSEADDR
    const int local = fixedLocal.KgetPort();

    KUDPClient client (0, context);
    client.KstartClient();

    struct Case
    {
        const char* label;
        const char* address;
        const char* interfaceAddress;
        int localPort;
        int connections;
    };

    // The counts are running totals for one client: a row adds one when its combination is new and
    // nothing when it repeats, giving 1, 1, 2, 3, 4, 4.
    const Case cases[] = {
        { "first send", "127.0.0.1", "", 0, 1 },
        { "same destination again", "127.0.0.1", "", 0, 1 },
        { "another address", "127.0.0.2", "", 0, 2 },
        { "same address through an interface", "127.0.0.1", "127.0.0.1", 0, 3 },
        { "same address from a chosen local port", "127.0.0.1", "", local, 4 },
        { "the chosen local port again", "127.0.0.1", "", local, 4 },
    };

    std::map<juce::String, int> sourcePorts;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The interface overload takes no local port, so a row that names an interface has to
        // leave localPort at 0.
        const bool sent = juce::String (c.interfaceAddress).isEmpty()
                              ? client.KsendMessage (c.address, peer.KgetPort(), c.localPort, kPayload, (int) sizeof (kPayload))
                              : client.KsendMessageToInterface (c.address, c.interfaceAddress, peer.KgetPort(), kPayload,
                                                                (int) sizeof (kPayload));
        ASSERT_TRUE (sent);
        EXPECT_EQ (c.connections, client.KgetConnectionCount());

        const int source = KnextSourcePort();
        const auto key = juce::String (c.address) + "|" + c.interfaceAddress + "|" + juce::String (c.localPort);
        // Rows 2 and 6 repeat the keys of rows 1 and 5. An equal source port shows that the old
        // socket was used, which the connection count alone would not prove.
        if (sourcePorts.count (key) > 0)
        {
            EXPECT_EQ (sourcePorts[key], source) << "a reused connection sends from the same socket";
        }
        sourcePorts[key] = source;
        if (c.localPort != 0)
        {
            EXPECT_EQ (c.localPort, source);
        }
    }

    client.KstopClient();
    EXPECT_EQ (0, client.KgetConnectionCount());
}

// The two key texts below have the same 32-bit text hash for every remote and local port, as
// both addresses are twelve characters long. Keyed by the hash, the second send would go out
// through the first address's connection, to the first address.
TEST_F (UDPClientTest, DestinationsWhoseKeysShareAHashNeverShareAConnection)
{
    const juce::String first = "127.28.36.52", second = "127.107.18.1";
    // Rebuilds the client's key text: address, interface (empty here), remote port and local port,
    // joined by colons. The assertion below guards the premise, since without a real collision the
    // test would prove nothing.
    const auto tail = "::" + juce::String (peer.KgetPort()) + ":0";
    ASSERT_EQ ((first + tail).hashCode(), (second + tail).hashCode());

    KUDPClient client (0, context);
    client.KstartClient();
    ASSERT_TRUE (KsendToPeer (client, first));
    ASSERT_TRUE (KsendToPeer (client, second));
    EXPECT_EQ (2, client.KgetConnectionCount());

    // Declarators are initialised from left to right, so a is the first datagram to be received
    // and b the second.
    const auto a = peer.Kreceive(), b = peer.Kreceive();
    ASSERT_TRUE (a && b);
    EXPECT_EQ (first, a->destination);
    EXPECT_EQ (second, b->destination);
}

TEST_F (UDPClientTest, AnIdleConnectionClosesOnTheThirdTickAndTheNextSendBindsItsPortAgain)
{
    KTest::KUdpTestPeer fixedLocal;
    KUDPClient client (fixedLocal.KgetPort(), context);
    client.KstartClient();

    ASSERT_TRUE (KsendToPeer (client));
    Ktick (client, 1);
    ASSERT_TRUE (KsendToPeer (client)); // sending makes it young again
    // Two idle ticks since the second send. Had that send not reset the age, this would be ticks
    // two and three and the connection would be gone already.
    Ktick (client, 2);
    EXPECT_EQ (1, client.KgetConnectionCount());
    Ktick (client, 1);
    EXPECT_EQ (0, client.KgetConnectionCount());

    ASSERT_TRUE (KsendToPeer (client));
    EXPECT_EQ (1, client.KgetConnectionCount());
    // Three sends are waiting at the peer. The third came from a new connection, so the fixed port
    // was bound a second time after the idle close.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (fixedLocal.KgetPort(), KnextSourcePort());
}

TEST_F (UDPClientTest, AConnectionThatCannotBindStaysUntilTheTickAndFailsEverySend)
{
    KTest::KLogCapture capture;
    // Created with false, this peer does not share its port, so the client's bind fails for as
    // long as the peer exists.
    auto holder = std::make_unique<KTest::KUdpTestPeer> (false);
    const int taken = holder->KgetPort();

    KUDPClient client (taken, context);
    client.KstartClient();
    EXPECT_FALSE (KsendToPeer (client));
    EXPECT_FALSE (KsendToPeer (client));
    EXPECT_EQ (1, client.KgetConnectionCount());

    // One bind error for two sends: the failed connection stays in the list and makes the second
    // send fail without another attempt to bind.
    EXPECT_EQ ((juce::StringArray { "KUDPClientConnection::KUDPClientConnection: Error binding to local port : " + juce::String (taken),
                                    "KUDPClient->KsendMessage: Failed to get connection! Aborted!",
                                    "KUDPClient->KsendMessage: Failed to get connection! Aborted!" }),
               capture.KgetMessages());

    // A single tick removes a connection that failed to bind, whereas an idle one lasts until its
    // third. The next send can then try the port afresh.
    Ktick (client, 1);
    EXPECT_EQ (0, client.KgetConnectionCount());

    holder.reset();
    EXPECT_TRUE (KsendToPeer (client));
    EXPECT_EQ (taken, KnextSourcePort());
}

TEST_F (UDPClientTest, SendsUpToTheSizeLimitAndARefusedSendTouchesNothing)
{
    KUDPClient client (0, context);
    client.KstartClient();

    const auto limit = KTest::KpatternBytes (2048, 1);
    ASSERT_TRUE (client.KsendMessage ("127.0.0.1", peer.KgetPort(), limit.getData(), 2048));
    const auto arrived = peer.Kreceive();
    ASSERT_TRUE (arrived);
    EXPECT_EQ (limit, arrived->data);

    // Brings the connection to age two before the refused send. If that send counted as use, the
    // single tick at the end would leave the connection open.
    Ktick (client, 2);
    {
        KTest::KLogCapture capture;
        const auto over = KTest::KpatternBytes (2049, 2);
        EXPECT_FALSE (client.KsendMessage ("127.0.0.1", peer.KgetPort(), over.getData(), 2049));
        EXPECT_EQ (juce::StringArray { "KUDPClientConnection->KsendMessage: Message size \"2049\" exceed system maximum of \"2048\"" },
                   capture.KgetMessages());
    }
    EXPECT_FALSE (peer.Kreceive (100));

    // Still the third idle tick after the last real send.
    Ktick (client, 1);
    EXPECT_EQ (0, client.KgetConnectionCount());
}

TEST_F (UDPClientTest, AFailedWriteClosesTheConnectionUntilTheTickRemovesIt)
{
    KTest::KLogCapture capture;
    KUDPClient client (0, context);
    client.KstartClient();

    // Port 70000 is above 65535, so the write itself fails. The first send logs the write error
    // and closes the connection; the second finds it closed and logs only that it got no
    // connection.
    EXPECT_FALSE (client.KsendMessage ("127.0.0.1", 70000, kPayload, 4));
    EXPECT_FALSE (client.KsendMessage ("127.0.0.1", 70000, kPayload, 4));
    EXPECT_EQ (1, client.KgetConnectionCount());
    EXPECT_EQ ((juce::StringArray { "KUDPClientConnection->KsendMessage: Error writing UDP message to 127.0.0.1:70000 to interface :  : error=-1",
                                    "KUDPClientConnection->KsendMessage: Error sending to UDP port 127.0.0.1:70000 to interface : !! Inactivating the connection.",
                                    "KUDPClient->KsendMessage: Failed to get connection! Aborted!" }),
               capture.KgetMessages());

    Ktick (client, 1);
    EXPECT_EQ (0, client.KgetConnectionCount());
}

TEST_F (UDPClientTest, SendsBeforeTheStartAndAfterTheStopAreRefused)
{
    KTest::KLogCapture capture;
    KUDPClient client (0, context);
    EXPECT_FALSE (KsendToPeer (client));

    client.KstartClient();
    EXPECT_TRUE (KsendToPeer (client));
    client.KstopClient();
    EXPECT_FALSE (client.KsendMessageToInterface ("127.0.0.1", "127.0.0.1", peer.KgetPort(), kPayload, 4));

    // A refusal logs two lines, one from the connection lookup and one naming the send method that
    // was called. The successful send in between adds none.
    EXPECT_EQ ((juce::StringArray { "KUDPClient->kgetConnection: UDP client service NOT running or exiting!",
                                    "KUDPClient->KsendMessage: Failed to get connection! Aborted!",
                                    "KUDPClient->kgetConnection: UDP client service NOT running or exiting!",
                                    "KUDPClient->KsendMessageToInterface: Failed to get connection! Aborted!" }),
               capture.KgetMessages());
}

TEST_F (UDPClientTest, StopWaitsUntilNoConnectionIsInUse)
{
    KUDPClient client (0, context);
    client.KstartClient();
    ASSERT_TRUE (KsendToPeer (client));

    // Uses the same address, interface, remote port and local port as the send above, so it takes
    // hold of that connection. It counts as in use until kreleaseConnection is called.
    auto* held = client.kgetConnection ("127.0.0.1", {}, peer.KgetPort(), 0);
    ASSERT_NE (nullptr, held);

    std::atomic<bool> stopped { false };
    // From here to the join only EXPECT is used: an ASSERT would return and destroy a joinable
    // std::thread, which ends the whole program.
    std::thread stopper ([&] { client.KstopClient(); stopped = true; });
    juce::Thread::sleep (100);
    EXPECT_FALSE (stopped.load());
    EXPECT_TRUE (held->KsendMessage (kPayload, 4)) << "a held connection is never closed";

    // Has to come before the join, as KstopClient waits for this release and the join would
    // otherwise block forever.
    client.kreleaseConnection (held);
    stopper.join();
    EXPECT_EQ (0, client.KgetConnectionCount());
}

TEST_F (UDPClientTest, AnInterfaceSendLeavesByTheInterfaceThatOwnsTheAddress)
{
    const int loopback = KTest::KgetLoopbackInterfaceIndex();
    ASSERT_GT (loopback, 0);
    EXPECT_EQ (loopback, KSocketLayer::KgetInterfaceIndex ("127.0.0.1"));
    // This address belongs to a range reserved for documentation, so no local interface should own
    // it. 0 stands for "no interface", also for text that is no address.
    EXPECT_EQ (0, KSocketLayer::KgetInterfaceIndex ("203.0.113.7"));
    EXPECT_EQ (0, KSocketLayer::KgetInterfaceIndex ("not an address"));

    KUDPClient client (0, context);
    client.KstartClient();

    for (const char* address : { "127.0.0.1", "255.255.255.255" })
    {
        SCOPED_TRACE (address);
        ASSERT_TRUE (client.KsendMessageToInterface (address, "127.0.0.1", peer.KgetPort(), kPayload, 4));
        const auto d = peer.Kreceive();
        ASSERT_TRUE (d);
        EXPECT_EQ (loopback, d->interfaceIndex);
        EXPECT_EQ (juce::String (address), d->destination);
    }
}
