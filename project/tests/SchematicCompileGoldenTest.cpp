#include "project/tests/SchematicTestWorld.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "dsp/KUniqueName.h"
#include "tests/support/KCompileFixtures.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KImageDecoder.h"

// The images a whole compile writes for reference schematics, pinned byte for byte by the
// independent decoder's listing (which begins with the size and the MD5). The schematics are
// built from the world's fixture definitions, so the authored library cannot move them.
namespace
{
    constexpr juce::uint64 goldenDeviceID = 1234567890123ull;
    constexpr int goldenFeedbackModule = 64000, goldenLimitedModule = 22, goldenPembraInput = 116, goldenPembraOutput = 117;
    constexpr int goldenAnalogInCard = 65527, goldenAnalogOutCard = 65526;

    /** The card module placed in the slot. */
    KDSPPhysicalIOCardComponent* goldenCardInSlot (KSchematicContainer& schematic, int slot)
    {
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)); card != nullptr && card->KgetSlot() == slot)
                return card;
        return nullptr;
    }

    /** The Pembra reference's own definitions: the IO modules, a CPU component with the
        action-trigger parameters, the feedback module and a type limited to one per core. */
    juce::StringArray goldenDefinitions()
    {
        auto definitions = KTest::KpembraCompileDefinitionTexts();
        definitions.add (R"XML(<DEFINITION ID="64000" NAME="AFB____0" DESC="Audio Feedback Between Cores" DRAG_TYPE="KelvanDSPTreeItem" IS_SIGNAL_SOURCE="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_4="TRUE"/></DEFINITION>)XML");
        definitions.add (R"XML(<DEFINITION ID="22" NAME="LIMIT__0" DESC="Limited" DRAG_TYPE="KelvanDSPTreeItem" LIMITED_OBJ="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Level" VT="0" DEFAULT="0" D_MIN="-100" D_MAX="100" MODTYPE="0" DUPLICATE_POLICY="CHANNEL"/>
                 <DSP_PEMBRA_MIPS PER_CORE_LIMIT="1" MIPS_BASE="10"/>
               </DEFINITION>)XML");
        return definitions;
    }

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
        ~SchematicCompileGoldenTest() override
        {
            if (project != nullptr)
                world.device.KsetParent (nullptr);
        }

        /** Puts the device into a project with these named presets, which the preset image takes. */
        void nameProjectPresets (std::vector<std::pair<juce::uint16, juce::String>> presets)
        {
            project = std::make_unique<KProjectContainer>();
            world.device.KsetParent (project.get());
            named = std::move (presets);
            for (const auto& [id, name] : named)
                ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (id, name, false));
        }

        /** The image's user enables a slot for each named preset before the modules fill it. */
        void enableNamedPresets()
        {
            for (const auto& [id, name] : named)
                ASSERT_TRUE (preset->KenablePreset (id, name, false));
        }

        /** The family's empty images for a device of `cores` cores. */
        void useFamily (int family, juce::uint32 cores)
        {
            schematic.KsetDSPDeviceType (family, cores);
            schematic.KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
            calvoria = family == 0;
            auto images = KTest::KmakeCompileImages (family, goldenDeviceID, cores);
            netlist = images.netlist;
            preset = images.preset;
            thirdParty = images.thirdParty;
            ASSERT_TRUE (images.initialised);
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

        std::unique_ptr<KProjectContainer> project;
        std::vector<std::pair<juce::uint16, juce::String>> named;
        KSchematicTest::World world { goldenDefinitions() };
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

TEST_F (SchematicCompileGoldenTest, ACalvoriaCoreWithIOModulesPresetsAndThirdPartyEntries)
{
    nameProjectPresets ({ { 0, "Opening" }, { 5, "Speech" } });
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"0\"",
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"100\" NAME=\"System\"/></SYS_COMP>"));
    useFamily (0, 1);
    enableNamedPresets();

    // Analog input -> gain -> gain -> analog output, two channels.
    auto* input = world.add (3, 10, 10, 2);
    auto* first = world.add (KSchematicTest::kGainModule, 200, 10, 2);
    auto* second = world.add (KSchematicTest::kGainModule, 400, 10, 2);
    auto* output = world.add (4, 600, 10, 2);
    ASSERT_TRUE (input != nullptr && first != nullptr && second != nullptr && output != nullptr);
    for (int channel = 0; channel < 2; ++channel)
    {
        KTest::KconnectPoints (*input, channel, *first, channel);
        KTest::KconnectPoints (*first, channel, *second, channel);
        KTest::KconnectPoints (*second, channel, *output, channel);
    }

    struct Value { juce::uint16 preset; KDSPCompilableComponent* module; juce::uint8 channel; int value; };
    const Value values[] = {
        { 0, first, 0, 6 }, { 0, first, 1, -3 }, { 0, second, 0, 0 }, { 0, second, 1, 0 },
        { 5, first, 0, -20 }, { 5, first, 1, -20 }, { 5, second, 0, 12 }, { 5, second, 1, 12 },
    };
    for (const auto& v : values)
        ASSERT_TRUE (schematic.KsetModulePresetValue (v.preset, (juce::uint16) v.module->KgetComponentID(), 1, v.channel, 0, 0, v.value));

    KUniqueName names;
    int count = 0;
    ASSERT_TRUE (schematic.KaddThirdPartyControl (KSchematicTest::gainKey (1), (juce::uint16) second->KgetComponentID(), "Stage Level", names, count));
    ASSERT_TRUE (schematic.KaddThirdPartyControl (KSchematicTest::gainKey (0), (juce::uint16) first->KgetComponentID(), "Lobby Level", names, count));
    ASSERT_TRUE (schematic.KaddThirdPartyControl (KSchematicTest::gainKey (0), 100, "Mute All", names, count));

    compile();
    EXPECT_EQ ((juce::Array<juce::uint16> { 0, 5 }), schematic.kgetPresetsInUse());
    expectGoldenListing (netlistListing(), "CompileCalvoriaNetlist.txt");
    expectGoldenListing (thirdPartyListing(), "CompileCalvoria3rdParty.txt");
    expectGoldenListing (presetListing (0), "CompileCalvoriaPreset0.txt");
    expectGoldenListing (presetListing (5), "CompileCalvoriaPreset5.txt");
}

