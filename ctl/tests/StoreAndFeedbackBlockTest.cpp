/*
 * Tests two families of blocks that remember a value for each channel, both in logic, number and
 * byte-stream form. A store passes an input on in the same pass if it differs from the remembered
 * one, and reports the input and the stored value. A feedback block takes its input in a separate
 * capture and emits it on its next pass. In the fixture, update drives a store through one cycle
 * and capture plays the scheduler's part for a feedback block. Results are read from the
 * scheduler's outputs, flags and reports, and the updated flags have to be read before KendCycle
 * clears them.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLFeedbackBlocks.h"
#include "ctl/KCTLStoreBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

namespace
{
    constexpr int storeLogic = 800603;
    constexpr int storeNumber = 800604;
    constexpr int storeBytes = 800605;
    constexpr int feedbackLogicBlock = 800600;
    constexpr int feedbackNumberBlock = 800601;
    constexpr int feedbackBytesBlock = 800602;
    constexpr int feedbackNotBlock = 800102;

    juce::var storeBytesOf (std::initializer_list<juce::uint8> bytes)
    {
        return juce::var (juce::MemoryBlock (bytes.begin(), bytes.size()));
    }

    /** A value as its kind and text: values compare through this, since the framework
        compares two empty byte streams through a null pointer. */
    juce::String storeShown (const juce::var& value)
    {
        // The group size of 0 leaves out spaces between the bytes, so { 1, 2 } reads "bytes 0102".
        // An empty stream reads "bytes " with nothing after it, which still differs from "none "
        // for a value that was never set.
        if (const auto* block = value.getBinaryData())
            return "bytes " + juce::String::toHexString (block->getData(), (int) block->getSize(), 0);

        // The kind word separates values whose texts are the same: true and the text "1" both
        // print as 1, but come out as "logic 1" and "other 1".
        const char* kind = value.isBool() ? "logic " : value.isDouble() ? "number " : value.isVoid() ? "none " : "other ";
        return kind + value.toString();
    }

    /** The blocks of the feedback group: stores, which keep what passes, and feedbacks, which
        carry it over to the next pass. */
    class StoreAndFeedbackBlockTest : public ::testing::Test
    {
    protected:
        /** A block of n channels, numbered and initialised after prepare ran. */
        template <typename Block>
        std::unique_ptr<Block> makeBlock (int objectID, int channels, std::function<void (Block&)> prepare = {})
        {
            auto block = world.KmakeBlock<Block> (objectID, channels);
            if (block != nullptr)
            {
                // Current values set in prepare have to be there before KinitializeProcessControl,
                // which is when the block takes them over as its starting values.
                if (prepare)
                    prepare (*block);
                scheduler.KnumberBlock (*block);
                block->KinitializeProcessControl();
            }
            return block;
        }

        /** Writes an input, runs the pass test and a pass, and takes the reports. */
        juce::StringArray update (KCTLCompilableComponent& block, int channel, const juce::var& value)
        {
            // The cycle is ended before the input is written, not after the pass, so that the
            // caller can still read the output flags of this pass once update has returned.
            scheduler.KendCycle();
            scheduler.KsetInput (block, channel, value);
            // The block asks for a pass on an updated input even if the value turns out to be
            // unchanged or of the wrong kind; that is sorted out inside the pass.
            EXPECT_TRUE (scheduler.KrunIfRequired (block));
            return scheduler.KtakeReports();
        }

        /** The feedback pass, as a scheduler runs it once the block's sources have run. */
        void capture (KCTLFeedbackModuleComponent& block)
        {
            // Uses the updated flags of the running cycle, so it has to be called before
            // KendCycle; afterwards an input no longer counts as written and is passed over.
            block.KprocessFeedback (scheduler.values, scheduler.presentFlags, scheduler.updatedFlags, 0, scheduler.targets,
                                    scheduler.texts);
        }

        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
    };
}

