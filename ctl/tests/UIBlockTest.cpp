/*
 * Runs the button, momentary button, slider and radio button blocks pass by pass and checks what
 * each pass reports, writes and leaves flagged. The fixture makes a block, settles it with one
 * pass whose reports are thrown away, and then either plays a table of UIStep entries through
 * runSteps or works the scheduler directly. Inputs arrive through the scheduler and user actions
 * through KparameterUpdated, and both take effect on the output at a later pass. Reports are taken
 * and the cycle ended between steps, so that each expectation covers one pass only.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLUIBTN__CComponent.h"
#include "ctl/KCTLUIMBTN_CComponent.h"
#include "ctl/KCTLUIRBTN_CComponent.h"
#include "ctl/KCTLUISLID_CComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{
    // The object ID picks the concrete block. A table can therefore ask makeSettled for a base
    // type and still get a slider or a radio button.
    constexpr int uiButton = 800700;
    constexpr int uiSlider = 800701;
    constexpr int uiMomentary = 800702;
    constexpr int uiRadio = 800703;

    /** One forced pass: the input set before it (present and updated) when there is one,
        the reports it must make without the block's "/CTL/<name>/12/" prefix, and the output
        after it: its value and whether the pass wrote it (void: never written). */
    struct UIStep
    {
        // With no value here the pass sees an input that is not updated. Setting the same value
        // again still counts as an update, so a repeated value and nullopt are different steps.
        std::optional<juce::var> input;
        juce::StringArray reports;
        juce::var output;
        bool written;
    };

    class UIBlockTest : public ::testing::Test
    {
    protected:
        /** A block of the type, numbered, initialised, given the module parameters and then
            passed once, so that value updated is clear. */
        template <typename Block>
        std::unique_ptr<Block> makeSettled (int objectID, std::vector<std::pair<juce::uint8, const char*>> parameters = {})
        {
            // May be null. The steps below are then skipped and null is returned, so every caller
            // asserts on the result before using it.
            auto block = world.KmakeBlock<Block> (objectID);
            if (block != nullptr)
            {
                scheduler.KnumberBlock (*block);
                block->KinitializeProcessControl();
                // Channel 255 addresses the block itself. The texts are applied in the order given
                // and after the initialisation, so they replace whatever it set up.
                for (const auto& [parameter, text] : parameters)
                    block->KparameterUpdated (255, 0, parameter, text);

                // This pass uses up the changes made above and may already write the output. Its
                // reports are taken and its cycle ended so that none of it shows in the first pass
                // a test checks.
                scheduler.KrunPass (*block);
                scheduler.KtakeReports();
                scheduler.KendCycle();
            }
            return block;
        }

        // Plays the steps in order on one block without resetting it, so each step starts from the
        // state the step before left behind. The first one starts from whatever the caller set up.
        void runSteps (KCTLCompilableComponent& block, const std::vector<UIStep>& steps)
        {
            for (size_t i = 0; i < steps.size(); ++i)
            {
                // Names the failing step by its index, since all steps share the same expectation
                // lines.
                SCOPED_TRACE ("pass " + std::to_string (i));
                const auto& step = steps[i];
                if (step.input.has_value())
                    scheduler.KsetInput (block, 0, *step.input);

                // A forced pass runs even when nothing is flagged, which lets a step check that an
                // idle pass stays silent.
                scheduler.KrunPass (block);
                // StringArray equality looks at the order too, so the tables also fix the order in
                // which a block makes its reports.
                EXPECT_EQ (step.reports, scheduler.KtakeReportsOf (block));
                EXPECT_EQ (step.output, scheduler.KgetOutput (block, 0));
                EXPECT_EQ (step.written, scheduler.KisOutputUpdated (block, 0));
                // A pass has to use up the block's value updated flag, whether or not it had
                // anything to emit.
                EXPECT_FALSE (block.KisValueUpdated());
                // Ends the cycle only after the checks, because it clears the output's updated
                // flag. Without it a step expecting written to be false would still see the write
                // of an earlier step.
                scheduler.KendCycle();
            }
        }

        // The blocks are locals of the test bodies, so they are destroyed before the scheduler and
        // this world.
        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
    };
}

