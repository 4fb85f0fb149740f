#include "devices/tests/PembraDSPLoadTestWorld.h"

#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "dsp/KUniqueAudioIOBufferID.h"
#include "foundation/KHashes.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <functional>

namespace
{

    class PembraDSPCompileTest : public KPembraLoadTest::World
    {
    };

    juce::File pembraCompileTempFile (const char* name)
    {
        return KPembraDSPDevice::KgetDeviceTemporaryFile (KPembraLoadTest::kProcessorID, name);
    }
}

// Without a discovered processor of the family there is nothing to compile: the caller
// learns it is not mapped (result 1), and no image or file is made.
TEST_F (PembraDSPCompileTest, AnUnmappedDeviceHasNothingToCompile)
{
    auto& device = placeProcessor();

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "no mapped ID", [] {} },
        { "ID of no discovered device", [&] { device.KmapPhysicalDevice (0x99); } },
        { "mapped to another kind", [&] {
             addDevice<KCalvoriaDSPPhysicalDevice> (0x55);
             ASSERT_TRUE (device.KmapPhysicalDevice (0x55));
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.arrange();
        const auto compiled = compile (device);
        EXPECT_TRUE (compiled.answer);
        EXPECT_FALSE (compiled.mapped);
        EXPECT_EQ (1u, compiled.result);
        EXPECT_EQ (77u, compiled.state);
        EXPECT_TRUE (compiled.message.isEmpty());
        EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
        EXPECT_EQ (juce::Array<juce::File>(), appData().findChildFiles (juce::File::findFiles, false, "*temp_*"));
    }
}

// The state table of a mapped processor: nothing is compared for an offline one; another
// sampling rate gives 4 before any hash is looked at; a different netlist, schematic,
// Tapview or preset hash gives 2; a processor that reports the compiled design leaves the
// state alone.
TEST_F (PembraDSPCompileTest, StateComparesTheCompiledDesignWithTheProcessor)
{
    auto& device = placeProcessor();
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (3, "Morning", false));
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (150, "Evening", true));
    auto& proxy = discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    // A first compile tells what the processor must report to hold the same design.
    ASSERT_TRUE (compile (device).answer);
    ASSERT_NE (nullptr, device.KgetCompiledNetlist());

    struct Case
    {
        const char* name;
        std::function<void (KPembraDeviceID&)> report;
        bool online;
        juce::uint32 state;
    };
    const Case cases[] = {
        { "same design", [] (KPembraDeviceID&) {}, true, 77 },
        { "offline", [] (KPembraDeviceID& r) { r.KsetNetlistHash ("other"); }, false, 77 },
        { "other sampling rate, same hashes", [] (KPembraDeviceID& r) { r.KsetSamplingRate (1); }, true, 4 },
        { "other sampling rate, other hashes", [] (KPembraDeviceID& r) { r.KsetSamplingRate (1); r.KsetNetlistHash ("x"); }, true, 4 },
        { "other netlist", [] (KPembraDeviceID& r) { r.KsetNetlistHash ("x"); }, true, 2 },
        { "other schematic", [] (KPembraDeviceID& r) { r.KsetSchematicHash ("x"); }, true, 2 },
        { "a Tapview file the device lacks", [] (KPembraDeviceID& r) { r.KsetTouchPanelConfigHash ("x"); }, true, 2 },
        { "preset 150 differs", [] (KPembraDeviceID& r) { r.KsetPresetHash (150, "x"); }, true, 2 },
        { "a preset the project lacks", [] (KPembraDeviceID& r) { r.KsetPresetHash (199, "x"); }, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& record = proxy.record();
        record.KsetSamplingRate (device.KgetChildSchematicSetting());
        record.KsetTouchPanelConfigHash ({});
        reportCompiledDesign (device, record);
        c.report (record);
        proxy.KsetOnlineFlag (c.online);

        const auto compiled = compile (device);
        EXPECT_TRUE (compiled.answer) << compiled.message;
        EXPECT_TRUE (compiled.mapped);
        EXPECT_EQ (juce::String ("Rack DSP"), compiled.target);
        EXPECT_EQ (c.online, compiled.online);
        EXPECT_EQ (c.state, compiled.state);
        EXPECT_EQ (0u, compiled.result);

        // The compiled images stay in the device, stamped with the processor's ID.
        ASSERT_NE (nullptr, device.KgetCompiledNetlist());
        EXPECT_EQ (KPembraLoadTest::kProcessorID, device.KgetCompiledNetlist()->KgetDeviceID());
        EXPECT_EQ (KPembraLoadTest::kProcessorID, device.KgetCompiledPreset()->KgetDeviceID());
        EXPECT_EQ (KPembraLoadTest::kProcessorID, device.KgetCompiledSchematic()->KgetDeviceID());
        EXPECT_EQ (KPembraLoadTest::kProcessorID, device.KgetCompiledThirdPartyConfig()->KgetDeviceID());
    }
}