TEST_F (SchematicCompileGoldenTest, ATwoCorePembraSchematicWithCardsFeedbackALimitedTypeAndActionTriggers)
{
    // Pembra keeps preset slots above the Calvoria ones.
    nameProjectPresets ({ { 0, "Opening" }, { 150, "Late Show" } });
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\" CONTAINER_WIDTH=\"2000\" CONTAINER_HEIGHT=\"1500\"",
        "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"100\" NAME=\"CPU\" DSP_TYPE=\"1\" NUM_IN=\"4\"/></CPU_COMP>"
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"101\" NAME=\"System\" DSP_TYPE=\"1\"/></SYS_COMP>"));
    useFamily (1, 2);
    enableNamedPresets();

    // An analog input card feeds the input module and the output module feeds an analog
    // output card: their channels' fixed buffers reach the IO modules' records.
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (goldenAnalogInCard, 1, 2));
    ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (goldenAnalogOutCard, 2, 2));
    auto* inputCard = goldenCardInSlot (schematic, 1);
    auto* outputCard = goldenCardInSlot (schematic, 2);
    ASSERT_TRUE (inputCard != nullptr && outputCard != nullptr);

    // Input -> limited -> feedback, feedback -> limited -> output: the type's limit of one
    // per core puts the second limited module and what follows it on the second core.
    auto* input = world.add (goldenPembraInput, 10, 10, 2);
    auto* firstLimited = world.add (goldenLimitedModule, 200, 10, 2);
    auto* feedback = world.add (goldenFeedbackModule, 400, 10, 2);
    auto* secondLimited = world.add (goldenLimitedModule, 600, 10, 2);
    auto* output = world.add (goldenPembraOutput, 800, 10, 2);
    ASSERT_TRUE (input != nullptr && firstLimited != nullptr && feedback != nullptr && secondLimited != nullptr && output != nullptr);
    for (int channel = 0; channel < 2; ++channel)
    {
        KTest::KconnectPoints (*input, channel, *firstLimited, channel);
        KTest::KconnectPoints (*firstLimited, channel, *feedback, channel);
        KTest::KconnectPoints (*feedback, channel, *secondLimited, channel);
        KTest::KconnectPoints (*secondLimited, channel, *output, channel);
        KTest::KconnectPoints (*inputCard, channel, *input, channel);
        KTest::KconnectPoints (*output, channel, *outputCard, channel);
    }

    struct Value { juce::uint16 preset; KDSPCompilableComponent* module; juce::uint8 channel; int value; };
    const Value values[] = {
        { 0, firstLimited, 0, -6 }, { 0, firstLimited, 1, -6 }, { 0, secondLimited, 0, 0 }, { 0, secondLimited, 1, 3 },
        { 150, firstLimited, 0, -40 }, { 150, firstLimited, 1, -40 }, { 150, secondLimited, 0, 10 }, { 150, secondLimited, 1, 10 },
    };
    for (const auto& v : values)
        ASSERT_TRUE (schematic.KsetModulePresetValue (v.preset, (juce::uint16) v.module->KgetComponentID(), 0, v.channel, 0, 0, v.value));

    KUniqueName names;
    int count = 0;
    const auto levelKey = [] (int channel) { return (juce::int64) ((juce::uint32) channel << 16); };
    ASSERT_TRUE (schematic.KaddThirdPartyControl (levelKey (1), (juce::uint16) secondLimited->KgetComponentID(), "Stage Level", names, count));
    ASSERT_TRUE (schematic.KaddThirdPartyControl (levelKey (0), (juce::uint16) firstLimited->KgetComponentID(), "Lobby Level", names, count));

    // Trigger 2 enabled with value 12; trigger 1 holds a value but stays disabled.
    auto* cpu = dynamic_cast<KCompilableComponent*> (schematic.KgetCPUComponent());
    ASSERT_NE (nullptr, cpu);
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, 2, 0, 7, 1));
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, 2, 0, 8, 12));
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, 1, 0, 7, 0));
    ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (7, 1, 0, 8, 30));

    compile();
    EXPECT_EQ ((juce::Array<juce::uint16> { 0, 150 }), schematic.kgetPresetsInUse());
    // The feedback module stands twice in the sequence and so twice in the sorted list: both
    // entries carry its one compiled ID, the one its second place (on core 1) gave it, and the
    // position it holds on core 0 shows as a gap there.
    expectGoldenListing (netlistListing(), "CompileTwoCorePembraNetlist.txt");
    expectGoldenListing (thirdPartyListing(), "CompileTwoCorePembra3rdParty.txt");
    expectGoldenListing (presetListing (0), "CompileTwoCorePembraPreset0.txt");
    expectGoldenListing (presetListing (150), "CompileTwoCorePembraPreset150.txt");
}
