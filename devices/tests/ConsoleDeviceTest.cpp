/*
 * Tests the console device from its models to the commands its units receive. A fixture registers
 * one model per compile type, discovers units whose proxies record commands in a shared journal,
 * and makes consoles mapped to them. A compile leaves images in the device, a push sends them in
 * one command and drops them, and the tests then read the sent objects from the journal. Units
 * must be discovered before a console is mapped, and a push that has something to send needs a
 * compile before it. Further tests cover labels, limits, design import, default children and
 * requests to the parent.
 */
#include "devices/tests/CardDeviceTestWorld.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include "compiler/modules/KDSPIOModuleComponent.h"
#include "tests/support/KCompileFixtures.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "devices/KCalConsoleDevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KResources.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KPanelDeviceProxies.h"

#include <vector>

namespace
{
    // These IDs need more than 32 bits, so code that narrowed one would be left with 1 or 2 and
    // find no unit. In decimal the first is 459561500673, the form used in element text and in the
    // names of temporary files.
    constexpr juce::uint64 kConsoleUnit = 0x6b00000001ull;
    constexpr juce::uint64 kConsoleOtherUnit = 0x6b00000002ull;

    // Models of the library, one per compile type, and the edge cases.
    constexpr int kConsoleNone = 200010;     // no COMPILE_TYPE
    constexpr int kConsoleDSP = 200011;
    constexpr int kConsoleTouch = 200012;
    constexpr int kConsoleMini = 200013;
    constexpr int kConsolePC = 200014;
    constexpr int kConsoleManager = 200015;
    constexpr int kConsolePembra = 200016;
    constexpr int kConsolePembraDSP = 200017;
    constexpr int kConsoleMiniBare = 200018; // mini panel without CHILD
    constexpr int kConsoleDSPBare = 200019;  // DSP without CHILD
    constexpr int kConsoleUndefined = 200200; // in the library's range, no definition

    /** One remote command as a unit's proxy received it. */
    struct SentCommand
    {
        int mode = -1;
        int code = 0;
        juce::Array<juce::var> values;
    };

    /** A proxy of the class that records the commands it is given into the world's journal,
        or refuses them while told to. */
    template <typename Proxy, typename Record = KDeviceID>
    class JournalProxy : public Proxy
    {
    public:
        // makeRecord is static because it runs for the base class's constructor, before this
        // object's own members exist. The journal and the flag are held by reference: both must
        // outlive the proxy, and a test can switch refusal on after the proxy was made.
        JournalProxy (juce::uint64 id, std::vector<SentCommand>& journalToFill, const bool& refuse)
            : Proxy (makeRecord (id)), journal (journalToFill), refuseCommands (refuse)
        {
        }

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            // A refused command leaves no entry, so an empty journal means that no unit accepted a
            // command, not that none was tried.
            if (refuseCommands)
                return false;
            // The copied values keep the sent objects alive, since a juce::var counts references
            // to its object. That is why tests can still read an image here after the device has
            // dropped its own.
            journal.push_back ({ mode, code, values });
            return true;
        }

    private:
        static std::unique_ptr<KDeviceID> makeRecord (juce::uint64 id)
        {
            // Record decides which class the unit's ID record has. The DSP unit needs
            // KCalvoriaDeviceID, because loadIntoUnit casts to it and returns null for another
            // class.
            auto made = std::make_unique<Record>();
            made->KsetDeviceID (id);
            made->KsetName ("Desk Unit");
            return made;
        }

