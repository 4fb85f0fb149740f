#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/tests/KProjectWorkspace.h"
#include "app/tests/KSiteUnitsConsole.h"
#include "devices/KBaseDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "model/KNamedComponent.h"
#include "project/KProjectContainer.h"
#include "proxies/KDSPProxy.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The sample site loaded onto the second family's units as a user does it: the console started
// beside the small site of simulated units, the units logged into from their tiles, the site
// opened, its processor and touch panel each mapped to a unit from the popup of the device in
// the project, Load Design, a fader of the processor's schematic moved online, and the site
// saved and opened again.
namespace
{
    using KTest::KSiteUnitsConsole;

    class SampleSiteOnTheUnits : public KSiteUnitsConsole
    {
    protected:
        static constexpr int kMapPhysicalDeviceText = 246;
        static constexpr int kCreatePresetText = 299;
        static constexpr int kCopyToPresetText = 311;
        static constexpr int kLoginRequiredMessage = 229;

        // What the wire carries (extended data and CPU commands).
        static constexpr int kPanelConfigLoad = 0x8200;
        static constexpr int kNameChange = 0x000B;
        static constexpr int kRemoteReset = 0x0001;

        juce::File siteFile() const { return folder.KgetFolder().getChildFile ("Sample Site.pjxml"); }
        KProjectEditorPanel& projectPanel() const { return *console().kgetProjectEditorPanel(); }

        /** The sample site in the user's folder, the console started beside the units, its
            window 1600 by 1000. */
        void startWithTheSiteFile()
        {
            ASSERT_TRUE (KTest::KgetSampleSiteFile().copyFileTo (siteFile()));
            ASSERT_TRUE (startSite()) << log.KgetText();
            window->setBounds (0, 0, 1600, 1000);
        }

        /** Opens the site's file as File > Open does. */
        void openSite()
        {
            answerer.emplace();
            answerer->KaddAnswer (0, siteFile().getFullPathName());
            ASSERT_TRUE (console().kopenProject()) << askedSoFar();
            ASSERT_NE (nullptr, console().kgetProject());
            answerer.emplace();
        }

        /** The project's device of that name, or null. */
        KBaseDevice* projectDevice (const juce::String& name) const
        {
            auto* project = console().kgetProject();
            for (int i = 0; project != nullptr && i < project->KgetNumChildren(); ++i)
                if (auto* named = dynamic_cast<KNamedComponent*> (project->KgetChild (i)); named != nullptr && named->KgetName() == name)
                    return dynamic_cast<KBaseDevice*> (named);
            return nullptr;
        }

        juce::Component* viewOf (KBaseDevice& device) const
        {
            return KWorkspaceTest::KviewOf (*projectPanel().KgetEditor(), dynamic_cast<KBaseObject*> (&device));
        }

