/*
 * Drives the canvas views of the device families through menus, buttons, properties and dialogs,
 * and checks what reaches the listener, the model and the user. A fixture registers definitions,
 * builds a project and places processors with a schematic in it; a derived fixture adds control
 * devices and wall controllers. Menu fills rebuild the lists of units, processors and presets, and
 * item IDs are a base number plus an index or slot, so tests fill a menu before choosing from it.
 * Modal questions take scripted answers in queue order, while the asynchronous dialogs need the
 * message loop pumped until they open or close.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBrastelDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestPictures.h"
#include "tests/support/KUserInput.h"
#include "tests/support/KXmlLint.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGallentaDSPDeviceGUIComponent.h"
#include "ui/canvas/KPembraControlDeviceGUIComponent.h"
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"
#include "ui/canvas/tests/KMenuLines.h"
#include "ui/canvas/tests/KRecordingViewListener.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/setup/KDeviceCardConfigWarningDialog.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int familyProjectID = 130001;
    constexpr int familyTypeZero = 701001;   // 70 presets, 3rd-party entries
    constexpr int familyTypeOne = 701016;    // 200 presets
    constexpr int familyFixed = 701019;      // fixed architecture: signed designs only
    constexpr juce::uint64 familyDeviceID = 0x021122334401ull;

    /** Processors of the second family in a project, and the views the tests make of them. */
    class FamilyDeviceViews : public KDeviceTest::ManagerTest
    {
    protected:
        // Definitions have to be registered before place() makes objects by their IDs, and they
        // stay registered as long as the vector holds them.
        FamilyDeviceViews()
        {
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            // The fake proxies report the model "CX-4": the type-zero processor is of it.
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_IO_BOARD, KTest::KloadDefinition (std::make_unique<KIOBoardDefinition>(),
                                                            "<DEFINITION ID=\"600100\" NAME=\"CARD_IN\" DESC=\"Card in\" IOFIX=\"TRUE\""
                                                            " NUM_OF_POINTS=\"2\" CARD_MODULE_ID=\"65527\"><IO G_3_T_4_IN=\"2\"/></DEFINITION>")));
            for (const auto& card : KTest::KcardModuleDefinitionTexts())
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (card.toRawUTF8())));
            // The leading space separates this text from the attribute it is appended to. All
            // three models get both attributes, so export and import can be tried on each of them.
            const juce::String design = " EXPORT_DSG=\"TRUE\" IMPORT_DSG=\"TRUE\"";
            definitions.push_back (KTest::KscopedPembraModel (familyTypeZero, "CX-4", " DSP_D_TYPE=\"0\"" + design));
            definitions.push_back (KTest::KscopedPembraModel (familyTypeOne, "CX-8", " DSP_D_TYPE=\"1\" CAN=\"TRUE\" CONF_MAP=\"TRUE\"" + design));
            definitions.push_back (KTest::KscopedPembraModel (familyFixed, "CX-F", " DSP_D_TYPE=\"1\" FIXED_ARCHI=\"TRUE\"" + design));
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (familyProjectID, nullptr, nullptr);
        }

        // The views point to devices owned by the project, so they go first. Reverse member
        // destruction would give the same order, but only after this body has run, and the dialog
        // instance is to be released after both.
        ~FamilyDeviceViews() override
        {
            views.clear();
            project.reset();
            KAsyncUserSelectionDialog::KreleaseInstance();
        }

        // Makes a processor from its definition ID and hands it to the project. The returned
        // reference stays valid until the project is reset, so the tests never delete a device
        // themselves.
        KPembraDSPDevice& place (int objectID, const juce::String& name)
        {
            auto made = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (objectID, project.get(), nullptr);
            EXPECT_NE (nullptr, made);
            made->KsetName (name);
            made->KreConstructIOPointsFromDefinition();
            // Taken before release() empties the pointer.
            auto& device = *made;
            project->KaddChild (made.release());
            // The schematic becomes child 0 of the device, which is where addModule() looks for
            // it.
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            device.KaddChild (std::unique_ptr<KBaseObject> (schematic.release()));
            device.KapplyDeviceLimits();
            return device;
        }

        /** A card module in the device's schematic, so that presets and 3rd-party entries
            have a module to live in; its component ID. */
        static juce::uint16 addModule (KPembraDSPDevice& device)
        {
            // Relies on place() having added the schematic as the first child. The number 65527 is
            // the CARD_MODULE_ID of the board definition registered in the constructor.
            auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (0));
            EXPECT_TRUE (schematic != nullptr && schematic->KreplaceCardModuleToSchematic (65527, 1, 2));
            auto* module = schematic != nullptr ? dynamic_cast<KComponent*> (schematic->KgetChild (0)) : nullptr;
            // Zero stands for a module that could not be made or found.
            return module != nullptr ? (juce::uint16) module->KgetComponentID() : 0;
        }

        // The array owns the view and stores pointers, so the reference stays valid when more
        // views are added, up to the fixture's destructor. Showing the same device twice gives two
        // independent views.
        KPembraDSPDeviceGUIComponent& show (KPembraDSPDevice& device)
        {
            device.KsetComponentSizeAndPosition (0, 0, 200, 200);
            views.add (new KPembraDSPDeviceGUIComponent (&device));
            auto& view = *views.getLast();
            view.setName (device.KgetName());
            view.KobjectInitialize();
            view.KsetDisplayMode (0, true);
            view.setSize (200, 200);
            view.KaddGUIComponentListener (&listener);
            return view;
        }

        // There is one preset list for the whole project: a slot named for one processor is also
        // offered in the menus of the others.
        KProjectPresetContainer& presets() { return *project->KgetProjectPresetContainer(); }

        // A new menu on each call gives the current state. The call also renews the view's
        // remembered lists, on which the mapping and association item IDs depend.
        static juce::StringArray lines (KDeviceGUIComponent& view)
        {
            juce::PopupMenu menu;
            view.KfillPopupMenu (menu);
            return KTest::KdescribeMenu (menu, true);
        }

        // Lies in the application-data folder of the log capture, the place where the transfer
        // file is expected too.
        juce::File file (const char* name) const { return log.KgetAppData().KgetAppDataFolder().getChildFile (name); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        KTest::KRecordingViewListener listener;
        // Declared before the project and the views, so the definitions are destroyed after the
        // objects that were made from them.
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::unique_ptr<KProjectContainer> project;
        juce::OwnedArray<KPembraDSPDeviceGUIComponent> views;
    };

    // Expected menu texts are looked up by row in the same tables the views use, so a changed
    // wording does not break the tests.
    juce::String text (int row) { return KUtility::KgetLocalizedText (row); }
    juce::String message (int row) { return KUtility::KgetLocalizedMessageText (row); }
}

