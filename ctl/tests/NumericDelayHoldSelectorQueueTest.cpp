/*
 * Checks the blocks that keep values back or choose between them: delay, holder, queue, input
 * selector and output selector. Each fixture has a helper that runs a pass if the block asks for
 * one, ends the cycle and returns the report lines, so one call stands for one cycle. Ending the
 * cycle matters, because an input still flagged as updated would count as written again. Some
 * tests clear a present flag or change a value in the tables directly, to separate a lost or
 * changed value from a written one.
 */
#include "ctl/tests/KCTLNumericBlockTest.h"

#include "ctl/KCTLNBUFFERCComponent.h"
#include "ctl/KCTLNDELAY_CComponent.h"
#include "ctl/KCTLNINSEL_CComponent.h"
#include "ctl/KCTLNOUTSELCComponent.h"
#include "ctl/KCTLNQUEUE_CComponent.h"

namespace
{
    // Object IDs from which the world makes the blocks.
    constexpr int movingDelay = 800303;
    constexpr int movingHolder = 800311;
    constexpr int movingInputSelector = 800312;
    constexpr int movingOutputSelector = 800313;
    constexpr int movingQueue = 800314;

    using MovingBlockTest = KCTLTest::KNumericBlockTest;

    /** A delay of two channels with 1000 ms, on a clock the test moves. */
    class DelayTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        void SetUp() override
        {
            block = KmakeRunning<KCTLNDELAY_CComponent> (movingDelay, 2);
            ASSERT_NE (nullptr, block);
            // Parameter 2 is the delay in milliseconds. The set is still waiting when a test
            // starts, so the first cycle runs with value updated raised.
            block->KparameterUpdated (255, 0, 2, "1000");
        }

        /** One cycle at the clock's time: the block's pass when it asks for one, then the
            updated flags cleared; the reports of the cycle. */
        juce::StringArray cycle()
        {
            // A delay with pending values asks for a pass in every cycle, also when no input was
            // written.
            scheduler.KrunIfRequired (*block);
            scheduler.KendCycle();
            return scheduler.KtakeReports();
        }

        static juce::String out (int channel, const char* text) { return Kreport ("NDELAY_C", 9, channel, 1, text); }
        static juce::String in (int channel, const char* text) { return Kreport ("NDELAY_C", 9, channel, 0, text); }

        // Declared before the block, so the clock is still there when the block is destroyed.
        KCTLTest::KScopedTestClock clock;
        std::unique_ptr<KCTLNDELAY_CComponent> block;
    };
}

