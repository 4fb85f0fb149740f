#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "discovery/KPembraDSPPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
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
            definitions.push_back (KTest::KscopedPembraModel (designTestPlain, "DSP_PLAIN", " DSP_D_TYPE=\"1\""));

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
// device, in the envelope of type 1, through the temporary file that stays; importing it into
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
    EXPECT_EQ (written, file ("temp_Schematic.xml").loadFileAsString());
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