//==============================================================================
TEST_F (UIBlockTest, ButtonPassesItsInputOrOnlyShowsIt)
{
    struct Case
    {
        const char* name;
        // The text for parameter 4: "0" sends the input on to the output, "1" lets it move only
        // the button's state.
        const char* passThrough;
        std::vector<UIStep> steps;
    };

    // In the reports 9/255/0/0 is the input, 9/255/0/1 the output and 9/255/0/3 the button's
    // state. With "0", the first true reaches all three; the second writes the output again but
    // leaves out 9/255/0/1 because its value is the same. With "1", an input pass changes the
    // state alone, and the output takes that state at the next pass without an input.
    const Case cases[] = {
        { "pass-through", "0",
          {
              { true, { "9/255/0/0=1", "9/255/0/1=1", "9/255/0/3=1" }, true, true },
              { true, { "9/255/0/0=1", "9/255/0/3=1" }, true, true }, // emitted again, no Out
              { std::nullopt, {}, true, false },                      // the output holds the state
              { false, { "9/255/0/0=0", "9/255/0/1=0", "9/255/0/3=0" }, false, true },
          } },
        { "UI only", "1",
          {
              // The settling pass has put the button's state (false) on the output.
              { true, { "9/255/0/0=1", "9/255/0/3=1" }, false, false },
              { std::nullopt, { "9/255/0/1=1" }, true, true },
              { std::nullopt, {}, true, true }, // the state on every pass without an input
              { false, { "9/255/0/0=0", "9/255/0/3=0" }, true, false },
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto button = makeSettled<KCTLUIBTN__CComponent> (uiButton, { { 4, c.passThrough } });
        ASSERT_NE (nullptr, button);
        runSteps (*button, c.steps);
    }
}

// A press from the user interface changes the state at once and flags the block; the output waits
// for the pass that the flag makes necessary.
TEST_F (UIBlockTest, ButtonPressedThroughItsCurrentStateReachesTheOutputOnTheNextPass)
{
    auto button = makeSettled<KCTLUIBTN__CComponent> (uiButton);
    ASSERT_NE (nullptr, button);
    EXPECT_FALSE (scheduler.KisOutputPresent (*button, 0)); // nothing to show after initialisation
    // KrunIfRequired tells whether a pass was run. The settling pass cleared the flag and no input
    // is updated, so there is nothing to run for.
    EXPECT_FALSE (scheduler.KrunIfRequired (*button));

    button->KparameterUpdated (255, 0, KCTLUIBTN__CComponent::kCurrentStateParameter, "1");
    EXPECT_TRUE (button->KgetCurrentState());
    EXPECT_TRUE (scheduler.KrunIfRequired (*button));
    // Only the output is reported. The state came in as a parameter change, and the pass does not
    // send it back.
    EXPECT_EQ (juce::StringArray ("9/255/0/1=1"), scheduler.KtakeReportsOf (*button));
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*button, 0));
}

TEST_F (UIBlockTest, ButtonStartsFromItsStoredValues)
{
    auto button = world.KmakeBlock<KCTLUIBTN__CComponent> (uiButton);
    ASSERT_NE (nullptr, button);
    scheduler.KnumberBlock (*button);
    // The key bytes follow the report paths: 9, 255, 0, 3 is the state reported as 9/255/0/3. The
    // two settings below use a leading 0 instead. All three must be stored before the
    // initialisation, which reads them.
    ASSERT_TRUE (button->KsetCurrentValueByKeyBytes (9, 255, 0, 3, true));
    ASSERT_TRUE (button->KsetCurrentValueByKeyBytes (0, 255, 0, 2, 1));
    ASSERT_TRUE (button->KsetCurrentValueByKeyBytes (0, 255, 0, 4, true));

    button->KinitializeProcessControl();
    EXPECT_TRUE (button->KgetCurrentState());
    EXPECT_EQ (1, button->KgetButtonType());
    EXPECT_TRUE (button->KisUIOnly());

    // The initialisation leaves a pass due, and with no input that pass brings the restored state
    // to the output.
    EXPECT_TRUE (scheduler.KrunIfRequired (*button));
    EXPECT_EQ (juce::StringArray ("9/255/0/1=1"), scheduler.KtakeReportsOf (*button));
}