        /** Maps the project device to the unit from the popup of its view in the project, as a
            user does: "Map Physical Device ...", then the unit's entry, its name and MAC. */
        void mapFromPopup (KBaseDevice& device, const KUnit& unit)
        {
            auto* view = viewOf (device);
            ASSERT_NE (nullptr, view);
            ASSERT_TRUE (view->isShowing());
            ASSERT_TRUE (KTest::KopenMenuWith ([view] {
                KTest::Kclick (*view, { view->getWidth() / 2, view->getHeight() / 2 }, juce::ModifierKeys::rightButtonModifier);
            }));
            // A submenu opens of itself when the popup opens with its item under the pointer:
            // this one, or another, by where the window stands.
            // Pointing at the mapping item opens its submenu in place of another; the one that
            // opened of itself may be this one, late.
            const auto entry = unit.name + " <" + macOf (unit) + ">";
            if (! KTest::KgetOpenMenuItemTexts().contains (entry))
                KTest::KchooseMenuItem (KUtility::KgetLocalizedText (kMapPhysicalDeviceText));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&entry] { return KTest::KgetOpenMenuItemTexts().contains (entry); }, kSiteWaitMs))
                << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
            ASSERT_TRUE (KTest::KchooseMenuItem (entry)) << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return device.KgetMappedDeviceID() == unit.id && device.KisMapped(); }, kSiteWaitMs));
        }

        static juce::String macOf (const KUnit& unit)
        {
            juce::uint8 bytes[6];
            for (int b = 0; b < 6; ++b)
                bytes[b] = (juce::uint8) (unit.id >> (40 - 8 * b));
            return KUtility::KconvertMACBytesToText (bytes);
        }

        juce::String askedSoFar() const
        {
            juce::StringArray asked;
            for (const auto& request : answerer->KgetRequests())
                asked.add (request.title + ": " + request.message);
            return asked.joinIntoString ("\n");
        }

        /** Load Design: the mode button (saving the changes to the site's file when asked),
            the load dialog's Ok; true once the project is online with its units loaded. */
        void loadDesign (const juce::String& dialogSnapshot)
        {
            answerer.emplace();
            answerer->KaddAnswer (0); // save the changes
            ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KclickModeButton (projectPanel()));
            auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs)) << askedSoFar();
            KTest::KwriteSnapshot (*dialog, dialogSnapshot);
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return projectPanel().KgetOnlineSwitch().KisOnlineReady(); }, kSiteWaitMs))
                << askedSoFar() << "\n" << log.KgetText();
        }

        /** Chooses the item of the menu bar's View menu. */
        void chooseView (const juce::String& item)
        {
            auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
            ASSERT_TRUE (KTest::KopenBarMenu (bar, "View"));
            ASSERT_TRUE (KTest::KchooseMenuItem (item)) << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
            KTest::KdeliverMessages();
        }

        /** Go Back to Design Mode, the run-time values discarded. */
        void backToDesign()
        {
            answerer.emplace();
            answerer->KaddAnswer (1);
            ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KclickModeButton (projectPanel()));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! projectPanel().KisOnline(); }, kSiteWaitMs)) << askedSoFar();
        }

        /** Creates a project preset from the device's values with its popup, as a user does:
            "Copy Device Values to Preset ...", "Create New Preset ...", and Ok on the dialog
            that offers the first free number and its name. */
        void createPresetFrom (KBaseDevice& device)
        {
            auto* view = viewOf (device);
            ASSERT_NE (nullptr, view);
            ASSERT_TRUE (KTest::KopenMenuWith ([view] {
                KTest::Kclick (*view, { view->getWidth() / 2, view->getHeight() / 2 }, juce::ModifierKeys::rightButtonModifier);
            }));
            // As with the mapping: the submenu may have opened of itself under the pointer.
            const auto create = KUtility::KgetLocalizedText (kCreatePresetText);
            if (! KTest::KgetOpenMenuItemTexts().contains (create))
                KTest::KchooseMenuItem (KUtility::KgetLocalizedText (kCopyToPresetText));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&create] { return KTest::KgetOpenMenuItemTexts().contains (create); }, kSiteWaitMs))
                << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
            ASSERT_TRUE (KTest::KchooseMenuItem (create)) << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
            auto* dialog = KConsoleNewPresetDialog::KgetInstance();
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs));
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }, kSiteWaitMs));
        }

        /** The address by which the unit knows the parameter (the module name left out). */
        static Binary::Address unitAddressOf (KDSPKelvanParameterID& parameter)
        {
            Binary::Address address {};
            address[8] = parameter.KgetModuleType();
            address[9] = (juce::uint8) (parameter.KgetModuleID() >> 8);
            address[10] = (juce::uint8) parameter.KgetModuleID();
            address[11] = parameter.KgetChannel();
            address[12] = parameter.KgetAux();
            address[13] = parameter.KgetParameterNumber();
            return address;
        }

        KTest::KTemporaryFolder folder;
    };
}