        std::vector<SentCommand>& journal;
        const bool& refuseCommands;
    };

    // The unit's kind is separate from the model's compile type, so a test can pair a console with
    // the wrong unit, such as a mini console with a touch unit.
    enum class UnitKind
    {
        plain,
        dsp,
        touch,
        mini,
        pc,
        siteManager,
        pembraControl
    };

    /** The library's models, units of every kind with recording proxies, and a project with
        its preset list, in a temporary application data folder. */
    class ConsoleDeviceWorld : public KCardDeviceTest::World
    {
    public:
        ConsoleDeviceWorld()
        {
            // Later expectations rest on these values. MAX_MIPS 100000 and MAX_IO 32 are read back
            // from schematics, and the three and two inputs of the IO element give the label test
            // five points of two kinds. A change here has to be carried into those tests.
            const char* models[] = {
                "<DEFINITION ID=\"200010\" NAME=\"CON_NONE\" DESC=\"Console of no kind\" MANUFACTURER=\"Kelvan\"/>",
                "<DEFINITION ID=\"200011\" NAME=\"CON_DSP\" DESC=\"Console processor\" MANUFACTURER=\"Kelvan Audio\" IMAGE=\"device_con_png\""
                " COMPILE_TYPE=\"CALVORIA_DSP\" CHILD=\"T2_Schematic.xml\" HW_PANEL_NAME=\"CON-HW\" DSP_D_TYPE=\"0\" NUM_IN=\"3\""
                " NUM_OUT=\"2\" NUM_NET_IN=\"2\" NUM_NET_OUT=\"2\" NUM_LOG_IN=\"1\" NUM_LOG_OUT=\"1\" MAX_MIPS=\"100000\" MAX_DM=\"100000\" MAX_PM=\"100000\" MAX_EM=\"100000\""
                " MAX_IO=\"32\" MAX_NETWORK_IO=\"16\">"
                "<IO G_0_T_4_IN=\"3\" G_0_T_2_IN=\"2\" G_0_T_4_OUT=\"2\"/></DEFINITION>",
                "<DEFINITION ID=\"200012\" NAME=\"CON_TOUCH\" DESC=\"Console touch panel\" MANUFACTURER=\"Kelvan\" COMPILE_TYPE=\"CALVORIA_TOUCH\"/>",
                "<DEFINITION ID=\"200013\" NAME=\"CON_MINI\" DESC=\"Console mini panel\" MANUFACTURER=\"Kelvan\" COMPILE_TYPE=\"CALVORIA_MINI\""
                " CHILD=\"PanelMini_Mini_K1.xml\"/>",
                "<DEFINITION ID=\"200014\" NAME=\"CON_PC\" DESC=\"Console PC panel\" MANUFACTURER=\"Kelvan\" COMPILE_TYPE=\"CALVORIA_PC\"/>",
                "<DEFINITION ID=\"200015\" NAME=\"CON_SM\" DESC=\"Console site manager\" MANUFACTURER=\"Kelvan\""
                " COMPILE_TYPE=\"CALVORIA_SITE_MANAGER\"/>",
                "<DEFINITION ID=\"200016\" NAME=\"CON_PEMBRA\" DESC=\"Console control processor\" MANUFACTURER=\"Kelvan\""
                " COMPILE_TYPE=\"PEMBRA_CONTROL\"/>",
                "<DEFINITION ID=\"200017\" NAME=\"CON_PEMBRA_DSP\" DESC=\"Console of the other family\" MANUFACTURER=\"Kelvan\""
                " COMPILE_TYPE=\"PEMBRA_DSP\"/>",
                "<DEFINITION ID=\"200018\" NAME=\"CON_MINI_BARE\" DESC=\"Mini panel without a design\" MANUFACTURER=\"Kelvan\""
                " COMPILE_TYPE=\"CALVORIA_MINI\"/>",
                "<DEFINITION ID=\"200019\" NAME=\"CON_DSP_BARE\" DESC=\"Processor without a design\" MANUFACTURER=\"Kelvan\""
                " COMPILE_TYPE=\"CALVORIA_DSP\"/>",
            };
            // The entries are stored in the fixture so that the definitions last for the whole
            // test and not just for this loop.
            for (const char* text : models)
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_CALVORIA_DEVICE, KCardDeviceTest::detail::definition<KCalvoriaDeviceDefinition> (text)));

            // The card modules of the compiled-in design: a schematic holds modules of a class
            // with a definition.
            for (const auto& text : KTest::KcardModuleDefinitionTexts())
                scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
        }

        void TearDown() override
        {
            // Left to the member destructors, the consoles would live on past the base class's
            // TearDown. Clearing them first lets them go while the rest of the world still stands.
            consoles.clear();
            KCardDeviceTest::World::TearDown();
        }

        /** A discovered unit of the kind under the ID, its proxy recording into the journal. */
        KPhysicalDevice& discover (UnitKind kind, juce::uint64 id = kConsoleUnit, bool online = true)
        {
            std::unique_ptr<KPhysicalDevice> unit;
            switch (kind)
            {
                case UnitKind::plain: unit = make<KCalvoriaPhysicalDevice, KCalvoriaDeviceProxy> (id); break;
                case UnitKind::dsp: unit = make<KCalvoriaDSPPhysicalDevice, KCalvoriaDSPDeviceProxy, KCalvoriaDeviceID> (id); break;
                case UnitKind::touch: unit = make<KCalvoriaTouchPhysicalDevice, KCalvoriaTouchDeviceProxy> (id); break;
                case UnitKind::mini: unit = make<KCalvoriaMiniPhysicalDevice, KCalvoriaMiniDeviceProxy> (id); break;
                case UnitKind::pc: unit = make<KCalvoriaPCPhysicalDevice, KCalvoriaPCDeviceProxy> (id); break;
                case UnitKind::siteManager: unit = make<KCalvoriaSMPhysicalDevice, KCalvoriaSMDeviceProxy> (id); break;
                case UnitKind::pembraControl: unit = make<KPembraControlPhysicalDevice, KPembraControlDeviceProxy> (id); break;
            }
            unit->KgetProxy()->KsetOnlineFlag (online);
            // The reference is taken before the move, because unit is empty once the manager has
            // taken it over.
            auto& added = *unit;
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::move (unit)));
            return added;
        }

        /** A console of the model named "Desk" in the project, mapped to the unit when asked. */
        KCalConsoleDevice& makeConsole (int objectID, juce::uint64 mapTo = 0)
        {
            auto made = KObjectFactory::KcreateObjectAs<KCalConsoleDevice> (objectID, &projectContainer, nullptr);
            EXPECT_NE (nullptr, made);
            made->KreConstructIOPointsFromDefinition();
            made->KsetName ("Desk");
            if (mapTo != 0)
            {
                // The unit must have been discovered before this call. Its kind is no obstacle
                // here: a mini console maps to a touch unit, and only the compile turns the pair
                // down.
                EXPECT_TRUE (made->KmapPhysicalDevice (mapTo));
            }
            // The vector owns the console while the project is merely its parent. It stores
            // pointers, so references handed out earlier stay valid when more consoles are added
            // and the vector grows.
            consoles.push_back (std::move (made));
            return *consoles.back();
        }

        /** An empty schematic in place of the default one, whose card modules the compile
            would refuse for this model. */
        static KSchematicContainer& addEmptySchematic (KCalConsoleDevice& device)
        {
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            EXPECT_NE (nullptr, schematic);
            auto& added = *schematic;
            device.KaddChild (std::move (schematic));
            // The limits are applied after the schematic has become a child, so that this pass
            // over the device reaches it. DefinitionLimitsReachTheSchematics reads them directly
            // after this helper returns.
            device.KapplyDefinitionLimits();
            return added;
        }

        struct Compiled
        {
            bool answer = false, mapped = false, online = false;
            juce::String mappedName, message;
            // The result starts at 77 and the mode at 0, so a test can tell a value the compile
            // wrote from one it left alone. A console of the mini kind on a touch unit, for
            // instance, must hand the 77 back.
            juce::uint32 loadMode = 0, result = 77;
        };

        static Compiled compile (KCalConsoleDevice& device)
        {
            Compiled c;
            c.answer = device.KcompileDevice ({}, {}, {}, {}, c.mapped, c.mappedName, c.online, c.loadMode, c.message, c.result);
            return c;
        }

        struct Pushed
        {
            bool answer = false;
            juce::String message;
            juce::Array<KPhysicalDevice*> monitored;
        };

        static Pushed push (KCalConsoleDevice& device)
        {
            Pushed p;
            p.answer = device.KpushDeviceFiles (p.monitored, false, true, p.message);
            return p;
        }

        /** The files of pushes left in the application data folder. */
        juce::StringArray leftoverFiles() const
        {
            juce::StringArray names;
            // Folders are listed along with files, because a test may put a folder where a
            // temporary file would go. The match is on a part of the name, since the unit's ID
            // stands in front, as in 459561500673temp_PanelDevice.xml.
            for (const auto& file : appData().findChildFiles (juce::File::findFilesAndDirectories, false))
                if (file.getFileName().contains ("temp_"))
                    names.add (file.getFileName());
            return names;
        }

        /** The bytes an image of the last command holds, as text. */
        juce::String sentFile (int index) const
        {
            if (journal.empty())
                return {};
            // The journal's entry still refers to the object, so the bare pointer stays valid
            // after the temporary var is gone. An index past the last value gives a void var,
            // hence a null object and an empty text.
            auto* object = journal.back().values[index].getObject();
            if (auto* panel = dynamic_cast<KCalvoriaPanelConfig*> (object))
            {
                juce::uint32 size = 0;
                const auto* data = panel->KgetDataBuffer (size);
                // The size is passed explicitly, so the buffer needs no terminating zero.
                return juce::String::fromUTF8 ((const char*) data, (int) size);
            }
            if (auto* schematic = dynamic_cast<KDSPKelvanSchematic*> (object))
                return juce::String::fromUTF8 ((const char*) schematic->KgetDataBuffer(), (int) schematic->KgetDataSize());
            return {};
        }

        std::vector<SentCommand> journal;
        bool refuseCommands = false;
        KProjectContainer projectContainer;
        // The order of these members matters, as they are destroyed from the last to the first.
        // Consoles go before the definitions and the project they use, and the proxies declared
        // below go before the journal and the flag they refer to.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> scoped;
        std::vector<std::unique_ptr<KCalConsoleDevice>> consoles;

    private:
        template <typename Physical, typename Proxy, typename Record = KDeviceID>
        std::unique_ptr<KPhysicalDevice> make (juce::uint64 id)
        {
            auto* proxy = new JournalProxy<Proxy, Record> (id, journal, refuseCommands);
            unitProxies.add (proxy);
            return std::make_unique<Physical> (proxy);
        }

        // Proxies outlive the units made for them, as the proxy managers keep them.
        juce::OwnedArray<KDeviceProxy> unitProxies;
    };

    /** One compile type: the device it makes and what its load sends. */
    struct ConsoleCase
    {
        // This also becomes part of the test's name, so it must be unique in the table and consist
        // of letters, digits or underscores.
        const char* name;
        int objectID;
        int compileType;
        UnitKind unit;
        juce::Array<int> children;   ///< object IDs of the default children
        bool dsp;
        juce::uint32 validateCode;   ///< the code a validation started at 77 leaves
        int command;                 ///< the remote command of the push; 0: none
        const char* golden;          ///< the device file the push reads back; null: none
        int fileImage;               ///< the command value holding it
    };

    // Types 0 and 7 make no child, send no command and leave the validation code at 77. The mini
    // panel is the one row whose device file travels as the second command value, hence its
    // fileImage of 1. The DSP and site manager rows send a command but have no golden device file.
    const ConsoleCase consoleCases[] = {
        { "None", kConsoleNone, 0, UnitKind::plain, {}, false, 77, 0, nullptr, 0 },
        { "DSP", kConsoleDSP, 1, UnitKind::dsp, { 130005 }, true, 77, 13, nullptr, 0 },
        { "Touch", kConsoleTouch, 2, UnitKind::touch, { 130013 }, false, 0, 17, "ConsoleTouchPanel.xml", 0 },
        { "Mini", kConsoleMini, 3, UnitKind::mini, { 130008 }, false, 0, 18, "ConsoleMiniPanel.xml", 1 },
        { "PC", kConsolePC, 4, UnitKind::pc, { 130007 }, false, 0, 17, "ConsolePCPanel.xml", 0 },
        { "SiteManager", kConsoleManager, 5, UnitKind::siteManager, { 130014, 130016, 130017 }, false, 0, 20, nullptr, 0 },
        { "PembraControl", kConsolePembra, 6, UnitKind::pembraControl, { 130020 }, false, 0, 19, "ConsolePembraControl.xml", 0 },
        { "PembraDSP", kConsolePembraDSP, 7, UnitKind::plain, {}, false, 77, 0, nullptr, 0 },
    };

    // GoogleTest finds this function through the namespace of its argument, so it has to stay
    // beside ConsoleCase. Without it a failing parameter would be printed as raw bytes.
    void PrintTo (const ConsoleCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ConsoleKindTest : public ConsoleDeviceWorld, public ::testing::WithParamInterface<ConsoleCase>
    {
    protected:
        // GoogleTest sets the parameter before it constructs the fixture, which is what allows a
        // member initializer to read it.
        const ConsoleCase& c = GetParam();

        juce::Array<int> childIDs (KCalConsoleDevice& device) const
        {
            // The IDs keep the order of the children, and the comparison with the table depends on
            // that order.
            juce::Array<int> ids;
            for (int i = 0; i < device.KgetNumChildren(); ++i)
                ids.add (device.KgetChild (i)->KgetObjectID());
            return ids;
        }
    };

    // The device name is part of the text, so it fits only consoles that still carry the "Desk"
    // given by makeConsole.
    const juce::String consoleNotMapped = "Device \"Desk\" is NOT mapped to a physical device Yet. please map device to a physical device.\n";
}

