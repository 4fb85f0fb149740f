#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KSidePanels.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KNetworkViewSight.h"
#include "app/tests/KPaletteLeaf.h"
#include "app/tests/KProjectWorkspace.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KNetworkAddress.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/dialogs/KConsoleBOMDialog.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/setup/KDeviceCardConfigWarningDialog.h"
#include "ui/widgets/KBaseComboBox.h"
#include "ui/widgets/KProjectTitleBar.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

// The card frame of the shipped library, worked as a new user works it: dropped from the
// palette it asks for its cards, which stand in its design, open their pages and go into the
// bill of material and the saved project; mapped to a unit that reports other cards it warns,
// and going online compiles the cards into the netlist.
namespace
{
    constexpr int cardFrameModel = 701034;
    constexpr int cardFrameNoCard = 9999999;

    // Boards the frame takes, and the modules that stand for them in its design.
    constexpr int cardFrameAESIn = 600011, cardFrameAnalogIn8 = 600006, cardFrameAnalogOut8 = 600007;
    constexpr int cardFrameSerial = 600025, cardFrameDante64 = 600100;
    constexpr int cardFrameAESInModule = 65515, cardFrameAnalogInModule = 65527, cardFrameAnalogOutModule = 65526;
    constexpr int cardFrameSerialInModule = 65507, cardFrameSerialOutModule = 65506;
    constexpr int cardFrameDanteInModule = 65525, cardFrameDanteOutModule = 65524;
    constexpr int cardFrameDanteSlot = 31;
    constexpr int cardFrameTriggerModule = 65520, cardFrameTriggerSlot = 32; // the processor's own preset triggers

    // The choices of the fitting every test starts from: what the dialog shows, the board it fits.
    struct CardFrameChoice
    {
        int slot; // 0 to 7; -1 for the Dante option card
        const char* shown;
        int board;
    };
    const CardFrameChoice cardFrameChoices[] = {
        { 0, "4 Ch AES/EBU In", cardFrameAESIn },
        { 1, "8 Ch Mic/Line In", cardFrameAnalogIn8 },
        { 4, "8 Ch Line Out", cardFrameAnalogOut8 },
        { 6, "RS-232/RS-485 Serial Port", cardFrameSerial },
        { -1, "Dante 64x64 (48KHz)", cardFrameDante64 },
    };

    /** The (slot, module object ID) of every card module of the schematic, sorted. */
    std::multiset<std::pair<int, int>> cardFrameModulesOf (const KSchematicContainer& schematic)
    {
        std::multiset<std::pair<int, int>> modules;
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
            if (auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (schematic.KgetChild (i)))
                modules.insert ({ card->KgetSlot(), card->KgetObjectID() });
        return modules;
    }

    /** The modules the fitting of cardFrameChoices puts in the design, with the device's own
        preset-trigger card. */
    const std::multiset<std::pair<int, int>> cardFrameFittedModules {
        { 1, cardFrameAESInModule },     { 2, cardFrameAnalogInModule },   { 5, cardFrameAnalogOutModule },
        { 7, cardFrameSerialInModule },  { 7, cardFrameSerialOutModule },  { cardFrameDanteSlot, cardFrameDanteInModule },
        { cardFrameDanteSlot, cardFrameDanteOutModule }, { cardFrameTriggerSlot, cardFrameTriggerModule },
    };

    KSchematicContainer* cardFrameSchematicOf (KPembraDSPDevice& device)
    {
        for (int i = 0; i < device.KgetNumChildren(); ++i)
            if (auto* schematic = dynamic_cast<KSchematicContainer*> (device.KgetChild (i)))
                return schematic;
        return nullptr;
    }

    /** The view of the model among the editor's children. */
    template <typename View>
    View* cardFrameViewOf (juce::Component& editor, const KBaseObject* model)
    {
        for (auto* child : editor.getChildren())
            if (auto* view = dynamic_cast<View*> (child); view != nullptr && dynamic_cast<KBaseObject*> (view->KgetDataModel()) == model)
                return view;
        return nullptr;
    }

