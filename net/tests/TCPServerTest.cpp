/*
 * Follows server connections from accept to removal: handing on reads, writing replies, idle and
 * closed connections, stopping, sending by ID, and a port that cannot be opened. A recording
 * listener keeps the messages and the created and removed connections, and a log capture keeps the
 * lines. Clean-up is driven by explicit ticks instead of real time, so a test first waits until
 * the connection is in the state it needs and then ticks an exact number of times.
 */
#include "net/tests/KTestTCPServer.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using TCPServerTest = KTest::KTCPServerFixture;

    // Replies "R:" and the message.
    void tcpEchoReply (const std::string& message, juce::MemoryBlock& reply, int& replySize)
    {
        // The prefix tells a reply from the message that caused it. The block may be longer than
        // the text, so replySize gives the bytes to send.
        const auto text = "R:" + message;
        reply.ensureSize (text.size());
        reply.copyFrom (text.data(), 0, text.size());
        replySize = (int) text.size();
    }
}

TEST_F (TCPServerTest, ControllerConnectionsHandOnEachReadAsOneMessageAndWriteTheReply)
{
    KTest::KRecordingTcpListener listener (tcpEchoReply);
    auto server = KstartServer (KTCPServer::kController, listener);

    KTest::KTcpTestPeer client (server->KgetPort());
    ASSERT_TRUE (client.KisConnected());
    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("hello")));
    // Seven bytes are the prefix of 2 and the 5 of hello.
    EXPECT_EQ ("R:hello", KTest::Ktext (client.Kreceive (7)));

    const auto first = listener.KgetMessages();
    ASSERT_EQ (1u, first.size());
    // IDs start at 100, so the second connection of a server gets 101.
    EXPECT_EQ (100, first[0].connectionID);
    EXPECT_EQ (1024u, first[0].blockSize);
    EXPECT_EQ (std::vector<int> { server->KgetPort() }, listener.KgetPorts());
    ASSERT_EQ (1u, listener.KgetCreated().size());
    EXPECT_EQ (server->KgetPort(), listener.KgetCreated()[0]->KgetPort());

    // A message longer than the block comes in pieces of at most one block.
    const std::string big (3000, 'b');
    ASSERT_TRUE (client.Ksend (KTest::Kbytes (big)));
    // Adds up bytes instead of counting messages, because TCP may deliver the 3000 bytes in any
    // number of reads. The 5 is the hello from before.
    ASSERT_TRUE (KTest::KwaitUntil ([&] {
        size_t total = 0;
        for (const auto& m : listener.KgetMessages())
            total += m.bytes.size();
        return total >= 5 + big.size();
    }));

    const auto all = listener.KgetMessages();
    // With blocks of 1024, 3000 bytes need at least three reads (1024, 1024 and 952); hello makes
    // four. Shorter reads can only raise the number.
    EXPECT_GE (all.size(), 4u);
    // Starts at 1 to skip hello.
    for (size_t i = 1; i < all.size(); ++i)
    {
        EXPECT_LE (all[i].bytes.size(), 1024u);
        EXPECT_EQ (std::string (all[i].bytes.size(), 'b'), all[i].bytes);
    }

    server->KstopServer();
}

TEST_F (TCPServerTest, AReplyLargerThanItsBlockIsLoggedNotSentAndTheConnectionStays)
{
    KTest::KLogCapture capture;
    // The message text picks the behaviour: grow enlarges the block and claims its full size,
    // claim names a size without enlarging the block, and other text gets the usual echo.
    KTest::KRecordingTcpListener listener ([] (const std::string& message, juce::MemoryBlock& reply, int& replySize)
    {
        if (message == "grow")
        {
            // A listener may enlarge the block for a long reply.
            reply.setSize (2000, true);
            replySize = 2000;
        }
        else if (message == "claim")
        {
            replySize = 2000; // more than the block holds
        }
        else
        {
            tcpEchoReply (message, reply, replySize);
        }
    });
    auto server = KstartServer (KTCPServer::kController, listener);
    KTest::KTcpTestPeer client (server->KgetPort());

    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("claim")));
    ASSERT_TRUE (listener.KwaitForCount (1));
    // Nothing reaches the client for this message, so the log line is the sign that the reply was
    // turned down.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return capture.Kcontains ("KTCPControllerProcessor->run: No reply message generated!"); }));

    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("grow")));
    // Had bytes of the refused reply been sent, they would be read here first and the R:ok check
    // below would meet the wrong bytes.
    EXPECT_EQ (2000u, client.Kreceive (2000).getSize());

    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("ok")));
    EXPECT_EQ ("R:ok", KTest::Ktext (client.Kreceive (4)));
    server->KstopServer();
}

