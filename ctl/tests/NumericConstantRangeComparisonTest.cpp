/*
 * Drives the constant, range convertor and if statement blocks through the fixture's scheduler and
 * compares their outputs and report lines. A test writes inputs, runs a pass when the block asks
 * for one or forces it, and ends the cycle to clear the updated flags. Taking the reports empties
 * them, so each comparison sees just the lines since the last take. The tables of channels and
 * parameters watch value updated: a set that is taken raises it and a pass lowers it, which is why
 * a pass comes before each case.
 */
#include "ctl/tests/KCTLNumericBlockTest.h"

#include "ctl/KCTLNCONST_CComponent.h"
#include "ctl/KCTLNIF____CComponent.h"
#include "ctl/KCTLNRCONV_CComponent.h"
#include "ctl/KCTLValues.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Object IDs from which the world makes the three kinds of block.
    constexpr int compareConstant = 800300;
    constexpr int compareRange = 800301;
    constexpr int compareIf = 800302;

    using ConstantTest = KCTLTest::KNumericBlockTest;
}

//==============================================================================
TEST_F (ConstantTest, EmitsEveryConstantAfterInitialisationOrASetAndLaterOnlyLostOnes)
{
    // The constants are stored under their keys before initialisation, the second key byte being
    // the channel, so the first pass has to emit stored values and not ones set by parameter.
    auto block = world.KmakeBlock<KCTLNCONST_CComponent> (compareConstant, 2);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (2, block->KgetNumOutputIO());
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 0, 0, 0, 1.5));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 1, 0, 0, -2.0));
    scheduler.KnumberBlock (*block);
    block->KinitializeProcessControl();

    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (juce::var (1.5), scheduler.KgetOutput (*block, 0));
    EXPECT_EQ (juce::var (-2.0), scheduler.KgetOutput (*block, 1));
    EXPECT_EQ (Klines ({ Kreport ("NCONST_C", 9, 0, 0, "1.5"), Kreport ("NCONST_C", 9, 1, 0, "-2") }), scheduler.KtakeReports());
    scheduler.KendCycle();

    // Nothing changed: no pass asked for, and a forced one emits nothing.
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    // KrunPass runs the block although it did not ask, which shows that the pass itself holds back
    // unchanged constants.
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

    // A set of channel 1 emits both outputs again.
    block->KparameterUpdated (1, 0, 0, "7");
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ (Klines ({ Kreport ("NCONST_C", 9, 0, 0, "1.5"), Kreport ("NCONST_C", 9, 1, 0, "7") }), scheduler.KtakeReports());
    scheduler.KendCycle();

    // An output that lost its value gets it back on its own.
    scheduler.presentFlags.set ((int) block->KgetOutputBuffer (1), 0);
    // Channel 0 still has its value, so the pass emits channel 1 alone.
    scheduler.KrunPass (*block);
    EXPECT_EQ (Klines ({ Kreport ("NCONST_C", 9, 1, 0, "7") }), scheduler.KtakeReports());
}

TEST_F (ConstantTest, TakesOnlyItsConstantOfAnOutputChannel)
{
    struct Case
    {
        juce::uint8 channel, parameter;
        bool taken;
    };

    // With two outputs, channels 0 and 1 are taken and 2 is one too many. The constant belongs to
    // a channel, so 255, the block itself, is refused too.
    const Case cases[] = { { 0, 0, true }, { 1, 0, true }, { 2, 0, false }, { 255, 0, false }, { 0, 1, false } };

    auto block = KmakeRunning<KCTLNCONST_CComponent> (compareConstant, 2);
    ASSERT_NE (nullptr, block);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", parameter " + juce::String (c.parameter));
        // Lowers value updated left by the previous case; otherwise a refused set would look
        // taken.
        scheduler.KrunPass (*block);
        scheduler.KtakeReports();
        ASSERT_FALSE (block->KisValueUpdated());

        block->KparameterUpdated (c.channel, 0, c.parameter, "3.25");
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }
}

//==============================================================================
namespace
{
    /** A range convertor of two channels with the given ranges, run once so that value
        updated is clear. */
    class RangeTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        // Sets input low, input high, output low and output high as parameters 2 to 5 on the block
        // itself. The pass at the end uses up these sets, so a later request for a pass comes from
        // what the test does.
        void make (const char* inputLow, const char* inputHigh, const char* outputLow, const char* outputHigh)
        {
            block = KmakeRunning<KCTLNRCONV_CComponent> (compareRange, 2);
            ASSERT_NE (nullptr, block);
            block->KparameterUpdated (255, 0, 2, inputLow);
            block->KparameterUpdated (255, 0, 3, inputHigh);
            block->KparameterUpdated (255, 0, 4, outputLow);
            block->KparameterUpdated (255, 0, 5, outputHigh);
            scheduler.KrunPass (*block);
            scheduler.KtakeReports();
        }

