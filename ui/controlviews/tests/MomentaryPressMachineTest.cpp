/*
 * Feeds timed presses, releases and ticks to the momentary press machine and compares its answers:
 * whether to send, which value, and how long the timer should wait. Times are passed in as plain
 * numbers, so nothing really waits. The value sent last is handed back with the next release or
 * tick, as a real control would report it.
 */
#include "ui/controlviews/KMomentaryPressMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** One event fed to the machine and what it must answer. */
    struct MomentaryEvent
    {
        enum Kind { press, release, tick } kind;
        // Milliseconds on a scale of the case's own; only the differences within a case matter.
        juce::int64 at;
        bool sends;
        juce::int32 value;   // meaningful when sends
        int timerDelay;      // -1: the timer stays stopped
    };

    // In a repeating case the off-phase lasts the hold time and the on-phase the rest of the
    // repeat time, but never less than the hold. Repeat 300 with hold 50 gives 250 on and 50 off;
    // repeat 60 would leave 10, so it becomes 50 and 50. A repeat of 0 sends on once and starts no
    // timer.
    struct MomentaryCase
    {
        const char* name;
        int hold;
        int repeat;
        juce::int32 on;
        juce::int32 off;
        std::vector<MomentaryEvent> events;
    };

    /** Plays the events, keeping the control's value as the sent values leave it. */
    void playMomentaryCase (const MomentaryCase& c)
    {
        KMomentaryPressMachine machine;
        machine.KsetTiming (c.hold, c.repeat);
        machine.KsetValues (c.on, c.off);
        // The control starts at off and changes only when the machine sends something.
        juce::int32 current = c.off;
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            const auto& e = c.events[i];
            const auto step = e.kind == MomentaryEvent::press     ? machine.Kpress (e.at)
                              : e.kind == MomentaryEvent::release ? machine.Krelease (e.at, current)
                                                                  : machine.Ktick (e.at, current);
            SCOPED_TRACE (juce::String (c.name) + " event " + juce::String ((int) i) + " at " + juce::String (e.at));
            EXPECT_EQ (e.sends, step.send);
            // The value is compared only when a send was both expected and made, so a wrong send
            // flag does not also fail on a meaningless value.
            if (e.sends && step.send)
            {
                EXPECT_EQ (e.value, step.value);
                current = step.value;
            }
            EXPECT_EQ (e.timerDelay, step.timerDelay);
        }
    }

    using E = MomentaryEvent;
}

// A release before the hold time is up sends nothing and asks for the remainder: pressed at 1000
// and released at 1010 with hold 50 leaves 40, and a tick at 1030 leaves 20. In a repeated
// on-phase the hold counts from that phase's start, so on at 200 and released at 220 leaves 30.
TEST (MomentaryPressMachine, PressesReleasesAndTicksFollowTheHoldAndRepeatTimes)
{
    const std::vector<MomentaryCase> cases {
        { "no repeat, release after the hold time", 50, 0, 1, 0,
          { { E::press, 1000, true, 1, -1 }, { E::release, 1080, true, 0, -1 } } },
        { "no repeat, release at 10 ms deferred to 50 ms", 50, 0, 1, 0,
          { { E::press, 1000, true, 1, -1 }, { E::release, 1010, false, 0, 40 },
            { E::tick, 1030, false, 0, 20 }, { E::tick, 1050, true, 0, -1 } } },
        { "repeat 100 hold 50: on 0, off 50, on 100, off 150", 50, 100, 1, 0,
          { { E::press, 0 + 5000, true, 1, 50 }, { E::tick, 5050, true, 0, 50 }, { E::tick, 5100, true, 1, 50 },
            { E::tick, 5150, true, 0, 50 }, { E::tick, 5200, true, 1, 50 }, { E::release, 5260, true, 0, -1 } } },
        { "repeat 60 below twice the hold: period 100, on-phase 50", 50, 60, 1, 0,
          { { E::press, 2000, true, 1, 50 }, { E::tick, 2050, true, 0, 50 }, { E::tick, 2100, true, 1, 50 } } },
        { "repeat 300 hold 50: on for 250, off for 50", 50, 300, 1, 0,
          { { E::press, 0 + 100, true, 1, 250 }, { E::tick, 350, true, 0, 50 }, { E::tick, 400, true, 1, 250 } } },
        { "an early tick waits for the rest of the phase", 50, 100, 1, 0,
          { { E::press, 100, true, 1, 50 }, { E::tick, 130, false, 0, 20 }, { E::tick, 150, true, 0, 50 },
            { E::tick, 190, false, 0, 10 }, { E::tick, 200, true, 1, 50 } } },
        { "release while repeating off sends nothing more", 50, 100, 1, 0,
          { { E::press, 100, true, 1, 50 }, { E::tick, 150, true, 0, 50 }, { E::release, 170, false, 0, -1 },
            { E::tick, 200, false, 0, -1 } } },
        { "release in a repeated on-phase before its hold is deferred", 50, 100, 1, 0,
          { { E::press, 100, true, 1, 50 }, { E::tick, 150, true, 0, 50 }, { E::tick, 200, true, 1, 50 },
            { E::release, 220, false, 0, 30 }, { E::tick, 250, true, 0, -1 } } },
        { "reverse: on is the minimum, off the maximum", 50, 0, 0, 10,
          { { E::press, 100, true, 0, -1 }, { E::release, 110, false, 0, 40 }, { E::tick, 150, true, 10, -1 } } },
    };
    for (const auto& c : cases)
        playMomentaryCase (c);
}

// The release at 60 is past the earliest time of 50, so off goes out at once and the planned time
// returns to 0.
TEST (MomentaryPressMachine, AReleaseAfterTheDeferredOffPlansNothing)
{
    KMomentaryPressMachine machine;
    machine.KsetTiming (50, 0);
    machine.KsetValues (1, 0);
    machine.Kpress (0);
    EXPECT_EQ (50, machine.KgetEarliestReleaseTime());
    // Without a repeat time no further on-phase is planned, which reads as 0.
    EXPECT_EQ (0, machine.KgetNextOnTime());
    const auto step = machine.Krelease (60, 1);
    EXPECT_TRUE (step.send);
    EXPECT_EQ (0, machine.KgetEarliestReleaseTime());
    // A tick that arrives late, with the control already off, does nothing.
    const auto late = machine.Ktick (70, 0);
    EXPECT_FALSE (late.send);
    EXPECT_EQ (-1, late.timerDelay);
}
