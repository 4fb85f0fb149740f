#include "project/tests/SchematicTestWorld.h"

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "devices/KBaseDevice.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "model/io/KCompilableIO.h"

#include <cmath>

namespace
{
    class SchematicCompileTest : public ::testing::Test
    {
    protected:
        SchematicCompileTest()
        {
            schematic.KsetDSPDeviceType (1, 1);
            schematic.KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
            EXPECT_TRUE (netlist->KinitializeNetlistHeader (42, 1));
        }

        bool compile (KBaseDevice* target)
        {
            return schematic.KcompileSchematic (target, netlist.get(), preset.get(), thirdParty.get(), &result, &report);
        }

        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
        KSchematicTest::CompileDevice device;
        KDSPKelvanNetlist::Ptr netlist { new KDSPPembraNetlist() };
        KDSPKelvanPreset::Ptr preset { new KDSPPembraPreset() };
        KDSPKelvan3rdPartyControlConfig::Ptr thirdParty { new KDSPPembra3rdPartyControlConfig() };
        int result = 0;
        juce::String report;
    };
}

TEST_F (SchematicCompileTest, AChainCompilesIntoAHashedNetlistAndLeavesNoAllocatorActive)
{
    auto* first = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* second = world.add (KSchematicTest::kGainModule, 300, 10);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    KTest::KconnectPoints (*first, 0, *second, 0);

    ASSERT_TRUE (compile (&device)) << report;
    EXPECT_EQ (0, result);
    EXPECT_TRUE (report.isEmpty()) << report;
    EXPECT_EQ (32, netlist->KgetHash().length());
    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
    EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
    EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());
}

TEST_F (SchematicCompileTest, FailuresBeforeTheImagesCarryTheirCodes)
{
    EXPECT_FALSE (compile (nullptr));
    EXPECT_EQ (2, result);
    EXPECT_EQ ("Internal Error. Code=SCH0003\n", report);

    report.clear();
    EXPECT_FALSE (schematic.KcalculateMemoryUsage (nullptr, &result, &report));
    EXPECT_EQ ("Internal Error. Code=SCH0001\n", report);

    // Two modules feeding only each other never reach a hop.
    auto* first = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* second = world.add (KSchematicTest::kGainModule, 300, 10);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    KTest::KconnectPoints (*first, 0, *second, 0);
    KTest::KconnectPoints (*second, 0, *first, 0);

    report.clear();
    result = 0;
    EXPECT_FALSE (compile (&device));
    EXPECT_EQ (2, result);
    EXPECT_EQ ("Internal Error. Code=SCH0002\n", report);
    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
    EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::kpreCompileSchematic: Invalid Sequence!"));
}

TEST_F (SchematicCompileTest, ATwoCoreDesignOnADeviceWithoutAMIPSFigurePaysNoTransferCost)
{
    schematic.KsetDSPDeviceType (1, 2);
    schematic.KsetDSPResourceLimits (0, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
    netlist = new KDSPPembraNetlist();
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (42, 2));

    auto* first = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* second = world.add (KSchematicTest::kGainModule, 300, 10);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    KTest::KconnectPoints (*first, 0, *second, 0);

    EXPECT_TRUE (compile (&device)) << report;
    EXPECT_EQ (0, result);
    EXPECT_TRUE (std::isfinite (schematic.KgetMIPSUsage (0)));
    EXPECT_TRUE (std::isfinite (schematic.KgetMIPSUsage (1)));
}
