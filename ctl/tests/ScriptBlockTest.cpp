/*
 * Tests the block that holds a user script: how it names its inputs and outputs, how script text
 * gets in, and what a pass does with input values. The fixture's makeSettled builds a block, gives
 * it its counts, has it numbered and initialised and runs one pass, so that a later value-updated
 * flag comes from the test's own step. Tests then write inputs or parameters, run passes through
 * the scheduler, and read the block's getters, the output flags and the reports. KendCycle
 * separates the cycles, so that an input updated in one step does not count as updated in the
 * next.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLULUA___CComponent.h"
#include "model/io/KIOPointTypes.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    constexpr int scriptBlock = 800800;

    /** The user's counts of a script block: logic, numeric and byte-stream points. */
    using ScriptCounts = std::array<int, 3>;

    /** Stands in for an engine that runs the script on the computer, which alone sets the
        error flag and the debug log. */
    class ScriptTestEngineBlock : public KCTLULUA___CComponent
    {
    public:
        using KCTLULUA___CComponent::KsetScriptOutcome;
    };

    class ScriptBlockTest : public ::testing::Test
    {
    protected:
        /** A script block with the counts set as the inspector sets them (a count shown plus
            one), numbered and initialised, and passed once so that value updated is clear. */
        template <typename Block = KCTLULUA___CComponent>
        std::unique_ptr<Block> makeSettled (ScriptCounts inputs, ScriptCounts outputs = { 0, 0, 0 })
        {
            auto block = world.KmakeBlock<Block> (scriptBlock);
            if (block == nullptr)
                return nullptr;

            // 193 logic in, 194 logic out, 195 numeric in, 196 numeric out, 197 bytes in, 198 bytes out.
            for (size_t kind = 0; kind < 3; ++kind)
            {
                // Input and output counts alternate, hence the step of 2: numeric is kind 1, so
                // its inputs are at 193 + 2 = 195 and its outputs at 196. A count of 0 is not
                // written at all, which relies on an unset count meaning no points of that kind.
                const int property = KCTLCompilableUserDefinedComponent::kFirstCountProperty + 2 * (int) kind;
                if (inputs[kind] > 0)
                {
                    EXPECT_TRUE (block->KsetPropertyData (property, inputs[kind] + 1));
                }
                if (outputs[kind] > 0)
                {
                    EXPECT_TRUE (block->KsetPropertyData (property + 1, outputs[kind] + 1));
                }
            }

            // The counts have to be in place before this point, because the names and inputs the
            // tests look at exist from initialisation until KreleaseProcessControl.
            scheduler.KnumberBlock (*block);
            block->KinitializeProcessControl();
            scheduler.KrunPass (*block);
            scheduler.KendCycle();
            return block;
        }

        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
    };
}

//==============================================================================
TEST_F (ScriptBlockTest, ValuesAreNamedByTheirNumberAcrossTheKindsAndTheirKind)
{
    struct Case
    {
        ScriptCounts inputs, outputs;
        juce::StringArray inputNames, outputNames;
    };

    // The number runs on through logic, numeric and binary within one direction and starts again
    // at 1 for the outputs. In the first row two logic inputs take 1 and 2, so the numeric one is
    // 3 and the binary one 4, while the only output is 1.
    const Case cases[] = {
        { { 2, 1, 1 }, { 0, 0, 1 }, { "1_Logic", "2_Logic", "3_Numeric", "4_Binary" }, { "1_Binary" } },
        { { 0, 2, 0 }, { 1, 1, 1 }, { "1_Numeric", "2_Numeric" }, { "1_Logic", "2_Numeric", "3_Binary" } },
        { { 0, 0, 0 }, { 0, 0, 0 }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inputNames.joinIntoString (",") + " / " + c.outputNames.joinIntoString (","));
        auto block = makeSettled (c.inputs, c.outputs);
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (c.inputNames, block->KgetInputNames());
        EXPECT_EQ (c.outputNames, block->KgetOutputNames());

        block->KreleaseProcessControl();
        EXPECT_EQ (juce::StringArray(), block->KgetInputNames());
        EXPECT_EQ (juce::StringArray(), block->KgetOutputNames());
    }
}

