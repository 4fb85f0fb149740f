/*
 * Formats the computer's clock as text and judges a device's clock against it. The short
 * KisDeviceClockInSync takes a reading of the clock and passes it to the long one, which compares
 * texts, not times. Nothing is kept between calls.
 */
#include "foundation/KClockTexts.h"

#include <chrono>

namespace
{
    // The run-time library's wall clock, in the framework's milliseconds since 1970.
    juce::int64 wallClockMilliseconds()
    {
        using namespace std::chrono;
        return (juce::int64) duration_cast<milliseconds> (system_clock::now().time_since_epoch()).count();
    }
}

namespace KUtility
{
    bool KisDeviceClockInSync (const juce::String& deviceTime, bool& ahead)
    {
        return KisDeviceClockInSync (deviceTime, ahead, juce::Time::getCurrentTime());
    }

    bool KisDeviceClockInSync (const juce::String& deviceTime, bool& ahead, juce::Time now)
    {
        const auto tolerance = juce::RelativeTime::seconds (kClockToleranceSeconds);
        // At 14:07:09 the window runs from 14:06:39 to 14:07:39. A device text equal to either end
        // is out of sync, and at the upper end ahead is false. An empty text gives false for both.
        const auto upper = (now + tolerance).formatted (kClockTextFormat);
        const auto lower = (now - tolerance).formatted (kClockTextFormat);

        // Texts of one fixed-width form compare in time order by their character codes.
        ahead = upper.compare (deviceTime) < 0;
        return deviceTime.compare (lower) > 0 && deviceTime.compare (upper) < 0;
    }

    juce::String KgetCurrentTimeText()
    {
        return juce::Time (wallClockMilliseconds()).formatted (kClockTextFormat);
    }

    juce::String KgetCurrentDateTimeText()
    {
        const auto now = juce::Time::getCurrentTime();
        // getMonth counts from 0, so March arrives as 2 and is written 03.
        return juce::String::formatted ("%4d-%02d-%02d %02d:%02d:%02d", now.getYear(), now.getMonth() + 1,
                                        now.getDayOfMonth(), now.getHours(), now.getMinutes(), now.getSeconds());
    }

    juce::int64 KgetTimeSeededRandomNumber()
    {
        juce::Random generator (wallClockMilliseconds());
        return generator.nextInt64();
    }
}
