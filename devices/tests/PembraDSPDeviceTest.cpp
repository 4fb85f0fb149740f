#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "devices/tests/DeviceTestSupport.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "model/io/KIO.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KControlButtonComponent.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr int dspTestProjectID = 130001;
    constexpr int dspTestHost = 700700;       // offers scheduler and controller
    constexpr int dspTestController = 701008; // offers the controller only
    constexpr int dspTestPlain = 701001;      // offers neither
    constexpr int dspTestCAN = 701009;        // offers both and has a CAN bus
    constexpr int dspTestLimited = 701010;    // runs on the test processor
    constexpr int dspTestFixed = 701011;      // card-based, with a fixed design
    constexpr int dspTestSlots = 701016;      // three slots for the boards below
    constexpr int dspTestAnalogIn = 600100;   // 2 analog inputs
    constexpr int dspTestAnalogOut = 600101;  // 2 analog outputs
    constexpr int dspTestLogicIn = 600103;    // 2 logic inputs
    constexpr int dspTestSiteMaster = 700070;
    constexpr int dspTestDesign = 701017;       // the compiled-in design with every network card
    constexpr int dspTestDesignFixed = 701018;  // the same design, fixed
    constexpr int dspTestDanteOption = 701019;  // the same with the Dante card as the user's option
    constexpr int dspTestNoDesign = 701020;     // names a design that is not compiled in

    const char* const dspTestSchedulerQuestion
        = "Detected another device has Scheduler turn ON.\n\nDo you want to switch the Scheduler to this device?";
    const char* const dspTestControllerQuestion
        = "Detected another device has Project Controller turn ON.\n\nDo you want to switch the Project Controller to this device?";
    const char* const dspTestSiteManagerRefusal
        = "Project already contain Site Manager device that has scheduler functionality. Cannot turn ON this option.";

    /** Three processor models, a site master and a project to place them in; the roles of
        the devices the project takes are chosen by the project as it does for new devices. */
    class PembraDSPDeviceTest : public KDeviceTest::ManagerTest
    {
    protected:
        PembraDSPDeviceTest()
        {
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_DEVICE_PROCESSOR,
                KTest::KloadDefinition (std::make_unique<KDeviceProcessorDefinition>(),
                                        "<DEFINITION ID=\"610001\" NAME=\"TEST_CORE\" DESC=\"Test core\" NUM_OF_DSP_CORE=\"2\""
                                        " MAX_MIPS=\"900\" MAX_MEM=\"11 12 13 14 15 16 -17\" MAX_AUDIO_IO=\"64\" MAX_NETWORK_IO=\"32\""
                                        " SAMPLE_RATES=\"0 1\"/>")));
            addPembraModel (dspTestHost, "DSP_HOST", " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\"");
            addPembraModel (dspTestController, "DSP_CONTROLLER", " CONTROLLER=\"TRUE\"");
            addPembraModel (dspTestPlain, "DSP_PLAIN", "");
            addPembraModel (dspTestLimited, "DSP_LIMITED", " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" MAX_HW_CHNL=\"8\"");
            for (const char* text : {
                     "<DEFINITION ID=\"600100\" NAME=\"CARD_A\" DESC=\"Card A\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>",
                     "<DEFINITION ID=\"600101\" NAME=\"CARD_B\" DESC=\"Card B\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_4_OUT=\"2\"/></DEFINITION>",
                     "<DEFINITION ID=\"600103\" NAME=\"CARD_L\" DESC=\"Card L\" IOFIX=\"TRUE\" NUM_OF_POINTS=\"2\"><IO G_3_T_5_IN=\"2\"/></DEFINITION>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            // Two Dante cards, one per rate, and the network option cards of the design models.
            for (const char* text : {
                     "<DEFINITION ID=\"600110\" NAME=\"CARD_DN_48\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65525\" NUM_OF_POINTS=\"16\""
                     " MIN_NUM_OF_POINTS=\"2\" SUPPORT_RATE=\"0\"><IO G_3_T_2_IN=\"16\" G_3_T_2_OUT=\"16\"/></DEFINITION>",
                     "<DEFINITION ID=\"600111\" NAME=\"CARD_DN_96\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65525\" NUM_OF_POINTS=\"8\""
                     " MIN_NUM_OF_POINTS=\"4\" SUPPORT_RATE=\"1\"><IO G_3_T_2_IN=\"8\" G_3_T_2_OUT=\"8\"/></DEFINITION>",
                     "<DEFINITION ID=\"600112\" NAME=\"CARD_NL\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65511\" NUM_OF_POINTS=\"16\""
                     " MIN_NUM_OF_POINTS=\"1\"><IO G_3_T_3_IN=\"16\" G_3_T_3_OUT=\"16\"/></DEFINITION>",
                     "<DEFINITION ID=\"600113\" NAME=\"CARD_NC\" IOFIX=\"TRUE\" CARD_MODULE_ID=\"65509\" NUM_OF_POINTS=\"16\""
                     " MIN_NUM_OF_POINTS=\"1\"><IO G_3_T_7_IN=\"16\" G_3_T_7_OUT=\"16\"/></DEFINITION>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                    K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(), text)));
            const juce::String design (" CHILD=\"T2_Schematic.xml\" PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\""
                                       " DANTE_DEFAULT_TYPE=\"CARD_DN_48 CARD_DN_96\" NETWORK_GPIO_AVAILABLE=\"TRUE\""
                                       " NETWORK_LOGIC_TYPE=\"CARD_NL\" NETWORK_VOLTAGE_TYPE=\"CARD_NC\" PRESET_TRIGGER=\"TRUE\"");
            addPembraModel (dspTestDesign, "DSP_DESIGN", design);
            addPembraModel (dspTestDesignFixed, "DSP_DESIGN_FIXED", design + " FIXED_ARCHI=\"TRUE\" FIXED_MODS=\"TRUE\"");
            addPembraModel (dspTestDanteOption, "DSP_DANTE_OPTION", design + " DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"CARD_DN_48\"");
            addPembraModel (dspTestNoDesign, "DSP_NO_DESIGN", " CHILD=\"Missing_Schematic.xml\" DSP_D_TYPE=\"1\"");
            // The system components of the design.
            for (const char* text : { "<DEFINITION ID=\"65531\" NAME=\"PEMANLG0\" DRAG_TYPE=\"KelvanDSPTreeItem\"/>",
                                      "<DEFINITION ID=\"65532\" NAME=\"PEMCPU_0\" DRAG_TYPE=\"KelvanDSPTreeItem\"/>",
                                      "<DEFINITION ID=\"65533\" NAME=\"SYSTEM_0\" DRAG_TYPE=\"KelvanDSPTreeItem\"/>" })
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
            addPembraModel (dspTestSlots, "DSP_SLOTS", " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"3\" SLOT_TYPE=\"CARD_A CARD_B CARD_L\"");
            addPembraModel (dspTestFixed, "DSP_FIXED", " DSP_D_TYPE=\"1\" FIXED_ARCHI=\"TRUE\"");
            for (const auto& text : KTest::KcardModuleDefinitionTexts())
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));
            addPembraModel (dspTestCAN, "DSP_CAN", " SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\" CAN=\"TRUE\"");

            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_CALVORIA_DEVICE,
                KTest::KloadDefinition (std::make_unique<KCalvoriaDeviceDefinition>(),
                                        "<DEFINITION ID=\"700070\" NAME=\"SITE_MASTER\" DESC=\"Site master\""
                                        " COMPILE_TYPE=\"CALVORIA_SITE_MANAGER\"/>")));

            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (dspTestProjectID, nullptr, nullptr);
        }

        ~PembraDSPDeviceTest() override
        {
            // The devices leave before their definitions.
            project.reset();
        }

        /** A device made as the factory makes it and taken by the project. */
        template <typename Device = KPembraDSPDevice>
        Device& place (int objectID)
        {
            auto made = KObjectFactory::KcreateObjectAs<Device> (objectID, project.get(), nullptr);
            EXPECT_NE (nullptr, made);
            made->KreConstructIOPointsFromDefinition();
            auto& device = *made;
            project->KaddChild (made.release());
            return device;
        }

        /** A device of the model read from its element inside the project's container. */
        std::unique_ptr<KPembraDSPDevice> load (int objectID, const juce::String& attributes)
        {
            auto loaded = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"" + juce::String (objectID) + "\" NAME=\"Loaded\""
                                                  + attributes + "/>",
                                              project.get());
            auto* device = dynamic_cast<KPembraDSPDevice*> (loaded.get());
            EXPECT_NE (nullptr, device);
            if (device == nullptr)
                return nullptr;

            loaded.release();
            return std::unique_ptr<KPembraDSPDevice> (device);
        }

        /** A new schematic added to the device. */
        static KSchematicContainer& addSchematic (KPembraDSPDevice& device)
        {
            auto made = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            EXPECT_NE (nullptr, made);
            auto& schematic = *made;
            device.KaddChild (made.release());
            return schematic;
        }

        static juce::String saved (KPembraDSPDevice& device)
        {
            juce::MemoryOutputStream out;
            EXPECT_TRUE (device.KsaveXML (out, 0, 0, 0));
            return out.toString();
        }

        static juce::String ids (const juce::Array<juce::uint16>& list)
        {
            juce::StringArray texts;
            for (auto id : list)
                texts.add (juce::String (id));
            return texts.joinIntoString (",");
        }

        /** Expects the device to write the golden file, well formed, a write that fails
            anywhere to fail the save, and a fresh read of the file to write it again; the
            fresh device (null when it could not be read). */
        std::unique_ptr<KPembraDSPDevice> expectGoldenRoundTrip (KPembraDSPDevice& device, const char* goldenName)
        {
            const auto golden = KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, goldenName);
            const auto written = saved (device);
            EXPECT_EQ (golden, written);
            KTest::KexpectWellFormedInEnvelope (written);
            KTest::KexpectEveryFailedWriteFails (golden, [&] (juce::OutputStream& out) { return device.KsaveXML (out, 0, 0, 0); });

            auto fresh = KTest::KloadObject (golden.trim(), project.get());
            std::unique_ptr<KPembraDSPDevice> reread (dynamic_cast<KPembraDSPDevice*> (fresh.get()));
            EXPECT_NE (nullptr, reread);
            if (reread != nullptr)
            {
                fresh.release();
                EXPECT_EQ (golden, saved (*reread));
            }
            return reread;
        }

        juce::StringArray questions() const
        {
            juce::StringArray asked;
            for (const auto& request : answerer.KgetRequests())
                asked.add (request.message);
            return asked;
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;

    private:
        void addPembraModel (int id, const char* name, const juce::String& extra)
        {
            definitions.push_back (KTest::KscopedPembraModel (id, name, extra));
        }

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;

    public:
        std::unique_ptr<KProjectContainer> project;
    };
}

