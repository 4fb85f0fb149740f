/*
 * Exercises a UDP server over loopback: datagrams go out from a test peer, are read by the
 * server's receive thread, may pass a filter, and then reach the listeners on delivery threads or
 * wait in a queue. A recording listener can be closed, which holds a delivery thread inside its
 * callback, so a test can bring the server to a known busy state before it looks at counts, ticks
 * or stops. Because sending says nothing about arrival, tests wait for a delivery, a queue length
 * or a log line before they go on. Changes to the shared context are made before the server under
 * test is built.
 */
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/tests/KTestUDPServer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>

namespace
{
    // The terminating zero is not part of the block: "hello" gives 5 bytes, so it compares equal
    // to what the server delivers.
    juce::MemoryBlock textBytes (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    /** Drops every message whose first byte is its prefix; counts what it was asked. */
    struct PrefixFilter : KMessageFilterListener
    {
        explicit PrefixFilter (char p) : prefix ((juce::uint8) p) {}

        // Writes reject only on a match and otherwise leaves it as it came, so a message with
        // another first byte keeps whatever verdict it already had. The size test comes before
        // data[0], so an empty message is counted but never read.
        void KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject) override
        {
            ++asked;
            if (kind == 0 && size > 0 && data[0] == prefix)
                *reject = true;
        }

        juce::uint8 prefix;
        // Atomic because a test polls the count while the server may be raising it on a thread of
        // its own.
        std::atomic<int> asked { 0 };
    };

    class UDPServerTest : public ::testing::Test
    {
    protected:
        // The context receives the plain addresses of timer and cleanup, so both must outlive the
        // servers. They do, because each server is a local of a test body and is gone before the
        // fixture's members are destroyed.
        UDPServerTest()
        {
            cleanup.KstartManager();
            context.settings = KTest::KshortNetworkSettings();
            context.timerManager = &timer; // never started: the tests tick the servers themselves
            context.cleanupManager = &cleanup;
        }

        /** A server on a free port with the listeners added and its receive thread running. */
        std::unique_ptr<KTest::KTestUDPServer> KstartServer (std::initializer_list<KServerListener*> listeners)
        {
            // Starts false, so the check below passes only if the constructor reports success.
            // Port 0 asks the system for a free port, which is read back with KgetBoundPort.
            bool ok = false;
            auto server = std::make_unique<KTest::KTestUDPServer> (0, ok, context);
            EXPECT_TRUE (ok);
            // Listeners go in before the receive thread starts, so no datagram can be handled
            // while the list is still incomplete.
            for (auto* l : listeners)
                server->KaddServerListener (l);
            server->startThread();
            return server;
        }

        bool KsendToServer (const KUDPServer& server, const juce::MemoryBlock& bytes)
        {
            // True means only that the datagram left the peer. Whether it arrived has to be
            // established by waiting on the listener or on the server.
            return peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), bytes);
        }

        /** A server with at most threadLimit delivery threads whose first thread holds the
            message "held" in the closed listener. */
        std::unique_ptr<KTest::KTestUDPServer> KstartHeldServer (KTest::KRecordingServerListener& listener, int threadLimit)
        {
            // Must be set before KstartServer, which passes the context to the server's
            // constructor.
            context.settings.deliveryThreadLimit = threadLimit;
            auto server = KstartServer ({ &listener });
            // Closed before the message goes out; otherwise the delivery could run through and
            // leave the thread idle.
            listener.Kclose();
            EXPECT_TRUE (KsendToServer (*server, textBytes ("held")));
            // The listener counts a message on entry, before it blocks. Once the count is 1 the
            // thread is known to be occupied, and with a limit of 1 the next message has to queue.
            EXPECT_TRUE (listener.KwaitForCount (1));
            return server;
        }

        // Calls the timer callback straight from the test thread, so idle time is measured in
        // exact ticks and not by the clock.
        static void Ktick (KUDPServer& server, int ticks)
        {
            for (int i = 0; i < ticks; ++i)
                server.KnetworkTimerCallback();
        }

        // Needed besides KwaitForCount, because a message is counted while its thread is still
        // inside the listener. Only a busy count of 0 shows that the threads can be reused or can
        // start to age.
        static bool KwaitUntilIdle (const KUDPServer& server)
        {
            return KTest::KwaitUntil ([&] { return server.KgetBusyProcessorCount() == 0; });
        }

        KNetworkTimerManager timer { KTest::KshortNetworkSettings() };
        KNetworkThreadCleanupManager cleanup { KTest::KshortNetworkSettings() };
        KNetworkContext context;
        KTest::KUdpTestPeer peer;
    };
}

