/*
 * Runs small schematics through the whole compile and checks the outcome from outside: the return
 * value, the result code, the report text, decoded netlist counts, a stored preset value and the
 * log. The fixture prepares a one-core target of family 1 with matching images; a test that needs
 * another family or core count replaces the images before it compiles. Modules are added and
 * connected first, then compiled, and only then are the images read. The result and report are
 * shared by the fixture, so a test that compiles more than once resets them in between.
 */
#include "project/tests/SchematicTestWorld.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "devices/KPembraBaseDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "model/io/KCompilableIO.h"
#include "model/modules/KCompilableLoops.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KImageDecoder.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <cmath>

namespace
{
    class SchematicCompileTest : public ::testing::Test
    {
    protected:
        // The core count given to KsetDSPDeviceType and the one given to the netlist header must
        // agree, here 1 and 1. The check is an EXPECT because a fatal assertion returns from its
        // function, which a constructor does not allow.
        SchematicCompileTest()
        {
            schematic.KsetDSPDeviceType (1, 1);
            schematic.KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
            EXPECT_TRUE (netlist->KinitializeNetlistHeader (42, 1));
        }

        // Takes a pointer so that a test can pass null. It compiles only the fixture's own
        // schematic and leaves result and report as the caller set them; tests that build another
        // schematic call KcompileSchematic directly.
        bool compile (KBaseDevice* target)
        {
            return schematic.KcompileSchematic (target, netlist.get(), preset.get(), thirdParty.get(), &result, &report);
        }

        KSchematicTest::World world;
        // Bound to the object the world holds, so the world has to stay declared above it.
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
    // Only the length of the hash is checked, so a change in the image's contents does not break
    // this test.
    EXPECT_EQ (32, netlist->KgetHash().length());
    // Both pointers are globals that outlive the compile. One left set would still be seen by
    // whatever runs next, so the failing compiles below check them too.
    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
    EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
    EXPECT_FALSE (schematic.KisResourceUsageOutOfDate());
}

TEST_F (SchematicCompileTest, AOneCoreHeaderCountsTheBuffersThatSequencingHandedOut)
{
    // Worked out by hand. A Pembra allocator of first number 4096 keeps 4096 (empty input) and
    // 4097 (empty output); general numbers start at 4098, so the next free audio and logic
    // numbers start at 4098. In the chain A -> B -> C, A's output takes 4098; B's takes 4099,
    // since B still reads 4098 when its output is numbered; C's output feeds nothing and takes
    // the empty output. Sequencing leaves next audio 4099 and next logic 4098 (no
    // logic point); the device's floors (8 + 4 + 1 and 2 + 2 + 1 + 1) are lower. One core:
    // last = next, so audio buffers 4099 - 4096 + 1 = 4, logic 4098 - 4096 + 1 = 3, and
    // inter-core audio buffers last audio - 4096 + 1 = 4.
    auto* a = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* b = world.add (KSchematicTest::kGainModule, 300, 10);
    auto* c = world.add (KSchematicTest::kGainModule, 600, 10);
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);
    KTest::KconnectPoints (*a, 0, *b, 0);
    KTest::KconnectPoints (*b, 0, *c, 0);

    ASSERT_TRUE (compile (&device)) << report;
    juce::uint32 size = 0;
    const auto* data = netlist->KgetFilledNetlistBuffer (size);
    // The last argument is the core count and has to match the one the header was initialised
    // with.
    const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, 1);
    ASSERT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("\n");
    // Fatal, because the code below reads cores[0].
    ASSERT_EQ (1u, decoded.cores.size());

    const auto& header = decoded.cores[0];
    EXPECT_EQ (3, header.numOfModule);
    EXPECT_EQ (4, header.numOfAudioIOBuffer);
    EXPECT_EQ (3, header.numOfLogicIOBuffer);
    EXPECT_EQ (4, header.numOfInterCoreAudioBuffer);
}