// Roles are on only for the exact text "TRUE"; the Tapview list reads any white space as a
// separator, loses the embedded device's entry when there is no embedded device, and is
// written without that entry (not at all when nothing else is left). What is written reads
// back to the same bytes.
TEST_F (PembraDSPDeviceTest, RolesAndTapviewIDsReadAndWriteBack)
{
    struct Case
    {
        const char* attributes;
        bool web, scheduler, controller;
        const char* list;
        const char* written; // the end of the start tag
    };
    const Case cases[] = {
        { "", false, false, false, "", "CH_OFFSET_DONE=\"TRUE\">" },
        { " WEB_OPTION=\"true\" SCHEDULE_OPTION=\"True\" CONTROLLER_OPTION=\"1\"", false, false, false, "", "CH_OFFSET_DONE=\"TRUE\">" },
        { " WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\" CONTROLLER_OPTION=\"TRUE\" TAPVIEW_ID=\"12 7\"", true, true, true, "12,7",
          " WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\" CONTROLLER_OPTION=\"TRUE\" TAPVIEW_ID=\"12 7\">" },
        { " CONTROLLER_OPTION=\"TRUE\" TAPVIEW_ID=\" 12\t7\n\n3 \"", false, false, true, "12,7,3",
          "CH_OFFSET_DONE=\"TRUE\" CONTROLLER_OPTION=\"TRUE\" TAPVIEW_ID=\"12 7 3\">" },
        { " TAPVIEW_ID=\"65535\"", false, false, false, "", "CH_OFFSET_DONE=\"TRUE\">" },
        { " TAPVIEW_ID=\"65535 4 65535\"", false, false, false, "4,65535", "CH_OFFSET_DONE=\"TRUE\" TAPVIEW_ID=\"4\">" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto device = load (dspTestHost, c.attributes);
        ASSERT_NE (nullptr, device);
        EXPECT_FALSE (device->KareOptionsPending());
        EXPECT_EQ (c.web, device->KisWebOption());
        EXPECT_EQ (c.scheduler, device->KisScheduleOption());
        EXPECT_EQ (c.controller, device->KisControllerOption());
        EXPECT_EQ (juce::String (c.list), ids (device->KgetTapviewIDList()));

        const auto text = saved (*device);
        const auto startTag = text.upToFirstOccurrenceOf (">", true, false);
        EXPECT_TRUE (startTag.endsWith (c.written)) << startTag;

        auto again = KTest::KloadObject (text.trim(), project.get());
        auto* reread = dynamic_cast<KPembraDSPDevice*> (again.get());
        ASSERT_NE (nullptr, reread);
        EXPECT_EQ (text, saved (*reread));
    }
}

TEST_F (PembraDSPDeviceTest, ANewDeviceWaitsForTheProjectToChooseItsRoles)
{
    auto made = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (dspTestHost, project.get(), nullptr);
    ASSERT_NE (nullptr, made);
    EXPECT_TRUE (made->KareOptionsPending());
    EXPECT_FALSE (made->KisWebOption() || made->KisScheduleOption() || made->KisControllerOption());
    EXPECT_TRUE (made->KgetTapviewIDList().isEmpty());
}

// A role row is offered by the models that have the role and shows its state.
TEST_F (PembraDSPDeviceTest, RoleRowsFollowTheModel)
{
    struct Case
    {
        int objectID;
        const char* scheduler; // null: no row
        const char* controller;
    };
    const Case cases[] = {
        { dspTestHost, "Enable as Master", "Enable as Master" }, // the first device of the project takes both
        { dspTestHost, "Disable", "Disable" },
        { dspTestController, nullptr, "Disable" },
        { dspTestPlain, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto& device = place (c.objectID);
        KObjectPropertyList list;
        ASSERT_TRUE (device.KgetPropertyData (list, true, true));

        const auto& scheduler = list[KPembraDSPDevice::kSchedulerProperty];
        EXPECT_EQ (c.scheduler != nullptr, scheduler.set);
        if (c.scheduler != nullptr)
        {
            EXPECT_EQ (juce::String (c.scheduler), scheduler.value.toString());
            EXPECT_FALSE (scheduler.readOnly);
        }

        const auto& controller = list[KPembraDSPDevice::kControllerProperty];
        EXPECT_EQ (c.controller != nullptr, controller.set);
        if (c.controller != nullptr)
        {
            EXPECT_EQ (juce::String (c.controller), controller.value.toString());
        }
    }
}

// Taking a role another device holds asks first; Yes moves the role, No leaves both devices
// as they were. Either way at most one device holds the role.
TEST_F (PembraDSPDeviceTest, TakingAHeldRoleAsksAndMovesIt)
{
    struct Case
    {
        int property;
        const char* question;
        bool yes;
    };
    const Case cases[] = {
        { KPembraDSPDevice::kSchedulerProperty, dspTestSchedulerQuestion, true },
        { KPembraDSPDevice::kSchedulerProperty, dspTestSchedulerQuestion, false },
        { KPembraDSPDevice::kControllerProperty, dspTestControllerQuestion, true },
        { KPembraDSPDevice::kControllerProperty, dspTestControllerQuestion, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.property) + (c.yes ? " yes" : " no"));
        project->KremoveAllChildren();
        auto& first = place (dspTestHost);
        auto& second = place (dspTestHost);
        const auto held = [&] (KPembraDSPDevice& d)
        { return c.property == KPembraDSPDevice::kSchedulerProperty ? d.KisScheduleOption() : d.KisControllerOption(); };
        ASSERT_TRUE (held (first));
        ASSERT_FALSE (held (second));
        second.KsetModified (false);

        const auto asked = answerer.KgetRequests().size();
        answerer.KaddAnswer (c.yes ? 0 : 1);
        EXPECT_EQ (c.yes, second.KsetPropertyData (c.property, "Enable as Master"));

        ASSERT_EQ (asked + 1, answerer.KgetRequests().size());
        EXPECT_EQ (juce::String (c.question), answerer.KgetRequests().back().message);
        EXPECT_EQ (! c.yes, held (first));
        EXPECT_EQ (c.yes, held (second));
        EXPECT_EQ (c.yes, second.KisModified());
    }
}

// Switching a role off, setting the state a device already has, and a device outside a
// project: no question, and only the first changes anything.
TEST_F (PembraDSPDeviceTest, RoleChangesThatNeedNoQuestion)
{
    auto& host = place (dspTestHost);
    ASSERT_TRUE (host.KisScheduleOption());

    EXPECT_FALSE (host.KsetPropertyData (KPembraDSPDevice::kSchedulerProperty, "Enable as Master"));
    EXPECT_TRUE (host.KsetPropertyData (KPembraDSPDevice::kSchedulerProperty, "Disable"));
    EXPECT_FALSE (host.KisScheduleOption());
    EXPECT_FALSE (project->KisDeviceOptionUsed (0));

    // Without another holder the role is taken without asking.
    EXPECT_TRUE (host.KsetPropertyData (KPembraDSPDevice::kSchedulerProperty, "Enable as Master"));
    EXPECT_TRUE (host.KisScheduleOption());

    // Any text but the exact one switches off.
    EXPECT_TRUE (host.KsetPropertyData (KPembraDSPDevice::kControllerProperty, "enable as master"));
    EXPECT_FALSE (host.KisControllerOption());

    auto outside = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (dspTestHost, nullptr, nullptr);
    ASSERT_NE (nullptr, outside);
    EXPECT_FALSE (outside->KsetPropertyData (KPembraDSPDevice::kControllerProperty, "Enable as Master"));
    EXPECT_FALSE (outside->KisControllerOption());

    EXPECT_TRUE (answerer.KgetRequests().empty()) << questions().joinIntoString ("|");
}

// A site manager in the project runs the scheduler: the processor is refused it with a
// message, and nothing changes; the controller role stays free to move.
TEST_F (PembraDSPDeviceTest, ASiteManagerKeepsTheSchedulerFromProcessors)
{
    auto& host = place (dspTestHost);
    place<KCalvoriaSMDevice> (dspTestSiteMaster);
    ASSERT_FALSE (host.KisScheduleOption());

    EXPECT_FALSE (host.KsetPropertyData (KPembraDSPDevice::kSchedulerProperty, "Enable as Master"));
    EXPECT_FALSE (host.KisScheduleOption());
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ (juce::String (dspTestSiteManagerRefusal), answerer.KgetRequests().front().message);

    EXPECT_TRUE (host.KsetPropertyData (KPembraDSPDevice::kControllerProperty, "Disable"));
    EXPECT_FALSE (host.KisControllerOption());
}

// The driven devices are looked up among the project's devices in list order; an ID that
// names no device, or something that is no device, leaves an empty entry, so both lists keep
// the same length.
TEST_F (PembraDSPDeviceTest, TapviewDevicesResolveInListOrder)
{
    auto& host = place (dspTestHost);
    auto& panelA = place (dspTestPlain);
    auto& panelB = place (dspTestController);

    host.KsetTapviewIDList ({ panelB.KgetComponentID(), 4000, panelA.KgetComponentID(), KPembraDSPDevice::kEmbeddedTapviewID });
    host.KresolveTapviewDevices();

    const auto& resolved = host.KgetTapviewDevices();
    ASSERT_EQ (4, resolved.size());
    EXPECT_EQ (static_cast<KBaseDevice*> (&panelB), resolved[0]);
    EXPECT_EQ (nullptr, resolved[1]);
    EXPECT_EQ (static_cast<KBaseDevice*> (&panelA), resolved[2]);
    EXPECT_EQ (nullptr, resolved[3]); // no embedded control device

    // The project resolves every processor's list after reading its file.
    host.KsetTapviewIDList ({ panelA.KgetComponentID() });
    project->KresolveDeviceLinks();
    ASSERT_EQ (1, host.KgetTapviewDevices().size());
    EXPECT_EQ (static_cast<KBaseDevice*> (&panelA), host.KgetTapviewDevices()[0]);
}

// A clone takes the roles but not the source's Tapview list; a clone target of another
// class is refused with a log line.
TEST_F (PembraDSPDeviceTest, CloneTakesTheRolesButNotTheTapviewList)
{
    auto source = load (dspTestHost, " WEB_OPTION=\"TRUE\" SCHEDULE_OPTION=\"TRUE\" TAPVIEW_ID=\"12 7\"");
    ASSERT_NE (nullptr, source);

    auto target = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (dspTestHost, nullptr, nullptr);
    ASSERT_NE (nullptr, target);
    target->KsetTapviewIDList ({ KPembraDSPDevice::kEmbeddedTapviewID, 9 });
    source->KobjectClone (target.get(), true);

    EXPECT_TRUE (target->KisWebOption());
    EXPECT_TRUE (target->KisScheduleOption());
    EXPECT_FALSE (target->KisControllerOption());
    EXPECT_EQ (juce::String ("9"), ids (target->KgetTapviewIDList()));
    EXPECT_EQ (0u, target->KgetMappedDeviceID());

    auto other = KObjectFactory::KcreateObjectAs<KCalvoriaSMDevice> (dspTestSiteMaster, nullptr, nullptr);
    ASSERT_NE (nullptr, other);
    source->KobjectClone (other.get(), true);
    EXPECT_TRUE (log.Kcontains ("KPembraDSPDevice::KobjectClone: Invalid object type!")) << log.KgetText();
}

// The element keeps the roles, the driven devices and the CAN controller with its pages: what
// one save writes, a fresh device reads and writes again byte for byte, and a write that fails
// anywhere fails the save.
TEST_F (PembraDSPDeviceTest, DeviceWithRolesTapviewListAndCANControllerRoundTripsByteIdentical)
{
    auto& device = place (dspTestCAN);
    device.KsetName ("Main Processor");
    device.KsetWebOption (true);
    device.KsetTapviewIDList ({ 4, 9 });
    auto* controller = device.KgetCANController();
    ASSERT_NE (nullptr, controller);
    for (auto [name, bus] : { std::pair<const char*, int> { "Hall", 3 }, { "Foyer", 0 } })
    {
        auto page = KObjectFactory::KcreateObjectAs<KControlPanelCANContainer> (KCANControllerContainer::kCANPageObjectID, controller, nullptr);
        ASSERT_NE (nullptr, page);
        page->KsetName (name);
        page->KsetBusID ((juce::uint8) bus);
        controller->KaddChild (page.release());
    }

    auto reread = expectGoldenRoundTrip (device, "PembraDSPDevice.xml");
    ASSERT_NE (nullptr, reread);
    ASSERT_NE (nullptr, reread->KgetCANController());
    EXPECT_EQ (2, reread->KgetCANController()->KgetNumChildren());
}

// Only a model with CAN has a CAN controller: it is made with the device, read from the
// element (an unreadable one fails the load) and never written for another model.
TEST_F (PembraDSPDeviceTest, OnlyAModelWithCANKeepsACANController)
{
    EXPECT_NE (nullptr, place (dspTestCAN).KgetCANController());
    EXPECT_EQ (nullptr, place (dspTestHost).KgetCANController());

    const juce::String canElement = "<CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"Bus\"><CAN_PANEL DEF_ID=\"130024\" NAME=\"Hall\" BUS_ID=\"3\"/></CAN_CONTROLLER>";
    for (auto objectID : { dspTestCAN, dspTestHost })
    {
        SCOPED_TRACE (objectID);
        auto loaded = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"" + juce::String (objectID) + "\" NAME=\"Loaded\">" + canElement
                                              + "</PEMBRA_DSP_DEVICE>",
                                          project.get());
        auto* device = dynamic_cast<KPembraDSPDevice*> (loaded.get());
        ASSERT_NE (nullptr, device);
        auto* controller = device->KgetCANController();
        EXPECT_EQ (objectID == dspTestCAN, controller != nullptr);
        if (controller != nullptr)
        {
            EXPECT_EQ (1, controller->KgetNumChildren());
        }
        EXPECT_EQ (objectID == dspTestCAN, saved (*device).contains ("<CAN_PANEL"));
    }

    // A page of an unknown kind cannot be read: the device is not read either.
    KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"701009\" NAME=\"Broken\"><CAN_CONTROLLER DEF_ID=\"130025\">"
                        "<CAN_PANEL DEF_ID=\"4242\" NAME=\"Hall\"/></CAN_CONTROLLER></PEMBRA_DSP_DEVICE>",
                        project.get(), false);
}