TEST_F (UDPServerTest, DeliversADatagramWholeToEveryListenerTheLastAddedFirst)
{
    std::vector<int> order;
    KTest::KRecordingServerListener first (&order, 1), second (&order, 2);
    // The second addition of first and the null pointer must both have no effect.
    auto server = KstartServer ({ &first, &second, &first, nullptr });

    ASSERT_TRUE (KsendToServer (*server, textBytes ("hello")));
    ASSERT_TRUE (first.KwaitForCount (1));
    ASSERT_TRUE (second.KwaitForCount (1));

    // Had the repeated addition counted, first would have been called twice and the list would
    // hold three entries instead of 2, 1.
    EXPECT_EQ ((std::vector<int> { 2, 1 }), order);
    EXPECT_EQ (textBytes ("hello"), first.KgetDeliveries()[0].bytes);
    EXPECT_EQ (textBytes ("hello"), second.KgetDeliveries()[0].bytes);
    server->KstopServer();
}

TEST_F (UDPServerTest, BusyHandlersGetNewThreadsAndAnIdleOneIsReusedFirst)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    listener.Kclose();
    // Waiting for each message before sending the next makes sure that the next one finds every
    // existing thread occupied, so each round has to add one thread.
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE (KsendToServer (*server, textBytes ("busy")));
        ASSERT_TRUE (listener.KwaitForCount (i));
    }

    EXPECT_EQ (3, server->KgetProcessorCount());
    EXPECT_EQ (3, server->KgetBusyProcessorCount());
    auto held = listener.KgetDeliveries();
    // A set drops equal ids, so a size of 3 proves that no two of the held messages share a
    // thread.
    EXPECT_EQ (3u, (std::set<juce::Thread::ThreadID> { held[0].thread, held[1].thread, held[2].thread }).size());

    listener.Kopen();
    // All three threads must be idle before the next send, or the choice between them would depend
    // on which one finished first.
    ASSERT_TRUE (KwaitUntilIdle (*server));
    ASSERT_TRUE (KsendToServer (*server, textBytes ("again")));
    ASSERT_TRUE (listener.KwaitForCount (4));

    // With three idle threads to choose from, the message goes to the one that took the very first
    // message, and no fourth thread is made.
    EXPECT_EQ (held[0].thread, listener.KgetDeliveries()[3].thread);
    EXPECT_EQ (3, server->KgetProcessorCount());
    server->KstopServer();
}

// However many datagrams come while every handler is busy, the server keeps its few delivery
// threads: the rest wait in its queue and each thread that finishes takes the next.
TEST_F (UDPServerTest, BeyondTheThreadLimitMessagesWaitInTheQueueAndEachIsDeliveredOnce)
{
    context.settings.deliveryThreadLimit = 2;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    listener.Kclose();
    const char* const names[] = { "m1", "m2", "m3", "m4", "m5", "m6" };
    for (const auto* name : names)
        ASSERT_TRUE (KsendToServer (*server, textBytes (name)));

    // Two of the six messages occupy the two threads, so the other 6 - 2 = 4 must show up in the
    // queue. Waiting for exactly 4 also shows that all six were read before the listener opens.
    ASSERT_TRUE (listener.KwaitForCount (2));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetQueuedMessageCount() == 4; }));
    EXPECT_EQ (2, server->KgetProcessorCount());
    EXPECT_EQ (2, listener.KgetCount());

    listener.Kopen();
    ASSERT_TRUE (listener.KwaitForCount (6));
    EXPECT_TRUE (KwaitUntilIdle (*server));
    EXPECT_EQ (0, server->KgetQueuedMessageCount());
    EXPECT_EQ (2, server->KgetProcessorCount());

    // Two threads empty the queue side by side, so the order of deliveries is not fixed. A
    // multiset ignores the order but still reveals a message that is missing or delivered twice.
    std::multiset<std::string> delivered;
    std::set<juce::Thread::ThreadID> threads;
    for (const auto& d : listener.KgetDeliveries())
    {
        delivered.insert (d.bytes.toString().toStdString());
        threads.insert (d.thread);
        EXPECT_EQ ("127.0.0.1", d.sender) << "each delivery names the address it came from";
    }
    EXPECT_EQ ((std::multiset<std::string> { "m1", "m2", "m3", "m4", "m5", "m6" }), delivered);
    // Both threads are certain to appear here, since each of them held one message while the
    // listener was closed; a third id would mean the limit was exceeded.
    EXPECT_EQ (2u, threads.size());
    server->KstopServer();
}