// The copy submenu lists the named slots below the processor's limit (70 for design type 0,
// else 200), ticks those the device holds, offers a new preset while a slot below the limit
// is free; removal needs a current preset that the device holds; the 3rd-party entry only
// exists for design type 0.
TEST_F (FamilyDeviceViews, ProcessorMenuFollowsPresetLimitCurrentPresetAndDesignType)
{
    auto& zero = place (familyTypeZero, "Hall");
    auto& one = place (familyTypeOne, "Foyer");
    // Presets and 3rd-party entries live in modules: the card module of a type-1 schematic.
    const auto module = addModule (one);
    ASSERT_TRUE (one.KaddThirdPartyControl (module, 1 << 24, "Front gain"));
    // The slots lie around the limit of 70: slot 69 is the last one that design type 0 lists, 70
    // the first it leaves out. A line shows the slot plus one, and its ID is 200 plus the slot, so
    // slot 69 reads "269 (70) - P69".
    for (int slot : { 0, 69, 70 })
        ASSERT_TRUE (presets().KaddProjectPresetData ((juce::uint16) slot, "P" + juce::String (slot), false));
    ASSERT_TRUE (one.KsetCurrentValueToPreset (0));

    // Lines in present must all be in the menu and lines in absent must not; other lines are not
    // looked at.
    struct Case
    {
        const char* name;
        KPembraDSPDevice* device;
        bool fillAllBelowLimit;
        // The value 1000 names no slot of this test and so acts as no current preset.
        int current;
        juce::StringArray present, absent;
    };
    const Case cases[] = {
        { "type 0, no current preset", &zero, false, 1000,
          { "  200 (1) - P0", "  269 (70) - P69", "  401 " + text (299), "50 " + text (242) + " off",
            "51 " + text (505) + " off", "53 " + text (248), "55 " + text (250) },
          { "  270 (71) - P70", "  200 (1) - P0 ticked" } },
        { "type 1 lists up to 200 and has no 3rd-party entry", &one, false, 1000,
          { "  200 (1) - P0 ticked", "  270 (71) - P70", "  401 " + text (299) },
          { "51 " + text (505) + " off" } },
        { "current preset held by the device", &one, false, 0, { "50 " + text (242) }, { "50 " + text (242) + " off" } },
        { "current preset not held", &zero, false, 0, { "50 " + text (242) + " off" }, {} },
        { "every slot below 70 named", &zero, true, 1000, { "  269 (70) - P69" }, { "  401 " + text (299) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Slots 0 and 69 are named already, so 1 to 68 make up the 70. These presets stay in the
        // project, which is why this case has to be the last.
        if (c.fillAllBelowLimit)
            for (int slot = 1; slot < 69; ++slot)
                presets().KaddProjectPresetData ((juce::uint16) slot, "P" + juce::String (slot), false);
        presets().KsetLastOfflinePreset ((juce::uint16) c.current);

        // A new view for each case, so nothing a view remembers from an earlier menu can influence
        // the result.
        const auto menu = lines (show (*c.device));
        for (const auto& line : c.present)
            EXPECT_TRUE (menu.contains (line)) << line << "\n" << menu.joinIntoString ("\n");
        for (const auto& line : c.absent)
            EXPECT_FALSE (menu.contains (line)) << line;
    }

    // The 3rd-party action removes every entry of the device through the project.
    ASSERT_TRUE (one.KhasThirdPartyControls());
    // The item is sent to the view directly and not picked from a menu.
    show (one).KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupRemoveThirdParty);
    EXPECT_FALSE (one.KhasThirdPartyControls());
    EXPECT_EQ (0, one.KgetThirdPartyControlCount());
}

TEST_F (FamilyDeviceViews, PresetEntriesAndOperationsReachTheListenersAndTheDevice)
{
    auto& device = place (familyTypeOne, "Hall");
    addModule (device);
    auto& view = show (device);
    ASSERT_TRUE (presets().KaddProjectPresetData (4, "Evening", false));
    presets().KsetLastOfflinePreset (4);

    // The slot is added to the first preset item, and the listener gets back the plain slot number
    // 4. The removal below carries no slot of its own and takes the current preset set above.
    view.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupFirstPreset + 4);
    view.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupRemoveFromPreset);
    EXPECT_EQ (juce::StringArray ({ "copyToPreset 4", "removePreset 4" }), listener.calls);

    // Called directly, these two change the device itself and do not send a request.
    EXPECT_TRUE (view.KcopyValueToPreset (4));
    EXPECT_TRUE (device.KisPresetExist (4));
    EXPECT_TRUE (view.KremovePreset (4));
    EXPECT_FALSE (device.KisPresetExist (4));

    // A result of the new-preset dialog copies into the slot it created; a closed dialog
    // (-1) copies nothing.
    listener.calls.clear();
    KUtility::KregisterModalDialog (&view);
    // The view was registered by hand above, so that its removal can be seen here: a closed dialog
    // has to end the registration as well.
    view.KmodalDialogResultCallback (KCalvoriaDeviceGUIComponent::kCallbackNewPreset, -1);
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (&view));
    // No preset 7 exists in this project. The callback passes the slot on as it is and does not
    // look it up.
    view.KmodalDialogResultCallback (KCalvoriaDeviceGUIComponent::kCallbackNewPreset, 7);
    EXPECT_EQ (juce::StringArray ({ "copyToPreset 7" }), listener.calls);
}

// Exported to a file and imported into another processor through the file choosers, the
// design arrives; the choosers start in the last folder and remember it; a fixed-architecture
// processor refuses an unsigned design before anything changes.
TEST_F (FamilyDeviceViews, DesignExportThenImportRoundTripsThroughTheFileChoosers)
{
    auto& source = place (familyTypeOne, "Source");
    auto& target = place (familyTypeOne, "Target");
    auto& fixed = place (familyFixed, "Fixed");
    auto& sourceView = show (source);
    auto& targetView = show (target);
    auto& fixedView = show (fixed);
    const auto design = file ("Hall.sxml");

    // Answers are used up in the order they are added. Here the first one goes to the file
    // chooser, with 0 as the accepting button.
    answerer.KaddAnswer (0, design.getFullPathName());
    sourceView.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupExportToFile);
    ASSERT_TRUE (design.existsAsFile());
    // Two requests in all: the chooser and the closing message.
    ASSERT_EQ (1u, answerer.KgetRequests().size() - 1);
    EXPECT_EQ (message (135), answerer.KgetRequests()[0].title);
    EXPECT_EQ ("*.sxml", answerer.KgetRequests()[0].filePatterns);
    EXPECT_EQ (message (137), answerer.KgetRequests().back().message);

    // An import asks about overwriting before it opens the chooser, so it needs two answers in
    // this order.
    answerer.KaddAnswer (0);
    answerer.KaddAnswer (0, design.getFullPathName());
    targetView.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupImportFromFile);
    const auto& requests = answerer.KgetRequests();
    // Two requests from the export and three from the import: the question, the chooser and the
    // closing message.
    ASSERT_EQ (5u, requests.size());
    EXPECT_EQ (message (138), requests[2].message);
    EXPECT_EQ (message (139), requests[3].title);
    // The target view was never used before, so this folder comes from the export of the other
    // view.
    EXPECT_EQ (design.getParentDirectory(), requests[3].startFolder);
    EXPECT_EQ (message (141), requests[4].message);
    EXPECT_EQ (juce::StringArray ({ "contentChange Target" }), listener.calls);
    // The imported schematic replaces the old one; a second child would mean that it had been
    // added beside it.
    EXPECT_EQ (1, target.KgetNumChildren());

    // No to the overwrite question ends the flow; an unsigned file on a fixed device is refused.
    answerer.KaddAnswer (1);
    // Only the question is added to the five requests, as the chooser is not reached.
    targetView.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupImportFromFile);
    EXPECT_EQ (6u, answerer.KgetRequests().size());

    // The refusal comes after the file was chosen, so the question and the chooser both need their
    // answers.
    answerer.KaddAnswer (0);
    answerer.KaddAnswer (0, design.getFullPathName());
    fixedView.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupImportFromFile);
    EXPECT_EQ (message (142), answerer.KgetRequests().back().message);
    // Still the one entry of the earlier import: the refused one announced no change.
    EXPECT_EQ (juce::StringArray ({ "contentChange Target" }), listener.calls);

    // A cancelled chooser writes nothing and says nothing more.
    const auto before = answerer.KgetRequests().size();
    // The chooser counts as one request, and no closing message follows it.
    answerer.KaddAnswer (-1);
    sourceView.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupExportToFile);
    EXPECT_EQ (before + 1, answerer.KgetRequests().size());
}

