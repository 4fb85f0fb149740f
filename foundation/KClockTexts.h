#pragma once

#include <juce_core/juce_core.h>

/** The computer's clock as text, the agreement of a device's clock with it, and a
    clock-seeded random number. No shared state; any thread. */
namespace KUtility
{
    /** Local-time format of the clock texts: 19 characters such as 2024-03-05 14:07:09. */
    inline constexpr const char* kClockTextFormat = "%Y-%m-%d %H:%M:%S";

    /** Half the width of the window in which a device's clock counts as in sync. */
    inline constexpr int kClockToleranceSeconds = 30;

    /** True when the device's clock text sorts strictly between the computer's local time
        minus and plus 30 seconds, in kClockTextFormat; ahead tells whether it sorts after
        the upper end. Texts compare character by character. */
    bool KisDeviceClockInSync (const juce::String& deviceTime, bool& ahead);

    /** The same agreement against a given time of the computer, so that a caller holding one
        reading of the clock compares every text with that reading. */
    bool KisDeviceClockInSync (const juce::String& deviceTime, bool& ahead, juce::Time now);

    /** The current local time in kClockTextFormat. */
    juce::String KgetCurrentTimeText();

    /** The current local time as "%4d-%02d-%02d %02d:%02d:%02d". */
    juce::String KgetCurrentDateTimeText();

    /** The first 64-bit value of a generator seeded with the current time in milliseconds;
        two calls within one millisecond give the same number. */
    juce::int64 KgetTimeSeededRandomNumber();
}
