/*
 * Builds one-segment Upload frames from raw bytes, cuts out their stuffed part and reads the
 * frames back, so encoder and decoder are checked against fixed bytes and against each other. The
 * stuffing splits the value at its zero bytes into blocks; each block starts with a code one
 * greater than its count of non-zero bytes, and every stuffed byte, codes included, is then XORed
 * with 0x0D. Malformed values skip the encoder: the test glues them between prefix and CR and
 * hands them straight to the reader.
 */
#include "services/KPembraMessage.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

// Binary values of the device text protocol: stuffed so that a value never holds the frame's
// CR, and unstuffed only when the stuffed bytes are whole.

namespace
{
    const std::string binaryPrefix = "\x1bUpload /Sys/NetworkConfig:";

    // A step that fails gives an empty string, which binaryStuffedOf turns into "(not a frame)",
    // so a frame that could not be built shows up as a mismatch in the test.
    std::string binaryFrameOf (const std::string& value)
    {
        KPembraBinaryMessage message;
        if (! message.KsetCommand (KPembraMessage::kCommandUpload))
            return {};
        const std::string target ("/Sys/NetworkConfig");
        if (message.KaddSegment (KPembraMessage::kCommandUpload, reinterpret_cast<const juce::uint8*> (target.data()),
                                 (int) target.size(), reinterpret_cast<const juce::uint8*> (value.data()), (int) value.size()) != 1)
            return {};
        // The length is passed explicitly because a frame can hold zero bytes: a CR in the value
        // is stuffed as 0x0D ^ 0x0D = 0.
        return std::string (reinterpret_cast<const char*> (message.KgetMessageBuffer()), (size_t) message.KgetMessageLength());
    }

    /** The stuffed bytes of a built frame: between the colon and the final CR. */
    std::string binaryStuffedOf (const std::string& frame)
    {
        // The size comes first, as the lengths below are unsigned and would wrap on a shorter
        // frame. Prefix and CR alone pass and give an empty string.
        if (frame.size() < binaryPrefix.size() + 1 || frame.compare (0, binaryPrefix.size(), binaryPrefix) != 0 || frame.back() != '\r')
            return "(not a frame)";
        return frame.substr (binaryPrefix.size(), frame.size() - binaryPrefix.size() - 1);
    }

    // Keeps the reader's return value apart from whether it set a data pointer, so a refused value
    // can be checked on both counts.
    struct BinaryRead
    {
        bool read = false;
        bool present = false;
        std::string value;
    };

    /** The one segment of the frame, read from a block of exactly its length. */
    BinaryRead binaryReadBack (const std::string& frame)
    {
        // A heap block with no spare byte behind the frame lets a memory checker notice a decoder
        // that reads past the end.
        const auto exact = std::make_unique<juce::uint8[]> (frame.size());
        std::copy (frame.begin(), frame.end(), exact.get());

        KPembraBinaryMessage message;
        BinaryRead result;
        if (! message.KinterpretMessageBuffer (exact.get(), (int) frame.size()))
            return result;

        const juce::uint8* target = nullptr;
        const juce::uint8* data = nullptr;
        int targetLength = 0, dataLength = 0;
        result.read = message.KinterpretNextSegment (target, targetLength, data, dataLength);
        result.present = data != nullptr;
        // Copied here because the message and the block both end with this function, and data may
        // point into either.
        if (data != nullptr)
            result.value.assign (reinterpret_cast<const char*> (data), (size_t) dataLength);
        return result;
    }

    // XOR with a fixed byte undoes itself, so this maps plain to stuffed and back, for example
    // 0x11 to 0x1C.
    std::string binaryXored (const std::string& bytes)
    {
        std::string out (bytes);
        for (auto& b : out)
            b = (char) (b ^ 0x0D);
        return out;
    }
}