// A flood beyond the queue is dropped, as the system drops a datagram for which its buffer
// has no room, with one line for the run of drops; the queue takes messages again once it
// has room.
TEST_F (UDPServerTest, AFullQueueDropsWithOneLineUntilItHasRoomAgain)
{
    KTest::KLogCapture capture;
    // One thread and two queue places: "held" takes the thread, "q1" and "q2" fill the queue, and
    // "d1" and "d2" find no room.
    context.settings.deliveryThreadLimit = 1;
    context.settings.deliveryQueueLimit = 2;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });
    const juce::String line ("KUDPServer->kdispatchMessage: Delivery queue full on port " + juce::String (server->KgetBoundPort()));

    listener.Kclose();
    ASSERT_TRUE (KsendToServer (*server, textBytes ("held")));
    // The thread must be occupied before the rest is sent, so that exactly two of the four
    // following messages fit.
    ASSERT_TRUE (listener.KwaitForCount (1));
    for (const char* name : { "q1", "q2", "d1", "d2" })
        ASSERT_TRUE (KsendToServer (*server, textBytes (name)));
    // The line appears with the first drop, so it shows that "d1" was handled but says nothing yet
    // about "d2".
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return capture.Kcontains (line); })) << capture.KgetText();
    // Gives the receive thread time to read "d2" while the queue is still full. If the listener
    // opened earlier, "d2" could find a free place and be delivered.
    juce::Thread::sleep (50);

    listener.Kopen();
    ASSERT_TRUE (listener.KwaitForCount (3));
    // The queue is empty and the thread idle before "after" is sent, so that message tests that
    // the server accepts again after a run of drops.
    ASSERT_TRUE (KwaitUntilIdle (*server));
    ASSERT_TRUE (KsendToServer (*server, textBytes ("after")));
    ASSERT_TRUE (listener.KwaitForCount (4));

    std::vector<std::string> delivered;
    for (const auto& d : listener.KgetDeliveries())
        delivered.push_back (d.bytes.toString().toStdString());
    // A plain vector is enough here: a single delivery thread hands messages over in the order
    // they came.
    EXPECT_EQ ((std::vector<std::string> { "held", "q1", "q2", "after" }), delivered);

    // Counts by the start of the text, so anything that follows the port number does not matter.
    // Two drops in one run must give one line, not two.
    int lines = 0;
    for (const auto& message : capture.KgetMessages())
        lines += message.startsWith (line) ? 1 : 0;
    EXPECT_EQ (1, lines);
    server->KstopServer();
}

TEST_F (UDPServerTest, RetiresAProcessorOnTheEleventhIdleTickButNeverWhileBusy)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    listener.Kclose();
    ASSERT_TRUE (KsendToServer (*server, textBytes ("slow")));
    ASSERT_TRUE (listener.KwaitForCount (1));
    // More ticks than an idle processor survives. None of them may count towards its idle time,
    // because it is inside the listener throughout.
    Ktick (*server, 15);
    EXPECT_EQ (1, server->KgetProcessorCount()) << "busy through fifteen ticks";

    listener.Kopen();
    ASSERT_TRUE (KwaitUntilIdle (*server));
    // Ten idle ticks leave the processor in place and the eleventh removes it. Had the fifteen
    // busy ticks been added up, it would be gone already at this point.
    Ktick (*server, 10);
    EXPECT_EQ (1, server->KgetProcessorCount());
    Ktick (*server, 1);
    EXPECT_EQ (0, server->KgetProcessorCount());

    // The next datagram gets a new processor.
    ASSERT_TRUE (KsendToServer (*server, textBytes ("fresh")));
    ASSERT_TRUE (listener.KwaitForCount (2));
    EXPECT_EQ (1, server->KgetProcessorCount());
    server->KstopServer();
}