//==============================================================================
TEST_F (DelayTest, AValueLeavesOnTheFirstPassAtOrAfterItsDueTime)
{
    scheduler.KsetInput (*block, 0, 4.0);
    // The value is reported as input at once and is due at 1000. It is queued only once, although
    // it was written and a parameter set was waiting as well.
    EXPECT_EQ (Klines ({ in (0, "4") }), cycle());

    clock.Kadvance (999);
    // At 999 the block asks for a pass because a value is pending, but the pass emits nothing.
    EXPECT_TRUE (block->KisProcessRequired (scheduler.updatedFlags));
    EXPECT_TRUE (cycle().isEmpty());
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    // The input loses its value meanwhile: the pending value leaves all the same.
    scheduler.presentFlags.set ((int) block->KgetInputBuffer (0), 0);
    clock.Kadvance (5);
    // The clock is at 1004: a value that missed its exact time leaves on the next pass.
    EXPECT_EQ (Klines ({ out (0, "4") }), cycle());
    EXPECT_EQ (juce::var (4.0), scheduler.KgetOutput (*block, 0));
    // The queue is empty again, and with it the reason to ask for passes.
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (DelayTest, ValuesLeaveInTheOrderWrittenOnePerChannelAndPass)
{
    scheduler.KsetInput (*block, 0, 1.0);
    scheduler.KsetInput (*block, 1, 10.0);
    cycle();
    clock.Kadvance (100);
    // Written at 100, so due at 1100, behind the 1 of the same channel, due at 1000.
    scheduler.KsetInput (*block, 0, 2.0);
    cycle();

    // Both values of channel 0 are due; one leaves per pass.
    clock.Kadvance (2000);
    // At 2100 all three values are due. The limit of one per pass counts for each channel, so
    // channel 1 does not wait for channel 0.
    EXPECT_EQ (Klines ({ out (0, "1"), out (1, "10") }), cycle());
    EXPECT_EQ (Klines ({ out (0, "2") }), cycle());
    EXPECT_TRUE (cycle().isEmpty());
}

TEST_F (DelayTest, ANewDelayLeavesPendingValuesAndTakesEveryPresentInputOnceMore)
{
    scheduler.KsetInput (*block, 0, 1.0);
    cycle();

    clock.Kadvance (100);
    block->KparameterUpdated (255, 0, 2, "200");
    // The set makes the block take the present input again with the new delay, 100 + 200 = 300.
    // The value is unchanged, so no input is reported.
    EXPECT_TRUE (cycle().isEmpty()); // 1 again, due at 300 from the start

    // The value added after the set leaves first: the first due entry in the order added.
    clock.Kadvance (200);
    // At 300 the newer entry is due, while the older one keeps its time of 1000 and does not block
    // it.
    EXPECT_EQ (Klines ({ out (0, "1") }), cycle());
    clock.Kadvance (699);
    EXPECT_TRUE (cycle().isEmpty());
    clock.Kadvance (1);
    // 300 + 699 + 1 = 1000, the due time the first entry was given under the old delay.
    EXPECT_EQ (Klines ({ out (0, "1") }), cycle());
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (DelayTest, ReleaseDropsPendingValuesAndOtherParameterSetsChangeNothing)
{
    struct Case
    {
        juce::uint8 channel, parameter;
        bool taken;
    };

    // The delay is shared by the channels: it is taken on the block itself or on channel 0 or 1,
    // but not on channel 2, which does not exist.
    const Case cases[] = { { 255, 2, true }, { 1, 2, true }, { 2, 2, false }, { 0, 0, false }, { 255, 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", parameter " + juce::String (c.parameter));
        cycle();
        ASSERT_FALSE (block->KisValueUpdated());

        block->KparameterUpdated (c.channel, 0, c.parameter, "1000");
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }

    scheduler.KsetInput (*block, 0, 3.0);
    cycle();
    block->KreleaseProcessControl();
    // A pending value would make the block ask for a pass, so no request means that the release
    // emptied the queue.
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));

    block->KinitializeProcessControl();
    clock.Kadvance (5000);
    scheduler.KendCycle();
    // The first pass after the initialisation takes the present 3 although it was not written
    // again. With the clock at 5000 it is due at 6000.
    cycle();
    clock.Kadvance (5000);
    // At 10000 that one entry leaves, and the next cycle shows that there is no second.
    EXPECT_EQ (Klines ({ out (0, "3") }), cycle()); // only what the new initialisation took
    EXPECT_TRUE (cycle().isEmpty());
}

//==============================================================================
namespace
{
    /** A holder of two channels in a trigger mode, each channel holding a value. */
    class HolderTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        // Input 0 is the enable input and input c + 1 belongs to channel c, so two channels make
        // three inputs. The run at the end uses up the mode set and the reports of 1.5 and 2.5;
        // the enable input has no value yet, so nothing is released.
        void make (const char* mode)
        {
            block = KmakeRunning<KCTLNBUFFERCComponent> (movingHolder, 2);
            ASSERT_NE (nullptr, block);
            ASSERT_EQ (3, block->KgetNumInputIO());
            block->KparameterUpdated (255, 0, 3, mode);
            scheduler.KsetInput (*block, 1, 1.5);
            scheduler.KsetInput (*block, 2, 2.5);
            run();
        }

        juce::StringArray run()
        {
            scheduler.KrunIfRequired (*block);
            scheduler.KendCycle();
            return scheduler.KtakeReports();
        }

        // The enable input is reported for the block without a channel, the held values and
        // outputs with a channel counted from 0: writing input 1 gives in (0, ...).
        static juce::String enable (const char* text) { return KmoduleReport ("NBUFFERC", 0, text); }
        static juce::String in (int channel, const char* text) { return Kreport ("NBUFFERC", 9, channel, 1, text); }
        static juce::String out (int channel, const char* text) { return Kreport ("NBUFFERC", 9, channel, 2, text); }

        std::unique_ptr<KCTLNBUFFERCComponent> block;
    };
}