// The site's processor, mapped from its popup to the unit of its model and given a preset of
// its values, is not loaded while its unit is locked. Logged in, it loads: the unit holds the
// compiled netlist, schematic and preset and runs the netlist; online, a fader of one of its
// modules moved with the mouse sets the parameter on the unit; the mapping is kept when the
// site is saved and opened again.
TEST_F (SampleSiteOnTheUnits, TheHallProcessorMappedFromItsPopupLoadsItsDesignAndFollowsAFader)
{
    ASSERT_NO_FATAL_FAILURE (startWithTheSiteFile());
    const auto& unit = unitOf ("CALVORIA-0202");
    auto& simulator = binaryUnitOf ("CALVORIA-0202");
    ASSERT_TRUE (simulator.KgetRunningNetlist().empty());

    ASSERT_NO_FATAL_FAILURE (openSite());
    auto* hall = projectDevice ("Hall Processor");
    ASSERT_NE (nullptr, hall);
    EXPECT_FALSE (hall->KisMapped());
    KTest::KwriteSnapshot (*window, "sample-site-unmapped");

    ASSERT_NO_FATAL_FAILURE (mapFromPopup (*hall, unit));
    ASSERT_NO_FATAL_FAILURE (createPresetFrom (*hall));
    KTest::KwriteSnapshot (*window, "sample-site-hall-mapped");

    // The unit is locked: the load is refused until the user has logged in, from its tile.
    answerer.emplace();
    answerer->KaddAnswer (0); // save the changes
    ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KclickModeButton (projectPanel()));
    const auto locked = "\"" + unit.name + KUtility::KgetLocalizedMessageText (kLoginRequiredMessage);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return askedSoFar().contains (locked); }, kSiteWaitMs)) << askedSoFar();
    EXPECT_FALSE (projectPanel().KisOnline());
    EXPECT_TRUE (simulator.KgetImage (0x16).empty());
    ASSERT_NO_FATAL_FAILURE (chooseView ("Network View"));
    ASSERT_TRUE (loginFromTile (unit, simulator.KgetIdentity().password));
    ASSERT_NO_FATAL_FAILURE (chooseView ("Project View"));

    ASSERT_NO_FATAL_FAILURE (loadDesign ("sample-site-load-dialog"));
    KTest::KwriteSnapshot (*window, "sample-site-online");

    // The unit holds the design and the preset, and runs the netlist it was given.
    const auto netlist = simulator.KgetImage (0x16);
    ASSERT_FALSE (netlist.empty()) << "no netlist was loaded";
    EXPECT_FALSE (simulator.KgetImage (0x1E).empty()) << "no schematic was loaded";
    EXPECT_EQ (netlist, simulator.KgetRunningNetlist());
    const auto held = simulator.KgetQueries();
    EXPECT_FALSE (held.netlist.hash.empty());
    EXPECT_EQ (simulator.KgetImage (0x1E).size(), held.schematic.size);
    EXPECT_FALSE (simulator.KgetImage (0x2E, 0).empty()) << "no preset was loaded";
    EXPECT_EQ (0, held.presets[0].state);
    EXPECT_EQ ("Preset 1", held.presets[0].name);
    ASSERT_EQ (70u, held.presetMask.size());
    for (size_t n = 0; n < held.presetMask.size(); ++n)
        EXPECT_EQ (n == 0 ? 0 : 0xFF, held.presetMask[n]) << "preset " << n;
    EXPECT_EQ ("Hall Processor", held.name) << "the unit takes the name of the device it stands for";

    // Online, a fader of one of the processor's modules, dragged with the mouse, reaches the unit.
    auto* schematicPanel = KWorkspaceTest::KopenDevicePanel (projectPanel(), *hall);
    ASSERT_NE (nullptr, schematicPanel);
    ASSERT_NE (nullptr, KWorkspaceTest::KschematicIn (*schematicPanel));
    auto* fader = KWorkspaceTest::KopenModuleFader (*schematicPanel, *KWorkspaceTest::KschematicIn (*schematicPanel));
    ASSERT_NE (nullptr, fader) << "a module panel with a fader";
    auto* control = fader->KgetControl();
    auto& parameter = *dynamic_cast<KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([control] { return control->KisEnabled(); }, kSiteWaitMs))
        << "the fader is live once the unit's current values came";
    const auto address = unitAddressOf (parameter);
    const auto writes = simulator.KgetDSPWriteCount();
    const int before = control->KgetRawValue();
    KWorkspaceTest::KdragFaderBy (*fader, 40);
    ASSERT_NE (before, control->KgetRawValue());
    auto* proxy = control->KgetDSPProxies().getFirst();
    ASSERT_NE (nullptr, proxy);
    const auto sent = [proxy] { return (juce::uint32) (int) proxy->KgetCachedValueData(); };
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return simulator.KgetDSPWriteCount() > writes && simulator.KgetDSPValue (address) == sent(); },
                                            kSiteWaitMs))
        << "the unit holds " << (int) simulator.KgetDSPValue (address) << ", the console sent " << (int) sent();
    KTest::KwriteSnapshot (*window, "sample-site-fader-moved");

    // Back in design, the site saved and opened again keeps the mapping.
    ASSERT_NO_FATAL_FAILURE (backToDesign());
    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "File"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Save Project"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! console().kgetProject()->KisModified(); }, kSiteWaitMs)) << askedSoFar();
    const auto saved = juce::parseXML (siteFile());
    ASSERT_NE (nullptr, saved);
    const juce::XmlElement* savedHall = nullptr;
    for (auto* element : saved->getChildByName ("PROJECT")->getChildWithTagNameIterator ("CALCONSOLE_DEVICE"))
        if (element->getStringAttribute ("NAME") == "Hall Processor")
            savedHall = element;
    ASSERT_NE (nullptr, savedHall);
    EXPECT_EQ (juce::String ((juce::int64) unit.id), savedHall->getStringAttribute ("MAPPED_DEVICE_ID"));

    ASSERT_NO_FATAL_FAILURE (openSite());
    auto* reopened = projectDevice ("Hall Processor");
    ASSERT_NE (nullptr, reopened);
    EXPECT_EQ (unit.id, reopened->KgetMappedDeviceID());
    EXPECT_TRUE (reopened->KisMapped());
    EXPECT_FALSE (projectDevice ("Foyer Processor")->KisMapped());
}

