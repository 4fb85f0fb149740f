/*
 * Checks the add, multiply, subtract, divide and counter blocks by writing inputs, running
 * scheduler passes and comparing outputs and report lines. The arithmetic blocks hold their inputs
 * between passes and emit once every input has a value. The counter also remembers the state of
 * its inputs, because it steps when one falls from true to false. A test ends the scheduler's
 * cycle before it writes the inputs of the next one, and takes the reports so that later
 * comparisons see only new lines. Exact report lists are compared, so the order of the lines
 * matters as well as their text.
 */
#include "ctl/tests/KCTLNumericBlockTest.h"

#include "ctl/KCTLNADD___CComponent.h"
#include "ctl/KCTLNDIV___CComponent.h"
#include "ctl/KCTLNINC___CComponent.h"
#include "ctl/KCTLNMULT__CComponent.h"
#include "ctl/KCTLNSUB___CComponent.h"
#include "ctl/KCTLValues.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Object IDs select the block to build and must match the class named in the KmakeRunning
    // call.
    constexpr int arithmeticAdd = 800304;
    constexpr int arithmeticSubtract = 800305;
    constexpr int arithmeticMultiply = 800306;
    constexpr int arithmeticDivide = 800307;
    constexpr int arithmeticCounter = 800309;

    const double arithmeticNaN = std::numeric_limits<double>::quiet_NaN();

    using ArithmeticTest = KCTLTest::KNumericBlockTest;

    /** Whether two doubles are the same number, NaN included. */
    bool arithmeticSame (double a, double b)
    {
        // NaN never equals itself, so a plain comparison would reject an expected NaN. Zero and
        // negative zero count as the same.
        return (std::isnan (a) && std::isnan (b)) || a == b;
    }
}

//==============================================================================
TEST_F (ArithmeticTest, AddAndMultiplyEmitOnEveryPassWithAWrittenInputWhileEveryInputHasAValue)
{
    struct Case
    {
        int objectID;
        const char* name;
        double result;
    };

    // The inputs are 1.5, 2.5 and 3 for the sum and 2, 3 and 0.5 for the product.
    const Case cases[] = { { arithmeticAdd, "NADD___C", 7.0 }, { arithmeticMultiply, "NMULT__C", 3.0 } };
    // Row i belongs to cases[i]: 1.5 + 2.5 + 3 = 7 and 2 * 3 * 0.5 = 3.
    const std::vector<std::vector<double>> inputs = { { 1.5, 2.5, 3.0 }, { 2.0, 3.0, 0.5 } };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.name);
        // The shared base type lets one loop cover both blocks; the 3 is the number of inputs.
        auto block = KmakeRunning<KCTLCompilableComponent> (c.objectID, 3);
        ASSERT_NE (nullptr, block);
        const auto& values = inputs[i];

        // Two of three inputs: nothing emitted, the changed inputs reported.
        scheduler.KsetInput (*block, 0, values[0]);
        scheduler.KsetInput (*block, 1, values[1]);
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));
        // Input reports carry the input's index in the channel place, while the result is reported
        // by the module itself under parameter 1.
        EXPECT_EQ (Klines ({ Kreport (c.name, 9, 0, 0, KCTLValue::KnumberText (values[0])),
                                        Kreport (c.name, 9, 1, 0, KCTLValue::KnumberText (values[1])) }),
                   scheduler.KtakeReports());
        scheduler.KendCycle();

        // The first two values are held from the previous cycle, so writing the third alone
        // completes the set.
        scheduler.KsetInput (*block, 2, values[2]);
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_EQ (juce::var (c.result), scheduler.KgetOutput (*block, 0));
        EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 0));
        EXPECT_EQ (Klines ({ Kreport (c.name, 9, 2, 0, KCTLValue::KnumberText (values[2])),
                                        KmoduleReport (c.name, 1, KCTLValue::KnumberText (c.result)) }),
                   scheduler.KtakeReports());
        scheduler.KendCycle();

        // Nothing written: no pass asked for, and a forced one emits nothing.
        EXPECT_FALSE (scheduler.KrunIfRequired (*block));
        scheduler.KrunPass (*block);
        // Held values alone do not trigger a result; at least one input must have been written in
        // this cycle.
        EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
        EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

        // The same value written again: the result again, the input not reported again.
        scheduler.KsetInput (*block, 1, values[1]);
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 0));
        EXPECT_EQ (Klines ({ KmoduleReport (c.name, 1, KCTLValue::KnumberText (c.result)) }), scheduler.KtakeReports());
        scheduler.KendCycle();

        // A NaN is reported on every pass, since it never equals what was remembered.
        scheduler.KsetInput (*block, 0, arithmeticNaN);
        scheduler.KrunPass (*block);
        scheduler.KendCycle();
        scheduler.KtakeReports();
        // Nothing is written before this pass, so no result is expected, only the repeated report
        // of the NaN still held by the input.
        scheduler.KrunPass (*block);
        EXPECT_EQ (Klines ({ Kreport (c.name, 9, 0, 0, "nan") }), scheduler.KtakeReports());
    }
}

