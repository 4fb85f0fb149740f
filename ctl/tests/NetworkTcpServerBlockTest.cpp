/*
 * Exercises a TCP server block with real local connections, and its connection handlers with
 * processors that no server made. Messages from peers go into a queue and a pass publishes one of
 * them, while bytes on the input go out to all connections or to the last sender, depending on the
 * send mode. Connections and messages arrive outside the passes, so the tests wait for the counts
 * they need before running one. Ageing is driven by explicit ticks instead of real time.
 */
#include "ctl/tests/KCTLNetworkBlockFixture.h"

#include "ctl/KCTLBTCPIN_CComponent.h"
#include "net/KTCPProcessorKinds.h"
#include "net/KTCPServer.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int tcpServerBlock = 800002;

    class NetworkTcpServerBlockTest : public KCTLTest::KNetworkBlockFixture
    {
    protected:
        /** A server block on a free port (send mode and time-out as given), initialised and
            listening. */
        std::unique_ptr<KCTLBTCPIN_CComponent> startServerBlock (int sendMode = 0, int timeoutSetting = 0,
                                                                 KCTLModuleListener* listener = nullptr)
        {
            // Parameter 2 is the port, 3 the send mode (0 sends to all, 1 to the last sender) and
            // 4 the time-out setting, which is an index and not a time.
            auto block = KmakeNetworkBlock<KCTLBTCPIN_CComponent> (tcpServerBlock, { { 2, KfreeTcpPort() },
                                                                                     { 3, sendMode },
                                                                                     { 4, timeoutSetting } });
            if (block != nullptr)
            {
                // Listeners are added before the threads that call them start.
                block->KaddModuleListener (listener);
                block->KinitializeProcessControl();
                EXPECT_NE (nullptr, block->KgetServer());
            }
            return block;
        }

        /** Waits until the block has given that many connections an ID and the server holds
            them (it announces a connection before it takes it into its list). */
        static bool waitForConnections (const KCTLBTCPIN_CComponent& block, int count)
        {
            return KTest::KwaitUntil ([&]
            {
                // The server can be absent, so it is checked before its count is read.
                return block.KgetConnectionCount() == count && block.KgetServer() != nullptr
                       && block.KgetServer()->KgetProcessorCount() == count;
            });
        }

        static bool waitForQueued (const KCTLBTCPIN_CComponent& block, int count)
        {
            // Waits for exactly this count, so tests send one message at a time and wait in
            // between.
            return KTest::KwaitUntil ([&] { return block.KgetQueuedMessageCount() == count; });
        }

        /** A controller processor that no server made, for the connection handlers alone. */
        std::unique_ptr<KTCPControllerProcessor> looseProcessor()
        {
            // The socket is not connected and there is no server behind it; the handlers under
            // test look only at the processor's kind and connection ID.
            return std::make_unique<KTCPControllerProcessor> (std::make_unique<juce::StreamingSocket>(), nullptr, 0,
                                                              context.settings);
        }
    };
}

//==============================================================================
TEST_F (NetworkTcpServerBlockTest, WithoutAPortItRunsWithoutAServer)
{
    // Zero and a negative number are treated alike: no server, but also no error.
    for (const int port : { 0, -5 })
    {
        SCOPED_TRACE (port);
        auto block = KmakeNetworkBlock<KCTLBTCPIN_CComponent> (tcpServerBlock, { { 2, port } });
        ASSERT_NE (nullptr, block);

        block->KinitializeProcessControl();
        EXPECT_EQ (nullptr, block->KgetServer());
        // The block still asks for a first pass, unlike after a port that could not be opened.
        EXPECT_TRUE (block->KisValueUpdated());
        EXPECT_EQ (port, block->KgetPort());

        // Input is still reported; there is nothing to send it through.
        scheduler.KsetInput (*block, 0, Kbytes ("abc"));
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_EQ (juce::StringArray ({ "9/255/0/0=abc" }), scheduler.KtakeReportsOf (*block));
        // The bytes count as sent although no connection could take them.
        EXPECT_EQ (Kbytes ("abc"), block->KgetLastSentBytes());
        EXPECT_FALSE (block->KisValueUpdated());
        scheduler.KendCycle();
        // The first pass cleared the block's own request, and after the end of the cycle there is
        // no new input either, so nothing calls for another pass.
        EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
    }
}