TEST_F (TCPServerTest, ASilentConnectionIsDroppedOnTheEleventhTickWithARemovalNotice)
{
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);
    KTest::KTcpTestPeer client (server->KgetPort());
    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("last words")));
    ASSERT_TRUE (listener.KwaitForCount (1));
    // The listener has the message before the processor is done with it, so the ticks start only
    // when it is no longer busy.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return ! listener.KgetCreated()[0]->KisBusy(); }));

    // The short settings keep the console's ratio: an idle limit of ten ticks.
    Ktick (*server, 10);
    EXPECT_EQ (1, server->KgetProcessorCount());
    EXPECT_TRUE (listener.KgetRemoved().empty());

    Ktick (*server, 1);
    EXPECT_EQ (0, server->KgetProcessorCount());
    // Compares the connections themselves, so the notice must name the very one that was created.
    EXPECT_EQ (listener.KgetCreated(), listener.KgetRemoved());
    EXPECT_TRUE (client.KwaitForClose()) << "the clean-up manager closes the connection";
    server->KstopServer();
}

TEST_F (TCPServerTest, AConnectionThePeerClosedIsRemovedOnTheNextTick)
{
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);
    KTest::KTcpTestPeer client (server->KgetPort());
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.KgetCreated().size() == 1; }));

    client.Kclose();
    // The processor notices the close by itself but stays in the server's list until a tick. A
    // tick that came before it had stopped could leave it there and fail the count.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return listener.KgetCreated()[0]->KisStopped(); }));

    // One tick is far below the idle limit of ten, so the removal here comes from the stop, not
    // from silence.
    Ktick (*server, 1);
    EXPECT_EQ (0, server->KgetProcessorCount());
    EXPECT_EQ (1u, listener.KgetRemoved().size());
    server->KstopServer();
}

TEST_F (TCPServerTest, WithoutAnIdleLimitASilentConnectionStays)
{
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);
    // Zero turns the limit off. The 50 ticks below are five times the limit that would otherwise
    // apply.
    server->KsetProcessorIdleLimit (0);
    KTest::KTcpTestPeer client (server->KgetPort());
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetProcessorCount() == 1; }));

    Ktick (*server, 50);
    EXPECT_EQ (1, server->KgetProcessorCount());
    server->KstopServer();
}

TEST_F (TCPServerTest, StoppingWhileIdleEndsTheAcceptAndDeletesConnectionsWithoutNotice)
{
    KTest::KLogCapture capture;
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);
    KTest::KTcpTestPeer client (server->KgetPort());
    // The connection has to be accepted before the stop, or there would be nothing to delete and
    // the missing notice would prove nothing.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetProcessorCount() == 1; }));

    server->KstopServer();
    // The thread may still be finishing when KstopServer returns, so its end is waited for before
    // its last log line is checked.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! server->isThreadRunning(); }));
    EXPECT_EQ (0, server->KgetProcessorCount());
    // Unlike removal by a tick, stopping tells the listener nothing about the connections it
    // deletes.
    EXPECT_TRUE (listener.KgetRemoved().empty());
    EXPECT_TRUE (client.KwaitForClose());
    EXPECT_TRUE (capture.Kcontains ("KTCPServer->run: Stopped TCP Server Thread on port " + juce::String (server->KgetPort())));

    // A connection that comes after the stop gets no processor.
    KTest::KTcpTestPeer late (server->KgetPort());
    // Gives a wrongly accepted connection time to be created before the count is checked.
    juce::Thread::sleep (50);
    EXPECT_EQ (1u, listener.KgetCreated().size());
}

