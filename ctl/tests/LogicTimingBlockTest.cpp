/*
 * Checks the blocks that depend on time or edges by moving a test clock by hand: a timeline step
 * sets the time, writes inputs, runs the block if it asks for a pass, and compares the reports. A
 * time that falls due does nothing by itself; the block acts on it in the next pass that runs, so
 * steps sit just before, at and after the due times. Blocks take their settings from stored values
 * at initialisation or from KparameterUpdated later. Clock, scheduler and block state carry on
 * between timelines within a test.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLLDELAY_CComponent.h"
#include "ctl/KCTLLFLICK_CComponent.h"
#include "ctl/KCTLLFLIPF_CComponent.h"
#include "ctl/KCTLLTIMER_CComponent.h"
#include "ctl/KCTLLTRIG__CComponent.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
    constexpr int timingDelay = 800104;
    constexpr int timingTimer = 800105;
    constexpr int timingTrigger = 800106;
    constexpr int timingFlicker = 800107;
    constexpr int timingFlipFlop = 800108;

    /** One pass of a timeline: its time in milliseconds after the clock's start, the inputs
        set before it (present and updated), and the reports it must make, each without the
        block's "/CTL/<name>/12/" prefix ("9/0/0/1=1"). The updated flags are cleared after
        each step. */
    struct TimingStep
    {
        juce::int64 at;
        std::vector<std::pair<int, bool>> inputs;
        juce::StringArray reports;
    };

    class LogicTimingBlockTest : public ::testing::Test
    {
    protected:
        /** A block of the type with the given channels, numbered, initialised and given the
            module parameters. */
        template <typename Block>
        std::unique_ptr<Block> makeRunning (int objectID, int channels, std::vector<std::pair<juce::uint8, const char*>> parameters = {})
        {
            auto block = world.KmakeBlock<Block> (objectID, channels);
            if (block != nullptr)
            {
                scheduler.KnumberBlock (*block);
                block->KinitializeProcessControl();
                // Initialising loads times and states from the stored values, so texts applied
                // earlier would be overwritten. Channel 255 is the block itself. The texts go in
                // as listed, which lets the timer have its trigger time before it is started.
                for (const auto& [parameter, text] : parameters)
                    block->KparameterUpdated (255, 0, parameter, text);
            }
            return block;
        }

        void at (juce::int64 millis) { clock.KsetTime (KCTLTest::KScopedTestClock::kDefaultStart + millis); }


        // Runs the steps in order on one block. The answer of KrunIfRequired is not checked, so an
        // empty report list fits both a step without a pass and a pass that had nothing to say.
        // Times are absolute, so a second timeline in the same test goes on where the first ended.
        void runTimeline (KCTLCompilableComponent& block, const std::vector<TimingStep>& steps)
        {
            for (const auto& step : steps)
            {
                SCOPED_TRACE ("at " + std::to_string (step.at) + " ms");
                at (step.at);
                for (const auto& [input, value] : step.inputs)
                    scheduler.KsetInput (block, input, value);

                scheduler.KrunIfRequired (block);
                EXPECT_EQ (step.reports, scheduler.KtakeReportsOf (block));
                scheduler.KendCycle();
            }
        }

        /** Runs a pass so that value updated is clear. */
        void settle (KCTLCompilableComponent& block)
        {
            // Forced, because the flag set by initialisation has to be cleared whatever the pass
            // test answers; the reports are dropped so that they do not reach the next comparison.
            scheduler.KrunPass (block);
            scheduler.KtakeReports();
            scheduler.KendCycle();
        }

        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
        KCTLTest::KScopedTestClock clock;
    };
}