// The import from a discovered processor goes through a transfer file in the application-data
// folder that is gone afterwards whatever happens: an offline processor is refused, and a
// transfer that fails removes even a stale file of the same name.
TEST_F (FamilyDeviceViews, ImportFromADiscoveredProcessorLeavesNoTransferFile)
{
    auto& discovered = addDevice<KPembraDSPPhysicalDevice> (familyDeviceID);
    auto& view = show (place (familyTypeZero, "Hall"));
    const auto transfer = KCalvoriaDeviceGUIComponent::KgetTransferFile (familyDeviceID);
    // The device ID goes into the file name as a decimal number. The temporary string lives until
    // the call of file() is over, so its raw characters may be passed on.
    EXPECT_EQ (file (("temp_" + juce::String ((juce::int64) familyDeviceID) + "_Schematic.xml").toRawUTF8()), transfer);

    struct Case
    {
        const char* name;
        bool online;
        int messageRow;
    };
    const Case cases[] = { { "offline", false, 284 }, { "transfer fails", true, 136 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        proxies.getLast()->KsetOnlineFlag (c.online);
        // Planting an old file tells the two cases apart: the offline refusal does not touch it,
        // while the failing transfer has to remove it.
        ASSERT_TRUE (transfer.replaceWithText ("stale"));

        EXPECT_TRUE (lines (view).contains ("54 " + text (249)));
        view.KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupImportFromDevice);
        // The same dialog instance serves both cases, so each one has to wait until it is shown
        // and also until it is gone.
        auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000));
        EXPECT_EQ (discovered.KgetDeviceName() + " <02-11-22-33-44-55>", dialog->KgetChoiceBox().getItemText (0));

        KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
        // The end of the modal state and the removal of the window are waited for one after the
        // other. Without the second wait the next case could take the old window for its own.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&view] { return ! KUtility::KisModalDialogRegistered (&view); }, 20000));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }, 20000));

        EXPECT_EQ (message (c.messageRow), answerer.KgetRequests().back().message);
        // Offline keeps the stale file, online loses it, so the expected value is the opposite of
        // the flag.
        EXPECT_EQ (! c.online, transfer.existsAsFile()); // refused before the transfer starts
        // Removes what the offline case leaves behind, so that the next case starts from its own
        // file.
        transfer.deleteFile();
    }
    EXPECT_TRUE (listener.calls.isEmpty());
}

// Buttons and entries ask the editor for configurations 0, 1, 2 and 5; the buttons follow the
// device's options on every refresh, stacked with the controller lowest.
TEST_F (FamilyDeviceViews, ConfigurationButtonsAndEntriesSendTheirKinds)
{
    // The three options are set on the device, whereas the fourth button comes from the CAN
    // attribute of the definition.
    auto& device = place (familyTypeOne, "Hall");
    device.KsetWebOption (true);
    device.KsetScheduleOption (true);
    device.KsetControllerOption (true);
    auto& view = show (device);
    // isShowing() is true only for a component that is on screen with visible parents, so the view
    // needs a desktop window of its own here.
    view.addToDesktop (0);
    view.setVisible (true);
    view.resized();

    // Four buttons of 20 each make 80.
    EXPECT_EQ (80, view.KgetExtraHeight()); // web, scheduler, controller and CAN
    EXPECT_TRUE (view.KgetCANButton().isVisible());
    EXPECT_FALSE (view.KgetTapviewButton().isShowing());
    // The buttons are 90 wide in a view of 200, which gives (200 - 90) / 2 = 55. The web button
    // lies 60 above the controller button, that is three rows of 20, with the other two buttons in
    // between.
    EXPECT_EQ (juce::Rectangle<int> (55, 168, 90, 20), view.KgetControllerButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (55, 108, 90, 20), view.KgetWebButton().getBounds());

    for (auto* button : { &view.KgetWebButton(), &view.KgetSchedulerButton(), &view.KgetControllerButton(), &view.KgetCANButton() })
        KTest::Kclick (*button, button->getLocalBounds().getCentre());
    // The menu has entries for kinds 0, 1 and 2 only; kind 5 can be reached by its button alone in
    // this test.
    for (int item : { 56, 57, 58 })
        view.KperformPopupAction (item);
    EXPECT_EQ (juce::StringArray ({ "configuration 0 Hall", "configuration 1 Hall", "configuration 2 Hall", "configuration 5 Hall",
                                    "configuration 0 Hall", "configuration 1 Hall", "configuration 2 Hall" }),
               listener.calls);

    const auto menu = lines (view);
    const juce::StringArray entries { "56 " + KUtility::KgetLocalizedShortText (34), "57 " + KUtility::KgetLocalizedShortText (35),
                                      "58 " + KUtility::KgetLocalizedShortText (36), juce::String ("-") };
    // Stops the test if there are fewer than four lines, because the next check reads the first
    // four through the raw array.
    ASSERT_LE (4, menu.size());
    EXPECT_EQ (entries, juce::StringArray (menu.begin(), 4));

    device.KsetScheduleOption (false);
    // Changing an option on the device does not move the buttons by itself; reading the model
    // again does, and 80 - 20 leaves 60.
    view.KobtainDataFromModel();
    EXPECT_EQ (60, view.KgetExtraHeight());
    EXPECT_FALSE (view.KgetSchedulerButton().isShowing());
    EXPECT_FALSE (lines (view).contains ("57 " + KUtility::KgetLocalizedShortText (35)));
}