// The site's touch panel, mapped from its popup to the touch panel unit, loads: the unit
// receives the panel's file with its pages and their items, and restarts with them.
TEST_F (SampleSiteOnTheUnits, ATouchPanelMappedFromItsPopupLoadsItsPages)
{
    ASSERT_NO_FATAL_FAILURE (startWithTheSiteFile());
    const auto& unit = unitOf ("CALPANEL-TOUCH7");
    auto& simulator = binaryUnitOf ("CALPANEL-TOUCH7");
    ASSERT_TRUE (loginFromTile (unit, simulator.KgetIdentity().password));

    ASSERT_NO_FATAL_FAILURE (openSite());
    auto* panel = projectDevice ("Hall Touch Panel");
    ASSERT_NE (nullptr, panel);
    ASSERT_NO_FATAL_FAILURE (mapFromPopup (*panel, unit));
    ASSERT_NO_FATAL_FAILURE (loadDesign ("sample-site-touch-load-dialog"));
    KTest::KwriteSnapshot (*window, "sample-site-touch-online");

    // The panel's file, as the console made it for the unit.
    const auto loads = simulator.KgetExtendedLoads();
    ASSERT_EQ (1u, loads.size());
    EXPECT_EQ (kPanelConfigLoad, loads[0].command);
    EXPECT_EQ ("TouchPanel.xml", loads[0].name);
    const auto document = juce::parseXML (juce::String::fromUTF8 ((const char*) loads[0].data.data(), (int) loads[0].data.size()));
    ASSERT_NE (nullptr, document);
    const auto* device = document->getChildByName ("CALPANEL_TOUCH_DEVICE");
    ASSERT_NE (nullptr, device);
    EXPECT_EQ ("Hall Touch Panel", device->getStringAttribute ("NAME"));
    EXPECT_EQ (juce::String ((juce::int64) unit.id), device->getStringAttribute ("MAPPED_DEVICE_ID"));

    // The page of the project's touch panel, with its items.
    const auto* page = KTest::KfindSampleTouchPage (*console().kgetProject());
    ASSERT_NE (nullptr, page);
    const auto* loadedPage = device->getChildByName ("TOUCH_PANEL");
    ASSERT_NE (nullptr, loadedPage);
    EXPECT_EQ (dynamic_cast<const KNamedComponent*> (page)->KgetName(), loadedPage->getStringAttribute ("NAME"));
    EXPECT_EQ (KTest::KSampleSiteFigures::touchPageItems, loadedPage->getNumChildElements());

    // Then the unit was told to take the name of the device it stands for, and to restart.
    std::vector<int> commands;
    for (const auto& request : simulator.KgetRequests())
        commands.push_back (Binary::KcpuCommandOf (request));
    const auto named = std::find (commands.begin(), commands.end(), kNameChange);
    EXPECT_NE (commands.end(), named);
    EXPECT_NE (commands.end(), std::find (named, commands.end(), kRemoteReset));
    EXPECT_EQ ("Hall Touch Panel", simulator.KgetQueries().name);
}
