/*
 * Checks the gate blocks through the scheduler: inputs go into buffers, a pass compares them with
 * the values the gate remembers, reports the changed ones and, when the inputs allow it, emits and
 * reports the result. AND, OR and XOR give one result for the block and need all inputs present
 * and at least one updated, while NOT treats each channel alone. Initialisation sets the
 * remembered values and a value-updated flag, which alone is enough to call for a pass, so the
 * expectations depend on which flags are still set at that moment.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLLogicGateBlocks.h"
#include "ctl/KCTLValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
    constexpr int gateAnd = 800100;
    constexpr int gateOr = 800101;
    constexpr int gateNot = 800102;
    constexpr int gateXor = 800103;

    /** The report texts of a block with module ID 12: "/CTL/<name>/12/9/<channel>/0/<parameter>=<text>". */
    juce::String gateReport (const char* name, int channel, int parameter, bool value)
    {
        return juce::String ("/CTL/") + name + "/12/9/" + juce::String (channel) + "/0/" + juce::String (parameter) + "="
             + (value ? "1" : "0");
    }

    juce::StringArray gateLines (std::initializer_list<juce::String> lines)
    {
        juce::StringArray array;
        for (const auto& line : lines)
            array.add (line);
        return array;
    }

    class LogicGateBlockTest : public ::testing::Test
    {
    protected:
        /** A gate of n inputs, numbered and initialised. */
        std::unique_ptr<KCTLCompilableComponent> makeGate (int objectID, int inputs)
        {
            // The caller must check for null, because a gate that could not be made is handed back
            // without being numbered or initialised.
            auto gate = world.KmakeBlock (objectID, inputs, 1);
            if (gate != nullptr)
            {
                scheduler.KnumberBlock (*gate);
                gate->KinitializeProcessControl();
            }
            return gate;
        }

        KCTLTest::KBlockWorld world;
        KCTLTest::KTestScheduler scheduler;
    };
}

//==============================================================================
TEST_F (LogicGateBlockTest, EachGateIsItsOwnClass)
{
    // AND, OR and XOR share KCTLLogicGateComponent; NOT stands outside that class, so exactly one
    // of the two casts succeeds for each type.
    for (int objectID : { gateAnd, gateOr, gateNot, gateXor })
    {
        auto block = world.KmakeBlock (objectID, 2, 1);
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (objectID == gateNot, dynamic_cast<KCTLNOT____CComponent*> (block.get()) != nullptr) << objectID;
        EXPECT_EQ (objectID != gateNot, dynamic_cast<KCTLLogicGateComponent*> (block.get()) != nullptr) << objectID;
    }
}

TEST_F (LogicGateBlockTest, TheGatesCombineEveryInput)
{
    struct Case
    {
        int objectID;
        std::vector<bool> inputs;
        bool output;
    };

    // XOR is true for an odd number of true inputs: two trues give false, three give true.
    const Case cases[] = {
        { gateAnd, { true, true }, true },          { gateAnd, { true, false }, false },
        { gateAnd, { true, true, false }, false },  { gateOr, { false, false }, false },
        { gateOr, { false, true }, true },          { gateOr, { false, false, true }, true },
        { gateXor, { true, false }, true },         { gateXor, { true, true }, false },
        { gateXor, { true, true, true }, true },    { gateXor, { false, false, false }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.objectID) + " with " + juce::String ((int) c.inputs.size()) + " inputs");
        // A scheduler of its own gives each case buffers from 1 and empty report lists, so nothing
        // from the gate before is counted.
        KCTLTest::KTestScheduler fresh;
        auto gate = world.KmakeBlock (c.objectID, (int) c.inputs.size(), 1);
        ASSERT_NE (nullptr, gate);
        fresh.KnumberBlock (*gate);
        gate->KinitializeProcessControl();

        for (int i = 0; i < (int) c.inputs.size(); ++i)
            fresh.KsetInput (*gate, i, c.inputs[(size_t) i]);

        EXPECT_TRUE (fresh.KrunIfRequired (*gate));
        EXPECT_EQ (juce::var (c.output), fresh.KgetOutput (*gate, 0));
        EXPECT_TRUE (fresh.KisOutputUpdated (*gate, 0));

        // Every input that differs from the false it started from is reported, then the result.
        const auto reports = fresh.KtakeReports();
        ASSERT_FALSE (reports.isEmpty());
        EXPECT_EQ (gateReport (gate->KgetModuleDefinitionName().toRawUTF8(), 255, 1, c.output), reports[reports.size() - 1]);
        // For { true, true, false } the two true inputs and the result make three reports.
        EXPECT_EQ ((int) std::count (c.inputs.begin(), c.inputs.end(), true) + 1, reports.size());
    }
}

