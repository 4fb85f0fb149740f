/*
 * Builds Pembra and Calvoria processor proxies in memory, exports their schematic and presets to a
 * file and compares the text with golden copies. The fixture registers the module definitions
 * first, then a helper makes a proxy and fills its schematic, and for Calvoria its netlist. The
 * test enables preset slots and writes values before it wraps the proxy in a physical device and
 * exports. Pembra values carry the path of their module, while Calvoria values have just a
 * position, which the netlist turns into a module and channel. The last test drives the export
 * into its failures and checks the log.
 */
#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "definitions/KObjectDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // The same ID goes into the device record and the preset image, and for Calvoria into the
    // netlist header too, so the pieces of a proxy agree with each other.
    constexpr juce::uint64 kExportDevice = 0x00a1b2c3d4e5f601ull;

    // These cover each DEF_ID used in exportSchematicDocument: 21 for the gains, and 65517, 65530
    // and 65531 for the CPU, system and hardware components. A component added there needs its
    // definition here.
    const char* const kExportModuleDefinitions[] = {
        R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-100" D_MAX="100" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="65517" NAME="PemTrig0" DESC="Pembra Action Trigger Table" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_1_OUT="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Preset Recall" VT="0" DEFAULT="0" D_MIN="0" D_MAX="200" MODTYPE="1"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="65530" NAME="SYSTEM_0" DESC="System Component" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="65531" NAME="PEMANLG0" DESC="Pembra Device Hardware Component" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_OUT="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
    };

    /** The schematic document a processor keeps: two gain modules of two channels (IDs 5
        and 6) and the system components. */
    juce::String exportSchematicDocument (int dspType)
    {
        // The COMP_IDs 5 and 6 are what the Pembra preset paths and the Calvoria module numbers
        // refer to, so they must change together.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PEMBRA><SCHEMATIC DSP_TYPE=\"" + juce::String (dspType) + "\">"
               "<COMPONENT DEF_ID=\"21\" COMP_ID=\"5\" NAME=\"Gain A\" NUM_IN=\"2\"/>"
               "<COMPONENT DEF_ID=\"21\" COMP_ID=\"6\" NAME=\"Gain B\" NUM_IN=\"2\"/>"
               "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"CPU\"/></CPU_COMP>"
               "<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>"
               "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"3\" NAME=\"System\"/></SYS_COMP>"
               "</SCHEMATIC></PEMBRA>";
    }

    // Stands in for reading the schematic from a device: the buffer is allocated to the exact
    // UTF-8 length and filled directly. The count leaves out the terminating zero, so none is
    // stored.
    void exportFillSchematic (KDSPKelvanSchematic& schematic, int dspType)
    {
        const auto text = exportSchematicDocument (dspType);
        const auto size = (juce::uint32) text.getNumBytesAsUTF8();
        std::memcpy (schematic.KallocateDataBuffer (size), text.toRawUTF8(), size);
    }

    /** The definitions and classes the schematic needs, and a folder for the files. */
    class SchematicExportTest : public ::testing::Test
    {
    protected:
        SchematicExportTest()
        {
            // The definitions are held in the vector, so they stay registered until the test
            // object is destroyed.
            for (const char* text : kExportModuleDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
        }

        juce::File file (const juce::String& name) const { return folder.KgetFolder().getChildFile (name); }

        /** The exported file against its golden copy, which must also parse. */
        static void expectGolden (const juce::File& exported, const char* goldenName)
        {
            // The parse check and the comparison are separate, so a golden copy that is itself
            // malformed still fails. The comparison covers the full text, so attribute order and
            // spacing count too.
            const auto text = exported.loadFileAsString();
            EXPECT_NE (nullptr, juce::parseXML (text));
            EXPECT_EQ (KTest::KreadGoldenFile (KDISCOVERY_GOLDEN_FOLDER, goldenName), text);
        }

        // Declared first, so the core objects exist before the constructor registers definitions
        // and are destroyed after those definitions are released.
        KTest::KScopedCoreObjects coreObjects;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KTest::KTemporaryFolder folder;
        KTest::KLogCapture log;
    };
}