TEST_F (SchematicCompileTest, FailuresBeforeTheImagesCarryTheirCodes)
{
    // With no device the compile stops with code 2 before it needs any module, so the empty
    // schematic is enough here.
    EXPECT_FALSE (compile (nullptr));
    EXPECT_EQ (2, result);
    EXPECT_EQ ("Internal Error. Code=SCH0003\n", report);

    // The report is compared as a whole, so the text of the previous failure has to go first. The
    // result still holds 2 from that failure and is therefore not checked after the next call.
    report.clear();
    EXPECT_FALSE (schematic.KcalculateMemoryUsage (nullptr, &result, &report));
    EXPECT_EQ ("Internal Error. Code=SCH0001\n", report);

    // Two modules feeding only each other never reach a hop; the report names them, as the
    // device names them (it has no name here).
    auto* first = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* second = world.add (KSchematicTest::kGainModule, 300, 10);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    KTest::KconnectPoints (*first, 0, *second, 0);
    KTest::KconnectPoints (*second, 0, *first, 0);

    report.clear();
    // Back to 0, so that the 2 expected below can only come from this compile.
    result = 0;
    EXPECT_FALSE (compile (&device));
    EXPECT_EQ (2, result);
    // The message is looked up instead of spelled out, so rewording it does not break the test.
    // The path closes by repeating its first module: "Name" feeds "Name-1", which feeds "Name"
    // again.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) + "\"Name\" -> \"Name-1\" -> \"Name\"\n", report);
    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
    EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::kpreCompileSchematic: Invalid Sequence!"));
}

TEST_F (SchematicCompileTest, ATwoCoreDesignOnADeviceWithoutAMIPSFigurePaysNoTransferCost)
{
    schematic.KsetDSPDeviceType (1, 2);
    // The first limit is 0 here, against 100000 in the fixture. A usage worked out as a share of
    // it would divide by zero.
    schematic.KsetDSPResourceLimits (0, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
    // The fixture's netlist was initialised for one core, so a two-core compile needs a new one.
    netlist = new KDSPPembraNetlist();
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (42, 2));

    auto* first = world.add (KSchematicTest::kGainModule, 10, 10);
    auto* second = world.add (KSchematicTest::kGainModule, 300, 10);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    KTest::KconnectPoints (*first, 0, *second, 0);

    EXPECT_TRUE (compile (&device)) << report;
    EXPECT_EQ (0, result);
    // This fails for infinity as well as for not-a-number, the two things a division by zero can
    // give.
    EXPECT_TRUE (std::isfinite (schematic.KgetMIPSUsage (0)));
    EXPECT_TRUE (std::isfinite (schematic.KgetMIPSUsage (1)));
}