TEST_F (HolderTest, OnARisingEdgeEveryWriteOfTrueReleasesTheHeldValues)
{
    make ("0");
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    scheduler.KsetInput (*block, 1, 3.0);
    // The new value replaces the held 1.5 and is reported, but stays inside until the enable input
    // is written.
    EXPECT_EQ (Klines ({ in (0, "3") }), run());
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    scheduler.KsetInput (*block, 0, true);
    // A release covers both channels, not just the one written last.
    EXPECT_EQ (Klines ({ enable ("1"), out (0, "3"), out (1, "2.5") }), run());
    EXPECT_EQ (juce::var (2.5), scheduler.KgetOutput (*block, 1));

    // True again, without a false in between.
    scheduler.KsetInput (*block, 0, true);
    // The enable value did not change, so it is not reported, but the write alone releases again.
    EXPECT_EQ (Klines ({ out (0, "3"), out (1, "2.5") }), run());

    // Enabled but not written: nothing leaves.
    scheduler.KsetInput (*block, 2, 4.0);
    EXPECT_EQ (Klines ({ in (1, "4") }), run());
}

TEST_F (HolderTest, InLevelModeEveryPassReleasesWhileEnabled)
{
    make ("1");
    scheduler.KsetInput (*block, 0, true);
    EXPECT_EQ (Klines ({ enable ("1"), out (0, "1.5"), out (1, "2.5") }), run());

    scheduler.KsetInput (*block, 1, 5.0);
    // Here the write to channel 0 causes the pass, and the enable input, still true, lets both
    // channels out. The new value is taken before the release, so the output is already 5.
    EXPECT_EQ (Klines ({ in (0, "5"), out (0, "5"), out (1, "2.5") }), run());

    scheduler.KsetInput (*block, 0, false);
    EXPECT_EQ (Klines ({ enable ("0") }), run());
}

TEST_F (HolderTest, AnEnableInputWithoutAValueIsFalse)
{
    make ("1");
    scheduler.KsetInput (*block, 0, true);
    run();

    scheduler.presentFlags.set ((int) block->KgetInputBuffer (0), 0);
    scheduler.KsetInput (*block, 1, 6.0);
    // The enable input changes from true to false for the block, so 0 is reported. The new 6 is
    // taken in and not released, and the output keeps 1.5.
    EXPECT_EQ (Klines ({ enable ("0"), in (0, "6") }), run());
    EXPECT_EQ (juce::var (1.5), scheduler.KgetOutput (*block, 0));
}

TEST_F (HolderTest, TheTriggerModeIsLevelOnlyForExactlyOne)
{
    struct Case
    {
        juce::uint8 channel;
        const char* text;
        bool level;
    };

    // The mode is taken on the block itself and on channels 0 to 2, one for each of the three
    // inputs; 3 is beyond them. The text has to be exactly 1: "true" or a leading space gives edge
    // mode.
    const Case cases[] = { { 255, "1", true }, { 0, "1", true }, { 2, "1", true }, { 3, "1", false },
                           { 255, "true", false }, { 255, " 1", false }, { 255, "0", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", text '" + c.text + "'");
        make ("0");
        scheduler.KsetInput (*block, 0, true);
        // Uses up the write of true, which releases in edge mode too. Afterwards the enable input
        // is true but no longer written, the one state in which the two modes differ.
        run();

        // The set forces a pass, in which only level mode releases.
        block->KparameterUpdated (c.channel, 0, 3, c.text);
        EXPECT_EQ (c.level, run().contains (out (0, "1.5")));
    }
}