//==============================================================================
TEST_F (UIBlockTest, MomentaryButtonEmitsOnlyAStateThatDiffersAtThePass)
{
    auto button = makeSettled<KCTLUIMBTN_CComponent> (uiMomentary);
    ASSERT_NE (nullptr, button);
    EXPECT_FALSE (scheduler.KisOutputPresent (*button, 0));

    // Pressed and released before a pass: nothing.
    button->KparameterUpdated (255, 0, KCTLUIMBTN_CComponent::kCurrentStateParameter, "1");
    // Puts the state back to what it was, but the flag raised by the change stays set. That is why
    // a pass is still due below although it emits nothing.
    button->KparameterUpdated (255, 0, KCTLUIMBTN_CComponent::kCurrentStateParameter, "0");
    EXPECT_TRUE (scheduler.KrunIfRequired (*button));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReportsOf (*button));
    EXPECT_FALSE (scheduler.KisOutputPresent (*button, 0));

    button->KparameterUpdated (255, 0, KCTLUIMBTN_CComponent::kCurrentStateParameter, "1");
    // This block reports its output as 9/255/0/0, where the button uses 9/255/0/1. The second step
    // shows that an unchanged state is not written again, unlike the UI only button, which writes
    // on every pass without an input.
    runSteps (*button, {
        { std::nullopt, { "9/255/0/0=1" }, true, true },
        { std::nullopt, {}, true, false },
    });

    button->KparameterUpdated (255, 0, KCTLUIMBTN_CComponent::kCurrentStateParameter, "0");
    runSteps (*button, { { std::nullopt, { "9/255/0/0=0" }, false, true } });
}

//==============================================================================
TEST_F (UIBlockTest, PositionsAreThousandthsOfTheRangeComparedInOrder)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    struct Case
    {
        double value, start, end;
        int position;
    };

    // The rows fit this order: a value not above the start gives 0, then a value not below the end
    // gives 1000, and only then is the fraction taken. So 2.5 in 0..10 is 2.5 / 10 * 1000 = 250. A
    // NaN start fails the first comparison and gives 0, a NaN end fails the second and gives 1000,
    // and 20 in 10..0 passes the first and stops at the second.
    const Case cases[] = {
        { 2.5, 0, 10, 250 },   { 20, 0, 10, 1000 },     { -1, 0, 10, 0 },       { 10, 0, 10, 1000 },
        { 2.9999, 0, 10, 299 }, // truncated, not rounded
        { -5, -10, 10, 250 },  { 0, 0, 0, 0 },          { 1, 0, 0, 1000 },
        // A reversed range gives only the ends.
        { 0, 10, 0, 0 },       { 5, 10, 0, 0 },         { 10, 10, 0, 0 },       { 20, 10, 0, 1000 },
        { nan, 0, 10, 0 },     { infinity, 0, 10, 1000 }, { 5, nan, 10, 0 },    { 5, 0, nan, 1000 },
        // An infinite bound gives no position between the ends.
        { 5, -infinity, 10, 0 }, { 5, -infinity, infinity, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.value) + " in " + std::to_string (c.start) + ".." + std::to_string (c.end));
        EXPECT_EQ (c.position, KCTLUIRangeComponent::KgetPosition (c.value, c.start, c.end));
    }

    // The way back does interpolate a reversed range: 250 on 10..0 is 10 + (0 - 10) * 0.25 = 7.5,
    // although KgetPosition would give only 0 or 1000 there.
    EXPECT_EQ (5.0, KCTLUIRangeComponent::KgetValueAt (500, 0, 10));
    EXPECT_EQ (7.5, KCTLUIRangeComponent::KgetValueAt (250, 10, 0));
    EXPECT_EQ (-10.0, KCTLUIRangeComponent::KgetValueAt (0, -10, 10));
}