TEST_F (UDPServerTest, TheDeliveryBufferGrowsToTheLargestMessageAndNeverShrinks)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    // The order matters: a small message shows the starting size, 5000 forces growth, and the two
    // smaller ones after it would reveal a buffer that shrinks.
    const int sizes[] = { 10, 5000, 10, 3000 };
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (KsendToServer (*server, KTest::KpatternBytes (sizes[i], i)));
        ASSERT_TRUE (listener.KwaitForCount (i + 1));
        // Without this the next message could meet a busy thread and go to a new one, whose buffer
        // would start again at its first size.
        ASSERT_TRUE (KwaitUntilIdle (*server));
    }

    const auto d = listener.KgetDeliveries();
    // A 10-byte message leaves the buffer at its starting 2048 bytes. The 5000-byte one needs at
    // least 5000, and that block size must then stay the same for the messages of 10 and 3000
    // bytes.
    EXPECT_EQ (2048u, d[0].blockSize);
    EXPECT_GE (d[1].blockSize, 5000u);
    EXPECT_EQ (d[1].blockSize, d[2].blockSize);
    EXPECT_EQ (d[1].blockSize, d[3].blockSize);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ ((size_t) sizes[i], d[(size_t) i].bytes.getSize());
        // Comparing block sizes means something only if one thread made all four deliveries, so
        // this checks that it did.
        EXPECT_EQ (d[0].thread, d[(size_t) i].thread);
    }
    server->KstopServer();
}

TEST_F (UDPServerTest, DatagramsOfAnySizeArriveWholeAndTheNextOneIsNotLost)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    // Covers both sides of 2048 and ends with 65507, the largest payload of a UDP datagram over
    // IPv4: 65535 less 20 bytes of IP header and 8 of UDP header.
    const int sizes[] = { 1, 100, 2047, 2048, 2049, 8192, 65507 };
    int expected = 0;

    for (int size : sizes)
    {
        SCOPED_TRACE (size);
        const auto garbage = KTest::KpatternBytes (size, size);
        const auto next = textBytes ("next");
        ASSERT_TRUE (KsendToServer (*server, garbage));
        ASSERT_TRUE (KsendToServer (*server, next));
        expected += 2;
        ASSERT_TRUE (listener.KwaitForCount (expected));

        const auto d = listener.KgetDeliveries();
        // Each round adds two deliveries, so its pair sits at the end of the list: in the first
        // round expected is 2 and the entries are 0 and 1.
        const auto& a = d[(size_t) expected - 2].bytes;
        const auto& b = d[(size_t) expected - 1].bytes;
        // The two datagrams may be handled by different threads, so either order is accepted, but
        // both must be complete.
        EXPECT_TRUE ((a == garbage && b == next) || (a == next && b == garbage));
    }
    server->KstopServer();
}

// The answers of hundreds of devices to one broadcast arrive together: the server's receive
// buffer keeps a burst far larger than the system's usual one until its loop reads it.
TEST_F (UDPServerTest, ABurstThatArrivesBeforeTheLoopReadsIsKeptWhole)
{
    // The system caps the buffer (and doubles what it grants); a loopback datagram of 1000
    // bytes takes well under 4096 of it. Never fewer than a default-sized buffer could hold.
    const int systemCap = juce::File ("/proc/sys/net/core/rmem_max").loadFileAsString().trim().getIntValue();
    // The cap reads as 0 where the file does not exist, and then 1 << 20 stands in for it. With a
    // setting at least that large, granted is 2 * 1048576 = 2097152.
    const int granted = 2 * juce::jmin (context.settings.serverReceiveBufferSize, systemCap > 0 ? systemCap : (1 << 20));
    // At 4096 bytes for each datagram, 2097152 would hold 512, so the burst is limited to 400.
    const int burst = juce::jmin (400, granted / 4096);
    // The bound is 131072 / 1000 = 131 in whole numbers. A smaller burst might fit a default
    // buffer too, and the test would then pass without proving anything.
    ASSERT_GT (burst, 2 * 65536 / 1000) << "the system's cap is below what the test can tell apart";

    KTest::KRecordingServerListener listener;
    bool ok = false;
    // Built here and not through KstartServer, because that helper starts the receive thread at
    // once. The socket is bound already, so datagrams collect in its buffer until startThread.
    KTest::KTestUDPServer server (0, ok, context);
    ASSERT_TRUE (ok);
    server.KaddServerListener (&listener);

    const juce::MemoryBlock answer (1000, true);
    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE (KsendToServer (server, answer));

    // Only now does reading begin. A datagram the buffer could not hold is lost by this time, and
    // the count below would never reach burst.
    server.startThread();
    EXPECT_TRUE (listener.KwaitForCount (burst, 20000)) << listener.KgetDeliveries().size() << " of " << burst;
    server.KstopServer();
}