//==============================================================================
TEST_F (LogicTimingBlockTest, DelayPassesEdgesAfterTheirOwnTimesAndNeverCancelsThem)
{
    // The rise at 0 falls due at 0 + 1000 = 1000 and the fall at 100 + 200 = 300. Each edge keeps
    // its own event, so the later fall neither cancels nor replaces the waiting rise.
    auto delay = makeRunning<KCTLLDELAY_CComponent> (timingDelay, 1, { { 2, "1000" }, { 3, "200" } });
    ASSERT_NE (nullptr, delay);

    // A 100 ms pulse: the off event comes first (already false: emitted anyway), the on
    // event last, and the output stays true.
    runTimeline (*delay, {
        { 0, { { 0, true } }, { "9/0/0/0=1" } },
        { 100, { { 0, false } }, { "9/0/0/0=0" } },
        { 299, {}, {} },
        { 300, {}, { "9/0/0/1=0" } },
        { 999, {}, {} },
        { 1000, {}, { "9/0/0/1=1" } },
        { 5000, {}, {} },
    });

    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*delay, 0));
    EXPECT_TRUE (delay->KgetLastOutput (0));
    EXPECT_FALSE (delay->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (LogicTimingBlockTest, DelayLetsTheLatestDueEventDecideAndAnOnEventWinATie)
{
    struct Case
    {
        const char* name;
        const char* onTime;
        const char* offTime;
        juce::int64 fallAt;
        bool output;
    };

    // The rise at 0 is due after the on time, the fall at fallAt plus the off time: 200 + 100 =
    // 300 ties and the on event wins, 150 + 100 = 250 comes before 300, and 50 + 300 = 350 comes
    // after 100.
    const Case cases[] = {
        { "both due at 300", "300", "100", 200, true },
        { "off due before on", "300", "100", 150, true },
        { "off due after on", "100", "300", 50, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto delay = makeRunning<KCTLLDELAY_CComponent> (timingDelay, 1, { { 2, c.onTime }, { 3, c.offTime } });
        ASSERT_NE (nullptr, delay);

        at (0);
        scheduler.KsetInput (*delay, 0, true);
        scheduler.KrunPass (*delay);
        scheduler.KendCycle();

        at (c.fallAt);
        scheduler.KsetInput (*delay, 0, false);
        scheduler.KrunPass (*delay);
        scheduler.KendCycle();
        // Drops the reports of the two input edges, so that the last pass is checked alone.
        scheduler.KtakeReportsOf (*delay);

        // One pass after both events: one report, whatever the number of events applied.
        at (400);
        scheduler.KrunPass (*delay);
        EXPECT_EQ (juce::StringArray (juce::String ("9/0/0/1=") + (c.output ? "1" : "0")), scheduler.KtakeReportsOf (*delay));
        EXPECT_EQ (juce::var (c.output), scheduler.KgetOutput (*delay, 0));
        EXPECT_TRUE (scheduler.KisOutputUpdated (*delay, 0));
        EXPECT_FALSE (delay->KisProcessRequired (scheduler.updatedFlags));
        scheduler.KendCycle();
    }
}

TEST_F (LogicTimingBlockTest, DelayReschedulesEveryPresentInputRightAfterInitialisation)
{
    auto delay = world.KmakeBlock<KCTLLDELAY_CComponent> (timingDelay, 3);
    ASSERT_NE (nullptr, delay);
    scheduler.KnumberBlock (*delay);

    // Inputs 0 and 1 hold values from an earlier cycle (present, not updated); input 2 none.
    scheduler.KsetInput (*delay, 0, true);
    scheduler.KsetInput (*delay, 1, false);
    scheduler.KendCycle();

    delay->KinitializeProcessControl(); // the definition's 200 ms for both times
    EXPECT_EQ (200, delay->KgetOnTime());
    EXPECT_EQ (200, delay->KgetOffTime());

    // No input is updated, so the pass at 0 comes from the flag set by initialisation. It
    // schedules both present inputs for 0 + 200 = 200, also the false one, which equals its
    // remembered value and is therefore not reported; input 2 has no value and gets no event.
    runTimeline (*delay, {
        { 0, {}, { "9/0/0/0=1" } },
        { 100, {}, {} },
        { 200, {}, { "9/0/0/1=1", "9/1/0/1=0" } },
        { 300, {}, {} },
    });

    EXPECT_FALSE (scheduler.KisOutputPresent (*delay, 2));
}

TEST_F (LogicTimingBlockTest, DelayStartsFromTheStoredStateOfEachChannel)
{
    auto delay = world.KmakeBlock<KCTLLDELAY_CComponent> (timingDelay, 2);
    ASSERT_NE (nullptr, delay);
    // The channel states are stored under module type 9, with parameter 0 for the input and 1 for
    // the output, the times under type 0 on channel 255. Channel 0 gets nothing and starts false.
    ASSERT_TRUE (delay->KsetCurrentValueByKeyBytes (9, 1, 0, 0, true));
    ASSERT_TRUE (delay->KsetCurrentValueByKeyBytes (9, 1, 0, 1, true));
    ASSERT_TRUE (delay->KsetCurrentValueByKeyBytes (0, 255, 0, 2, 1000));

    delay->KinitializeProcessControl();
    EXPECT_FALSE (delay->KgetLastInput (0));
    EXPECT_TRUE (delay->KgetLastInput (1));
    EXPECT_TRUE (delay->KgetLastOutput (1));
    EXPECT_EQ (1000, delay->KgetOnTime());
    EXPECT_TRUE (delay->KisValueUpdated());

    // Without a current-value list: the kinds' zeros.
    delay->KdeleteCurrentValueList();
    delay->KinitializeProcessControl();
    EXPECT_FALSE (delay->KgetLastInput (1));
    EXPECT_EQ (0, delay->KgetOnTime());

    delay->KreleaseProcessControl();
    EXPECT_EQ (0, delay->KgetOffTime());
    EXPECT_FALSE (delay->KgetLastInput (0));
}

//==============================================================================
TEST_F (LogicTimingBlockTest, TimerFiresForOnePassEachTimeItsTriggerTimeHasRunOut)
{
    auto timer = makeRunning<KCTLLTIMER_CComponent> (timingTimer, -1, { { 2, "200" }, { 1, "1" } });
    ASSERT_NE (nullptr, timer);

    // The output stays true until the next pass, whenever that comes, here from 201 to 250. The
    // pass that ends the pulse also arms the timer again, so the period moves with the passes: 250
    // + 200 = 450, fired at 451.
    runTimeline (*timer, {
        { 0, {}, {} }, // arms for 200
        { 200, {}, {} }, // not yet: the armed time must lie before now
        { 201, {}, { "9/255/0/0=1" } },
        { 250, {}, { "9/255/0/0=0" } }, // re-arms for 450
        { 450, {}, {} },
        { 451, {}, { "9/255/0/0=1" } },
        { 452, {}, { "9/255/0/0=0" } },
    });

    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*timer, 0));
    // The pass that ended the pulse at 452 armed the timer again for 452 + 200 = 652.
    EXPECT_EQ (KCTLTest::KScopedTestClock::kDefaultStart + 652, timer->KgetDueTime());
}