    /** An offline console with a new project open, as a new user starts. */
    class CardFrameProcessor : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;
            startTheConsole();
            ASSERT_FALSE (HasFatalFailure());
            window->setBounds (0, 0, 1600, 1000);
            ASSERT_TRUE (console().kcreateNewProject());
            ASSERT_NE (nullptr, panel());
        }

        /** How the console starts: offline here; online on the loopback where a test needs
            units. */
        virtual void startTheConsole()
        {
            startOffline();
            startConsole();
        }

        void TearDown() override
        {
            if (started)
            {
                KTest::KdismissMenus();
                for (juce::Component* dialog : { (juce::Component*) KDeviceCardConfigDialog::KgetInstance(),
                                                 (juce::Component*) KDeviceCardConfigWarningDialog::KgetInstance(),
                                                 (juce::Component*) KConsoleBOMDialog::KgetInstance() })
                    if (dialog->isShowing())
                        KTest::KcloseWindow (*dialog);
                if (window != nullptr && project() != nullptr)
                    project()->KsetModifiedWithChildren (false);
            }
            KConsoleFixture::TearDown();
        }

        KProjectContainer* project() const { return console().kgetProject(); }
        KProjectEditorPanel* panel() const { return console().kgetProjectEditorPanel(); }
        KBaseEditor& projectEditor() const { return *panel()->KgetEditor(); }
        juce::File projectFile() const { return folder.KgetFolder().getChildFile ("Card Frame.pjxml"); }

        /** Drags the card frame from the palette onto the project and answers it. */
        KPembraDSPDevice* placeCardFrame()
        {
            auto* leaf = KTest::KfindPaletteLeaf (KTest::KgetPaletteTree().getRootItem(), [] (const KDragAndDropData& data)
                                                  { return KTest::KgetDraggedDefinitionID (data) == cardFrameModel; });
            EXPECT_NE (nullptr, leaf) << "the palette offers no card frame";
            return leaf != nullptr ? dynamic_cast<KPembraDSPDevice*> (KTest::KdropPaletteLeaf (*window, *leaf, projectEditor(), { 600, 300 }))
                                   : nullptr;
        }

        /** The option dialog once it shows for the device; null when it does not. */
        static KDeviceCardConfigDialog* optionDialogFor (const KPembraDSPDevice& device)
        {
            auto* dialog = KDeviceCardConfigDialog::KgetInstance();
            KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); });
            return dialog->isShowing() && dialog->KgetDevice() == &device ? dialog : nullptr;
        }

        /** Opens the choice box's list with a click and picks the item, as the user does. */
        static bool pick (KStringComboBox& box, const juce::String& text)
        {
            auto& combo = box.KgetComboBox();
            return KTest::KclickToOpenMenu (combo, combo.getLocalBounds().getCentre()) && KTest::KchooseMenuItem (text);
        }

        static KStringComboBox& boxOf (KDeviceCardConfigScreen& screen, int slot)
        {
            return slot < 0 ? screen.KgetDanteBox() : screen.KgetSlotBox (slot);
        }

        /** Places the frame, fits the cards of cardFrameChoices through its option dialog and
            closes it with Ok; the device, or null when a step failed. */
        KPembraDSPDevice* placeAndFitCardFrame()
        {
            auto* device = placeCardFrame();
            if (device == nullptr)
            {
                ADD_FAILURE() << "the drop placed no card frame";
                return nullptr;
            }
            if (optionDialogFor (*device) == nullptr)
            {
                ADD_FAILURE() << "the drop opened no option dialog for the frame";
                return nullptr;
            }
            auto& screen = *KDeviceCardConfigDialog::KgetScreen();
            for (const auto& choice : cardFrameChoices)
                if (! pick (boxOf (screen, choice.slot), choice.shown))
                {
                    ADD_FAILURE() << "no choice " << choice.shown << ": " << KTest::KgetOpenMenuItemTexts().joinIntoString ("|");
                    KTest::KdismissMenus();
                    return nullptr;
                }
            closeOptionDialog();
            return device;
        }

        static void closeOptionDialog()
        {
            auto* dialog = KDeviceCardConfigDialog::KgetInstance();
            KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }));
        }

        /** The child panel of the key once it shows; null when it does not. */
        KEditorPanel* shownPanel (juce::uint32 key) const
        {
            auto* child = dynamic_cast<KEditorPanel*> (panel()->KgetChildEditorPanel (key));
            return child != nullptr && child->isShowing() ? child : nullptr;
        }

        /** The device's schematic, opened as the user does with a double-click on its view. */
        KEditorPanel* openSchematic (KPembraDSPDevice& device)
        {
            auto* view = cardFrameViewOf<KPembraDSPDeviceGUIComponent> (projectEditor(), &device);
            if (view == nullptr)
                return nullptr;
            KTest::KdoubleClick (*view, view->getLocalBounds().getCentre());
            KTest::KdeliverMessages();
            return shownPanel (device.KgetComponentID());
        }

        /** The boards of the device's eight slots, then of its Dante card. */
        static std::vector<int> boardsOf (const KPembraDSPDevice& device)
        {
            std::vector<int> boards;
            for (int slot = 0; slot < 8; ++slot)
                boards.push_back (device.KgetSlotCardID (slot));
            boards.push_back (device.KgetDanteCardID());
            return boards;
        }

        const std::vector<int> fittedBoards { cardFrameAESIn, cardFrameAnalogIn8, cardFrameNoCard, cardFrameNoCard, cardFrameAnalogOut8,
                                              cardFrameNoCard, cardFrameSerial, cardFrameNoCard, cardFrameDante64 };

        KTest::KTemporaryFolder folder;
    };
}

