#include "devices/tests/CardDeviceTestWorld.h"
#include "tests/support/KXmlLint.h"

#include "devices/KCalvoriaDSPDevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "model/modules/KCompilableLoops.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KDSPProxyManager.h"

namespace
{
    constexpr int kCalvoriaDSPModel = 700001;      // CHILD names a template the program lacks
    constexpr int kCalvoriaDSPBareModel = 700002;  // no CHILD
    constexpr juce::uint64 kCalvoriaDSPUnit = 0x5a00000001ull;
    constexpr juce::uint64 kCalvoriaPanelUnit = 0x5a00000002ull;
    constexpr int kOtherProcessorModule = 42;       // supported by another processor only
    constexpr int kGainModule = 21;                 // an audio input and output per channel, one parameter

    /** The key of the gain module's parameter on a channel. */
    constexpr juce::int64 gainKeyOf (int channel) { return (1LL << 24) | ((juce::int64) channel << 16); }

    /** A processor's proxy that records the remote commands it is asked to run and accepts
        them unless told to refuse. */
    class RecordingDSPProxy : public KCalvoriaDSPDeviceProxy
    {
    public:
        struct Command
        {
            int mode;
            int code;
            juce::Array<juce::var> arguments;
        };

        explicit RecordingDSPProxy (juce::uint64 id) : KCalvoriaDSPDeviceProxy (makeRecord (id)) {}

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& arguments) override
        {
            commands.push_back ({ mode, code, arguments });
            return accept;
        }

        KCalvoriaDeviceID& record() { return *dynamic_cast<KCalvoriaDeviceID*> (KgetDeviceIDRecord()); }

        std::vector<Command> commands;
        bool accept = true;