TEST_F (SchematicCompileTest, AProjectPresetBeyondTheCalvoriaSlotsIsLeftOutOfTheCompile)
{
    // The project names presets 5 and 70; the Calvoria image has slots 0 to 69 only.
    KProjectContainer project;
    world.device.KsetParent (&project);
    // The project is a local and dies before the fixture's world does. This guard is declared
    // after it and so runs first, also when a fatal assertion leaves the test early, and the
    // device never keeps a dead parent.
    struct Unparent { KBaseObject& device; ~Unparent() { device.KsetParent (nullptr); } } unparent { world.device };
    ASSERT_TRUE (project.KgetProjectPresetContainer()->KaddProjectPresetData (5, "Speech", false));
    ASSERT_TRUE (project.KgetProjectPresetContainer()->KaddProjectPresetData (70, "Late", false));

    // Changing the family means replacing all three images, since the fixture's are Pembra ones.
    schematic.KsetDSPDeviceType (0, 1);
    netlist = new KDSPCalvoriaNetlist();
    preset = new KDSPCalvoriaPreset();
    thirdParty = new KDSPCalvoria3rdPartyControlConfig();
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (42, 1));
    preset->KinitializePreset (42);

    // The module holds values in both presets.
    auto* gain = world.add (KSchematicTest::kGainModule, 10, 10);
    ASSERT_NE (nullptr, gain);
    // Each preset stores its own number as the value, so the 5 read back at the end shows which
    // preset it came from.
    for (const juce::uint16 id : { 5, 70 })
        ASSERT_TRUE (schematic.KsetModulePresetValue (id, (juce::uint16) gain->KgetComponentID(), 1, 0, 0, 0, id));

    // Preset 70 has a name in the project and a value in the module, yet it is missing from this
    // list.
    const auto inUse = schematic.kgetPresetsInUse();
    ASSERT_EQ ((juce::Array<juce::uint16> { 5 }), inUse);
    for (const auto id : inUse)
        ASSERT_TRUE (preset->KenablePreset (id, "Speech", false));

    ASSERT_TRUE (compile (&device)) << report;
    EXPECT_EQ (0, result);
    EXPECT_TRUE (report.isEmpty()) << report;

    juce::uint32 value = 0;
    // The reference cast throws if the image is not a Calvoria one, so no null check is needed.
    ASSERT_TRUE (dynamic_cast<KDSPCalvoriaPreset&> (*preset).KgetPresetDataValue (5, 0, value));
    EXPECT_EQ (5u, value);
    // Preset 70 must be skipped quietly, not tried and then logged as an error.
    EXPECT_FALSE (world.log.Kcontains ("Error generating"));
}

TEST_F (SchematicCompileTest, ATypeLimitedPerCoreOverflowsTheLastCoreAndFailsTheCompile)
{
    // One module of the type per core: two cores hold two, a third has nowhere to go.
    KTest::KScopedDefinition limited (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
        R"XML(<DEFINITION ID="22" NAME="LIMIT__0" DESC="Limited" DRAG_TYPE="KelvanDSPTreeItem" LIMITED_OBJ="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS PER_CORE_LIMIT="1" MIPS_BASE="10"/>
           </DEFINITION>)XML"));

    struct Case { int modules; bool compiles; };
    // Two modules fill both cores with one each. The third goes to the last core, which then holds
    // two against a limit of one.
    const Case cases[] = { { 2, true }, { 3, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modules);
        // A new schematic for each case, so that the modules of the first do not count in the
        // second.
        auto target = world.makeSchematic();
        ASSERT_NE (nullptr, target);
        target->KsetDSPDeviceType (1, 2);
        target->KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
        netlist = new KDSPPembraNetlist();
        ASSERT_TRUE (netlist->KinitializeNetlistHeader (42, 2));
        for (int i = 0; i < c.modules; ++i)
            ASSERT_NE (nullptr, world.add (22, 10 + 200 * i, 10, 1, target.get()));

        result = 0;
        report.clear();
        EXPECT_EQ (c.compiles, target->KcompileSchematic (&device, netlist.get(), preset.get(), thirdParty.get(), &result, &report));
        EXPECT_EQ (c.compiles ? 0 : 2, result);
        // The text names the type by the NAME in its definition, not by its ID or DESC.
        EXPECT_EQ (c.compiles ? juce::String() : juce::String ("Too Many DSP module of type :LIMIT__0. Please reduce the number of DSP module of this type."),
                   report);
        EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
        EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
    }
}