TEST_F (ArithmeticTest, SubtractTakesEveryChannelFromTheValueAndNeedsThemAll)
{
    // The 2 counts the subtrahends. The value they are taken from has an input of its own, which
    // makes three.
    auto block = KmakeRunning<KCTLNSUB___CComponent> (arithmeticSubtract, 2);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (3, block->KgetNumInputIO());

    scheduler.KsetInput (*block, 0, 10.0);
    scheduler.KsetInput (*block, 1, 3.0);
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // The second subtrahend is still missing, and it is not taken as zero: 10 - 3 = 7 must not
    // appear.
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));
    scheduler.KendCycle();
    scheduler.KtakeReports();

    // 10 - 3 - 2.5 = 4.5. Input 2 is reported as channel 1, because input 0 is the value and the
    // channels start after it.
    scheduler.KsetInput (*block, 2, 2.5);
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (juce::var (4.5), scheduler.KgetOutput (*block, 0));
    EXPECT_EQ (Klines ({ Kreport ("NSUB___C", 9, 1, 1, "2.5"), KmoduleReport ("NSUB___C", 2, "4.5") }),
               scheduler.KtakeReports());
    scheduler.KendCycle();

    // A new value alone recomputes against the subtrahends held in the table.
    scheduler.KsetInput (*block, 0, 1.0);
    // 1 - 3 - 2.5 = -4.5. The value is reported by the module as parameter 0, unlike the
    // subtrahends, which are reported by channel.
    scheduler.KrunIfRequired (*block);
    EXPECT_EQ (juce::var (-4.5), scheduler.KgetOutput (*block, 0));
    EXPECT_EQ (Klines ({ KmoduleReport ("NSUB___C", 0, "1"), KmoduleReport ("NSUB___C", 2, "-4.5") }),
               scheduler.KtakeReports());
}