    private:
        static std::unique_ptr<KDeviceID> makeRecord (juce::uint64 id)
        {
            auto made = std::make_unique<KCalvoriaDeviceID>();
            made->KsetDeviceID (id);
            made->KsetName ("Rack DSP");
            return made;
        }
    };

    /** One processor model of the family with a processor definition, in a project with a
        preset list, and the mapped processor with a recording proxy. */
    class CalvoriaDSPDeviceTest : public KCardDeviceTest::World
    {
    public:
        CalvoriaDSPDeviceTest()
        {
            // The processor first: a device model links its processor as it is read.
            scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_DEVICE_PROCESSOR, KCardDeviceTest::detail::definition<KDeviceProcessorDefinition> (
                    "<DEFINITION ID=\"610002\" NAME=\"CAL_TEST_PROC\" DESC=\"Calvoria test processor\" NUM_OF_DSP_CORE=\"1\""
                    " MAX_MIPS=\"500\" MAX_MEM=\"1 2 3 4 5 6 7\" MAX_AUDIO_IO=\"48\" MAX_NETWORK_IO=\"24\" SAMPLE_RATES=\"0 1\"/>")));
            for (const char* text : {
                     "<DEFINITION ID=\"700001\" NAME=\"CALVORIA_DSP_TEST\" DESC=\"Calvoria test processor\" MANUFACTURER=\"Kelvan\""
                     " CHILD=\"NoSuchTemplate.xml\" PROCESSOR=\"TEST_PROCESSOR\" DSP_D_TYPE=\"0\" NUM_IN=\"4\" NUM_OUT=\"4\"/>",
                     "<DEFINITION ID=\"700002\" NAME=\"CALVORIA_DSP_BARE\" DESC=\"Bare processor\" MANUFACTURER=\"Kelvan\"/>",
                     "<DEFINITION ID=\"700003\" NAME=\"CALVORIA_DSP_CARDS\" DESC=\"Processor with cards\" MANUFACTURER=\"Kelvan\""
                     " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\" SLOT_TYPE=\"CARD_A CARD_B\" DANTE_OPTION_AVAILABLE=\"TRUE\""
                     " DANTE_TYPE=\"CARD_DANTE_4\"/>",
                     "<DEFINITION ID=\"700004\" NAME=\"CALVORIA_DSP_LIMITS\" DESC=\"Processor with limits\" MANUFACTURER=\"Kelvan\""
                     " HW_PANEL_NAME=\"CAL-HW\" PROCESSOR=\"CAL_TEST_PROC\" DSP_D_TYPE=\"0\" NUM_IN=\"4\" NUM_OUT=\"2\""
                     " NUM_NET_IN=\"8\" NUM_NET_OUT=\"6\" NUM_LOG_IN=\"1\" NUM_LOG_OUT=\"3\"/>",
                     // A template the program carries, whichever family drew it.
                     "<DEFINITION ID=\"700005\" NAME=\"CALVORIA_DSP_TEMPLATE\" DESC=\"Processor with a template\" MANUFACTURER=\"Kelvan\""
                     " CHILD=\"T2_Schematic.xml\" HW_PANEL_NAME=\"CAL-T\" DSP_D_TYPE=\"0\"/>" })
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_PEMBRA_DEVICE, KCardDeviceTest::detail::definition<KPembraDeviceDefinition> (text)));

            scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
                R"XML(<DEFINITION ID="42" NAME="ONLYPX_0" DESC="Only PX" DRAG_TYPE="KelvanDSPTreeItem" SUPPORTED_PROCESSOR="(PX)">
                        <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                      </DEFINITION>)XML")));
            scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (
                R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
                        <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/>
                        <DSP_PARAMETER ID="0" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-100" D_MAX="100" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
                      </DEFINITION>)XML")));
            // The card modules of the compiled-in design: a schematic holds modules of a class
            // with a definition.
            for (const auto& text : KTest::KcardModuleDefinitionTexts())
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
        }

        void SetUp() override
        {
            KCardDeviceTest::World::SetUp();
            auto unit = std::make_unique<KCalvoriaDSPPhysicalDevice> (&proxy);
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (kCalvoriaDSPUnit, std::move (unit)));
        }

        ~CalvoriaDSPDeviceTest() override
        {
            processors.clear();
            KPhysicalDeviceManager::KdeleteInstance();
            // Going online files parameter proxies in the process-wide manager; deleted after
            // the modules that asked for them, so no later test or the program's exit meets them.
            KDSPProxyManager::KdeleteInstance();
        }

        /** A processor device in the project, named "Rack", with an empty schematic and mapped
            to the unit when asked. */
        KCalvoriaDSPDevice& makeProcessor (bool withSchematic = true, juce::uint64 mapTo = kCalvoriaDSPUnit)
        {
            auto made = KObjectFactory::KcreateObjectAs<KCalvoriaDSPDevice> (kCalvoriaDSPModel, &projectContainer, nullptr);
            EXPECT_NE (nullptr, made);
            made->KsetName ("Rack");
            made->KreConstructIOPointsFromDefinition();
            if (withSchematic)
            {
                auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, made.get(), nullptr);
                EXPECT_NE (nullptr, schematic);
                made->KaddChild (std::move (schematic));
                made->KapplyDefinitionLimits();
            }
            if (mapTo != 0)
            {
                EXPECT_TRUE (made->KmapPhysicalDevice (mapTo));
            }
            processors.push_back (std::move (made));
            return *processors.back();
        }

        /** A module of that definition added to the device's schematic. */
        static KDSPCompilableComponent* addModule (KCalvoriaDSPDevice& device, int objectID)
        {
            auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
            auto made = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (objectID, schematic, nullptr);
            EXPECT_TRUE (schematic != nullptr && made != nullptr);
            if (schematic == nullptr || made == nullptr)
                return nullptr;
            made->KsetNumInputs (1);
            EXPECT_TRUE (made->KreConstructIOPointsFromDefinition());
            auto* module = made.release();
            schematic->KaddChild (module);
            return module;
        }

        struct Compiled
        {
            bool answer = false, mapped = false, online = false;
            juce::String mappedName, message;
            juce::uint32 loadMode = 0, result = 0;
        };

        static Compiled compile (KCalvoriaDSPDevice& device)
        {
            Compiled c;
            c.answer = device.KcompileDevice ({}, {}, {}, {}, c.mapped, c.mappedName, c.online, c.loadMode, c.message, c.result);
            return c;
        }

        /** The file names the compile and push leave in the application data folder. */
        juce::StringArray leftoverFiles() const
        {
            juce::StringArray names;
            for (const auto& file : appData().findChildFiles (juce::File::findFilesAndDirectories, false))
                if (file.getFileName().contains ("temp_"))
                    names.add (file.getFileName());
            return names;
        }

        /** The images of the last load command, as the processor received them. */
        template <typename Image>
        Image* loaded (int index) const
        {
            if (proxy.commands.empty())
                return nullptr;
            return dynamic_cast<Image*> (proxy.commands.back().arguments[index].getObject());
        }

        /** Compiles and pushes once, then gives the unit the hashes of what it received. */
        void loadIntoUnit (KCalvoriaDSPDevice& device)
        {
            const auto first = compile (device);
            ASSERT_TRUE (first.answer) << first.message;
            juce::Array<KPhysicalDevice*> monitored;
            juce::String message;
            ASSERT_TRUE (device.KpushDeviceFiles (monitored, false, true, message)) << message;

            auto* netlist = loaded<KDSPKelvanNetlist> (0);
            auto* schematic = loaded<KDSPKelvanSchematic> (1);
            auto* preset = loaded<KDSPKelvanPreset> (2);
            ASSERT_TRUE (netlist != nullptr && schematic != nullptr && preset != nullptr);
            proxy.record().KsetNetlistHash (netlist->KgetHash());
            proxy.record().KsetSchematicHash (schematic->KgetHash());
            preset->KgenerateAllHashes();
            for (juce::uint16 id = 0; id < 70; ++id)
                proxy.record().KsetPresetHash (id, preset->KgetHash (id));
        }

        RecordingDSPProxy proxy { kCalvoriaDSPUnit };
        KProjectContainer projectContainer;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scoped;
        std::vector<std::unique_ptr<KCalvoriaDSPDevice>> processors;
    };
}