        /** Writes channel 0 and runs the block; the output of channel 0. */
        double convert (double value)
        {
            // Writing marks the input as updated, which is what makes the block ask for a pass and
            // compute the channel. Ending the cycle clears the flags but keeps the values, so the
            // output can still be read afterwards.
            scheduler.KsetInput (*block, 0, value);
            scheduler.KrunIfRequired (*block);
            scheduler.KendCycle();
            scheduler.KtakeReports();
            return (double) scheduler.KgetOutput (*block, 0);
        }

        std::unique_ptr<KCTLNRCONV_CComponent> block;
    };
}

TEST_F (RangeTest, MapsLinearlyBetweenTheRangesAndHoldsTheEnds)
{
    struct Case
    {
        // In the order make() takes them: input low, input high, output low, output high.
        const char* ranges[4];
        double input, output;
    };

    // Inside the range the output is output low + (input - input low) * output span / input span:
    // 100 + 5 * 100 / 10 = 150, and for the falling range 1 + 2.5 * -1 / 10 = 0.75. The low end
    // has to win over the high end: with the reversed input range 10 to 0, the input 5 is below
    // the low value and above the high one, and 100 is expected.
    const Case cases[] = {
        { { "0", "10", "100", "200" }, 5.0, 150.0 },
        { { "0", "10", "100", "200" }, -1.0, 100.0 },
        { { "0", "10", "100", "200" }, 0.0, 100.0 },
        { { "0", "10", "100", "200" }, 10.0, 200.0 },
        { { "0", "10", "100", "200" }, 12.0, 200.0 },
        // A falling output range.
        { { "0", "10", "1", "0" }, 2.5, 0.75 },
        // An empty input range divides by nothing: its ends only.
        { { "5", "5", "100", "200" }, 5.0, 100.0 },
        { { "5", "5", "100", "200" }, 4.0, 100.0 },
        { { "5", "5", "100", "200" }, 5.001, 200.0 },
        // A reversed input range: every value is an end, the low one up to the input low value.
        { { "10", "0", "100", "200" }, 5.0, 100.0 },
        { { "10", "0", "100", "200" }, 10.0, 100.0 },
        { { "10", "0", "100", "200" }, 11.0, 200.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.ranges[0]) + ".." + c.ranges[1] + " to " + c.ranges[2] + ".." + c.ranges[3] + ": "
                      + juce::String (c.input));
        make (c.ranges[0], c.ranges[1], c.ranges[2], c.ranges[3]);
        // Compared exactly, without a tolerance, so a reordered formula that rounds differently
        // can fail here.
        EXPECT_EQ (c.output, convert (c.input));
    }

    make ("0", "10", "100", "200");
    // NaN compares false with both ends, so it is not held at either and comes out as NaN. It is
    // not equal to itself either, hence isnan.
    EXPECT_TRUE (std::isnan (convert (std::numeric_limits<double>::quiet_NaN())));
}

TEST_F (RangeTest, EmitsAChannelOnlyWhenItsInputIsWrittenOrAParameterWasSet)
{
    // The reports that follow use parameter 0 for a channel's input and 1 for its output.
    make ("0", "10", "100", "200");

    scheduler.KsetInput (*block, 0, 5.0);
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (Klines ({ Kreport ("NRCONV_C", 9, 0, 0, "5"), Kreport ("NRCONV_C", 9, 0, 1, "150") }), scheduler.KtakeReports());
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 1)); // channel 1 has no value yet
    scheduler.KendCycle();

    // A changed value that is not marked written is only reported.
    *scheduler.values[(int) block->KgetInputBuffer (0)] = 6.0;
    // The input is reported because 6 differs from the remembered 5, but without the updated flag
    // the output stays at 150.
    scheduler.KrunPass (*block);
    EXPECT_EQ (Klines ({ Kreport ("NRCONV_C", 9, 0, 0, "6") }), scheduler.KtakeReports());
    EXPECT_EQ (juce::var (150.0), scheduler.KgetOutput (*block, 0));

    // A new range recomputes every channel that has a value.
    scheduler.KsetInput (*block, 1, 10.0);
    scheduler.KendCycle();
    scheduler.KtakeReports();
    block->KparameterUpdated (255, 0, 5, "300");
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // Channel 0 now holds 6: 100 + 6 * 200 / 10 = 220. Its input was reported before and is not
    // repeated, while the 10 of channel 1 is new to the block and comes with its output, 300.
    EXPECT_EQ (Klines ({ Kreport ("NRCONV_C", 9, 0, 1, "220"), Kreport ("NRCONV_C", 9, 1, 0, "10"), Kreport ("NRCONV_C", 9, 1, 1, "300") }),
               scheduler.KtakeReports());
}