// A clone of a model with CAN gets a CAN controller of its own holding copies of the pages.
TEST_F (PembraDSPDeviceTest, CloneCopiesTheCANControllerWithItsPages)
{
    auto source = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"701009\" NAME=\"Source\"><CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"Bus\">"
                                      "<CAN_PANEL DEF_ID=\"130024\" NAME=\"Hall\" BUS_ID=\"3\"/></CAN_CONTROLLER></PEMBRA_DSP_DEVICE>",
                                      project.get());
    auto* device = dynamic_cast<KPembraDSPDevice*> (source.get());
    ASSERT_NE (nullptr, device);

    auto target = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (dspTestCAN, nullptr, nullptr);
    ASSERT_NE (nullptr, target);
    ASSERT_NE (nullptr, target->KgetCANController());
    device->KobjectClone (target.get(), true);

    auto* copy = target->KgetCANController();
    ASSERT_NE (nullptr, copy);
    EXPECT_NE (device->KgetCANController(), copy);
    EXPECT_EQ (static_cast<KBaseObject*> (target.get()), copy->KgetParent());
    ASSERT_EQ (1, copy->KgetNumChildren());
    auto* page = dynamic_cast<KControlPanelCANContainer*> (copy->KgetChild (0));
    ASSERT_NE (nullptr, page);
    EXPECT_NE (device->KgetCANController()->KgetChild (0), copy->KgetChild (0));
    EXPECT_EQ (device->KgetCANController()->KgetChild (0)->KgetObjectID(), page->KgetObjectID());
}