namespace
{
    // Returns a proxy with a schematic and an initialised preset image in which no slot is enabled
    // yet. The ID is set before the record is moved into the proxy, which owns it from then on.
    std::unique_ptr<KPembraDSPDeviceProxy> exportPembraProxy()
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDeviceID (kExportDevice);
        auto proxy = std::make_unique<KPembraDSPDeviceProxy> (std::move (record));
        exportFillSchematic (proxy->KgetSchematic(), 1);
        proxy->KgetPreset().KinitializePreset (kExportDevice);
        return proxy;
    }

    /** A Calvoria processor whose netlist names parameters 0 to 9 (gain 5 and 6, channels 0
        and 1 in turn), then an entry without parameter, then one more parameter that a walk
        past the gap would reach. */
    std::unique_ptr<KCalvoriaDSPDeviceProxy> exportCalvoriaProxy()
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (kExportDevice);
        auto proxy = std::make_unique<KCalvoriaDSPDeviceProxy> (std::move (record));
        exportFillSchematic (proxy->KgetSchematic(), 0);

        auto& netlist = proxy->KgetNetlist();
        EXPECT_TRUE (netlist.KinitializeNetlistHeader (kExportDevice, 1));
        for (int i = 0; i < 12; ++i)
        {
            // Integer division gives pairs: entries 0 and 1 belong to module 5, 2 and 3 to module
            // 6, 4 and 5 to module 5 again. Entry 10 gets 0xffff, the mark for no parameter, and
            // entry 11 is module 6, channel 1.
            EXPECT_TRUE (netlist.KaddModuleNumber (i == 10 ? (juce::uint16) 0xffff : (juce::uint16) (5 + (i / 2) % 2)));
            EXPECT_TRUE (netlist.KaddModType (1));
            EXPECT_TRUE (netlist.KaddChannelNumber ((juce::uint16) (i % 2)));
            EXPECT_TRUE (netlist.KaddAuxNumber (0));
            EXPECT_TRUE (netlist.KaddParameterNumber (0));
            // Six add calls make up one netlist entry. Each pass has to make all of them, or the
            // fields of later entries would no longer line up.
            EXPECT_TRUE (netlist.KaddDefaultValue (0));
        }

        proxy->KgetPreset().KinitializePreset (kExportDevice);
        return proxy;
    }
}

// Only slot 5 holds records: its two values land in the modules they name; slot 9, enabled
// but without data, adds nothing.
TEST_F (SchematicExportTest, PembraExportWritesTheRecordsOfTheSlotsThatHoldData)
{
    auto proxy = exportPembraProxy();
    auto& preset = proxy->KgetPreset();
    // The slot is enabled before its values are written. The paths name the gain module by its
    // COMP_ID: -12 goes to module 5 on channel 0, and 7 to module 6 on channel 1.
    ASSERT_TRUE (preset.KenablePreset (5, "Evening", false));
    ASSERT_TRUE (preset.KwriteNextPresetValue (5, "/DSP/GAIN___0/5/1/0/0/0", -12));
    ASSERT_TRUE (preset.KwriteNextPresetValue (5, "/DSP/GAIN___0/6/1/1/0/0", 7));
    ASSERT_TRUE (preset.KenablePreset (9, "Empty", false));

    // The device gets a plain pointer while the proxy stays owned by the test. The proxy is
    // declared first and so outlives the device.
    KPembraDSPPhysicalDevice device (proxy.get());
    const auto target = file ("pembra.sxml");
    ASSERT_TRUE (device.KexportDeviceSchamaticAndPresetToFile (target.getFullPathName())) << log.KgetText();
    expectGolden (target, "export-pembra-slot5.sxml");

    // An empty preset image exports the schematic alone.
    auto empty = exportPembraProxy();
    KPembraDSPPhysicalDevice plain (empty.get());
    const auto plainTarget = file ("plain.sxml");
    ASSERT_TRUE (plain.KexportDeviceSchamaticAndPresetToFile (plainTarget.getFullPathName()));
    expectGolden (plainTarget, "export-pembra-empty.sxml");
}

// The netlist walk takes indexes 0 to 9 for every slot with a value there and ends at the
// first entry without parameter, so the parameter after it is never exported.
TEST_F (SchematicExportTest, CalvoriaExportWalksTheNetlistUpToItsFirstGap)
{
    auto proxy = exportCalvoriaProxy();
    auto& preset = proxy->KgetPreset();
    // Each write fills the next netlist index of the slot, so the order of the calls decides which
    // parameter a value belongs to. The values 100 to 103 take indexes 0 to 3, so 102 is meant for
    // module 6, channel 0.
    ASSERT_TRUE (preset.KenablePreset (0, "Day", false));
    for (juce::uint32 value : { 100u, 101u, 102u, 103u })
        ASSERT_TRUE (preset.KwriteNextPresetValue (0, value));
    // Seven disabled values fill indexes 4 to 10, which includes the gap. The next write therefore
    // lands on index 11, the entry behind it.
    for (int i = 4; i < 11; ++i)
        ASSERT_TRUE (preset.KwriteNextDisabledPresetValue (0));
    ASSERT_TRUE (preset.KwriteNextPresetValue (0, 1011u));
    // A second slot with values at indexes 0 and 1 alone shows that the walk starts anew for each
    // slot and that slots may differ in length.
    ASSERT_TRUE (preset.KenablePreset (3, "Night", false));
    for (juce::uint32 value : { 30u, 31u })
        ASSERT_TRUE (preset.KwriteNextPresetValue (3, value));

    KCalvoriaDSPPhysicalDevice device (proxy.get());
    const auto target = file ("calvoria.sxml");
    ASSERT_TRUE (device.KexportDeviceSchamaticAndPresetToFile (target.getFullPathName())) << log.KgetText();
    expectGolden (target, "export-calvoria.sxml");
    // Checked apart from the golden text, so the rule about the gap still holds if the golden copy
    // is ever regenerated.
    EXPECT_FALSE (target.loadFileAsString().contains ("V=\"1011\""));
}