TEST_F (RangeTest, TakesChannelValuesOnlyWithAChannelAndRangesWithAny)
{
    struct Case
    {
        juce::uint8 channel, parameter;
        bool taken;
    };

    // Parameters 0 and 1 are values of one channel and need channel 0 or 1. The ranges, 2 to 5,
    // are shared by the channels and are taken from the block itself, 255, or from an existing
    // channel. Channel 2 and parameter 6 do not exist.
    const Case cases[] = {
        { 0, 0, true }, { 1, 1, true }, { 255, 0, false }, { 255, 1, false }, { 2, 0, false },
        { 255, 2, true }, { 1, 3, true }, { 2, 4, false }, { 255, 5, true }, { 255, 6, false },
    };

    make ("0", "10", "100", "200");

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", parameter " + juce::String (c.parameter));
        scheduler.KrunPass (*block);
        ASSERT_FALSE (block->KisValueUpdated());

        block->KparameterUpdated (c.channel, 0, c.parameter, "0");
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }
}

TEST_F (RangeTest, ARememberedInputSetByParameterDecidesWhetherTheNextValueIsReported)
{
    make ("0", "10", "100", "200");
    // The set makes 4 the remembered input, so writing 4 afterwards is no change and goes
    // unreported. The output is still computed: 100 + 4 * 100 / 10 = 140.
    block->KparameterUpdated (0, 0, 0, "4");

    scheduler.KsetInput (*block, 0, 4.0);
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (Klines ({ Kreport ("NRCONV_C", 9, 0, 1, "140") }), scheduler.KtakeReports());
}

//==============================================================================
namespace
{
    /** An if statement with one condition per entry, each an operator and a constant. */
    class IfTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        // The operators, as the cases below show them: 0 equal, 1 not equal, 2 greater, 3 greater
        // or equal, 4 less; 5 holds for equal values.
        struct Condition
        {
            int comparison;
            const char* constant;
        };

        void make (std::initializer_list<Condition> conditions)
        {
            block = KmakeRunning<KCTLNIF____CComponent> (compareIf, (int) conditions.size());
            ASSERT_NE (nullptr, block);
            // Output 0 carries the number of the condition that holds and each condition has a
            // logic output after it, hence one more than the conditions.
            ASSERT_EQ ((int) conditions.size() + 1, block->KgetNumOutputIO());

            juce::uint8 channel = 0;
            for (const auto& condition : conditions)
            {
                block->KparameterUpdated (channel, 0, 3, juce::String (condition.comparison));
                // The channel moves on only in this second call, so operator and constant of one
                // condition land on the same channel.
                block->KparameterUpdated (channel++, 0, 4, condition.constant);
            }
        }

        /** Writes the input and runs the block; the condition number and the logic outputs. */
        std::pair<double, std::vector<bool>> test (double value)
        {
            // The input is written each time, so the block asks for a pass even when the value is
            // the same as before.
            scheduler.KsetInput (*block, 0, value);
            scheduler.KrunIfRequired (*block);
            scheduler.KendCycle();

            std::vector<bool> states;
            // Starts at 1 because output 0 is the condition number, returned separately.
            for (int output = 1; output < block->KgetNumOutputIO(); ++output)
                states.push_back ((bool) scheduler.KgetOutput (*block, output));

            return { (double) scheduler.KgetOutput (*block, 0), states };
        }

        std::unique_ptr<KCTLNIF____CComponent> block;
    };
}