//==============================================================================
TEST_F (StoreAndFeedbackBlockTest, LogicStorePassesAndStoresOnlyChangedInputs)
{
    auto store = makeBlock<KCTLLSTORE_CComponent> (storeLogic, 2);
    ASSERT_NE (nullptr, store);

    // The remembered input starts as false, so a first false is no change, and the output stays
    // without a value.
    EXPECT_TRUE (update (*store, 1, false).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputPresent (*store, 1));

    // Both reports are for channel 1: the input as parameter 0 and then the stored value as
    // parameter 2, the one that KparameterUpdated can set.
    EXPECT_EQ (juce::StringArray ({ "/CTL/LSTORE_C/12/9/1/0/0=1", "/CTL/LSTORE_C/12/5/1/0/2=1" }), update (*store, 1, true));
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*store, 1));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*store, 1));
    EXPECT_TRUE (store->KgetStoredValueOfChannel (1));
    EXPECT_FALSE (store->KgetStoredValueOfChannel (0));

    // An unchanged input is neither reported nor emitted again. The output keeps its value, but
    // blocks behind it see no update.
    EXPECT_TRUE (update (*store, 1, true).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*store, 1));
}

TEST_F (StoreAndFeedbackBlockTest, NumericStoreComparesWithTheRememberedInputAndAlwaysPassesNaN)
{
    auto store = makeBlock<KCTLNSTORE_CComponent> (storeNumber, 1, [] (KCTLNSTORE_CComponent& block) {
        // Seeds the remembered input under the key bytes 9/0/0/0, the same ones its report carries
        // below, so that the first 0.0 counts as unchanged. A failed ASSERT_TRUE here leaves only
        // this lambda, not the test.
        ASSERT_TRUE (block.KsetCurrentValueByKeyBytes (9, 0, 0, 0, 0.0));
    });
    ASSERT_NE (nullptr, store);

    EXPECT_TRUE (update (*store, 0, 0.0).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputPresent (*store, 0));

    EXPECT_EQ (juce::StringArray ({ "/CTL/NSTORE_C/12/9/0/0/0=2.5", "/CTL/NSTORE_C/12/5/0/0/2=2.5" }), update (*store, 0, 2.5));
    EXPECT_EQ (juce::var (2.5), scheduler.KgetOutput (*store, 0));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal to itself, so a comparison with the remembered input finds a change each
    // time. The second round proves it, since NaN is then already remembered.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (2, update (*store, 0, nan).size());
        EXPECT_TRUE (scheduler.KisOutputUpdated (*store, 0));
        EXPECT_TRUE (std::isnan ((double) scheduler.KgetOutput (*store, 0)));
    }
}

TEST_F (StoreAndFeedbackBlockTest, ByteStoreComparesByLengthAndBytesAndSkipsOtherKinds)
{
    auto store = makeBlock<KCTLBSTORE_CComponent> (storeBytes, 1);
    ASSERT_NE (nullptr, store);

    // A value that is no byte stream is not taken.
    EXPECT_TRUE (update (*store, 0, 7).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputPresent (*store, 0));

    // The empty stream equals the empty stream remembered from the start.
    EXPECT_TRUE (update (*store, 0, storeBytesOf ({})).isEmpty());
    EXPECT_FALSE (scheduler.KisOutputPresent (*store, 0));

    EXPECT_EQ (juce::StringArray ({ "/CTL/BSTORE_C/12/9/0/0/0=0102", "/CTL/BSTORE_C/12/5/0/0/2=0102" }),
               update (*store, 0, storeBytesOf ({ 1, 2 })));
    EXPECT_EQ (storeShown (storeBytesOf ({ 1, 2 })), storeShown (scheduler.KgetOutput (*store, 0)));

    EXPECT_TRUE (update (*store, 0, storeBytesOf ({ 1, 2 })).isEmpty());
    // Only a zero byte is added, so the common bytes are equal and the length alone makes this a
    // change.
    EXPECT_EQ (2, update (*store, 0, storeBytesOf ({ 1, 2, 0 })).size());
    // An empty stream is a real value here: after three bytes it is a change, so it is stored,
    // reported and emitted, unlike the empty stream at the start.
    EXPECT_EQ (2, update (*store, 0, storeBytesOf ({})).size());
    EXPECT_EQ (0u, store->KgetStoredValueOfChannel (0).getSize());
    EXPECT_EQ (storeShown (storeBytesOf ({})), storeShown (scheduler.KgetOutput (*store, 0)));
    EXPECT_TRUE (update (*store, 0, storeBytesOf ({})).isEmpty());
}