TEST_F (SchematicCompileTest, PhantomPowerAboveTheDevicesMaximumWarnsAndTheCompileGoesOn)
{
    // A device model that feeds four phantom inputs, and a CPU component whose second
    // parameter is the phantom switch of each input.
    auto deviceDefinition = std::make_unique<KPembraDeviceDefinition>();
    const auto deviceElement = KTest::KparseXML (R"XML(<DEFINITION ID="701004" NAME="PHANTOM_PANEL" DESC="Panel" MANUFACTURER="Kelvan" MAX_PHANTOM="4"/>)XML");
    // A load that worked returns a number above 0.
    ASSERT_GT (deviceDefinition->KloadXML (deviceElement.get()), 0);
    // The definition is moved away here, so deviceDefinition is null from now on.
    KTest::KScopedDefinition model (K_LIBRARY_PEMBRA_DEVICE, std::move (deviceDefinition));
    KTest::KScopedDefinition switches (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
        R"XML(<DEFINITION ID="22" NAME="MICPRE_0" DESC="Inputs" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Gain" DUPLICATE_POLICY="CHANNEL"/>
             <DSP_PARAMETER ID="1" NAME="Phantom" DUPLICATE_POLICY="CHANNEL" LIMIT="TRUE"/>
           </DEFINITION>)XML"));

    auto pembra = KObjectFactory::KcreateObjectAs<KPembraBaseDevice> (701004, nullptr, nullptr);
    ASSERT_NE (nullptr, pembra);
    ASSERT_EQ (4, pembra->KgetMaxPhantomChannels());
    pembra->KsetName ("Rack A");

    struct Case { int switchedOn; double figure; int result; };
    // The figure is a percentage of the maximum: 4 of 4 inputs give 100 and raise nothing, 5 of 4
    // give 125 and result 1. Reaching the maximum exactly is still allowed.
    const Case cases[] = { { 4, 100.0, 0 }, { 5, 125.0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.switchedOn);
        auto target = world.makeSchematic();
        ASSERT_NE (nullptr, target);
        // The family comes from DSP_TYPE in the loaded element, so KsetDSPDeviceType is not
        // called. NUM_IN gives the CPU component the eight channels that the loop below writes.
        KSchematicTest::load (*target, KSchematicTest::schematicElement ("DSP_TYPE=\"1\"",
            "<CPU_COMP><COMPONENT DEF_ID=\"22\" COMP_ID=\"1\" NAME=\"CPU\" DSP_TYPE=\"1\" NUM_IN=\"8\"/></CPU_COMP>"));
        target->KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });
        auto* cpu = dynamic_cast<KCompilableComponent*> (target->KgetCPUComponent());
        ASSERT_NE (nullptr, cpu);
        // The fourth key byte, 1, picks the Phantom parameter and the second the channel. With
        // five switched on, channels 0 to 4 get 1 and channels 5 to 7 get 0.
        for (int channel = 0; channel < 8; ++channel)
            ASSERT_TRUE (cpu->KsetCurrentValueByKeyBytes (0, (juce::uint8) channel, 0, 1, channel < c.switchedOn ? 1 : 0));

        // It has to exist before the compile, which asks for confirmation when the maximum is
        // exceeded. A new one for each case starts with no recorded requests.
        KTest::KScriptedDialogAnswerer dialogs;
        netlist = new KDSPPembraNetlist();
        ASSERT_TRUE (netlist->KinitializeNetlistHeader (42, 1));
        result = 0;
        report.clear();
        // The return value is true in both cases; only the result tells a warning (1) from a plain
        // success (0).
        EXPECT_TRUE (target->KcompileSchematic (pembra.get(), netlist.get(), preset.get(), thirdParty.get(), &result, &report)) << report;
        EXPECT_EQ (c.result, result) << world.takeMessages().joinIntoString ("\n");
        EXPECT_DOUBLE_EQ (c.figure, target->KgetPhantomFigure());
        // The result doubles as the expected number of dialogs, which works because it is 0 or 1
        // here. The check is fatal since the first request is read below.
        ASSERT_EQ ((size_t) c.result, dialogs.KgetRequests().size());
        if (c.result == 1)
        {
            EXPECT_EQ ("Device Rack A\nEstimated phantom power usage exceeds device maximum of 50mA. To prevent device power shutdown, "
                       "please confirm that total connected microphone power draw is less than 50mA.",
                       dialogs.KgetRequests()[0].message);
        }
    }
}