// The images of a compile: the named project presets with their flags and nothing else, the
// schematic image holding the schematic file (whose temporary copy is gone) tagged with the
// project and the caller's DSP device IDs, and the device's roles in the netlist.
TEST_F (PembraDSPCompileTest, ImagesCarryPresetsSchematicAndRoles)
{
    auto& device = placeProcessor();
    device.KsetWebOption (true);
    device.KsetControllerOption (false);
    device.KsetScheduleOption (true);
    project->KsetProjectID ("1700000000000");
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (0, "Morning", false));
    ASSERT_TRUE (project->KgetProjectPresetContainer()->KaddProjectPresetData (150, "Evening", true));
    discover (KPembraLoadTest::kProcessorID, false);
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    const auto compiled = compile (device);
    ASSERT_TRUE (compiled.answer) << compiled.message;

    auto* preset = device.KgetCompiledPreset();
    EXPECT_EQ (juce::String ("Morning"), preset->KgetPresetName (0));
    EXPECT_EQ (juce::String ("Evening"), preset->KgetPresetName (150));
    for (juce::uint16 id : { 1, 149, 151, 199 })
        EXPECT_FALSE (preset->KhasPreset (id)) << id;

    auto* schematic = device.KgetCompiledSchematic();
    EXPECT_EQ (juce::String ("1700000000000"), schematic->KgetInfoText());
    EXPECT_EQ (project->KgetPowerOnPreset(), schematic->KgetProjectValue());
    EXPECT_EQ ((juce::Array<juce::uint64> { 42, 43 }), schematic->KgetDeviceIDList());
    const juce::String text (reinterpret_cast<const char*> (schematic->KgetDataBuffer()), schematic->KgetDataSize());
    EXPECT_TRUE (text.contains ("<SCHEMATIC")) << text;
    EXPECT_EQ (32, schematic->KgetHash().length());
    EXPECT_FALSE (pembraCompileTempFile ("Schematic.xml").exists());
    EXPECT_FALSE (pembraCompileTempFile ("TapviewConfig.xml").exists());

    auto* netlist = device.KgetCompiledNetlist();
    EXPECT_EQ (1u, netlist->KgetScheduleOption());
    EXPECT_EQ (0u, netlist->KgetControllerOption());
    EXPECT_EQ (32, netlist->KgetHash().length());
}