//==============================================================================
TEST_F (MovingBlockTest, TheQueuePassesOneValuePerPassInArrivalOrderAndOutlivesInitialisation)
{
    auto block = KmakeRunning<KCTLNQUEUE_CComponent> (movingQueue, 3);
    ASSERT_NE (nullptr, block);

    const auto out = [] (const char* text) { return KmoduleReport ("NQUEUE_C", 1, text); };

    for (int channel = 0; channel < 3; ++channel)
        scheduler.KsetInput (*block, channel, channel + 1.0);

    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // All three inputs enter in channel order during one pass, and the first of them leaves in
    // that same pass.
    EXPECT_EQ (Klines ({ Kreport ("NQUEUE_C", 9, 0, 0, "1"), Kreport ("NQUEUE_C", 9, 1, 0, "2"), Kreport ("NQUEUE_C", 9, 2, 0, "3"),
                         out ("1") }),
               scheduler.KtakeReports());
    scheduler.KendCycle();

    // The same value written again is queued (and reported) again.
    scheduler.KsetInput (*block, 1, 2.0);
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // The queue was 2, 3 and became 2, 3, 2; the 2 that leaves is the one from the first pass.
    EXPECT_EQ (Klines ({ Kreport ("NQUEUE_C", 9, 1, 0, "2"), out ("2") }), scheduler.KtakeReports());
    scheduler.KendCycle();

    // A new initialisation keeps what is queued; the block asks for passes until it is empty.
    for (int channel = 0; channel < 3; ++channel)
        scheduler.presentFlags.set ((int) block->KgetInputBuffer (channel), 0);

    block->KinitializeProcessControl();
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Klines ({ out ("3") }), scheduler.KtakeReports());
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Klines ({ out ("2") }), scheduler.KtakeReports());
    EXPECT_EQ (juce::var (2.0), scheduler.KgetOutput (*block, 0));
    // The queue ran empty in the pass before, so the block stops asking.
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
}

//==============================================================================
namespace
{
    /** An input selector of 64 channels, channel c holding 100 + c (counted from 1) but for
        the last. */
    class InputSelectorTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        // Input 0 is the selector, so input c is channel c counted from 1. The pass at the end
        // uses up the writes and their reports, and nothing is selected yet.
        void SetUp() override
        {
            block = KmakeRunning<KCTLNINSEL_CComponent> (movingInputSelector, 64);
            ASSERT_NE (nullptr, block);
            ASSERT_EQ (65, block->KgetNumInputIO());
            // Input 64, channel 64, is the 65th point: it has no buffer, so no value.
            for (int channel = 1; channel < 64; ++channel)
                scheduler.KsetInput (*block, channel, 100.0 + channel);

            scheduler.KrunPass (*block);
            scheduler.KendCycle();
            scheduler.KtakeReports();
        }

        juce::StringArray select (double selector)
        {
            // The selector is written even if its value is the same, so the tests can tell a write
            // from a change of selection.
            scheduler.KsetInput (*block, 0, selector);
            scheduler.KrunIfRequired (*block);
            scheduler.KendCycle();
            return scheduler.KtakeReports();
        }

        static juce::String selection (const char* text) { return KmoduleReport ("NINSEL_C", 0, text); }
        static juce::String out (const char* text) { return KmoduleReport ("NINSEL_C", 2, text); }

        std::unique_ptr<KCTLNINSEL_CComponent> block;
    };
}

TEST_F (InputSelectorTest, PassesTheSelectedChannelWhenTheSelectionChangesOrItIsWritten)
{
    // The selector is cut to a whole number and not rounded: 2.9 selects channel 2, which holds
    // 102.
    EXPECT_EQ (Klines ({ selection ("2"), out ("102") }), select (2.9));

    // 2.1 and 2.7 select the same channel: no change, nothing reported or emitted.
    EXPECT_TRUE (select (2.1).isEmpty());
    EXPECT_TRUE (select (2.7).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));

    // Unless the selected channel is written.
    scheduler.KsetInput (*block, 0, 2.7);
    scheduler.KsetInput (*block, 2, 102.0);
    scheduler.KrunIfRequired (*block);
    // Channel 2 was written with the 102 it already had: the write is enough to emit it, but its
    // input is not reported as changed.
    EXPECT_EQ (Klines ({ out ("102") }), scheduler.KtakeReports());
    scheduler.KendCycle();

    // A write to another channel is reported and emits nothing.
    scheduler.KsetInput (*block, 5, 7.0);
    scheduler.KrunIfRequired (*block);
    // The report counts channels from 0, so input 5 appears as channel 4.
    EXPECT_EQ (Klines ({ Kreport ("NINSEL_C", 9, 4, 1, "7") }), scheduler.KtakeReports());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
}