//==============================================================================
TEST_F (ArithmeticTest, DivisionGivesAnIntegerQuotientAndTheRemainderOfThatQuotient)
{
    struct Case
    {
        double dividend;
        std::vector<double> divisors;
        int quotient;
        double remainder;
        // The texts are what the reports must show; they can be shorter than the number, as in
        // 1.0295e+10 for 10294967296.
        const char* quotientText;
        const char* remainderText;
    };

    // Expected whenever the quotient has no 32-bit value, whatever its sign.
    const int lowest = std::numeric_limits<int>::min();
    // Divisors are multiplied together first: 13 / (2 * 3) gives 2, remainder 1. The quotient is
    // cut towards zero, so -7 / 2 = -3.5 becomes -3, and the remainder is -7 - (-3 * 2) = -1. For
    // 6e9 / 2 the quotient 3e9 exceeds 2147483647, so the lowest integer stands in, and the
    // remainder is 6e9 - (-2147483648 * 2) = 10294967296.
    const Case cases[] = {
        { 7.0, { 2.0 }, 3, 1.0, "3", "1" },
        { -7.0, { 2.0 }, -3, -1.0, "-3", "-1" },
        { 7.5, { 2.0 }, 3, 1.5, "3", "1.5" },
        { 13.0, { 2.0, 3.0 }, 2, 1.0, "2", "1" },
        { 1.0, { -4.0 }, 0, 1.0, "0", "1" },
        // Beyond 32 bits and NaN: the lowest integer, and the remainder computed from it.
        { 6e9, { 2.0 }, lowest, 6e9 + 4294967296.0, "-2147483648", "1.0295e+10" },
        { arithmeticNaN, { 2.0 }, lowest, arithmeticNaN, "-2147483648", "nan" },
        { 1.0, { arithmeticNaN }, lowest, arithmeticNaN, "-2147483648", "nan" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dividend) + " / " + juce::String (c.divisors.front()));
        auto block = KmakeRunning<KCTLNDIV___CComponent> (arithmeticDivide, (int) c.divisors.size());
        ASSERT_NE (nullptr, block);

        scheduler.KsetInput (*block, 0, c.dividend);
        // Input 0 is the dividend, so divisor i goes to input i + 1.
        for (size_t i = 0; i < c.divisors.size(); ++i)
            scheduler.KsetInput (*block, (int) i + 1, c.divisors[i]);

        scheduler.KrunIfRequired (*block);
        const auto result = scheduler.KgetOutput (*block, 0);
        // The output types are fixed: the quotient is an integer and the remainder a double, even
        // when the remainder is a whole number.
        EXPECT_TRUE (result.isInt());
        EXPECT_EQ (c.quotient, (int) result);

        const auto remainder = scheduler.KgetOutput (*block, 1);
        EXPECT_TRUE (remainder.isDouble());
        EXPECT_TRUE (arithmeticSame (c.remainder, (double) remainder)) << (double) remainder;

        // The inputs' reports come first, then the result and the remainder.
        auto reports = scheduler.KtakeReports();
        // With fewer than two lines the range length below would be negative.
        ASSERT_GE (reports.size(), 2);
        reports.removeRange (0, reports.size() - 2);
        EXPECT_EQ (Klines ({ KmoduleReport ("NDIV___C", 2, c.quotientText), KmoduleReport ("NDIV___C", 3, c.remainderText) }),
                   reports);
        // An emitted result clears the value-updated flag; a zero divisor leaves it set.
        EXPECT_FALSE (block->KisValueUpdated());
        scheduler.KendCycle();
    }
}

TEST_F (ArithmeticTest, AZeroDivisorProductEmitsNothingAndKeepsAskingForPasses)
{
    // Negative zero compares equal to zero, and in the last case a single zero factor makes the
    // whole product zero.
    const std::vector<std::vector<double>> zeroProducts = { { 0.0 }, { -0.0 }, { 2.0, 0.0 } };

    for (const auto& divisors : zeroProducts)
    {
        SCOPED_TRACE (juce::String (divisors.size()) + " divisors, the last " + juce::String (divisors.back()));
        auto block = KmakeRunning<KCTLNDIV___CComponent> (arithmeticDivide, (int) divisors.size());
        ASSERT_NE (nullptr, block);

        scheduler.KsetInput (*block, 0, 7.0);
        for (size_t i = 0; i < divisors.size(); ++i)
            scheduler.KsetInput (*block, (int) i + 1, divisors[i]);

        scheduler.KrunIfRequired (*block);
        EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));
        EXPECT_FALSE (scheduler.KisOutputPresent (*block, 1));
        // The inputs may still be reported, so only the lines for the quotient (2) and the
        // remainder (3) are ruled out.
        for (const auto& line : scheduler.KtakeReports())
            EXPECT_FALSE (line.contains ("/9/255/0/2=") || line.contains ("/9/255/0/3=")) << line;

        // The flag stays set, so the block asks for a pass in the next cycle although no input was
        // written.
        EXPECT_TRUE (block->KisValueUpdated());
        scheduler.KendCycle();
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));

        // A divisor that is not zero any more: the quotient comes.
        scheduler.KsetInput (*block, (int) divisors.size(), 1.0);
        scheduler.KrunIfRequired (*block);
        EXPECT_TRUE (scheduler.KisOutputPresent (*block, 0));
        EXPECT_FALSE (block->KisValueUpdated());
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

//==============================================================================
namespace
{
    // Input indexes; the block reports each input's state under the parameter of the same number.
    constexpr int counterReset = 0;
    constexpr int counterInc = 1;
    constexpr int counterDec = 2;