//==============================================================================
TEST_F (StoreAndFeedbackBlockTest, TheStoredValueStartsFromItsPersistentCurrentValueAndIsNotEmitted)
{
    struct Case
    {
        juce::var stored;
        bool expected;
    };

    // The stored state counts as true only when it reads as the integer 1.
    const Case cases[] = { { true, true }, { 1, true }, { "1", true }, { 0.5, false }, { 2, false }, { false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        // A scheduler for each row, so that the check for an absent output cannot be affected by
        // an earlier row. The block is built without makeBlock because that would number it with
        // the fixture's scheduler.
        KCTLTest::KTestScheduler fresh;
        auto store = world.KmakeBlock<KCTLLSTORE_CComponent> (storeLogic, 1);
        ASSERT_NE (nullptr, store);
        // The key bytes 5/0/0/2 are those of the stored-value report, so a value reported in one
        // run can be the starting value of another.
        ASSERT_TRUE (store->KsetCurrentValueByKeyBytes (5, 0, 0, 2, c.stored));
        fresh.KnumberBlock (*store);
        store->KinitializeProcessControl();

        EXPECT_EQ (c.expected, store->KgetStoredValueOfChannel (0));
        // Initialising leaves the block asking for a first pass, but that pass handles updated
        // inputs only, so the restored value stays inside the block.
        EXPECT_TRUE (fresh.KrunIfRequired (*store));
        EXPECT_FALSE (fresh.KisOutputPresent (*store, 0));
        EXPECT_TRUE (fresh.KtakeReports().isEmpty());
    }
}

TEST_F (StoreAndFeedbackBlockTest, SettingTheStoredValueNeitherReportsNorEmits)
{
    auto store = makeBlock<KCTLNSTORE_CComponent> (storeNumber, 2);
    ASSERT_NE (nullptr, store);
    // This pass uses up the flag left by initialisation, so that the pass asked for below is due
    // to the parameter change alone.
    scheduler.KrunPass (*store);
    ASSERT_FALSE (store->KisValueUpdated());

    store->KparameterUpdated (0, 0, 2, "7");
    EXPECT_EQ (7.0, store->KgetStoredValueOfChannel (0));
    // Setting the value does make the block run, yet the pass finds no updated input and so leaves
    // the output and the reports alone.
    EXPECT_TRUE (scheduler.KrunIfRequired (*store));
    EXPECT_FALSE (scheduler.KisOutputPresent (*store, 0));
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

    // The next changed input replaces it.
    EXPECT_EQ (2, update (*store, 0, 3.0).size());
    EXPECT_EQ (3.0, store->KgetStoredValueOfChannel (0));
}

TEST_F (StoreAndFeedbackBlockTest, OnlyTheStoredValueOfOneOfTheChannelsCanBeSet)
{
    struct Case
    {
        juce::uint8 channel;
        juce::uint8 parameter;
    };

    // With two channels, 0 and 1 are valid: 2 is one past the end and 255 is the module channel.
    // The other rows use a valid channel with a parameter other than 2.
    const Case ignored[] = { { 255, 2 }, { 2, 2 }, { 0, 0 }, { 0, 1 }, { 0, 3 } };

    auto store = makeBlock<KCTLNSTORE_CComponent> (storeNumber, 2);
    ASSERT_NE (nullptr, store);

    for (const auto& c : ignored)
    {
        SCOPED_TRACE (juce::String (c.channel) + "/" + juce::String (c.parameter));
        // Clears the value-updated flag before each row, so that finding it clear afterwards says
        // something about this call.
        scheduler.KrunPass (*store);
        store->KparameterUpdated (c.channel, 0, c.parameter, "9");
        EXPECT_FALSE (store->KisValueUpdated());
        EXPECT_EQ (0.0, store->KgetStoredValueOfChannel (0));
        EXPECT_EQ (0.0, store->KgetStoredValueOfChannel (1));
    }
}

TEST_F (StoreAndFeedbackBlockTest, StoredValuesAreReadFromTextByKind)
{
    auto logic = makeBlock<KCTLLSTORE_CComponent> (storeLogic, 1);
    auto bytes = makeBlock<KCTLBSTORE_CComponent> (storeBytes, 1);
    ASSERT_TRUE (logic != nullptr && bytes != nullptr);

    // The text is read as an integer and compared with 1, so " 01" counts as true and "true" does
    // not. The rows act on one block in turn: "true" follows a row that stored true, which shows
    // that it sets false and is not just ignored.
    const std::pair<const char*, bool> logicTexts[] = { { "1", true }, { " 01", true }, { "true", false }, { "2", false } };
    for (const auto& [text, expected] : logicTexts)
    {
        logic->KparameterUpdated (0, 0, 2, text);
        EXPECT_EQ (expected, logic->KgetStoredValueOfChannel (0)) << text;
    }

    // The text is taken as hex pairs in either letter case: "0a" and "0B" give the bytes 0x0a and
    // 0x0b.
    bytes->KparameterUpdated (0, 0, 2, "0a0B");
    EXPECT_EQ (storeShown (storeBytesOf ({ 0x0a, 0x0b })), storeShown (juce::var (bytes->KgetStoredValueOfChannel (0))));
}

//==============================================================================
TEST_F (StoreAndFeedbackBlockTest, TheFirstPassEmitsTheInitialValuesOnceAndReportsNothing)
{
    auto logic = makeBlock<KCTLLFB____CComponent> (feedbackLogicBlock, 2);
    auto number = makeBlock<KCTLNFB____CComponent> (feedbackNumberBlock, 1);
    auto bytes = makeBlock<KCTLBFB____CComponent> (feedbackBytesBlock, 1);
    ASSERT_TRUE (logic != nullptr && number != nullptr && bytes != nullptr);

    // Plain pointers to the common base let one loop handle the three types; the unique_ptrs above
    // keep the blocks alive.
    const std::pair<KCTLCompilableComponent*, juce::var> outputs[] = {
        { logic.get(), false }, { number.get(), 0.0 }, { bytes.get(), storeBytesOf ({}) } };

    for (const auto& [block, initial] : outputs)
    {
        SCOPED_TRACE (block->KgetModuleDefinitionName());
        EXPECT_FALSE (scheduler.KrunIfRequired (*block)); // a feedback block never asks for a pass
        // The flag is set by initialisation, yet KrunIfRequired did not act on it, so a scheduler
        // has to run feedback blocks without asking, as KrunPass does.
        EXPECT_TRUE (block->KisValueUpdated());
        scheduler.KrunPass (*block);
        EXPECT_FALSE (block->KisValueUpdated());

        for (int c = 0; c < block->KgetNumOutputIO(); ++c)
        {
            EXPECT_EQ (storeShown (initial), storeShown (scheduler.KgetOutput (*block, c)));
            EXPECT_TRUE (scheduler.KisOutputPresent (*block, c));
            EXPECT_TRUE (scheduler.KisOutputUpdated (*block, c));
        }
    }
    // Reports of a feedback block come from the capture, not from the pass, so emitting initial
    // values stays silent.
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

    // Once the outputs hold a value, a pass with nothing captured leaves them alone.
    scheduler.KendCycle();
    for (const auto& output : outputs)
    {
        scheduler.KrunPass (*output.first);
        EXPECT_FALSE (scheduler.KisOutputUpdated (*output.first, 0));
    }
}

TEST_F (StoreAndFeedbackBlockTest, ACapturedValueComesOutOnTheNextPass)
{
    auto number = makeBlock<KCTLNFB____CComponent> (feedbackNumberBlock, 2);
    ASSERT_NE (nullptr, number);
    // Puts the initial 0.0 on both outputs first, so that updates seen later can only come from
    // captured values.
    scheduler.KrunPass (*number);
    scheduler.KendCycle();

    // Two captures before one pass: both are reported, only the later one comes out.
    scheduler.KsetInput (*number, 1, 3.0);
    capture (*number);
    scheduler.KsetInput (*number, 1, 5.0);
    capture (*number);
    EXPECT_EQ (juce::StringArray ({ "/CTL/NFB____C/12/9/1/0/0=3", "/CTL/NFB____C/12/9/1/0/0=5" }), scheduler.KtakeReports());

    // The capture itself writes nothing and leaves the flag alone.
    EXPECT_EQ (juce::var (0.0), scheduler.KgetOutput (*number, 1));
    EXPECT_FALSE (number->KisValueUpdated());
    scheduler.KendCycle();

    scheduler.KrunPass (*number);
    EXPECT_EQ (juce::var (5.0), scheduler.KgetOutput (*number, 1));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*number, 1));
    // Captures are kept by channel: channel 0 had no written input, so its output is left alone.
    EXPECT_FALSE (scheduler.KisOutputUpdated (*number, 0));
    scheduler.KendCycle();

    // The previous pass used up the captured value, so without a new capture nothing is emitted.
    scheduler.KrunPass (*number);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*number, 1));

    // The same value again is not reported, but passed on once more.
    scheduler.KsetInput (*number, 1, 5.0);
    capture (*number);
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());
    scheduler.KendCycle();
    scheduler.KrunPass (*number);
    EXPECT_TRUE (scheduler.KisOutputUpdated (*number, 1));
}