TEST_F (ScriptBlockTest, OnlyBackslashAndLowerRBecomeACarriageReturn)
{
    struct Case
    {
        const char* text;
        const char* script;
    };

    // The texts are C++ literals, so "a\\rb" is the four characters a, backslash, r, b, and the
    // expected script has three. Other escapes must come through untouched, since they belong to
    // the script's own strings.
    const Case cases[] = {
        { "a\\rb", "a\rb" },
        { "x = 1;\\r\\ry = 2;", "x = 1;\r\ry = 2;" },
        { "\\\\r", "\\\r" }, // the second backslash pairs with the r
        { "s = \"\\n\\t\"", "s = \"\\n\\t\"" },
        { "\\R", "\\R" },
        { "ends with \\", "ends with \\" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);

        // Handed in by a parameter change...
        auto block = makeSettled ({ 0, 0, 0 });
        ASSERT_NE (nullptr, block);
        block->KparameterUpdated (255, 0, KCTLULUA___CComponent::kScriptParameter, c.text);
        EXPECT_EQ (juce::String (c.script), block->KgetScript());
        EXPECT_TRUE (block->KisValueUpdated());

        // ...or stored in the block's current values.
        ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, KCTLULUA___CComponent::kScriptParameter, juce::String (c.text)));
        // Releasing empties the script first, so what is read after the next initialisation can
        // only come from the stored current value, not from the parameter change above.
        block->KreleaseProcessControl();
        EXPECT_EQ (juce::String(), block->KgetScript());
        block->KinitializeProcessControl();
        EXPECT_EQ (juce::String (c.script), block->KgetScript());
    }
}

TEST_F (ScriptBlockTest, OnlyTheScriptOnTheModuleChannelCanBeSet)
{
    struct Case
    {
        juce::uint8 channel;
        juce::uint8 parameter;
        bool taken;
    };

    const Case cases[] = {
        { 255, 0, true }, { 0, 0, false }, { 254, 0, false }, { 255, 1, false }, { 255, 2, false }, { 255, 3, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("channel " + std::to_string (c.channel) + " parameter " + std::to_string (c.parameter));
        // A new block for each row, because an accepted text replaces the script and would spoil
        // the comparison with the template in later rows.
        auto block = makeSettled ({ 1, 0, 0 });
        ASSERT_NE (nullptr, block);
        const auto stored = block->KgetScript(); // the definition's template
        EXPECT_TRUE (stored.contains ("return OutTable, DebugMessage;"));

        block->KparameterUpdated (c.channel, 0, c.parameter, "1");
        EXPECT_EQ (c.taken, block->KisValueUpdated());
        EXPECT_EQ (c.taken ? juce::String ("1") : stored, block->KgetScript());
        // Rows with parameters 1 and 2 would show here if a parameter change could set the error
        // flag or the debug log; those two are only sent out by the block.
        EXPECT_FALSE (block->KisScriptError());
        EXPECT_EQ (juce::String(), block->KgetDebugLog());
    }
}

//==============================================================================
TEST_F (ScriptBlockTest, APassKeepsEveryUpdatedInputAndWritesNothing)
{
    auto block = makeSettled ({ 2, 1, 2 }, { 1, 1, 1 });
    ASSERT_NE (nullptr, block);
    const auto byteBlock = [] (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;
        for (auto b : bytes)
        {
            const auto byte = (juce::uint8) b;
            block.append (&byte, 1);
        }
        return block;
    };

    // Inputs: 0-1 logic, 2 numeric, 3-4 byte stream.
    scheduler.KsetInput (*block, 1, true);
    // Inputs are written by their position over all kinds but read back by their position within
    // the kind: input 2 is numeric input 0, and input 3 is byte-stream input 0.
    scheduler.KsetInput (*block, 2, 3.5);
    scheduler.KsetInput (*block, 3, byteBlock ({ 0x01, 0xab }));
    scheduler.KsetInput (*block, 4, 7); // no bytes: skipped
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));

    EXPECT_FALSE (block->KgetLogicInput (0));
    EXPECT_TRUE (block->KgetLogicInput (1));
    EXPECT_EQ (3.5, block->KgetNumericInput (0));
    EXPECT_EQ (byteBlock ({ 0x01, 0xab }), block->KgetBinaryInput (0));
    EXPECT_EQ (0u, block->KgetBinaryInput (1).getSize()); // the framework compares empty blocks through a null pointer
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    EXPECT_FALSE (block->KisValueUpdated());
    for (int output = 0; output < 3; ++output)
    {
        EXPECT_FALSE (scheduler.KisOutputPresent (*block, output)) << output;
        EXPECT_FALSE (scheduler.KisOutputUpdated (*block, output)) << output;
    }
    scheduler.KendCycle();

    // Updated counts without present; a value kept stays until the input is updated again.
    const auto numeric = block->KgetInputBuffer (2);
    *scheduler.values[(int) numeric] = -2.0;
    scheduler.presentFlags.set ((int) numeric, 0);
    scheduler.updatedFlags.set ((int) numeric, 1);
    scheduler.KrunPass (*block);
    EXPECT_EQ (-2.0, block->KgetNumericInput (0));
    // These two inputs were not updated in this cycle, so they still show what the first pass
    // kept.
    EXPECT_TRUE (block->KgetLogicInput (1));
    EXPECT_EQ (byteBlock ({ 0x01, 0xab }), block->KgetBinaryInput (0));
    scheduler.KendCycle();

    EXPECT_FALSE (block->KgetLogicInput (2)); // outside the kind
    EXPECT_EQ (0.0, block->KgetNumericInput (-1));
}