// Every schematic of the device learns the limits of the model and its processor; a model
// without processor gives one core and no MIPS, and a negative figure limits to 0.
TEST_F (PembraDSPDeviceTest, DeviceLimitsReachEverySchematic)
{
    struct Case
    {
        int objectID;
        int dspType;
        juce::uint32 cores, mips, audio, network, lastMemory;
        const char* rates;
    };
    const Case cases[] = {
        { dspTestLimited, 1, 2, 900, 64, 32, 0, "0,1" },
        { dspTestHost, 0, 1, 0, 0, 0, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto& device = place (c.objectID);
        const juce::Array<KSchematicContainer*> schematics { &addSchematic (device), &addSchematic (device) };

        device.KapplyDeviceLimits();
        for (auto* schematic : schematics)
        {
            EXPECT_EQ (c.dspType, schematic->KgetDSPType());
            EXPECT_EQ (c.cores, schematic->KgetCoreCount());
            EXPECT_EQ (c.mips, schematic->KgetMaxMIPS());
            EXPECT_EQ (c.audio, schematic->KgetMaxAudioIO());
            EXPECT_EQ (c.network, schematic->KgetMaxNetworkIO());
            EXPECT_EQ (c.objectID == dspTestLimited ? 11u : 0u, schematic->KgetMaxMemory()[0]);
            EXPECT_EQ (c.lastMemory, schematic->KgetMaxMemory()[6]);
            juce::StringArray rates;
            for (auto rate : schematic->KgetSupportedSamplingRates())
                rates.add (juce::String (rate));
            EXPECT_EQ (juce::String (c.rates), rates.joinIntoString (","));
        }
    }
}

// The sample-rate mode is the first schematic's setting.
TEST_F (PembraDSPDeviceTest, SampleRateModeIsTheFirstSchematicsSetting)
{
    auto& device = place (dspTestLimited);
    EXPECT_EQ (0, device.KgetSampleRateMode());

    addSchematic (device).KsetSamplingRate (2);
    addSchematic (device).KsetSamplingRate (1);
    EXPECT_EQ (2, device.KgetSampleRateMode());
}

// A changed card reaches the first schematic as the card module of its slot: slot cards
// always, option cards in their network slots unless the design is fixed.
TEST_F (PembraDSPDeviceTest, ChangedCardsReachTheFirstSchematic)
{
    struct Case
    {
        const char* name;
        std::function<void (KPembraDSPDevice&)> change;
        int slot;
        int card;
        bool onFixedDesign;
    };
    const Case cases[] = {
        { "slot card", [] (KPembraDSPDevice& d) { d.KslotCardChanged (2, 65527, 8); }, 2, 65527, true },
        { "Dante card", [] (KPembraDSPDevice& d) { d.KdanteCardChanged (65525, 4); }, KPembraDSPDevice::kDanteSlot, 65525, false },
        { "network control card", [] (KPembraDSPDevice& d) { d.KnetworkControlCardChanged (65509, 4); }, KPembraDSPDevice::kNetworkControlSlot, 65509, false },
        { "network logic card", [] (KPembraDSPDevice& d) { d.KnetworkLogicCardChanged (65511, 4); }, KPembraDSPDevice::kNetworkLogicSlot, 65511, false },
    };

    const auto inputCardOfSlot = [] (KSchematicContainer& schematic, int slot)
    {
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i));
                card != nullptr && card->KgetSlot() == slot && card->KisInputCard())
                return card->KgetObjectID();
        return 0;
    };

    for (const auto& c : cases)
    {
        for (auto objectID : { dspTestLimited, dspTestFixed })
        {
            SCOPED_TRACE (juce::String (c.name) + " on " + juce::String (objectID));
            auto& device = place (objectID);
            c.change (device); // without a schematic nothing happens

            auto& first = addSchematic (device);
            auto& second = addSchematic (device);
            device.KapplyDeviceLimits();
            c.change (device);

            const bool placed = objectID == dspTestLimited || c.onFixedDesign;
            EXPECT_EQ (placed ? c.card : 0, inputCardOfSlot (first, c.slot));
            EXPECT_EQ (0, inputCardOfSlot (second, c.slot));
        }
    }
}

