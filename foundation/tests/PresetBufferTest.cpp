/*
 * Checks the writers and the reader of preset text, a run of "target:value" records joined by ";"
 * and closed by one CR. A PresetBuffer holds the bytes, the capacity and the used count; each add
 * passes all three and the writer moves the count on, so records stand in the order of the calls.
 * readAll then walks the bytes until the reader refuses. Targets beginning with /CTL or /D_B carry
 * text ended by a zero byte, other targets carry numbers, and the reader finds the end of a value
 * by that split.
 */
#include "foundation/KLogger.h"
#include "foundation/KPresetBuffer.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Both lines are compared in full with the captured messages, so a reworded log line has to be
    // changed here too.
    const char* const kNumberToTextTargetLine =
        "Detected writing numeric data to CTL and D_B target. Warning this can cause error !!!!";
    const char* const kTextToNumberTargetLine =
        "KUtility::KaddNextStringSegmentToBuffer: Detected writing non CTL and D_B target as string. Warning this can cause error !!!!";

    /** A caller-owned buffer with its used count, as the preset images hold it. */
    struct PresetBuffer
    {
        // Filling with 0xEE makes a stray write visible: the byte after the last record must still
        // hold that value, where a zero fill would hide a zero byte too many.
        explicit PresetBuffer (juce::uint32 capacityToUse = 256) : bytes (capacityToUse, 0xEE), capacity (capacityToUse) {}

        bool addNumber (const std::string& target, const std::string& value)
        {
            return KUtility::KaddNextPresetValueToBuffer (bytes.data(), capacity, used, target.data(), (juce::uint32) target.size(),
                                                         value.data(), (juce::uint32) value.size());
        }

        bool addText (const std::string& target, const std::string& value)
        {
            return KUtility::KaddNextStringSegmentToBuffer (bytes.data(), capacity, used, target.data(), (juce::uint32) target.size(),
                                                           value.data(), (juce::uint32) value.size());
        }

        // The count includes the closing CR, and the range is taken by length, so zero bytes
        // inside text records are kept.
        std::string content() const { return std::string (bytes.begin(), bytes.begin() + used); }

        std::vector<juce::uint8> bytes;
        juce::uint32 capacity;
        juce::uint32 used = 0;
    };

    struct Record
    {
        std::string target;
        std::string value;
        // Kept apart from the text because the reader reports a record without a value as a null
        // pointer, which an empty string alone would not show.
        bool valueIsNull;
    };

    // The reader hands out pointers into data with lengths, not terminated strings, so each record
    // is copied by length. The loop ends on the first refusal, and the checks after it hold the
    // reader to clearing all four outputs then. position is left where reading stopped, for the
    // caller to judge.
    std::vector<Record> readAll (const juce::uint8* data, juce::uint32 size, juce::uint32& position)
    {
        std::vector<Record> records;
        const char* target = nullptr;
        const char* value = nullptr;
        juce::uint32 targetLength = 0, valueLength = 0;

        while (KUtility::KreadNextPresetRecord (data, size, position, target, targetLength, value, valueLength))
            records.push_back ({ std::string (target, targetLength),
                                 value != nullptr ? std::string (value, valueLength) : std::string(), value == nullptr });

        EXPECT_EQ (nullptr, target);
        EXPECT_EQ (nullptr, value);
        EXPECT_EQ (0u, targetLength);
        EXPECT_EQ (0u, valueLength);
        return records;
    }

    std::vector<juce::uint8> bytesOf (const std::string& text) { return { text.begin(), text.end() }; }
}

TEST (PresetBuffer, NumberRecordsAreJoinedBySemicolonsAndEndWithCr)
{
    PresetBuffer buffer;
    ASSERT_TRUE (buffer.addNumber ("/A", "12"));
    EXPECT_EQ ("/A:12\r", buffer.content());
    EXPECT_EQ (0xEE, buffer.bytes[6]); // nothing written past the record

    // The CR at index 5 gives way to ";" and a new CR closes the text. Each record therefore adds
    // target, value and 2 bytes: 6 + 5 + 13 = 24.
    ASSERT_TRUE (buffer.addNumber ("/B", "7"));
    ASSERT_TRUE (buffer.addNumber ("/Gain/1", "-3.5"));
    EXPECT_EQ ("/A:12;/B:7;/Gain/1:-3.5\r", buffer.content());
    EXPECT_EQ (24u, buffer.used);
}

TEST (PresetBuffer, TextRecordCarriesAZeroByteBeforeCr)
{
    PresetBuffer buffer;
    ASSERT_TRUE (buffer.addText ("/CTL/name", "Hall A"));
    ASSERT_TRUE (buffer.addNumber ("/B", "1"));
    // The length must be given, as a string built from the literal alone would end at the zero
    // byte: 16 bytes of record, the zero, ";", 4 bytes and the CR make 23.
    EXPECT_EQ (std::string ("/CTL/name:Hall A\0;/B:1\r", 23), buffer.content());
}