TEST_F (UDPServerTest, SendsUpToTheSizeLimitAndRefusesMoreWithoutSending)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    struct Case
    {
        int size;
        int port;
        bool sent;
        // The exact log text expected for the case, its messages joined by line breaks; empty when
        // nothing may be logged.
        const char* lines;
    };

    const int p = peer.KgetPort();
    // 2048 bytes is the last size accepted and 2049 the first refused. The ports 70000 and -1 lie
    // outside the 16-bit range of 0 to 65535, so those sends fail at the write and log two lines
    // each.
    const Case cases[] = {
        { 2048, p, true, "" },
        { 1, p, true, "" },
        { 2049, p, false, "KUDPServer->KsendMessage: Message size \"2049\" exceed system maximum of \"2048\"" },
        { 16, 70000, false, "KUDPServer->KsendMessage: Error writing UDP message to 127.0.0.1:70000 : error=-1\n"
                            "KUDPServer->KsendMessage: Error sending to UDP port 127.0.0.1:70000" },
        { 16, -1, false, "KUDPServer->KsendMessage: Error writing UDP message to 127.0.0.1:-1 : error=-1\n"
                         "KUDPServer->KsendMessage: Error sending to UDP port 127.0.0.1:-1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " bytes to port " + juce::String (c.port));
        // Created anew in each round, so a case is compared with its own lines only.
        KTest::KLogCapture capture;
        const auto bytes = KTest::KpatternBytes (c.size, c.size);

        EXPECT_EQ (c.sent, server->KsendMessage ("127.0.0.1", c.port, bytes.getData(), c.size));
        EXPECT_EQ (juce::String (c.lines), capture.KgetMessages().joinIntoString ("\n"));

        // A datagram that should come gets a generous wait, while a refused one gets a short wait,
        // just long enough to notice if it was sent after all.
        const auto arrived = peer.Kreceive (c.sent ? 5000 : 100);
        ASSERT_EQ (c.sent, arrived.has_value());
        if (arrived)
        {
            EXPECT_EQ (bytes, arrived->data);
            // The sender's port is the port the server is bound to, so an answer to that address
            // comes back to the server.
            EXPECT_EQ (server->KgetBoundPort(), arrived->sourcePort);
        }
    }
    server->KstopServer();
}

TEST_F (UDPServerTest, AFailedBindIsLoggedAndStoppingOnlyLogsTheMissingSocket)
{
    KTest::KLogCapture capture;
    // Occupies a port for the length of the test, so the server's bind to the same port fails.
    KTest::KUdpTestPeer holder (false);
    const auto port = juce::String (holder.KgetPort());

    // Starts true, so the constructor has to clear it to report the failure.
    bool ok = true;
    KTest::KTestUDPServer server (holder.KgetPort(), ok, context);
    EXPECT_FALSE (ok);
    EXPECT_EQ (-1, server.KgetBoundPort());
    EXPECT_EQ ("UDP Server Thread :" + port, server.getThreadName());

    server.KstopServer();
    EXPECT_FALSE (server.KsendMessage ("127.0.0.1", peer.KgetPort(), "x", 1));

    // Without a socket the receive thread must end by itself, with no stop or exit signal from
    // here.
    server.startThread();
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! server.isThreadRunning(); }));

    // The list is compared as a whole, so it also fixes the order: the constructor's line, the
    // stop's line, then two from the send. Nothing may come from the thread's short run. The write
    // error is 0 here, where a port out of range gave -1.
    EXPECT_EQ ((juce::StringArray { "KUDPServer->KUDPServer: Cannot create datagram and bind to port " + port + ". Abort!",
                                    "KUDPServer->KstopServer: No socket to stop on port " + port,
                                    "KUDPServer->KsendMessage: Error writing UDP message to 127.0.0.1:"
                                        + juce::String (peer.KgetPort()) + " : error=0",
                                    "KUDPServer->KsendMessage: Error sending to UDP port 127.0.0.1:" + juce::String (peer.KgetPort()) }),
               capture.KgetMessages());
}

