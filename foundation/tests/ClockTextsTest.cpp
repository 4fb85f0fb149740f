#include "foundation/KClockTexts.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
    juce::String clockText (juce::Time time) { return time.formatted (KUtility::kClockTextFormat); }

    const std::regex kClockPattern (R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
}

TEST (ClockTexts, DeviceClockWithinThirtySecondsIsInSync)
{
    // One reading of the clock for the device text and the check, so no second boundary
    // between the two can move the window.
    const juce::Time now (2024, 2, 5, 14, 7, 9, 0, true);
    const juce::Time lateInTheSecond (2024, 2, 5, 14, 7, 9, 999, true);
    const juce::Time endOfYear (2024, 11, 31, 23, 59, 45, 0, true);

    struct Case { juce::Time now; int offsetSeconds; bool inSync; bool ahead; };
    const Case cases[] = {
        { now, 0, true, false },
        { now, 29, true, false },
        { now, -29, true, false },
        // either end of the window is outside it
        { now, 30, false, false },
        { now, -30, false, false },
        { now, 31, false, true },
        { now, -31, false, false },
        { now, 3600, false, true },
        { now, -86400, false, false },
        // the window's ends drop the milliseconds
        { lateInTheSecond, 29, true, false },
        { lateInTheSecond, 30, false, false },
        // texts still sort in time order across a change of year
        { endOfYear, 20, true, false },
        { endOfYear, 31, false, true },
    };

    for (const auto& c : cases)
    {
        const auto device = clockText (c.now + juce::RelativeTime::seconds (c.offsetSeconds));
        SCOPED_TRACE (clockText (c.now).toStdString() + " offset " + std::to_string (c.offsetSeconds) + " s");
        bool ahead = ! c.ahead;
        EXPECT_EQ (c.inSync, KUtility::KisDeviceClockInSync (device, ahead, c.now));
        EXPECT_EQ (c.ahead, ahead);
    }
}

TEST (ClockTexts, DeviceTextsOfAnotherFormCompareCharacterByCharacter)
{
    // The window runs from 14:06:39 to 14:07:39.
    const juce::Time now (2024, 2, 5, 14, 7, 9, 0, true);

    struct Case { juce::String device; bool inSync; bool ahead; };
    const Case cases[] = {
        // without seconds a text is a prefix of the times of its minute: it sorts before them...
        { "2024-03-05 14:06", false, false },
        // ...so this minute's text lies inside the window, after 14:06:39 and before 14:07:39...
        { "2024-03-05 14:07", true, false },
        // ...and the next minute's text after its end
        { "2024-03-05 14:08", false, true },
        { "2024-03-05T14:07:09", false, true },
        { "2024-3-5 14:07:09", false, true },
        { "", false, false },
        { "9999", false, true },
        { "garbage", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device.toStdString());
        bool ahead = ! c.ahead;
        EXPECT_EQ (c.inSync, KUtility::KisDeviceClockInSync (c.device, ahead, now));
        EXPECT_EQ (c.ahead, ahead);
    }
}

TEST (ClockTexts, CurrentTimeTextsAreLocalTimeInNineteenCharacters)
{
    const auto before = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (1);
    const auto timeText = KUtility::KgetCurrentTimeText();
    const auto dateTimeText = KUtility::KgetCurrentDateTimeText();
    const auto after = juce::Time::getCurrentTime() + juce::RelativeTime::seconds (1);

    for (const auto& text : { timeText, dateTimeText })
    {
        SCOPED_TRACE (text.toStdString());
        EXPECT_TRUE (std::regex_match (text.toStdString(), kClockPattern));
        EXPECT_GE (text.compare (clockText (before)), 0);
        EXPECT_LE (text.compare (clockText (after)), 0);
    }

    bool ahead = true;
    EXPECT_TRUE (KUtility::KisDeviceClockInSync (timeText, ahead));
    EXPECT_FALSE (ahead);
}

TEST (ClockTexts, RandomNumberIsTheFirstOfAGeneratorSeededWithTheClock)
{
    const auto before = juce::Time::currentTimeMillis() - 1000;
    const auto number = KUtility::KgetTimeSeededRandomNumber();
    const auto after = juce::Time::currentTimeMillis() + 1000;

    bool found = false;
    for (auto seed = before; seed <= after && ! found; ++seed)
        found = juce::Random (seed).nextInt64() == number;

    EXPECT_TRUE (found);
}
