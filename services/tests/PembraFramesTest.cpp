/*
 * Builds frames with the three message kinds, compares them with golden bytes, and reads frames
 * back into segments that can be compared and printed. Tables name a kind by FrameKind,
 * framesMessageOf turns it into a message, and framesRead collects what that kind finds in a
 * frame. A message must be started with KsetCommand before KaddSegment adds anything; after each
 * added segment the frame is complete again up to its closing CR. Further tests cover refused
 * commands and values, a segment count that wraps, resets of the buffer, and building on several
 * threads.
 */
#include "services/KPembraMessage.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Frames of the device text protocol as the console builds them, byte for byte against the
// golden files, and read back by the same kinds.

namespace
{
    enum class FrameKind { numeric, text, binary };

    std::unique_ptr<KPembraMessage> framesMessageOf (FrameKind kind)
    {
        switch (kind)
        {
            case FrameKind::numeric: return std::make_unique<KPembraNumericMessage>();
            case FrameKind::text:    return std::make_unique<KPembraStringMessage>();
            case FrameKind::binary:  return std::make_unique<KPembraBinaryMessage>();
        }
        return {};
    }

    // A view without a copy, valid only while the string lives and stays unchanged. An empty
    // string still gives a non-null pointer, so an absent value has to be passed as nullptr by the
    // caller.
    const juce::uint8* framesBytes (const std::string& s) { return reinterpret_cast<const juce::uint8*> (s.data()); }

    std::string framesBuilt (const KPembraMessage& message)
    {
        // The length is passed on because a frame may hold zero bytes, at which a plain C string
        // would end. Before KsetCommand the buffer is null, so the tests call this on started
        // messages only.
        return std::string (reinterpret_cast<const char*> (message.KgetMessageBuffer()), (size_t) message.KgetMessageLength());
    }