TEST_F (UDPServerTest, AStreamMessageIsLoggedAndReachesNoListener)
{
    KTest::KLogCapture capture;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    juce::MemoryBlock data ("abc", 3), reply;
    int replySize = 0;
    juce::uint8 result = 7;
    // Calls the stream handler directly, since no datagram leads to it. The call must log one
    // line, reach neither kind of listener callback and leave the reply size at 0.
    server->KincomingTCPMessageHandler (1, data, 3, reply, replySize, result);

    EXPECT_EQ (juce::StringArray { "KUDPServer->KincomingTCPMessageHandler: Unexpected TCP message" }, capture.KgetMessages());
    EXPECT_EQ (0, listener.KgetTcpCalls());
    EXPECT_EQ (0, listener.KgetCount());
    EXPECT_EQ (0, replySize);
    server->KstopServer();
}

// A processor handed to the clean-up manager may still be inside a listener when the owner
// goes on to remove its listeners and delete the server; stopping therefore waits for a
// running delivery, and nothing is delivered after it.
TEST_F (UDPServerTest, StopWaitsForARunningDeliveryAndNothingIsDeliveredAfterIt)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    listener.Kclose();
    ASSERT_TRUE (KsendToServer (*server, textBytes ("held")));
    ASSERT_TRUE (listener.KwaitForCount (1));

    std::atomic<bool> stopped { false };
    // The stop runs on its own thread because it blocks until the listener opens. Called from here
    // it would never return, as Kopen comes later on this same thread.
    std::thread stopper ([&] { server->KstopServer(); stopped = true; });
    // Long enough for a stop that did not wait to finish and set the flag.
    juce::Thread::sleep (100);
    EXPECT_FALSE (stopped.load());

    listener.Kopen();
    stopper.join();
    EXPECT_EQ (0, server->KgetProcessorCount());

    // The peer's send is still expected to succeed, as UDP needs no receiver; the unchanged count
    // of 1 shows that the message went nowhere.
    ASSERT_TRUE (KsendToServer (*server, textBytes ("late")));
    juce::Thread::sleep (100);
    EXPECT_EQ (1, listener.KgetCount());
}

// Messages still waiting for a delivery thread when the server stops are dropped with it.
TEST_F (UDPServerTest, StopDropsTheQueuedMessages)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartHeldServer (listener, 1);
    ASSERT_TRUE (KsendToServer (*server, textBytes ("queued")));
    // Makes sure the message has really reached the queue; a stop that came before it was read
    // would not test the dropping.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetQueuedMessageCount() == 1; }));

    // The stop below waits for the held delivery, so another thread has to open the listener while
    // it waits.
    std::thread opener ([&] { juce::Thread::sleep (50); listener.Kopen(); });
    server->KstopServer();
    opener.join();

    EXPECT_EQ (0, server->KgetQueuedMessageCount());
    juce::Thread::sleep (50);
    // Only "held" was delivered. The pause before this gives a wrongly kept "queued" time to
    // appear.
    EXPECT_EQ (1, listener.KgetCount());
}

