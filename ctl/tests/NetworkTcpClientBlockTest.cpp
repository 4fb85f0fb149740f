/*
 * Runs a TCP client block against a small server inside the test process. A pass sends the bytes
 * on the block's input, opening the connection if there is none, and publishes a received message
 * and any change of the two connection states. What the remote sends reaches the block's queue at
 * its own time, between passes. The tests therefore wait for the queue or for the remote's
 * counters before they run the next pass or compare anything.
 */
#include "ctl/tests/KCTLNetworkBlockFixture.h"

#include "ctl/KCTLBTCPOUTCComponent.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int tcpClientBlock = 800004;

    class NetworkTcpClientBlockTest : public KCTLTest::KNetworkBlockFixture
    {
    protected:
        /** A client block for 127.0.0.1 and the port, initialised. */
        std::unique_ptr<KCTLBTCPOUTCComponent> startClientBlock (int port, int keepConnected = 1)
        {
            // Parameter 4 is the address, 5 the port and 6 the keep-connected switch.
            auto block = KmakeNetworkBlock<KCTLBTCPOUTCComponent> (tcpClientBlock, { { 4, "127.0.0.1" },
                                                                                     { 5, port },
                                                                                     { 6, keepConnected } });
            if (block != nullptr)
            {
                // Creates the client object but opens nothing; the connection comes with the first
                // send.
                block->KinitializeProcessControl();
                EXPECT_NE (nullptr, block->KgetClient());
            }
            return block;
        }

        /** One pass with the bytes on input 0 (none: no input this pass); its reports. */
        juce::StringArray pass (KCTLBTCPOUTCComponent& block, const char* input = nullptr)
        {
            if (input != nullptr)
                scheduler.KsetInput (block, 0, Kbytes (input));

            EXPECT_TRUE (scheduler.KrunIfRequired (block)) << "the client block always asks for a pass";
            scheduler.KendCycle();
            // A report reads module type, channel, aux and ID, then the value. In these tests ID 0
            // is the bytes sent, 1 the bytes received, 2 "Connecting" and 3 "Connected".
            return scheduler.KtakeReportsOf (block);
        }
    };
}

//==============================================================================
TEST_F (NetworkTcpClientBlockTest, ItNeedsAnAddressAndAPort)
{
    struct Case
    {
        const char* address;
        int port;
    };

    // Each case has one unusable setting beside a usable one, so either alone must stop the start.
    const Case cases[] = { { "", 5000 }, { "127.0.0.1", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.address) + ":" + juce::String (c.port));
        auto block = KmakeNetworkBlock<KCTLBTCPOUTCComponent> (tcpClientBlock, { { 4, c.address }, { 5, c.port } });
        ASSERT_NE (nullptr, block);
        block->KinitializeProcessControl();
        EXPECT_EQ (nullptr, block->KgetClient());
        // After a refused start the block does not ask for a pass, and there is no client to run
        // one for.
        EXPECT_FALSE (block->KisValueUpdated());
        EXPECT_FALSE (block->KisConnected());
        EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPOUTCComponent::KinitializeProcessControl: Empty IP address or invalid port. Port : "
                                          + juce::String (c.port)));
    }
}

TEST_F (NetworkTcpClientBlockTest, ItWritesInputAndPublishesWhatTheRemoteSends)
{
    // The server is given '\n', which is why each text sent to it ends with one. The request it
    // records keeps that character.
    KTest::KTcpTestServer remote ('\n', [] (KTest::KTcpTestServer::Connection& connection, const std::string& request)
    {
        if (request.find ("ping") != std::string::npos)
            connection.Ksend ("pong");
    });

    auto block = startClientBlock (remote.KgetPort());
    ASSERT_NE (nullptr, block);
    EXPECT_TRUE (block->KisKeepConnected());
    EXPECT_FALSE (block->KisConnected()) << "nothing is opened before the first send";

    // The pass that opens the connection says so on both logic outputs.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=ping\n", "9/255/0/2=1", "9/255/0/3=1" }), pass (*block, "ping\n"));
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*block, KCTLBTCPOUTCComponent::kConnectingOutput));
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*block, KCTLBTCPOUTCComponent::kConnectedOutput));
    EXPECT_TRUE (world.log.Kcontains ("Sending TCP message : 70 69 6e 67 0a "));
    EXPECT_TRUE (world.log.Kcontains ("Processing TCP Output  module : 0"));
    // The pass returns without waiting for the remote, so its list of requests may be read only
    // after this.
    ASSERT_TRUE (remote.KwaitForRequests (1));
    EXPECT_EQ ("ping\n", remote.KgetRequests().front());

    // The reply must be in the queue before the next pass, or that pass would report only the fall
    // of "Connecting".
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return block->KgetQueuedMessageCount() == 1; }));

    // No send: "Connecting" falls; the reply is published; "Connected" stays and is not
    // published again.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/1=pong", "9/255/0/2=0" }), pass (*block));
    EXPECT_EQ (Kbytes ("pong"), KoutputBytes (*block, KCTLBTCPOUTCComponent::kRxOutput));
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*block, KCTLBTCPOUTCComponent::kConnectingOutput));
    // Nothing was sent, received or changed, so a pass that does run still reports nothing.
    EXPECT_EQ (juce::StringArray(), pass (*block));

    // A second send reuses the connection.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=more\n" }), pass (*block, "more\n"));
    ASSERT_TRUE (remote.KwaitForRequests (2));
    // Two requests came in over a single accepted connection.
    EXPECT_EQ (1, remote.KgetAcceptedCount());
}

