/*
 * Runs real connections against a server and checks how the byte stream is cut into messages: text
 * frames from ESC to CR, a 3rd-party form that ends at CR alone, and binary frames cut by a length
 * field. Each test sends bytes through a client peer and compares what a recording listener was
 * handed, with its block sizes, the replies or the log lines. TCP keeps no message borders, so
 * tests that depend on separate reads pause or wait for a result between sends.
 */
#include "net/tests/KTestFrames.h"
#include "net/tests/KTestTCPServer.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    using KTest::esc;
    using KTest::cr;

    // Replies with the message itself.
    void processorEcho (const std::string& message, juce::MemoryBlock& reply, int& replySize)
    {
        // ensureSize only ever enlarges, so the block may stay longer than the message; replySize
        // tells how many of its bytes count.
        reply.ensureSize (message.size());
        reply.copyFrom (message.data(), 0, message.size());
        replySize = (int) message.size();
    }

    /** An extended binary-protocol frame of size bytes: 0xFFFF in bytes 1 and 2, the length
        size - 2 at bytes 21 to 24. */
    std::string processorExtendedFrame (juce::uint32 size)
    {
        // size must be at least 25, or the length bytes would fall outside the frame.
        auto f = KTest::KbinaryFrame ((int) size, 'e');
        f[1] = f[2] = (char) 0xFF;
        // The length goes in with its high byte first: for 3000 it is 2998, or 0x0BB6, so bytes 21
        // to 24 become 00 00 0B B6.
        for (int i = 0; i < 4; ++i)
            f[(size_t) (21 + i)] = (char) (((size - 2) >> (8 * (3 - i))) & 0xFF);
        return f;
    }

    class TCPProtocolProcessorTest : public KTest::KTCPServerFixture
    {
    protected:
        /** Sends the pieces one after the other on one connection, each a moment after the
            last so that they come in separate reads, and answers the messages handed on once
            count have come (and nothing more within a moment). */
        std::vector<std::string> KsendPieces (int processorType, const std::vector<std::string>& pieces, int count)
        {
            // Declared before the server, so it is destroyed after it and outlives the connections
            // that report to it.
            KTest::KRecordingTcpListener listener;
            auto server = KstartServer (processorType, listener);
            KTest::KTcpTestPeer client (server->KgetPort());

            for (const auto& piece : pieces)
            {
                EXPECT_TRUE (client.Ksend (KTest::Kbytes (piece)));
                // Without the pause TCP could join two pieces into one read, and the split under
                // test would not happen.
                juce::Thread::sleep (100);
            }

            // A message beyond count would go unnoticed without the short sleep that follows.
            // Where count is 0, the sleeps are what give a wrongly accepted frame time to show up.
            EXPECT_TRUE (listener.KwaitForCount (count));
            juce::Thread::sleep (50);
            server->KstopServer();
            return listener.KgetTexts();
        }
    };
}

TEST_F (TCPProtocolProcessorTest, TextConnectionsJoinFramesSplitAcrossReadsAndDropOnlyBytesBeforeEsc)
{
    struct Case
    {
        const char* label;
        int type;
        std::vector<std::string> pieces;
        std::vector<std::string> messages;
    };

    // In the third case the x between two frames is dropped, while ESC C stays buffered until its
    // CR comes in the next read. The 3rd-party form needs no ESC, and a CR with nothing before it
    // gives no message.
    const Case cases[] = {
        { "text before ESC", KTCPServer::kTextProtocol, { "7" + esc + "A" + cr }, { esc + "A" + cr } },
        { "ESC A, then CR in a later read", KTCPServer::kTextProtocol, { esc + "A", cr }, { esc + "A" + cr } },
        { "two frames and the start of a third", KTCPServer::kTextProtocol,
          { esc + "A" + cr + "x" + esc + "B" + cr + esc + "C", cr }, { esc + "A" + cr, esc + "B" + cr, esc + "C" + cr } },
        { "garbage without ESC, then a frame", KTCPServer::kTextProtocol, { "junk" + cr, esc + "D" + cr }, { esc + "D" + cr } },
        { "3rd-party form: CR CR A CR", KTCPServer::kTextProtocol3rdPartyControl, { cr + cr + "A" + cr }, { "A" + cr } },
        { "3rd-party form: a line split across reads", KTCPServer::kTextProtocol3rdPartyControl, { "B", "C" + cr + cr }, { "BC" + cr } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.messages, KsendPieces (c.type, c.pieces, (int) c.messages.size()));
    }
}