TEST_F (FamilyDeviceViews, TapviewChoiceSendsTheControlDeviceWithKindByItsComponentID)
{
    auto& device = place (familyTypeOne, "Hall");
    auto& view = show (device);
    // Without associated control devices there is nothing to choose.
    EXPECT_EQ (0, view.KgetTapviewMenu().getNumItems());
    // Choice 1 would be the first entry if there were one, and 0 is what a popup menu returns when
    // it is dismissed. Neither may send anything.
    view.KperformTapviewChoice (1);
    view.KperformTapviewChoice (0);
    EXPECT_TRUE (listener.calls.isEmpty());
}

// A Gallenta processor maps like the base; the plain kinds offer the base entries only.
TEST_F (FamilyDeviceViews, OtherKindsOfferTheMappingSubmenuOrTheBaseEntriesOnly)
{
    // Has an identity map and the model name that the fake units report, so a view that supports
    // mapping has everything it needs to offer it.
    struct Device : KDeviceTest::TestDevice
    {
        bool KhasConfigurationMap() override { return true; }
        juce::String KgetModelName() override { return "CX-4"; }
    } device;
    device.KsetComponentSizeAndPosition (0, 0, 140, 110);

    const juce::StringArray base { "41 " + text (87), "40 " + text (89), "-", "42 " + text (438), "43 " + text (439) };
    KGallentaDSPDeviceGUIComponent gallenta (&device);
    gallenta.KobjectInitialize();
    // The family puts the mapping lines in front of the base entries, so the expectation is the
    // base list with three lines inserted at its head.
    auto none = base;
    none.insert (0, text (246));
    none.insert (1, "  1000 " + text (255) + " off");
    none.insert (2, "-");
    EXPECT_EQ (none, lines (gallenta));

    addDevice<KPembraDSPPhysicalDevice> (familyDeviceID);
    auto mapped = lines (gallenta);
    EXPECT_EQ ("  1000001 Stage Left <02-11-22-33-44-55> [OFF]", mapped[1]);
    gallenta.KperformPopupAction (1000001);
    EXPECT_EQ (familyDeviceID, device.KgetMappedDeviceID());
    EXPECT_TRUE (lines (gallenta)[1].endsWith (" ticked"));
    // The unit is ticked now, so the same item takes the mapping back.
    gallenta.KperformPopupAction (1000001);
    EXPECT_EQ (0u, device.KgetMappedDeviceID());

    KVarlinkDeviceGUIComponent varlink (&device);
    KGenericDeviceGUIComponent generic (&device);
    K3rdPartyDeviceGUIComponent thirdParty (&device);
    // The casts give all three pointers one type, without which the braced list could not be
    // deduced.
    for (KDeviceGUIComponent* view : { (KDeviceGUIComponent*) &varlink, (KDeviceGUIComponent*) &generic, (KDeviceGUIComponent*) &thirdParty })
    {
        view->KobjectInitialize();
        // The device could be mapped and a unit is present, so a missing submenu comes from the
        // view family and not from a lack of candidates.
        EXPECT_EQ (base, lines (*view));
    }
}

namespace
{
    /** Control devices and wall controllers beside the processors. */
    class ControlDeviceViews : public FamilyDeviceViews
    {
    protected:
        // The base constructor has already made the project. That is early enough, since the
        // definition only has to exist before placeUnit() makes a device of it.
        ControlDeviceViews()
        {
            // The fake proxies' model, so that discovered units are listed for the control device.
            definitions.push_back (KTest::KscopedPembraModel (701012, "CX-4", " CONF_MAP=\"TRUE\""));
        }

        // Like place(), but adds neither I/O points nor a schematic. Device must be the class that
        // the factory makes for the ID; the project owns the result.
        template <typename Device>
        Device& placeUnit (int objectID, const juce::String& name)
        {
            auto made = KObjectFactory::KcreateObjectAs<Device> (objectID, project.get(), nullptr);
            EXPECT_NE (nullptr, made);
            made->KsetName (name);
            auto& device = *made;
            project->KaddChild (made.release());
            return device;
        }

        // The caller owns the view, so it is deleted at the end of the test body, before the
        // fixture's destructor deletes the project with the device.
        template <typename View>
        std::unique_ptr<View> showUnit (KBaseDevice& device)
        {
            auto view = std::make_unique<View> (dynamic_cast<KComponent*> (&device));
            view->KobjectInitialize();
            view->KsetDisplayMode (0, true);
            // The logo area expected further down is worked out from this size.
            view->setSize (140, 148);
            view->KaddGUIComponentListener (&listener);
            return view;
        }
    };

    constexpr int controlModel = 701012;

    // Lets expected lines mix literals with looked-up texts, as each item is turned into a
    // juce::String first.
    juce::StringArray strings (std::initializer_list<juce::String> items) { return juce::StringArray (items.begin(), (int) items.size()); }
    constexpr int wallModel = 701021;

    /** A picture file of the size, dark inside the rectangle given, white elsewhere. */
    juce::File writePicture (const juce::File& file, int width, int height, juce::Rectangle<int> dark)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.fillRect (dark);
        juce::PNGImageFormat png;
        // A FileOutputStream on an existing file starts at its end, so an old picture would stay
        // in front of the new one.
        file.deleteFile();
        // The stream is flushed when it goes out of scope on return, so the caller gets a complete
        // file.
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out));
        return file;
    }
}

// Associating a control device with a processor through the menu links it once; choosing the
// ticked processor unlinks it; the Tapview choice then sends that control device.
TEST_F (ControlDeviceViews, AssociationTogglesOnceAndTheTapviewChoiceSendsTheControlDevice)
{
    auto& processor = place (familyTypeOne, "Hall");
    auto& desk = placeUnit<KPembraControlDevice> (controlModel, "Desk");
    auto view = showUnit<KPembraControlDeviceGUIComponent> (desk);
    ASSERT_TRUE (desk.KhasConfigurationMap());

    // Built from the first association ID, as the project holds a single processor. With its model
    // it reads "  2000001 Hall (CX-8)".
    const auto entry = "  " + juce::String (KDeviceGUIComponent::kPopupAssociateFirst) + " Hall (" + processor.KgetModelName() + ")";
    auto menu = lines (*view);
    EXPECT_TRUE (menu.contains (text (828))) << menu.joinIntoString ("\n");
    EXPECT_TRUE (menu.contains (entry)) << menu.joinIntoString ("\n");

    // The item is an index into the processors listed by the last lines() call, which must have
    // come before.
    view->KperformPopupAction (KDeviceGUIComponent::kPopupAssociateFirst);
    EXPECT_TRUE (processor.KisControlledBy (&desk));
    EXPECT_TRUE (lines (*view).contains (entry + " ticked"));
    EXPECT_EQ (1, processor.KgetTapviewIDList().size());

    // Made after the association, so its Tapview menu already has the control device as choice 1.
    auto& processorView = show (processor);
    ASSERT_EQ (1, processorView.KgetTapviewMenu().getNumItems());
    processorView.KperformTapviewChoice (1);
    EXPECT_EQ (juce::StringArray ({ "configuration 3 device" }), listener.calls);

    // The processor is linked by now, so the same item removes the link and its ID leaves the
    // processor's list.
    view->KperformPopupAction (KDeviceGUIComponent::kPopupAssociateFirst);
    EXPECT_FALSE (processor.KisControlledBy (&desk));
    EXPECT_TRUE (processor.KgetTapviewIDList().isEmpty());

    // An index the last menu did not list is logged and changes nothing.
    view->KperformPopupAction (KDeviceGUIComponent::kPopupAssociateFirst + 5);
    EXPECT_FALSE (processor.KisControlledBy (&desk));
}