TEST_F (NetworkTcpServerBlockTest, APortAlreadyTakenLeavesTheBlockIdle)
{
    // Keeps its port occupied for the whole test, so the block cannot listen on it.
    KTest::KTcpPortHolder holder;
    auto block = KmakeNetworkBlock<KCTLBTCPIN_CComponent> (tcpServerBlock, { { 2, holder.KgetPort() } });
    ASSERT_NE (nullptr, block);

    block->KinitializeProcessControl();
    EXPECT_EQ (nullptr, block->KgetServer());
    // A failed start asks for no pass, which sets it apart from a block that has no port at all.
    EXPECT_FALSE (block->KisValueUpdated());
    EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPIN_CComponent::KinitializeProcessControl: Error setting up TCP Server Port : "
                                      + juce::String (holder.KgetPort())));
}

//==============================================================================
TEST_F (NetworkTcpServerBlockTest, MessagesArePublishedOnePerPassInArrivalOrder)
{
    // Declared before the block, so it outlives the block and need not be removed.
    KCTLTest::KCountingModuleListener listener;
    auto block = startServerBlock (0, 0, &listener);
    ASSERT_NE (nullptr, block);

    KTest::KTcpTestPeer peer (block->KgetPort());
    ASSERT_TRUE (peer.KisConnected());
    // Sending has to wait until the server holds the connection.
    ASSERT_TRUE (waitForConnections (*block, 1));

    // One at a time, so that the stream does not join them into one read.
    ASSERT_TRUE (peer.Ksend (Kbytes ("first")));
    ASSERT_TRUE (waitForQueued (*block, 1));
    ASSERT_TRUE (peer.Ksend (Kbytes ("second")));
    ASSERT_TRUE (waitForQueued (*block, 2));
    EXPECT_EQ (2, listener.calls.load());
    // The first connection gets ID 1, and the sender is noted on arrival, before any pass has
    // published the message.
    EXPECT_EQ (1, block->KgetLastSender());

    // Takes only the older of the two messages. As one is left, the block calls its listener a
    // third time to ask for another pass.
    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Kbytes ("first"), KoutputBytes (*block, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "9/255/0/1=first" }), scheduler.KtakeReportsOf (*block));
    EXPECT_EQ (3, listener.calls.load()) << "told again: a message is still waiting";
    scheduler.KendCycle();

    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Kbytes ("second"), KoutputBytes (*block, 0));
    EXPECT_EQ (Kbytes ("second"), block->KgetLastReceivedBytes());
    EXPECT_EQ (juce::StringArray ({ "9/255/0/1=second" }), scheduler.KtakeReportsOf (*block));
    // The queue is empty now, so the count stays at 3 and no further pass is asked for.
    EXPECT_EQ (3, listener.calls.load());
    scheduler.KendCycle();

    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (NetworkTcpServerBlockTest, InputGoesToEveryConnection)
{
    auto block = startServerBlock (0);
    ASSERT_NE (nullptr, block);
    EXPECT_TRUE (block->KisSendToAll());

    KTest::KTcpTestPeer first (block->KgetPort());
    KTest::KTcpTestPeer second (block->KgetPort());
    // Both connections have to be in the server's list before the pass, or "hello" could miss one
    // of them.
    ASSERT_TRUE (waitForConnections (*block, 2));

    scheduler.KsetInput (*block, 0, Kbytes ("hello"));
    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=hello" }), scheduler.KtakeReportsOf (*block));
    // Reads the five bytes of "hello" from each peer.
    EXPECT_EQ (Kbytes ("hello"), first.Kreceive (5));
    EXPECT_EQ (Kbytes ("hello"), second.Kreceive (5));
}

TEST_F (NetworkTcpServerBlockTest, SendModeOneAnswersOnlyTheLastSender)
{
    auto block = startServerBlock (1);
    ASSERT_NE (nullptr, block);
    EXPECT_FALSE (block->KisSendToAll());

    KTest::KTcpTestPeer quiet (block->KgetPort());
    KTest::KTcpTestPeer talker (block->KgetPort());
    // With both peers connected, silence on one of them later on can only come from the send mode.
    ASSERT_TRUE (waitForConnections (*block, 2));

    // Nobody has sent yet: the bytes are reported and go nowhere.
    scheduler.KsetInput (*block, 0, Kbytes ("early"));
    scheduler.KrunPass (*block);
    scheduler.KendCycle();
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=early" }), scheduler.KtakeReportsOf (*block));
    // Asks for a single byte and must get none, on either peer.
    EXPECT_EQ (0u, quiet.Kreceive (1, 200).getSize());
    EXPECT_EQ (0u, talker.Kreceive (1, 200).getSize());

    ASSERT_TRUE (talker.Ksend (Kbytes ("ping")));
    // The arrival alone makes the talker the last sender; its message has not been published yet.
    ASSERT_TRUE (waitForQueued (*block, 1));

    scheduler.KsetInput (*block, 0, Kbytes ("reply"));
    scheduler.KrunPass (*block);
    // One pass handles both directions: the input goes out to the talker and the talker's message
    // is published, with the report on the input first.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=reply", "9/255/0/1=ping" }), scheduler.KtakeReportsOf (*block));
    EXPECT_EQ (Kbytes ("reply"), talker.Kreceive (5));
    EXPECT_EQ (0u, quiet.Kreceive (1, 200).getSize());
}