// A failed compile leaves no image behind and says why; a device without a schematic fails
// with result 2.
TEST_F (PembraDSPCompileTest, AFailedCompileReleasesItsImages)
{
    auto& device = place (KPembraLoadTest::kProcessorModel, "Bare DSP");
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    const auto compiled = compile (device);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (2u, compiled.result);
    EXPECT_EQ (juce::String ("Cannot locate design for Device:Bare DSP\n"), compiled.message);
    EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
    EXPECT_EQ (nullptr, device.KgetCompiledPreset());
    EXPECT_EQ (nullptr, device.KgetCompiledSchematic());
    EXPECT_EQ (nullptr, device.KgetCompiledThirdPartyConfig());

    // A model without definition cannot be compiled: result 2, nothing said.
    auto& undefined = place (701019, "Undefined DSP");
    ASSERT_TRUE (undefined.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    const auto refused = compile (undefined);
    EXPECT_FALSE (refused.answer);
    EXPECT_TRUE (refused.mapped);
    EXPECT_EQ (2u, refused.result);
    EXPECT_TRUE (refused.message.isEmpty());
    EXPECT_EQ (nullptr, undefined.KgetCompiledNetlist());
}

// The panels a processor drives are written to TapviewConfig.xml, one element per control
// device in list order (other devices add nothing); the file stays for the proxy and its
// MD5 is what the processor must report as its touch-panel configuration hash.
TEST_F (PembraDSPCompileTest, TapviewDevicesAreWrittenForTheProcessor)
{
    auto& device = placeProcessor();
    auto& lobby = place<KPembraControlDevice> (KPembraLoadTest::kControlDeviceModel, "Lobby Panel");
    auto& other = placeProcessor (KPembraLoadTest::kProcessorModel, "Other DSP");
    auto& stage = place<KPembraControlDevice> (KPembraLoadTest::kControlDeviceModel, "Stage Panel");
    device.KsetTapviewIDList ({ stage.KgetComponentID(), other.KgetComponentID(), lobby.KgetComponentID() });
    auto& proxy = discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    ASSERT_TRUE (compile (device).answer);
    const auto file = pembraCompileTempFile ("TapviewConfig.xml");
    ASSERT_TRUE (file.existsAsFile());
    KPembraLoadTest::expectGolden ("TapviewConfig.xml", file.loadFileAsString());
    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;

    auto& record = proxy.record();
    reportCompiledDesign (device, record);
    record.KsetSamplingRate (device.KgetChildSchematicSetting());
    EXPECT_EQ (2u, compile (device).state);
    record.KsetTouchPanelConfigHash (KUtility::KgetFileMD5Text (file));
    EXPECT_EQ (77u, compile (device).state);
}

// Only the device's first schematic is compiled and becomes the schematic image.
TEST_F (PembraDSPCompileTest, OnlyTheFirstSchematicIsCompiled)
{
    auto& device = placeProcessor();
    auto second = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
    ASSERT_NE (nullptr, second);
    second->KsetName ("Second Design");
    device.KaddChild (second.release());
    dynamic_cast<KSchematicContainer*> (device.KgetChild (device.KgetNumChildren() - 2))->KsetName ("First Design");
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    ASSERT_TRUE (compile (device).answer);
    auto* schematic = device.KgetCompiledSchematic();
    const juce::String text (reinterpret_cast<const char*> (schematic->KgetDataBuffer()), schematic->KgetDataSize());
    EXPECT_TRUE (text.contains ("First Design"));
    EXPECT_FALSE (text.contains ("Second Design"));
}

// A schematic with a module the processor does not run fails the compile with the module's
// line and the summary naming the device; the result is left to the caller and no image
// stays.
TEST_F (PembraDSPCompileTest, UnsupportedModulesFailTheCompile)
{
    addDefinition (std::make_unique<KTest::KScopedDefinition> (
        K_LIBRARY_DSP, KTest::KdspModuleDefinition (R"XML(<DEFINITION ID="42" NAME="ONLYPX_0" DESC="Only PX" DRAG_TYPE="KelvanDSPTreeItem" SUPPORTED_PROCESSOR="(PX)">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/></DEFINITION>)XML")));
    auto& device = placeProcessor();
    auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (device.KgetNumChildren() - 1));
    ASSERT_NE (nullptr, schematic);
    auto module = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (42, schematic, nullptr);
    ASSERT_NE (nullptr, module);
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    schematic->KaddChild (module.release());
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    const auto compiled = compile (device);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (0u, compiled.result);
    EXPECT_TRUE (compiled.message.contains ("\"ONLYPX_0\" is not supported")) << compiled.message;
    EXPECT_TRUE (compiled.message.endsWith ("Detected some DSP modules are not supported in device: \"Main DSP\"\n\n"
                                            "\nPlease remove these modules before loading design to device."))
        << compiled.message;
    EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
}

// Validation runs the compile's memory-usage pass on every schematic of the device: a
// design that fits passes, one whose modules of a type limited per core overflow the last
// core fails with the pass's result and text.
TEST_F (PembraDSPCompileTest, ValidationFailsADesignThatDoesNotFitTheCores)
{
    addDefinition (std::make_unique<KTest::KScopedDefinition> (
        K_LIBRARY_DSP, KTest::KdspModuleDefinition (R"XML(<DEFINITION ID="22" NAME="LIMIT__0" DESC="Limited" DRAG_TYPE="KelvanDSPTreeItem" LIMITED_OBJ="TRUE">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
             <DSP_PEMBRA_MIPS PER_CORE_LIMIT="1" MIPS_BASE="10"/>
           </DEFINITION>)XML")));
    auto& device = placeProcessor();
    auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (device.KgetNumChildren() - 1));
    ASSERT_NE (nullptr, schematic);
    const auto cores = (int) schematic->KgetCoreCount();
    ASSERT_GT (cores, 0);

    const auto addLimited = [schematic]
    {
        auto module = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (22, schematic, nullptr);
        ASSERT_NE (nullptr, module);
        ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
        schematic->KaddChild (module.release());
    };

    for (int i = 0; i < cores; ++i)
        addLimited();

    juce::uint32 result = 0;
    juce::String message;
    EXPECT_TRUE (device.KvalidateDevice (result, message)) << message;
    EXPECT_EQ (0u, result);
    EXPECT_TRUE (message.isEmpty()) << message;
    EXPECT_TRUE (device.KvalidateSchematics ({}, result, message));

    addLimited();
    EXPECT_FALSE (device.KvalidateDevice (result, message));
    EXPECT_EQ (2u, result);
    EXPECT_EQ ("Too Many DSP module of type :LIMIT__0. Please reduce the number of DSP module of this type.", message);
    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
}

// The netlist hash is that of the held image: none before a compile and none after the
// images are released.
TEST_F (PembraDSPCompileTest, NetlistHashFollowsTheHeldImage)
{
    auto& device = placeProcessor();
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    EXPECT_TRUE (device.KgetNetlistHash().isEmpty());

    ASSERT_TRUE (compile (device).answer);
    ASSERT_NE (nullptr, device.KgetCompiledNetlist());
    EXPECT_FALSE (device.KgetNetlistHash().isEmpty());
    EXPECT_EQ (device.KgetCompiledNetlist()->KgetHash(), device.KgetNetlistHash());

    device.KreleaseCompiledImages();
    EXPECT_TRUE (device.KgetNetlistHash().isEmpty());
}

// Going online reads values back only from a processor of the family that is online; in
// every other case there is nothing to read and the answer is true.
TEST_F (PembraDSPCompileTest, GoingOnlineNeedsAnOnlineProcessor)
{
    auto& device = placeProcessor();
    juce::int32 result = 0;
    juce::String message;
    EXPECT_TRUE (device.KgoOnline (result, message));

    discover (KPembraLoadTest::kProcessorID, false);
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));
    EXPECT_TRUE (device.KgoOnline (result, message));
    EXPECT_TRUE (message.isEmpty());
}

