#include "project/tests/SchematicTestWorld.h"

#include "compiler/KSchematicResourceUsage.h"
#include "definitions/KObjectDefinition.h"

namespace
{
    // Pembra costs: a module of 1000 MIPS and 100 words of Data Mem A (200 MIPS per further
    // channel), and a signal output.
    const char* const schematicResourceDefinitions[] = {
        R"XML(<DEFINITION ID="22" NAME="COST___0" DESC="Cost" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/>
             <DSP_PEMBRA_MIPS MIPS_BASE="1000" MIPS_ADD_CH="200" MEM_BASE="100"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="23" NAME="OUTPUT_0" DESC="Output" DRAG_TYPE="KelvanDSPTreeItem" IS_SIGNAL_OUTPUT="TRUE">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS MIPS_BASE="100"/>
           </DEFINITION>)XML",
    };

    constexpr int resourceCostModule = 22;
    constexpr int resourceOutputModule = 23;

    struct SchematicResourceDefinitions
    {
        SchematicResourceDefinitions()
        {
            for (const char* text : schematicResourceDefinitions)
                installed.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
        }

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> installed;
    };

    class SchematicResourceTest : public ::testing::Test
    {
    protected:
        SchematicResourceTest()
        {
            schematic.KsetDSPDeviceType (1, 2);
            schematic.KsetDSPResourceLimits (10000, { 1000, 0, 0, 0, 0, 0, 0 }, 4, 0, {});
        }

        SchematicResourceDefinitions definitions; // outlives the schematic's modules
        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
    };
}

TEST_F (SchematicResourceTest, FiguresComeFromTheModulesCostsSpreadOverTheCores)
{
    // Without modules only the cores' base overhead.
    EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());
    EXPECT_DOUBLE_EQ (15.0, schematic.KgetMIPSUsage (0));

    auto* first = world.add (resourceCostModule, 10, 10);
    world.add (resourceCostModule, 200, 10);
    ASSERT_NE (nullptr, first);

    // An added module works out its own cost at once; the schematic's figures wait.
    EXPECT_EQ (1000u, first->KgetModuleMIPS());
    EXPECT_DOUBLE_EQ (10.0, first->KgetMIPS());
    EXPECT_TRUE (schematic.KisResourceUsageOutOfDate());

    juce::uint32 mips = 0;
    std::array<juce::uint32, KSchematicContainer::kNumMemoryKinds> memory {};
    schematic.KcalculateResourceUsage (false, 0, 0, &mips, memory.data());
    EXPECT_EQ (3000u + 2000u, mips);
    EXPECT_EQ (200u, memory[0]);
    EXPECT_DOUBLE_EQ (25.0, schematic.KgetMIPSUsage (0));
    EXPECT_DOUBLE_EQ (25.0, schematic.KgetMIPSUsage (1));
    EXPECT_DOUBLE_EQ (100 * 100.0 / (1000 - 4 * 64), schematic.KgetMemoryUsage (1, 0));
    EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());

    // A module whose cost changes tells the schematic, which has it work the cost out again.
    first->KsetNumInputs (3);
    schematic.KmoduleChangedHandler (first);
    EXPECT_EQ (1400u, first->KgetModuleMIPS());
    EXPECT_TRUE (schematic.KisResourceUsageOutOfDate());
    schematic.KinvalidateResourceUsage();
    EXPECT_DOUBLE_EQ ((3000 + 1400 + 1000) / 200.0, schematic.KgetMIPSUsage (0));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (SchematicResourceTest, PlacementGivesCoresAndCompiledIDs)
{
    juce::Array<KDSPCompilableComponent*> sequence { world.add (resourceCostModule, 10, 10), world.add (resourceOutputModule, 200, 10),
                                                     world.add (resourceCostModule, 400, 10) };
    bool overflow = true;
    juce::String report ("old");

    // Adding the modules left the figures out of date, as the pre-compile leaves them.
    ASSERT_TRUE (schematic.KisResourceUsageOutOfDate());
    schematic.kassignModulesToCores (4, 0, sequence, &overflow, &report);

    juce::StringArray placed;
    for (auto* m : sequence)
        placed.add (juce::String (m->KgetCore()) + ":" + juce::String (m->KgetDynamicID()));
    EXPECT_EQ ((juce::StringArray { "0:0", "1:4096", "1:4097" }), placed);
    EXPECT_FALSE (overflow);
    EXPECT_TRUE (report.isEmpty());
    EXPECT_DOUBLE_EQ (25.0, schematic.KgetMIPSUsage (0));
    EXPECT_DOUBLE_EQ (26.0, schematic.KgetMIPSUsage (1));
    EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());

    // Up to date, the placement leaves everything as it is.
    overflow = true;
    sequence[0]->KsetCore (1);
    schematic.kassignModulesToCores (4, 0, sequence, &overflow, &report);
    EXPECT_TRUE (overflow);
    EXPECT_EQ (1u, sequence[0]->KgetCore());

    // The steps on one core's working sets, as the schematic hands them through.
    KCoreWorkingSets sets;
    juce::uint32 mips = 0;
    std::array<juce::uint32, KSchematicContainer::kNumMemoryKinds> memory {};
    schematic.kgetModuleCost (*sequence[0], false, &mips, memory.data(), sets);
    schematic.kassignObjectPerCoreLimit (*sequence[0], sets);
    EXPECT_EQ (1000u, mips);
    EXPECT_EQ (100u, memory[0]);
    EXPECT_FALSE (schematic.kisPerCoreLimitReached (*sequence[0], sets));
}