TEST_F (StoreAndFeedbackBlockTest, OnlyInputsWrittenInTheCycleAreCaptured)
{
    auto logic = makeBlock<KCTLLFB____CComponent> (feedbackLogicBlock, 1);
    auto bytes = makeBlock<KCTLBFB____CComponent> (feedbackBytesBlock, 1);
    ASSERT_TRUE (logic != nullptr && bytes != nullptr);
    scheduler.KrunPass (*logic);
    scheduler.KrunPass (*bytes);

    // Present from an earlier cycle, but not written in this one.
    scheduler.KsetInput (*logic, 0, true);
    // Ending the cycle clears the updated flag but leaves the value and its present flag, which is
    // the state this capture has to ignore. It also clears the output flags of the first passes.
    scheduler.KendCycle();
    capture (*logic);

    // Written, but no byte stream.
    scheduler.KsetInput (*bytes, 0, 12);
    capture (*bytes);

    scheduler.KrunPass (*logic);
    scheduler.KrunPass (*bytes);
    // Both outputs still hold their initial values, so neither the stale logic input nor the
    // number on the byte-stream input was captured.
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*logic, 0));
    EXPECT_EQ (storeShown (storeBytesOf ({})), storeShown (scheduler.KgetOutput (*bytes, 0)));
    EXPECT_FALSE (scheduler.KisOutputUpdated (*logic, 0));
    EXPECT_FALSE (scheduler.KisOutputUpdated (*bytes, 0));
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

    scheduler.KsetInput (*bytes, 0, storeBytesOf ({ 0xa0, 0x01 }));
    capture (*bytes);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BFB____C/12/9/0/0/0=a001" }), scheduler.KtakeReports());
    scheduler.KrunPass (*bytes);
    EXPECT_EQ (storeShown (storeBytesOf ({ 0xa0, 0x01 })), storeShown (scheduler.KgetOutput (*bytes, 0)));
}