TEST_F (LogicGateBlockTest, TheOutputGoesOutOnEveryPassWithAnUpdatedInputAndOnlyThen)
{
    auto gate = makeGate (gateAnd, 2);
    ASSERT_NE (nullptr, gate);

    scheduler.KsetInput (*gate, 0, true);
    scheduler.KsetInput (*gate, 1, true);
    EXPECT_TRUE (scheduler.KrunIfRequired (*gate));
    EXPECT_EQ (gateLines ({ gateReport ("AND____C", 0, 0, true), gateReport ("AND____C", 1, 0, true),
                                    gateReport ("AND____C", 255, 1, true) }),
               scheduler.KtakeReports());
    scheduler.KendCycle();

    // The same inputs, nothing written: no pass wanted, and a forced one emits nothing.
    EXPECT_FALSE (scheduler.KrunIfRequired (*gate));
    // KrunPass skips the pass test, which shows that the pass itself also looks at the updated
    // flags before it emits.
    scheduler.KrunPass (*gate);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*gate, 0));
    EXPECT_TRUE (scheduler.KtakeReports().isEmpty());

    // An input written with the value it had is not reported; the unchanged result still is.
    scheduler.KsetInput (*gate, 1, true);
    // Writing sets the updated flag even when the value stays the same, and the flag, not a change
    // of value, calls for the pass and the output.
    EXPECT_TRUE (scheduler.KrunIfRequired (*gate));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*gate, 0));
    EXPECT_EQ (gateLines ({ gateReport ("AND____C", 255, 1, true) }), scheduler.KtakeReports());
}

TEST_F (LogicGateBlockTest, WithAnInputMissingNothingIsEmittedButChangedInputsAreReported)
{
    // NOT is left out because its channels do not wait for one another.
    for (int objectID : { gateAnd, gateOr, gateXor })
    {
        SCOPED_TRACE (objectID);
        KCTLTest::KTestScheduler fresh;
        auto gate = world.KmakeBlock (objectID, 3, 1);
        ASSERT_NE (nullptr, gate);
        fresh.KnumberBlock (*gate);
        gate->KinitializeProcessControl();
        const auto name = gate->KgetModuleDefinitionName();

        // Input 1 stays without a value, so no result is formed, not even by OR, which this one
        // true input would settle.
        fresh.KsetInput (*gate, 0, true);
        fresh.KsetInput (*gate, 2, false); // equal to the remembered false
        EXPECT_TRUE (fresh.KrunIfRequired (*gate));

        EXPECT_FALSE (fresh.KisOutputPresent (*gate, 0));
        EXPECT_EQ (gateLines ({ gateReport (name.toRawUTF8(), 0, 0, true) }), fresh.KtakeReports());
    }
}

TEST_F (LogicGateBlockTest, AfterInitialisationAPassWithoutUpdatedInputOnlyClearsTheFlag)
{
    auto gate = makeGate (gateOr, 2);
    ASSERT_NE (nullptr, gate);
    scheduler.KsetInput (*gate, 0, true);
    scheduler.KsetInput (*gate, 1, true);
    scheduler.KendCycle();

    // KendCycle has cleared the updated flags and left the inputs present, so only the flag set by
    // initialisation can make this pass run.
    EXPECT_TRUE (gate->KisValueUpdated());
    EXPECT_TRUE (scheduler.KrunIfRequired (*gate));
    EXPECT_FALSE (gate->KisValueUpdated());
    EXPECT_FALSE (scheduler.KisOutputPresent (*gate, 0));

    // The inputs were compared all the same: they are no longer news.
    EXPECT_EQ (gateLines ({ gateReport ("OR_____C", 0, 0, true), gateReport ("OR_____C", 1, 0, true) }),
               scheduler.KtakeReports());
}