// A relabelled schematic point names the device point by side and number, or with by-type
// by its place among the device's points of its type; the device point takes the label.
TEST_F (PembraDSPDeviceTest, SchematicLabelsReachTheMatchingDevicePoint)
{
    struct Described : KIO
    {
        Described (int type, int behaviour, int number)
        {
            KsetPointType (type);
            KsetIOBehaviour (behaviour);
            KsetNumber (number);
        }
    };
    struct Case
    {
        int type, behaviour, number;
        bool byType;
        const char* labels; // inputs | outputs afterwards; null: refused
    };
    const Case cases[] = {
        { 4, K_IO_INPUT, 2, false, ",,New,|," },   // the third input, whatever its type
        { 4, K_IO_INPUT, 1, true, ",New,,|," },    // the second analog input
        { 5, K_IO_INPUT, 1, true, ",,,New|," },    // the second logic input
        { 4, K_IO_OUTPUT, 1, false, ",,,|,New" },
        { 4, K_IO_INPUT, 4, false, nullptr },      // beyond the inputs
        { 4, K_IO_INPUT, 2, true, nullptr },       // only two analog inputs
        { 4, K_IO_OUTPUT, 0, true, ",,,|New," },
        { 4, K_IO_INOUT, 0, false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + "/" + juce::String (c.behaviour) + "/" + juce::String (c.number) + (c.byType ? " by type" : ""));
        auto& device = place (dspTestSlots);
        ASSERT_TRUE (device.KsetSlotIOBoard (0, dspTestLogicIn));
        ASSERT_TRUE (device.KsetSlotIOBoard (1, dspTestAnalogIn));
        ASSERT_TRUE (device.KsetSlotIOBoard (2, dspTestAnalogOut));
        // The inputs are laid out by type: the two analog inputs, then the two logic inputs.
        ASSERT_EQ (4, device.KgetNumInputPoints());
        ASSERT_EQ (2, device.KgetNumOutputPoints());

        Described point (c.type, c.behaviour, c.number);
        EXPECT_EQ (c.labels != nullptr, device.KupdateDeviceIOPointLabel (nullptr, &point, nullptr, c.byType, "New"));

        juce::StringArray inputs, outputs;
        for (int i = 0; i < device.KgetNumInputPoints(); ++i)
            inputs.add (device.KgetInputPoint (i)->KgetPointLabel());
        for (int i = 0; i < device.KgetNumOutputPoints(); ++i)
            outputs.add (device.KgetOutputPoint (i)->KgetPointLabel());
        EXPECT_EQ (juce::String (c.labels != nullptr ? c.labels : ",,,|,"), inputs.joinIntoString (",") + "|" + outputs.joinIntoString (","));
    }
}

// The device's editors are schematic editors of its own schematics: the first one for the
// device, any one of them for a child; without a schematic, or for a schematic of another
// device, none is made and a line is logged.
TEST_F (PembraDSPDeviceTest, EditorsShowTheDevicesSchematics)
{
    struct EditorStandIn : KBaseObject
    {
        explicit EditorStandIn (void* shownObject) : shown (static_cast<KBaseObject*> (shownObject)) {}
        KBaseObject* shown;
    };
    KTest::KScopedConstructor editors ("KSchematicEditor", [] (void* extra) { return std::make_unique<EditorStandIn> (extra); });

    auto& device = place (dspTestLimited);
    int layout = -1;
    juce::OwnedArray<KBaseObject> made;
    EXPECT_FALSE (device.KcreateObjectEditor (nullptr, layout, made));
    EXPECT_TRUE (made.isEmpty());
    EXPECT_TRUE (log.Kcontains ("KPembraDSPDevice::KcreateObjectEditor: Not able to obtain schematic for device"));

    auto& first = addSchematic (device);
    auto& second = addSchematic (device);
    ASSERT_TRUE (device.KcreateObjectEditor (nullptr, layout, made));
    EXPECT_EQ (0, layout);
    ASSERT_EQ (1, made.size());
    EXPECT_EQ (static_cast<KBaseObject*> (&first), dynamic_cast<EditorStandIn*> (made[0])->shown);

    std::unique_ptr<KBaseObject> forChild (device.KcreateObjectEditorForChild (nullptr, &second));
    ASSERT_NE (nullptr, dynamic_cast<EditorStandIn*> (forChild.get()));
    EXPECT_EQ (static_cast<KBaseObject*> (&second), dynamic_cast<EditorStandIn*> (forChild.get())->shown);

    auto& other = place (dspTestLimited);
    auto& foreign = addSchematic (other);
    EXPECT_EQ (nullptr, device.KcreateObjectEditorForChild (nullptr, &foreign));
    EXPECT_TRUE (log.Kcontains ("KPembraDSPDevice->KcreateObjectEditorForChild: Child not found!"));
}

namespace
{
    constexpr int dspTestControlDevice = 701012;
    constexpr int dspTestButton = 112005;

    /** Control-page classes are not among the core's yet: the tests register the button. */
    struct DSPTestScopedButtonClass
    {
        KTest::KScopedConstructor button { "KControlButtonComponent", [] (void*) { return std::make_unique<KControlButtonComponent>(); } };
    };

    /** A processor read with an embedded control device of one empty page. */
    std::unique_ptr<KPembraDSPDevice> dspTestWithEmbeddedDevice (KProjectContainer& project, int objectID)
    {
        auto loaded = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"" + juce::String (objectID) + "\" COMP_ID=\"7\" NAME=\"Host\">"
                                          "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Control\">"
                                          "<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></PEMBRA_CONTROL_DEVICE></PEMBRA_DSP_DEVICE>",
                                          &project);
        auto* device = dynamic_cast<KPembraDSPDevice*> (loaded.get());
        if (device == nullptr)
            return nullptr;
        loaded.release();
        return std::unique_ptr<KPembraDSPDevice> (device);
    }

    /** The embedded device's first page. */
    KControlPanelContainer* dspTestEmbeddedPage (const KPembraDSPDevice& device)
    {
        auto* control = device.KgetEmbeddedControlDevice();
        return control != nullptr && control->KgetNumChildren() > 0 ? dynamic_cast<KControlPanelContainer*> (control->KgetChild (0))
                                                                    : nullptr;
    }

    /** A vendor-parameter button on the page with one control-logic parameter and one
        ordinary parameter, both addressed elsewhere. */
    KControlBaseComponent* dspTestAddButton (KControlPanelContainer& page)
    {
        auto button = KObjectFactory::KcreateObjectAs<KControlBaseComponent> (dspTestButton, &page, nullptr);
        if (button == nullptr)
            return nullptr;
        button->KsetParameterKind (KControlBaseComponent::kVendorParameter);
        for (int dspType : { KDSPKelvanParameterID::kDSPTypeTargetPath, 0 })
        {
            auto identifier = std::make_unique<KDSPKelvanParameterID>();
            identifier->KsetModuleDefinitionName ("GAIN___0");
            identifier->KsetDevicePermID (99);
            identifier->KsetDevicePhysicalID (0x1234);
            identifier->KsetDSPType (dspType);
            button->KappendDSPParameterID (std::move (identifier));
        }
        auto* made = button.get();
        page.KaddChild (button.release());
        return made;
    }
}

namespace
{
    struct DSPTestLoadingControlDevice : KPembraControlDevice
    {
        bool KloadXML (const juce::XmlElement& element) override
        {
            if (! KPembraControlDevice::KloadXML (element))
                return false;
            auto* page = KgetNumChildren() > 0 ? dynamic_cast<KControlPanelContainer*> (KgetChild (0)) : nullptr;
            return page == nullptr || dspTestAddButton (*page) != nullptr;
        }
    };
}