// Each compile type makes its kind's children, answers the DSP question by its type alone
// and keeps the family's element, tile and size.
TEST_P (ConsoleKindTest, DefaultChildrenAndElement)
{
    auto& device = makeConsole (c.objectID);
    EXPECT_EQ (c.compileType, device.KgetCompileType());
    EXPECT_EQ (c.dsp, device.KisDSPDevice());
    EXPECT_EQ (410001, device.KgetNetworkViewGUIObjectID());
    EXPECT_EQ (250, device.KgetWidth());
    EXPECT_EQ (120, device.KgetHeight());

    auto* first = device.KcreateDefaultChild();
    EXPECT_EQ (c.children, childIDs (device));
    // The answer is the first child made, for the site manager the first of three. Null is the
    // regular answer of a type that has no children, so the log is checked as well to tell it from
    // a failure.
    EXPECT_EQ (c.children.isEmpty() ? nullptr : device.KgetChild (0), first);
    EXPECT_FALSE (log.Kcontains ("KCalConsoleDevice::KcreateDefaultChild"));

    const auto saved = KTest::KsavedXML (device);
    EXPECT_TRUE (saved.startsWith ("\n<CALCONSOLE_DEVICE ")) << saved;
    EXPECT_TRUE (saved.endsWith ("\n</CALCONSOLE_DEVICE>")) << saved;
    // The second save is compared as a whole, so the loaded device has to bring back its children
    // and points, not just its own attributes.
    auto fresh = KTest::KloadObject (saved, &projectContainer);
    ASSERT_NE (nullptr, fresh);
    EXPECT_EQ (saved, KTest::KsavedXML (*fresh));
}

