/*
 * Drives the UDP receiving, sending and combined blocks over loopback sockets, with a test peer at
 * the far end of each exchange. A block is built from an object ID and numbered parameters,
 * started, run pass by pass through the scheduler, and in some tests released again. Datagrams
 * arrive outside the scheduler's passes, so a test waits for the block's queue to fill before it
 * runs the pass that publishes them. Outgoing data takes the other way: input bytes, a pass, a
 * report, then a datagram at the peer. Failed starts and sends are checked through the shared log.
 */
#include "ctl/tests/KCTLNetworkBlockFixture.h"

#include "ctl/KCTLBUDPIN_CComponent.h"
#include "ctl/KCTLBUDPIO_CComponent.h"
#include "ctl/KCTLBUDPOUTCComponent.h"
#include "net/KUDPFamilyServers.h"

#include <gtest/gtest.h>

namespace
{
    // Object IDs choose the block that KmakeNetworkBlock builds, so each must go with the class or
    // parameter numbers used beside it.
    constexpr int udpServerBlock = 800003;
    constexpr int udpSenderBlock = 800005;
    constexpr int udpServerSenderBlock = 800007;

    class NetworkUdpBlockTest : public KCTLTest::KNetworkBlockFixture
    {
    protected:
        static bool waitForQueued (const KCTLNetworkBlockComponent& block, int count)
        {
            // Polls for exactly this count, not for at least this count: a queue that has already
            // grown past it does not satisfy the wait.
            return KTest::KwaitUntil ([&] { return block.KgetQueuedMessageCount() == count; });
        }
    };
}

//==============================================================================
TEST_F (NetworkUdpBlockTest, TheServerPublishesEveryDatagramAsItCame)
{
    const int port = KfreeUdpPort();
    auto block = KmakeNetworkBlock<KCTLBUDPIN_CComponent> (udpServerBlock, { { 1, port } });
    ASSERT_NE (nullptr, block);
    block->KinitializeProcessControl();
    ASSERT_NE (nullptr, block->KgetServer());
    EXPECT_TRUE (block->KisValueUpdated());
    // A set value-updated flag is not enough for this block to ask for a pass; it waits for a
    // datagram. The combined block differs and asks right after its start.
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags)) << "nothing received yet";

    // Bytes that are no UTF-8 are published whole and reported one character per byte.
    KTest::KUdpTestPeer peer;
    // 0xF0 opens a four-byte UTF-8 sequence, and nothing follows it here, so the text is
    // malformed. The explicit size of 2 keeps the literal's terminating zero out.
    const juce::MemoryBlock binary ("A\xF0", 2);
    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, binary));
    // Waiting before the second send fixes the arrival order. Both datagrams are then queued
    // before the first pass, which shows that a pass takes one message and leaves the other for
    // the next cycle.
    ASSERT_TRUE (waitForQueued (*block, 1));
    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", port, Kbytes ("caf\xC3\xA9")));
    ASSERT_TRUE (waitForQueued (*block, 2));

    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (binary, KoutputBytes (*block, 0));
    // The byte 0xF0 becomes the single character U+00F0, while the published output above keeps
    // the two raw bytes.
    EXPECT_EQ (juce::StringArray ({ juce::String ("9/255/0/0=A") + juce::String::charToString (0xF0) }),
               scheduler.KtakeReportsOf (*block));
    scheduler.KendCycle();

    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Kbytes ("caf\xC3\xA9"), block->KgetLastReceivedBytes());
    // These bytes are valid UTF-8, so 0xC3 0xA9 is reported as one character and not as two.
    EXPECT_EQ (juce::StringArray ({ juce::String::fromUTF8 ("9/255/0/0=caf\xC3\xA9") }), scheduler.KtakeReportsOf (*block));
    scheduler.KendCycle();
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));

    block->KreleaseProcessControl();
    // Release drops the server and also puts the port and the last received bytes back to their
    // idle values.
    EXPECT_EQ (nullptr, block->KgetServer());
    EXPECT_EQ (KCTLBUDPIN_CComponent::kIdlePort, block->KgetPort());
    EXPECT_EQ (0u, block->KgetLastReceivedBytes().getSize());
}