// Only control-logic parameters of vendor-parameter controls, on every page, take the
// device the control device is told to address.
TEST_F (PembraDSPDeviceTest, ControlDevicePagesTakeTheAddressedDevice)
{
    const DSPTestScopedButtonClass buttonClass;
    auto device = KObjectFactory::KcreateObjectAs<KPembraControlDevice> (dspTestControlDevice, nullptr, nullptr);
    ASSERT_NE (nullptr, device);
    juce::Array<KControlBaseComponent*> buttons;
    for (const char* name : { "Page 1", "Page 2" })
    {
        auto page = KObjectFactory::KcreateObjectAs<KControlPanelContainer> (130020, device.get(), nullptr);
        ASSERT_NE (nullptr, page);
        page->KsetName (name);
        buttons.add (dspTestAddButton (*page));
        device->KaddChild (page.release());
    }
    ASSERT_FALSE (buttons.contains (nullptr));
    buttons.getLast()->KsetParameterKind (KControlBaseComponent::k3rdPartyParameter);

    device->KsetPageParametersDevice (12, 0x0F000000C0A80001);

    ASSERT_NE (nullptr, buttons[0]);
    EXPECT_EQ (12, buttons[0]->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (0x0F000000C0A80001u, buttons[0]->KgetDSPParameterID (0)->KgetDevicePhysicalID());
    EXPECT_EQ (99, buttons[0]->KgetDSPParameterID (1)->KgetDevicePermID());   // not control logic
    EXPECT_EQ (99, buttons[1]->KgetDSPParameterID (0)->KgetDevicePermID());   // not a vendor control
    EXPECT_EQ (0x1234u, buttons[1]->KgetDSPParameterID (0)->KgetDevicePhysicalID());
}

// The first PEMBRA_CONTROL_DEVICE element becomes the embedded device, addressed to the
// processor with no physical device; later ones are ignored; one that cannot be read, or
// whose DEF_ID makes no control device, fails the load.
TEST_F (PembraDSPDeviceTest, EmbeddedControlDeviceIsReadOnceAndAddressedToTheProcessor)
{
    const DSPTestScopedButtonClass buttonClass;
    // Controls cannot be read from a page element yet: this control device adds one once
    // it has read its pages, before the processor addresses them.
    const KTest::KScopedConstructor loadingClass { "KPembraControlDevice",
                                                   [] (void*) { return std::make_unique<DSPTestLoadingControlDevice>(); } };

    auto processor = dspTestWithEmbeddedDevice (*project, dspTestHost);
    ASSERT_NE (nullptr, processor);
    auto* rereadPage = dspTestEmbeddedPage (*processor);
    ASSERT_NE (nullptr, rereadPage);
    auto* rereadButton = dynamic_cast<KControlBaseComponent*> (rereadPage->KgetChild (0));
    ASSERT_NE (nullptr, rereadButton);
    EXPECT_EQ (7, processor->KgetDeviceComponentID());
    EXPECT_EQ (7, rereadButton->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (0u, rereadButton->KgetDSPParameterID (0)->KgetDevicePhysicalID());
    EXPECT_EQ (0x1234u, rereadButton->KgetDSPParameterID (1)->KgetDevicePhysicalID());

    // An embedded device puts its entry first in the Tapview list, which resolves to it.
    EXPECT_EQ (juce::String ("65535"), ids (processor->KgetTapviewIDList()));
    processor->KresolveTapviewDevices();
    ASSERT_EQ (1, processor->KgetTapviewDevices().size());
    EXPECT_EQ (dynamic_cast<KBaseDevice*> (processor->KgetEmbeddedControlDevice()), processor->KgetTapviewDevices()[0]);
    EXPECT_NE (nullptr, processor->KgetTapviewDevices()[0]);

    // Deleting the embedded device leaves no resolved entry pointing at it.
    processor->KdeleteEmbeddedControlDevice();
    EXPECT_EQ (nullptr, processor->KgetEmbeddedControlDevice());
    ASSERT_EQ (1, processor->KgetTapviewDevices().size());
    EXPECT_EQ (nullptr, processor->KgetTapviewDevices()[0]);
    processor->KdeleteEmbeddedControlDevice(); // nothing left to delete

    auto twice = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"700700\" NAME=\"Host\">"
                                     "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"First\"/>"
                                     "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Second\"/></PEMBRA_DSP_DEVICE>",
                                     project.get());
    auto* first = dynamic_cast<KPembraDSPDevice*> (twice.get());
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, first->KgetEmbeddedControlDevice());
    const auto written = saved (*first);
    EXPECT_EQ (1, written.length() - written.replace ("<PEMBRA_CONTROL_DEVICE", "<PEMBRA_CONTROL_DEVIC").length());
    EXPECT_TRUE (saved (*first).contains ("NAME=\"First\""));
    EXPECT_FALSE (saved (*first).contains ("NAME=\"Second\""));

    for (const char* broken : { "<PEMBRA_CONTROL_DEVICE NAME=\"No class\"/>",
                                "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701001\" NAME=\"A processor\"/>",
                                "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\"><PEMBRA_PANEL DEF_ID=\"4242\"/></PEMBRA_CONTROL_DEVICE>" })
    {
        SCOPED_TRACE (broken);
        KTest::KloadObject (juce::String ("<PEMBRA_DSP_DEVICE DEF_ID=\"700700\" NAME=\"Host\">") + broken + "</PEMBRA_DSP_DEVICE>",
                            project.get(), false);
    }
}

// Marking the processor and its children reaches the embedded device too.
TEST_F (PembraDSPDeviceTest, ModifiedFlagReachesTheEmbeddedControlDevice)
{
    auto device = dspTestWithEmbeddedDevice (*project, dspTestHost);
    ASSERT_NE (nullptr, device);
    auto* embedded = device->KgetEmbeddedControlDevice();
    ASSERT_NE (nullptr, embedded);

    for (bool flag : { true, false })
    {
        SCOPED_TRACE (flag);
        device->KsetModifiedWithChildren (flag);
        EXPECT_EQ (flag, embedded->KisModified());
    }
}

// A clone gets its own copy of the embedded device with its pages, addressed to the clone.
TEST_F (PembraDSPDeviceTest, CloneCopiesTheEmbeddedControlDeviceAddressedToTheClone)
{
    const DSPTestScopedButtonClass buttonClass;
    auto source = dspTestWithEmbeddedDevice (*project, dspTestHost);
    ASSERT_NE (nullptr, source);
    ASSERT_NE (nullptr, dspTestEmbeddedPage (*source));
    ASSERT_NE (nullptr, dspTestAddButton (*dspTestEmbeddedPage (*source)));

    auto& target = place (dspTestHost);
    ASSERT_NE (source->KgetDeviceComponentID(), target.KgetDeviceComponentID());
    source->KobjectClone (&target, true);

    auto* copy = target.KgetEmbeddedControlDevice();
    ASSERT_NE (nullptr, copy);
    EXPECT_NE (source->KgetEmbeddedControlDevice(), copy);
    EXPECT_EQ (static_cast<KBaseObject*> (&target), copy->KgetParent());
    auto* page = dspTestEmbeddedPage (target);
    ASSERT_NE (nullptr, page);
    EXPECT_NE (dspTestEmbeddedPage (*source), page);
    auto* button = dynamic_cast<KControlBaseComponent*> (page->KgetChild (0));
    ASSERT_NE (nullptr, button);
    EXPECT_EQ (target.KgetDeviceComponentID(), button->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (0u, button->KgetDSPParameterID (0)->KgetDevicePhysicalID());
    // The source's pages keep their addresses.
    EXPECT_EQ (99, dynamic_cast<KControlBaseComponent*> (dspTestEmbeddedPage (*source)->KgetChild (0))
                       ->KgetDSPParameterID (0)->KgetDevicePermID());
    EXPECT_EQ (juce::String ("65535"), ids (target.KgetTapviewIDList()));
}

// The whole element: roles, driven devices, the embedded control device with its page and the
// CAN controller with its page, in that order after the points. What a read writes, a fresh
// read writes again byte for byte; the embedded device's entry leads the Tapview list but is
// not written; a write that fails anywhere fails the save.
TEST_F (PembraDSPDeviceTest, DeviceWithEmbeddedControlDeviceRoundTripsByteIdentical)
{
    auto first = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"701009\" COMP_ID=\"3\" NAME=\"Main Processor\" WEB_OPTION=\"TRUE\""
                                     " SCHEDULE_OPTION=\"TRUE\" CONTROLLER_OPTION=\"TRUE\" TAPVIEW_ID=\"4\t9\">"
                                     "<CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"Bus\"><CAN_PANEL DEF_ID=\"130024\" NAME=\"Hall\" BUS_ID=\"3\"/></CAN_CONTROLLER>"
                                     "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Processor Control\">"
                                     "<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></PEMBRA_CONTROL_DEVICE></PEMBRA_DSP_DEVICE>",
                                     project.get());
    auto* device = dynamic_cast<KPembraDSPDevice*> (first.get());
    ASSERT_NE (nullptr, device);
    EXPECT_EQ (juce::String ("65535,4,9"), ids (device->KgetTapviewIDList()));

    auto reread = expectGoldenRoundTrip (*device, "PembraDSPDeviceEmbedded.xml");
    ASSERT_NE (nullptr, reread);
    EXPECT_NE (nullptr, reread->KgetEmbeddedControlDevice());
    EXPECT_EQ (juce::String ("65535,4,9"), ids (reread->KgetTapviewIDList()));
}