// Compile, validate and push of each kind: the kind's images reach the unit in one command,
// the device file read back is the golden one, no temporary file stays, and a second push
// without a compile finds no images.
TEST_P (ConsoleKindTest, CompileValidateAndPush)
{
    discover (c.unit);
    auto& device = makeConsole (c.objectID, kConsoleUnit);
    if (c.dsp)
        addEmptySchematic (device);
    else
        device.KcreateDefaultChild();

    const auto compiled = compile (device);
    ASSERT_TRUE (compiled.answer) << compiled.message;
    EXPECT_TRUE (compiled.mapped);
    EXPECT_EQ ("Desk Unit", compiled.mappedName);
    // Images stay in the device only for the types that have a command to send.
    EXPECT_EQ (c.command != 0, device.KholdsCompiledImages());
    // Types 0 and 7 compile successfully too, but report false here although the unit's proxy is
    // online.
    EXPECT_EQ (c.compileType >= 1 && c.compileType <= 6, compiled.online);

    juce::uint32 code = 77;
    juce::String message;
    EXPECT_TRUE (device.KvalidateDevice (code, message)) << message;
    // The DSP kind's code is left out at this point. OnlyTheDSPKindAnswersForItsSchematics checks
    // it on a console that was not compiled.
    if (! c.dsp)
    {
        EXPECT_EQ (c.validateCode, code);
    }

    const auto pushed = push (device);
    EXPECT_TRUE (pushed.answer) << pushed.message;
    EXPECT_EQ ("", pushed.message);
    EXPECT_FALSE (device.KholdsCompiledImages());
    EXPECT_TRUE (leftoverFiles().isEmpty()) << leftoverFiles().joinIntoString (" ");

    // With no command to send, a push succeeds without doing anything, and so does a repeated one.
    // These types leave here because the second push at the end of the test has to fail.
    if (c.command == 0)
    {
        EXPECT_TRUE (journal.empty());
        EXPECT_TRUE (push (device).answer);
        return;
    }

    ASSERT_EQ (1u, journal.size());
    EXPECT_EQ (0, journal.front().mode);
    EXPECT_EQ (c.command, journal.front().code);
    EXPECT_EQ (1, pushed.monitored.size());

    if (c.compileType == 5)
    {
        // The lists the compile made, the site's files listed in them.
        auto* files = dynamic_cast<KCalvoriaWebFileListConfig*> (journal.front().values[0].getObject());
        // The position in the command counts: the list of files is the first value and the list of
        // images the second. Each cast gives null if another object stands in its place.
        ASSERT_NE (nullptr, files);
        EXPECT_EQ (kConsoleUnit, files->KgetDeviceID());
        EXPECT_TRUE (files->KgetFileNames().contains (appData().getChildFile ("scheduler.conf").getFullPathName()))
            << files->KgetFileNames().joinIntoString (" ");
        EXPECT_NE (nullptr, dynamic_cast<KCalvoriaPanelImageConfig*> (journal.front().values[1].getObject()));
    }

    if (c.golden != nullptr)
    {
        // By now the device has dropped its images and the temporary file is gone. The journal
        // still holds the object that was sent, so the text comes from there.
        const auto file = sentFile (c.fileImage);
        EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, c.golden), file);

        KTest::KTemporaryFolder folder;
        const auto copy = folder.KgetFolder().getChildFile (c.golden);
        ASSERT_TRUE (copy.replaceWithText (file));
        juce::String diagnostics;
        const auto lint = KTest::KcheckWithXmllint (copy, diagnostics);
        // On a machine without xmllint this step is passed over instead of failing the test. The
        // comparison with the golden file has been made either way.
        if (lint != KTest::KXmlLintResult::unavailable)
        {
            EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
        }
    }

    // The first push used up the images. The repeat must fail before it reaches the unit, so the
    // journal still counts one command.
    const auto again = push (device);
    EXPECT_FALSE (again.answer);
    EXPECT_EQ ("Cannot obtain compiled data for Device:Desk\n", again.message);
    EXPECT_EQ (1u, journal.size());
}

INSTANTIATE_TEST_SUITE_P (CompileTypes, ConsoleKindTest, ::testing::ValuesIn (consoleCases),
                          [] (const ::testing::TestParamInfo<ConsoleCase>& info) { return std::string (info.param.name); });

namespace
{
    class ConsoleDeviceTest : public ConsoleDeviceWorld
    {
    protected:
        /** Compiles and pushes a DSP console once, then gives the unit the hashes of what it
            received; the unit's record. */
        KCalvoriaDeviceID* loadIntoUnit (KCalConsoleDevice& device)
        {
            const auto first = compile (device);
            EXPECT_TRUE (first.answer) << first.message;
            const auto pushed = push (device);
            EXPECT_TRUE (pushed.answer) << pushed.message;
            if (journal.empty())
                return nullptr;

            // Each call adds a command to the journal, so the last entry is the one this push
            // made. Its values are the netlist, the schematic and the preset, in that order.
            const auto& values = journal.back().values;
            auto* netlist = dynamic_cast<KDSPKelvanNetlist*> (values[0].getObject());
            auto* schematic = dynamic_cast<KDSPKelvanSchematic*> (values[1].getObject());
            auto* preset = dynamic_cast<KDSPKelvanPreset*> (values[2].getObject());
            auto* unit = KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (kConsoleUnit);
            auto* record = unit != nullptr ? dynamic_cast<KCalvoriaDeviceID*> (unit->KgetDeviceIDRecord()) : nullptr;
            EXPECT_TRUE (netlist != nullptr && schematic != nullptr && preset != nullptr && record != nullptr);
            if (netlist == nullptr || schematic == nullptr || preset == nullptr || record == nullptr)
                return nullptr;

            record->KsetNetlistHash (netlist->KgetHash());
            record->KsetSchematicHash (schematic->KgetHash());
            // The preset's hashes are generated before they are read. IDs 0 to 69 are then copied
            // one by one, because a single one that differs is enough to change the load mode.
            preset->KgenerateAllHashes();
            for (juce::uint16 id = 0; id < 70; ++id)
                record->KsetPresetHash (id, preset->KgetHash (id));
            // The caller does not own the record. What it changes there is what the next compile
            // compares its own hashes with.
            return record;
        }
    };
}

