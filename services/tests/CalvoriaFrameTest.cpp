/*
 * Tests the frame layer under the binary messages: computing and checking length and checksum,
 * filling in the two identities, reading header fields from received bytes, and owning or
 * borrowing a buffer. A sender initialises a message or lays it over a caller's buffer, loads the
 * fields, and updates length and checksum last, because the sum covers what was loaded. Refusals
 * are checked by their return value, by an unchanged buffer and often by the exact log text. The
 * last test runs finished frames through the transport's splitter to show that both sides agree on
 * where a frame ends.
 */
#include "net/KFraming.h"
#include "net/KNetworkSettings.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaDSPMessages.h"
#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// The frame every binary-protocol message shares: length, checksum, identities, the readers
// of received frames and the buffer a message holds.

namespace
{
    using KTest::KFrameBytes;

    // Gives a command message with its own buffer. Length and checksum are not brought up to date
    // here; a test that needs them calls KupdateMessageLengthAndCRC after its last change.
    std::unique_ptr<KCalvoriaCPUCommandMessage> frameCommand (juce::uint16 command)
    {
        auto message = std::make_unique<KCalvoriaCPUCommandMessage>();
        KTest::KinitializeOwn (*message);
        message->KloadCommand (command, 0, 0);
        return message;
    }
}

TEST (CalvoriaFrame, CommandFrameChecksumIgnoresTheOldChecksumByte)
{
    // No console identity: both identities stay zero.
    const auto golden = KTest::KreadCalvoriaGolden ("cpu-command-000E");
    ASSERT_EQ (26u, golden.size());
    ASSERT_EQ (0x29, golden[3]);

    // The checksum byte is preset to different values, the right one among them. If the sum took
    // it in, the result would change with old.
    for (const juce::uint8 old : { 0x00, 0x29, 0x5A, 0xFF })
    {
        SCOPED_TRACE ((int) old);
        auto message = frameCommand (0x000E);
        message->KgetBuffer()[KCalvoriaMessage::kChecksumAt] = old;
        message->KloadDeviceIDs (nullptr);
        message->KsetTransportMarker (KCalvoriaMessage::kTransportUDP);

        // L is 18 plus the 6 command bytes; start and end byte bring the frame to 26.
        ASSERT_EQ (24, message->KupdateMessageLengthAndCRC());
        EXPECT_TRUE (KTest::KsameFrame (golden, KTest::KframeOf (*message, 26)));
        // Computed again with 0x29 now stored in the frame, so the stored byte is left out on a
        // finished frame too.
        EXPECT_EQ (0x29, message->KcalculateCRC());
        EXPECT_TRUE (message->KvalidateMessageCRC());

        juce::uint32 count = 0;
        // The send buffer is the message's own memory, not a copy, so the message has to outlive
        // the use of that pointer.
        EXPECT_EQ (message->KgetBuffer(), message->KgetSendBuffer (count));
        EXPECT_EQ (26u, count);
    }
}

TEST (CalvoriaFrame, EveryLengthIsSummedInFull)
{
    // Bytes from 32768 on count: a sum that stopped at a signed 16-bit length would miss them.
    struct Case
    {
        juce::uint32 length;
        bool extended;
    };

    // 32767 and 32768 lie on either side of the signed 16-bit limit. 65534 is the largest plain
    // length, as 0xFFFF in the length field marks an extended frame.
    for (const auto c : { Case { 32767, false }, Case { 32768, false }, Case { 40001, false }, Case { 65534, false },
                          Case { 70000, true } })
    {
        SCOPED_TRACE (juce::String (c.length) + (c.extended ? " extended" : ""));
        // Byte 0 and the last byte lie outside L, hence length + 2.
        KFrameBytes frame (c.length + 2, 0);
        for (juce::uint32 i = KCalvoriaMessage::kPayloadAt; i <= c.length; ++i)
            frame[i] = (juce::uint8) (i * 13 + 1);

        // Written after the payload fill, because the extended length at bytes 21 to 24 lies
        // inside the payload. It goes high byte first: 70000 becomes 00 01 11 70.
        frame[1] = c.extended ? 0xFF : (juce::uint8) (c.length >> 8);
        frame[2] = c.extended ? 0xFF : (juce::uint8) c.length;
        if (c.extended)
            for (int i = 0; i < 4; ++i)
                frame[21 + (size_t) i] = (juce::uint8) (c.length >> (24 - 8 * i));

        // A separate sum over bytes 1 to L without the checksum at 3, cut to its low eight bits at
        // the comparison. Even 70000 bytes of 255 fit into 32 bits.
        juce::uint32 expected = 0;
        for (juce::uint32 i = 1; i <= c.length; ++i)
            if (i != 3)
                expected += frame[i];

        KCalvoriaMessage message;
        KTest::KlayOver (message, frame);
        EXPECT_EQ ((juce::uint8) expected, c.extended ? message.KcalculateExtendedCRC() : message.KcalculateCRC());
    }
}