// Each role the model offers and the device holds gets a grey box with its text, centred
// across the device above its bottom edge: the controller's first, the next 17 units higher.
TEST_F (PembraDSPDeviceTest, DrawingShowsTheHeldRolesInBoxes)
{
    struct Case
    {
        int model;
        bool controller, scheduler;
        std::vector<std::pair<const char*, int>> boxes; // text and top edge
    };
    const Case cases[] = {
        { dspTestHost, true, true, { { "Project Controller", 369 }, { "Project Scheduler", 386 } } },
        { dspTestHost, false, true, { { "Project Scheduler", 369 } } },
        { dspTestHost, true, false, { { "Project Controller", 369 } } },
        { dspTestController, true, true, { { "Project Controller", 369 } } }, // no scheduler on this model
        { dspTestPlain, true, true, {} },
        { dspTestHost, false, false, {} },
    };

    const auto encoded = [] (const char* text)
    {
        juce::String result;
        for (auto character : juce::String (text))
            result << "\\U+" << juce::String::toHexString ((int) character).paddedLeft ('0', 4).toUpperCase();
        return result;
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (juce::String (test.model) + (test.controller ? " controller" : "") + (test.scheduler ? " scheduler" : ""));
        auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (test.model, nullptr, nullptr);
        ASSERT_NE (nullptr, device);
        device->KsetComponentSizeAndPosition (30, 40, 250, 120);
        device->KsetControllerOption (test.controller);
        device->KsetScheduleOption (test.scheduler);

        juce::MemoryOutputStream out;
        juce::Point<int> origin (10, 500);
        int handles = 100;
        EXPECT_TRUE (device->KexportDXF (out, origin, { 0, 0 }, handles));
        KDXFExportContext::KgetInstance().Kreset();

        std::vector<KTest::KDXFEntity> boxes, texts;
        for (const auto& entity : KTest::KreadDXFEntities (out.toString()))
        {
            if (entity.name == "LWPOLYLINE" && entity.KgetValue ("420") == juce::String (0x808080))
                boxes.push_back (entity);
            if (entity.name == "MTEXT" && entity.KgetValue ("420") == juce::String (0x0A0A0A))
                texts.push_back (entity);
        }
        ASSERT_EQ (test.boxes.size(), boxes.size());
        ASSERT_EQ (test.boxes.size(), texts.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ (juce::StringArray ({ "120", "210", "210", "120" }), boxes[i].KgetValues ("10"));
            const auto top = test.boxes[i].second;
            juce::StringArray edges;
            for (int y : { top, top, top - 15, top - 15 })
                edges.add (juce::String (y));
            EXPECT_EQ (edges, boxes[i].KgetValues ("20"));
            EXPECT_EQ (encoded (test.boxes[i].first), texts[i].KgetValue ("1"));
            EXPECT_EQ ("5", texts[i].KgetValue ("71"));
        }
    }
}

// Reading a device counts and names the 3rd-party control entries of all its schematics
// again, whatever the device held before.
TEST_F (PembraDSPDeviceTest, LoadingRecountsTheThirdPartyControlsOfEverySchematic)
{
    auto& device = place (dspTestLimited);
    const juce::Array<KSchematicContainer*> schematics { &addSchematic (device), &addSchematic (device) };
    device.KapplyDeviceLimits();
    KUniqueName names;
    int count = 0;
    const struct { int schematic; juce::int64 key; const char* name; } entries[] = {
        { 0, 1 << 24, "Front gain" }, { 0, 2 << 24, "Front mute" }, { 1, 1 << 24, "Rear gain" },
    };
    for (auto* schematic : schematics)
        ASSERT_TRUE (schematic->KreplaceCardModuleToSchematic (65527, 1, 2));
    for (const auto& entry : entries)
    {
        auto* schematic = schematics[entry.schematic];
        auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic->KgetChild (0));
        ASSERT_NE (nullptr, card);
        ASSERT_TRUE (schematic->KaddThirdPartyControl (entry.key, card->KgetComponentID(), entry.name, names, count));
    }
    EXPECT_EQ (0, device.KgetThirdPartyControlCount()); // added past the device: not counted until read

    auto loaded = KTest::KloadObject (saved (device).trim(), project.get());
    auto* reread = dynamic_cast<KPembraDSPDevice*> (loaded.get());
    ASSERT_NE (nullptr, reread);
    EXPECT_EQ (3, reread->KgetThirdPartyControlCount());
    for (const auto& entry : entries)
        EXPECT_FALSE (reread->KisThirdPartyControlNameFree (entry.name)) << entry.name;
    EXPECT_TRUE (reread->KisThirdPartyControlNameFree ("Side gain"));

    // The counter of a caller is added to, not reset.
    int counter = 5;
    reread->KcountThirdPartyControls (counter);
    EXPECT_EQ (8, counter);
}

// The four device requests climb with the device's own component ID in place of the one the
// caller gave; without a parent they get the defaults.
TEST_F (PembraDSPDeviceTest, DeviceRequestsClimbWithTheDevicesComponentID)
{
    KDeviceTest::DeviceRequestRecorder recorder;
    auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (dspTestPlain, &recorder, nullptr);
    ASSERT_NE (nullptr, device);
    device->KsetComponentID (42);

    EXPECT_TRUE (device->KisDeviceNameFree (0, "Gain"));
    EXPECT_EQ (nullptr, device->KgetDeviceData (7));
    EXPECT_TRUE (device->KaddDeviceThirdPartyControl (5, 0, 12, "Mute"));
    EXPECT_TRUE (device->KremoveDeviceThirdPartyControl (-1, 0, 12));
    EXPECT_EQ (juce::StringArray ({ "free 42 Gain", "data 42", "add 5 42 12 Mute", "remove -1 42 12" }), recorder.requests);

    device->KsetParent (nullptr);
    EXPECT_FALSE (device->KisDeviceNameFree (0, "Gain"));
    EXPECT_EQ (nullptr, device->KgetDeviceData (0));
    EXPECT_FALSE (device->KaddDeviceThirdPartyControl (5, 0, 12, "Mute"));
    EXPECT_FALSE (device->KremoveDeviceThirdPartyControl (-1, 0, 12));
    EXPECT_EQ (4, recorder.requests.size());
}