// The element: the family's module attributes with the mapping and the control IP, then the
// points and the page; well formed, and read back alike.
TEST_F (ConsoleDeviceTest, ElementIsPinnedWellFormedAndRoundTrips)
{
    discover (UnitKind::touch);
    auto& device = makeConsole (kConsoleTouch, kConsoleUnit);
    ASSERT_NE (nullptr, device.KcreateDefaultChild());
    ASSERT_TRUE (device.KsetMappedControlIP ("10.0.0.31"));

    const auto saved = KTest::KsavedXML (device);
    EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, "ConsoleDevice.xml"), saved);
    KTest::KexpectWellFormedInEnvelope (saved);

    // The touch unit is still discovered, so the loaded console maps itself, and its second save
    // can contain the same mapping as the first.
    auto fresh = KTest::KloadObject (saved, &projectContainer);
    auto* loaded = dynamic_cast<KCalConsoleDevice*> (fresh.get());
    ASSERT_NE (nullptr, loaded);
    EXPECT_TRUE (loaded->KisMapped());
    EXPECT_EQ ("10.0.0.31", loaded->KgetMappedControlIP());
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

// A stored ID no unit has, or a negative one, loads but maps nothing and leaves the device
// unmodified; a found one maps it and marks it modified.
TEST_F (ConsoleDeviceTest, LoadingMapsOnlyAUnitThatIsThere)
{
    discover (UnitKind::touch);
    const struct
    {
        // The first ID is kConsoleUnit in decimal, the only unit this test discovers.
        const char* id;
        bool mapped;
    } cases[] = { { "459561500673", true }, { "12345", false }, { "-5", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The element is written by hand without points or a page, so the mapped and modified
        // states can only come from its ID attribute.
        const auto xml = juce::String ("\n<CALCONSOLE_DEVICE DEF_ID=\"200012\" NAME=\"Desk\" MAPPED_DEVICE_ID=\"") + c.id + "\">\n</CALCONSOLE_DEVICE>";
        auto fresh = KTest::KloadObject (xml, &projectContainer);
        auto* loaded = dynamic_cast<KCalConsoleDevice*> (fresh.get());
        ASSERT_NE (nullptr, loaded);
        EXPECT_EQ (c.mapped, loaded->KisMapped());
        EXPECT_EQ (c.mapped, loaded->KisModified());
    }
}

// The DSP kind decides as the family's DSP device does: mode 1 only when netlist, schematic
// and all 70 preset hashes agree; an offline unit leaves the caller's mode alone.
TEST_F (ConsoleDeviceTest, DSPLoadModeFollowsAllThreeKindsOfHash)
{
    struct Case
    {
        const char* name;
        bool online;
        std::function<void (KCalvoriaDeviceID&)> change;
        juce::uint32 expectedMode;
    };

    // compile() passes the mode in as 0, so the offline row shows that the device did not touch
    // it. The last row changes hash 69, the end of the range 0 to 69; a comparison that stopped
    // one short would still answer 1.
    const Case cases[] = {
        { "everything agrees", true, [] (KCalvoriaDeviceID&) {}, 1 },
        { "offline", false, [] (KCalvoriaDeviceID&) {}, 0 },
        { "netlist differs", true, [] (KCalvoriaDeviceID& r) { r.KsetNetlistHash ("0"); }, 2 },
        { "schematic differs", true, [] (KCalvoriaDeviceID& r) { r.KsetSchematicHash ({}); }, 2 },
        { "a preset differs", true, [] (KCalvoriaDeviceID& r) { r.KsetPresetHash (69, "x"); }, 2 },
    };

    ASSERT_TRUE (projectContainer.KgetProjectPresetContainer()->KaddProjectPresetData (3, "Speech", false));
    auto& unit = discover (UnitKind::dsp);
    auto& device = makeConsole (kConsoleDSP, kConsoleUnit);
    addEmptySchematic (device);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The offline row leaves the unit offline, so each turn brings it back before loading it.
        unit.KgetProxy()->KsetOnlineFlag (true);
        auto* record = loadIntoUnit (device);
        ASSERT_NE (nullptr, record);
        // The change comes after the hashes were copied. The next turn's loadIntoUnit writes all
        // of them again, so no row inherits the difference made by the one before.
        c.change (*record);
        unit.KgetProxy()->KsetOnlineFlag (c.online);

        const auto compiled = compile (device);
        EXPECT_TRUE (compiled.answer) << compiled.message;
        EXPECT_EQ (c.online, compiled.online);
        EXPECT_EQ (c.expectedMode, compiled.loadMode);
        // Images are kept even when every hash agrees, so a push that follows has something to
        // send in mode 1 as well.
        EXPECT_TRUE (device.KholdsCompiledImages());
    }
}