TEST_F (InputSelectorTest, ASelectionOfNothingEmitsNothingAndLeavesValueUpdatedAsItWas)
{
    struct Case
    {
        double selector;
        const char* selection;
    };

    // 0 selects nothing and 65 is beyond the 64 channels. -0.5 is cut to 0, while -1 wraps to the
    // largest unsigned 32-bit number, 4294967295, and so is beyond the channels as well.
    const Case cases[] = { { 0.0, "0" }, { 65.0, "65" }, { -0.5, "0" }, { -1.0, "4294967295" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selector);
        // A valid selection first: it puts 103 on the output, which has to survive the case, and
        // its pass lowers the value updated left by the case before.
        select (3.0);
        ASSERT_FALSE (block->KisValueUpdated());

        // Set by a parameter set, value updated stays set: the block keeps asking for passes.
        block->KparameterUpdated (255, 0, 0, {});
        EXPECT_EQ (Klines ({ selection (c.selection) }), select (c.selector));
        EXPECT_EQ (juce::var (103.0), scheduler.KgetOutput (*block, 0));
        // No input was written since the last cycle, so the request comes from value updated
        // alone, and this pass does not lower it either.
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_TRUE (block->KisValueUpdated());
    }

    // The selected channel without a value, or the selector without one: nothing either.
    select (4.0);
    block->KparameterUpdated (255, 0, 0, {});
    scheduler.presentFlags.set ((int) block->KgetInputBuffer (4), 0);
    scheduler.KrunPass (*block);
    // The selection 4 is valid, but a pass that finds no value there does not count as done and
    // leaves value updated set.
    EXPECT_TRUE (block->KisValueUpdated());

    scheduler.presentFlags.set ((int) block->KgetInputBuffer (0), 0);
    scheduler.KsetInput (*block, 1, 1.0);
    scheduler.KrunPass (*block);
    EXPECT_TRUE (block->KisValueUpdated());
    // Still the value of channel 4 from the last pass that emitted, although input 1 was written
    // since.
    EXPECT_EQ (juce::var (104.0), scheduler.KgetOutput (*block, 0));
}

TEST_F (MovingBlockTest, TheOutputSelectorRoutesItsInputToTheSelectedOutputOnly)
{
    auto block = KmakeRunning<KCTLNOUTSELCComponent> (movingOutputSelector, 4);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (4, block->KgetNumOutputIO());

    scheduler.KsetInput (*block, 0, 3.0);
    scheduler.KsetInput (*block, 1, 8.0);
    scheduler.KrunIfRequired (*block);
    // Input 0 selects and input 1 is the value. The selection 3 counts from 1 and the reported
    // channel from 0, so the value goes to channel 2.
    EXPECT_EQ (Klines ({ KmoduleReport ("NOUTSELC", 0, "3"), KmoduleReport ("NOUTSELC", 1, "8"), Kreport ("NOUTSELC", 9, 2, 2, "8") }),
               scheduler.KtakeReports());
    scheduler.KendCycle();

    // A new selection takes the present input; the output left keeps its value.
    scheduler.KsetInput (*block, 0, 1.0);
    *scheduler.values[(int) block->KgetInputBuffer (1)] = 9.0;
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (Klines ({ KmoduleReport ("NOUTSELC", 0, "1"), KmoduleReport ("NOUTSELC", 1, "9"), Kreport ("NOUTSELC", 9, 0, 2, "9") }),
               scheduler.KtakeReports());
    EXPECT_EQ (juce::var (9.0), scheduler.KgetOutput (*block, 0));
    EXPECT_EQ (juce::var (8.0), scheduler.KgetOutput (*block, 2));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 1));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 3));
    scheduler.KendCycle();

    // The same selection: only a written input is routed.
    *scheduler.values[(int) block->KgetInputBuffer (1)] = 10.0;
    scheduler.KrunPass (*block);
    // The changed value is reported, but with neither a write nor a new selection output 0 keeps
    // its 9.
    EXPECT_EQ (Klines ({ KmoduleReport ("NOUTSELC", 1, "10") }), scheduler.KtakeReports());
    EXPECT_EQ (juce::var (9.0), scheduler.KgetOutput (*block, 0));

    // Beyond the outputs nothing is routed, and value updated is left set.
    block->KparameterUpdated (255, 0, 0, {});
    // One beyond the four outputs; the selection is still reported.
    scheduler.KsetInput (*block, 0, 5.0);
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (Klines ({ KmoduleReport ("NOUTSELC", 0, "5") }), scheduler.KtakeReports());
    EXPECT_TRUE (block->KisValueUpdated());
}