    std::string framesGolden (const char* name)
    {
        juce::MemoryBlock bytes;
        juce::File (KSERVICES_GOLDEN_FOLDER).getChildFile (name).loadFileAsData (bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    // One target with its value. A segment without a value is marked by absent and must keep value
    // empty, since equality compares both.
    struct FramesSegment
    {
        std::string target;
        std::string value;
        bool absent = false;
        KPembraTargetID byTable = KPembraMessage::kNoTarget; ///< built with the target-ID form

        // byTable is left out: it says how a segment was built, and a segment read from a frame
        // never has it. The row with target ID 33 thus equals the /Dev/Mute segment read back.
        bool operator== (const FramesSegment& other) const
        {
            return target == other.target && value == other.value && absent == other.absent;
        }
    };

    void PrintTo (const FramesSegment& s, std::ostream* os)
    {
        *os << "{" << s.target << " : " << (s.absent ? "(absent)" : testing::PrintToString (s.value)) << "}";
    }

    FramesSegment framesAbsent (std::string target) { return { std::move (target), {}, true }; }

    /** Every segment a message of the kind reads from the frame, until the first false. The
        frame is read from a block of exactly its length, so that the address checker sees a
        read past it. */
    std::vector<FramesSegment> framesRead (FrameKind kind, const std::string& frame)
    {
        const auto exact = std::make_unique<juce::uint8[]> (frame.size());
        std::copy (frame.begin(), frame.end(), exact.get());

        auto message = framesMessageOf (kind);
        std::vector<FramesSegment> segments;
        // A refused frame gives the same empty list as a frame without segments, so a test that
        // cares must check KinterpretMessageBuffer itself.
        if (! message->KinterpretMessageBuffer (exact.get(), (int) frame.size()))
            return segments;

        const juce::uint8* target = nullptr;
        const juce::uint8* data = nullptr;
        int targetLength = 0, dataLength = 0;
        while (message->KinterpretNextSegment (target, targetLength, data, dataLength))
            segments.push_back ({ std::string (reinterpret_cast<const char*> (target), (size_t) targetLength),
                                  data != nullptr ? std::string (reinterpret_cast<const char*> (data), (size_t) dataLength) : "",
                                  data == nullptr });
        return segments;
    }

    /** Exposes the value writers of the kinds. */
    template <class Kind>
    struct FramesWriter : Kind
    {
        using Kind::kwriteData;
    };
}

TEST (PembraFrames, EveryKindBuildsItsGoldenFramesAndReadsThemBack)
{
    using M = KPembraMessage;
    // The count is needed because the block holds a zero byte: without it the string would end
    // after 11 of its 17 bytes.
    const std::string networkBlock ("\xC0\xA8\x01\x14\xC0\xA8\x01\x01\xFF\xFF\xFF\x00\x01\x08\x08\x08\x08", 17);

    struct Case
    {
        const char* golden;
        FrameKind kind;
        KPembraCommandType command;
        std::vector<FramesSegment> segments;
    };

    // The rows are both input and expected result: each builds its golden frame and must come back
    // from it. A target named twice in a frame stays two segments, as with PresetDelete 3 and 17,
    // and their order counts.
    const Case cases[] = {
        { "GetBare.frame", FrameKind::numeric, M::kCommandGet, {} },
        { "GetSysIpSysMac.frame", FrameKind::numeric, M::kCommandGet, { framesAbsent ("/Sys/Ip"), framesAbsent ("/Sys/Mac") } },
        { "SetDevMute1.frame", FrameKind::numeric, M::kCommandSet, { { "/Dev/Mute", "1" } } },
        { "SetDevMuteNegative.frame", FrameKind::numeric, M::kCommandSet, { { "/Dev/Mute", "-5", false, 33 } } },
        { "SetPresetDelete3And17.frame", FrameKind::numeric, M::kCommandSet,
          { { "/Dev/PresetDelete", "3", false, 58 }, { "/Dev/PresetDelete", "17", false, 58 } } },
        { "SubscribeTwoTargets.frame", FrameKind::numeric, M::kCommandSubscribe, { framesAbsent ("/DSP/a1"), framesAbsent ("/DSP/b2") } },
        { "OkNumeric.frame", FrameKind::numeric, M::kCommandOk, { { "/Dev/Mute", "1" } } },
        { "ResetBare.frame", FrameKind::text, M::kCommandReset, {} },
        { "SetStrNameAndEmptyPassword.frame", FrameKind::text, M::kCommandSetStr,
          { { "/Dev/Name", "Hall A" }, framesAbsent ("/Dev/Password") } },
        { "OkText.frame", FrameKind::text, M::kCommandOk, { { "/Dev/Name", "Hall A" } } },
        { "UploadNetworkConfig.frame", FrameKind::binary, M::kCommandUpload, { { "/Sys/NetworkConfig", networkBlock } } },
        { "UploadNetworkConfigEmpty.frame", FrameKind::binary, M::kCommandUpload, { framesAbsent ("/Sys/NetworkConfig") } },
        { "OkBinary.frame", FrameKind::binary, M::kCommandOk, { { "/Dev/Netlist", std::string ("\x01\x00\x02", 3) } } },
    };

    KTest::KLogCapture log (1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.golden);
        const auto golden = framesGolden (c.golden);
        ASSERT_FALSE (golden.empty());

        auto message = framesMessageOf (c.kind);
        ASSERT_TRUE (message->KsetCommand (c.command));
        int added = 0;
        for (const auto& s : c.segments)
        {
            // A row with a target ID takes the overload that writes a number, so its value must be
            // a decimal text: "-5" goes in as -5. The other rows pass target and value as bytes,
            // with nullptr for an absent value. Both return the running count of segments.
            const auto count = s.byTable != M::kNoTarget
                ? message->KaddSegment (c.command, s.byTable, std::stoi (s.value))
                : message->KaddSegment (c.command, framesBytes (s.target), (int) s.target.size(),
                                        s.absent ? nullptr : framesBytes (s.value), (int) s.value.size());
            EXPECT_EQ (++added, count);
        }

        EXPECT_EQ (golden, framesBuilt (*message));
        EXPECT_EQ (c.command, KPembraMessage::KextractCommandType (framesBytes (golden), (int) golden.size()));
        EXPECT_EQ (c.segments, framesRead (c.kind, golden));
    }
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

// Silent refusals and logged ones are told apart: a command of another kind, or the numbers 26 and
// -1, only gives false, while kCommandNone also logs a line that names the kind.
TEST (PembraFrames, EachKindAcceptsItsOwnCommandsAndOkOnly)
{
    using M = KPembraMessage;
    struct Case
    {
        FrameKind kind;
        KPembraCommandType command;
        bool accepted;
        const char* line; ///< the one log line expected, or null for none
    };

    const Case cases[] = {
        { FrameKind::numeric, M::kCommandOk, true, nullptr },
        { FrameKind::text, M::kCommandOk, true, nullptr },
        { FrameKind::binary, M::kCommandOk, true, nullptr },
        { FrameKind::numeric, M::kCommandError, true, nullptr },
        { FrameKind::text, M::kCommandDevInfo, true, nullptr },
        { FrameKind::binary, M::kCommandProjectGroup, true, nullptr },
        { FrameKind::numeric, M::kCommandGetStr, false, nullptr },
        { FrameKind::text, M::kCommandGet, false, nullptr },
        { FrameKind::binary, M::kCommandSetStr, false, nullptr },
        { FrameKind::text, M::kCommandUpload, false, nullptr },
        { FrameKind::numeric, 26, false, nullptr },
        { FrameKind::numeric, -1, false, nullptr },
        { FrameKind::numeric, M::kCommandNone, false, "KPembraNumericMessage::KvalidateMessageCommandType: Invalid Command!" },
        { FrameKind::text, M::kCommandNone, false, "KPembraStringMessage::KvalidateMessageCommandType: Invalid Command!" },
        { FrameKind::binary, M::kCommandNone, false, "KPembraBinaryMessage::KvalidateMessageCommandType: Invalid Command!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "kind " << (int) c.kind << ", command " << c.command);
        KTest::KLogCapture log (1);

        // A refused command leaves a started frame as it was.
        auto message = framesMessageOf (c.kind);
        const auto firstCommand = c.kind == FrameKind::numeric ? M::kCommandGet
                                : c.kind == FrameKind::text ? M::kCommandGetStr : M::kCommandUpload;
        ASSERT_TRUE (message->KsetCommand (firstCommand));
        const auto before = framesBuilt (*message);

        EXPECT_EQ (c.accepted, message->KsetCommand (c.command));
        if (c.accepted)
            EXPECT_EQ ("\x1b" + std::string (M::KgetCommandWord (c.command)) + " \r", framesBuilt (*message));
        else
            EXPECT_EQ (before, framesBuilt (*message));

        // KaddSegment checks the command again.
        const std::string target ("/Dev/Mute"), value ("1");
        // The frame was started with another command, so a refused one must add nothing here even
        // though the message is ready to take segments.
        const auto added = message->KaddSegment (c.command, framesBytes (target), (int) target.size(), framesBytes (value), 1);
        EXPECT_EQ (c.accepted ? 1 : 0, added);

        // Both KsetCommand and KaddSegment check the command, so kCommandNone logs its line twice.
        const auto lines = log.KgetMessages();
        if (c.line == nullptr)
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
        else
            EXPECT_EQ (juce::StringArray ({ c.line, c.line }), lines);
    }
}

// A return of 0 means here that nothing was added. It comes first from a message without a buffer,
// then from target IDs that name no target; neither logs, so a caller has to look at the count.
TEST (PembraFrames, NothingIsAddedOutsideAStartedFrameOrTheTargetTable)
{
    KTest::KLogCapture log (1);
    KPembraNumericMessage message;
    const std::string target ("/Dev/Mute");

    EXPECT_EQ (0, message.KaddSegment (KPembraMessage::kCommandSet, framesBytes (target), (int) target.size(), nullptr, 0));
    EXPECT_EQ (nullptr, message.KgetMessageBuffer());
    EXPECT_EQ (0, message.KgetMessageLength());

    ASSERT_TRUE (message.KsetCommand (KPembraMessage::kCommandSet));
    EXPECT_EQ (0, message.KaddSegment (KPembraMessage::kCommandSet, KPembraMessage::kNoTarget, 1));
    EXPECT_EQ (0, message.KaddSegment (KPembraMessage::kCommandSet, -1, 1));
    EXPECT_EQ ("\x1bSet \r", framesBuilt (message));
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST (PembraFrames, ARefusedValueLeavesTheFrameWhole)
{
    KTest::KLogCapture log (1);
    FramesWriter<KPembraBinaryMessage> binary;
    ASSERT_TRUE (binary.KsetCommand (KPembraMessage::kCommandUpload));
    const std::string target ("/Dev/Netlist");
    ASSERT_EQ (1, binary.KaddSegment (KPembraMessage::kCommandUpload, framesBytes (target), (int) target.size(), nullptr, 0));
    const auto before = framesBuilt (binary);

    EXPECT_FALSE (binary.kwriteData (juce::String ("text")));
    EXPECT_EQ (before, framesBuilt (binary));
    EXPECT_EQ (juce::StringArray { "KPembraBinaryMessage::kwriteData: Binary message does not support string data" },
               log.KgetMessages());

    // The text kinds write the text's UTF-8 bytes as any value.
    FramesWriter<KPembraStringMessage> text;
    ASSERT_TRUE (text.KsetCommand (KPembraMessage::kCommandSetStr));
    EXPECT_TRUE (text.kwriteData (juce::String (juce::CharPointer_UTF8 ("Saal \xc3\xa9"))));
    // Written without a target, the text lands behind the CR of the bare frame: 9 bytes of that
    // frame, 7 of text, the closing zero and a new CR make 18. The length is given because the
    // literal holds a zero.
    EXPECT_EQ (std::string ("\x1bSetStr \rSaal \xc3\xa9\0\r", 18), framesBuilt (text));
}

TEST (PembraFrames, SegmentsPastTheCountOfOneByteStillGetTheirSeparator)
{
    // A subscription may name any number of targets; the count callers see wraps at 256.
    KPembraNumericMessage message;
    ASSERT_TRUE (message.KsetCommand (KPembraMessage::kCommandSubscribe));

    std::vector<FramesSegment> expected;
    for (int i = 0; i < 300; ++i)
    {
        const std::string target = "/DSP/m" + std::to_string (i);
        const auto count = message.KaddSegment (KPembraMessage::kCommandSubscribe, framesBytes (target), (int) target.size(), nullptr, 0);
        // The 256th call returns 0 although it added its segment, and the 300th returns 44. In a
        // frame this long, 0 is no sign of failure.
        EXPECT_EQ ((juce::uint8) (i + 1), count);
        expected.push_back (framesAbsent (target));
    }

    const auto frame = framesBuilt (message);
    EXPECT_EQ (0, message.KgetMessageCapacity() % 128);
    EXPECT_GE (message.KgetMessageCapacity(), message.KgetMessageLength());
    EXPECT_EQ (expected, framesRead (FrameKind::numeric, frame));
    // The segment m255 is the 256th, after which the count is 0. A separator decided by that count
    // would be left out before m256, as if it were the first.
    EXPECT_NE (std::string::npos, frame.find ("/DSP/m255:;/DSP/m256:;"));
}

TEST (PembraFrames, ResetsKeepTheGrownBufferFor3601RoundsThenStartOver)
{
    KPembraStringMessage message;
    ASSERT_TRUE (message.KsetCommand (KPembraMessage::kCommandSetStr));
    EXPECT_EQ (128, message.KgetMessageCapacity());
    EXPECT_EQ (1, message.KgetErrorNumber());

    const std::string target ("/CPU/File/Upload"), chunk (300, 'x');
    ASSERT_EQ (1, message.KaddSegment (KPembraMessage::kCommandSetStr, framesBytes (target), (int) target.size(),
                                       framesBytes (chunk), (int) chunk.size()));
    // The frame needs 8 bytes up to the blank, 16 for the target, a colon, 300 for the value, its
    // zero and the CR: 327 bytes. The buffer grows in steps of 128, so it comes to 384.
    const int grown = message.KgetMessageCapacity();
    EXPECT_EQ (384, grown);

    for (int round = 1; round <= 3601; ++round)
    {
        ASSERT_TRUE (message.KresetMessage (KPembraMessage::kCommandSetStr));
        ASSERT_EQ (grown, message.KgetMessageCapacity()) << "round " << round;
    }
    EXPECT_EQ ("\x1bSetStr \r", framesBuilt (message));
    EXPECT_EQ (0, message.KgetSegmentCount());

    // Segments start again as after KsetCommand.
    ASSERT_EQ (1, message.KaddSegment (KPembraMessage::kCommandSetStr, framesBytes (target), (int) target.size(), nullptr, 0));
    EXPECT_EQ (std::string ("\x1bSetStr /CPU/File/Upload:\0\r", 27), framesBuilt (message));

    // This is reset 3602, the first past the limit: the grown buffer is given up for one of 128
    // bytes, and the segment just added goes with it.
    ASSERT_TRUE (message.KresetMessage (KPembraMessage::kCommandSetStr));
    EXPECT_EQ (128, message.KgetMessageCapacity());
    EXPECT_EQ ("\x1bSetStr \r", framesBuilt (message));

    // The fresh start counts its rounds anew.
    ASSERT_TRUE (message.KresetMessage (KPembraMessage::kCommandSetStr));
    EXPECT_EQ (128, message.KgetMessageCapacity());

    KTest::KLogCapture log (1);
    // The text kind takes kCommandDevInfo from KsetCommand, so the refusal here comes from the
    // change of command alone; a message changes its command through KsetCommand, not through a
    // reset.
    EXPECT_FALSE (message.KresetMessage (KPembraMessage::kCommandDevInfo));
    EXPECT_EQ ("\x1bSetStr \r", framesBuilt (message));
    EXPECT_EQ (juce::StringArray { "KPembraMessage::KresetMessage: reset a message to a different command is invalid" },
               log.KgetMessages());
}

// The header has to be whole for a frame to be interpreted: the blank after the word, and a
// message number with its closing bracket. Behind it an incomplete segment ends the reading
// without an error, so a true result doesn't mean that segments were found.
TEST (PembraFrames, ReadsStopAtTheReceivedLength)
{
    struct Case
    {
        const char* label;
        FrameKind kind;
        std::string frame;
        bool interpreted;
        std::vector<FramesSegment> segments;
    };

    const std::string esc ("\x1b"), cr ("\r");
    // The kinds differ in a value cut short: text without its closing zero still gives the target
    // with no value, while a binary value cut after its first code drops the segment with its
    // target. Whole, the bytes 0x0f 0x0c give the one byte 0x01.
    const Case cases[] = {
        { "only ESC", FrameKind::numeric, esc, false, {} },
        { "ESC and CR", FrameKind::text, esc + cr, false, {} },
        { "the word without blank", FrameKind::numeric, esc + "Ok" + cr, false, {} },
        { "ends inside a message number", FrameKind::numeric, esc + "Ok <12" + cr, false, {} },
        { "message number closed at the end", FrameKind::numeric, esc + "Ok <12>" + cr, true, {} },
        { "ends inside a target", FrameKind::numeric, esc + "Ok /Dev/Mu" + cr, true, {} },
        { "ends after the colon", FrameKind::numeric, esc + "Ok /Dev/Mute:" + cr, true, { framesAbsent ("/Dev/Mute") } },
        { "a text value without its zero", FrameKind::text, esc + "Ok /Dev/Name:Hall" + cr, true, { framesAbsent ("/Dev/Name") } },
        { "a binary value cut after its code", FrameKind::binary, esc + "Ok /Dev/Netlist:\x0f" + cr, true, {} },
        { "a binary value of one code", FrameKind::binary, esc + "Ok /Dev/Netlist:\x0f\x0c" + cr, true, { { "/Dev/Netlist", "\x01" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto message = framesMessageOf (c.kind);
        EXPECT_EQ (c.interpreted, message->KinterpretMessageBuffer (framesBytes (c.frame), (int) c.frame.size()));
        EXPECT_EQ (c.segments, framesRead (c.kind, c.frame));
    }
}

TEST (PembraFrames, MessagesAreBuiltOnSeveralThreadsAtOnce)
{
    // The first message of the process builds the tables; any thread may be the first.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&wrong, t]
        {
            for (int i = 0; i < 50; ++i)
            {
                KPembraNumericMessage message;
                // Four threads with 50 messages each take the IDs 125 to 324, each once, since t *
                // 50 + i runs from 0 to 199. More threads or rounds would repeat IDs but stay in
                // that range.
                const auto target = (KPembraTargetID) (125 + (t * 50 + i) % 200);
                if (! message.KsetCommand (KPembraMessage::kCommandSet) || message.KaddSegment (KPembraMessage::kCommandSet, target, i) != 1)
                    ++wrong;
                const auto expected = "\x1bSet " + KPembraMessage::KgetTargetText (target) + ":" + juce::String (i) + "\r";
                if (juce::String::fromUTF8 (reinterpret_cast<const char*> (message.KgetMessageBuffer()), message.KgetMessageLength()) != expected)
                    ++wrong;
            }
        });
    // Joining comes before the counter is read, and it must come before the vector goes:
    // destroying a thread that is still joinable ends the process.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (0, wrong.load());
}