// A role differs from the processor's when one runs it and the other does not, or when both
// do and the processor runs another configuration; an unmapped device finds no difference.
TEST_F (PembraDSPCompileTest, RoleStatesAreComparedWithTheProcessor)
{
    auto& device = placeProcessor();
    EXPECT_FALSE (device.KisControllerStateDifferent ("abc"));
    device.KsetControllerOption (true);
    EXPECT_FALSE (device.KisControllerStateDifferent ("abc"));

    auto& proxy = discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    struct Case { bool option; bool running; const char* runningHash; bool different; };
    const Case cases[] = {
        { false, false, "", false },
        { false, false, "old", false }, // a hash of a role that does not run is not looked at
        { true, false, "abc", true },
        { false, true, "abc", true },
        { true, true, "abc", false },
        { true, true, "old", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.option ? "on" : "off") + "/" + (c.running ? "running " : "stopped ") + c.runningHash);
        device.KsetControllerOption (c.option);
        device.KsetScheduleOption (c.option);
        proxy.record().KsetController (c.running, c.runningHash);
        proxy.record().KsetScheduler (c.running, c.runningHash);
        EXPECT_EQ (c.different, device.KisControllerStateDifferent ("abc"));
        EXPECT_EQ (c.different, device.KisSchedulerStateDifferent ("abc"));

        // Each role looks at its own state only.
        proxy.record().KsetScheduler (! c.running, "other");
        EXPECT_EQ (c.different, device.KisControllerStateDifferent ("abc"));
    }
}

// A TapviewConfig.xml that the disk cuts short would be hashed and sent: the compile fails,
// says so in the log and leaves no file for the proxy.
TEST_F (PembraDSPCompileTest, ATapviewFileTheDiskCutsShortFailsTheCompile)
{
    auto& device = placeProcessor();
    discover();
    ASSERT_TRUE (device.KmapPhysicalDevice (KPembraLoadTest::kProcessorID));

    // Every other file of the compile (and the log) stays far below the limit; the panel's
    // element alone goes beyond it.
    const auto limitBytes = juce::jmax<juce::int64> (65536, log.KgetLogFile().getSize() + 16384);
    auto& panel = place<KPembraControlDevice> (KPembraLoadTest::kControlDeviceModel, juce::String::repeatedString ("P", (int) limitBytes));
    device.KsetTapviewIDList ({ panel.KgetComponentID() });

    Compiled compiled;
    {
        KTest::KScopedFileSizeLimit limit (limitBytes);
        compiled = compile (device);
    }

    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (nullptr, device.KgetCompiledNetlist());
    EXPECT_TRUE (log.Kcontains ("KPembraDSPDevice::KgenericCompileDSPDevice: Error writing")) << log.KgetText();
    EXPECT_FALSE (pembraCompileTempFile ("TapviewConfig.xml").exists());

    // With room on the disk the same compile writes the whole file.
    ASSERT_TRUE (compile (device).answer);
    EXPECT_GT (pembraCompileTempFile ("TapviewConfig.xml").getSize(), limitBytes);
}