    /** A counter with step 1, limits 0 and 3 and initial value 0, after its first pass. */
    class CounterTest : public KCTLTest::KNumericBlockTest
    {
    protected:
        void SetUp() override
        {
            counter = KmakeRunning<KCTLNINC___CComponent> (arithmeticCounter);
            ASSERT_NE (nullptr, counter);
            // Parameter 4 is the step, 5 the lower limit, 6 the upper limit and 7 the initial
            // value. They are set before the first pass because that pass emits the initial value.
            counter->KparameterUpdated (255, 0, 4, "1");
            counter->KparameterUpdated (255, 0, 5, "0");
            counter->KparameterUpdated (255, 0, 6, "3");
            counter->KparameterUpdated (255, 0, 7, "0");
            // All inputs start as false, so the first true written by a test is a rise and the
            // false after it a fall.
            for (int input = 0; input < 3; ++input)
                scheduler.KsetInput (*counter, input, false);

            scheduler.KrunIfRequired (*counter);
            scheduler.KendCycle();
            scheduler.KtakeReports();
        }

        /** Writes an input and runs a pass; the reports of the pass. */
        juce::StringArray write (int input, bool state)
        {
            scheduler.KsetInput (*counter, input, state);
            // When the block asks for no pass, none runs and the returned list is empty.
            scheduler.KrunIfRequired (*counter);
            scheduler.KendCycle();
            return scheduler.KtakeReports();
        }

        /** A press and release of an input; the counter afterwards. */
        double click (int input)
        {
            // Two separate passes are needed, since the block must see the true state before it
            // can notice the fall. The reports of both are dropped.
            write (input, true);
            write (input, false);
            return (double) scheduler.KgetOutput (*counter, 0);
        }

        static juce::String state (int parameter, const char* text) { return KmoduleReport ("NINC___C", parameter, text); }
        static juce::String result (const char* text) { return KmoduleReport ("NINC___C", 3, text); }

        // Built anew by SetUp for each test, so no count or limit carries over.
        std::unique_ptr<KCTLNINC___CComponent> counter;
    };
}

TEST_F (CounterTest, TheFirstPassEmitsTheInitialValueUnlimited)
{
    counter->KparameterUpdated (255, 0, 7, "-5");
    // SetUp has already had the counter emit. Clearing the present flag of its output makes the
    // next pass act as a first one, and -5 comes out although the lower limit is 0.
    scheduler.presentFlags.set ((int) counter->KgetOutputBuffer (0), 0);
    scheduler.KrunIfRequired (*counter);
    EXPECT_EQ (juce::var (-5.0), scheduler.KgetOutput (*counter, 0));
    EXPECT_EQ (Klines ({ result ("-5") }), scheduler.KtakeReports());
}

TEST_F (CounterTest, StepsOnTheFallOfAnInputWithinTheLimits)
{
    EXPECT_EQ (juce::var (0.0), scheduler.KgetOutput (*counter, 0));

    // A press alone only reports the state; the release steps.
    EXPECT_EQ (Klines ({ state (1, "1") }), write (counterInc, true));
    EXPECT_EQ (Klines ({ state (1, "0"), result ("1") }), write (counterInc, false));

    EXPECT_EQ (2.0, click (counterInc));
    EXPECT_EQ (3.0, click (counterInc));
    // The counter already stands at the upper limit of 3, so this click leaves it there.
    EXPECT_EQ (3.0, click (counterInc));

    EXPECT_EQ (2.0, click (counterDec));
    // Reset goes to the initial value 0, which is also the lower limit, so the decrement after it
    // cannot go below.
    EXPECT_EQ (0.0, click (counterReset));
    EXPECT_EQ (0.0, click (counterDec));

    // A written input that holds its state changes nothing.
    EXPECT_TRUE (write (counterInc, false).isEmpty());
}

TEST_F (CounterTest, ThreeFallsInOnePassResetThenIncrementThenDecrementEachEmitting)
{
    // Two clicks bring the counter to 2, so that a reset visibly changes it.
    click (counterInc);
    click (counterInc);

    // The rises get a pass of their own: without it the block would never have seen the inputs as
    // true and no fall would follow.
    for (int input = 0; input < 3; ++input)
        scheduler.KsetInput (*counter, input, true);
    scheduler.KrunIfRequired (*counter);
    scheduler.KendCycle();
    scheduler.KtakeReports();

    for (int input = 0; input < 3; ++input)
        scheduler.KsetInput (*counter, input, false);
    scheduler.KrunIfRequired (*counter);

    // From 2 the steps run 2 to 0, 0 to 1 and 1 to 0. A decrement before the increment would stop
    // at 0 and end at 1, so the results reveal the order.
    EXPECT_EQ (Klines ({ state (0, "0"), result ("0"), state (1, "0"), result ("1"), state (2, "0"), result ("0") }),
               scheduler.KtakeReports());
    EXPECT_EQ (juce::var (0.0), scheduler.KgetOutput (*counter, 0));
}

