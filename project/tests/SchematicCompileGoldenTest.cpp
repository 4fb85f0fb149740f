#include "project/tests/SchematicTestWorld.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "tests/support/KImageDecoder.h"

// The images a whole compile writes for reference schematics, pinned byte for byte by the
// independent decoder's listing (which begins with the size and the MD5). The schematics are
// built from the world's fixture definitions, so the authored library cannot move them.
namespace
{
    constexpr juce::uint64 goldenDeviceID = 1234567890123ull;

    /** Compares the listing with the golden file; with KCOMPILE_WRITE_GOLDEN set it writes the
        file instead and fails, so that a new listing is always read by hand first. */
    void expectGoldenListing (const juce::String& listing, const char* fileName)
    {
        if (juce::SystemStats::getEnvironmentVariable ("KCOMPILE_WRITE_GOLDEN", {}).isNotEmpty())
        {
            juce::File (KPROJECT_GOLDEN_FOLDER).getChildFile (fileName).replaceWithText (listing, false, false, "\n");
            ADD_FAILURE() << "wrote " << fileName << "; check it by hand";
            return;
        }

        EXPECT_EQ (KSchematicTest::golden (fileName), listing) << fileName;
    }

    class SchematicCompileGoldenTest : public ::testing::Test
    {
    protected:
        /** The family's empty images for a device of `cores` cores. */
        void useFamily (int family, juce::uint32 cores)
        {
            schematic.KsetDSPDeviceType (family, cores);
            schematic.KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
            calvoria = family == 0;
            if (calvoria)
            {
                netlist = new KDSPCalvoriaNetlist();
                preset = new KDSPCalvoriaPreset();
                thirdParty = new KDSPCalvoria3rdPartyControlConfig();
            }
            else
            {
                netlist = new KDSPPembraNetlist();
                preset = new KDSPPembraPreset();
                thirdParty = new KDSPPembra3rdPartyControlConfig();
            }

            ASSERT_TRUE (netlist->KinitializeNetlistHeader (goldenDeviceID, cores));
            preset->KinitializePreset (goldenDeviceID);
        }

        void compile()
        {
            int result = 0;
            juce::String report;
            ASSERT_TRUE (schematic.KcompileSchematic (&device, netlist.get(), preset.get(), thirdParty.get(), &result, &report)) << report;
            EXPECT_EQ (0, result) << report;
            EXPECT_TRUE (report.isEmpty()) << report;
        }

        /** The decoded netlist, expected to parse without a problem. */
        juce::String netlistListing() const
        {
            juce::uint32 size = 0;
            if (calvoria)
            {
                const auto* data = netlist->KgetEntireNetlistBuffer (size);
                const auto decoded = KImageDecoder::KdecodeCalvoriaNetlist (data, size);
                EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
                return decoded.listing;
            }

            const auto* data = netlist->KgetFilledNetlistBuffer (size);
            const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist->KgetCoreCount());
            EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
            return decoded.listing;
        }

        juce::String thirdPartyListing() const
        {
            juce::uint32 size = 0;
            const auto* data = thirdParty->KgetConfigBuffer (size);
            const auto decoded = calvoria ? KImageDecoder::KdecodeCalvoria3rdPartyConfig (data, size)
                                          : KImageDecoder::KdecodePembra3rdPartyConfig (data, size);
            EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
            return decoded.listing;
        }

        /** The listing of one preset slot as the compile left it. */
        juce::String presetListing (juce::uint16 presetID) const
        {
            juce::uint32 size = 0;
            const auto* data = preset->KgetEntirePresetBuffer (presetID, size);
            EXPECT_NE (nullptr, data) << presetID;
            if (data == nullptr)
                return {};

            if (calvoria)
            {
                const auto decoded = KImageDecoder::KdecodeCalvoriaPresetSlot (data, size);
                EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
                return decoded.listing;
            }

            const auto decoded = KImageDecoder::KdecodePembraPresetSlot (data, size);
            EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
            return decoded.listing;
        }

        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
        KSchematicTest::CompileDevice device;
        KDSPKelvanNetlist::Ptr netlist;
        KDSPKelvanPreset::Ptr preset;
        KDSPKelvan3rdPartyControlConfig::Ptr thirdParty;
        bool calvoria = false;
    };
}

TEST_F (SchematicCompileGoldenTest, AnEmptySchematicCompilesIntoTheFamilysBareImages)
{
    struct Case { int family; const char* netlistFile; const char* thirdPartyFile; };
    const Case cases[] = {
        { 0, "CompileEmptyCalvoriaNetlist.txt", "CompileEmptyCalvoria3rdParty.txt" },
        { 1, "CompileEmptyPembraNetlist.txt", "CompileEmptyPembra3rdParty.txt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        useFamily (c.family, 1);
        compile();
        expectGoldenListing (netlistListing(), c.netlistFile);
        expectGoldenListing (thirdPartyListing(), c.thirdPartyFile);
        EXPECT_TRUE (schematic.kgetPresetsInUse().isEmpty());
    }
}