TEST_F (TCPServerTest, SendsToOneConnectionByItsIDOrToAll)
{
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);

    EXPECT_TRUE (server->KsendMessageToAllConnections ("x", 1)) << "no connection is no failure";

    // Declarators are initialised from left to right, so first connects before second and second
    // gets ID 101.
    KTest::KTcpTestPeer first (server->KgetPort()), second (server->KgetPort());
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return server->KgetProcessorCount() == 2; }));

    EXPECT_TRUE (server->KsendMessageToConnection (101, "to 101", 6));
    // No connection has the ID 7, and a send to an unknown ID reports failure, whereas a send to
    // all with no connections succeeds.
    EXPECT_FALSE (server->KsendMessageToConnection (7, "nobody", 6));
    EXPECT_TRUE (server->KsendMessageToAllConnections ("all", 3));

    // The listener numbers the connections in the order they were accepted.
    EXPECT_EQ ("to 101all", KTest::Ktext (second.Kreceive (9)));
    // Only the message to all may arrive here; text meant for 101 would come first in the stream
    // and fail the comparison.
    EXPECT_EQ ("all", KTest::Ktext (first.Kreceive (3)));
    server->KstopServer();
}

TEST_F (TCPServerTest, APortInUseGetsThreeTriesAndTheFailedLine)
{
    KTest::KLogCapture capture;
    // Keeps the port occupied for the whole test, so each attempt to listen on it fails.
    KTest::KTcpPortHolder holder;
    const auto port = juce::String (holder.KgetPort());

    bool ok = true;
    // The server is built directly because the constructor itself makes the tries and reports the
    // result through ok.
    KTCPServer server (holder.KgetPort(), KTCPServer::kController, ok, context);
    EXPECT_FALSE (ok);
    EXPECT_FALSE (server.KisListening());

    // Without a socket even a send to all fails, unlike on a listening server that has no
    // connections.
    EXPECT_FALSE (server.KsendMessageToAllConnections ("x", 1));
    server.KstopServer();
    server.startThread();
    // The thread has to end by itself when there is no socket; waiting for it also makes sure its
    // line is in the log before the comparison.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! server.isThreadRunning(); }));

    // The whole log is compared, so an extra, missing or reordered line fails too. The retry count
    // runs down from 3 to 1, one line for each failed try.
    EXPECT_EQ ((juce::StringArray { "KTCPServer->KTCPServer: In New KTCPServer before new Streaming Socket port : " + port,
                                    "KTCPServer->KTCPServer: Trying to Listen on Port : " + port,
                                    "KTCPServer->KTCPServer: ****** Listen failed on Port : " + port + "  retry count : 3",
                                    "KTCPServer->KTCPServer: ****** Listen failed on Port : " + port + "  retry count : 2",
                                    "KTCPServer->KTCPServer: ****** Listen failed on Port : " + port + "  retry count : 1",
                                    "KTCPServer->KTCPServer: Server setup completed on Port : " + port + " *** FAILED ***",
                                    "KTCPServer->KsendMessageToAllConnections: No socket to send on port " + port,
                                    "KTCPServer->KstopServer: No socket to stop on port " + port,
                                    "KTCPServer->run: Not able to run TCP Server Thread on port " + port }),
               capture.KgetMessages());
}

TEST_F (TCPServerTest, ADatagramMessageIsLoggedAndReachesNoListener)
{
    KTest::KLogCapture capture;
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kController, listener);

    juce::uint8 result = 0;
    // The handler is called directly with the 3 bytes of the text, so no datagram has to be sent
    // and the line is there as soon as the call returns.
    server->KincomingUDPMessageHandler (KTest::Kbytes ("udp"), 3, result);
    EXPECT_TRUE (capture.Kcontains ("KTCPServer->KincomingUDPMessageHandler: Unexpected UDP message"));
    EXPECT_EQ (0, listener.KgetCount());
    server->KstopServer();
}