// The element keeps the card device's attributes, the mapping and the schematic child; a
// fresh device reads it back and writes the same bytes.
TEST_F (CalvoriaDSPDeviceTest, ElementIsPinnedWellFormedAndRoundTrips)
{
    auto& device = makeProcessor();
    ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.21"));

    const auto saved = KTest::KsavedXML (device);
    EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, "CalvoriaDSPDevice.xml"), saved);
    KTest::KexpectWellFormedInEnvelope (saved);

    auto fresh = KTest::KloadObject (saved, &projectContainer);
    auto* loaded = dynamic_cast<KCalvoriaDSPDevice*> (fresh.get());
    ASSERT_NE (nullptr, loaded);
    EXPECT_TRUE (loaded->KisMapped());
    EXPECT_NE (nullptr, dynamic_cast<KSchematicContainer*> (loaded->KgetChild (0)));
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

// The processor is asked to load only what differs: mode 1 only when netlist, schematic and
// all 70 preset hashes agree; an offline processor leaves the caller's mode alone.
TEST_F (CalvoriaDSPDeviceTest, LoadModeFollowsTheHashesTheProcessorReports)
{
    struct Case
    {
        const char* name;
        bool online;
        std::function<void (KCalvoriaDeviceID&)> change;
        bool expectedOnline;
        juce::uint32 expectedMode;
    };

    const Case cases[] = {
        { "everything agrees", true, [] (KCalvoriaDeviceID&) {}, true, 1 },
        { "offline", false, [] (KCalvoriaDeviceID&) {}, false, 0 },
        { "netlist differs", true, [] (KCalvoriaDeviceID& r) { r.KsetNetlistHash ("0"); }, true, 2 },
        { "schematic differs", true, [] (KCalvoriaDeviceID& r) { r.KsetSchematicHash ({}); }, true, 2 },
        { "first preset differs", true, [] (KCalvoriaDeviceID& r) { r.KsetPresetHash (0, "x"); }, true, 2 },
        { "last preset differs", true, [] (KCalvoriaDeviceID& r) { r.KsetPresetHash (69, "x"); }, true, 2 },
        { "beyond the slots", true, [] (KCalvoriaDeviceID& r) { r.KsetPresetHash (70, "x"); }, true, 1 },
    };

    ASSERT_TRUE (projectContainer.KgetProjectPresetContainer()->KaddProjectPresetData (3, "Speech", false));
    auto& device = makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadIntoUnit (device);
        c.change (proxy.record());
        proxy.KsetOnlineFlag (c.online);

        const auto compiled = compile (device);
        EXPECT_TRUE (compiled.answer) << compiled.message;
        EXPECT_TRUE (compiled.mapped);
        EXPECT_EQ ("Rack DSP", compiled.mappedName);
        EXPECT_EQ (c.expectedOnline, compiled.online);
        EXPECT_EQ (c.expectedMode, compiled.loadMode);
        EXPECT_TRUE (device.KholdsCompiledImages());
    }
}