TEST (CalvoriaFrame, AFrameLongerThanItsBufferIsRefused)
{
    KTest::KLogCapture log;

    // A name message (L = 56) in a caller's buffer of 50 bytes: nothing of the frame is written.
    KFrameBytes buffer (50, 0xAA);
    KCalvoriaCPUDeviceNameMessage message;
    KTest::KlayOver (message, buffer);
    // Copied after the message is laid over the buffer, so the comparisons below show only what
    // the refused calls did.
    const auto before = buffer;

    // L = 56 needs 58 bytes. Zero is the failure result, and the length and checksum bytes must
    // stay untouched as well.
    EXPECT_EQ (0, message.KupdateMessageLengthAndCRC());
    EXPECT_EQ (before, buffer);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMessage->KupdateMessageLengthAndCRC: Message length larger than buffer"));

    // Nor does a field that would end past it.
    EXPECT_FALSE (message.KsetDeviceName ("Lobby"));
    EXPECT_EQ (before, buffer);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaCPUDeviceNamePayload->KsetDeviceName: Buffer too small. Command aborted!"));
    // The command's fields end at byte 24, inside the 50 bytes, so this still works: each setter
    // checks its own field, not the whole frame.
    EXPECT_TRUE (message.KloadCommand (0x000B, 0, 0));

    // An extended frame one byte longer than its buffer.
    KFrameBytes extended (561, 0);
    KCalvoriaCPUPCDataLoadMessage data;
    KTest::KlayOver (data, extended);
    const KFrameBytes content (500, 0x5C);
    // 500 bytes of data give L = 560. The last data byte is at offset 560 and fits into 561 bytes,
    // so loading succeeds; only the end byte has no room, which the update below notices.
    ASSERT_TRUE (data.KloadData ("big", content.data(), (juce::uint32) content.size()));
    EXPECT_EQ (0u, data.KupdateExtendedMessageLengthAndCRC());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMessage->KupdateExtendedMessageLengthAndCRC: Message length larger than buffer"));
}

TEST (CalvoriaFrame, AnExtendedMessageNeverMakesItsOwnBuffer)
{
    KTest::KLogCapture log;
    KCalvoriaCPUPCDataLoadMessage message;
    EXPECT_EQ (65535, message.KgetMaxMessageSize());

    KTest::KinitializeOwn (message);
    // Initialising leaves the message without a buffer, and each later call here has to cope with
    // that by returning its failure value.
    EXPECT_EQ (nullptr, message.KgetBuffer());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMessage->KinitializeMessage: Message cannot create buffer for Extended message. "
                                "Need to provie buffer to this message."));

    EXPECT_FALSE (message.KresizeToCurrentLength());
    EXPECT_EQ (nullptr, message.KgetBuffer());

    const juce::uint8 byte = 1;
    EXPECT_FALSE (message.KloadData ("x", &byte, 1));
    EXPECT_EQ (0u, message.KupdateExtendedMessageLengthAndCRC());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMessage->KupdateExtendedMessageLengthAndCRC: Invalid Buffer"));
    EXPECT_EQ (0, message.KupdateMessageLengthAndCRC());
    EXPECT_TRUE (log.Kcontains ("KCalvoriaMessage->KupdateMessageLengthAndCRC: Invalid Buffer"));
}