// The drop opens the option dialog for the new frame; each card chosen there is fitted at
// once and stands in the design, and a card beyond the frame's 32 analog inputs is refused
// with the limit and the box goes back to the slot's card.
TEST_F (CardFrameProcessor, ADroppedFrameTakesItsCardsFromTheOptionDialogWithinItsAnalogLimit)
{
    auto* device = placeCardFrame();
    ASSERT_NE (nullptr, device);
    auto* dialog = optionDialogFor (*device);
    ASSERT_NE (nullptr, dialog) << "the drop opened no option dialog for the frame";
    auto& screen = *KDeviceCardConfigDialog::KgetScreen();
    EXPECT_EQ (8, screen.KgetSlotCount());
    EXPECT_TRUE (screen.KisDanteSectionShown());
    EXPECT_TRUE (screen.KisSystemSectionShown());

    for (const auto& choice : cardFrameChoices)
    {
        SCOPED_TRACE (choice.shown);
        ASSERT_TRUE (pick (boxOf (screen, choice.slot), choice.shown));
        EXPECT_EQ (choice.board, choice.slot < 0 ? device->KgetDanteCardID() : device->KgetSlotCardID (choice.slot));
        EXPECT_EQ (juce::String (choice.shown), boxOf (screen, choice.slot).KgetComboBox().getText());
    }
    auto* schematic = cardFrameSchematicOf (*device);
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (cardFrameFittedModules, cardFrameModulesOf (*schematic));

    // 4 AES/EBU and 8 analog inputs, then 8 more in each of slots 3 and 4: 28. Eight more
    // would make 36.
    for (int slot : { 2, 3 })
        ASSERT_TRUE (pick (screen.KgetSlotBox (slot), "8 Ch Mic/Line In"));
    answerer.emplace();
    ASSERT_TRUE (pick (screen.KgetSlotBox (5), "8 Ch Mic/Line In"));
    KTest::KdeliverMessages();
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ (KDialogKind::warningOkCancel, answerer->KgetRequests()[0].kind);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (412) + "32" + KUtility::KgetLocalizedMessageText (414),
               answerer->KgetRequests()[0].message);
    EXPECT_EQ (cardFrameNoCard, device->KgetSlotCardID (5));
    EXPECT_EQ ("None", screen.KgetSlotBox (5).KgetComboBox().getText());
    // An output card in the same slot is within the limits.
    ASSERT_TRUE (pick (screen.KgetSlotBox (5), "8 Ch Line Out"));
    EXPECT_EQ (cardFrameAnalogOut8, device->KgetSlotCardID (5));
    KTest::KwriteSnapshot (*dialog, "card-frame-option-dialog");

    // Closed, the inspector shows the frame with the cards chosen.
    closeOptionDialog();
    auto& display = KObjectPropertyPanel::KfindInstance()->KgetPropertyDisplay();
    const auto shownChoice = [&display] (int property)
    {
        auto* box = dynamic_cast<KStringComboBox*> (display.KgetPropertyBox (property));
        return box != nullptr && display.KisPropertyShown (property) ? box->KgetComboBox().getText() : juce::String();
    };
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return shownChoice (KDeviceCardConfigScreen::kFirstSlotProperty) == "4 Ch AES/EBU In"; }))
        << shownChoice (KDeviceCardConfigScreen::kFirstSlotProperty);
    EXPECT_EQ ("Dante 64x64 (48KHz)", shownChoice (KDeviceCardConfigScreen::kDanteProperty));
}