TEST_F (NetworkUdpBlockTest, AServerPortAlreadyTakenLeavesTheBlockIdle)
{
    struct Case
    {
        int objectID;
        // The local port is parameter 1 for the receiving block but 4 for the combined one.
        juce::uint8 portParameter;
        const char* line;
    };

    const Case cases[] = {
        { udpServerBlock, 1, "KCTLBUDPIN_CComponent::KinitializeProcessControl: Error setting up UDP Server Port : " },
        { udpServerSenderBlock, 4, "KCTLBUDPIO_CComponent::KinitializeProcessControl: Error setting up UDP Server Port : " },
    };

    // The holder outlives the loop, so its port is still occupied when each block tries to bind
    // it.
    KTest::KUdpTestPeer holder (false);
    ASSERT_TRUE (holder.KisBound());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // The common base type is enough here, because the loop uses only members that both blocks
        // share.
        auto block = KmakeNetworkBlock<KCTLNetworkBlockComponent> (c.objectID, { { c.portParameter, holder.KgetPort() } });
        ASSERT_NE (nullptr, block);
        block->KinitializeProcessControl();
        // A start that could not bind leaves the value-updated flag clear, and the log line ends
        // with the port that was refused.
        EXPECT_FALSE (block->KisValueUpdated());
        EXPECT_TRUE (world.log.Kcontains (c.line + juce::String (holder.KgetPort())));
    }
}

//==============================================================================
TEST_F (NetworkUdpBlockTest, TheServerAndSenderSendsFromItsOwnPortAndReceivesThere)
{
    KTest::KUdpTestPeer peer;
    const int localPort = KfreeUdpPort();
    // Parameters 2 and 3 name the remote end, and 4 is the port the block itself binds.
    auto block = KmakeNetworkBlock<KCTLBUDPIO_CComponent> (udpServerSenderBlock, { { 2, "127.0.0.1" },
                                                                                   { 3, peer.KgetPort() },
                                                                                   { 4, localPort } });
    ASSERT_NE (nullptr, block);
    block->KinitializeProcessControl();
    ASSERT_NE (nullptr, block->KgetServer());
    EXPECT_TRUE (block->KisProcessRequired (scheduler.updatedFlags)) << "value updated after the start";

    scheduler.KsetInput (*block, 0, Kbytes ("out"));
    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    // Sent data is reported under parameter 0 and received data, further down, under parameter 1.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=out" }), scheduler.KtakeReportsOf (*block));
    scheduler.KendCycle();

    const auto sent = peer.Kreceive();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (Kbytes ("out"), sent->data);
    // The source port shows that the block sends through the socket it listens on, so a peer that
    // answers the sender reaches the block.
    EXPECT_EQ (localPort, sent->sourcePort);

    ASSERT_TRUE (peer.KsendTo ("127.0.0.1", localPort, Kbytes ("in")));
    ASSERT_TRUE (waitForQueued (*block, 1));
    ASSERT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Kbytes ("in"), KoutputBytes (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "9/255/0/1=in" }), scheduler.KtakeReportsOf (*block));
    scheduler.KendCycle();
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));

    // Empty input is reported but not sent.
    scheduler.KsetInput (*block, 0, juce::MemoryBlock());
    // KrunPass forces the pass whether or not the block asks for one.
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=" }), scheduler.KtakeReportsOf (*block));
    EXPECT_FALSE (peer.Kreceive (200).has_value());

    block->KreleaseProcessControl();
    // After release both ends of the connection are cleared, and so are the bytes kept from the
    // last send and the last receive.
    EXPECT_EQ (nullptr, block->KgetServer());
    EXPECT_EQ (juce::String(), block->KgetRemoteAddress());
    EXPECT_EQ (KCTLBUDPIO_CComponent::kIdleRemotePort, block->KgetRemotePort());
    EXPECT_EQ (0, block->KgetLocalPort());
    EXPECT_EQ (0u, block->KgetLastSentBytes().getSize());
    EXPECT_EQ (0u, block->KgetLastReceivedBytes().getSize());
}

TEST_F (NetworkUdpBlockTest, TheServerAndSenderWithoutLocalPortRunsWithoutSocket)
{
    KTest::KUdpTestPeer peer;
    // Parameter 4 is left out, so there is no local port to bind. The start still counts as done:
    // no server exists, but the value-updated flag is set.
    auto block = KmakeNetworkBlock<KCTLBUDPIO_CComponent> (udpServerSenderBlock, { { 2, "127.0.0.1" }, { 3, peer.KgetPort() } });
    ASSERT_NE (nullptr, block);
    block->KinitializeProcessControl();
    EXPECT_EQ (nullptr, block->KgetServer());
    EXPECT_TRUE (block->KisValueUpdated());

    scheduler.KsetInput (*block, 0, Kbytes ("nowhere"));
    scheduler.KrunPass (*block);
    // The report looks the same as for a real send; only the silent peer shows that nothing went
    // out.
    EXPECT_EQ (juce::StringArray ({ "9/255/0/0=nowhere" }), scheduler.KtakeReportsOf (*block));
    EXPECT_FALSE (peer.Kreceive (200).has_value());
}