namespace
{
    /** The slots of a schematic's card modules as "slot:points", in child order, each slot
        once (a network card's output module follows its input module). */
    juce::String pembraDSPCardSlots (KSchematicContainer& schematic)
    {
        juce::StringArray cards;
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)))
                cards.addIfNotAlreadyThere (juce::String (card->KgetSlot()) + ":" + juce::String (card->KgetPointsPerCard()));
        return cards.joinIntoString (" ");
    }
}

// A placed device gets its model's compiled-in design with the model's limits and, as the
// model allows, its Dante, network-control, network-logic and preset-trigger cards.
TEST_F (PembraDSPDeviceTest, ANewDeviceGetsItsModelsDesignWithItsCards)
{
    struct Case
    {
        int objectID;
        const char* cards; // the design's own: analog inputs and outputs in slots 1 and 2, GPIO in 3 and 4
    };
    const Case cases[] = {
        { dspTestDesign, "1:8 2:8 3:4 4:4 31:16 33:1 34:1 32:8" },
        { dspTestDesignFixed, "1:8 2:8 3:4 4:4" },              // fixed: neither network cards nor the trigger card
        { dspTestDanteOption, "1:8 2:8 3:4 4:4 33:1 34:1 32:8" }, // the user fits the Dante card
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto& device = place (c.objectID);
        device.KsetPropertyData (KCardConnectivityComponent::kDanteCountProperty, 40);

        auto* schematic = dynamic_cast<KSchematicContainer*> (device.KcreateDefaultChild());
        ASSERT_NE (nullptr, schematic);
        EXPECT_EQ (1, device.KgetNumChildren());
        EXPECT_TRUE (device.KisChild (schematic));
        EXPECT_EQ ("T2", schematic->KgetName());
        EXPECT_EQ (900u, schematic->KgetMaxMIPS()); // the model's limits reached it
        EXPECT_EQ (juce::String (c.cards), pembraDSPCardSlots (*schematic));
        if (c.objectID != dspTestDanteOption)
        {
            EXPECT_EQ (16, device.KgetDantePointCount()); // kept within the Dante board, fixed or not
        }
    }
    EXPECT_FALSE (log.Kcontains ("KcreateDefaultChild"));
    EXPECT_FALSE (log.Kcontains ("KSchematicContainer"));
}

// The Dante card is the model's default for the first schematic's setting, the first one for
// a setting that is no rate; the device's Dante point count is kept within that board.
TEST_F (PembraDSPDeviceTest, DefaultDanteCardFollowsTheSchematicSettingAndBoundsTheCount)
{
    struct Case
    {
        int existingSetting; // -1: the design is the first schematic
        int count;
        int keptCount;
    };
    const Case cases[] = {
        { -1, 40, 16 }, { -1, 1, 2 }, { -1, 9, 9 }, // CARD_DN_48: 2 to 16
        { 1, 40, 8 },  { 1, 1, 4 },                 // CARD_DN_96: 4 to 8
        { 5, 1, 2 },                                // no such rate: the first card
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.existingSetting) + " " + juce::String (c.count));
        auto& device = place (dspTestDesign);
        if (c.existingSetting >= 0)
            addSchematic (device).KsetSamplingRate (c.existingSetting);
        device.KsetPropertyData (KCardConnectivityComponent::kDanteCountProperty, c.count);

        auto* schematic = dynamic_cast<KSchematicContainer*> (device.KcreateDefaultChild());
        ASSERT_NE (nullptr, schematic);
        EXPECT_EQ (c.keptCount, device.KgetDantePointCount());
        EXPECT_TRUE (pembraDSPCardSlots (*schematic).contains (" 31:" + juce::String (c.keptCount) + " "));
    }
}

// Without a model, without CHILD or with a CHILD that is not compiled in the device stays
// without a schematic.
TEST_F (PembraDSPDeviceTest, NoDesignLeavesTheDeviceWithoutSchematic)
{
    KPembraDSPDevice bare;
    for (auto* device : { &bare, &place (dspTestPlain), &place (dspTestNoDesign) })
    {
        EXPECT_EQ (nullptr, device->KcreateDefaultChild());
        EXPECT_EQ (0, device->KgetNumChildren());
    }
    int failures = 0;
    for (const auto& line : log.KgetMessages())
        failures += line == "KPembraDSPDevice::KcreateDefaultChild: Error creating child schematic" ? 1 : 0;
    EXPECT_EQ (3, failures);
}

// A relabelled device point gives its label to the point of the first schematic's card
// modules that stands for it: its place among the device's points of its type and side.
TEST_F (PembraDSPDeviceTest, DeviceLabelsReachTheMatchingCardModulePoint)
{
    struct Case
    {
        bool output;
        int index;          // among the device's inputs or outputs
        const char* labels; // analog inputs | logic inputs | analog outputs of the card modules
    };
    const Case cases[] = {
        { false, 0, "New,|,|," },
        { false, 1, ",New|,|," },
        { false, 3, ",|,New|," }, // the second logic input
        { true, 1, ",|,|,New" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.output ? "output " : "input ") + juce::String (c.index));
        auto& device = place (dspTestSlots);
        ASSERT_TRUE (device.KsetSlotIOBoard (0, dspTestLogicIn));
        ASSERT_TRUE (device.KsetSlotIOBoard (1, dspTestAnalogIn));
        ASSERT_TRUE (device.KsetSlotIOBoard (2, dspTestAnalogOut));
        auto& schematic = addSchematic (device);
        schematic.KsetDSPDeviceType (1, 1);
        ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (65523, 1, 2));
        ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (65527, 2, 2));
        ASSERT_TRUE (schematic.KreplaceCardModuleToSchematic (65526, 3, 2));
        addSchematic (device); // only the first schematic follows

        auto* point = c.output ? device.KgetOutputPoint (c.index) : device.KgetInputPoint (c.index);
        ASSERT_NE (nullptr, point);
        EXPECT_TRUE (device.KupdateModuleIOPointLabel (nullptr, point, nullptr, "New"));

        juce::StringArray sides;
        for (int slot : { 2, 1, 3 })
        {
            juce::StringArray labels;
            for (int i = 0; i < schematic.KgetNumChildren(); ++i)
                if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)); card != nullptr && card->KgetSlot() == slot)
                    for (int p = 0; p < 2; ++p)
                        labels.add ((card->KisInputCard() ? card->KgetOutputPoint (p) : card->KgetInputPoint (p))->KgetPointLabel());
            sides.add (labels.joinIntoString (","));
        }
        EXPECT_EQ (juce::String (c.labels), sides.joinIntoString ("|"));
    }

    // A point of no device, and a device without schematic: nothing to follow.
    auto& bare = place (dspTestSlots);
    ASSERT_TRUE (bare.KsetSlotIOBoard (1, dspTestAnalogIn));
    KIO foreign;
    EXPECT_TRUE (bare.KupdateModuleIOPointLabel (nullptr, &foreign, nullptr, "New"));
    EXPECT_TRUE (bare.KupdateModuleIOPointLabel (nullptr, bare.KgetInputPoint (0), nullptr, "New"));
}

// Laying the points out again from the cards gives every schematic the model's limits again.
TEST_F (PembraDSPDeviceTest, RebuiltCardsReapplyTheDeviceLimits)
{
    auto& device = place (dspTestLimited);
    auto& schematic = addSchematic (device);
    schematic.KsetDSPDeviceType (0, 1);
    schematic.KsetDSPResourceLimits (0, {}, 0, 0, {});

    ASSERT_TRUE (device.KreConstructIOPointsFromDefinition());
    EXPECT_EQ (1, schematic.KgetDSPType());
    EXPECT_EQ (2u, schematic.KgetCoreCount());
    EXPECT_EQ (900u, schematic.KgetMaxMIPS());
}
