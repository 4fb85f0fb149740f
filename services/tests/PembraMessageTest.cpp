/*
 * Checks how a Pembra frame is taken apart: the command word between ESC and a blank, then the
 * segments of target and value that follow it. The first test calls the static word lookup alone,
 * while the others load a frame into a message object, which must accept it before segments can be
 * pulled out one at a time until the reader returns false. Frames are built as std::string so that
 * their length goes along with the bytes.
 */
#include "services/KPembraMessage.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    const std::string esc = "\x1b";
    const std::string cr = "\r";

    const juce::uint8* pembraBytes (const std::string& s)
    {
        return reinterpret_cast<const juce::uint8*> (s.data());
    }

    // Keeps a null data pointer apart from an empty text: both would give an empty value, and the
    // "empty values" case expects null for "/Sys/Ip:".
    struct PembraSegment
    {
        std::string target;
        std::string value;
        bool valueIsNull = false;

        bool operator== (const PembraSegment& other) const
        {
            return target == other.target && value == other.value && valueIsNull == other.valueIsNull;
        }
    };

    // googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // PembraSegment; failed vector comparisons then print readable segments.
    void PrintTo (const PembraSegment& s, std::ostream* os)
    {
        *os << "{" << s.target << " : " << (s.valueIsNull ? "(null)" : s.value) << "}";
    }

    /** Every segment the message reads from the frame, until the first false. */
    std::vector<PembraSegment> pembraReadSegments (const std::string& frame)
    {
        KPembraNumericMessage message;
        std::vector<PembraSegment> segments;

        // A refused frame gives the same empty list as an accepted frame without segments, so a
        // case that expects {} does not tell the two apart.
        if (! message.KinterpretMessageBuffer (pembraBytes (frame), (int) frame.size()))
            return segments;

        const juce::uint8* target = nullptr;
        const juce::uint8* data = nullptr;
        int targetLength = 0, dataLength = 0;

        // Each segment is copied before the next call overwrites the pointers, and by explicit
        // length, since no terminating zero can be relied on.
        while (message.KinterpretNextSegment (target, targetLength, data, dataLength))
            segments.push_back ({ std::string (reinterpret_cast<const char*> (target), (size_t) targetLength),
                                  data != nullptr ? std::string (reinterpret_cast<const char*> (data), (size_t) dataLength) : "",
                                  data == nullptr });

        return segments;
    }
}

TEST (PembraMessageTest, ExtractsTheCommandWordBetweenEscAndABlank)
{
    struct Case
    {
        const char* label;
        std::string frame;
        KPembraCommandType expected;
    };

    // 0 stands for "not recognised". "DownloadFile" has exactly twelve letters and passes,
    // "ProjectGroupX" has thirteen and does not. "GetStr" must match as a whole word, and in "Is
    // Ok " the first blank ends the word, so "Ok" is not looked for.
    const Case cases[] = {
        { "Ok", esc + "Ok " + cr, 1 },
        { "Error with a segment", esc + "Error /Int/Error:10" + cr, 2 },
        { "a word of twelve bytes", esc + "DownloadFile " + cr, 19 },
        { "the last word", esc + "SetEthernet /Sys/Ip:1" + cr, 25 },
        { "the word * is never recognised", esc + "* " + cr, 0 },
        { "a word longer than twelve bytes", esc + "ProjectGroupX " + cr, 0 },
        { "no ESC", "Ok " + cr, 0 },
        { "no CR at the end", esc + "Ok " + cr + "x", 0 },
        { "no blank before the end", esc + "Ok" + cr, 0 },
        { "a word that is only the start of another", esc + "Get" + "Str " + cr, 8 },
        { "an unknown word, then a known one within twelve bytes", esc + "Is Ok " + cr, 0 },
        { "a frame without segments", esc + "KeepAlive " + cr, 3 },
        { "only ESC and CR", esc + cr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.expected, KPembraMessage::KextractCommandType (pembraBytes (c.frame), (int) c.frame.size()));
    }

    EXPECT_EQ (0, KPembraMessage::KextractCommandType (nullptr, 4));
}

TEST (PembraMessageTest, ReadsTheSegmentsOfAFrameInPlace)
{
    struct Case
    {
        const char* label;
        std::string frame;
        std::vector<PembraSegment> segments;
    };

    // A missing colon stops the reading for good: in "/Sys/Ip;/Sys/Mac:2" the well-formed second
    // segment is lost too, while segments read before a broken one are kept.
    const Case cases[] = {
        { "one segment", esc + "Error /Int/Error:10" + cr, { { "/Int/Error", "10" } } },
        { "two segments", esc + "Ok /Sys/Ip:1;/Sys/Mac:2" + cr, { { "/Sys/Ip", "1" }, { "/Sys/Mac", "2" } } },
        { "empty values", esc + "Get /Sys/Ip:;/Sys/Mac:" + cr, { { "/Sys/Ip", "", true }, { "/Sys/Mac", "", true } } },
        { "a message number is stepped over", esc + "Error <17>/Int/Error:10" + cr, { { "/Int/Error", "10" } } },
        { "no segment", esc + "Ok " + cr, {} },
        { "a target without a value ends the reading", esc + "Ok /Sys/Ip;/Sys/Mac:2" + cr, {} },
        { "a target cut off by the end", esc + "Ok /Sys/Ip:1;/Sys" + cr, { { "/Sys/Ip", "1" } } },
        { "a segment must begin with /", esc + "Ok Sys:1" + cr, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.segments, pembraReadSegments (c.frame));
    }
}

TEST (PembraMessageTest, RefusesFramesWithoutAKnownWordOrWithAnUnclosedMessageNumber)
{
    KTest::KLogCapture capture;
    KPembraNumericMessage message;

    const std::string unknown = esc + "Nope /a:1" + cr;
    EXPECT_FALSE (message.KinterpretMessageBuffer (pembraBytes (unknown), (int) unknown.size()));
    EXPECT_FALSE (message.KinterpretMessageBuffer (nullptr, 0));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());

    // The '>' stands only at the very end, after the segment, and this still counts as unclosed.
    // Unlike the two refusals above, this one is logged.
    const std::string unclosed = esc + "Ok <12/Int/Error:10>" + cr;
    EXPECT_FALSE (message.KinterpretMessageBuffer (pembraBytes (unclosed), (int) unclosed.size()));
    EXPECT_EQ ((juce::StringArray { "KPembraMessage::KinterpretMessageBuffer: cannot find message ID termination char" }),
               capture.KgetMessages());

    // The same object takes a valid frame after three refusals, so a refusal must not leave it
    // unusable.
    const std::string frame = esc + "Update /a:1" + cr;
    ASSERT_TRUE (message.KinterpretMessageBuffer (pembraBytes (frame), (int) frame.size()));
    EXPECT_EQ (13, message.KgetCommandType());
}