//==============================================================================
TEST_F (NetworkTcpServerBlockTest, TheTimeoutSettingsMapToMilliseconds)
{
    struct Case
    {
        int setting, expected;
    };

    // Settings 0 to 2 stand for 10 seconds, one minute and five minutes, and 3 gives 0, which
    // means never. Settings outside this range, here 4 and -1, return the second argument, 777.
    const Case cases[] = { { 0, 10000 }, { 1, 60000 }, { 2, 300000 }, { 3, 0 }, { 4, 777 }, { -1, 777 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.setting);
        EXPECT_EQ (c.expected, KCTLBTCPIN_CComponent::KtimeoutForSetting (c.setting, 777));
    }
}

TEST_F (NetworkTcpServerBlockTest, SilentConnectionsAgeOutUnlessTheTimeoutIsNever)
{
    auto block = startServerBlock (0, 0);
    ASSERT_NE (nullptr, block);
    auto* server = block->KgetServer();
    ASSERT_NE (nullptr, server);
    // Turns the ten seconds of setting 0 into a number of ticks for the configured period, so the
    // test need not know the period.
    const int ticksIn10s = 10000 / context.settings.tickPeriodMs;

    KTest::KTcpTestPeer first (block->KgetPort());
    ASSERT_TRUE (waitForConnections (*block, 1));

    // Ten seconds of silence are allowed; the next tick drops the connection and its ID
    // goes back.
    Ktick (*server, ticksIn10s);
    EXPECT_EQ (1, server->KgetProcessorCount());
    // The limit itself is still allowed: the connection survived ticksIn10s ticks and goes with
    // the one after.
    Ktick (*server, 1);
    EXPECT_EQ (0, server->KgetProcessorCount());
    // The server told the block of the removal, so the block's own count falls with the server's.
    EXPECT_EQ (0, block->KgetConnectionCount());
    EXPECT_TRUE (first.KwaitForClose());

    // "Never" on the running server, at once.
    block->KparameterUpdated (255, 0, KCTLBTCPIN_CComponent::kTimeoutParameter, "3");
    // The text "3" is read as setting 3, and the time-out 0 means that no connection ages out.
    EXPECT_EQ (0, block->KgetConnectionTimeout());
    EXPECT_TRUE (block->KisValueUpdated());

    KTest::KTcpTestPeer second (block->KgetPort());
    ASSERT_TRUE (waitForConnections (*block, 1));
    // Three times the silence that cost the first connection must leave the second one alone.
    Ktick (*server, 3 * ticksIn10s);
    EXPECT_EQ (1, server->KgetProcessorCount());
}

TEST_F (NetworkTcpServerBlockTest, ParameterChangesOnlyCountOnTheModuleChannel)
{
    // Port 0 keeps a server out of this test; send mode 1 is the starting point for the changes
    // below.
    auto block = KmakeNetworkBlock<KCTLBTCPIN_CComponent> (tcpServerBlock, { { 2, 0 }, { 3, 1 } });
    ASSERT_NE (nullptr, block);
    block->KinitializeProcessControl();
    // Uses up the request for a pass left by the start, so that a later one can only come from a
    // parameter change.
    scheduler.KrunPass (*block);
    ASSERT_FALSE (block->KisValueUpdated());

    // Channel 0 is not the module channel, so neither the send mode nor the request for a pass
    // changes.
    block->KparameterUpdated (0, 0, KCTLBTCPIN_CComponent::kSendModeParameter, "0");
    EXPECT_FALSE (block->KisSendToAll());
    EXPECT_FALSE (block->KisValueUpdated());

    // The same change on channel 255 takes effect at once and also asks for a pass.
    block->KparameterUpdated (255, 0, KCTLBTCPIN_CComponent::kSendModeParameter, "0");
    EXPECT_TRUE (block->KisSendToAll());
    EXPECT_TRUE (block->KisValueUpdated());

    block->KparameterUpdated (255, 0, KCTLBTCPIN_CComponent::kSendModeParameter, "1");
    EXPECT_FALSE (block->KisSendToAll());
}