// The mapping submenu and the association submenu go together, alone, or give way to the
// disabled "No Device Available." when there is neither.
TEST_F (ControlDeviceViews, ControlDeviceMenuCombinesDiscoveredUnitsAndProcessors)
{
    auto& desk = placeUnit<KPembraControlDevice> (controlModel, "Desk");
    auto view = showUnit<KPembraControlDeviceGUIComponent> (desk);
    // Entries of a control device also name the unit's model, unlike those in a processor's menu.
    const auto unit = "Stage Left (CX-4) <02-11-22-33-44-55> [OFF]";

    auto menu = lines (*view);
    EXPECT_EQ (strings ({ text (246), "  1000 " + text (255) + " off", "-" }), juce::StringArray (menu.begin(), 3));

    addDevice<KPembraDSPPhysicalDevice> (familyDeviceID);
    menu = lines (*view);
    // With units but no processors the entries stand directly under the title, indented by one
    // level.
    EXPECT_EQ (strings ({ text (246), "  1000001 " + juce::String (unit), "-" }), juce::StringArray (menu.begin(), 3));

    place (familyTypeOne, "Hall");
    menu = lines (*view);
    // With both kinds present each gets a submenu of its own under the common title, so the
    // entries move in by another level. Mapping IDs start at 1000001 and association IDs at
    // 2000001, which keeps the two apart.
    EXPECT_EQ (strings ({ text (246), "  " + text (827), "    1000001 " + juce::String (unit), "  " + text (828),
                                    "    2000001 Hall (CX-8)", "-" }),
               juce::StringArray (menu.begin(), 6));

    // The stored ID alone ticks the unit and a second choice unmaps it.
    view->KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst);
    EXPECT_EQ (familyDeviceID, desk.KgetMappedDeviceID());
    EXPECT_TRUE (lines (*view).contains ("    1000001 " + juce::String (unit) + " ticked"));
    view->KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst);
    EXPECT_EQ (0u, desk.KgetMappedDeviceID());

    removeDevice (familyDeviceID);
    menu = lines (*view);
    // With the unit gone, the association list moves up to the top level and the common title
    // disappears.
    EXPECT_EQ (strings ({ text (828), "  2000001 Hall (CX-8)", "-" }), juce::StringArray (menu.begin(), 3));
}

TEST_F (ControlDeviceViews, UniversalPanelExportIsOfferedToTheSuperUserAndWritesWellFormedXml)
{
    auto& desk = placeUnit<KPembraControlDevice> (controlModel, "Desk");
    desk.KcreateDefaultChild();
    auto view = showUnit<KPembraControlDeviceGUIComponent> (desk);
    const juce::String item ("61 Export Universal Control Panel");

    EXPECT_FALSE (lines (*view).contains (item));
    // Changed while the view exists: the setting is read on each fill, so the entry appears
    // without a new view.
    KUtility::KgetSystemSettings().superUser = true;
    EXPECT_TRUE (lines (*view).contains (item));
    view->KsetDisplayMode (1, true);
    // Mode 1 empties the menu for the super user as well.
    EXPECT_TRUE (lines (*view).isEmpty());
    view->KsetDisplayMode (0, true);

    const auto target = file ("Panel.xml");
    answerer.KaddAnswer (0, target.getFullPathName());
    view->KperformPopupAction (KPembraControlDeviceGUIComponent::kPopupExportUniversalPanel);
    // The chooser is the first request of this test, and the closing message is the last.
    EXPECT_EQ ("*.xml", answerer.KgetRequests().front().filePatterns);
    EXPECT_EQ (message (137), answerer.KgetRequests().back().message);
    juce::String diagnostics;
    // Any result other than malformed passes.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (target, diagnostics)) << diagnostics;
}