// Every failure of the compile and the push appends its line, sets its code, and leaves no
// images held and no temporary file behind.
TEST_F (CalvoriaDSPDeviceTest, CompileAndPushFailuresReportAndLeaveNothingBehind)
{
    struct Case
    {
        const char* name;
        std::function<KCalvoriaDSPDevice& (CalvoriaDSPDeviceTest&)> setUp;
        bool push; // the failing step is the push, after a successful compile when compiled
        bool compiled;
        juce::uint32 result;
        juce::String appended;
        bool answer;
    };

    const juce::String notMapped = "Device \"Rack\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";

    const Case cases[] = {
        { "compile: not in a project",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { auto& d = t.makeProcessor(); d.KsetParent (nullptr); return d; },
          false, false, 2, "", false },
        { "compile: no schematic",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { return t.makeProcessor (false); },
          false, false, 2, "Cannot locate design for Device:Rack\n", false },
        { "compile: schematic file cannot be written",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& {
              // A folder in the way of the temporary file.
              t.appData().getChildFile (juce::String (kCalvoriaDSPUnit) + "temp_Schematic.xml").createDirectory();
              return t.makeProcessor(); },
          false, false, 2, "Cannot save design for Device:Rack\n", false },
        { "compile: the compiler refuses the design",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& {
              // Two modules feeding only each other never reach a hop.
              auto& d = t.makeProcessor();
              auto* first = addModule (d, kGainModule);
              auto* second = addModule (d, kGainModule);
              KTest::KconnectPoints (*first, 0, *second, 0);
              KTest::KconnectPoints (*second, 0, *first, 0);
              return d; },
          false, false, 2, KUtility::KgetLocalizedMessageText (KCompilableLoops::kMessageLoopNotCompiled) + "Rack: \"Name\" -> \"Name-1\" -> \"Name\"\n",
          false },
        { "push: never compiled",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { return t.makeProcessor(); },
          true, false, 0, "Cannot obtain compiled data for Device:Rack\n", false },
        { "push: schematic removed after the compile",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { return t.makeProcessor(); },
          true, true, 0, "Cannot locate design for Device:Rack\n", false },
        { "push: the processor refuses the load",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { t.proxy.accept = false; return t.makeProcessor(); },
          true, true, 0, "Error Loading Netlist to Device:Rack\n", false },
        { "push: unmapped after the compile",
          [] (CalvoriaDSPDeviceTest& t) -> KCalvoriaDSPDevice& { return t.makeProcessor(); },
          true, true, 0, notMapped, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        proxy.accept = true;
        auto& device = c.setUp (*this);
        juce::String message ("earlier\n");
        juce::uint32 result = 0;
        bool answer = true;

        if (! c.push)
        {
            const auto compiled = compile (device);
            message += compiled.message;
            result = compiled.result;
            answer = compiled.answer;
        }
        else
        {
            if (c.compiled)
            {
                const auto compiled = compile (device);
                ASSERT_TRUE (compiled.answer) << compiled.message;
                ASSERT_TRUE (device.KholdsCompiledImages());
            }
            if (juce::String (c.name).contains ("schematic removed"))
                device.KremoveChild (device.KgetChild (0));
            if (juce::String (c.name).contains ("unmapped"))
                device.KunmapPhysicalDevice();

            juce::Array<KPhysicalDevice*> monitored;
            answer = device.KpushDeviceFiles (monitored, false, true, message);
        }

        EXPECT_EQ (c.answer, answer);
        EXPECT_EQ (c.result, result);
        EXPECT_EQ ("earlier\n" + c.appended, message);
        EXPECT_FALSE (device.KholdsCompiledImages());
        EXPECT_TRUE (leftoverFiles().isEmpty()) << leftoverFiles().joinIntoString (", ");

        // A push after a failure needs a new compile.
        juce::Array<KPhysicalDevice*> monitored;
        juce::String second;
        EXPECT_FALSE (device.KpushDeviceFiles (monitored, false, true, second));
        if (device.KisMapped())
        {
            EXPECT_EQ ("Cannot obtain compiled data for Device:Rack\n", second);
        }
        appData().getChildFile (juce::String (kCalvoriaDSPUnit) + "temp_Schematic.xml").deleteRecursively();
    }
}

// Modules the processor cannot run stop the compile: their lines, framed by the two texts,
// replace the message; the result code is the caller's.
TEST_F (CalvoriaDSPDeviceTest, UnsupportedModulesReplaceTheMessageAndStopTheCompile)
{
    auto& device = makeProcessor();
    ASSERT_NE (nullptr, addModule (device, kOtherProcessorModule));

    Compiled compiled;
    compiled.message = "earlier\n";
    compiled.answer = device.KcompileDevice ({}, {}, {}, {}, compiled.mapped, compiled.mappedName, compiled.online,
                                             compiled.loadMode, compiled.message, compiled.result);
    EXPECT_FALSE (compiled.answer);
    EXPECT_EQ (0u, compiled.result);
    EXPECT_TRUE (compiled.message.startsWith ("Detected some DSP modules are not supported in device: \"Rack\"\n\nearlier\n\""))
        << compiled.message;
    EXPECT_TRUE (compiled.message.contains ("-- DSP module type \"ONLYPX_0\" is not supported by device model ")) << compiled.message;
    EXPECT_TRUE (compiled.message.endsWith ("\n\nPlease remove these modules before loading design to device.")) << compiled.message;
    EXPECT_FALSE (device.KholdsCompiledImages());
    EXPECT_TRUE (leftoverFiles().isEmpty());
}

// A device mapped to nothing, or to a discovered device that is no processor of the family,
// is left out of the load: result 1, true, nothing compiled.
TEST_F (CalvoriaDSPDeviceTest, DevicesNotMappedToAProcessorAreLeftOut)
{
    proxies.add (new KDeviceTest::FakeProxy (kCalvoriaPanelUnit));
    ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (
        kCalvoriaPanelUnit, std::make_unique<KCalvoriaPhysicalDevice> (proxies.getLast())));

    for (const juce::uint64 target : { (juce::uint64) 0, kCalvoriaPanelUnit })
    {
        SCOPED_TRACE ((juce::int64) target);
        auto& device = makeProcessor (true, target);
        const auto compiled = compile (device);
        EXPECT_TRUE (compiled.answer);
        EXPECT_FALSE (compiled.mapped);
        EXPECT_EQ (1u, compiled.result);
        EXPECT_TRUE (compiled.message.isEmpty());
        EXPECT_FALSE (device.KholdsCompiledImages());
    }
}