TEST_F (CounterTest, NewLimitsApplyToTheNextStepOnlyAndANaNStepIsNotLimited)
{
    click (counterInc);
    click (counterInc);
    click (counterInc);

    // The counter stands at 3, above the new upper limit of 1. The pass runs, but the value stays
    // until a step is made.
    counter->KparameterUpdated (255, 0, 6, "1");
    EXPECT_TRUE (scheduler.KrunIfRequired (*counter));
    EXPECT_EQ (juce::var (3.0), scheduler.KgetOutput (*counter, 0));
    scheduler.KtakeReports();

    // 3 + 1 = 4 is brought down to the new limit of 1.
    EXPECT_EQ (1.0, click (counterInc));

    // Adding NaN gives NaN, and comparisons with the limits do not catch it. The decrement starts
    // from that NaN and stays there; only the reset recovers, because it takes the initial value
    // instead of calculating.
    counter->KparameterUpdated (255, 0, 4, "nan");
    EXPECT_TRUE (std::isnan (click (counterInc)));
    EXPECT_TRUE (std::isnan (click (counterDec)));
    EXPECT_EQ (0.0, click (counterReset));
}

TEST_F (CounterTest, TakesParameterSetsOfItselfAndItsInputsOnly)
{
    struct Case
    {
        juce::uint8 channel, parameter;
        bool taken;
    };

    // A set is taken when the channel is 255 or one of the inputs 0 to 2 and the parameter is 4 to
    // 7. The refused cases lie just outside: channels 3 and 254, parameters 3 and 8, and parameter
    // 0, which is an input state.
    const Case cases[] = {
        { 255, 4, true }, { 0, 5, true }, { 2, 6, true }, { 255, 7, true },
        { 3, 4, false }, { 254, 4, false }, { 255, 3, false }, { 255, 0, false }, { 255, 8, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + juce::String (c.channel) + ", parameter " + juce::String (c.parameter));
        // Clears the flag left by the previous case, so that a set flag below can only come from
        // this parameter.
        scheduler.KrunPass (*counter);
        ASSERT_FALSE (counter->KisValueUpdated());

        counter->KparameterUpdated (c.channel, 0, c.parameter, "2");
        EXPECT_EQ (c.taken, counter->KisValueUpdated());
    }

    // The step of 2 arrived (parameter 4): one click from 0 reaches 2.
    scheduler.KtakeReports();
    counter->KparameterUpdated (255, 0, 6, "10");
    EXPECT_EQ (2.0, click (counterInc));
}

TEST_F (CounterTest, StartsItsStatesAndCounterFromTheCurrentValues)
{
    // Keys starting with 9 hold the reported Inc state and counter, and keys starting with 0 hold
    // the step and the upper limit. They must be stored before the start below, which reads them.
    ASSERT_TRUE (counter->KsetCurrentValueByKeyBytes (9, 255, 0, 1, true));
    ASSERT_TRUE (counter->KsetCurrentValueByKeyBytes (9, 255, 0, 3, 2.0));
    ASSERT_TRUE (counter->KsetCurrentValueByKeyBytes (0, 255, 0, 4, 0.5));
    ASSERT_TRUE (counter->KsetCurrentValueByKeyBytes (0, 255, 0, 6, 5.0));
    counter->KinitializeProcessControl();

    // The remembered Inc state is true, so the false held by the input is a fall.
    scheduler.KrunIfRequired (*counter);
    // The counter goes on from the stored 2 by the stored step: 2 + 0.5 = 2.5, within the limit of
    // 5.
    EXPECT_EQ (Klines ({ state (1, "0"), result ("2.5") }), scheduler.KtakeReports());
}