TEST (PresetBuffer, RecordsRoundTripInOrderAndLogOnlyMismatchedKinds)
{
    KTest::KLogCapture capture (K_LOG_ERROR);

    struct Case { const char* target; const char* value; bool text; bool warns; };
    const Case cases[] = {
        { "/A", "12", false, false },
        { "/CTL/label", "Lobby", true, false },
        { "/D_B/trace", "", true, false },
        { "/Mix/3/level", "-20", false, false },
        { "/D_B/x", "4", false, true },      // a number sent to a text target
        { "/CT", "5", false, false },        // shorter than the prefix: a number target
        { "/Out/name", "Left", true, true }, // a text sent to a number target
        { "/E", "", false, false },
    };

    PresetBuffer buffer;
    for (const auto& c : cases)
        ASSERT_TRUE (c.text ? buffer.addText (c.target, c.value) : buffer.addNumber (c.target, c.value)) << c.target;

    const auto messages = capture.KgetMessages();
    // One line each for /D_B/x and /Out/name, in the order written. A mismatched kind is only
    // logged; the add still succeeds and the record is stored.
    ASSERT_EQ (2, messages.size());
    EXPECT_EQ (juce::String (kNumberToTextTargetLine), messages[0]);
    EXPECT_EQ (juce::String (kTextToNumberTargetLine), messages[1]);

    juce::uint32 position = 0;
    const auto records = readAll (buffer.bytes.data(), buffer.used, position);
    // Eight records went in but six come out, since the value of /D_B/x takes in the whole of /CT
    // and /Out/name.
    ASSERT_EQ (6u, records.size());

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (cases[i].target);
        EXPECT_EQ (cases[i].target, records[i].target);
        EXPECT_EQ (cases[i].value, records[i].value);
        EXPECT_EQ (std::strlen (cases[i].value) == 0, records[i].valueIsNull);
    }

    // The reader decides a record's kind by its target alone: the number written to a text
    // target runs on to the next zero byte, that of the text written to a number target.
    EXPECT_EQ ("/D_B/x", records[4].target);
    EXPECT_EQ ("4;/CT:5;/Out/name:Left", records[4].value);
    EXPECT_EQ ("/E", records[5].target);
    EXPECT_TRUE (records[5].valueIsNull);
    // The reader stops on the closing CR, the last used byte, and does not step over it.
    EXPECT_EQ (buffer.used - 1, position);
}

TEST (PresetBuffer, ReaderWalksRecordsAndStopsOnTheClosingCr)
{
    // "/A:12;" fills bytes 0 to 5 and "/B:7" bytes 6 to 9, which puts the CR at index 10.
    const auto data = bytesOf ("/A:12;/B:7\r");
    juce::uint32 position = 0;
    const auto records = readAll (data.data(), (juce::uint32) data.size(), position);

    ASSERT_EQ (2u, records.size());
    EXPECT_EQ ("/A", records[0].target);
    EXPECT_EQ ("12", records[0].value);
    EXPECT_EQ ("/B", records[1].target);
    EXPECT_EQ ("7", records[1].value);
    EXPECT_EQ (10u, position);
}

TEST (PresetBuffer, TextRecordReadsWithoutItsZeroByteAndPassesTheSeparator)
{
    PresetBuffer buffer;
    ASSERT_TRUE (buffer.addText ("/CTL/1", "abc"));
    ASSERT_TRUE (buffer.addNumber ("/N", "9"));

    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0, position = 0;
    ASSERT_TRUE (KUtility::KreadNextPresetRecord (buffer.bytes.data(), buffer.used, position, target, targetLength, value, valueLength));
    // "/CTL/1:abc" takes bytes 0 to 9, the zero byte is at 10 and ";" at 11, so the next record
    // starts at 12.
    EXPECT_EQ ("/CTL/1", std::string (target, targetLength));
    EXPECT_EQ ("abc", std::string (value, valueLength));
    EXPECT_EQ (12u, position); // after the zero byte and the ";"
    EXPECT_EQ ('/', buffer.bytes[position]);
}

TEST (PresetBuffer, MalformedRecordsAreRefusedWithThePositionKept)
{
    struct Case { std::string bytes; juce::uint32 position; };
    const Case cases[] = {
        { "A:1\r", 0 },              // no slash at the position
        { "/A:1\r", 4 },             // resting on the closing CR
        { "/A;B:1\r", 0 },           // separator before the colon
        { "/A\r:1\r", 0 },           // CR before the colon
        { "/A", 0 },                 // no colon before the end
        { "/A:", 0 },                // nothing after the colon
        { "/A:12", 0 },              // number running to the end
        { "/A:1\r", 5 },             // position at the size
        { "/A:1\r", 900 },           // position past the size
        { std::string (40, 'x') + "/A:1\r", 35 }, // trace windows reaching past both ends
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes + " at " + std::to_string (c.position));
        const auto data = bytesOf (c.bytes);
        // The outputs start with false values so that a refusal which merely left them alone would
        // fail the checks below.
        const char* target = "stale";
        const char* value = "stale";
        juce::uint32 targetLength = 7, valueLength = 7, position = c.position;

        EXPECT_FALSE (KUtility::KreadNextPresetRecord (data.data(), (juce::uint32) data.size(), position, target, targetLength, value, valueLength));
        EXPECT_EQ (c.position, position);
        EXPECT_EQ (nullptr, target);
        EXPECT_EQ (nullptr, value);
        EXPECT_EQ (0u, targetLength);
        EXPECT_EQ (0u, valueLength);
    }

    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0, position = 0;
    EXPECT_FALSE (KUtility::KreadNextPresetRecord (nullptr, 10, position, target, targetLength, value, valueLength));
}