// The push hands the four images and the device name to the processor in the order its load
// command takes them, chooses the command by the load flag, marks the processor busy, watches
// it and keeps no image.
TEST_F (CalvoriaDSPDeviceTest, PushHandsTheImagesOverAndReleasesThem)
{
    ASSERT_TRUE (projectContainer.KgetProjectPresetContainer()->KaddProjectPresetData (0, "Opening", true));
    ASSERT_TRUE (projectContainer.KgetProjectPresetContainer()->KaddProjectPresetData (5, "Speech", false));
    auto& device = makeProcessor();

    for (const bool load : { false, true })
    {
        SCOPED_TRACE (load);
        const auto compiled = compile (device);
        ASSERT_TRUE (compiled.answer) << compiled.message;

        juce::Array<KPhysicalDevice*> monitored;
        juce::String message;
        EXPECT_TRUE (device.KpushDeviceFiles (monitored, load, true, message)) << message;
        EXPECT_TRUE (message.isEmpty());
        EXPECT_FALSE (device.KholdsCompiledImages());
        ASSERT_EQ (1, monitored.size());
        EXPECT_EQ (device.KgetMappedPhysicalDevice(), monitored[0]);
        EXPECT_EQ (3, monitored[0]->KgetDeviceState());

        const auto& command = proxy.commands.back();
        EXPECT_EQ (0, command.mode);
        EXPECT_EQ (load ? 14 : 13, command.code);
        ASSERT_EQ (5, command.arguments.size());
        EXPECT_NE (nullptr, loaded<KDSPCalvoriaNetlist> (0));
        EXPECT_NE (nullptr, loaded<KDSPKelvanSchematic> (1));
        EXPECT_NE (nullptr, loaded<KDSPCalvoriaPreset> (2));
        EXPECT_NE (nullptr, loaded<KDSPCalvoria3rdPartyControlConfig> (3));
        EXPECT_EQ ("Rack", command.arguments[4].toString());

        // The schematic image carries the saved schematic file and its hash; the presets
        // named in the project fill their slots and every other slot is empty.
        auto* schematic = loaded<KDSPKelvanSchematic> (1);
        EXPECT_GT (schematic->KgetDataSize(), 0u);
        EXPECT_EQ (32, schematic->KgetHash().length());
        EXPECT_EQ (kCalvoriaDSPUnit, schematic->KgetDeviceID());
        auto* preset = loaded<KDSPCalvoriaPreset> (2);
        for (juce::uint16 id = 0; id < 70; ++id)
        {
            SCOPED_TRACE (id);
            EXPECT_EQ (id == 0 || id == 5, preset->KhasPreset (id));
        }
        EXPECT_EQ ("Opening", preset->KgetPresetName (0));
        EXPECT_EQ ("Speech", preset->KgetPresetName (5));
        juce::uint32 size = 0;
        EXPECT_EQ (0xFF, preset->KgetEntirePresetBuffer (0, size)[KDSPCalvoriaPreset::kNoMuteField]);
        EXPECT_EQ (0, preset->KgetEntirePresetBuffer (5, size)[KDSPCalvoriaPreset::kNoMuteField]);
    }
    EXPECT_TRUE (leftoverFiles().isEmpty());
}

