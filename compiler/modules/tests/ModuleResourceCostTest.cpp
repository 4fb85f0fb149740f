/*
 * Checks the MIPS and memory figures that a module calculates from its definition, and their share
 * of the given capacity. The fixture registers five definitions and loads modules of them from
 * XML; the tests then run KcalculateModuleResource with capacities and a rate code. A figure comes
 * from a per-channel formula or from a table for the FIR filter and the room combiner, or it stays
 * as it was set before. Counts outside the tables, repeated calculation, zero capacity and a
 * module without a definition are covered as well.
 */
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Cost figures: a plain module with the general formula on both families (channel only on
    // Pembra), the FIR filter and the room combiner with their tables, a module whose
    // memory figure is odd and one whose MIPS figure is hard-coded without a table.
    const char* const resourceCostDefinitions[] = {
        R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_2_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/>
             <DSP_CALVORIA_MIPS MIPS_BASE="100" MIPS_1_CH="50" MIPS_ADD_CH="30" MEM_BASE="1 2 3 4 5 6 7"
                                MEM_1_CH="10 10 10 10 10 10 10" MEM_ADD_CH="4 4 4 4 4 4 4"/>
             <DSP_PEMBRA_MIPS CH_ONLY="TRUE" MIPS_BASE="100" MIPS_1_CH="50" MIPS_ADD_CH="30" MEM_BASE="1 2 3 4 5 6 7"
                              MEM_1_CH="10 10 10 10 10 10 10" MEM_ADD_CH="4 4 4 4 4 4 4"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="29" NAME="ODD____0" DESC="Odd" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_CALVORIA_MIPS MEM_1_CH="0 265"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="65" NAME="FIR____0" DESC="FIR Filter" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
             <DSP_FREQUENCY FRQ_1="TRUE" FRQ_3="TRUE"/>
             <DSP_PEMBRA_MIPS CH_ONLY="TRUE" MIPS_HARDCODE="TRUE" DM_HARDCODE="TRUE" MEM_BASE="8 8 8 8 8 8 8"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="31" NAME="HARD___0" DESC="Hard-coded" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
             <DSP_CALVORIA_MIPS MIPS_HARDCODE="TRUE" MIPS_BASE="100" MIPS_1_CH="50" MIPS_ADD_CH="30"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="125" NAME="ROOM_C_0" DESC="Room Combiner" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_2="TRUE"/>
             <DSP_FREQUENCY FRQ_2="TRUE"/>
             <DSP_CALVORIA_MIPS CH_ONLY="TRUE" MIPS_HARDCODE="TRUE" DM_HARDCODE="TRUE" MEM_ADD_CH="0 2 2 2 2 2 2"/>
           </DEFINITION>)XML",
    };

    using Figures = std::array<juce::uint32, KDSPCompilableComponent::kNumResourceCounters>;

    class ModuleResourceCostTest : public ::testing::Test
    {
    protected:
        ModuleResourceCostTest()
        {
            for (const char* text : resourceCostDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
        }

        // Loading from XML sends the counts through the same reading step as a project file, and a
        // negative one is refused there. Family 0 is Calvoria and family 1 is Pembra.
        std::unique_ptr<KDSPCompilableComponent> module (int objectID, int family, int numIn, int numOut, int bands)
        {
            auto made = KTest::KloadObject ("<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" DSP_TYPE=\"" + juce::String (family)
                                            + "\" NUM_IN=\"" + juce::String (numIn) + "\" NUM_OUT=\"" + juce::String (numOut)
                                            + "\" NUM_FRQ=\"" + juce::String (bands) + "\"/>",
                                            nullptr);
            auto* compilable = dynamic_cast<KDSPCompilableComponent*> (made.get());
            EXPECT_NE (nullptr, compilable);
            // Ownership moves over only after a successful cast; otherwise made still frees the
            // object and the caller gets null.
            if (compilable != nullptr)
                made.release();

            return std::unique_ptr<KDSPCompilableComponent> (compilable);
        }

        // Puts the MIPS figure at index 0 and the seven memory kinds behind it, so that a whole
        // row is compared at once. The array needs room for eight figures.
        static Figures figures (const KDSPCompilableComponent& m)
        {
            Figures all {};
            all[0] = m.KgetModuleMIPS();
            const auto memory = m.KgetModuleMemory();
            std::copy (memory.begin(), memory.end(), all.begin() + 1);
            return all;
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        // With 1000 everywhere, a percentage is the figure divided by 10: 480 gives 48.0.
        const KDSPCompilableComponent::MemoryCounts capacities { 1000, 1000, 1000, 1000, 1000, 1000, 1000 };
    };
}

// The formula is base + first channel + (channels - 1) x further channel. Twelve channels give 100
// + 50 + 11 x 30 = 480 MIPS, and for the first memory kind 1 + 10 + 11 x 4 = 55, raised to the
// even 56. Channels are inputs times outputs, or the inputs alone where the definition says
// channel only.
TEST_F (ModuleResourceCostTest, FiguresFollowTheFormulaTheTablesAndTheRateCode)
{
    struct Case
    {
        const char* what;
        int objectID, family, numIn, numOut, bands, rate;
        Figures expected; // MIPS, then the seven memory kinds
    };

    // The rate code applies before the rounding to even: External Mem is 7 + 10 = 17, so code 1
    // gives 34 and not 2 x 18 = 36. In the FIR and combiner rows the memory kinds without a table
    // still follow the formula, such as 31 x 2 = 62 for 32 channels.
    const Case cases[] = {
        { "one channel: first channel and base only", 21, 0, 1, 1, 0, 0, { 150, 12, 12, 14, 14, 16, 16, 18 } },
        { "4 inputs x 3 outputs: 12 channels", 21, 0, 4, 3, 0, 0, { 480, 56, 56, 58, 58, 60, 60, 62 } },
        { "channel only: 4 channels", 21, 1, 4, 3, 0, 0, { 240, 24, 24, 26, 26, 28, 28, 30 } },
        { "rate code 1 doubles MIPS and External Mem", 21, 0, 1, 1, 0, 1, { 300, 12, 12, 14, 14, 16, 16, 34 } },
        { "rate code 2 quadruples MIPS and External Mem", 21, 0, 1, 1, 0, 2, { 600, 12, 12, 14, 14, 16, 16, 68 } },
        { "an odd figure is raised to even", 29, 0, 1, 0, 0, 0, { 0, 0, 266, 0, 0, 0, 0, 0 } },
        { "FIR 3 bands on 2 channels", 65, 1, 2, 1, 3, 0, { 25540, 806, 8, 780, 8, 8, 8, 8 } },
        { "FIR at rate code 2: External Mem by formula", 65, 1, 2, 1, 3, 2, { 102160, 806, 8, 780, 8, 8, 8, 32 } },
        { "room combiner with 2 channels", 125, 0, 2, 0, 0, 0, { 3515, 458, 2, 2, 2, 2, 2, 2 } },
        { "room combiner with 32 channels", 125, 0, 32, 0, 0, 0, { 172200, 8378, 62, 62, 62, 62, 62, 62 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = module (c.objectID, c.family, c.numIn, c.numOut, c.bands);
        ASSERT_NE (nullptr, m);

        m->KcalculateModuleResource (1000, capacities, c.rate);
        EXPECT_EQ (c.expected, figures (*m));
        EXPECT_DOUBLE_EQ (c.expected[0] / 10.0, m->KgetMIPS());
        EXPECT_DOUBLE_EQ (c.expected[1] / 10.0, m->KgetMemory()[0]);
    }

    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

// A count outside a table leaves the figure alone and logs one error per table lookup. The FIR
// filter looks up MIPS and two memory kinds, hence 3 messages; the room combiner looks up MIPS and
// one memory kind, hence 2. A negative count adds the message from loading and counts as 0 from
// then on, as the text shows.
TEST_F (ModuleResourceCostTest, CountsOutsideATableLogAndKeepTheFigure)
{
    struct Case
    {
        const char* what;
        int objectID, family, numIn, bands;
        const char* message;
        int messages; // once for MIPS and once per table memory kind, and any refusal on reading
    };

    // Counts a project file may hold: none of them may read outside a table.
    const Case cases[] = {
        { "FIR without bands", 65, 1, 2, 0, "FIR exceed number of Frequency Band :!0", 3 },
        // A negative band count is already refused (and logged) as the file is read.
        { "FIR with -1 bands", 65, 1, 2, -1, "FIR exceed number of Frequency Band :!0", 4 },
        { "FIR with 13 bands", 65, 1, 2, 13, "FIR exceed number of Frequency Band :!13", 3 },
        { "room combiner with 40 channels", 125, 0, 40, 0, "Room combiner exceed number of channels :!40", 2 },
        { "room combiner without channels but with bands", 125, 0, 0, 2, "Room combiner exceed number of channels :!0", 2 },
        { "room combiner with -3 channels", 125, 0, -3, 2, "Room combiner exceed number of channels :!0", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Opened before the module is loaded, or the message about a negative count would be
        // missed.
        KTest::KLogCapture caseLog { K_LOG_ERROR };
        auto m = module (c.objectID, c.family, c.numIn, 1, c.bands);
        ASSERT_NE (nullptr, m);
        // A figure other than 0, so that keeping it can be told from clearing it. Rate code 2 then
        // makes it 4000.
        m->KsetModuleMIPS (1000);

        m->KcalculateModuleResource (1000, capacities, 2);

        // The MIPS figure is kept, and still scaled by the rate code; Data Mem A keeps its 0.
        EXPECT_EQ (4000u, m->KgetModuleMIPS());
        EXPECT_EQ (0u, m->KgetModuleMemory()[0]);
        EXPECT_EQ (c.messages, caseLog.KgetMessages().size()) << caseLog.KgetText();
        EXPECT_TRUE (caseLog.Kcontains (juce::String ("KDSPCompilableComponent::KcalculateModuleResource: ") + c.message)) << caseLog.KgetText();
    }
}

// The scaled result must not become the base of the next calculation: at rate code 2 the figure
// stays 4000, where scaling it again would give 16000 and then 64000. The hard-coded module has
// formula attributes too, but they are not applied: for its two channels they would give 100 + 50
// + 30 = 180.
TEST_F (ModuleResourceCostTest, AKeptMIPSFigureIsScaledOncePerCalculation)
{
    struct Case
    {
        const char* what;
        int objectID, family, numIn, bands;
    };

    // Figures that no formula or table gives keep the module's base figure.
    const Case cases[] = {
        { "hard-coded module on two channels", 31, 0, 2, 0 },
        { "room combiner with 40 channels", 125, 0, 40, 0 },
        { "FIR with 13 bands", 65, 1, 2, 13 },
    };

    for (const auto& c : cases)
    {
        for (const int rate : { 0, 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.what) + ", rate code " + juce::String (rate));
            auto m = module (c.objectID, c.family, c.numIn, 1, c.bands);
            ASSERT_NE (nullptr, m);
            m->KsetModuleMIPS (1000);

            const juce::uint32 expected = rate == 0 ? 1000u : (rate == 1 ? 2000u : 4000u);
            for (int recalculation = 0; recalculation < 3; ++recalculation)
            {
                m->KcalculateModuleResource (1000, capacities, rate);
                EXPECT_EQ (expected, m->KgetModuleMIPS()) << "calculation " << recalculation + 1;
                EXPECT_DOUBLE_EQ (expected / 10.0, m->KgetMIPS());
            }
        }
    }
}

// A capacity of 0 allows no percentage, so the earlier one stays, while the figure itself is still
// calculated.
TEST_F (ModuleResourceCostTest, ZeroCapacityKeepsThePercentageAndNoDefinitionChangesNothing)
{
    auto m = module (21, 0, 1, 1, 0);
    ASSERT_NE (nullptr, m);
    m->KsetMIPS (42.0);
    m->KsetMemory ({ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0 });

    // The memory kinds with a capacity become 12 of 200 = 6.0 percent and 18 of 400 = 4.5 percent.
    // The five with 0 keep 2.0 to 6.0, and MIPS keeps 42.0.
    m->KcalculateModuleResource (0, { 200, 0, 0, 0, 0, 0, 400 }, 0);
    EXPECT_DOUBLE_EQ (42.0, m->KgetMIPS());
    const KDSPCompilableComponent::MemoryFigures expected { 6.0, 2.0, 3.0, 4.0, 5.0, 6.0, 4.5 };
    EXPECT_EQ (expected, m->KgetMemory());
    EXPECT_EQ (150u, m->KgetModuleMIPS());

    // A row of the module class without a definition keeps its figures and logs why.
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (30, nullptr, nullptr));
    auto* undefined = dynamic_cast<KDSPCompilableComponent*> (made.get());
    ASSERT_NE (nullptr, undefined);
    undefined->KsetModuleMIPS (7);
    // Rate code 2 would turn 7 into 28, so the 7 below shows that the calculation stopped before
    // scaling.
    undefined->KcalculateModuleResource (1000, capacities, 2);
    EXPECT_EQ (7u, undefined->KgetModuleMIPS());
    EXPECT_DOUBLE_EQ (0.0, undefined->KgetMIPS());
    EXPECT_TRUE (log.Kcontains ("KDSPCompilableComponent::KcalculateModuleResource: Connot obtain module definition!"));
}