TEST (CalvoriaFrame, AGivenBufferShorterThanAFrameIsNotTaken)
{
    KTest::KLogCapture log;
    // One byte less than the smallest frame, which is L = 18 plus two.
    KFrameBytes buffer (19, 0x77);
    KCalvoriaCPUCommandMessage message;
    KTest::KlayOver (message, buffer);

    // The message stays without a buffer rather than keeping one too short for its header, so the
    // command below has nowhere to write.
    EXPECT_EQ (nullptr, message.KgetBuffer());
    EXPECT_EQ (KFrameBytes (19, 0x77), buffer);
    EXPECT_FALSE (message.KloadCommand (1, 2, 3));
    EXPECT_EQ (KFrameBytes (19, 0x77), buffer);
}

TEST (CalvoriaFrame, ReadersStopAtTheirThresholdAndAtTheBytesHeld)
{
    // A frame whose byte i is 0x40 + i, so every reader's answer names the bytes it read.
    KFrameBytes frame (40);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = (juce::uint8) (0x40 + i);

    // Each reader gets n, the length claimed for the message, and held, the bytes really there.
    // Both must be enough; otherwise it logs the number that fell short and returns neutral.
    struct Case
    {
        const char* logText;
        std::function<juce::uint64 (juce::uint32 n, juce::uint32 held)> read;
        juce::uint32 threshold;  // the least n
        juce::uint32 fieldEnd;   // the least bytes held
        juce::uint64 neutral;
        juce::uint64 value;
    };

    // The lambdas keep this pointer, so frame must not be resized from here on.
    const auto* f = frame.data();
    // The threshold may be lower than the end of the field. The command needs n of 19 but sits in
    // bytes 19 and 20, so 21 bytes must be held; it reads 0x53 and 0x54, high byte first, as
    // 0x5354. The device ID is bytes 5 to 10. A % at the end of a text is matched literally, so
    // the command's first refusal ends in "%18".
    const Case cases[] = {
        { "KCalvoriaMessage->KgetResultCode: Message length too short ",
          [f] (auto n, auto held) { return KCalvoriaMessage::KgetResultCode (f, n, held); }, 18, 19, 0, 0x52 },
        { "KCalvoriaMessage->KgetPayloadType: Message length too short ",
          [f] (auto n, auto held) { return KCalvoriaMessage::KgetPayloadType (f, n, held); }, 18, 18, 99, 0x51 },
        { "KCalvoriaMessage->KgetDeviceID: Message length too short %",
          [f] (auto n, auto held) { return KCalvoriaMessage::KgetDeviceID (f, n, held); }, 11, 11, 0, 0x45464748494Aull },
        { "KCalvoriaCPUMessage->KgetCPUCommand: Message length too short %",
          [f] (auto n, auto held) { return KCalvoriaCPUMessage::KgetCPUCommand (f, n, held); }, 19, 21, 0xFFFF, 0x5354 },
        { "KCalvoriaCPUMessage->KgetCPUPresetNumber: Message length too short %",
          [f] (auto n, auto held) { return KCalvoriaCPUMessage::KgetCPUPresetNumber (f, n, held); }, 21, 23, 0, 0x5556 },
        { "KCalvoriaCPUMessage->KgetCPUPayloadSequence: Message length too short %",
          [f] (auto n, auto held) { return KCalvoriaCPUMessage::KgetCPUPayloadSequence (f, n, held); }, 23, 25, 0, 0x5758 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.logText);
        {
            KTest::KLogCapture log;
            // All 40 bytes are held here, so n alone causes the refusal.
            EXPECT_EQ (c.neutral, c.read (c.threshold - 1, 40));
            EXPECT_TRUE (log.Kcontains (juce::String (c.logText) + juce::String (c.threshold - 1)));
        }
        {
            // n alone would let the reader past the bytes it has (a datagram of n bytes).
            KTest::KLogCapture log;
            EXPECT_EQ (c.neutral, c.read (c.threshold, c.fieldEnd - 1));
            EXPECT_TRUE (log.Kcontains (juce::String (c.logText) + juce::String (c.fieldEnd - 1)));
        }
        KTest::KLogCapture log;
        EXPECT_EQ (c.value, c.read (c.threshold, c.fieldEnd));
        // An n far beyond the held bytes does no harm as long as the field itself lies within
        // them.
        EXPECT_EQ (c.value, c.read (1000, 40));
        EXPECT_TRUE (log.KgetMessages().isEmpty());
    }
}