// The picture is centred in the 112 by 112 square and its dark pixels set their bits; files
// that are missing, too big or too large in pixels are refused with their reason.
TEST_F (ControlDeviceViews, LogoConversionCentresThePictureAndRefusesWhatDoesNotFit)
{
    const auto folder = log.KgetAppData().KgetAppDataFolder();
    juce::MemoryBlock bitmap;
    juce::String error;

    // 100 by 50, all dark: offsets 6 and 31.
    ASSERT_TRUE (KBrastelDeviceGUIComponent::KconvertLogoImage (
        writePicture (folder.getChildFile ("wide.png"), 100, 50, { 0, 0, 100, 50 }).getFullPathName(), bitmap, error));
    // One bit for each pixel of the square: 112 rows of 112 / 8 = 14 bytes make 1568 bytes.
    ASSERT_EQ ((size_t) KBrastelDeviceGUIComponent::kLogoBytes, bitmap.getSize());
    int set = 0;
    // Walks the whole square and not just the picture, so a stray bit in the margin is found too.
    for (int row = 0; row < 112; ++row)
        for (int column = 0; column < 112; ++column)
        {
            // The picture covers columns 6 to 6 + 100 and rows 31 to 31 + 50, with the end values
            // left out.
            const bool inside = column >= 6 && column < 106 && row >= 31 && row < 81;
            const bool bit = KBrastelDeviceGUIComponent::KisLogoBitSet (bitmap, column, row);
            EXPECT_EQ (inside, bit) << column << "," << row;
            set += bit ? 1 : 0;
        }
    // 100 times 50 dark pixels.
    EXPECT_EQ (5000, set);
    // The leftmost pixel is the most significant bit: row 31 starts with six clear bits.
    EXPECT_EQ (0x03, static_cast<const juce::uint8*> (bitmap.getData())[31 * 14]);

    // A full square with one dark corner pixel: no offset.
    ASSERT_TRUE (KBrastelDeviceGUIComponent::KconvertLogoImage (
        writePicture (folder.getChildFile ("square.png"), 112, 112, { 111, 0, 1, 1 }).getFullPathName(), bitmap, error));
    // The dark pixel is in the top right corner, so a mirrored column order would set the bit at
    // 0, 0 instead.
    EXPECT_TRUE (KBrastelDeviceGUIComponent::KisLogoBitSet (bitmap, 111, 0));
    EXPECT_FALSE (KBrastelDeviceGUIComponent::KisLogoBitSet (bitmap, 0, 0));

    const auto huge = folder.getChildFile ("huge.png");
    {
        // The inner scope closes the stream, so the file has its full length when the conversion
        // looks at it.
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // 2 * 1024 * 1024 + 1, a single byte above the limit.
        out.writeRepeatedByte (0, 2097153);
    }
    // Damaged pictures, as a user's disk may hold them: each is read safely and refused as no
    // picture at all.
    const auto png = KTest::KencodePNG (KTest::KmakeTestPicture (20, 10, juce::Image::ARGB));
    // Writes the bytes under the name given and returns the full path, which the case needs twice:
    // as input and at the end of the expected message.
    const auto damaged = [&folder] (const char* name, const juce::MemoryBlock& bytes)
    {
        const auto picture = folder.getChildFile (name);
        picture.replaceWithData (bytes.getData(), bytes.getSize());
        return picture.getFullPathName();
    };
    const auto badCrc = damaged ("bad-crc.png", KTest::KwithBadPNGCrc (png));
    const auto cut = damaged ("cut.png", KTest::KcutBytes (png, png.getSize() / 2));
    const auto badData = damaged ("bad-data.png", KTest::KwithDamagedPNGData (png));

    struct Case
    {
        const char* name;
        juce::String path;
        juce::String expected;
    };
    // The reason ends with what was wrong: the path for something that is no picture, the byte
    // count for too long a file, and width and height for too many pixels. An empty name leaves
    // nothing to append.
    const Case cases[] = {
        { "PNG with a bad CRC", badCrc, message (80) + badCrc },
        { "cut PNG", cut, message (80) + cut },
        { "PNG with damaged data", badData, message (80) + badData },
        { "empty name", {}, message (80) },
        { "missing", folder.getChildFile ("none.png").getFullPathName(), message (80) + folder.getChildFile ("none.png").getFullPathName() },
        { "folder", folder.getFullPathName(), message (80) + folder.getFullPathName() },
        { "above 2 MB", huge.getFullPathName(), message (81) + "2097153" },
        { "113 pixels wide", writePicture (folder.getChildFile ("big.png"), 113, 10, {}).getFullPathName(), message (476) + "113 X 10" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A refused picture must leave the caller's block as it was, which the four known bytes
        // make visible.
        juce::MemoryBlock untouched ("keep", 4);
        EXPECT_FALSE (KBrastelDeviceGUIComponent::KconvertLogoImage (c.path, untouched, error));
        EXPECT_EQ (c.expected, error);
        EXPECT_EQ (juce::MemoryBlock ("keep", 4), untouched);
    }
}

// A stored bitmap of any other length than 1568 bytes is never read past its end: it reads
// blank, and the view draws no logo bit from it.
TEST_F (ControlDeviceViews, StoredLogoOfAnotherLengthReadsBlank)
{
    // One byte too few, a single row, and one byte too many: only the exact length counts.
    for (size_t size : { (size_t) 1567, (size_t) 14, (size_t) 1569 })
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock bitmap (size, false);
        // With all bits set, any bit really read from the block would come out as true, so false
        // can only mean that the length was refused.
        bitmap.fillWith (0xFF);
        for (int row : { 0, 111 })
            for (int column : { 0, 111 })
                EXPECT_FALSE (KBrastelDeviceGUIComponent::KisLogoBitSet (bitmap, column, row));
    }
    juce::MemoryBlock full ((size_t) KBrastelDeviceGUIComponent::kLogoBytes, false);
    full.fillWith (0xFF);
    // The last pixel of the square, in byte 111 * 14 + 13 = 1567, the final one of the block.
    EXPECT_TRUE (KBrastelDeviceGUIComponent::KisLogoBitSet (full, 111, 111));
    // Column 112 would land in the first byte of row 1, which is set here, so false shows that the
    // column is checked against the width.
    EXPECT_FALSE (KBrastelDeviceGUIComponent::KisLogoBitSet (full, 112, 0));

    auto& wall = placeUnit<KBrastelDevice> (wallModel, "Lobby Wall");
    juce::MemoryBlock shortBlock (1567, false);
    shortBlock.fillWith (0xFF);
    // The device stores the block as it is; dealing with its length is left to the view.
    wall.KsetLogoData (shortBlock);
    auto view = showUnit<KBrastelDeviceGUIComponent> (wall);
    const auto snapshot = view->createComponentSnapshot (view->getLocalBounds());
    const auto area = KBrastelDeviceGUIComponent::KgetLogoArea (view->getWidth(), view->getHeight());
    // The area is centred in the view of 140 by 148: (140 - 110) / 2 = 15 and (148 - 112) / 2 =
    // 18.
    EXPECT_EQ (juce::Rectangle<int> (15, 18, 110, 112), area);
    // The point lies 5 inside the area, where a logo of set bits would have painted black.
    EXPECT_NE (juce::Colour (0xFF000000), snapshot.getPixelAt (area.getX() + 5, area.getY() + 5));
}

// Setting the logo property converts the picture and stores name and bitmap; clearing a set
// logo empties both; a bad picture is refused with its reason and leaves the logo alone.
TEST_F (ControlDeviceViews, LogoPropertyConvertsClearsAndRefuses)
{
    auto& wall = placeUnit<KBrastelDevice> (wallModel, "Lobby Wall");
    auto view = showUnit<KBrastelDeviceGUIComponent> (wall);
    const auto picture = writePicture (file ("logo.png"), 20, 20, { 0, 0, 20, 20 });

    EXPECT_TRUE (view->KsetPropertyData (KBrastelDeviceGUIComponent::kLogoProperty, picture.getFullPathName()));
    EXPECT_EQ (picture.getFullPathName(), wall.KgetLogo());
    EXPECT_EQ ((size_t) KBrastelDeviceGUIComponent::kLogoBytes, wall.KgetLogoData().getSize());

    // The refusal shows up twice: as the false result and as a message to the user that ends with
    // the path.
    EXPECT_FALSE (view->KsetPropertyData (KBrastelDeviceGUIComponent::kLogoProperty, file ("none.png").getFullPathName()));
    EXPECT_EQ (message (80) + file ("none.png").getFullPathName(), answerer.KgetRequests().back().message);
    EXPECT_EQ (picture.getFullPathName(), wall.KgetLogo());

    // An empty name clears only while a logo is set, so this has to follow the successful call
    // above.
    EXPECT_TRUE (view->KsetPropertyData (KBrastelDeviceGUIComponent::kLogoProperty, juce::String()));
    EXPECT_TRUE (wall.KgetLogo().isEmpty());
    EXPECT_TRUE (wall.KgetLogoData().isEmpty());

    // Clearing an empty logo runs the conversion on the empty name.
    EXPECT_FALSE (view->KsetPropertyData (KBrastelDeviceGUIComponent::kLogoProperty, juce::String()));
    // The message has nothing behind it, as there is no path to name.
    EXPECT_EQ (message (80), answerer.KgetRequests().back().message);
}