// In the frame's schematic the AES/EBU card and the Dante card each open their page on a
// double-click, and the bill of material lists the frame with its cards by their order codes.
TEST_F (CardFrameProcessor, TheFittedCardsOpenTheirPagesAndFillTheBillOfMaterial)
{
    auto* device = placeAndFitCardFrame();
    ASSERT_NE (nullptr, device);
    auto* schematicPanel = openSchematic (*device);
    ASSERT_NE (nullptr, schematicPanel) << "the frame's schematic did not open";
    // Maximised, as the user enlarges it to reach the cards below the first.
    auto* maximise = schematicPanel->KgetTitleBar()->KgetButton (KTitleBar::kMaximizeButton);
    ASSERT_TRUE (maximise != nullptr && maximise->isShowing());
    KTest::Kclick (*maximise, maximise->getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    auto* editor = schematicPanel->KgetEditor();

    struct Page
    {
        int module;
        bool settings; // the page shows channel settings of the processor's hardware
    };
    for (const auto& page : { Page { cardFrameAESInModule, true }, Page { cardFrameDanteInModule, false } })
    {
        SCOPED_TRACE (page.module);
        KGUISizableComponent* cardView = nullptr;
        for (int i = 0; i < editor->KgetNumChildren() && cardView == nullptr; ++i)
            if (auto* view = dynamic_cast<KGUISizableComponent*> (editor->KgetChild (i));
                view != nullptr && view->KgetDataModel() != nullptr && view->KgetDataModel()->KgetObjectID() == page.module)
                cardView = view;
        ASSERT_NE (nullptr, cardView) << "the schematic shows no such card";
        auto* card = dynamic_cast<KDSPPhysicalIOCardComponent*> (cardView->KgetDataModel());
        ASSERT_NE (nullptr, card);
        KTest::KdoubleClick (*cardView, cardView->getLocalBounds().getCentre());
        KTest::KdeliverMessages();
        auto* cardPanel = schematicPanel->KgetModuleControlPanel (card->KgetComponentID());
        ASSERT_NE (nullptr, cardPanel) << "the double-click opened no page";
        EXPECT_TRUE (cardPanel->isShowing());
        EXPECT_EQ (card->KgetName(), cardPanel->KgetTitleBar()->KgetTitle());
        EXPECT_EQ (page.settings, ! KWorkspaceTest::KcontrolViewsOf (*cardPanel->KgetDisplay()).empty());
        KTest::KwriteSnapshot (*window, juce::String ("card-frame-card-page-") + juce::String (page.module));

        // Closed, as the user closes it, so that it covers no other card.
        auto* close = cardPanel->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton);
        ASSERT_TRUE (close != nullptr && close->isShowing());
        KTest::Kclick (*close, close->getLocalBounds().getCentre());
        KTest::KdeliverMessages();
        EXPECT_FALSE (cardPanel->isVisible());
    }
    EXPECT_TRUE (answerer->KgetRequests().empty()) << answerer->KgetRequests().front().message;

    // The new project is saved first, as the export asks.
    answerer.emplace();
    answerer->KaddAnswer (0);
    answerer->KaddAnswer (0, projectFile().getFullPathName());
    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "Project"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Export Bill Of Materials ..."));
    auto* bom = KConsoleBOMDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([bom] { return bom->isShowing(); }));
    EXPECT_TRUE (projectFile().existsAsFile());
    auto* screen = KConsoleBOMDialog::KgetCurrentScreen();
    ASSERT_NE (nullptr, screen);
    int row = 0;
    while (row < screen->getNumRows() && screen->KgetCellText (row, KConsoleBOMScreen::deviceName) != device->KgetName())
        ++row;
    ASSERT_LT (row, screen->getNumRows()) << "the bill of material lists no frame";
    EXPECT_EQ ("1 x (KV-DI4), 1 x (KV-AI8), 1 x (KV-AO8), 1 x (KV-SP2), 1 x (KV-DN64)",
               screen->KgetCellText (row, KConsoleBOMScreen::deviceOptions));
    KTest::KwriteSnapshot (*bom, "card-frame-bill-of-material");
    KTest::Kclick (bom->KgetOkButton(), bom->KgetOkButton().getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([bom] { return ! bom->isShowing(); }));
}