// Every failure of the table: the line appended, the code set, the answer, and no image or
// temporary file left behind.
TEST_F (ConsoleDeviceTest, FailuresReportAndLeaveNothingBehind)
{
    enum class Step
    {
        compile,
        push,              // after a compile
        pushUncompiled,
        pushUnmapped       // after a compile, the device then unmapped
    };

    struct Case
    {
        const char* name;
        std::function<KCalConsoleDevice& (ConsoleDeviceTest&)> setUp;
        Step step;
        // Only compile steps compare this; the push rows carry a 0 that is not looked at. A 77
        // stands for the starting value of compile() coming back untouched.
        juce::uint32 result;
        juce::String appended;
    };

    const Case cases[] = {
        { "compile: no definition", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              // A model without a definition can still be created, named and mapped. The gap is
              // first reported by the compile.
              t.discover (UnitKind::plain);
              return t.makeConsole (kConsoleUndefined, kConsoleUnit); },
          Step::compile, 2, "Internal Error. Code=COM0001\n" },
        { "compile: not in a project", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::touch);
              auto& d = t.makeConsole (kConsoleTouch, kConsoleUnit);
              // makeConsole gives each console the project as parent. Cutting the link afterwards
              // leaves a mapped device outside a project, while the fixture goes on owning it.
              d.KsetParent (nullptr);
              return d; },
          Step::compile, 2, "Internal Error. Code=COM0001\n" },
        { "compile: DSP kind on a panel", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::touch);
              // The schematic is there and the mapping succeeded, so what remains is the unit's
              // kind. This mismatch gives code 2 with no message.
              auto& d = t.makeConsole (kConsoleDSP, kConsoleUnit);
              addEmptySchematic (d);
              return d; },
          Step::compile, 2, "" },
        { "compile: DSP kind without a schematic", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::dsp);
              return t.makeConsole (kConsoleDSPBare, kConsoleUnit); },
          Step::compile, 2, "Cannot locate design for Device:Desk\n" },
        { "compile: mini kind on a touch panel", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              // Here a mismatch is worded as a missing mapping and the code stays at 77, unlike
              // the DSP row above, although makeConsole did map the console.
              t.discover (UnitKind::touch);
              auto& d = t.makeConsole (kConsoleMini, kConsoleUnit);
              d.KcreateDefaultChild();
              return d; },
          Step::compile, 77, consoleNotMapped },
        { "compile: a site manager step fails", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              // A folder that cannot be removed stands in the way of the scheduler's file.
              t.appData().getChildFile ("scheduler.conf").getChildFile ("inside").create();
              t.discover (UnitKind::siteManager);
              auto& d = t.makeConsole (kConsoleManager, kConsoleUnit);
              d.KcreateDefaultChild();
              return d; },
          Step::compile, 2, "Internal Error. Code=COM0001\n" },
        { "push: no definition", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              // The device has not been compiled either, yet the expected line is the one about
              // the definition. The push therefore has to look for the definition before it looks
              // for images.
              t.discover (UnitKind::plain);
              return t.makeConsole (kConsoleUndefined, kConsoleUnit); },
          Step::pushUncompiled, 0, "Internal Error. Code=PSH0001\n" },
        { "push: never compiled", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::pc);
              return t.makeConsole (kConsolePC, kConsoleUnit); },
          Step::pushUncompiled, 0, "Cannot obtain compiled data for Device:Desk\n" },
        { "push: the temporary file cannot be made", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              // A folder that cannot be removed stands in the way of the file.
              const auto blocker = t.appData().getChildFile (juce::String (kConsoleUnit) + "temp_PanelDevice.xml");
              // This blocks the push only if the name is exactly the one it uses, for this unit
              // 459561500673temp_PanelDevice.xml. The folder outlives the push, which the check
              // for leftovers below allows for.
              blocker.getChildFile ("inside").create();
              t.discover (UnitKind::touch);
              auto& d = t.makeConsole (kConsoleTouch, kConsoleUnit);
              d.KcreateDefaultChild();
              return d; },
          Step::push, 0, "Cannot save design for Device:Desk\n" },
        { "push: the panel refuses the load", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::touch);
              auto& d = t.makeConsole (kConsoleTouch, kConsoleUnit);
              d.KcreateDefaultChild();
              // The proxy refers to the fixture's flag, so setting it after the unit was
              // discovered still takes effect. The compile sends no command and succeeds as usual.
              t.refuseCommands = true;
              return d; },
          Step::push, 0, "Error Loading Panel Config to Device:Desk\n" },
        { "push: unmapped after the compile", [] (ConsoleDeviceTest& t) -> KCalConsoleDevice& {
              t.discover (UnitKind::touch);
              // No page is added, and the compile in the loop must still succeed before the
              // console is unmapped.
              return t.makeConsole (kConsoleTouch, kConsoleUnit); },
          Step::pushUnmapped, 0, consoleNotMapped },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = c.setUp (*this);
        if (c.step == Step::compile)
        {
            const auto compiled = compile (device);
            EXPECT_FALSE (compiled.answer);
            EXPECT_EQ (c.result, compiled.result);
            EXPECT_EQ (c.appended, compiled.message);
        }
        else
        {
            if (c.step != Step::pushUncompiled)
            {
                const auto compiled = compile (device);
                ASSERT_TRUE (compiled.answer) << compiled.message;
            }
            if (c.step == Step::pushUnmapped)
            {
                ASSERT_TRUE (device.KunmapPhysicalDevice());
            }

            juce::Array<KPhysicalDevice*> monitored;
            // The text put in beforehand shows that a failing push adds its line to the message
            // and does not replace it. KloadDeviceSchematicXML does the opposite.
            juce::String message ("earlier\n");
            EXPECT_FALSE (device.KpushDeviceFiles (monitored, false, true, message));
            EXPECT_EQ ("earlier\n" + c.appended, message);
        }

        EXPECT_FALSE (device.KholdsCompiledImages());
        EXPECT_TRUE (journal.empty());
        // A folder in the list is the obstacle set up by the row itself. A file would be one the
        // push had left behind.
        for (const auto& name : leftoverFiles())
            EXPECT_TRUE (appData().getChildFile (name).isDirectory()) << name;

        refuseCommands = false;
        // The consoles go first, while the units they are mapped to still exist. Then the manager
        // is dropped with its units, because the next row discovers a new one under the same ID.
        consoles.clear();
        KPhysicalDeviceManager::KdeleteInstance();
        journal.clear();
        // The obstacles are folders with something inside, so they need a recursive delete. Left
        // in place, they would make later rows fail for the wrong reason.
        appData().getChildFile (juce::String (kConsoleUnit) + "temp_PanelDevice.xml").deleteRecursively();
        appData().getChildFile ("scheduler.conf").deleteRecursively();
    }
}