TEST (PresetBuffer, TextValueRunningToTheEndLeavesOutTheLastByte)
{
    // With no zero byte to end it, the value starts at index 5 and gives up its last byte, the "b"
    // at index 6; the position still moves to the size, 7.
    const auto data = bytesOf ("/CTL:ab");
    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0, position = 0;

    ASSERT_TRUE (KUtility::KreadNextPresetRecord (data.data(), (juce::uint32) data.size(), position, target, targetLength, value, valueLength));
    EXPECT_EQ ("/CTL", std::string (target, targetLength));
    EXPECT_EQ ("a", std::string (value, valueLength));
    EXPECT_EQ (7u, position);
}

TEST (PresetBuffer, RecordEndingExactlyAtTheCapacityFitsAndOneByteMoreDoesNot)
{
    // A record that does not fit is refused by the return value alone: nothing may be logged, even
    // at this level.
    KTest::KLogCapture capture (K_LOG_DEBUG);

    PresetBuffer exact (6);
    EXPECT_TRUE (exact.addNumber ("/A", "12"));
    EXPECT_EQ ("/A:12\r", exact.content());

    PresetBuffer full (10);
    ASSERT_TRUE (full.addNumber ("/A", "1"));
    // The whole buffer is compared, not just the used part, because a writer that turned the old
    // CR into ";" before checking the room would damage the text already there.
    const auto before = full.bytes;
    EXPECT_FALSE (full.addNumber ("/B", "23")); // 5 + 6 = 11 bytes
    EXPECT_EQ (5u, full.used);
    EXPECT_EQ (before, full.bytes);

    // A text record needs two bytes beyond target, colon and value, the zero byte and the CR: 4 +
    // 1 + 1 + 2 = 8.
    PresetBuffer tooSmall (7);
    EXPECT_FALSE (tooSmall.addText ("/CTL", "a"));
    PresetBuffer enough (8);
    EXPECT_TRUE (enough.addText ("/CTL", "a"));
    EXPECT_EQ (std::string ("/CTL:a\0\r", 8), enough.content());

    EXPECT_EQ (0, capture.KgetMessages().size());
}

TEST (PresetBuffer, LengthsThatWouldWrapRoundTheSizeCheckAreRefused)
{
    PresetBuffer buffer (100);
    ASSERT_TRUE (buffer.addNumber ("/A", "1"));
    const char value[] = "x";
    EXPECT_FALSE (KUtility::KaddNextPresetValueToBuffer (buffer.bytes.data(), buffer.capacity, buffer.used,
                                                          "/B", 2, value, 0xFFFFFFF0u));
    // In 32 bits 0xFFFFFFFF + 1 is 0, so a plain sum with colon, zero byte, CR and the 5 bytes
    // used would come to 8 and seem to fit in 100. The refusal must also come before copying, as
    // the literals are far shorter than the lengths claim.
    EXPECT_FALSE (KUtility::KaddNextStringSegmentToBuffer (buffer.bytes.data(), buffer.capacity, buffer.used,
                                                            "/CTL", 0xFFFFFFFFu, value, 1));
    EXPECT_EQ ("/A:1\r", buffer.content());

    juce::uint32 used = 0;
    EXPECT_FALSE (KUtility::KaddNextPresetValueToBuffer (nullptr, 100, used, "/A", 2, "1", 1));
    EXPECT_EQ (0u, used);
}

TEST (PresetBuffer, IntegerRecordsUseTheOneMebibyteCapacity)
{
    // The integer writer takes no capacity argument, so its caller must own a buffer of at least
    // this size.
    std::vector<juce::uint8> bytes (KUtility::kPresetTextBufferCapacity);
    juce::uint32 used = 0;

    ASSERT_TRUE (KUtility::KaddNextPresetIntegerToBuffer (bytes.data(), used, "/Gain", -42));
    ASSERT_TRUE (KUtility::KaddNextPresetIntegerToBuffer (bytes.data(), used, "/Mute", 0));
    EXPECT_EQ ("/Gain:-42;/Mute:0\r", std::string (bytes.begin(), bytes.begin() + used));

    // The count is set by hand to leave exactly the 8 bytes of "/Gain:7" with its CR; after that
    // even the shortest record is refused.
    used = KUtility::kPresetTextBufferCapacity - 8;
    EXPECT_TRUE (KUtility::KaddNextPresetIntegerToBuffer (bytes.data(), used, "/Gain", 7)); // 8 bytes
    EXPECT_EQ (KUtility::kPresetTextBufferCapacity, used);
    EXPECT_FALSE (KUtility::KaddNextPresetIntegerToBuffer (bytes.data(), used, "/G", 1));
}