// The receive thread sleeps until a datagram or a stop comes: a stop, or a bare exit signal,
// ends it at once rather than at its next look.
TEST_F (UDPServerTest, TheReceiveThreadEndsAtOnceOnAStopOrAnExitSignal)
{
    KTest::KRecordingServerListener listener;

    for (const bool byStop : { true, false })
    {
        SCOPED_TRACE (byStop ? "stop" : "exit signal");
        auto server = KstartServer ({ &listener });
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->isThreadRunning(); }));
        // Lets the thread get from its start to its wait for a datagram, which is the state that
        // the stop or signal must interrupt.
        juce::Thread::sleep (30);

        const auto before = juce::Time::getMillisecondCounterHiRes();
        if (byStop)
            server->KstopServer();
        else
            server->signalThreadShouldExit();
        // The wait allows 2000 ms, but the elapsed time must stay below 1000, so a thread that
        // ends late fails the second check even though it passes this one.
        EXPECT_TRUE (server->waitForThreadToExit (2000));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    }
}

// A listener that announces to the user interface waits for the message thread on the
// delivery thread; a stop must not wait for a delivery that waits for the stopping thread.
TEST_F (UDPServerTest, StopEndsADeliveryWaitingForTheMessageThread)
{
    struct WaitingForMessageThread : KServerListener
    {
        void KudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override
        {
            // Set before the lock is requested, so the test knows the delivery is under way and
            // about to wait.
            entered = true;
            // Given a thread, the lock attempt is abandoned when that thread is told to exit, and
            // lockWasGained then returns false. This is what lets the stop end the delivery.
            const juce::MessageManagerLock messageLock (juce::Thread::getCurrentThread());
            gained = messageLock.lockWasGained();
        }

        std::atomic<bool> entered { false }, gained { false };
    } listener;

    auto server = KstartServer ({ &listener });
    ASSERT_TRUE (KsendToServer (*server, textBytes ("announce")));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.entered.load(); }));

    // This thread is the message thread and pumps nothing while the stop runs.
    std::atomic<bool> stopped { false };
    std::thread stopper ([&] { server->KstopServer(); stopped = true; });
    // Records whether the stop finished while no messages were pumped. Were it stuck, the pumping
    // that follows would let the listener gain its lock and the join return, and the test would
    // fail and not hang.
    const bool stoppedAlone = KTest::KwaitUntil ([&] { return stopped.load(); }, 20000);
    KTest::KpumpMessagesUntil ([&] { return stopped.load(); }, 20000); // a stuck stop must not hang the program
    stopper.join();

    EXPECT_TRUE (stoppedAlone);
    // Shows that the delivery ended because its wait was given up, not because it got the message
    // thread after all.
    EXPECT_FALSE (listener.gained.load());
}

TEST_F (UDPServerTest, FiltersAreAskedOnlyOnceFilteringIsOn)
{
    KTest::KRecordingServerListener listener;
    PrefixFilter filter ('X');
    bool ok = false;
    KTest::KTestUDPServer server (0, ok, context);
    server.KaddServerListener (&listener);
    server.KaddMessageFilterListener (&filter);
    server.startThread();

    ASSERT_TRUE (KsendToServer (server, textBytes ("X1")));
    ASSERT_TRUE (listener.KwaitForCount (1));
    // The filter is already added, yet it has not been asked about "X1", which was delivered in
    // spite of its prefix.
    EXPECT_EQ (0, filter.asked.load());

    // Filtering is on after this call although the argument is false, so the argument is not an
    // on/off switch.
    server.KenableMessageFilter (false);
    ASSERT_TRUE (KsendToServer (server, textBytes ("X2")));
    ASSERT_TRUE (KsendToServer (server, textBytes ("Y3")));
    ASSERT_TRUE (listener.KwaitForCount (2));
    // Both later messages must have been put to the filter: "X2", which it rejects, and "Y3",
    // which it lets through.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return filter.asked == 2; }));

    const auto d = listener.KgetDeliveries();
    EXPECT_EQ (textBytes ("X1"), d[0].bytes);
    EXPECT_EQ (textBytes ("Y3"), d[1].bytes);
    EXPECT_EQ (2u, d.size());
    server.KstopServer();
    server.KremoveMessageFilterListener (&filter);
}

TEST_F (UDPServerTest, ProcessorsRetireOnTheManagersOwnTick)
{
    // Declared before the server, so it is destroyed after it and the pointer in the context stays
    // valid for the server's whole life.
    KNetworkTimerManager ticking (context.settings);
    ticking.KstartManager();
    context.timerManager = &ticking;
    context.settings.processorIdleLimitMs = 60;

    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });
    ASSERT_TRUE (KsendToServer (*server, textBytes ("tick")));
    ASSERT_TRUE (listener.KwaitForCount (1));

    // Nothing calls Ktick here. The wait runs the message loop so that the manager's own timer can
    // drive the retirement.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return server->KgetProcessorCount() == 0; }));
    server->KstopServer();
    server->stopThread (5000);
}