// Only the DSP kind mirrors its schematic: a relabelled device input reaches the IO module
// point of its kind and rank (the second of its kind reaches the second), and a module point
// relabels the device point it stands for. The other kinds follow nothing.
TEST_F (ConsoleDeviceTest, PointLabelsFollowTheSchematicOnlyForTheDSPKind)
{
    for (const auto& text : KTest::KcalvoriaCompileDefinitionTexts())
        scoped.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));

    auto& device = makeConsole (kConsoleDSP);
    auto& schematic = addEmptySchematic (device);
    auto made = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (3, &schematic, nullptr);
    ASSERT_NE (nullptr, made);
    made->KsetNumInputs (3);
    made->KsetNumOutputs (3);
    ASSERT_TRUE (made->KreConstructIOPointsFromDefinition());
    ASSERT_GE (made->KgetNumOutputPoints(), 2);
    // The pointer is taken while made still owns the object. After the release further down the
    // schematic owns it, and the pointer stays good for the checks.
    auto* module = dynamic_cast<KDSPIOModuleComponent*> (made.get());
    ASSERT_NE (nullptr, module);
    schematic.KaddChild (made.release());

    // The device's inputs of the module's kind; another kind stands among them.
    juce::Array<KIO*> sameKind;
    // Points are collected in input order, so an index into sameKind is also the point's rank
    // within its kind.
    for (int i = 0; i < device.KgetNumInputPoints(); ++i)
        if (device.KgetInputPoint (i)->KgetPointInfo().pointType == module->KgetPointKind())
            sameKind.add (device.KgetInputPoint (i));
    ASSERT_GE (sameKind.size(), 2);

    // What is an input of the device is an output of the module inside the schematic. The pairing
    // goes by rank: sameKind[1] is the fourth input of the device, but the second of its kind, and
    // so reaches output 1.
    EXPECT_TRUE (device.KupdateModuleIOPointLabel (nullptr, sameKind[1], nullptr, "Lectern"));
    EXPECT_EQ ("Lectern", module->KgetOutputPoint (1)->KgetPointLabel());
    EXPECT_NE ("Lectern", module->KgetOutputPoint (0)->KgetPointLabel());

    // A point's number is its place among all inputs, or with matchByType its rank in its kind.
    ASSERT_EQ (3, sameKind.size());
    // Numbers count from 0. The two inputs of the other kind come first, so sameKind[1] has number
    // 3; read as a place among all five inputs, that is the point itself.
    EXPECT_TRUE (device.KupdateDeviceIOPointLabel (nullptr, sameKind[1], nullptr, false, "Ambo"));
    EXPECT_EQ ("Ambo", sameKind[1]->KgetPointLabel());
    EXPECT_EQ (2, sameKind[0]->KgetPointInfo().number);
    // The same kind of number is now read as a rank: sameKind[0] has number 2, and rank 2 within
    // the kind is sameKind[2]. A point can thus relabel another one, depending on the flag.
    EXPECT_TRUE (device.KupdateDeviceIOPointLabel (nullptr, sameKind[0], nullptr, true, "Pulpit"));
    EXPECT_EQ ("Pulpit", sameKind[2]->KgetPointLabel());

    auto& panel = makeConsole (kConsoleTouch);
    // A touch console may have no inputs, in which case a point of the DSP console serves as the
    // argument. The answer has to be false with either.
    auto* point = panel.KgetNumInputPoints() > 0 ? panel.KgetInputPoint (0) : sameKind[0];
    EXPECT_FALSE (panel.KupdateModuleIOPointLabel (nullptr, point, nullptr, "Lectern"));
    EXPECT_FALSE (panel.KupdateDeviceIOPointLabel (nullptr, point, nullptr, false, "Lectern"));
}

// The DSP answers and the schematics' requests: the DSP kind answers from its schematics and
// passes the requests up with its own component ID; every other kind gives the neutral
// answers and passes nothing.
TEST_F (ConsoleDeviceTest, OnlyTheDSPKindAnswersForItsSchematics)
{
    KDeviceTest::DeviceRequestRecorder recorder;
    for (const int model : { kConsoleDSP, kConsoleTouch, kConsolePembraDSP, kConsoleUndefined })
    {
        SCOPED_TRACE (model);
        auto& device = makeConsole (model);
        // Every model gets a schematic, even those whose type has no use for one. The different
        // answers below therefore come from the type and not from a missing child.
        addEmptySchematic (device);
        const bool dsp = model == kConsoleDSP;

        device.KsetComponentID (12);
        device.KsetParent (&recorder);
        recorder.requests.clear();
        // The console stands in for the schematic towards its parent and puts its own component ID
        // in place of the one it is given. The IDs 0, 3 and 0 in these three calls all arrive as
        // 12, so adding (77, 3, 9) is recorded as "add 77 12 9 Volume".
        EXPECT_EQ (dsp, device.KisDeviceNameFree (0, "Volume"));
        EXPECT_EQ (dsp, device.KaddDeviceThirdPartyControl (77, 3, 9, "Volume"));
        EXPECT_EQ (dsp, device.KremoveDeviceThirdPartyControl (-1, 0, 9));
        // The recorder is local and the console lives until TearDown, so the parent has to be set
        // back before the test ends.
        device.KsetParent (&projectContainer);
        const juce::StringArray passed { "free 12 Volume", "add 77 12 9 Volume", "remove -1 12 9" };
        EXPECT_EQ (dsp ? passed : juce::StringArray(), recorder.requests);

        KTest::KTemporaryFolder folder;
        const auto design = folder.KgetFolder().getChildFile ("Design.xml");
        EXPECT_EQ (dsp, device.KsaveDeviceSchematicXML (design.getFullPathName()));
        // A type that refuses to save must not leave an empty file behind either.
        EXPECT_EQ (dsp, design.existsAsFile());
        EXPECT_EQ (dsp, device.KisThirdPartyControlNameFree ("Volume"));
        EXPECT_FALSE (device.KisPresetExist (0));
        EXPECT_FALSE (device.KhasThirdPartyControls());
        // With no presets there is nothing to copy, remove or recall, and the answer is success
        // for every model, the undefined one included.
        EXPECT_TRUE (device.KcopyPreset (0, 1));
        EXPECT_TRUE (device.KremovePreset (1));
        EXPECT_TRUE (device.KrecallPreset (false, 0));
        EXPECT_EQ (0, device.KgetThirdPartyControlCount());
        EXPECT_TRUE (device.KgetModuleNameByID (1).isEmpty());

        juce::uint32 code = 77;
        juce::String message;
        juce::int32 online = 0;
        EXPECT_TRUE (device.KgoOnline (online, message));
        EXPECT_EQ (model != kConsoleUndefined, device.KvalidateDevice (code, message));
        // Three outcomes are told apart: 2 for the missing definition, 0 written by the touch
        // panel's validation, and 77 where the validation succeeds without touching the code.
        EXPECT_EQ (model == kConsoleUndefined ? 2u : model == kConsoleTouch ? 0u : 77u, code);
        EXPECT_EQ (juce::String (model == kConsoleUndefined ? "Internal Error. Code=VAL0001\n" : ""), message);
    }
}

