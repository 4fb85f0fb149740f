/*
 * Decides when a momentary button sends its on and off values, from the instants stored at the
 * last switch-on. An instant of 0 means nothing is pending. Kpress plans a pulse, Ktick carries
 * the plan on and Krelease cancels it; the caller must apply each returned timer delay, as the
 * next tick depends on it. The control's current value is passed in and selects the phase.
 */
#include "ui/controlviews/KMomentaryPressMachine.h"

#include <limits>

void KMomentaryPressMachine::KsetTiming (int holdMilliseconds, int repeatMilliseconds) noexcept
{
    holdTime = juce::jmax (0, holdMilliseconds);
    repeatTime = repeatMilliseconds;
}

void KMomentaryPressMachine::KsetValues (juce::int32 on, juce::int32 off) noexcept
{
    onValue = on;
    offValue = off;
}

int KMomentaryPressMachine::kdelayUntil (juce::int64 instant, juce::int64 now) noexcept
{
    // A timer never runs for less than a millisecond.
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(), instant - now);
}

KMomentaryPressMachine::KStep KMomentaryPressMachine::kswitchOn (juce::int64 now) noexcept
{
    KStep step;
    step.send = true;
    step.value = onValue;
    earliestRelease = now + holdTime;
    if (repeatTime < 1)
    {
        nextOn = nextOff = 0;
        return step;
    }

    // Hold 50 and repeat 200 give 150 on and 50 off; repeat 80 is raised to a period of 100, so
    // neither phase is shorter than the hold time.
    const int period = juce::jmax (repeatTime, 2 * holdTime);
    const int onPhase = period - holdTime;
    nextOn = now + period;
    nextOff = now + onPhase;
    step.timerDelay = juce::jmax (1, onPhase);
    return step;
}

KMomentaryPressMachine::KStep KMomentaryPressMachine::Kpress (juce::int64 now) noexcept
{
    return kswitchOn (now);
}

KMomentaryPressMachine::KStep KMomentaryPressMachine::Krelease (juce::int64 now, juce::int32 currentValue) noexcept
{
    KStep step;
    // Cleared before any return: a nextOn left behind would let a later tick start another pulse
    // after the release.
    nextOn = nextOff = 0;
    if (currentValue == offValue)
        return step;

    // Pressed at 1000 with hold 50 and released at 1020, this waits 30 ms; earliestRelease stays
    // set so that Ktick can send the off value.
    if (now < earliestRelease)
    {
        step.timerDelay = kdelayUntil (earliestRelease, now);
        return step;
    }
    step.send = true;
    step.value = offValue;
    earliestRelease = 0;
    return step;
}

KMomentaryPressMachine::KStep KMomentaryPressMachine::Ktick (juce::int64 now, juce::int32 currentValue) noexcept
{
    KStep step;
    if (currentValue == offValue && nextOn != 0)
    {
        // The new pulse is planned from now rather than from nextOn, so a late tick shifts the
        // train instead of bunching pulses.
        if (now >= nextOn)
            return kswitchOn (now);
        step.timerDelay = kdelayUntil (nextOn, now);
        return step;
    }

    if (currentValue == onValue && nextOff != 0)
    {
        if (now >= nextOff)
        {
            step.send = true;
            step.value = offValue;
            earliestRelease = 0;
            nextOff = 0;
            step.timerDelay = kdelayUntil (nextOn, now);
            return step;
        }
        step.timerDelay = kdelayUntil (nextOff, now);
        return step;
    }

    // Reached after an early release, which cleared both pulse instants.
    if (currentValue != offValue && earliestRelease != 0)
    {
        if (now >= earliestRelease)
        {
            step.send = true;
            step.value = offValue;
            Kreset();
            return step;
        }
        step.timerDelay = kdelayUntil (earliestRelease, now);
    }
    return step;
}