//==============================================================================
TEST_F (StoreAndFeedbackBlockTest, InitialValuesComeFromTheCurrentValuesOrTheirTexts)
{
    auto logic = makeBlock<KCTLLFB____CComponent> (feedbackLogicBlock, 3, [] (KCTLLFB____CComponent& block) {
        // Channel 2, parameter 2, the same place KparameterUpdated writes below. The key starts
        // with 0 here, where the stored value of a store starts with 5.
        ASSERT_TRUE (block.KsetCurrentValueByKeyBytes (0, 2, 0, 2, true));
    });
    ASSERT_NE (nullptr, logic);
    EXPECT_FALSE (logic->KgetInitialValue (0));
    EXPECT_TRUE (logic->KgetInitialValue (2));

    struct Case
    {
        const char* text;
        bool expected;
    };

    // Read as an integer that has to equal 1, so leading blanks, zeros and a plus sign do no harm.
    // The rows share channel 1, and "true" has to turn it back to false after three rows that set
    // it.
    const Case logicTexts[] = { { "1", true }, { " 01", true }, { "+1", true }, { "true", false }, { "0", false }, { "2", false } };
    for (const auto& c : logicTexts)
    {
        logic->KparameterUpdated (1, 0, 2, c.text);
        EXPECT_EQ (c.expected, logic->KgetInitialValue (1)) << c.text;
    }

    auto number = makeBlock<KCTLNFB____CComponent> (feedbackNumberBlock, 1);
    auto bytes = makeBlock<KCTLBFB____CComponent> (feedbackBytesBlock, 1);
    ASSERT_TRUE (number != nullptr && bytes != nullptr);
    // Exponents are understood, so "-2.5e1" is -25. These texts arrive after initialisation but
    // before the first pass, which is early enough to change what that pass emits.
    number->KparameterUpdated (0, 0, 2, "-2.5e1");
    bytes->KparameterUpdated (0, 0, 2, "0a0B");
    EXPECT_EQ (-25.0, number->KgetInitialValue (0));
    EXPECT_EQ (storeShown (storeBytesOf ({ 0x0a, 0x0b })), storeShown (juce::var (bytes->KgetInitialValue (0))));

    // The set value is what the first pass emits.
    scheduler.KrunPass (*bytes);
    EXPECT_EQ (storeShown (storeBytesOf ({ 0x0a, 0x0b })), storeShown (scheduler.KgetOutput (*bytes, 0)));
}