// A design file replaces the DSP kind's children when it is a processor design of the
// family; every failure replaces the message and leaves the device as it was.
TEST_F (ConsoleDeviceTest, DesignLoadReplacesTheSchematic)
{
    KTest::KTemporaryFolder folder;
    const auto design = folder.KgetFolder().getChildFile ("Design.xml");
    {
        auto& source = makeConsole (kConsoleDSP);
        // The name is given so that the loaded schematic can be told from the default one later
        // on.
        addEmptySchematic (source).KsetName ("Imported");
        ASSERT_TRUE (source.KsaveDeviceSchematicXML (design.getFullPathName()));
    }
    const auto pembraDesign = folder.KgetFolder().getChildFile ("Pembra.xml");
    {
        // A design of the other family, as the program carries one.
        int size = 0;
        // The DSP model names this same file as its CHILD. As an import it is refused all the
        // same, so what a default child may be made from says nothing about what can be imported.
        const char* data = KUtility::KgetNamedResource (KUtility::KgetResourceNameFromFileName ("T2_Schematic.xml").toRawUTF8(), size);
        ASSERT_NE (nullptr, data);
        ASSERT_TRUE (pembraDesign.replaceWithData (data, (size_t) size));
    }

    const struct
    {
        int model;
        juce::File file;
        bool answer;
        const char* message;
    } cases[] = {
        { kConsoleDSP, design, true, "earlier" },
        { kConsoleTouch, design, false, "Error loading design from file. Please retry." },
        { kConsoleDSP, folder.KgetFolder().getChildFile ("Missing.xml"), false, "Error Loading in design for device. Please retry." },
        { kConsoleDSP, pembraDesign, false,
          "The device design is NOT suitable for this type of device. Please select a matching design for this device." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName() + " " + juce::String (c.model));
        auto& device = makeConsole (c.model);
        auto* before = device.KcreateDefaultChild();
        // A successful load leaves this text alone, while a failure puts its own in place of it.
        juce::String message ("earlier");
        EXPECT_EQ (c.answer, device.KloadDeviceSchematicXML (c.file.getFullPathName(), message));
        EXPECT_EQ (juce::String (c.message), message);
        ASSERT_EQ (1, device.KgetNumChildren());
        if (c.answer)
        {
            auto* loaded = dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
            ASSERT_NE (nullptr, loaded);
            EXPECT_EQ ("Imported", loaded->KgetName());
            // The value comes from the console's definition, so a loaded schematic must be given
            // the limits just as an added one is.
            EXPECT_EQ (100000u, loaded->KgetMaxMIPS());
        }
        else
        {
            // The pointer has to be the same, which rules out a design that was removed and
            // rebuilt. After a successful load it must not be followed, because that child has
            // been replaced.
            EXPECT_EQ (before, device.KgetChild (0));
        }
    }
}

// The definition's limits reach the DSP kind's schematics; the resource limits only when
// the last child is a schematic.
TEST_F (ConsoleDeviceTest, DefinitionLimitsReachTheSchematics)
{
    auto& device = makeConsole (kConsoleDSP);
    auto& first = addEmptySchematic (device);
    EXPECT_EQ (100000u, first.KgetMaxMIPS());
    EXPECT_EQ (32u, first.KgetMaxAudioIO());

    // A page standing last: the schematic keeps the resource limits it has.
    auto& other = makeConsole (kConsoleDSP);
    auto& schematic = addEmptySchematic (other);
    // addEmptySchematic has already applied the model's limits. Setting them to 0 makes it visible
    // if the call below writes 100000 or 32 again.
    schematic.KsetDSPResourceLimits (0, {}, 0, 0, {});
    // The schematic is still a child, only no longer the last one, and that alone is enough to
    // keep the resource limits from it.
    other.KaddChild (std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (130013, &other, nullptr)));
    other.KapplyDefinitionLimits();
    EXPECT_EQ (0u, schematic.KgetMaxMIPS());
    EXPECT_EQ (0u, schematic.KgetMaxAudioIO());
}

// Default children that cannot be made: the kind's line in the log and nothing added; no
// definition makes nothing and logs nothing.
TEST_F (ConsoleDeviceTest, DefaultChildFailuresAreLogged)
{
    const struct
    {
        int model;
        // The bare models need no entry here, since their missing CHILD already makes the creation
        // fail.
        const char* missingClass; ///< a class the factory makes none of; null: all there
        const char* line;
    } cases[] = {
        { kConsoleMiniBare, nullptr, "mini panel" },
        { kConsoleDSPBare, nullptr, "schematic" },
        { kConsoleTouch, "KControlPanelTouchContainer", "touch panel" },
        { kConsolePC, "KControlPanelPCContainer", "PC panel" },
        { kConsolePembra, "KPembraControlPanelContainer", "touch panel" },
        { kConsoleManager, "KProjectScheduleContainer", "web panel" },
        { kConsoleUndefined, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        std::unique_ptr<KTest::KScopedConstructor> missing;
        // The replacement constructor answers null and lives until the end of the turn, so the
        // next row finds the class in the factory again.
        if (c.missingClass != nullptr)
            missing = std::make_unique<KTest::KScopedConstructor> (c.missingClass, [] (void*) { return std::unique_ptr<KBaseObject>(); });

        auto& device = makeConsole (c.model);
        // The count is taken after makeConsole, so that lines logged while the console was created
        // are not mistaken for those of the default child.
        const int logged = log.KgetMessages().size();
        EXPECT_EQ (nullptr, device.KcreateDefaultChild());
        // For the site manager this means all or nothing: one page class that cannot be made
        // leaves none of its three children in the device.
        EXPECT_EQ (0, device.KgetNumChildren());
        if (c.line != nullptr)
        {
            const auto messages = log.KgetMessages();
            bool found = false;
            for (int i = logged; i < messages.size(); ++i)
                found = found || messages[i].contains (juce::String ("KCalConsoleDevice::KcreateDefaultChild: Error creating child ") + c.line);
            EXPECT_TRUE (found);
        }
        else
        {
            EXPECT_EQ (logged, log.KgetMessages().size());
        }
    }
}

// Maker and picture: the definition's, the mapped unit's picture first, and the family's
// defaults without a definition.
TEST_F (ConsoleDeviceTest, MakerAndPictureComeFromTheDefinition)
{
    auto& unit = discover (UnitKind::dsp);
    auto& dsp = makeConsole (kConsoleDSP);
    // A console without a definition shows the fallbacks: a maker and a picture are still given,
    // not empty texts.
    auto& undefined = makeConsole (kConsoleUndefined);

    EXPECT_EQ ("Kelvan Audio", dsp.KgetManufacturer());
    EXPECT_EQ ("Kelvan", undefined.KgetManufacturer());
    EXPECT_EQ ("device_con_png", dsp.KgetDeviceImageName());
    EXPECT_EQ ("device_default_png", undefined.KgetDeviceImageName());

    // The same console is asked before and after mapping, so the change of picture can only come
    // from the unit.
    ASSERT_TRUE (dsp.KmapPhysicalDevice (kConsoleUnit));
    EXPECT_EQ (unit.KgetImageName(), dsp.KgetDeviceImageName());
}