// Each failure logs its own line, writes no file and answers false.
TEST_F (SchematicExportTest, FailuresAreLoggedAndWriteNoFile)
{
    auto pembra = exportPembraProxy();
    auto unread = exportPembraProxy();
    // A buffer of size 0 replaces the document that the helper stored, which leaves the proxy as
    // if its schematic had not been read. The preset image stays initialised, so the schematic
    // alone causes the failure.
    unread->KgetSchematic().KallocateDataBuffer (0);
    auto broken = exportPembraProxy();
    // Five bytes that do exist but are not well-formed XML get past the check for missing data and
    // fail at the later step that updates the schematic.
    std::memcpy (broken->KgetSchematic().KallocateDataBuffer (5), "<nope", 5);
    auto calvoria = exportCalvoriaProxy();
    auto calvoriaUnread = exportCalvoriaProxy();
    calvoriaUnread->KgetSchematic().KallocateDataBuffer (0);

    struct Case
    {
        const char* name;
        // Builds a temporary device and exports to the given path. The lambdas capture the proxies
        // by reference, so these must live as long as the table.
        std::function<bool (const juce::String&)> exportTo;
        juce::String path;
        const char* line;
    };
    const juce::String inFolder = file ("out.sxml").getFullPathName();
    // The folder is never created, so the export gets through every step up to the save and fails
    // there.
    const juce::String noFolder = file ("missing").getChildFile ("out.sxml").getFullPathName();
    // The rows cover the stages of an export: proxy, data, update and save. A proxy of the other
    // family is reported with the same words as no proxy at all.
    const Case cases[] = {
        { "Calvoria export on a Pembra proxy", [&] (const juce::String& p) { return KCalvoriaDSPPhysicalDevice (pembra.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          inFolder, "KCalvoriaDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: error creating schematic. Operation aborted!" },
        { "Pembra export without proxy", [&] (const juce::String& p) { return KPembraDSPPhysicalDevice (nullptr).KexportDeviceSchamaticAndPresetToFile (p); },
          inFolder, "KPembraDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: error creating schematic. Operation aborted!" },
        { "Pembra schematic not read", [&] (const juce::String& p) { return KPembraDSPPhysicalDevice (unread.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          inFolder, "KPembraDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: cannot obtain device schematic or preset data. operation aborted!" },
        { "Calvoria schematic not read", [&] (const juce::String& p) { return KCalvoriaDSPPhysicalDevice (calvoriaUnread.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          inFolder, "KCalvoriaDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: cannot obtain device schematic or preset data. operation aborted!" },
        { "schematic that does not parse", [&] (const juce::String& p) { return KPembraDSPPhysicalDevice (broken.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          inFolder, "KPembraDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: Error updating schamatic with current value. operation aborted!" },
        { "Pembra target folder missing", [&] (const juce::String& p) { return KPembraDSPPhysicalDevice (pembra.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          noFolder, "KPembraDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: Error saving schematic to file. operation aborted!" },
        { "Calvoria target folder missing", [&] (const juce::String& p) { return KCalvoriaDSPPhysicalDevice (calvoria.get()).KexportDeviceSchamaticAndPresetToFile (p); },
          noFolder, "KCalvoriaDSPPhysicalDevice::KexportDeviceSchamaticAndPresetToFile: Error saving schematic to file. operation aborted!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (c.exportTo (c.path));
        // The rows share the fixture's log, which is not cleared between them. That works because
        // the seven expected lines all differ, by class name or by message, so an earlier row
        // cannot satisfy a later one; a new row needs its own line too.
        EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        // Five rows use the same path, so a file left by one of them would also fail those after
        // it; the trace of the first failure names the cause.
        EXPECT_FALSE (juce::File (c.path).exists());
    }
}