// A new processor gets its schematic only from the template its model names; the editors
// come from the factory.
TEST_F (CalvoriaDSPDeviceTest, DefaultSchematicNeedsItsTemplateAndEditorsComeFromTheFactory)
{
    for (const int model : { kCalvoriaDSPModel, kCalvoriaDSPBareModel })
    {
        SCOPED_TRACE (model);
        auto device = KObjectFactory::KcreateObjectAs<KCalvoriaDSPDevice> (model, &projectContainer, nullptr);
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (nullptr, device->KcreateDefaultChild());
        EXPECT_EQ (0, device->KgetNumChildren());
        EXPECT_TRUE (log.Kcontains ("KCalvoriaDSPDevice::KcreateDefaultChild: Error creating child schematic"));
    }

    // A model whose template is compiled in gets it, with the model's limits.
    auto placed = KObjectFactory::KcreateObjectAs<KCalvoriaDSPDevice> (700005, &projectContainer, nullptr);
    ASSERT_NE (nullptr, placed);
    auto* schematic = dynamic_cast<KSchematicContainer*> (placed->KcreateDefaultChild());
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (1, placed->KgetNumChildren());
    EXPECT_EQ (static_cast<KBaseObject*> (schematic), placed->KgetChild (0));
    EXPECT_EQ ("CAL-T", schematic->KgetDeviceModelText());
    EXPECT_EQ (0, schematic->KgetDSPType());
    processors.push_back (std::move (placed));

    struct Editor : public KBaseObject
    {
        explicit Editor (void* edited) : edited (edited) {}
        void* edited;
    };
    KTest::KScopedConstructor editors ("KSchematicEditor", [] (void* extra) { return std::make_unique<Editor> (extra); });

    auto& device = makeProcessor();
    juce::OwnedArray<KBaseObject> made;
    int layout = -1;
    ASSERT_TRUE (device.KcreateObjectEditor (nullptr, layout, made));
    EXPECT_EQ (0, layout);
    ASSERT_EQ (1, made.size());
    EXPECT_EQ (static_cast<void*> (device.KgetChild (0)), static_cast<Editor*> (made[0])->edited);

    std::unique_ptr<KBaseObject> forChild (device.KcreateObjectEditorForChild (nullptr, device.KgetChild (0)));
    ASSERT_NE (nullptr, forChild);
    EXPECT_EQ (static_cast<void*> (device.KgetChild (0)), static_cast<Editor*> (forChild.get())->edited);

    auto& bare = makeProcessor (false);
    EXPECT_FALSE (bare.KcreateObjectEditor (nullptr, layout, made));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaDSPDevice::KcreateObjectEditor: Not able to obtain schematic for device"));
    EXPECT_EQ (nullptr, bare.KcreateObjectEditorForChild (nullptr, device.KgetChild (0)));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaDSPDevice->KcreateObjectEditorForChild: Child not found!"));
}

// Going online reads the values back only from a processor that is online.
TEST_F (CalvoriaDSPDeviceTest, GoingOnlineReadsValuesOnlyFromAnOnlineProcessor)
{
    juce::int32 result = 0;
    juce::String message;
    EXPECT_TRUE (makeProcessor (true, 0).KgoOnline (result, message));
    EXPECT_TRUE (makeProcessor().KgoOnline (result, message));

    proxy.KsetOnlineFlag (true);
    auto& online = makeProcessor();
    auto* gain = addModule (online, kGainModule);
    ASSERT_NE (nullptr, gain);
    EXPECT_TRUE (online.KgoOnline (result, message));
    EXPECT_TRUE (message.isEmpty());
}

// A relabelled IO module point renames the device point it stands for: by index, or with
// matchByType as the n-th point of its type; points that are no such point are refused.
TEST_F (CalvoriaDSPDeviceTest, ModulePointLabelsReachTheDevicePoints)
{
    auto made = KObjectFactory::KcreateObjectAs<KCalvoriaDSPDevice> (700003, &projectContainer, nullptr);
    ASSERT_NE (nullptr, made);
    auto& device = *made;
    ASSERT_TRUE (device.KsetSlotIOBoard (0, KCardDeviceTest::kCardA));
    ASSERT_TRUE (device.KsetDanteOptionCard (KCardDeviceTest::kDanteCard));
    ASSERT_TRUE (device.KsetCardPropertyData (KCardConnectivityComponent::kDanteCountProperty, 4));

    // The given point's number picks the device point; the first network-audio input stands
    // after the two analog inputs of card A.
    const auto network = KCardDeviceTest::networkAudioPoints (device, true);
    ASSERT_EQ (4, network.size());
    auto* given = network[0];
    const int number = given->KgetPointInfo().number;
    ASSERT_GE (number, 1);

    EXPECT_TRUE (device.KupdateDeviceIOPointLabel (nullptr, given, nullptr, false, "By index"));
    EXPECT_EQ ("By index", device.KgetInputPoint (number)->KgetPointLabel());

    EXPECT_TRUE (device.KupdateDeviceIOPointLabel (nullptr, given, nullptr, true, "By type"));
    EXPECT_EQ ("By type", network[number]->KgetPointLabel());

    EXPECT_FALSE (device.KupdateDeviceIOPointLabel (nullptr, nullptr, nullptr, false, "None"));
    auto* last = network.getLast();
    // Its number counted among the network inputs reaches past the four there are.
    EXPECT_FALSE (device.KupdateDeviceIOPointLabel (nullptr, last, nullptr, true, "Beyond"));
    processors.push_back (std::move (made));
}

// The schematic's requests to the project carry the device's own component ID.
TEST_F (CalvoriaDSPDeviceTest, ThirdPartyRequestsCarryTheDevicesComponentID)
{
    KDeviceTest::DeviceRequestRecorder recorder;

    auto& device = makeProcessor();
    device.KsetComponentID (12);
    device.KsetParent (&recorder);
    EXPECT_TRUE (device.KisDeviceNameFree (0, "Volume"));
    EXPECT_TRUE (device.KaddDeviceThirdPartyControl (77, 3, 9, "Volume"));
    EXPECT_TRUE (device.KremoveDeviceThirdPartyControl (-1, 0, 9));
    device.KsetParent (nullptr);
    EXPECT_EQ ((juce::StringArray { "free 12 Volume", "add 77 12 9 Volume", "remove -1 12 9" }), recorder.requests);
    EXPECT_FALSE (device.KisDeviceNameFree (0, "Volume"));
}

