#pragma once

#include <juce_core/juce_core.h>

/** The hold and repeat timing of a momentary button, free of any timer or clock: the view
    feeds it the press, the release and its timer's ticks with the time of each, and does
    what the answer says (send a value, restart or stop the timer). A held button sends a
    pulse train, on for (period - hold time) and off for the hold time, where the period is
    the larger of the repeat time and twice the hold time; a short click still keeps the on
    value for at least the hold time. Without repeat the press sends on and the release off,
    not earlier than the hold time after the press. Message thread. */
class KMomentaryPressMachine
{
public:
    /** What the view does next. */
    struct KStep
    {
        bool send = false;       ///< send value through the control's value road
        juce::int32 value = 0;
        int timerDelay = -1;     ///< restart the timer with this many milliseconds; -1 leaves it stopped
    };

    /** Hold time and repeat time in milliseconds (repeat below 1: no repeat), and the values
        the button sends when on and when off. */
    void KsetTiming (int holdMilliseconds, int repeatMilliseconds) noexcept;
    void KsetValues (juce::int32 on, juce::int32 off) noexcept;

    /** Mouse down at now: sends the on value. */
    KStep Kpress (juce::int64 now) noexcept;

    /** Mouse up at now, with the control's current value: sends the off value, or defers it
        to the end of the hold time; nothing when the control is already off. */
    KStep Krelease (juce::int64 now, juce::int32 currentValue) noexcept;

    /** The timer fired at now, with the control's current value. */
    KStep Ktick (juce::int64 now, juce::int32 currentValue) noexcept;

    juce::int64 KgetEarliestReleaseTime() const noexcept { return earliestRelease; }
    juce::int64 KgetNextOnTime() const noexcept { return nextOn; }
    juce::int64 KgetNextOffTime() const noexcept { return nextOff; }
    juce::int32 KgetOnValue() const noexcept { return onValue; }
    juce::int32 KgetOffValue() const noexcept { return offValue; }

    /** Forgets every pending instant. */
    void Kreset() noexcept { earliestRelease = nextOn = nextOff = 0; }

private:
    /** Sends on and plans the next pulse from now. */
    KStep kswitchOn (juce::int64 now) noexcept;
    static int kdelayUntil (juce::int64 instant, juce::int64 now) noexcept;

    int holdTime = 50;
    int repeatTime = 0;
    juce::int32 onValue = 1;
    juce::int32 offValue = 0;
    juce::int64 earliestRelease = 0;
    juce::int64 nextOn = 0;
    juce::int64 nextOff = 0;
};