// Saved, closed and opened again through the file commands, the frame comes back with its
// cards, its Dante card and their modules in the design.
TEST_F (CardFrameProcessor, ASavedFrameOpensAgainWithItsCards)
{
    auto* device = placeAndFitCardFrame();
    ASSERT_NE (nullptr, device);
    ASSERT_EQ (fittedBoards, boardsOf (*device));
    const auto name = device->KgetName();
    const int danteChannels = device->KgetDantePointCount();

    answerer.emplace();
    answerer->KaddAnswer (0, projectFile().getFullPathName());
    ASSERT_TRUE (console().ksaveProjectAs());
    ASSERT_TRUE (console().kcloseProject());
    ASSERT_EQ (nullptr, project());
    answerer.emplace();
    answerer->KaddAnswer (0, projectFile().getFullPathName());
    ASSERT_TRUE (console().kopenProject());
    ASSERT_NE (nullptr, project());

    KPembraDSPDevice* reopened = nullptr;
    for (int i = 0; i < project()->KgetNumChildren() && reopened == nullptr; ++i)
        reopened = dynamic_cast<KPembraDSPDevice*> (project()->KgetChild (i));
    ASSERT_NE (nullptr, reopened);
    EXPECT_EQ (name, reopened->KgetName());
    EXPECT_EQ (fittedBoards, boardsOf (*reopened));
    EXPECT_EQ (danteChannels, reopened->KgetDantePointCount());
    auto* schematic = cardFrameSchematicOf (*reopened);
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (cardFrameFittedModules, cardFrameModulesOf (*schematic));
    // The file chooser, and nothing else.
    ASSERT_EQ (1u, answerer->KgetRequests().size()) << answerer->KgetRequests().back().message;
    EXPECT_EQ (KDialogKind::openFile, answerer->KgetRequests()[0].kind);
}