// The schematic compile shared with the console device refuses a mapped device of another
// kind with the not-mapped line and leaves the result code alone.
TEST_F (CalvoriaDSPDeviceTest, SchematicCompileRefusesADeviceOfAnotherKind)
{
    auto& device = makeProcessor();
    KCalvoriaPhysicalDevice panel (nullptr);
    juce::uint32 result = 7;
    juce::String message;
    KDSPKelvanNetlist::Ptr netlist (new KDSPCalvoriaNetlist());
    KDSPKelvanPreset::Ptr preset (new KDSPCalvoriaPreset());
    KDSPKelvanSchematic::Ptr schematic (new KDSPKelvanSchematic());
    KDSPKelvan3rdPartyControlConfig::Ptr thirdParty (new KDSPCalvoria3rdPartyControlConfig());
    EXPECT_FALSE (KCalvoriaDSPDevice::KgenericPushProjectToPhysicalDevice (device, "Rack", &panel, netlist.get(), preset.get(),
                                                                          schematic.get(), thirdParty.get(), result, message));
    EXPECT_EQ (7u, result);
    EXPECT_EQ ("Device \"Rack\" is NOT mapped to a physical device Yet. please map device to a physical device.\n", message);
    EXPECT_EQ (0u, schematic->KgetDataSize());
}

// The DSP device answers come from the schematic children: a preset recalled online goes to
// the processor, offline into the schematics; the design file is the first schematic's.
TEST_F (CalvoriaDSPDeviceTest, DSPAnswersComeFromTheSchematics)
{
    auto& device = makeProcessor();
    auto* module = addModule (device, kOtherProcessorModule);
    ASSERT_NE (nullptr, module);
    module->KsetName ("Router");

    EXPECT_EQ ("Router", device.KgetModuleNameByID (module->KgetComponentID()));
    EXPECT_TRUE (device.KgetModuleNameByID (999).isEmpty());

    EXPECT_TRUE (device.KrecallPreset (true, 4));
    ASSERT_FALSE (proxy.commands.empty());
    EXPECT_EQ (21, proxy.commands.back().code);
    EXPECT_EQ ((juce::Array<juce::var> { 4 }), proxy.commands.back().arguments);
    proxy.accept = false;
    EXPECT_FALSE (device.KrecallPreset (true, 4));
    EXPECT_TRUE (makeProcessor (true, 0).KrecallPreset (true, 4)); // nothing to ask: success
    EXPECT_TRUE (device.KrecallPreset (false, 4));

    EXPECT_FALSE (device.KisPresetExist (3));
    EXPECT_TRUE (device.KsetCurrentValueToPreset (3));
    EXPECT_TRUE (device.KcopyPreset (3, 6));
    EXPECT_TRUE (device.KremovePreset (6));
    EXPECT_FALSE (device.KhasThirdPartyControls());
    EXPECT_EQ (0, device.KgetThirdPartyControlCount());
    EXPECT_TRUE (device.KisThirdPartyControlNameFree ("Volume"));

    const auto file = appData().getChildFile ("Design.xml");
    EXPECT_TRUE (device.KsaveDeviceSchematicXML (file.getFullPathName()));
    EXPECT_TRUE (file.loadFileAsString().contains ("<SCHEMATIC"));
    EXPECT_FALSE (makeProcessor (false).KsaveDeviceSchematicXML (file.getFullPathName()));
}