TEST (CalvoriaFrame, ChecksumCheckNamesStoredThenComputedValue)
{
    struct Case
    {
        const char* label;
        std::function<void (KFrameBytes&)> change;
        bool valid;
        const char* line;
    };

    // The golden checksum is 0xB3 = 179. Byte 33 is the value's high byte, 0x3F; flipping its
    // lowest bit gives 0x3E, so the sum drops by one to 178. Setting byte 1 to 1 turns L from
    // 0x0024 into 0x0124 = 292, far more than the 38 bytes held.
    const Case cases[] = {
        { "intact", [] (KFrameBytes&) {}, true, nullptr },
        { "checksum byte 16", [] (KFrameBytes& f) { f[3] = 16; }, false,
          "KCalvoriaMessage->KvalidateMessageCRC: Invalid CRC value 16 expected 179" },
        { "a payload byte changed", [] (KFrameBytes& f) { f[33] ^= 0x01; }, false,
          "KCalvoriaMessage->KvalidateMessageCRC: Invalid CRC value 179 expected 178" },
        // Whatever byte 3 holds, a length past the buffer is no checked frame.
        { "length beyond the buffer", [] (KFrameBytes& f) { f[1] = 0x01; f[3] = 0; }, false,
          "KCalvoriaMessage->KvalidateMessageCRC: Message length larger than buffer" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto frame = KTest::KreadCalvoriaGolden ("dsp-write");
        ASSERT_EQ (0xB3, frame[3]);
        c.change (frame);

        KTest::KLogCapture log;
        KCalvoriaDSPWriteMessage message;
        KTest::KlayOver (message, frame);
        EXPECT_EQ (c.valid, message.KvalidateMessageCRC());
        if (c.line != nullptr)
            EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        else
            EXPECT_TRUE (log.KgetMessages().isEmpty());
    }
}

TEST (CalvoriaFrame, IdentitiesComeFromTheConsoleRecordAndThePeer)
{
    struct Case
    {
        const char* label;
        bool console;
        bool peer;
    };

    for (const auto c : { Case { "both", true, true }, Case { "no console identity", false, true },
                          Case { "no peer", true, false } })
    {
        SCOPED_TRACE (c.label);
        // Made anew for each case and destroyed at its end; otherwise the first case's identity
        // would still be set when the second expects zeros.
        std::unique_ptr<KTest::KCalvoriaConsoleIdentity> identity;
        if (c.console)
            identity = std::make_unique<KTest::KCalvoriaConsoleIdentity>();

        auto message = frameCommand (0x0036);
        message->KloadDeviceIDs (c.peer ? KTest::kCalvoriaPeerMAC.data() : nullptr);
        const auto frame = KTest::KframeOf (*message, 26);

        const KMACBytes zero {};
        // The console's six bytes are at 5 to 10 and the peer's at 11 to 16; a missing one is
        // filled with zeros, independently of the other.
        EXPECT_TRUE (std::equal (frame.begin() + 5, frame.begin() + 11, (c.console ? KTest::kCalvoriaConsoleMAC : zero).begin()));
        EXPECT_TRUE (std::equal (frame.begin() + 11, frame.begin() + 17, (c.peer ? KTest::kCalvoriaPeerMAC : zero).begin()));
        // KgetDeviceID reads bytes 5 to 10, the sender's place, so here it gives back the console
        // and not the peer.
        EXPECT_EQ (c.console ? 0x020000000001ull : 0ull, KCalvoriaMessage::KgetDeviceID (frame.data(), 26, 26));
    }
}

TEST (CalvoriaFrame, ResizeGivesAReplyBufferOfTheExpectedFrame)
{
    KCalvoriaDSPMultiWriteMessage reply;
    KTest::KinitializeOwn (reply);
    // Starts at the largest frame, 70 entries, so setting a smaller count alone does not shrink
    // the buffer.
    EXPECT_EQ (1282u, reply.KgetBufferSize());

    ASSERT_TRUE (reply.KsetEntryCount (10));
    EXPECT_EQ (18 + 2 + 18 * 10, reply.KgetMessageLength());
    ASSERT_TRUE (reply.KresizeToCurrentLength());
    // For ten entries L is 200, so the buffer becomes exactly 202 bytes.
    EXPECT_EQ (20u + 2 + 18 * 10, reply.KgetBufferSize());
    EXPECT_TRUE (reply.KownsBuffer());

    // Zero-filled, laid out again: result code 0, payload type 2.
    const auto frame = KTest::KframeOf (reply, reply.KgetBufferSize());
    EXPECT_EQ (2, frame[KCalvoriaMessage::kPayloadTypeAt]);
    // Only the values 0 and 2 may occur. A count of 10 or a length of 200 carried over would fail
    // here, so whatever was set before the resize, the count included, is gone afterwards.
    EXPECT_EQ (0, std::count_if (frame.begin(), frame.end(), [] (auto b) { return b != 0 && b != 2; }));

    // A caller's buffer of the right size is kept, and stays the caller's.
    KFrameBytes given (24 + 2, 0);
    KCalvoriaCPUCommandMessage command;
    KTest::KlayOver (command, given);
    ASSERT_TRUE (command.KresizeToCurrentLength());
    // The same pointer proves that nothing was reallocated. The message does not own this memory,
    // so given must outlive it.
    EXPECT_EQ (given.data(), command.KgetBuffer());
    EXPECT_FALSE (command.KownsBuffer());
}

TEST (CalvoriaFrame, TheTransportCutsWhatTheCodecBuilds)
{
    KTest::KCalvoriaConsoleIdentity console;

    KCalvoriaCPUDeviceNameMessage plain;
    KTest::KinitializeOwn (plain);
    plain.KloadCommand (0x000B, 0, 0);
    plain.KsetDeviceName ("Foyer");
    const auto plainFrame = KTest::KfinishFrame (plain);

    // Larger than the frame, so only the first length + 2 bytes are taken for the stream below.
    KFrameBytes buffer (1100, 0);
    KCalvoriaCPUPCDataLoadMessage extended;
    KTest::KlayOver (extended, buffer);
    extended.KloadCommand (0x8202, 0, 0);
    const KFrameBytes image (1000, 0x05);  // end bytes inside the data must not end the frame
    ASSERT_TRUE (extended.KloadData ("logo.png", image.data(), (juce::uint32) image.size()));
    const auto length = extended.KupdateExtendedMessageLengthAndCRC();
    // The 1000 data bytes come on top of 60 for the header and the fields before the data.
    ASSERT_EQ (1060u, length);
    const KFrameBytes extendedFrame (buffer.begin(), buffer.begin() + length + 2);

    // The extended frame stands between two plain ones, so the last is found only if the cutter
    // stepped over the extended one by its exact length.
    KFrameBytes stream (plainFrame);
    stream.insert (stream.end(), extendedFrame.begin(), extendedFrame.end());
    stream.insert (stream.end(), plainFrame.begin(), plainFrame.end());

    // Taken from the default settings, which therefore have to allow a frame of at least 1062
    // bytes for this test to pass.
    const int maxFrame = KNetworkSettings().maxBinaryFrameSize;
    const auto split = KFraming::KsplitFrames (stream.data(), (int) stream.size(), [&] (const juce::uint8* d, int n)
                                               { return KFraming::KcutLengthFrame (d, n, true, maxFrame); });
    ASSERT_EQ (3u, split.frames.size());
    // Nothing skipped and nothing left over means the three cuts cover the stream without a gap.
    EXPECT_EQ (0, split.dropped);
    EXPECT_EQ (0, split.leftOver);
    EXPECT_EQ ((int) plainFrame.size(), split.frames[0].getLength());
    EXPECT_EQ ((int) extendedFrame.size(), split.frames[1].getLength());
    EXPECT_EQ ((int) plainFrame.size(), split.frames[2].getLength());

    // The plain frame alone under the rule without extended frames.
    const auto cut = KFraming::KcutLengthFrame (plainFrame.data(), (int) plainFrame.size(), false, maxFrame);
    EXPECT_EQ ((int) plainFrame.size(), cut.length);
}