namespace
{
    /** The console online on the loopback with a simulated frame whose cards differ from the
        fitting: AES/EBU inputs in slot 1 and the Dante card as designed, four analog inputs in
        slot 2 where the design has eight, nothing in slots 5 and 7. */
    class CardFrameProcessorOnline : public CardFrameProcessor
    {
    protected:
        void startTheConsole() override
        {
            // A reply or connect that is merely late on a loaded machine must not end the
            // discovery or the compile the test then finds wanting.
            network.KgetContext().settings.replyBudgetMs = 20000;
            network.KgetContext().settings.connectWaitMs = 5000;
            useAddresses ({ "127.0.0.1" }, network.KgetContext());
            startConsole();
        }

        /** Starts the unit and waits until the console holds it online; null when it never does. */
        KPhysicalDevice* startUnit()
        {
            KTest::KPembraDeviceSimulator::Identity identity;
            identity.mac = unitMAC;
            identity.model = "QO-3232";
            identity.name = "Stage Rack";
            identity.version = "6.0.2"; // the firmware its model ships with
            identity.slotCardTypes = { { 1, 7 }, { 2, 1 } }; // the unit's codes of CARD_AES_IN_4 and CARD_AIN_4
            identity.danteCardType = 18;                      // CARD_DANTE_64_48K
            unit = std::make_unique<KTest::KPembraDeviceSimulator> ("127.0.0.1", network.KgetContext().settings.textProtocolDiscoveryPort,
                                                                    identity);
            if (! unit->KisRunning())
                return nullptr;
            unit->KstartHeartBeats (500);
            KPhysicalDevice* found = nullptr;
            KTest::KpumpMessagesUntil ([&found]
            {
                found = KPhysicalDeviceManager::KgetInstance()->KgetPhysicalDevice (unitID());
                return found != nullptr && found->KisDeviceOnline();
            }, 20000);
            return found != nullptr && found->KisDeviceOnline() ? found : nullptr;
        }

        static juce::uint64 unitID()
        {
            juce::uint8 bytes[6] {};
            return KUtility::KconvertMACTextToBytes (unitMAC, bytes) ? KUtility::KconvertMACBytesToInt64 (bytes) : 0;
        }

        static constexpr const char* unitMAC = "00-1D-C1-00-03-21";

        // After the state reset of the base: the services stop before its managers go.
        KTest::KServiceTestNetwork network;
        std::unique_ptr<KTest::KPembraDeviceSimulator> unit;
    };
}