TEST_F (StoreAndFeedbackBlockTest, OnlyTheInitialValueOfAChannelCanBeSet)
{
    auto logic = makeBlock<KCTLLFB____CComponent> (feedbackLogicBlock, 2);
    ASSERT_NE (nullptr, logic);

    // Two channels make 0 and 1 valid, so 2 is just past the end; 255 is the module channel, and
    // parameters 0 and 1 are not the initial value.
    const std::pair<juce::uint8, juce::uint8> ignored[] = { { 255, 2 }, { 2, 2 }, { 0, 0 }, { 0, 1 } };
    for (const auto& [channel, parameter] : ignored)
    {
        SCOPED_TRACE (juce::String (channel) + "/" + juce::String (parameter));
        scheduler.KrunPass (*logic);
        logic->KparameterUpdated (channel, 0, parameter, "1");
        EXPECT_FALSE (logic->KisValueUpdated());
        EXPECT_FALSE (logic->KgetInitialValue (0));
        EXPECT_FALSE (logic->KgetInitialValue (1));
    }

    logic->KparameterUpdated (1, 0, 2, "1");
    EXPECT_TRUE (logic->KisValueUpdated());

    // A new initial value shows only on an output that never held a value.
    scheduler.KrunPass (*logic);
    // The passes in the loop above already put false on this output, so the new initial value true
    // comes too late to show.
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*logic, 1));
}

//==============================================================================
TEST_F (StoreAndFeedbackBlockTest, ALoopThroughAFeedbackBlockTurnsOncePerCycle)
{
    // NOT -> LFB -> back into the NOT: each cycle the NOT inverts what the last cycle gave.
    auto inverter = world.KmakeBlock (feedbackNotBlock, 1, 1);
    auto loop = makeBlock<KCTLLFB____CComponent> (feedbackLogicBlock, 1);
    ASSERT_TRUE (inverter != nullptr && loop != nullptr);
    scheduler.KnumberBlock (*inverter);
    scheduler.Kconnect (*loop, 0, *inverter, 0);
    scheduler.Kconnect (*inverter, 0, *loop, 0);
    inverter->KinitializeProcessControl();

    juce::Array<juce::var> outputs;
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        // The order within a cycle matters: the loop emits first so that the NOT sees the carried
        // value, and the capture comes after the NOT but before KendCycle, while the NOT's result
        // still counts as updated.
        scheduler.KrunPass (*loop);                 // the value carried over from the last cycle
        scheduler.KrunIfRequired (*inverter);
        capture (*loop);                            // what the NOT made, for the next cycle
        outputs.add (scheduler.KgetOutput (*inverter, 0));
        scheduler.KendCycle();
    }

    // The loop starts from its initial false, so the NOT gives true, which is captured. The next
    // cycle emits true and the NOT gives false, and so on: one inversion in each cycle.
    EXPECT_EQ (juce::Array<juce::var> ({ true, false, true, false }), outputs);
}