//==============================================================================
TEST_F (NetworkTcpServerBlockTest, ConnectionHandlersIgnoreWhatTheyCannotUse)
{
    // The block is not started, so only the direct handler calls below create or remove
    // connections.
    auto block = KmakeNetworkBlock<KCTLBTCPIN_CComponent> (tcpServerBlock, {});
    ASSERT_NE (nullptr, block);
    auto first = looseProcessor();
    auto second = looseProcessor();
    auto unnamed = looseProcessor();
    // A processor of another protocol, which both handlers must turn away with a log line and
    // without touching its ID.
    KTCPPembraProcessor textProtocol (std::make_unique<juce::StreamingSocket>(), nullptr, 0, context.settings);

    block->KtcpConnectionCreatedHandler (first.get(), 0);
    EXPECT_EQ (1, first->KgetConnectionID());

    // The same processor a second time: it is logged, and it neither gets a second ID nor raises
    // the count.
    block->KtcpConnectionCreatedHandler (first.get(), 0);
    EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!"));
    EXPECT_EQ (1, block->KgetConnectionCount());

    block->KtcpConnectionCreatedHandler (&textProtocol, 0);
    EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler: Invalid Protocol"));
    block->KtcpConnectionRemovedHandler (&textProtocol, 0);
    EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPIN_CComponent::KtcpConnectionRemovedHandler: Invalid Protocol"));
    EXPECT_EQ (-1, textProtocol.KgetConnectionID());

    // A removed connection's ID is handed out again.
    block->KtcpConnectionRemovedHandler (first.get(), 0);
    // With the only connection gone its ID 1 is free, and the next one takes it instead of 2.
    EXPECT_EQ (0, block->KgetConnectionCount());
    block->KtcpConnectionCreatedHandler (second.get(), 0);
    EXPECT_EQ (1, second->KgetConnectionID());

    // A connection the block does not hold: its line, and its -1 never becomes an ID.
    block->KtcpConnectionRemovedHandler (unnamed.get(), 0);
    EXPECT_TRUE (world.log.Kcontains ("KCTLBTCPIN_CComponent::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!"));
    block->KtcpConnectionCreatedHandler (unnamed.get(), 0);
    // ID 1 is held by the second processor, so 2 is next. Had the failed removal put -1 among the
    // free IDs, it could have been handed out here.
    EXPECT_EQ (2, unnamed->KgetConnectionID());
    EXPECT_EQ (2, block->KgetConnectionCount());
}

TEST_F (NetworkTcpServerBlockTest, ReleaseStopsTheServerAndAStartCanFollow)
{
    // Send mode 1 and time-out setting 2, which is 300000 ms.
    auto block = startServerBlock (1, 2);
    ASSERT_NE (nullptr, block);
    // Kept here because the release sets the block's port to its idle value.
    const int port = block->KgetPort();

    KTest::KTcpTestPeer peer (port);
    ASSERT_TRUE (waitForConnections (*block, 1));
    ASSERT_TRUE (peer.Ksend (Kbytes ("left over")));
    // This message is published by the pass below, which also sends "x". After that the block has
    // a last sender, last sent bytes and an open connection to reset.
    ASSERT_TRUE (waitForQueued (*block, 1));
    scheduler.KsetInput (*block, 0, Kbytes ("x"));
    scheduler.KrunPass (*block);
    ASSERT_TRUE (peer.Ksend (Kbytes ("more")));
    // Leaves one unpublished message in the queue for the release to discard.
    ASSERT_TRUE (waitForQueued (*block, 1));

    block->KreleaseProcessControl();
    EXPECT_EQ (nullptr, block->KgetServer());
    EXPECT_EQ (KCTLBTCPIN_CComponent::kIdlePort, block->KgetPort());
    EXPECT_FALSE (block->KisSendToAll());
    EXPECT_EQ (-1, block->KgetLastSender());
    EXPECT_EQ (0u, block->KgetLastSentBytes().getSize());
    EXPECT_EQ (0, block->KgetQueuedMessageCount());
    EXPECT_EQ (0, block->KgetConnectionCount());
    EXPECT_EQ (300000, block->KgetConnectionTimeout()) << "release keeps the time-out";
    EXPECT_TRUE (peer.KwaitForClose());

    // The port is free again, and a new run numbers its connections from the start.
    block->KinitializeProcessControl();
    ASSERT_NE (nullptr, block->KgetServer());
    // The start takes the port from the parameters again, so the idle value set by the release
    // does not stick.
    EXPECT_EQ (port, block->KgetPort());
    KTest::KTcpTestPeer again (port);
    ASSERT_TRUE (waitForConnections (*block, 1));
    ASSERT_TRUE (again.Ksend (Kbytes ("hi")));
    ASSERT_TRUE (waitForQueued (*block, 1));
    // The numbering starts at 1 again, although the run before had given out that ID as well.
    EXPECT_EQ (1, block->KgetLastSender());
}