namespace
{
    constexpr int gallentaModel = 701500;
    constexpr int genericModel = 701004;
    constexpr int thirdPartyModel = 701005;
    constexpr int calvoriaProcessorModel = 700000;
}

// The project's display makes each family's view through the factory; choosing a preset entry
// on a selected processor stores its values through the display, and the snapshot shows every
// family side by side.
TEST_F (ControlDeviceViews, SystemViewShowsEveryFamilyAndStoresPresetsOfTheSelection)
{
    auto& processor = place (familyTypeOne, "Hall");
    addModule (processor);
    processor.KsetWebOption (true);
    processor.KsetControllerOption (true);
    // The top row holds three devices ending at 180, 340 and 500, and the four below start at 20,
    // 180, 340 and 500. All fit into the editor of 700 by 400, so none is cut off in the snapshot.
    processor.KsetComponentSizeAndPosition (20, 20, 160, 200);
    auto& desk = placeUnit<KPembraControlDevice> (controlModel, "Desk");
    desk.KsetComponentSizeAndPosition (200, 20, 140, 110);
    auto& wall = placeUnit<KBrastelDevice> (wallModel, "Lobby Wall");
    wall.KsetComponentSizeAndPosition (360, 20, 140, 148);
    struct Other
    {
        int model;
        const char* name;
        const char* view;
    };
    const Other others[] = { { calvoriaProcessorModel, "Stage DSP", "KCalvoriaDSPDeviceGUIComponent" },
                             { gallentaModel, "Zone Amp", "KGallentaDSPDeviceGUIComponent" },
                             { genericModel, "Projector", "KGenericDeviceGUIComponent" },
                             { thirdPartyModel, "Matrix", "K3rdPartyDeviceGUIComponent" } };
    int x = 20;
    for (const auto& other : others)
    {
        // Held by a unique_ptr until the checks are through; release() then hands the object to
        // the project.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (other.model, project.get(), nullptr));
        auto* device = dynamic_cast<KSizableComponent*> (made.get());
        ASSERT_NE (nullptr, device) << other.name;
        dynamic_cast<KNamedComponent*> (made.get())->KsetName (other.name);
        device->KsetComponentSizeAndPosition (x, 260, 140, 110);
        x += 160;
        project->KaddChild (made.release());
    }
    juce::MemoryBlock logo;
    juce::String error;
    ASSERT_TRUE (KBrastelDeviceGUIComponent::KconvertLogoImage (
        writePicture (file ("logo.png"), 60, 40, { 10, 10, 40, 20 }).getFullPathName(), logo, error));
    // Stored in the model directly, without the view's property, because no view exists yet.
    wall.KsetLogoData (logo);

    KBaseEditor editor (project.get());
    editor.setSize (700, 400);
    KTest::KOnDesktop shown { editor };
    // Makes a view for the devices the project holds now, so all of them have to be placed before
    // this call.
    editor.KinstantiateContainerGUIComponent();

    juce::StringArray kinds;
    KPembraDSPDeviceGUIComponent* processorView = nullptr;
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        auto* child = editor.getChildComponent (i);
        // Takes the dynamic type of the view, so the names tell which class the factory picked.
        if (auto* view = dynamic_cast<KDeviceGUIComponent*> (child))
            kinds.add (typeid (*view).name());
        if (auto* view = dynamic_cast<KPembraDSPDeviceGUIComponent*> (child))
            processorView = view;
    }
    // The three units placed first and the four from the table.
    EXPECT_EQ (7, kinds.size()) << kinds.joinIntoString (" ");
    // The text of typeid names depends on the compiler, so the class name is only looked for
    // inside it.
    for (const auto* name : { "KPembraDSPDeviceGUIComponent", "KPembraControlDeviceGUIComponent", "KBrastelDeviceGUIComponent",
                              "KCalvoriaDSPDeviceGUIComponent", "KGallentaDSPDeviceGUIComponent", "KGenericDeviceGUIComponent",
                              "K3rdPartyDeviceGUIComponent" })
        EXPECT_TRUE (kinds.joinIntoString (" ").contains (name)) << name;
    ASSERT_NE (nullptr, processorView);
    EXPECT_TRUE (processorView->KgetWebButton().isShowing());

    ASSERT_TRUE (presets().KaddProjectPresetData (2, "Night", false));
    // The display applies preset requests to the selection; without this step the store below
    // would have no target.
    editor.KguiComponentSelectRequestHandler (processorView);
    processorView->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupFirstPreset + 2);
    EXPECT_TRUE (processor.KisPresetExist (2));
    // The removal takes the current preset, so slot 2 has to be made current first.
    presets().KsetLastOfflinePreset (2);
    processorView->KperformPopupAction (KCalvoriaDeviceGUIComponent::kPopupRemoveFromPreset);
    EXPECT_FALSE (processor.KisPresetExist (2));

    EXPECT_TRUE (KTest::KwriteSnapshot (editor, "system-view-device-families").existsAsFile());

    // A right click on each family's view opens its menu; dismissed, it changes nothing.
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
        if (auto* view = dynamic_cast<KDeviceGUIComponent*> (editor.getChildComponent (i)))
        {
            SCOPED_TRACE (typeid (*view).name());
            // Counted before the click, so that the end of the menu's window can be recognised by
            // the number falling back.
            const int windows = juce::Desktop::getInstance().getNumComponents();
            KTest::Kclick (*view, { 30, 50 }, juce::ModifierKeys::rightButtonModifier);
            // The call returns true once there was a menu to dismiss, so this waits for the menu
            // to open and closes it in one go.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 20000));
            // The menu's window goes on a later message.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([windows] { return juce::Desktop::getInstance().getNumComponents() <= windows; }, 20000));
        }
    // A dismissed menu must not be passed on as an item ID, which would be logged as an invalid
    // action.
    EXPECT_FALSE (log.Kcontains ("Invalid Popup menu action"));
    EXPECT_FALSE (processor.KisPresetExist (2));
}