TEST_F (TCPProtocolProcessorTest, TextReplyIsWrittenBackForEveryFrame)
{
    KTest::KRecordingTcpListener listener (processorEcho);
    auto server = KstartServer (KTCPServer::kTextProtocol, listener);
    KTest::KTcpTestPeer client (server->KgetPort());

    // The frames take 3 and 4 bytes, so the client waits for 7. The two dashes sent ahead would
    // show up in the echo if they were not dropped.
    const auto frames = esc + "A" + cr + esc + "BB" + cr;
    ASSERT_TRUE (client.Ksend (KTest::Kbytes ("--" + frames)));
    EXPECT_EQ (frames, KTest::Ktext (client.Kreceive ((int) frames.size())));
    server->KstopServer();
}

// The input block doubles while a frame does not fit, and returns to its first size at the
// end of the tenth frame counted from the one that made it grow.
TEST_F (TCPProtocolProcessorTest, TheTextBlockGrowsForALongFrameAndShrinksTenFramesLater)
{
    // Growing again restarts the count. The block goes from 1024 to 2048 for the 1500 bytes and to
    // 4096 for the 3000 at index 2; the tenth frame from there is index 11, so index 12 is the
    // first to see 1024 again. Counting from the first growth would already shrink it for index
    // 10.
    KTest::KRecordingTcpListener listener;
    auto server = KstartServer (KTCPServer::kTextProtocol, listener);
    KTest::KTcpTestPeer client (server->KgetPort());

    const auto frameOf = [] (size_t size) { return esc + std::string (size - 2, 'a') + cr; };
    const std::vector<size_t> sizes = { 1500, 5, 3000, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 };
    const std::vector<size_t> blocks = { 2048, 2048, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 1024 };

    for (size_t i = 0; i < sizes.size(); ++i)
    {
        ASSERT_TRUE (client.Ksend (KTest::Kbytes (frameOf (sizes[i]))));
        // Waiting for each message keeps the next frame out of the same read, so a block size
        // belongs to one frame alone.
        ASSERT_TRUE (listener.KwaitForCount ((int) i + 1));
    }

    const auto messages = listener.KgetMessages();
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (sizes[i], messages[i].bytes.size());
        EXPECT_EQ (blocks[i], messages[i].blockSize);
    }
    server->KstopServer();
}

// The pieces are cut inside the header on purpose. Two bytes hold just half of the short length
// field, and the first 20 bytes of the extended frame show the 0xFFFF mark but none of the real
// length, so the processor has to keep them and wait.
TEST_F (TCPProtocolProcessorTest, BinaryConnectionsCutFramesByLengthAndDropWhatIsMalformed)
{
    const auto a = KTest::KbinaryFrame (24, 'a');
    const auto b = KTest::KbinaryFrame (40, 'b');
    auto badEnd = KTest::KbinaryFrame (24, 'z');
    // Only the last byte differs from a good frame, so the length still leads to the right place
    // and the end check alone rejects it.
    badEnd.back() = 0x06;
    const auto extended = processorExtendedFrame (3000);

    struct Case
    {
        const char* label;
        std::vector<std::string> pieces;
        std::vector<std::string> messages;
    };

    // The last two cases show how far a loss reaches: the good frame a goes with the bad bytes it
    // shares a read with, but b, sent in a later read, is delivered.
    const Case cases[] = {
        { "one frame", { a }, { a } },
        { "a frame split across reads", { a.substr (0, 2), a.substr (2, 10), a.substr (12) }, { a } },
        { "two frames in one read", { a + b }, { a, b } },
        { "an extended frame", { extended.substr (0, 20), extended.substr (20) }, { extended } },
        { "a wrong end byte loses the bytes after it", { badEnd + a }, {} },
        { "a wrong first byte loses the read", { "zz" + a, b }, { b } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.messages, KsendPieces (KTCPServer::kBinaryProtocol, c.pieces, (int) c.messages.size()));
    }
}