TEST (PembraBinaryValue, StuffsRunsBehindCodesWithEveryByteXored)
{
    // The two sides of the block limit: 253 bytes have code 254 (0xFE, sent as 0xF3), while 254
    // bytes reach the highest code, 255 (0xFF, sent as 0xF2).
    const std::string run253 (253, '\x11'), run254 (254, '\x11');
    struct Case
    {
        const char* label;
        std::string value;
        std::string stuffed;
    };

    // Traced for zero, 0x41, zero: the blocks are 01, 02 41 and 01, which XORed give 0C 0F 4C 0C.
    // Strings with a zero byte are built with an explicit length, since a plain literal would end
    // there.
    const Case cases[] = {
        { "one zero", std::string (1, '\0'), "\x0c\x0c" },
        { "two zeros", std::string (2, '\0'), "\x0c\x0c\x0c" },
        { "one byte", "\x01", "\x0f\x0c" },
        { "a CR in the value", "\x0d", "\x0f" + std::string (1, '\0') },
        { "zero, byte, zero", std::string ("\0\x41\0", 3), std::string ("\x0c\x0f\x4c\x0c", 4) },
        { "253 bytes: one block", run253, "\xf3" + binaryXored (run253) },
        { "254 bytes: a full run and an empty block", run254, "\xf2" + binaryXored (run254) + "\x0c" },
        { "255 bytes", run254 + "\x22", "\xf2" + binaryXored (run254) + "\x0f\x2f" },
        { "254 bytes and a zero", run254 + std::string (1, '\0'), "\xf2" + binaryXored (run254) + "\x0c\x0c" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto frame = binaryFrameOf (c.value);
        EXPECT_EQ (testing::PrintToString (c.stuffed), testing::PrintToString (binaryStuffedOf (frame)));

        const auto back = binaryReadBack (frame);
        EXPECT_TRUE (back.read);
        EXPECT_EQ (c.value, back.value);
    }
}

TEST (PembraBinaryValue, RandomValuesRoundTripAndNeverHoldCR)
{
    // The fixed seed makes a failing round come back with the same bytes on the next run.
    std::mt19937 random (20240611);
    std::uniform_int_distribution<int> byteOf (0, 255);
    const int runLengths[] = { 1, 13, 253, 254, 255, 508, 509, 762 };

    for (int round = 0; round < 200; ++round)
    {
        // Non-zero runs of lengths around the block size, joined by zeros, with CR bytes
        // among them; some values begin or end with a zero.
        std::string value;
        if (round % 3 == 0)
            value += '\0';
        const int runs = 1 + round % 4;
        for (int r = 0; r < runs; ++r)
        {
            const int length = runLengths[(size_t) byteOf (random) % std::size (runLengths)];
            // Every sixth of 17 positions is a CR, and the other bytes are 1 + (0 to 254), so a
            // run never holds a zero that would split it.
            for (int i = 0; i < length; ++i)
                value += (char) (i % 17 == 5 ? 0x0D : 1 + byteOf (random) % 255);
            if (r + 1 < runs || round % 5 == 0)
                value += '\0';
        }

        SCOPED_TRACE (testing::Message() << "round " << round << ", " << value.size() << " bytes");
        const auto frame = binaryFrameOf (value);
        const auto stuffed = binaryStuffedOf (frame);

        // One code byte in front, and one more for every full run of 254 non-zero bytes.
        size_t fullRuns = 0, run = 0;
        // A run of 508 bytes counts two full runs, so 508 + 1 + 2 = 511 stuffed bytes are
        // expected. The count restarts after 254, as a new block does.
        for (const char b : value)
        {
            run = b == 0 ? 0 : run + 1;
            if (run == 254)
            {
                ++fullRuns;
                run = 0;
            }
        }
        EXPECT_EQ (value.size() + 1 + fullRuns, stuffed.size());
        EXPECT_EQ (std::string::npos, stuffed.find ('\r'));

        const auto back = binaryReadBack (frame);
        ASSERT_TRUE (back.read);
        EXPECT_TRUE (back.value == value);
    }
}

TEST (PembraBinaryValue, AStuffedValueThatIsNotWholeIsNotRead)
{
    // 0x1C is a stuffed 0x11, so these are 254 valid bytes and only the code behind them is wrong.
    const std::string full (254, '\x1c');
    struct Case
    {
        const char* label;
        std::string stuffed;
    };

    // In the first case 0x08 ^ 0x0D = 5 promises four bytes and two follow. A stuffed 0x0D decodes
    // to code 0, which no block can have, as an empty one already has code 1.
    const Case cases[] = {
        { "a block cut short", "\x08\x4c\x4c" },
        { "a full run cut short", "\xf2" + std::string (200, '\x1c') },
        { "a second block cut short", "\x0f\x4c\x0e\x4c" },
        { "a code of 0 first", "\x0d\x0c" },
        { "a code of 0 after a block", "\x0f\x4c\x0d\x0c" },
        { "a code of 0 after a full run", "\xf2" + full + "\x0d" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture log (1);
        const auto back = binaryReadBack (binaryPrefix + c.stuffed + "\r");
        EXPECT_FALSE (back.read);
        EXPECT_FALSE (back.present);
        // Comparing the whole list shows that the frame was accepted and its target found, and
        // that just the value was refused; a frame turned down earlier would also leave read
        // false.
        EXPECT_EQ ((juce::StringArray { "KPembraBinaryMessage::kdecodeBuffer: Got unexpected encoded message! message chopped",
                                        "KPembraMessage::KinterpretNextSegment: Found target, but cannot find data" }),
                   log.KgetMessages());
    }

    // The same message reads a whole value afterwards, into a block of the new size.
    KPembraBinaryMessage message;
    const std::string cut = binaryPrefix + "\x08\x4c\x4c\r";
    const auto whole = binaryFrameOf (std::string ("\x01\x00\x02", 3));
    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;

    ASSERT_TRUE (message.KinterpretMessageBuffer (reinterpret_cast<const juce::uint8*> (cut.data()), (int) cut.size()));
    EXPECT_FALSE (message.KinterpretNextSegment (target, targetLength, data, dataLength));
    // Interpreting a new buffer has to clear what the failed read left behind. The value 01 00 02
    // arrives stuffed as 0F 0C 0F 0F.
    ASSERT_TRUE (message.KinterpretMessageBuffer (reinterpret_cast<const juce::uint8*> (whole.data()), (int) whole.size()));
    ASSERT_TRUE (message.KinterpretNextSegment (target, targetLength, data, dataLength));
    EXPECT_EQ (std::string ("\x01\x00\x02", 3), std::string (reinterpret_cast<const char*> (data), (size_t) dataLength));
    // The frame has one segment, so a further read must report the end.
    EXPECT_FALSE (message.KinterpretNextSegment (target, targetLength, data, dataLength));
}
