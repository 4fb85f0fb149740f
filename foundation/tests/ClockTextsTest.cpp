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
    struct Case { int offsetSeconds; bool inSync; bool ahead; };
    const Case cases[] = {
        { 0, true, false },
        { 25, true, false },
        { -25, true, false },
        { 31, false, true },
        { -31, false, false },
        { 3600, false, true },
        { -86400, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("offset " + std::to_string (c.offsetSeconds) + " s");
        const auto device = clockText (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (c.offsetSeconds));
        bool ahead = ! c.ahead;
        EXPECT_EQ (c.inSync, KUtility::KisDeviceClockInSync (device, ahead));
        EXPECT_EQ (c.ahead, ahead);
    }
}

TEST (ClockTexts, DeviceTextsOfAnotherFormCompareCharacterByCharacter)
{
    struct Case { juce::String device; bool inSync; bool ahead; };
    const auto now = juce::Time::getCurrentTime();
    const Case cases[] = {
        // without seconds the text sorts before the lower end of this minute's window...
        { (now - juce::RelativeTime::minutes (1)).formatted ("%Y-%m-%d %H:%M"), false, false },
        // ...and a prefix of the next minute can only sort after it when a whole minute ahead
        { (now + juce::RelativeTime::minutes (2)).formatted ("%Y-%m-%d %H:%M"), false, true },
        { "", false, false },
        { "9999", false, true },
        { "garbage", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device.toStdString());
        bool ahead = ! c.ahead;
        EXPECT_EQ (c.inSync, KUtility::KisDeviceClockInSync (c.device, ahead));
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