// A thread that finishes a message goes on with the next queued one without sleeping: a burst
// that waited behind a held handler comes out whole, in the order it came, on that thread,
// and the next datagram after it goes straight to the thread again.
TEST_F (UDPServerTest, ABurstQueuedBehindABusyThreadComesOutInOrderOnIt)
{
    constexpr int burst = 50;
    KTest::KRecordingServerListener listener;
    auto server = KstartHeldServer (listener, 1);
    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE (KsendToServer (*server, textBytes (("b" + std::to_string (i)).c_str())));
    // A count equal to burst proves that the queue took all 50 messages and that none was dropped
    // or delivered early.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetQueuedMessageCount() == burst; }));

    listener.Kopen();
    ASSERT_TRUE (listener.KwaitForCount (burst + 1));
    // With the thread idle and the queue empty, "after" is handed straight to the waiting thread
    // and does not pass through a backlog.
    ASSERT_TRUE (KwaitUntilIdle (*server));
    ASSERT_TRUE (KsendToServer (*server, textBytes ("after")));
    ASSERT_TRUE (listener.KwaitForCount (burst + 2));

    const auto d = listener.KgetDeliveries();
    ASSERT_EQ ((size_t) burst + 2, d.size());
    // Entry 0 is "held", so "b0" is at index 1 and "b49" at index 50; "after" makes 52 deliveries
    // in all.
    for (int i = 0; i < burst; ++i)
        EXPECT_EQ ("b" + std::to_string (i), d[(size_t) i + 1].bytes.toString().toStdString());
    EXPECT_EQ ("after", d.back().bytes.toString().toStdString());
    for (const auto& delivery : d)
        EXPECT_EQ (d[0].thread, delivery.thread);
    EXPECT_EQ (1, server->KgetProcessorCount());
    EXPECT_EQ (0, server->KgetQueuedMessageCount());
    server->KstopServer();
}

// A stop while every thread is held and the queue is full drops the queue, waits only for
// the deliveries under way and delivers nothing after it.
TEST_F (UDPServerTest, AStopWhileTheQueueIsFullDropsItAndDeliversNothingMore)
{
    // Two threads hold "h1" and "h2", four places take "q1" to "q4", and "d1" and "d2" are left
    // over.
    context.settings.deliveryThreadLimit = 2;
    context.settings.deliveryQueueLimit = 4;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer ({ &listener });

    listener.Kclose();
    ASSERT_TRUE (KsendToServer (*server, textBytes ("h1")));
    ASSERT_TRUE (KsendToServer (*server, textBytes ("h2")));
    ASSERT_TRUE (listener.KwaitForCount (2)) << "the second goes to a second thread once it has waited";
    for (const char* name : { "q1", "q2", "q3", "q4", "d1", "d2" })
        ASSERT_TRUE (KsendToServer (*server, textBytes (name)));
    // The count can reach 4 before "d1" and "d2" are read. That does not matter, since neither may
    // be delivered whichever way they are lost.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetQueuedMessageCount() == 4; }));

    std::thread opener ([&] { juce::Thread::sleep (50); listener.Kopen(); });
    const auto before = juce::Time::getMillisecondCounterHiRes();
    server->KstopServer();
    const auto stopMs = juce::Time::getMillisecondCounterHiRes() - before;
    opener.join();

    // The listener opens about 50 ms into the stop, so a stop that waits only for the two running
    // deliveries stays far below this bound.
    EXPECT_LT (stopMs, 2000.0);
    EXPECT_EQ (0, server->KgetQueuedMessageCount());
    EXPECT_EQ (0, server->KgetProcessorCount());
    ASSERT_TRUE (KsendToServer (*server, textBytes ("late")));
    juce::Thread::sleep (50);
    // The two deliveries are "h1" and "h2"; neither the queued messages nor "late" may add to
    // them.
    EXPECT_EQ (2, listener.KgetCount());
}
