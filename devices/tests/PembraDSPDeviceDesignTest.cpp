#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "devices/tests/PembraDSPLoadTestWorld.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    constexpr int designTestProjectID = 130001;
    constexpr int designTestSlots = 701016;   // eight slots, DSP type 1
    constexpr int designTestPlain = 701001;   // no slots
    constexpr int designTestUndefined = 701017; // no definition
    constexpr int designTestOptions = 701018;   // Dante default cards, network cards, preset trigger
    constexpr int designTestFixedArchitecture = 701019;
    constexpr int designTestFixedModules = 701020;
    constexpr int designTestCardIn = 600100;  // input card, module 65527
    constexpr int designTestCardOut = 600101; // output card, module 65526

    const char* const designTestEmbedded = "<PEMBRA_DSP_DEVICE DEF_ID=\"701016\" NAME=\"Source\">"
                                           "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Processor Control\">"
                                           "<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></PEMBRA_CONTROL_DEVICE></PEMBRA_DSP_DEVICE>";

    /** Processor models with slots, the two cards and the card modules, and a project. */
    class PembraDSPDeviceDesignTest : public KDeviceTest::ManagerTest
    {
    protected:
        PembraDSPDeviceDesignTest()
        {
            for (const char* text : {
                     "<DEFINITION ID=\"600100\" NAME=\"CARD_IN\" DESC=\"Card in\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\" CARD_MODULE_ID=\"65527\">"
                     "<IO G_3_T_4_IN=\"2\"/></DEFINITION>",
                     "<DEFINITION ID=\"600101\" NAME=\"CARD_OUT\" DESC=\"Card out\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\" CARD_MODULE_ID=\"65526\">"
                     "<IO G_3_T_4_OUT=\"2\"/></DEFINITION>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            for (const auto& text : KTest::KcardModuleDefinitionTexts())
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
            definitions.push_back (KTest::KscopedPembraModel (designTestSlots, "DSP_SLOTS",
                                                              " DSP_D_TYPE=\"1\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"8\""
                                                              " SLOT_TYPE=\"CARD_IN CARD_OUT\""));
            definitions.push_back (KTest::KscopedPembraModel (designTestPlain, "DSP_PLAIN", " DSP_D_TYPE=\"1\" PROCESSOR=\"TEST_CORE\""));
            for (const char* text : {
                     "<DEFINITION ID=\"5\" NAME=\"GAIN___0\" DRAG_TYPE=\"KelvanDSPTreeItem\" EXCLUDED_SAMPLING_RATE=\"2\">"
                     "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\"/></DEFINITION>",
                     "<DEFINITION ID=\"6\" NAME=\"DELAY__0\" DRAG_TYPE=\"KelvanDSPTreeItem\" SUPPORTED_PROCESSOR=\"(OTHER_CORE)\">"
                     "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\"/></DEFINITION>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
            for (const char* text : {
                     "<DEFINITION ID=\"600110\" NAME=\"DANTE_A\" DESC=\"Dante A\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"16\" MIN_NUM_OF_POINTS=\"2\""
                     " SUPPORT_RATE=\"0\" CARD_MODULE_ID=\"65525\"><IO G_3_T_2_IN=\"16\" G_3_T_2_OUT=\"16\"/></DEFINITION>",
                     "<DEFINITION ID=\"600111\" NAME=\"DANTE_B\" DESC=\"Dante B\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"8\""
                     " SUPPORT_RATE=\"1\" CARD_MODULE_ID=\"65515\"><IO G_3_T_2_IN=\"8\" G_3_T_2_OUT=\"8\"/></DEFINITION>",
                     "<DEFINITION ID=\"600112\" NAME=\"NC_CARD\" DESC=\"Network control\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"4\""
                     " CARD_MODULE_ID=\"65509\"><IO G_3_T_6_IN=\"4\"/></DEFINITION>",
                     "<DEFINITION ID=\"600113\" NAME=\"NL_CARD\" DESC=\"Network logic\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"4\""
                     " CARD_MODULE_ID=\"65511\"><IO G_3_T_5_IN=\"4\"/></DEFINITION>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            const juce::String options = " DSP_D_TYPE=\"1\" DANTE_DEFAULT_TYPE=\"DANTE_A DANTE_B\" NETWORK_GPIO_AVAILABLE=\"TRUE\""
                                         " NETWORK_LOGIC_TYPE=\"NL_CARD\" NETWORK_VOLTAGE_TYPE=\"NC_CARD\" PRESET_TRIGGER=\"TRUE\"";
            definitions.push_back (KTest::KscopedPembraModel (designTestOptions, "DSP_OPTIONS", options));
            definitions.push_back (KTest::KscopedPembraModel (designTestFixedArchitecture, "DSP_FIXED_ARCHI", options + " FIXED_ARCHI=\"TRUE\""));
            definitions.push_back (KTest::KscopedPembraModel (designTestFixedModules, "DSP_FIXED_MODS", options + " FIXED_MODS=\"TRUE\""));

            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (designTestProjectID, nullptr, nullptr);
        }

        ~PembraDSPDeviceDesignTest() override { project.reset(); }

        /** A device of the model, taken by the project, with a schematic of the device's limits. */
        KPembraDSPDevice& place (int objectID, KPhysicalDevice* mapped = nullptr)
        {
            auto made = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (objectID, project.get(), mapped);
            EXPECT_NE (nullptr, made);
            made->KreConstructIOPointsFromDefinition();
            auto& device = *made;
            project->KaddChild (made.release());
            addSchematic (device);
            device.KapplyDeviceLimits();
            return device;
        }

        /** A device read with its embedded control device, taken by the project, with a
            schematic. */
        KPembraDSPDevice& placeWithEmbeddedDevice()
        {
            auto loaded = KTest::KloadObject (designTestEmbedded, project.get());
            auto* device = dynamic_cast<KPembraDSPDevice*> (loaded.get());
            EXPECT_NE (nullptr, device);
            loaded.release();
            project->KaddChild (device);
            addSchematic (*device);
            device->KapplyDeviceLimits();
            return *device;
        }

        static KSchematicContainer& addSchematic (KPembraDSPDevice& device)
        {
            auto made = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            EXPECT_NE (nullptr, made);
            return *dynamic_cast<KSchematicContainer*> (device.KaddChild (std::unique_ptr<KBaseObject> (made.release())));
        }

        static void fitCards (KPembraDSPDevice& device)
        {
            EXPECT_TRUE (device.KsetSlotIOBoard (1, designTestCardIn));   // slot 2
            EXPECT_TRUE (device.KsetSlotIOBoard (6, designTestCardOut));  // slot 7
        }

        static juce::String saved (KBaseObject& object)
        {
            juce::MemoryOutputStream out;
            EXPECT_TRUE (object.KsaveXML (out, 0, 0, 0));
            return out.toString();
        }

        /** (slot, module object ID) of every card module of the schematic, in child order. */
        static juce::StringArray cardModules (KBaseObject* child)
        {
            juce::StringArray cards;
            if (auto* schematic = dynamic_cast<KSchematicContainer*> (child))
                for (int i = 0; i < schematic->KgetNumChildren(); ++i)
                    if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic->KgetChild (i)))
                        cards.add (juce::String (card->KgetSlot()) + ":" + juce::String (card->KgetObjectID()));
            return cards;
        }

        juce::File file (const char* name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;

    private:
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;

    public:
        std::unique_ptr<KProjectContainer> project;
    };
}

// The export writes the first schematic without its cards and then the embedded control
// device, in the envelope of type 1, straight onto the target; importing it into
// a device with the same cards gives back the design that was exported, with that device's
// cards, its own control device addressed to it, and nothing else of what the device held.
TEST_F (PembraDSPDeviceDesignTest, ExportedDesignImportsWithTheImportingDevicesCards)
{
    auto& source = placeWithEmbeddedDevice();
    fitCards (source);
    ASSERT_EQ (juce::StringArray ({ "2:65527", "7:65526" }), cardModules (source.KgetChild (0)));

    const auto design = file ("Design.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (design.getFullPathName()));
    const auto written = design.loadFileAsString();
    EXPECT_TRUE (KTest::KleftTemporaryFiles (design.getParentDirectory()).isEmpty());
    EXPECT_TRUE (written.contains ("XML_TYPE=\"1\""));
    EXPECT_FALSE (written.contains ("CardIn")) << written;
    EXPECT_LT (written.indexOf ("<SCHEMATIC"), written.indexOf ("<PEMBRA_CONTROL_DEVICE"));
    juce::String diagnostics;
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (design, diagnostics)) << diagnostics;
    // The source keeps its cards.
    EXPECT_EQ (juce::StringArray ({ "2:65527", "7:65526" }), cardModules (source.KgetChild (0)));

    auto& target = place (designTestSlots);
    target.KaddChild (std::make_unique<KDeviceTest::Child> (130020)); // replaced as well
    fitCards (target);
    ASSERT_EQ (nullptr, target.KgetEmbeddedControlDevice());

    juce::String message = "untouched";
    ASSERT_TRUE (target.KloadDeviceSchematicXML (design.getFullPathName(), message));
    EXPECT_EQ (juce::String ("untouched"), message);
    ASSERT_EQ (1, target.KgetNumChildren());
    EXPECT_EQ (juce::StringArray ({ "2:65527", "7:65526" }), cardModules (target.KgetChild (0)));

    auto* control = target.KgetEmbeddedControlDevice();
    ASSERT_NE (nullptr, control);
    EXPECT_EQ (static_cast<KBaseObject*> (&target), control->KgetParent());
    EXPECT_EQ (1, control->KgetNumChildren());
    EXPECT_EQ (juce::Array<juce::uint16> ({ KPembraDSPDevice::kEmbeddedTapviewID }), target.KgetTapviewIDList());

    // Exported again, the design is the same file; only the page, which grew to take the
    // cards in, stays wider.
    const auto again = file ("Again.xml");
    ASSERT_TRUE (target.KsaveDeviceSchematicXML (again.getFullPathName()));
    const auto withoutPageWidth = [] (const juce::String& text)
    {
        const int start = text.indexOf ("CONTAINER_WIDTH=");
        return text.substring (0, start) + text.substring (text.indexOf (start, " NAME="));
    };
    EXPECT_EQ (withoutPageWidth (written), withoutPageWidth (again.loadFileAsString()));
}

// A design whose file is missing, does not parse, holds another family's schematic, or that
// reaches a device without definition is refused: the message is replaced and the device is
// written exactly as before.
TEST_F (PembraDSPDeviceDesignTest, RefusedImportsLeaveTheDeviceAsItWas)
{
    const auto otherFamily = file ("Other.xml");
    ASSERT_TRUE (otherFamily.replaceWithText ("<KELVAN><SCHEMATIC DSP_TYPE=\"0\"/>"
                                              "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Other\"/></KELVAN>"));
    const auto broken = file ("Broken.xml");
    ASSERT_TRUE (broken.replaceWithText ("<KELVAN><SCHEMATIC"));

    struct Case
    {
        const char* name;
        int model;
        juce::File source;
        const char* message;
    };
    const Case cases[] = {
        { "missing file", designTestSlots, file ("Missing.xml"), "Error Loading in design for device. Please retry." },
        { "broken file", designTestSlots, broken, "Error Loading in design for device. Please retry." },
        { "other family", designTestSlots, otherFamily,
          "The device design is NOT suitable for this type of device. Please select a matching design for this device." },
        { "no definition", designTestUndefined, otherFamily, "Error loading design from file. Please retry." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = c.model == designTestSlots ? placeWithEmbeddedDevice() : place (c.model);
        if (c.model == designTestSlots)
            fitCards (device);
        auto* schematic = device.KgetChild (0);
        auto* control = device.KgetEmbeddedControlDevice();
        const auto before = saved (device) + saved (*schematic);

        juce::String message = "earlier text";
        EXPECT_FALSE (device.KloadDeviceSchematicXML (c.source.getFullPathName(), message));
        EXPECT_EQ (juce::String (c.message), message);
        ASSERT_EQ (1, device.KgetNumChildren());
        EXPECT_EQ (schematic, device.KgetChild (0));
        EXPECT_EQ (control, device.KgetEmbeddedControlDevice());
        EXPECT_EQ (before, saved (device) + saved (*schematic));
    }
}

// Only a schematic in first place is exported and asked for modules; an export that cannot
// reach its target says so and leaves the target alone.
TEST_F (PembraDSPDeviceDesignTest, ExportNeedsASchematicFirstAndAReachableTarget)
{
    auto& device = place (designTestPlain);
    auto* schematicFirst = device.KgetChild (0);
    ASSERT_NE (nullptr, dynamic_cast<KSchematicContainer*> (schematicFirst));
    auto* panel = device.KaddChild (std::make_unique<KDeviceTest::Child> (130020));

    const auto target = file ("Design.xml");
    const auto unreachable = file ("No folder").getChildFile ("Design.xml");
    EXPECT_FALSE (device.KsaveDeviceSchematicXML (unreachable.getFullPathName()));
    EXPECT_TRUE (log.Kcontains ("KPembraDSPDevice::KexportSchematic: Error copying temp file"));
    EXPECT_FALSE (unreachable.exists());

    // A folder of the user's at the target cannot be replaced by the file, and stays.
    ASSERT_TRUE (target.getChildFile ("held.txt").create());
    EXPECT_FALSE (device.KsaveDeviceSchematicXML (target.getFullPathName()));
    EXPECT_EQ (2, log.KcountLines ("KPembraDSPDevice::KexportSchematic: Error copying temp file"));
    EXPECT_TRUE (target.getChildFile ("held.txt").existsAsFile());
    EXPECT_TRUE (KTest::KleftTemporaryFiles (target.getParentDirectory()).isEmpty());
    ASSERT_TRUE (target.deleteRecursively());

    // The panel in first place: nothing is written and no module is found.
    auto schematic = device.KtakeChild (schematicFirst);
    device.KaddChild (std::move (schematic));
    ASSERT_EQ (panel, device.KgetChild (0));
    EXPECT_FALSE (device.KsaveDeviceSchematicXML (target.getFullPathName()));
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (juce::String(), device.KgetModuleNameByID (KSchematicContainer::kCPUComponentID));
    EXPECT_EQ (juce::String(), device.KgetModuleParameterName (KSchematicContainer::kCPUComponentID, 0));
    double scaledMax = 7.0, scaledMin = 7.0;
    int rawMax = 7, rawMin = 7;
    juce::String unit = "dB";
    device.KgetModuleParameterRange (KSchematicContainer::kCPUComponentID, 0, scaledMax, scaledMin, rawMax, rawMin, unit);
    EXPECT_EQ (7, rawMax);
    EXPECT_EQ (juce::String ("dB"), unit);
}

// The option cards an import puts back follow the model: without a Dante option the model's
// Dante card of the device's rate (the first for a rate out of range), the network control
// and logic cards, and the preset trigger; a fixed design takes no option card, fixed
// modules no preset trigger. A device at another rate than the design takes the design to
// its own rate.
TEST_F (PembraDSPDeviceDesignTest, ImportPutsBackTheOptionCardsOfTheModel)
{
    auto& source = place (designTestPlain);
    const auto design = file ("Design.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (design.getFullPathName()));

    struct Case
    {
        int model;
        int setting;
        juce::StringArray cards;
    };
    const Case cases[] = {
        { designTestOptions, 0, { "31:65525", "31:65524", "33:65509", "33:65508", "34:65511", "34:65510", "32:65520" } },
        { designTestOptions, 5, { "31:65525", "31:65524", "33:65509", "33:65508", "34:65511", "34:65510", "32:65520" } },
        { designTestOptions, 1, { "31:65515", "33:65509", "33:65508", "34:65511", "34:65510", "32:65520" } },
        { designTestFixedArchitecture, 0, { "32:65520" } },
        { designTestFixedModules, 0, { "31:65525", "31:65524", "33:65509", "33:65508", "34:65511", "34:65510" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " at " + juce::String (c.setting));
        auto& device = place (c.model);
        dynamic_cast<KSchematicContainer*> (device.KgetChild (0))->KsetSamplingRate (c.setting);

        juce::String message;
        ASSERT_TRUE (device.KloadDeviceSchematicXML (design.getFullPathName(), message));
        auto* imported = dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
        ASSERT_NE (nullptr, imported);
        EXPECT_EQ (c.setting, imported->KgetSamplingRate());
        auto cards = cardModules (imported);
        cards.sort (false);
        auto expected = c.cards;
        expected.sort (false);
        EXPECT_EQ (expected, cards);
    }
    EXPECT_TRUE (answerer.KgetRequests().empty());
}

// On the device a preset is recalled by command 21, queued, with the preset number; a device
// that is not mapped to a processor answers true and sends nothing, one whose processor has
// no processor proxy answers false, otherwise the proxy's answer is the answer.
TEST_F (PembraDSPDeviceDesignTest, RecallOnTheDeviceSendsCommand21)
{
    KPembraLoadTest::RecordingProxy accepting (11), refusing (12);
    refusing.accept = false;
    KDeviceTest::FakeProxy plain (13);
    KPembraDSPDeviceProxy queued (std::make_unique<KPembraDeviceID>());
    KPembraDSPPhysicalDevice acceptingDevice (&accepting), refusingDevice (&refusing), plainDevice (&plain),
        queuedDevice (&queued);
    KCalvoriaDSPPhysicalDevice otherFamily (&plain);

    struct Case
    {
        const char* name;
        KPhysicalDevice* mapped;
        bool answer;
    };
    const Case cases[] = {
        { "not mapped", nullptr, true },          { "other family", &otherFamily, true },
        { "no DSP proxy", &plainDevice, false },  { "accepted", &acceptingDevice, true },
        { "refused", &refusingDevice, false },    { "queued on a processor", &queuedDevice, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& device = place (designTestPlain, c.mapped);
        EXPECT_EQ (c.answer, device.KrecallPreset (true, 3));
        EXPECT_TRUE (device.KrecallPreset (false, 3));
    }
    for (const auto* proxy : { &accepting, &refusing })
    {
        ASSERT_EQ (1u, proxy->commands.size());
        EXPECT_EQ (KBaseProxy::kQueuedMode, proxy->commands[0].mode);
        EXPECT_EQ (21, proxy->commands[0].code);
        EXPECT_EQ (juce::Array<juce::var> ({ juce::var (3) }), proxy->commands[0].values);
    }
    // The real proxy runs the command itself on a processor thread (its record names no
    // reachable device, so the send fails there); it no longer falls through to the base.
    ASSERT_TRUE (queued.KwaitForCommandsToEnd (5000));
    EXPECT_FALSE (log.Kcontains ("KBaseProxy->KperformRemoteCommand: unknown command with 1 argument :21"));
    EXPECT_TRUE (log.Kcontains ("KPembraService->KsendTCPCommand: Error sending message"));

    // The devices leave before the discovered devices they are mapped to.
    project->KremoveAllChildren();
}

// The device keeps its entry count and name set in step with its schematics: entries added
// and removed through it are counted and named; a counter passed in is added to; every
// schematic's entries are collected under the device's ID and name. Without schematics the
// answers are neutral.
TEST_F (PembraDSPDeviceDesignTest, ThirdPartyEntriesAreCountedAndNamedAcrossSchematics)
{
    auto& empty = place (designTestPlain);
    empty.KremoveAllChildren();
    int untouched = 5;
    empty.KcountThirdPartyControls (untouched);
    EXPECT_EQ (5, untouched);
    EXPECT_FALSE (empty.KhasThirdPartyControls());
    EXPECT_FALSE (empty.KisPresetExist (3));
    EXPECT_TRUE (empty.KsetCurrentValueToPreset (3));
    EXPECT_TRUE (empty.KcopyPreset (3, 4));
    EXPECT_TRUE (empty.KremovePreset (3));
    EXPECT_TRUE (empty.KaddThirdPartyControl (5, 1 << 24, "Gain"));
    EXPECT_TRUE (empty.KremoveThirdPartyControl (5, 1 << 24));
    EXPECT_EQ (juce::String(), empty.KgetModuleNameByID (1));

    auto& device = place (designTestPlain);
    device.KsetName ("Hall");
    auto& first = *dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
    ASSERT_TRUE (first.KreplaceCardModuleToSchematic (65527, 1, 2));
    auto* firstCard = dynamic_cast<KDSPPhysicalIOCardComponent*> (first.KgetChild (0));
    ASSERT_NE (nullptr, firstCard);
    const auto moduleID = (juce::uint16) firstCard->KgetComponentID();
    EXPECT_EQ (firstCard->KgetName(), device.KgetModuleNameByID (moduleID));
    EXPECT_TRUE (firstCard->KgetName().isNotEmpty());

    ASSERT_TRUE (device.KaddThirdPartyControl (moduleID, 1 << 24, "Front gain"));
    ASSERT_TRUE (device.KaddThirdPartyControl (moduleID, 2 << 24, "Front mute"));
    EXPECT_FALSE (device.KaddThirdPartyControl (moduleID, 3 << 24, "Front gain")); // the name is taken
    EXPECT_FALSE (device.KaddThirdPartyControl (999, 3 << 24, "Nowhere"));
    EXPECT_EQ (2, device.KgetThirdPartyControlCount());
    EXPECT_FALSE (device.KisThirdPartyControlNameFree ("Front mute"));
    EXPECT_TRUE (device.KhasThirdPartyControls());

    // A second schematic with three entries of its own, added past the device.
    auto& second = addSchematic (device);
    device.KapplyDeviceLimits();
    ASSERT_TRUE (second.KreplaceCardModuleToSchematic (65527, 1, 2));
    auto* secondCard = dynamic_cast<KDSPPhysicalIOCardComponent*> (second.KgetChild (0));
    KUniqueName names;
    int count = 0;
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE (second.KaddThirdPartyControl ((juce::int64) i << 24, secondCard->KgetComponentID(), "Rear " + juce::String (i), names, count));

    int counter = 5;
    device.KcountThirdPartyControls (counter);
    EXPECT_EQ (10, counter);
    EXPECT_TRUE (device.KisThirdPartyControlNameFree ("Rear 2"));
    device.KcollectThirdPartyControlNames();
    EXPECT_FALSE (device.KisThirdPartyControlNameFree ("Rear 2"));
    EXPECT_EQ (2, device.KgetThirdPartyControlCount()) << "collecting the names leaves the count alone";
    EXPECT_FALSE (device.KisThirdPartyControlNameFree ("Front gain"));

    // One running serial across the schematics, each row under the device's ID and name.
    juce::Array<KDSP3rdPartyConfig*> rows;
    device.KcollectThirdPartyControls (rows);
    ASSERT_EQ (5, rows.size());
    juce::StringArray serials;
    for (auto* row : rows)
    {
        EXPECT_EQ (juce::String ("Hall"), row->KgetExportRow().deviceName);
        EXPECT_EQ (device.KgetDeviceComponentID(), row->KgetExportRow().deviceComponentID);
        serials.add (juce::String (row->KgetExportRow().serial));
    }
    EXPECT_EQ (juce::StringArray ({ "1", "2", "3", "4", "5" }), serials); // the counter starts at 0, each row counts first

    // Presets walk every schematic; a copy that a module refuses fails.
    EXPECT_TRUE (device.KsetCurrentValueToPreset (3));
    EXPECT_TRUE (device.KisPresetExist (3));
    EXPECT_FALSE (device.KisPresetExist (4));
    EXPECT_TRUE (device.KcopyPreset (3, 4));
    EXPECT_FALSE (device.KcopyPreset (3, 250));
    EXPECT_TRUE (device.KremovePreset (3));
    EXPECT_FALSE (device.KisPresetExist (3));

    // Removing through the device frees the name and counts down.
    EXPECT_TRUE (device.KremoveThirdPartyControl (0, -1));
    EXPECT_FALSE (device.KhasThirdPartyControls());
    EXPECT_TRUE (device.KisThirdPartyControlNameFree ("Front gain"));
}

namespace
{
    constexpr int designTestJov = 701023;
    constexpr int designTestJovFixed = 701025;
    constexpr int designTestJovOption = 701028;
    constexpr int designTestJovUnreadable = 701030;
}

// A Jov I/O unit's default schematic holds the Dante module of the model's Dante card and
// nothing else, whatever network or preset-trigger cards the model names; its Dante count is
// kept within the card's range, on the device and in the module. A fixed design, or a Dante
// card the user fits, places no module here; a model without its schematic document places
// no schematic.
TEST_F (PembraDSPDeviceDesignTest, JovIOUnitsGetTheirDanteOnlyDefaultSchematic)
{
    const juce::String jov = " CHILD=\"PembraJovIO_Schematic.xml\" DSP_D_TYPE=\"1\" DANTE_DEFAULT_TYPE=\"DANTE_A DANTE_B\""
                             " NETWORK_GPIO_AVAILABLE=\"TRUE\" NETWORK_LOGIC_TYPE=\"NL_CARD\" NETWORK_VOLTAGE_TYPE=\"NC_CARD\""
                             " PRESET_TRIGGER=\"TRUE\"";
    const auto jovModel = KTest::KscopedPembraModel (designTestJov, "JOV_IO", jov);
    const auto fixedModel = KTest::KscopedPembraModel (designTestJovFixed, "JOV_IO_FIXED", jov + " FIXED_ARCHI=\"TRUE\"");
    const auto optionModel = KTest::KscopedPembraModel (designTestJovOption, "JOV_IO_OPTION",
                                                        jov + " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"DANTE_A\"");
    auto unreadableModel = KTest::KscopedPembraModel (designTestJovUnreadable, "JOV_IO_NONE", " CHILD=\"No_such_schematic.xml\"");

    struct Case
    {
        int model;
        int dantePoints;
        juce::StringArray cards;
        int keptPoints;
    };
    const Case cases[] = {
        { designTestJov, 40, { "31:65525", "31:65524" }, 16 },
        { designTestJov, 1, { "31:65525", "31:65524" }, 2 },
        { designTestJov, 8, { "31:65525", "31:65524" }, 8 },
        { designTestJovFixed, 40, {}, 16 },
        { designTestJovOption, 40, {}, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " with " + juce::String (c.dantePoints));
        auto loaded = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"" + juce::String (c.model) + "\" NAME=\"Jov\" DANTE_NUM_PTS=\""
                                              + juce::String (c.dantePoints) + "\"/>",
                                          project.get());
        std::unique_ptr<KPembraJovIODevice> made (dynamic_cast<KPembraJovIODevice*> (loaded.get()));
        ASSERT_NE (nullptr, made);
        loaded.release();
        auto* schematic = dynamic_cast<KSchematicContainer*> (made->KcreateDefaultChild());
        ASSERT_NE (nullptr, schematic);
        ASSERT_EQ (1, made->KgetNumChildren());
        EXPECT_EQ (static_cast<KBaseObject*> (schematic), made->KgetChild (0));
        EXPECT_EQ (c.cards, cardModules (schematic));
        EXPECT_EQ (c.keptPoints, made->KgetDantePointCount());
        for (int i = 0; i < schematic->KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic->KgetChild (i)))
            {
                EXPECT_EQ (c.keptPoints, card->KgetPointsPerCard());
            }
    }

    // An unreadable schematic document, then no definition at all.
    for (bool withDefinition : { true, false })
    {
        SCOPED_TRACE (withDefinition);
        if (! withDefinition)
            unreadableModel.reset();
        auto made = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (designTestJovUnreadable, project.get(), nullptr);
        ASSERT_NE (nullptr, made);
        EXPECT_EQ (nullptr, made->KcreateDefaultChild());
        EXPECT_EQ (0, made->KgetNumChildren());
    }
    EXPECT_TRUE (log.Kcontains ("KPembraJovIODevice::KcreateDefaultChild: Error creating child schematic"));
}

// A design imported into a device at another rate takes the device's rate; its modules are
// then tested against the device's processor and that rate, and the unsuitable ones are
// listed in a warning whose answer changes nothing. At the design's own rate nothing is asked.
TEST_F (PembraDSPDeviceDesignTest, ImportAtAnotherRateWarnsOfUnsuitableModules)
{
    auto& source = place (designTestPlain);
    auto& design = *dynamic_cast<KSchematicContainer*> (source.KgetChild (0));
    for (auto [objectID, name] : { std::pair { 5, "Level" }, std::pair { 6, "Hold" } })
    {
        auto module = KObjectFactory::KcreateObjectAs<KDSPModuleComponent> (objectID, &design, nullptr);
        ASSERT_NE (nullptr, module);
        module->KsetName (name);
        design.KaddChild (std::unique_ptr<KBaseObject> (module.release()));
    }
    auto* level = dynamic_cast<KDSPModuleComponent*> (design.KgetChild (0));
    ASSERT_NE (nullptr, level);
    ASSERT_TRUE (source.KaddThirdPartyControl ((juce::uint16) level->KgetComponentID(), 1 << 24, "Level gain"));
    const auto exported = file ("Design.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (exported.getFullPathName()));

    auto& sameRate = place (designTestPlain);
    juce::String message;
    ASSERT_TRUE (sameRate.KloadDeviceSchematicXML (exported.getFullPathName(), message));
    EXPECT_TRUE (answerer.KgetRequests().empty());
    // The design's 3rd-party entry is counted and named by the device that took it.
    EXPECT_EQ (1, sameRate.KgetThirdPartyControlCount());
    EXPECT_FALSE (sameRate.KisThirdPartyControlNameFree ("Level gain"));

    auto& otherRate = place (designTestPlain);
    dynamic_cast<KSchematicContainer*> (otherRate.KgetChild (0))->KsetSamplingRate (2);
    answerer.KaddAnswer (0);
    ASSERT_TRUE (otherRate.KloadDeviceSchematicXML (exported.getFullPathName(), message));
    auto* imported = dynamic_cast<KSchematicContainer*> (otherRate.KgetChild (0));
    ASSERT_NE (nullptr, imported);
    EXPECT_EQ (2, imported->KgetSamplingRate());
    EXPECT_EQ (2, imported->KgetNumChildren());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (juce::String ("\"Level\" -- DSP module type \"GAIN___0\" is not supported for device sampling rate : 192KHz\n"
                             "\"Hold\" -- DSP module type \"DELAY__0\" is not supported by device model TEST_CORE\n"),
               answerer.KgetRequests()[0].message);
    for (int i = 0; i < imported->KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (imported->KgetChild (i)))
        {
            EXPECT_FALSE (module->KisValid()) << module->KgetName();
        }
}

// Two consoles export designs at the same moment, each its own: every file holds its own
// console's design. Before, both wrote one fixed file in the application data folder and
// copied it to their target, so that one console's design could land in the other's file.
TEST_F (PembraDSPDeviceDesignTest, TwoConsolesExportingAtOnceEachGetTheirOwnFile)
{
    auto& source = placeWithEmbeddedDevice();
    auto& schematic = *dynamic_cast<KSchematicContainer*> (source.KgetChild (0));
    auto made = KObjectFactory::KcreateObjectAs<KDSPModuleComponent> (5, &schematic, nullptr);
    ASSERT_NE (nullptr, made);
    auto* module = made.get();
    schematic.KaddChild (std::unique_ptr<KBaseObject> (made.release()));

    KTest::KTemporaryFolder designs;
    KTest::KexpectExportsOfTwoProcessesStayApart (designs.KgetFolder(), [&] (int process, const juce::File& target)
    {
        module->KsetName (process == 0 ? "Hall level" : "Studio level");
        return source.KsaveDeviceSchematicXML (target.getFullPathName());
    });
}

// The exported design, byte for byte: the envelope of type 1, the schematic without its cards
// but with its modules, then the embedded control device with its page.
TEST_F (PembraDSPDeviceDesignTest, ExportedDesignIsTheGoldenFile)
{
    auto& source = placeWithEmbeddedDevice();
    fitCards (source);
    auto& schematic = *dynamic_cast<KSchematicContainer*> (source.KgetChild (0));
    auto module = KObjectFactory::KcreateObjectAs<KDSPModuleComponent> (5, &schematic, nullptr);
    ASSERT_NE (nullptr, module);
    module->KsetName ("Level");
    schematic.KaddChild (std::unique_ptr<KBaseObject> (module.release()));

    const auto design = file ("Design.xml");
    ASSERT_TRUE (source.KsaveDeviceSchematicXML (design.getFullPathName()));
    const auto golden = KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, "PembraDSPDesign.xml");
    EXPECT_EQ (golden, design.loadFileAsString());
    const auto copy = source.KmakeDesignSchematic();
    ASSERT_NE (nullptr, copy);
    KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& out) { return source.KwriteDesignXML (out, *copy); });
}

// Leaving the cards out of an exported design removes them from a copy only: the device's
// own card modules keep their 3rd-party entries and the device its count and names.
TEST_F (PembraDSPDeviceDesignTest, ExportKeepsTheDevicesThirdPartyEntries)
{
    auto& device = place (designTestSlots);
    fitCards (device);
    auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
    auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic->KgetChild (0));
    ASSERT_NE (nullptr, card);
    ASSERT_TRUE (device.KaddThirdPartyControl ((juce::uint16) card->KgetComponentID(), 1 << 24, "Input gain"));

    ASSERT_TRUE (device.KsaveDeviceSchematicXML (file ("Design.xml").getFullPathName()));
    EXPECT_TRUE (device.KhasThirdPartyControls());
    EXPECT_EQ (1, device.KgetThirdPartyControlCount());
    EXPECT_FALSE (device.KisThirdPartyControlNameFree ("Input gain"));
}

// A control device reads itself from the PEMBRA_CONTROL_DEVICE element under a file's root;
// a missing file or a folder is logged, a file without the element or that does not parse
// is refused.
TEST_F (PembraDSPDeviceDesignTest, ControlDeviceReadsItsElementFromAFile)
{
    const auto folder = file ("Folder");
    ASSERT_TRUE (folder.getChildFile ("inside.txt").create());
    const auto withDevice = file ("Control.xml");
    ASSERT_TRUE (withDevice.replaceWithText ("<KELVAN><SCHEMATIC DSP_TYPE=\"1\"/><PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Front\">"
                                             "<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></PEMBRA_CONTROL_DEVICE></KELVAN>"));
    const auto without = file ("Without.xml");
    ASSERT_TRUE (without.replaceWithText ("<KELVAN><SCHEMATIC DSP_TYPE=\"1\"/></KELVAN>"));
    const auto broken = file ("Broken.xml");
    ASSERT_TRUE (broken.replaceWithText ("<KELVAN><PEMBRA_CONTROL_DEVICE"));

    struct Case
    {
        juce::File source;
        bool read;
        bool logged;
    };
    const Case cases[] = {
        { withDevice, true, false }, { without, false, false }, { broken, false, true },
        { file ("Missing.xml"), false, true }, { folder, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source.getFileName());
        const int lineBefore = log.KgetMessages().size();
        auto device = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (701012, nullptr, nullptr);
        ASSERT_NE (nullptr, device);
        EXPECT_EQ (c.read, device->KloadPembraControlDeviceXML (c.source.getFullPathName()));
        EXPECT_EQ (c.read ? 1 : 0, device->KgetNumChildren());
        if (c.read)
        {
            EXPECT_EQ (juce::String ("Front"), device->KgetName());
        }
        juce::StringArray added (log.KgetMessages());
        added.removeRange (0, lineBefore);
        EXPECT_EQ (c.logged, added.joinIntoString ("\n").contains ("KPembraControlDevice::KloadPembraControlDeviceXML: "));
    }
}