// The unit is found and gets a processor's tile. In the frame's mapping menu it is marked
// as not matching; mapped, the warning shows both sides slot by slot. Going online compiles
// the design's cards, slot by slot, into the netlist's card table.
TEST_F (CardFrameProcessorOnline, AUnitWithOtherCardsIsWarnedOfAtMappingAndTheLoadCompilesTheDesignsCards)
{
    auto* found = startUnit();
    ASSERT_NE (nullptr, found) << "the console did not find the unit";
    // In the console's network view it stands on a processor's tile, under the unit's name.
    auto& bar = *dynamic_cast<juce::MenuBarComponent*> (window->getMenuBarComponent());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "View"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Network View"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this]
    {
        auto* tile = KWorkspaceTest::KtileOf (console(), unitID());
        return tile != nullptr && tile->isShowing();
    }, 20000)) << "the network view shows no tile for the unit";
    auto* tile = KWorkspaceTest::KtileOf (console(), unitID());
    EXPECT_NE (nullptr, dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (tile));
    EXPECT_EQ ("Stage Rack", tile->KgetPhysicalDevice()->KgetName());
    ASSERT_TRUE (KTest::KopenBarMenu (bar, "View"));
    ASSERT_TRUE (KTest::KchooseMenuItem ("Project View"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return panel()->isShowing(); }));

    auto* device = placeAndFitCardFrame();
    ASSERT_NE (nullptr, device);
    auto* view = cardFrameViewOf<KPembraDSPDeviceGUIComponent> (projectEditor(), device);
    ASSERT_NE (nullptr, view);
    KTest::Kclick (*view, { 20, 8 }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KTest::KgetOpenMenus().isEmpty(); }));
    ASSERT_TRUE (KTest::KchooseMenuItem (KUtility::KgetLocalizedText (246)));
    juce::String entry;
    for (const auto& text : KTest::KgetOpenMenuItemTexts())
        if (text.startsWith ("Stage Rack"))
            entry = text;
    ASSERT_TRUE (entry.isNotEmpty()) << KTest::KgetOpenMenuItemTexts().joinIntoString ("|");
    EXPECT_TRUE (entry.endsWith (KUtility::KgetLocalizedText (675))) << entry;
    ASSERT_TRUE (KTest::KchooseMenuItem (entry));
    EXPECT_EQ (unitID(), device->KgetMappedDeviceID());

    auto* warning = KDeviceCardConfigWarningDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([warning] { return warning->isShowing(); })) << "no warning after the mapping";
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (263), warning->KgetWarningLabel().getText());
    auto& sides = *KDeviceCardConfigWarningDialog::KgetScreen();
    EXPECT_EQ (8, sides.KgetSlotCount());
    EXPECT_TRUE (sides.KisDanteSectionShown());
    struct Row
    {
        int row; // a slot, or 24 for the Dante card
        const char* unitCard;
        const char* designCard;
        bool matches;
    };
    const Row rows[] = {
        { 0, "4 Ch AES/EBU In", "4 Ch AES/EBU In", true },       { 1, "4 Ch Mic/Line In", "8 Ch Mic/Line In", false },
        { 2, "Empty Slot", "Empty Slot", true },                 { 4, "Empty Slot", "8 Ch Line Out", false },
        { 6, "Empty Slot", "RS-232/RS-485 Serial Port", false }, { 24, "Dante 64x64 (48KHz)", "Dante 64x64 (48KHz)", true },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.row);
        EXPECT_EQ (juce::String (r.unitCard), sides.KgetPhysicalBox (r.row).getText());
        EXPECT_EQ (juce::String (r.designCard), sides.KgetDesignBox (r.row).getText());
        EXPECT_EQ (r.matches, sides.KrowMatches (r.row));
    }
    KTest::KwriteSnapshot (*warning, "card-frame-mismatch-warning");
    KTest::KcloseWindow (*warning);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([warning] { return ! warning->isShowing(); }));

    // Saved, so that going online asks nothing; then the title bar's mode button.
    answerer.emplace();
    answerer->KaddAnswer (0, projectFile().getFullPathName());
    ASSERT_TRUE (console().ksaveProjectAs());
    auto* mode = dynamic_cast<juce::Button*> (panel()->KgetProjectTitleBar()->findChildWithID ("mode"));
    ASSERT_TRUE (mode != nullptr && mode->isShowing());
    KTest::Kclick (*mode, mode->getLocalBounds().getCentre());
    auto* load = KConsoleGoOnlineDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([load] { return load->isShowing(); }, 30000))
        << (answerer->KgetRequests().empty() ? juce::String() : answerer->KgetRequests().back().message);

    auto* netlist = device->KgetCompiledNetlist();
    ASSERT_NE (nullptr, netlist) << "the frame was not compiled";
    // One entry a slot: the design's board, or none.
    const auto& table = netlist->KgetCardConfigList();
    const std::vector<juce::uint32> slotBoards (fittedBoards.begin(), fittedBoards.begin() + 8);
    EXPECT_EQ (slotBoards, std::vector<juce::uint32> (table.begin(), table.begin() + netlist->KgetCardConfigCount()));

    // Cancelled, the project stays in design mode.
    KTest::Kclick (load->KgetCancelButton(), load->KgetCancelButton().getLocalBounds().getCentre());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([this, load] { return ! load->isShowing() && ! panel()->KisOnline(); }, 30000));
}