//==============================================================================
TEST_F (NetworkUdpBlockTest, TheSenderSendsEveryInputAsOneDatagram)
{
    KTest::KUdpTestPeer peer;
    const int localPort = KfreeUdpPort();
    // This block numbers its parameters from 1: address, remote port, local port.
    auto block = KmakeNetworkBlock<KCTLBUDPOUTCComponent> (udpSenderBlock, { { 1, "127.0.0.1" },
                                                                             { 2, peer.KgetPort() },
                                                                             { 3, localPort } });
    ASSERT_NE (nullptr, block);
    block->KinitializeProcessControl();
    ASSERT_TRUE (block->KisRunning());
    EXPECT_TRUE (block->KisValueUpdated());

    // Both texts go through the same running block, so the second round also shows that a send
    // leaves it ready for another.
    for (const char* text : { "one", "two" })
    {
        SCOPED_TRACE (text);
        scheduler.KsetInput (*block, 0, Kbytes (text));
        ASSERT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_EQ (juce::StringArray ({ juce::String ("9/255/0/0=") + text }), scheduler.KtakeReportsOf (*block));
        scheduler.KendCycle();

        const auto received = peer.Kreceive();
        ASSERT_TRUE (received.has_value());
        EXPECT_EQ (Kbytes (text), received->data);
        EXPECT_EQ (localPort, received->sourcePort);
    }

    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));

    // Release resets the ports and keeps the address.
    block->KreleaseProcessControl();
    EXPECT_FALSE (block->KisRunning());
    EXPECT_EQ (KCTLBUDPOUTCComponent::kIdleRemotePort, block->KgetRemotePort());
    EXPECT_EQ (0, block->KgetLocalPort());
    EXPECT_EQ ("127.0.0.1", block->KgetAddress());
    EXPECT_EQ (0u, block->KgetLastSentBytes().getSize());
}

TEST_F (NetworkUdpBlockTest, TheSenderNeedsAnAddressAndARemotePort)
{
    struct Case
    {
        const char* address;
        int port;
    };

    // Each case breaks one condition: the first has a positive port but no address, the others
    // have an address with a port of zero or below.
    const Case cases[] = { { "", 5000 }, { "127.0.0.1", 0 }, { "127.0.0.1", -3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.address) + ":" + juce::String (c.port));
        auto block = KmakeNetworkBlock<KCTLBUDPOUTCComponent> (udpSenderBlock, { { 1, c.address }, { 2, c.port } });
        ASSERT_NE (nullptr, block);
        block->KinitializeProcessControl();
        EXPECT_FALSE (block->KisRunning());
        EXPECT_FALSE (block->KisValueUpdated());
        // The line carries the port even when the address is the cause, so the first case logs
        // 5000.
        EXPECT_TRUE (world.log.Kcontains ("KCTLBUDPOUTCComponent::KinitializeProcessControl: Empty IP address or invalid port. Port : "
                                          + juce::String (c.port)));
    }
}

TEST_F (NetworkUdpBlockTest, AFailedSendIsLoggedWithTheRemoteAndTheBlockRunsOn)
{
    struct Case
    {
        int objectID;
        // The parameter numbers are shifted by one between the two blocks, so each case brings its
        // own.
        juce::uint8 addressParameter, portParameter, localPortParameter;
        const char* line;
    };

    const Case cases[] = {
        { udpSenderBlock, 1, 2, 3, "KCTLBUDPOUTCComponent::KprocessControlModule: Error sending UDP message to remote 127.0.0.1:" },
        { udpServerSenderBlock, 2, 3, 4, "KCTLBUDPIO_CComponent::KprocessControlModule: Error sending UDP message to remote 127.0.0.1:" },
    };

    KTest::KUdpTestPeer peer;
    // Larger than the transport sends in one datagram.
    const auto oversize = KTest::KpatternBytes (context.settings.maxDatagramSize + 1, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        auto block = KmakeNetworkBlock<KCTLNetworkBlockComponent> (c.objectID, { { c.addressParameter, "127.0.0.1" },
                                                                                 { c.portParameter, peer.KgetPort() },
                                                                                 { c.localPortParameter, KfreeUdpPort() } });
        ASSERT_NE (nullptr, block);
        block->KinitializeProcessControl();
        // Makes sure the start succeeded, so that the error logged later comes from the send.
        ASSERT_TRUE (block->KisValueUpdated());

        scheduler.KsetInput (*block, 0, oversize);
        scheduler.KrunPass (*block);
        scheduler.KendCycle();
        EXPECT_TRUE (world.log.Kcontains (c.line + juce::String (peer.KgetPort())));

        // The next input goes out.
        scheduler.KsetInput (*block, 0, Kbytes ("small"));
        scheduler.KrunPass (*block);
        scheduler.KendCycle();
        // The first datagram to reach the peer is the small one, so nothing of the oversized input
        // went out. Receiving it also empties the peer, which the next case shares.
        const auto received = peer.Kreceive();
        ASSERT_TRUE (received.has_value());
        EXPECT_EQ (Kbytes ("small"), received->data);
        scheduler.KtakeReports();
    }
}