TEST_F (LogicGateBlockTest, RememberedValuesStartFromTheCurrentValues)
{
    // Made without makeGate, which would initialise before the current value is stored.
    auto gate = world.KmakeBlock (gateAnd, 2, 1);
    ASSERT_NE (nullptr, gate);
    // The key reads module type 9, channel 1, 0, parameter 0, the same order as the report path
    // "9/1/0/0", so this is the remembered value of input 1.
    ASSERT_TRUE (gate->KsetCurrentValueByKeyBytes (9, 1, 0, 0, true));
    scheduler.KnumberBlock (*gate);
    gate->KinitializeProcessControl();

    scheduler.KsetInput (*gate, 0, true);
    scheduler.KsetInput (*gate, 1, true);
    // Input 1 is true and was remembered as true, so only input 0 and the result are reported.
    scheduler.KrunPass (*gate);
    EXPECT_EQ (gateLines ({ gateReport ("AND____C", 0, 0, true), gateReport ("AND____C", 255, 1, true) }),
               scheduler.KtakeReports());

    // Without current values every remembered value starts false.
    gate->KdeleteCurrentValueList();
    gate->KinitializeProcessControl();
    scheduler.KrunPass (*gate);
    // The inputs are still present and updated because no cycle was ended; both differ from false
    // again, and with the result that makes three.
    EXPECT_EQ (3, scheduler.KtakeReports().size());
}

TEST_F (LogicGateBlockTest, AGateKeepsTheFramesParameterSet)
{
    auto gate = makeGate (gateXor, 2);
    ASSERT_NE (nullptr, gate);
    // This pass uses up the flag left by initialisation, so that the check below sees only what
    // KparameterUpdated does.
    scheduler.KrunPass (*gate);
    ASSERT_FALSE (gate->KisValueUpdated());

    gate->KparameterUpdated (255, 0, 1, "1");
    EXPECT_TRUE (gate->KisValueUpdated());
    scheduler.KrunPass (*gate);
    EXPECT_FALSE (scheduler.KisOutputPresent (*gate, 0));
}

//==============================================================================
TEST_F (LogicGateBlockTest, NotInvertsEachWrittenChannelAndLeavesTheOthersAlone)
{
    auto inverter = makeGate (gateNot, 3);
    ASSERT_NE (nullptr, inverter);
    ASSERT_EQ (3, inverter->KgetNumOutputIO());

    // Channel 0 written false, channel 1 present from an earlier cycle, channel 2 never written.
    scheduler.KsetInput (*inverter, 1, true);
    // Leaves input 1 present but no longer updated, which for NOT is not enough to emit its
    // channel.
    scheduler.KendCycle();
    scheduler.KsetInput (*inverter, 0, false);
    EXPECT_TRUE (scheduler.KrunIfRequired (*inverter));

    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*inverter, 0));
    EXPECT_TRUE (scheduler.KisOutputUpdated (*inverter, 0));
    EXPECT_FALSE (scheduler.KisOutputPresent (*inverter, 1));
    EXPECT_FALSE (scheduler.KisOutputPresent (*inverter, 2));
    // Input 0 was written false, equal to the remembered value, so only the output is reported.
    EXPECT_EQ (gateLines ({ gateReport ("NOT____C", 0, 1, true) }), scheduler.KtakeReports());
    scheduler.KendCycle();

    // A changed input is reported before its output; an unchanged one only gives the output.
    scheduler.KsetInput (*inverter, 0, true);
    scheduler.KsetInput (*inverter, 2, false);
    scheduler.KrunIfRequired (*inverter);
    EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*inverter, 0));
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*inverter, 2));
    // The channels are worked through one by one: input then output of channel 0, then channel 2,
    // whose false matches the remembered one.
    EXPECT_EQ (gateLines ({ gateReport ("NOT____C", 0, 0, true), gateReport ("NOT____C", 0, 1, false),
                                    gateReport ("NOT____C", 2, 1, true) }),
               scheduler.KtakeReports());
}

TEST_F (LogicGateBlockTest, ReleaseAndRepeatedInitialisationLeaveAWorkingGate)
{
    auto gate = makeGate (gateAnd, 2);
    ASSERT_NE (nullptr, gate);
    gate->KinitializeProcessControl();
    gate->KreleaseProcessControl();

    // Released, the gate still runs; its inputs have no path to report under.
    scheduler.KsetInput (*gate, 0, true);
    scheduler.KsetInput (*gate, 1, true);
    scheduler.KrunPass (*gate);
    EXPECT_EQ (gateLines ({ "(none)=1", "(none)=1", gateReport ("AND____C", 255, 1, true) }), scheduler.KtakeReports());

    gate->KinitializeProcessControl();
    scheduler.KrunPass (*gate);
    // Initialising gives the inputs their paths back and lets them start from false again, so both
    // still-updated values are reported once more.
    EXPECT_EQ (gateLines ({ gateReport ("AND____C", 0, 0, true), gateReport ("AND____C", 1, 0, true),
                                    gateReport ("AND____C", 255, 1, true) }),
               scheduler.KtakeReports());
}