TEST_F (NetworkTcpClientBlockTest, ConnectedFollowsARemoteThatClosesTheConnection)
{
    KTest::KTcpTestServer remote ('\n', [] (KTest::KTcpTestServer::Connection& connection, const std::string& request)
    {
        if (request.find ("bye") != std::string::npos)
            connection.Kclose();
    });

    auto block = startClientBlock (remote.KgetPort());
    ASSERT_NE (nullptr, block);

    // The first send opens the connection, so there is something for the remote to close.
    pass (*block, "hello\n");
    EXPECT_TRUE (block->KgetConnectedState());
    EXPECT_TRUE (block->KisConnected());

    pass (*block, "bye\n");
    ASSERT_TRUE (remote.KwaitForRequests (2));

    // How many passes go by before the block notices the close is not fixed. The reports of all of
    // them are collected, because the one with "Connected" falling may come in any of them.
    juce::StringArray reports;
    EXPECT_TRUE (KTest::KwaitUntil ([&]
    {
        reports.addArray (pass (*block));
        return ! block->KgetConnectedState();
    }));
    EXPECT_TRUE (reports.contains ("9/255/0/3=0"));
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*block, KCTLBTCPOUTCComponent::kConnectedOutput));
    EXPECT_FALSE (block->KisConnected());
}

TEST_F (NetworkTcpClientBlockTest, OnlyStreamMessagesAreQueued)
{
    // No parameters and no start: the handler is called directly and needs no connection.
    auto block = KmakeNetworkBlock<KCTLBTCPOUTCComponent> (tcpClientBlock, {});
    ASSERT_NE (nullptr, block);
    KCTLTest::KCountingModuleListener listener;
    block->KaddModuleListener (&listener);
    const juce::uint8 bytes[] = { 1, 2, 3 };

    // Kind 1 is dropped completely, without a listener call. That differs from an empty stream
    // message, which is not queued but still announced.
    block->KprocessGenericMessage (1, "127.0.0.1", 4000, bytes, 3);
    EXPECT_EQ (0, block->KgetQueuedMessageCount());
    EXPECT_EQ (0, listener.calls.load());

    block->KprocessGenericMessage (0, "127.0.0.1", 4000, bytes, 3);
    EXPECT_EQ (1, block->KgetQueuedMessageCount());
    EXPECT_EQ (1, listener.calls.load());

    // The listener is destroyed before the block, so it may not stay registered.
    block->KremoveModuleListener (&listener);
}

TEST_F (NetworkTcpClientBlockTest, ReleaseClosesTheConnectionAndResetsTheBlock)
{
    KTest::KTcpTestServer remote ('\n', [] (KTest::KTcpTestServer::Connection& connection, const std::string&)
    {
        connection.Ksend ("ack");
    });

    // Keep-connected is off here, yet the connection is still there to be closed by the release.
    auto block = startClientBlock (remote.KgetPort(), 0);
    ASSERT_NE (nullptr, block);
    EXPECT_FALSE (block->KisKeepConnected());
    pass (*block, "x\n");
    // Makes sure a message is waiting, so that the empty queue after the release is the work of
    // the release.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return block->KgetQueuedMessageCount() == 1; }));

    block->KreleaseProcessControl();
    EXPECT_EQ (nullptr, block->KgetClient());
    EXPECT_EQ (juce::String(), block->KgetAddress());
    // Address and port go back to their idle values along with the states, the last sent bytes and
    // the queue.
    EXPECT_EQ (KCTLBTCPOUTCComponent::kIdlePort, block->KgetPort());
    EXPECT_FALSE (block->KgetConnectingState());
    EXPECT_FALSE (block->KgetConnectedState());
    EXPECT_EQ (0u, block->KgetLastSentBytes().getSize());
    EXPECT_EQ (0, block->KgetQueuedMessageCount());
    // The remote learns of the close some time after the release returns, hence the wait.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return remote.KgetClosedByClientCount() == 1; }));
}