// A discovered processor whose cards differ from the design is listed with the warning, and
// choosing it maps the processor and opens the card warning for the two devices; one whose
// cards agree is listed plainly.
TEST_F (FamilyDeviceViews, CardMismatchIsMarkedInTheEntryAndOpensTheWarningAfterMapping)
{
    auto& processor = place (familyTypeOne, "Hall");
    auto& view = show (processor);

    // A definition of its own for the discovered units, with two card slots. It is declared before
    // the proxies that point to it and therefore outlives them.
    KPembraDeviceDefinition rack;
    const auto element = juce::parseXML ("<DEFINITION ID=\"701990\" NAME=\"RACK\" DESC=\"Rack\" MANUFACTURER=\"Kelvan\""
                                         " IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"2\"/>");
    ASSERT_GT (rack.KloadXML (element.get()), 0);
    // Owns the proxies, while the physical devices get plain pointers to them. The manager has to
    // drop its devices before this array is destroyed.
    juce::OwnedArray<KPembraDeviceProxy> rackProxies;
    // Registers a unit whose name and address end in the last byte of its ID: an ID ending in 01
    // gives "Rack 1" and an address ending in 01. The card goes into slot 0. A failing ASSERT in
    // here leaves the lambda only, not the test.
    const auto discover = [&] (juce::uint64 id, int firstCard)
    {
        auto record = std::make_unique<KPembraDeviceID>();
        record->KsetDeviceID (id);
        record->KsetName ("Rack " + juce::String ((int) (id & 0xFF)));
        record->KsetModelName ("CX-8");
        record->KsetMAC ({ 0x02, 0x11, 0x22, 0x33, 0x44, (juce::uint8) (id & 0xFF) });
        record->KsetCard (0, firstCard);
        auto* proxy = rackProxies.add (new KPembraDeviceProxy (std::move (record)));
        // Gives the proxy its definition by hand, as the rack is not registered anywhere.
        proxy->KsetDeviceDefinitionCache (&rack);
        ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<KPembraDSPPhysicalDevice> (proxy)));
    };
    discover (familyDeviceID, 600100);   // a card where the design has none
    discover (familyDeviceID + 1, 0);    // as the design

    // This fill also sets the listed IDs and the card flags that are read below.
    const auto menu = lines (view);
    // The manager lists in its own order: find each unit's entry by its ID.
    const int mismatched = view.KgetListedDeviceIDs().indexOf ((juce::int64) familyDeviceID);
    const int matching = view.KgetListedDeviceIDs().indexOf ((juce::int64) familyDeviceID + 1);
    ASSERT_TRUE (mismatched >= 0 && matching >= 0);
    const auto item = [] (int index) { return "  " + juce::String (KDeviceGUIComponent::kPopupMapFirst + index) + " "; };
    EXPECT_TRUE (menu.contains (item (mismatched) + "Rack 1 <02-11-22-33-44-01> [OFF] " + text (675))) << menu.joinIntoString ("\n");
    EXPECT_TRUE (menu.contains (item (matching) + "Rack 2 <02-11-22-33-44-02> [OFF]")) << menu.joinIntoString ("\n");
    // The flags use the same index as the listed IDs, so one index serves the entry, the ID and
    // the flag.
    EXPECT_FALSE (view.KgetCardMatchFlags()[mismatched]);
    EXPECT_TRUE (view.KgetCardMatchFlags()[matching]);

    view.KperformPopupAction (KDeviceGUIComponent::kPopupMapFirst + mismatched);
    // The mismatch does not hold the mapping back: it is already in place when the warning is
    // waited for.
    EXPECT_EQ (familyDeviceID, processor.KgetMappedDeviceID());
    auto* warning = KDeviceCardConfigWarningDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([warning] { return warning->isShowing(); }, 20000));
    // Two rows, as many as the rack's IOCARD_MAX. The differing card is in slot 0, hence row 0 is
    // the one that does not match.
    EXPECT_EQ (2, KDeviceCardConfigWarningDialog::KgetScreen()->KgetSlotCount());
    EXPECT_FALSE (KDeviceCardConfigWarningDialog::KgetScreen()->KrowMatches (0));
    KTest::KcloseWindow (*warning);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([warning] { return warning->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }, 20000));

    // The units use proxies that die with this test body, so the mapping, the cached dialogs and
    // the manager are let go here, before the array is destroyed.
    processor.KunmapPhysicalDevice();
    KBaseDialog::KreleaseCachedDialogs();
    KPhysicalDeviceManager::KdeleteInstance();
}

// A processor view marked as holding 3rd-party entries shows the red dot in edit mode only.
TEST_F (ControlDeviceViews, ThirdPartyMarkerShowsInEditModeOnly)
{
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (calvoriaProcessorModel, project.get(), nullptr));
    // The device stays with the local pointer and is not given to the project. The view is
    // declared after it and so is destroyed first.
    auto* device = dynamic_cast<KSizableComponent*> (made.get());
    ASSERT_NE (nullptr, device);
    device->KsetComponentSizeAndPosition (0, 0, 140, 110);
    KCalvoriaDSPDeviceGUIComponent view (device);
    view.KobjectInitialize();
    view.setSize (140, 110);
    const juce::Colour red (0xFFFF0000);

    struct Case
    {
        int mode;
        bool mark, shown;
    };
    // The second case keeps the mark and changes the mode, the third does the reverse, so each
    // condition is seen to hide the dot by itself.
    for (const auto& c : { Case { 0, true, true }, Case { 1, true, false }, Case { 0, false, false } })
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String ((int) c.mark));
        view.KsetDisplayMode (c.mode, true);
        view.KsetThirdPartyControlMark (c.mark);
        EXPECT_EQ (c.shown, view.KshowsThirdPartyMarker());
        const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());
        // Compares a painted pixel as well, so the answer of the view and its drawing cannot drift
        // apart.
        EXPECT_EQ (c.shown, snapshot.getPixelAt (6, 6) == red);
    }
}

// The processor's own embedded control device is listed without a component ID: its design
// opens with kind 4.
TEST_F (FamilyDeviceViews, EmbeddedControlDeviceOpensWithTheKindWithoutComponentID)
{
    // Loaded from XML, as this control device sits inside the processor and not beside it in the
    // project.
    auto loaded = KTest::KloadObject ("<PEMBRA_DSP_DEVICE DEF_ID=\"701016\" NAME=\"Source\">"
                                      "<PEMBRA_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Processor Control\">"
                                      "<PEMBRA_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/></PEMBRA_CONTROL_DEVICE></PEMBRA_DSP_DEVICE>",
                                      project.get());
    auto* device = dynamic_cast<KPembraDSPDevice*> (loaded.get());
    ASSERT_NE (nullptr, device);
    // Given up only after the cast has succeeded, so a failed check still deletes the object. The
    // project takes over in the next line.
    loaded.release();
    project->KaddChild (device);
    // The test prepares the Tapview list by hand: the IDs are put in order first and then matched
    // to their devices. The embedded device has to end up in it under its reserved ID.
    device->KnormaliseTapviewIDList();
    device->KresolveTapviewDevices();
    ASSERT_TRUE (device->KhasControlDevices());
    ASSERT_EQ (KPembraDSPDevice::kEmbeddedTapviewID, device->KgetTapviewIDList()[0]);

    auto& view = show (*device);
    // Asks isVisible() and not isShowing(), since this view is not on the desktop.
    EXPECT_TRUE (view.KgetTapviewButton().isVisible());
    const auto menu = KTest::KdescribeMenu (view.KgetTapviewMenu(), true);
    EXPECT_EQ (juce::String ("1 ") + text (826) + "Processor Control", menu[0]);
    // The same choice number sends kind 3 for a control device that stands beside the processor;
    // here the reserved ID makes it kind 4.
    view.KperformTapviewChoice (1);
    EXPECT_EQ (juce::StringArray ({ "configuration 4 device" }), listener.calls);
}