// A design read from a file replaces the device's children when it is a schematic of the
// family's type; otherwise the message says why and the device keeps what it had.
TEST_F (CalvoriaDSPDeviceTest, DesignFromAFileReplacesTheChildren)
{
    auto& source = makeProcessor();
    auto* module = addModule (source, kGainModule);
    ASSERT_NE (nullptr, module);
    module->KsetName ("Router");
    const auto design = appData().getChildFile ("Design.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (design.getFullPathName()));

    auto* otherType = dynamic_cast<KSchematicContainer*> (source.KgetChild (0));
    otherType->KsetDSPDeviceType (1, 1);
    const auto wrongType = appData().getChildFile ("Other.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (wrongType.getFullPathName()));

    auto& device = makeProcessor();
    auto* before = device.KgetChild (0);

    struct Case { const char* name; juce::File file; const char* message; };
    const Case refused[] = {
        { "missing file", appData().getChildFile ("None.xml"), "Error Loading in design for device. Please retry." },
        { "other family", wrongType,
          "The device design is NOT suitable for this type of device. Please select a matching design for this device." },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        juce::String message ("earlier");
        EXPECT_FALSE (device.KloadDeviceSchematicXML (c.file.getFullPathName(), message));
        EXPECT_EQ (juce::String (c.message), message);
        ASSERT_EQ (1, device.KgetNumChildren());
        EXPECT_EQ (before, device.KgetChild (0));
    }

    juce::String message;
    ASSERT_TRUE (device.KloadDeviceSchematicXML (design.getFullPathName(), message)) << message;
    ASSERT_EQ (1, device.KgetNumChildren());
    EXPECT_EQ ("Router", device.KgetModuleNameByID (module->KgetComponentID()));
}

// A 3rd-party control entry added through the device lands in its module and in the device's
// name set and counter; removing it frees both, and a reload counts what the schematic holds.
TEST_F (CalvoriaDSPDeviceTest, ThirdPartyEntriesKeepTheDevicesNamesAndCount)
{
    auto& device = makeProcessor();
    auto* gain = addModule (device, kGainModule);
    ASSERT_NE (nullptr, gain);
    const auto moduleID = gain->KgetComponentID();

    ASSERT_TRUE (device.KaddThirdPartyControl (moduleID, gainKeyOf (0), "Volume"));
    EXPECT_EQ (1, device.KgetThirdPartyControlCount());
    EXPECT_FALSE (device.KisThirdPartyControlNameFree ("volume"));
    EXPECT_TRUE (device.KhasThirdPartyControls());
    EXPECT_FALSE (device.KaddThirdPartyControl (999, gainKeyOf (0), "Other"));

    // The device's rows carry its component ID and name.
    juce::Array<KDSP3rdPartyConfig*> rows;
    device.KcollectThirdPartyControls (rows);
    ASSERT_EQ (1, rows.size());
    EXPECT_EQ (device.KgetName(), rows[0]->KgetExportRow().deviceName);
    EXPECT_EQ (device.KgetDeviceComponentID(), rows[0]->KgetExportRow().deviceComponentID);
    EXPECT_EQ (1u, rows[0]->KgetExportRow().serial);

    auto fresh = KTest::KloadObject (KTest::KsavedXML (device), &projectContainer);
    auto* loaded = dynamic_cast<KCalvoriaDSPDevice*> (fresh.get());
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (1, loaded->KgetThirdPartyControlCount());
    EXPECT_FALSE (loaded->KisThirdPartyControlNameFree ("Volume"));

    ASSERT_TRUE (device.KremoveThirdPartyControl (moduleID, gainKeyOf (0)));
    EXPECT_EQ (0, device.KgetThirdPartyControlCount());
    EXPECT_TRUE (device.KisThirdPartyControlNameFree ("Volume"));
}

// The model's panel name, DSP type, core count and IO counts reach every schematic; the
// processor's resource limits only the last one.
TEST_F (CalvoriaDSPDeviceTest, DefinitionLimitsReachTheSchematics)
{
    auto made = KObjectFactory::KcreateObjectAs<KCalvoriaDSPDevice> (700004, &projectContainer, nullptr);
    ASSERT_NE (nullptr, made);
    juce::Array<KSchematicContainer*> schematics;
    for (int i = 0; i < 2; ++i)
    {
        auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, made.get(), nullptr);
        ASSERT_NE (nullptr, schematic);
        schematic->KsetDSPDeviceType (1, 2);
        schematics.add (schematic.get());
        made->KaddChild (std::move (schematic));
    }
    made->KapplyDefinitionLimits();

    struct Counts { int type, in, out; };
    for (auto* schematic : schematics)
    {
        EXPECT_EQ ("CAL-HW", schematic->KgetDeviceModelText());
        EXPECT_EQ (0, schematic->KgetDSPType());
        EXPECT_EQ (1u, schematic->KgetCoreCount());
        for (const auto& c : { Counts { 4, 4, 2 }, Counts { 2, 8, 6 }, Counts { 5, 1, 3 } })
        {
            SCOPED_TRACE (c.type);
            EXPECT_EQ (c.in, schematic->KgetIOTypeInputCount (c.type));
            EXPECT_EQ (c.out, schematic->KgetIOTypeOutputCount (c.type));
        }
    }

    EXPECT_EQ (0u, schematics[0]->KgetMaxMIPS());
    const auto* last = schematics[1];
    EXPECT_EQ (500u, last->KgetMaxMIPS());
    EXPECT_EQ ((KSchematicContainer::MemoryLimits { 1, 2, 3, 4, 5, 6, 7 }), last->KgetMaxMemory());
    EXPECT_EQ (48u, last->KgetMaxAudioIO());
    EXPECT_EQ (24u, last->KgetMaxNetworkIO());
    EXPECT_EQ ((juce::Array<int> { 0, 1 }), last->KgetSupportedSamplingRates());
    processors.push_back (std::move (made));
}