// An input moves the slider's position and goes to the output in the same pass; a position set by
// the user goes to the output as the value it stands for.
TEST_F (UIBlockTest, SliderMovesToTheInputsPositionAndEmitsThePositionsValue)
{
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        std::vector<UIStep> steps;
    };

    // 9/255/0/4 is the position. The position stops at the ends of the range but the output does
    // not: 20 on 0..10 gives position 1000 and still goes out as 20.
    const Case cases[] = {
        { "range 0 to 10", "0", "10",
          {
              { 2.5, { "9/255/0/0=2.5", "9/255/0/1=2.5", "9/255/0/4=250" }, 2.5, true },
              { 20.0, { "9/255/0/0=20", "9/255/0/1=20", "9/255/0/4=1000" }, 20.0, true },
              { -1.0, { "9/255/0/0=-1", "9/255/0/1=-1", "9/255/0/4=0" }, -1.0, true },
              // Reported on every pass with an updated input, changed or not.
              { -1.0, { "9/255/0/0=-1", "9/255/0/1=-1", "9/255/0/4=0" }, -1.0, true },
          } },
        { "range 10 to 0", "10", "0",
          {
              { 2.5, { "9/255/0/0=2.5", "9/255/0/1=2.5", "9/255/0/4=0" }, 2.5, true },
              { 10.0, { "9/255/0/0=10", "9/255/0/1=10", "9/255/0/4=0" }, 10.0, true },
              { 11.0, { "9/255/0/0=11", "9/255/0/1=11", "9/255/0/4=1000" }, 11.0, true },
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slider = makeSettled<KCTLUISLID_CComponent> (uiSlider, { { 2, c.start }, { 3, c.end } });
        ASSERT_NE (nullptr, slider);
        runSteps (*slider, c.steps);
    }

    // Moved by the user to 500 on the range 0 to 10: the output takes 5.0.
    auto slider = makeSettled<KCTLUISLID_CComponent> (uiSlider, { { 2, "0" }, { 3, "10" } });
    ASSERT_NE (nullptr, slider);
    // The text is a position in thousandths, not a value: 0 + 10 * 500 / 1000 = 5.
    slider->KparameterUpdated (255, 0, KCTLUIRangeComponent::kCurrentValueParameter, "500");
    runSteps (*slider, {
        { std::nullopt, { "9/255/0/1=5" }, 5.0, true },
        { std::nullopt, {}, 5.0, false }, // already there
    });
    EXPECT_EQ (5.0, slider->KgetLastOutput());
}

// Both blocks share the range base and are settled at position 500. What differs is whether a pass
// with no updated input emits the position's value again.
TEST_F (UIBlockTest, SliderAndRadioButtonDifferOnlyInWhenTheyFollowTheirPosition)
{
    struct Case
    {
        int objectID;
        const char* passThrough;
        bool parameterChanged;
        bool emits;
    };

    // In pass-through mode neither block emits, since the output already stands at 5. In UI only
    // mode the slider emits on each such pass, while the radio button does so only when a
    // parameter change has flagged it.
    const Case cases[] = {
        { uiSlider, "0", false, false }, { uiSlider, "0", true, false },
        { uiSlider, "1", false, true },  { uiSlider, "1", true, true },
        { uiRadio, "0", false, false },  { uiRadio, "0", true, false },
        { uiRadio, "1", false, false },  { uiRadio, "1", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + (c.passThrough[0] == '1' ? " UI only" : " pass-through")
                      + (c.parameterChanged ? " after a change" : ""));
        auto block = makeSettled<KCTLUIRangeComponent> (c.objectID, { { 2, "0" }, { 3, "10" }, { 4, "500" }, { 5, c.passThrough } });
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (5.0, block->KgetLastOutput()); // the settling pass moved the output to 500
        EXPECT_EQ (500, block->KgetCurrentValue());

        // Writes the start value the block already has. The range stays 0 to 10, so what makes the
        // radio button emit is the flag and not a new value.
        if (c.parameterChanged)
            block->KparameterUpdated (255, 0, KCTLUIRangeComponent::kRangeStartParameter, "0");

        scheduler.KrunPass (*block);
        EXPECT_EQ (c.emits ? juce::StringArray ("9/255/0/1=5") : juce::StringArray(), scheduler.KtakeReportsOf (*block));
        EXPECT_EQ (c.emits, scheduler.KisOutputUpdated (*block, 0));
        scheduler.KendCycle();
    }
}

// The block made here is the radio button, and its range, position and last input are all stored
// before the initialisation reads them.
TEST_F (UIBlockTest, SliderStartsFromItsStoredValues)
{
    auto radio = world.KmakeBlock<KCTLUIRBTN_CComponent> (uiRadio);
    ASSERT_NE (nullptr, radio);
    scheduler.KnumberBlock (*radio);
    ASSERT_TRUE (radio->KsetCurrentValueByKeyBytes (0, 255, 0, 2, -1.0));
    ASSERT_TRUE (radio->KsetCurrentValueByKeyBytes (0, 255, 0, 3, 1.0));
    ASSERT_TRUE (radio->KsetCurrentValueByKeyBytes (9, 255, 0, 4, 750));
    // The stored input lies inside the range but must not drive the output; the stored position
    // does.
    ASSERT_TRUE (radio->KsetCurrentValueByKeyBytes (9, 255, 0, 0, 0.25));

    radio->KinitializeProcessControl();
    EXPECT_EQ (0.25, radio->KgetLastInput());
    EXPECT_EQ (750, radio->KgetCurrentValue());

    // The initialisation's pass puts the output at the position's value.
    EXPECT_TRUE (scheduler.KrunIfRequired (*radio));
    // Position 750 on -1..1 is -1 + 2 * 0.75 = 0.5. The restored input is not new, so it is not
    // reported.
    EXPECT_EQ (juce::StringArray ("9/255/0/1=0.5"), scheduler.KtakeReportsOf (*radio));
    EXPECT_EQ (juce::var (0.5), scheduler.KgetOutput (*radio, 0));
}

//==============================================================================
TEST_F (UIBlockTest, ParameterChangesOnAChannelOrOfUnknownIDsChangeNothing)
{
    struct Case
    {
        int objectID;
        juce::uint8 channel;
        juce::uint8 parameter;
        bool taken;
    };

    const Case cases[] = {
        { uiButton, 255, 3, true },    { uiButton, 255, 2, true },    { uiButton, 0, 3, false },
        { uiButton, 255, 5, false },   { uiMomentary, 255, 1, true }, { uiMomentary, 0, 1, false },
        { uiMomentary, 255, 2, false }, { uiSlider, 255, 4, true },   { uiSlider, 255, 5, true },
        { uiSlider, 0, 4, false },     { uiSlider, 255, 6, false },   { uiRadio, 255, 3, true },
        { uiRadio, 0, 4, false },      { uiRadio, 255, 255, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " channel " + juce::String (c.channel) + " parameter " + juce::String (c.parameter));
        // Made through the common base type, so that one loop covers all four kinds of block.
        auto block = makeSettled<KCTLCompilableComponent> (c.objectID);
        ASSERT_NE (nullptr, block);

        block->KparameterUpdated (c.channel, 0, c.parameter, "1");
        // The settling pass left the flag clear, so a set flag can come only from the change just
        // made.
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }

    // What a refused change would have set stays as it was.
    auto button = makeSettled<KCTLUIBTN__CComponent> (uiButton);
    ASSERT_NE (nullptr, button);
    button->KparameterUpdated (0, 0, KCTLUIBTN__CComponent::kCurrentStateParameter, "1");
    EXPECT_FALSE (button->KgetCurrentState());

    auto slider = makeSettled<KCTLUISLID_CComponent> (uiSlider);
    ASSERT_NE (nullptr, slider);
    slider->KparameterUpdated (0, 0, KCTLUIRangeComponent::kCurrentValueParameter, "500");
    EXPECT_EQ (0, slider->KgetCurrentValue());
}