TEST_F (TCPProtocolProcessorTest, BinaryBlockTakesTheAnnouncedSizeAndLeftOverBytesAreReported)
{
    KTest::KLogCapture capture;
    KTest::KRecordingTcpListener listener (processorEcho);
    auto server = KstartServer (KTCPServer::kBinaryProtocol, listener);
    KTest::KTcpTestPeer client (server->KgetPort());

    // Receiving the whole echo before the next send keeps the extended frame apart from the two
    // short ones.
    const auto extended = processorExtendedFrame (3000);
    ASSERT_TRUE (client.Ksend (KTest::Kbytes (extended)));
    EXPECT_EQ (extended, KTest::Ktext (client.Kreceive (3000)));

    const auto a = KTest::KbinaryFrame (24, 'a');
    // Both frames go out together: once the first 24 of the 48 bytes are taken, 24 are left, which
    // is the size in the expected log line.
    ASSERT_TRUE (client.Ksend (KTest::Kbytes (a + a)));
    ASSERT_TRUE (listener.KwaitForCount (3));

    const auto messages = listener.KgetMessages();
    // The text block would have doubled to 4096 here; the binary length is known beforehand, so
    // the block can take that size directly.
    EXPECT_EQ (3000u, messages[0].blockSize) << "enlarged to exactly the frame";
    EXPECT_TRUE (capture.Kcontains ("KTCPCalvoriaProcessor->run: Still has data in buffer size 24"));
    server->KstopServer();
}

// A peer chooses how much a connection buffers: the text protocol by withholding the CR, the
// binary protocol by its length field (up to 4 GiB in the extended form). Above the maximum
// the buffered bytes go, with a line, and the connection reads on.
TEST_F (TCPProtocolProcessorTest, AFrameAboveTheMaximumIsDroppedWithALineAndTheConnectionReadsOn)
{
    // The first 25 bytes end with the length field, so the announced size alone must trigger the
    // drop. 0xFFFFFFFF plus the 2 bytes it leaves out is 4294967297, which no longer fits in 32
    // bits; a 32-bit sum would wrap to 1 and pass the limit.
    auto huge = processorExtendedFrame (40).substr (0, 25);
    huge[21] = huge[22] = huge[23] = huge[24] = (char) 0xFF;
    const auto good = KTest::KbinaryFrame (24, 'a');

    struct Case
    {
        const char* label;
        int type;
        std::string oversize;
        const char* line;
        std::string next;
        std::string delivered;
    };

    // The text case sends 5001 bytes but is reported at 4096, when the limit is reached without a
    // CR. Its next bytes start with the tail of the dropped frame, which has no ESC and so must
    // not become a message.
    const Case cases[] = {
        { "text without its CR", KTCPServer::kTextProtocol, esc + std::string (5000, 'a'),
          "KTCPPembraProcessor->run: Message of at least \"4096\" bytes exceeds the maximum of \"4096\". Buffered data dropped!",
          "a" + cr + esc + "ok" + cr, esc + "ok" + cr },
        { "a binary length of 4 GiB", KTCPServer::kBinaryProtocol, huge,
          "KTCPCalvoriaProcessor->run: Message of at least \"4294967297\" bytes exceeds the maximum of \"4096\". Buffered data dropped!",
          good, good },
    };

    context.settings.maxTextFrameSize = 4096;
    context.settings.maxBinaryFrameSize = 4096;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture capture;
        KTest::KRecordingTcpListener listener;
        auto server = KstartServer (c.type, listener);
        KTest::KTcpTestPeer client (server->KgetPort());

        ASSERT_TRUE (client.Ksend (KTest::Kbytes (c.oversize)));
        // The next bytes must wait for the log line; sent sooner, they could be buffered with the
        // oversized frame and dropped with it.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return capture.Kcontains (c.line); }));

        ASSERT_TRUE (client.Ksend (KTest::Kbytes (c.next)));
        ASSERT_TRUE (listener.KwaitForCount (1));
        EXPECT_EQ (std::vector<std::string> { c.delivered }, listener.KgetTexts());
        server->KstopServer();
    }
}