TEST_F (LogicTimingBlockTest, TimerWithTriggerTimeZeroNeverArms)
{
    auto timer = makeRunning<KCTLLTIMER_CComponent> (timingTimer, -1, { { 2, "0" }, { 1, "1" } });
    ASSERT_NE (nullptr, timer);

    runTimeline (*timer, { { 0, {}, {} }, { 1000, {}, {} }, { 600000, {}, {} } });
    // A due time of 0 means not armed, so even after ten minutes nothing has fired.
    EXPECT_EQ (0, timer->KgetDueTime());
    EXPECT_FALSE (scheduler.KisOutputPresent (*timer, 0));
}

TEST_F (LogicTimingBlockTest, TimerStoppedDuringAPulseStillEndsItAndDisarms)
{
    auto timer = makeRunning<KCTLLTIMER_CComponent> (timingTimer, -1, { { 2, "200" }, { 1, "1" } });
    ASSERT_NE (nullptr, timer);

    runTimeline (*timer, { { 0, {}, {} }, { 201, {}, { "9/255/0/0=1" } } });

    timer->KparameterUpdated (255, 0, KCTLLTIMER_CComponent::kStartParameter, "0");
    // Stopping does not end the pulse by itself; the pass at 210 sends the false and leaves no due
    // time.
    runTimeline (*timer, { { 210, {}, { "9/255/0/0=0" } } });
    EXPECT_EQ (0, timer->KgetDueTime());

    // Stopped, low and disarmed: no pass is needed any more.
    at (5000);
    EXPECT_FALSE (timer->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (LogicTimingBlockTest, TimerStartsFromItsStoredConfiguration)
{
    auto timer = world.KmakeBlock<KCTLLTIMER_CComponent> (timingTimer);
    ASSERT_NE (nullptr, timer);

    timer->KinitializeProcessControl();
    EXPECT_FALSE (timer->KisStarted());
    EXPECT_EQ (200, timer->KgetTriggerTime());

    ASSERT_TRUE (timer->KsetCurrentValueByKeyBytes (0, 255, 0, 1, true));
    ASSERT_TRUE (timer->KsetCurrentValueByKeyBytes (0, 255, 0, 2, 1400));
    // Initialising again takes in the values stored since the first time.
    timer->KinitializeProcessControl();
    EXPECT_TRUE (timer->KisStarted());
    EXPECT_EQ (1400, timer->KgetTriggerTime());

    timer->KreleaseProcessControl();
    EXPECT_FALSE (timer->KisStarted());
    EXPECT_EQ (0, timer->KgetTriggerTime());
}

//==============================================================================
TEST_F (LogicTimingBlockTest, TriggerQueuesOnePulsePerRisingEdgeWithAGapOfOneWidth)
{
    auto trigger = makeRunning<KCTLLTRIG__CComponent> (timingTrigger, 3, { { 2, "200" } });
    ASSERT_NE (nullptr, trigger);

    // Three edges in one pass queue three pulses of 200 ms, each starting one width after the one
    // before has ended: 0 to 200, 400 to 600 and 800 to 1000. They share one output, reported on
    // channel 255.
    runTimeline (*trigger, {
        { 0, { { 0, true }, { 1, true }, { 2, true } }, { "9/0/0/0=1", "9/1/0/0=1", "9/2/0/0=1", "9/255/0/1=1" } },
        { 199, {}, {} },
        { 200, {}, { "9/255/0/1=0" } },
        { 400, {}, { "9/255/0/1=1" } },
        { 600, {}, { "9/255/0/1=0" } },
        { 800, {}, { "9/255/0/1=1" } },
        { 1000, {}, { "9/255/0/1=0" } },
    });

    EXPECT_EQ (0, trigger->KgetQueuedPulseCount());
    EXPECT_FALSE (trigger->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (LogicTimingBlockTest, TriggerEdgeSoonAfterAPulseWaitsForTheGap)
{
    struct Case
    {
        const char* name;
        std::vector<TimingStep> afterFirstPulse;
    };

    // The first pulse ends at 200, so the next may not start before 200 + 200 = 400, whether its
    // edge comes at 300 or at 250. In the second case no pass runs between 400 and 600, and at 700
    // both ends are past, so the output is not touched.
    const Case cases[] = {
        { "passes on time",
          {
              { 300, { { 0, true } }, { "9/0/0/0=1" } }, // 100 ms after the pulse ended
              { 399, {}, {} },
              { 400, {}, { "9/255/0/1=1" } },
              { 600, {}, { "9/255/0/1=0" } },
              // An input that repeats its value is no edge, updated or not.
              { 700, { { 0, true } }, {} },
          } },
        { "a pass after both ends of the pulse consumes it silently",
          {
              { 250, { { 0, true } }, { "9/0/0/0=1" } }, // queued for 400 to 600
              { 700, {}, {} },
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto trigger = makeRunning<KCTLLTRIG__CComponent> (timingTrigger, 1, { { 2, "200" } });
        ASSERT_NE (nullptr, trigger);

        // The input falls at 100 so that a later true is a new rising edge; the pulse runs its
        // full 200 ms all the same.
        runTimeline (*trigger, {
            { 0, { { 0, true } }, { "9/0/0/0=1", "9/255/0/1=1" } },
            { 100, { { 0, false } }, { "9/0/0/0=0" } },
            { 200, {}, { "9/255/0/1=0" } },
        });
        runTimeline (*trigger, c.afterFirstPulse);

        EXPECT_EQ (0, trigger->KgetQueuedPulseCount());
        EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*trigger, 0));
    }
}

//==============================================================================
TEST_F (LogicTimingBlockTest, FlickerFilterPassesAValueOnlyOnceItHasRested)
{
    // Each change of input 0 starts its wait afresh, so toggles 100 ms apart do not get through a
    // delay of 200 ms; the last change at 400 passes at 400 + 200 = 600.
    auto filter = makeRunning<KCTLLFLICK_CComponent> (timingFlicker, 2, { { 2, "200" } });
    ASSERT_NE (nullptr, filter);

    // Input 0 toggles every 100 ms, then rests at true; input 1 is steady at false, the
    // output's own value, and never waits.
    runTimeline (*filter, {
        { 0, { { 0, true }, { 1, false } }, { "9/0/0/0=1" } },
        { 100, { { 0, false } }, { "9/0/0/0=0" } },
        { 200, { { 0, true } }, { "9/0/0/0=1" } },
        { 300, { { 0, false } }, { "9/0/0/0=0" } },
        { 400, { { 0, true } }, { "9/0/0/0=1" } },
        { 599, {}, {} },
        { 600, {}, { "9/0/0/1=1" } },
        { 900, {}, {} },
    });

    EXPECT_TRUE (filter->KgetOutput (0));
    // Input 1 was updated at 0 but did not differ from the output, so no wait began and its output
    // was not written.
    EXPECT_FALSE (scheduler.KisOutputPresent (*filter, 1));
}

TEST_F (LogicTimingBlockTest, FlickerFilterEmitsAWaitThatReturnedToTheOutputsValue)
{
    // The return to false at 100 starts the wait again and does not drop it, so at 100 + 200 = 300
    // the false goes out although the output had not been true.
    auto filter = makeRunning<KCTLLFLICK_CComponent> (timingFlicker, 1, { { 2, "200" } });
    ASSERT_NE (nullptr, filter);

    runTimeline (*filter, {
        { 0, { { 0, true } }, { "9/0/0/0=1" } },
        { 100, { { 0, false } }, { "9/0/0/0=0" } }, // back to the output's value: waits on
        { 300, {}, { "9/0/0/1=0" } },
    });
}

TEST_F (LogicTimingBlockTest, FlickerFilterWithoutDelayFollowsInTheSamePass)
{
    // With a delay of 0 the wait is over in the pass that begins it, so the input report is
    // followed directly by the output report.
    auto filter = makeRunning<KCTLLFLICK_CComponent> (timingFlicker, 1, { { 2, "0" } });
    ASSERT_NE (nullptr, filter);

    runTimeline (*filter, {
        { 0, { { 0, true } }, { "9/0/0/0=1", "9/0/0/1=1" } },
        { 1, { { 0, false } }, { "9/0/0/0=0", "9/0/0/1=0" } },
    });
}

//==============================================================================
TEST_F (LogicTimingBlockTest, FlipFlopActsOnRisingEdgesInTheOrderSetResetTrigger)
{
    struct Case
    {
        const char* name;
        // The order here is only that in which the inputs are written; it does not decide the
        // order in which the block acts.
        std::vector<std::pair<int, bool>> inputs;
        juce::StringArray reports;
        bool state;
    };

    // The state starts false and each edge gives two reports, the new state (type 5, parameter 4)
    // and then its input. Set with Reset goes true, then false, though Reset is written first; Set
    // with Trigger goes true and is then toggled to false. The output takes the last state.
    const Case cases[] = {
        { "set", { { 0, true } }, { "5/255/0/4=1", "9/255/0/0=1" }, true },
        { "reset", { { 1, true } }, { "5/255/0/4=0", "9/255/0/1=1" }, false },
        { "trigger", { { 2, true } }, { "5/255/0/4=1", "9/255/0/2=1" }, true },
        { "set and reset together", { { 1, true }, { 0, true } },
          { "5/255/0/4=1", "9/255/0/0=1", "5/255/0/4=0", "9/255/0/1=1" }, false },
        { "set and trigger together", { { 0, true }, { 2, true } },
          { "5/255/0/4=1", "9/255/0/0=1", "5/255/0/4=0", "9/255/0/2=1" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto flipFlop = makeRunning<KCTLLFLIPF_CComponent> (timingFlipFlop, -1);
        ASSERT_NE (nullptr, flipFlop);

        runTimeline (*flipFlop, { { 0, c.inputs, c.reports } });
        EXPECT_EQ (c.state, flipFlop->KgetState());
        EXPECT_EQ (juce::var (c.state), scheduler.KgetOutput (*flipFlop, 0));
    }
}

TEST_F (LogicTimingBlockTest, FlipFlopFiresOncePerEdgeAndTogglesOnEveryTriggerEdge)
{
    auto flipFlop = makeRunning<KCTLLFLIPF_CComponent> (timingFlipFlop, -1);
    ASSERT_NE (nullptr, flipFlop);

    // A rising edge reports the state even when it does not change, as at 3, while a falling edge
    // reports the input alone. Trigger turns true to false at 4 and, after falling at 5, false to
    // true at 6.
    runTimeline (*flipFlop, {
        { 0, { { 0, true } }, { "5/255/0/4=1", "9/255/0/0=1" } },
        { 1, { { 0, true } }, {} }, // held: no edge
        { 2, { { 0, false } }, { "9/255/0/0=0" } },
        { 3, { { 0, true } }, { "5/255/0/4=1", "9/255/0/0=1" } }, // fires again, state unchanged
        { 4, { { 2, true } }, { "5/255/0/4=0", "9/255/0/2=1" } },
        { 5, { { 2, false } }, { "9/255/0/2=0" } },
        { 6, { { 2, true } }, { "5/255/0/4=1", "9/255/0/2=1" } },
    });

    // A present Reset that was not updated in this cycle is no edge.
    const auto reset = (int) flipFlop->KgetInputBuffer (KCTLLFLIPF_CComponent::kResetInput);
    *scheduler.values[reset] = true;
    // Set by hand because KsetInput would also mark the buffer updated, and the test needs it
    // present only.
    scheduler.presentFlags.set (reset, 1);
    scheduler.KrunPass (*flipFlop);
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReportsOf (*flipFlop));
    EXPECT_TRUE (flipFlop->KgetState());
}

TEST_F (LogicTimingBlockTest, FlipFlopStartsFromItsPersistentStateAndEmitsNothingUntilAnEdge)
{
    auto flipFlop = world.KmakeBlock<KCTLLFLIPF_CComponent> (timingFlipFlop);
    ASSERT_NE (nullptr, flipFlop);
    scheduler.KnumberBlock (*flipFlop);
    ASSERT_TRUE (flipFlop->KsetCurrentValueByKeyBytes (5, 255, 0, 4, true));

    flipFlop->KinitializeProcessControl();
    EXPECT_TRUE (flipFlop->KgetState());
    // The flag set by initialisation calls for this pass, yet a loaded state is not an edge, so
    // nothing goes out.
    EXPECT_TRUE (scheduler.KrunIfRequired (*flipFlop));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReportsOf (*flipFlop));
    EXPECT_FALSE (scheduler.KisOutputPresent (*flipFlop, 0));

    // A state set from outside waits for the next edge too.
    flipFlop->KparameterUpdated (255, 0, KCTLLFLIPF_CComponent::kStateParameter, "0");
    EXPECT_FALSE (flipFlop->KgetState());
    scheduler.KrunPass (*flipFlop);
    EXPECT_FALSE (scheduler.KisOutputPresent (*flipFlop, 0));
}

//==============================================================================
TEST_F (LogicTimingBlockTest, ParameterChangesOutsideTheirChannelsOrIDsChangeNothing)
{
    struct Case
    {
        int objectID;
        int channels;
        juce::uint8 channel;
        juce::uint8 parameter;
        const char* text;
        // Whether the change raises the value-updated flag, which the test reads as accepted.
        bool taken;
    };

    // A parameter of the whole block is accepted on 255 and on the block's own channels, so with
    // two channels 1 is good and 2 is not; a channel parameter needs a channel and is refused on
    // 255.
    const Case cases[] = {
        { timingDelay, 2, 255, 2, "1000", true },
        { timingDelay, 2, 1, 3, "1000", true },  // a module parameter on a channel of the block
        { timingDelay, 2, 0, 0, "1", true },
        { timingDelay, 2, 255, 0, "1", false },  // a channel parameter needs its channel
        { timingDelay, 2, 255, 1, "1", false },
        { timingDelay, 2, 2, 1, "1", false },    // beyond the channels
        { timingDelay, 2, 255, 4, "1", false },  // unknown
        { timingTimer, -1, 255, 1, "1", true },
        { timingTimer, -1, 0, 1, "1", false },   // no inputs: only the module channel
        { timingTimer, -1, 255, 3, "1", false },
        { timingTrigger, 2, 1, 2, "400", true },
        { timingTrigger, 2, 255, 0, "1", false },
        { timingTrigger, 2, 255, 1, "1", false },
        { timingFlicker, 1, 0, 2, "400", true },
        { timingFlicker, 1, 1, 2, "400", false },
        { timingFlicker, 1, 255, 1, "1", false },
        { timingFlipFlop, -1, 2, 4, "1", true }, // its three inputs count as channels
        { timingFlipFlop, -1, 3, 4, "1", false },
        { timingFlipFlop, -1, 255, 0, "1", false },
        { timingFlipFlop, -1, 255, 3, "1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " channel " + juce::String (c.channel) + " parameter " + juce::String (c.parameter));
        auto block = makeRunning<KCTLCompilableComponent> (c.objectID, c.channels);
        ASSERT_NE (nullptr, block);
        // Initialisation leaves the value-updated flag set, which would make a refused change look
        // accepted, so a pass clears it first.
        settle (*block);

        block->KparameterUpdated (c.channel, 0, c.parameter, c.text);
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }
}

TEST_F (LogicTimingBlockTest, ParameterChangesTakeTheirTextsAsTheBlocksRead)
{
    // The times are read as the whole number at the start of the text, past leading spaces: "1400
    // ms" gives 1400, and " -5" gives -5, which is kept negative.
    auto delay = makeRunning<KCTLLDELAY_CComponent> (timingDelay, 2, { { 2, "1400 ms" }, { 3, " -5" } });
    ASSERT_NE (nullptr, delay);
    EXPECT_EQ (1400, delay->KgetOnTime());
    EXPECT_EQ (-5, delay->KgetOffTime());

    delay->KparameterUpdated (1, 0, KCTLLDELAY_CComponent::kInStateParameter, "1");
    delay->KparameterUpdated (1, 0, KCTLLDELAY_CComponent::kOutStateParameter, "true"); // only "1" is true
    EXPECT_TRUE (delay->KgetLastInput (1));
    EXPECT_FALSE (delay->KgetLastOutput (1));

    // A text without a number gives 0.
    auto trigger = makeRunning<KCTLLTRIG__CComponent> (timingTrigger, 1, { { 2, "x" } });
    ASSERT_NE (nullptr, trigger);
    EXPECT_EQ (0, trigger->KgetPulseWidth());

    auto filter = makeRunning<KCTLLFLICK_CComponent> (timingFlicker, 1, { { 2, "30000" } });
    ASSERT_NE (nullptr, filter);
    EXPECT_EQ (30000, filter->KgetFilterDelay());

    auto flipFlop = makeRunning<KCTLLFLIPF_CComponent> (timingFlipFlop, -1, { { 4, "1" } });
    ASSERT_NE (nullptr, flipFlop);
    EXPECT_TRUE (flipFlop->KgetState());
    flipFlop->KparameterUpdated (255, 0, KCTLLFLIPF_CComponent::kStateParameter, "2");
    EXPECT_FALSE (flipFlop->KgetState());
}