TEST_F (ScriptBlockTest, AnUpdatedInputClearsTheScriptErrorAndHandsOutTheDebugLog)
{
    // Has to be registered before makeSettled runs, so that the block made there is the derived
    // class, whose public KsetScriptOutcome lets the test set the error flag and log directly.
    KObjectFactory::KregisterConstructor ("KCTLULUA___CComponent", [] (void*) { return std::make_unique<ScriptTestEngineBlock>(); });

    struct Case
    {
        const char* name;
        bool error;
        const char* log;
        juce::StringArray reports;
    };

    // In a report, 255 is the module channel and the last number before the equals sign is the
    // parameter. Parameter 1 goes out as 0 when a set error is cleared, and parameter 2 carries
    // the log text, always after the error. Whatever was not set gives no report.
    const Case cases[] = {
        { "error and log", true, "line 3: nil value", { "9/255/0/1=0", "9/255/0/2=line 3: nil value" } },
        { "error only", true, "", { "9/255/0/1=0" } },
        { "log only", false, "x=1", { "9/255/0/2=x=1" } },
        { "neither", false, "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto block = makeSettled<ScriptTestEngineBlock> ({ 0, 0, 1 });
        ASSERT_NE (nullptr, block);
        block->KsetScriptOutcome (c.error, c.log);

        // A pass without an updated input (here after a parameter change) keeps both.
        block->KparameterUpdated (255, 0, KCTLULUA___CComponent::kScriptParameter, "return OutTable;");
        // The parameter change alone is enough to make the block ask for a pass, so this pass
        // really runs, with no input updated.
        EXPECT_TRUE (scheduler.KrunIfRequired (*block));
        EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());

        // Nor does an updated byte-stream input without bytes count.
        scheduler.KsetInput (*block, 0, "01ab");
        scheduler.KrunPass (*block);
        EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
        // The log is not checked here, but the reports expected below could not contain its text
        // if this pass had dropped it.
        EXPECT_EQ (c.error, block->KisScriptError());
        scheduler.KendCycle();

        // One real byte is enough to count as an updated input. The reports are collected before
        // the outcome is cleared, which is why they still show the log while the getters are
        // already empty.
        scheduler.KsetInput (*block, 0, juce::MemoryBlock ("\x01", 1));
        scheduler.KrunPass (*block);
        EXPECT_EQ (c.reports, scheduler.KtakeReportsOf (*block));
        EXPECT_FALSE (block->KisScriptError());
        EXPECT_EQ (juce::String(), block->KgetDebugLog());
        scheduler.KendCycle();

        // Handed out once.
        scheduler.KsetInput (*block, 0, juce::MemoryBlock ("\x02", 1));
        // The input is updated again, so the pass takes the same path as before, but the flag is
        // clear and the log empty by now and nothing is left to report.
        scheduler.KrunPass (*block);
        EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
        scheduler.KendCycle();
    }
}