TEST_F (IfTest, TheFirstConditionThatHoldsIsTheOnlyOneTrue)
{
    struct Case
    {
        double input;
        double condition;
        std::vector<bool> states;
    };

    // Condition numbers count from 1, and 0 means that none holds. The input 7 fails >= 10 and
    // meets >= 5, so the number is 2; the third state stays false although 7 >= 0 would hold too.
    const Case cases[] = {
        { 7.0, 2.0, { false, true, false } },
        { 12.0, 1.0, { true, false, false } },
        { -1.0, 0.0, { false, false, false } },
        { 0.0, 3.0, { false, false, true } },
    };

    make ({ { 3, "10" }, { 3, "5" }, { 3, "0" } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto [condition, states] = test (c.input);
        EXPECT_EQ (c.condition, condition);
        EXPECT_EQ (c.states, states);
    }
}

TEST_F (IfTest, ReportsTheInputThenEveryStateThenTheConditionNumber)
{
    make ({ { 3, "10" }, { 3, "5" } });

    scheduler.KsetInput (*block, 0, 7.0);
    scheduler.KrunIfRequired (*block);
    // The input and the condition number belong to the block and are reported without a channel;
    // the states come between them, one line per condition.
    EXPECT_EQ (Klines ({ KmoduleReport ("NIF____C", 0, "7"), Kreport ("NIF____C", 9, 0, 2, "0"), Kreport ("NIF____C", 9, 1, 2, "1"),
                         KmoduleReport ("NIF____C", 1, "2") }),
               scheduler.KtakeReports());
    scheduler.KendCycle();

    // Without a value on the input nothing is emitted, also when a parameter set forces a pass.
    scheduler.presentFlags.set ((int) block->KgetInputBuffer (0), 0);
    block->KparameterUpdated (0, 0, 4, "1");
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
    // The pass without an input still lowers value updated, so the block does not go on asking.
    // The selector blocks differ in this.
    EXPECT_FALSE (block->KisValueUpdated());
}

TEST_F (IfTest, ComparesInThousandthsTruncatedTowardZero)
{
    struct Case
    {
        int comparison;
        const char* constant;
        double input;
        bool holds;
    };

    // Both sides are multiplied by 1000 and cut to whole numbers. 0.1004 becomes 100 and equals
    // 0.1, while 0.1011 becomes 101 and does not. Cutting toward zero makes -0.0009 equal to 0 and
    // turns -1.0009 into -1000, which is not less than -1; -1.002 becomes -1002 and is.
    const Case cases[] = {
        { 0, "0.1", 0.1004, true }, { 0, "0.1", 0.1011, false }, { 0, "1", 1.0004, true }, { 0, "0", -0.0009, true },
        { 1, "0.1", 0.1004, false }, { 1, "0.1", 0.1011, true },
        { 2, "1", 1.0009, false }, { 2, "1", 1.002, true },
        { 3, "-1", -1.0009, true }, { 4, "-1", -1.002, true }, { 4, "-1", -1.0009, false }, { 5, "2", 2.0, true },
        // Operators outside 0 to 5 never hold.
        { 7, "0", 0.0, false }, { -1, "0", 0.0, false }, { 6, "5", 1.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.comparison) + " " + c.constant + " with " + juce::String (c.input, 4));
        // A new block for each case, so no operator or constant is left from the one before.
        make ({ { c.comparison, c.constant } });
        const auto [condition, states] = test (c.input);
        EXPECT_EQ (c.holds ? 1.0 : 0.0, condition);
        EXPECT_EQ (std::vector<bool> { c.holds }, states);
    }
}

TEST_F (IfTest, StartsFromStoredOperatorsAndConstantsAndTakesSetsOfItsOutputChannels)
{
    // Made here and not with make(), which would set operator and constant by parameter and hide
    // what was stored.
    block = world.KmakeBlock<KCTLNIF____CComponent> (compareIf, 1);
    ASSERT_NE (nullptr, block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 3, 4));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 4, 2.5));
    scheduler.KnumberBlock (*block);
    block->KinitializeProcessControl();
    // The stored operator 4 is less than: 2 < 2.5 holds and gives condition 1, 2.5 < 2.5 does not
    // and gives 0.
    EXPECT_EQ (1.0, test (2.0).first);
    EXPECT_EQ (0.0, test (2.5).first);

    struct Case
    {
        juce::uint8 channel, parameter;
        bool taken;
    };

    // Two output points: channels 0 and 1 take the per-channel parameters.
    const Case cases[] = {
        { 255, 0, true }, { 255, 1, true }, { 0, 2, true }, { 1, 3, true }, { 1, 4, true },
        { 255, 2, false }, { 255, 3, false }, { 255, 4, false }, { 2, 3, false }, { 255, 5, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", parameter " + juce::String (c.parameter));
        scheduler.KrunPass (*block);
        ASSERT_FALSE (block->KisValueUpdated());

        block->KparameterUpdated (c.channel, 0, c.parameter, "1");
        EXPECT_EQ (c.taken, block->KisValueUpdated());
    }
}
