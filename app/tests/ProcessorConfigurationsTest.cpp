#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KMultiPageEditorPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KSidePanels.h"
#include "app/tests/KPanelSight.h"
#include "app/tests/KSiteConsole.h"
#include "app/tests/KProjectWorkspace.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "dsp/KDSPParameterID.h"
#include "pages/KControlBaseComponent.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/canvas/KGUIThumb.h"
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"
#include "ui/controlviews/KGUIControlButtonComponent.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KPageSelectionDisplay.h"
#include "ui/editors/KSchedulerEditor.h"
#include "ui/widgets/KProjectTitleBar.h"
#include "ui/widgets/KTitleBar.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"
#include "ui/widgets/tests/TitleBarOverlaps.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

// A processor placed on the project overview opens the project-wide configurations that it
// carries from its buttons and popup entries, and the control schematic opened so takes
// blocks and links that a save keeps.
namespace
{
    constexpr int configurationControlModel = 701012;   // a control device that carries a Tapview design
    constexpr juce::uint32 configurationScheduleKey = 65535;
    constexpr juce::uint32 configurationControllerKey = 65534;
    constexpr int configurationInputTypeParameter = 1; // the hardware module's line or microphone input

    /** The view of a point among the component's descendants. */
    KGUIIO* configurationPointView (juce::Component& component, const KIO* point)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* view = dynamic_cast<KGUIIO*> (child); view != nullptr && view->KgetIOModel() == point)
                return view;
            if (auto* found = configurationPointView (*child, point))
                return found;
        }
        return nullptr;
    }

    /** The sample site open in the console. */
    class ProcessorConfigurations : public KTest::KSiteConsole
    {
    protected:
        /** Drags the control-logic block of that description from the palette onto the
            editor at the point and answers the block placed, or null. */
        KConnectivityComponent* dropBlock (KBaseEditor& editor, const juce::String& description, juce::Point<int> at)
        {
            auto* leaf = KTest::KfindPaletteLeaf (paletteTree().getRootItem(), [&description] (const KDragAndDropData& data)
            {
                const auto* definition = static_cast<const KObjectDefinition*> (data.dragPayload);
                return data.dragKind == KComponentSelectionDisplay::kDragKindControlLogic && definition != nullptr
                       && definition->KgetDescription() == description;
            });
            EXPECT_NE (nullptr, leaf) << "the palette offers no " << description;
            return leaf != nullptr ? dynamic_cast<KConnectivityComponent*> (dropFromPalette (*leaf, editor, at)) : nullptr;
        }

        /** Places a processor and opens the project's control schematic from its button:
            the panel in front that shows it, or null. */
        KEditorPanel* openControlSchematic()
        {
            auto* view = placeProcessor();
            if (view == nullptr)
                return nullptr;
            KTest::Kclick (view->KgetControllerButton(), view->KgetControllerButton().getLocalBounds().getCentre());
            auto* opened = frontPanel (configurationControllerKey);
            return opened != nullptr && dynamic_cast<KControlSchematicEditor*> (opened->KgetEditor()) != nullptr ? opened : nullptr;
        }
    };
}

TEST_F (ProcessorConfigurations, EveryButtonAndEntryOpensTheConfigurationItNames)
{
    auto* view = placeProcessor();
    ASSERT_NE (nullptr, view);
    // The first processor of the site takes the project's scheduler and controller.
    ASSERT_TRUE (processor->KisScheduleOption() && processor->KisControllerOption());
    ASSERT_NE (nullptr, processor->KgetCANController());
    const auto canKey = (juce::uint32) (1 << 16) | (juce::uint32) processor->KgetComponentID();

    // A control device whose Tapview design the processor carries.
    auto control =
        KObjectFactory::KcreateObjectAs<KPembraControlDevice> (configurationControlModel, project(), nullptr);
    ASSERT_NE (nullptr, control);
    control->KcreateDefaultChild();
    auto& controlDevice = *control;
    project()->KaddChild (control.release());
    processor->KsetTapviewIDList ({ (juce::uint16) controlDevice.KgetComponentID() });
    processor->KresolveTapviewDevices();
    processor->KsetWebOption (true);
    view->KobtainDataFromModel();
    ASSERT_TRUE (view->KgetWebButton().isShowing() && view->KgetTapviewButton().isShowing());

    struct Case
    {
        const char* name;
        std::function<void()> gesture;
        juce::uint32 key;
        KBaseObject* opens;
        juce::String title;
    };
    auto click = [] (juce::Button& button)
    { return [&button] { KTest::Kclick (button, button.getLocalBounds().getCentre()); }; };
    // An entry of the view's popup: listed with its text, chosen as the menu's answer.
    auto choose = [view] (int item, int shortText)
    {
        return [view, item, shortText]
        {
            juce::PopupMenu menu;
            view->KfillPopupMenu (menu);
            bool listed = false;
            for (juce::PopupMenu::MenuItemIterator entries (menu); entries.next();)
                listed = listed || (entries.getItem().itemID == item &&
                                    entries.getItem().text == KUtility::KgetLocalizedShortText (shortText));
            EXPECT_TRUE (listed);
            view->KperformPopupAction (item);
        };
    };
    auto* schedule = dynamic_cast<KBaseObject*> (project()->KgetProjectScheduleContainer());
    auto* controls = dynamic_cast<KBaseObject*> (project()->KgetControlSchematic());
    // The project keeps no web-interface document: its entry and button open nothing, and
    // each tells the user, under the button's text, what the option does.
    const int panels = panel()->KgetContentHolder()->getNumChildComponents();
    const std::function<void()> webGestures[] = { choose (KPembraDSPDeviceGUIComponent::kPopupWebInterface, 34),
                                                  click (view->KgetWebButton()) };
    for (const auto& gesture : webGestures)
    {
        answerer.emplace();
        gesture();
        KTest::KdeliverMessages();
        ASSERT_EQ (1u, answerer->KgetRequests().size());
        const auto& box = answerer->KgetRequests().front();
        EXPECT_EQ (KDialogKind::information, box.kind);
        EXPECT_EQ (KUtility::KgetLocalizedText (718), box.title);
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (515), box.message);
        EXPECT_EQ (panels, panel()->KgetContentHolder()->getNumChildComponents());
    }

    // Each panel's title says what it edits: the CAN bus controller (a container named by
    // default only) by the button's text and its processor's name.
    const auto canTitle = KUtility::KgetLocalizedText (867) + " : " + processor->KgetName();
    const Case cases[] = {
        { "scheduler entry", choose (KPembraDSPDeviceGUIComponent::kPopupScheduler, 35), configurationScheduleKey,
          schedule, "Project Schedule Editor" },
        { "controller entry", choose (KPembraDSPDeviceGUIComponent::kPopupController, 36), configurationControllerKey,
          controls, "Project Controller Editor" },
        { "CAN bus button", click (view->KgetCANButton()), canKey,
          dynamic_cast<KBaseObject*> (processor->KgetCANController()), canTitle },
        // The button's own menu is modal; its choice is what it hands on.
        { "Tapview choice", [view] { view->KperformTapviewChoice (1); }, controlDevice.KgetComponentID(),
          &controlDevice, controlDevice.KgetName() },
        // Open already, but covered: each comes to the front again.
        { "scheduler button", click (view->KgetSchedulerButton()), configurationScheduleKey, schedule,
          "Project Schedule Editor" },
        { "controller button", click (view->KgetControllerButton()), configurationControllerKey, controls,
          "Project Controller Editor" },
        { "CAN bus button again", click (view->KgetCANButton()), canKey,
          dynamic_cast<KBaseObject*> (processor->KgetCANController()), canTitle },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.gesture();
        KTest::KdeliverMessages();
        auto* front = frontPanel (c.key);
        ASSERT_NE (nullptr, front);
        EXPECT_EQ (c.opens, dynamic_cast<KBaseObject*> (panel()->KgetChildContainer (c.key)));
        EXPECT_EQ (c.title, front->KgetTitleBar()->KgetTitle());
    }
    KTest::KwriteSnapshot (*window, "processor-configurations-opened");
}

TEST_F (ProcessorConfigurations, TheControlSchematicOpenedFromAProcessorKeepsThePlacedAndLinkedBlocks)
{
    auto* opened = openControlSchematic();
    ASSERT_NE (nullptr, opened);
    auto* editor = opened->KgetEditor();
    auto& schematic = *project()->KgetControlSchematic();
    const int blocksBefore = schematic.KgetNumChildren();

    // The palette offers the control-logic blocks: two of them go below the site's blocks.
    KConnectivityComponent* blocks[2] = {};
    const char* const blockNames[] = { "Logic AND", "Logic NOT" };
    for (int i = 0; i < 2; ++i)
    {
        blocks[i] = dropBlock (*editor, blockNames[i], { 30 + 180 * i, 270 });
        ASSERT_NE (nullptr, blocks[i]);
    }
    ASSERT_LT (0, blocks[0]->KgetNumOutputPoints());
    ASSERT_LT (0, blocks[1]->KgetNumInputPoints());
    auto* from = configurationPointView (*editor, blocks[0]->KgetOutputPoint (0));
    auto* onto = configurationPointView (*editor, blocks[1]->KgetInputPoint (0));
    ASSERT_TRUE (from != nullptr && onto != nullptr);

    // A wire drawn from the first block's output onto the second's input.
    const juce::Point<int> press { 7, 5 };
    const auto over = from->getLocalPoint (onto, press);
    KTest::KmouseDown (*from, press);
    KTest::KmouseDrag (*from, press + juce::Point<int> (8, 0));
    KTest::KmouseDrag (*from, over + juce::Point<int> (1, 0));
    KTest::KmouseDrag (*from, over);
    KTest::KmouseUp (*from, over);
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([from] { return ! from->isDragAndDropActive(); }));
    ASSERT_EQ (1, blocks[0]->KgetOutputPoint (0)->KgetOutputLinks().size());
    KTest::KwriteSnapshot (*opened, "control-schematic-opened-from-processor");

    const auto names = juce::StringArray { dynamic_cast<KNamedComponent*> (blocks[0])->KgetName(),
                                         dynamic_cast<KNamedComponent*> (blocks[1])->KgetName() };
    ASSERT_TRUE (console().ksaveProject());
    ASSERT_TRUE (console().kcloseProject());
    ASSERT_TRUE (console().kloadProject (siteFile().getFullPathName()));

    auto& reopened = *project()->KgetControlSchematic();
    ASSERT_EQ (blocksBefore + 2, reopened.KgetNumChildren());
    auto* first = dynamic_cast<KConnectivityComponent*> (reopened.KgetChild (blocksBefore));
    auto* second = dynamic_cast<KConnectivityComponent*> (reopened.KgetChild (blocksBefore + 1));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (names, (juce::StringArray { dynamic_cast<KNamedComponent*> (first)->KgetName(),
                                         dynamic_cast<KNamedComponent*> (second)->KgetName() }));
    ASSERT_EQ (1, first->KgetOutputPoint (0)->KgetOutputLinks().size());
    const auto* link = first->KgetOutputPoint (0)->KgetOutputLinks().getFirst();
    EXPECT_EQ (second->KgetComponentID(), link->KgetDestinationComponentID());
    EXPECT_EQ (0, link->KgetDestinationIndex());
    EXPECT_EQ (second->KgetInputPoint (0), link->KgetDestinationIOPoint());
}

// The palette and the inspector serve the panel the user looks at: a configuration panel
// brought to the front again by its button takes them back from the one opened last, and
// closing the panel in front hands them to the one that shows in front after it.
TEST_F (ProcessorConfigurations, TheSidePanelsServeThePanelInFront)
{
    auto* view = placeProcessor();
    ASSERT_NE (nullptr, view);
    auto* inspector = KObjectPropertyPanel::KfindInstance();
    ASSERT_NE (nullptr, inspector);
    auto& palette = KComponentSelectionPanel::KfindInstance()->KgetPalette();
    const auto canKey = (juce::uint32) (1 << 16) | (juce::uint32) processor->KgetComponentID();
    // A CAN bus controller with a panel to edit, as the engineer adds it.
    ASSERT_NE (nullptr, processor->KgetCANController()->KcreateSpecificChild ("CAN_K1_xml", "Lobby Panel", 0));

    struct Configuration
    {
        const char* name;
        juce::Button& button;
        juce::uint32 key;
        int paletteMode = KComponentSelectionDisplay::kModeNone; // as the panel set it when it opened
    };
    Configuration configurations[] = {
        { "controller", view->KgetControllerButton(), configurationControllerKey },
        { "scheduler", view->KgetSchedulerButton(), configurationScheduleKey },
        { "CAN bus controller", view->KgetCANButton(), canKey },
    };
    const auto press = [] (juce::Button& button)
    {
        KTest::Kclick (button, button.getLocalBounds().getCentre());
        KTest::KdeliverMessages();
    };
    const auto expectServed = [inspector, &palette, this] (const Configuration& c)
    {
        SCOPED_TRACE (c.name);
        auto* front = frontPanel (c.key);
        ASSERT_NE (nullptr, front) << "not in front";
        EXPECT_TRUE (inspector->KservesDisplayIn (*front));
        EXPECT_EQ (c.paletteMode, palette.KgetPaletteMode());
    };
    for (auto& c : configurations)
    {
        press (c.button);
        c.paletteMode = palette.KgetPaletteMode();
        expectServed (c);
    }
    EXPECT_NE (configurations[0].paletteMode, configurations[1].paletteMode);

    // Each comes to the front in turn; the controller ends in front, the CAN bus controller
    // right behind it.
    for (int i : { 0, 1, 2, 0 })
    {
        press (configurations[i].button);
        expectServed (configurations[i]);
    }
    KTest::KwriteSnapshot (*window, "configuration-panels-in-turn");

    auto* controller = frontPanel (configurations[0].key);
    ASSERT_NE (nullptr, controller);
    auto* close = controller->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton);
    ASSERT_TRUE (close != nullptr && close->isShowing());
    KTest::Kclick (*close, close->getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    ASSERT_FALSE (controller->isVisible());
    expectServed (configurations[2]);
}

// A block dropped from the palette opens its panel on the first double-click the user gives
// it, right after the drop, without moving the mouse: the drop puts the block's corner on the
// grid just above and left of the pointer, so the pointer rests on the corner's resize handle.
TEST_F (ProcessorConfigurations, ADoubleClickRightAfterAPaletteDropOpensTheBlocksPanel)
{
    auto* opened = openControlSchematic();
    ASSERT_NE (nullptr, opened);
    auto* editor = opened->KgetEditor();

    const juce::Point<int> dropAt { 34, 274 };
    auto* block = dropBlock (*editor, "Logic AND", dropAt);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (juce::Point<int> (30, 270), juce::Point<int> (block->KgetX(), block->KgetY()));
    KGUISizableComponent* blockView = nullptr;
    for (int i = 0; i < editor->KgetNumChildren() && blockView == nullptr; ++i)
        if (auto* child = dynamic_cast<KGUISizableComponent*> (editor->KgetChild (i)); child != nullptr && child->KgetDataModel() == block)
            blockView = child;
    ASSERT_NE (nullptr, blockView);
    const auto where = window->getLocalPoint (editor, dropAt);
    ASSERT_NE (nullptr, blockView->KgetThumb (0));
    ASSERT_EQ (blockView->KgetThumb (0), window->getComponentAt (where)) << "the pointer rests off the block's handle";

    KTest::KdoubleClick (*window, where);
    KTest::KdeliverMessages();
    auto* blockPanel = opened->KgetModuleControlPanel (block->KgetComponentID());
    ASSERT_NE (nullptr, blockPanel) << "the double-click opened no panel";
    EXPECT_TRUE (blockPanel->isShowing());
}

// The analog input card of a processor placed from the palette opens, on a double-click in its
// schematic, a page of the card's channels with the settings the processor's hardware module
// keeps for them: each control shows the hardware module's value of its channel, counted from
// the card's first channel. It opened a page with the card's title alone.
TEST_F (ProcessorConfigurations, ADoubleClickOnAnInputCardShowsItsChannelsHardwareSettings)
{
    auto* view = placeProcessor();
    ASSERT_NE (nullptr, view);
    KTest::KdoubleClick (*view, view->getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    auto* schematicPanel = frontPanel (processor->KgetComponentID());
    ASSERT_NE (nullptr, schematicPanel) << "the processor's schematic did not open";
    auto* editor = schematicPanel->KgetEditor();
    auto* schematic = dynamic_cast<KSchematicContainer*> (editor->KgetBoundContainer());
    ASSERT_NE (nullptr, schematic);
    juce::String model;
    KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
    ASSERT_NE (nullptr, hardware);

    KGUISizableComponent* cardView = nullptr;
    KDSPPhysicalIOCardComponent* card = nullptr;
    for (int i = 0; i < editor->KgetNumChildren() && cardView == nullptr; ++i)
        if (auto* child = dynamic_cast<KGUISizableComponent*> (editor->KgetChild (i)))
        {
            card = dynamic_cast<KDSPPhysicalIOCardComponent*> (child->KgetDataModel());
            if (card != nullptr && card->KgetObjectID() == 65527)
                cardView = child;
        }
    ASSERT_NE (nullptr, cardView) << "the schematic shows no analog input card";
    KTest::KdoubleClick (*cardView, cardView->getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    EXPECT_TRUE (answerer->KgetRequests().empty()) << answerer->KgetRequests().front().message;

    auto* cardPanel = schematicPanel->KgetModuleControlPanel (card->KgetComponentID());
    ASSERT_NE (nullptr, cardPanel) << "the double-click opened no panel";
    EXPECT_TRUE (cardPanel->isShowing());
    EXPECT_EQ (card->KgetName(), cardPanel->KgetTitleBar()->KgetTitle());
    const auto views = KWorkspaceTest::KcontrolViewsOf (*cardPanel->KgetDisplay());
    std::set<int> channels;
    KGUIControlComponent* firstInputType = nullptr;
    for (auto* control : views)
    {
        auto* identifier = control->KgetControl()->KgetFirstDSPParameterID();
        ASSERT_NE (nullptr, identifier);
        SCOPED_TRACE ((int) identifier->KgetParameterNumber());
        if (identifier->KgetParameterNumber() == configurationInputTypeParameter && identifier->KgetChannel() == card->KgetCardChannelOffset())
            firstInputType = control;
        EXPECT_EQ (dynamic_cast<KBaseObject*> (hardware), dynamic_cast<KBaseObject*> (control->KgetControl()->KgetAttachedModule()));
        juce::var held;
        EXPECT_TRUE (control->KgetControl()->KgetAttachedModule() != nullptr
                     && control->KgetControl()->KgetAttachedModule()->KgetCurrentValue (identifier->KgetParameterAddress(), held));
        channels.insert (identifier->KgetChannel());
    }
    // Five settings of each of the card's channels, the channels from the card's first on.
    EXPECT_EQ ((size_t) (5 * card->KgetPointsPerCard()), views.size());
    std::set<int> cardChannels;
    for (int k = 0; k < card->KgetPointsPerCard(); ++k)
        cardChannels.insert (card->KgetCardChannelOffset() + k);
    EXPECT_EQ (cardChannels, channels);

    // A click on the first channel's input type switches the hardware module's value from
    // line to microphone.
    ASSERT_NE (nullptr, firstInputType);
    ASSERT_TRUE (firstInputType->isShowing());
    auto& module = *firstInputType->KgetControl()->KgetAttachedModule();
    const auto address = firstInputType->KgetControl()->KgetFirstDSPParameterID()->KgetParameterAddress();
    juce::var before, after;
    ASSERT_TRUE (module.KgetCurrentValue (address, before));
    KTest::Kclick (*firstInputType, firstInputType->getLocalBounds().getCentre());
    KTest::KdeliverMessages();
    ASSERT_TRUE (module.KgetCurrentValue (address, after));
    EXPECT_EQ (0, (int) before);
    EXPECT_EQ (1, (int) after);
    KTest::KwriteSnapshot (*window, "processor-analog-input-card-panel");
}

// A block's panel opens whole and in sight in the control schematic of a new project, in the
// schematic's panel as it first opens and maximised. A new project's control schematic is
// smaller than a maximised panel shows, and the canvas that holds the block panels ended where
// the schematic does: a panel opened near that edge was cut off there, its title-bar buttons
// with it.
TEST_F (ProcessorConfigurations, ABlockPanelOpensWholeAndInSightInANewProjectsControlSchematic)
{
    project()->KsetModifiedWithChildren (false);
    ASSERT_TRUE (console().kcreateNewProject());
    auto* opened = openControlSchematic();
    ASSERT_NE (nullptr, opened);

    struct Case
    {
        const char* name;
        bool maximised;
        const char* block;
        juce::Point<int> dropAt; // on the schematic
    };
    const Case cases[] = {
        { "the schematic's panel as it opened", false, "Logic Timer", { 234, 254 } },
        { "the schematic's panel maximised", true, "Numeric Data Persistent Storage", { 554, 394 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.maximised)
        {
            auto* maximise = opened->KgetTitleBar()->KgetButton (KTitleBar::kMaximizeButton);
            ASSERT_NE (nullptr, maximise);
            KTest::Kclick (*maximise, maximise->getLocalBounds().getCentre());
            ASSERT_TRUE (opened->KisMaximised());
            ASSERT_LT (opened->KgetEditor()->getWidth(), opened->KgetScrollWindow()->getWidth())
                << "the schematic is narrower than the panel shows";
        }
        auto* editor = opened->KgetEditor();
        auto* block = dropBlock (*editor, c.block, c.dropAt);
        ASSERT_NE (nullptr, block);
        juce::Component* blockView = nullptr;
        for (int i = 0; i < editor->KgetNumChildren() && blockView == nullptr; ++i)
            if (auto* child = dynamic_cast<KGUISizableComponent*> (editor->KgetChild (i)); child != nullptr && child->KgetDataModel() == block)
                blockView = child;
        ASSERT_TRUE (blockView != nullptr && blockView->isShowing());

        KTest::KdoubleClick (*blockView, blockView->getLocalBounds().getCentre());
        KTest::KdeliverMessages();
        auto* blockPanel = opened->KgetModuleControlPanel (block->KgetComponentID());
        ASSERT_TRUE (blockPanel != nullptr && blockPanel->isShowing()) << "the double-click opened no panel";
        const auto cut = KWorkspaceTest::KfindCutOrCovered (*window, *blockPanel);
        EXPECT_TRUE (cut.isEmpty()) << blockPanel->getBounds().toString() << " in "
                                    << opened->KgetScrollWindow()->getViewArea().toString() << ":\n" << cut.joinIntoString ("\n");
        int buttons = 0;
        const auto hidden = KWorkspaceTest::KfindHiddenTitleButtons (*window, *blockPanel, buttons);
        EXPECT_TRUE (hidden.isEmpty()) << hidden.joinIntoString ("\n");
        EXPECT_GE (buttons, 2) << "close and maximise";
        if (c.maximised)
        {
            // Room enough: the page whole, with the panel's border and title bar.
            auto* page = opened->KgetModulePage (block->KgetComponentID());
            ASSERT_NE (nullptr, page);
            EXPECT_EQ (juce::Rectangle<int> (page->KgetContainerWidth() + 4, page->KgetContainerHeight() + 27),
                       blockPanel->getLocalBounds());
        }
        KTest::KwriteSnapshot (*window, juce::String ("block-panel-in-new-project") + (c.maximised ? "-maximised" : ""));
    }
}

// The stored values of the logic and numeric store blocks are state that the unit keeps in
// flash as the block runs: their panels show them, and a click or typing on them changes
// nothing, as on the byte-stream store's panel.
TEST_F (ProcessorConfigurations, TheStoreBlocksPanelsShowTheirStoredValuesReadOnly)
{
    auto* opened = openControlSchematic();
    ASSERT_NE (nullptr, opened);
    auto* editor = opened->KgetEditor();
    constexpr int kStoredValue = 2, kStoredModuleType = 5;

    struct Case
    {
        const char* block;
        juce::var stored;
        const char* shown;
        std::function<void (KGUIControlComponent&)> gesture;
    };
    const Case cases[] = {
        { "Logic Data Persistent Storage", juce::var (1), "on",
          [] (KGUIControlComponent& view) { KTest::Kclick (view, view.getLocalBounds().getCentre()); } },
        { "Numeric Data Persistent Storage", juce::var (2.5), "2.5",
          [] (KGUIControlComponent& view) {
              auto* box = dynamic_cast<KGUIControlCTLTextBoxComponent*> (&view);
              ASSERT_NE (nullptr, box);
              KTest::KtypeIntoLabel (box->KgetLabel(), "7");
          } },
    };
    int x = 34;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.block);
        auto* block = dynamic_cast<KCompilableComponent*> (dropBlock (*editor, c.block, { x, 274 }));
        x += 180;
        ASSERT_NE (nullptr, block);
        ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (kStoredModuleType, 0, 0, kStoredValue, c.stored));
        opened->KeditCTLParameterRequest (block->KgetComponentID(), block);
        auto* blockPanel = opened->KgetModuleControlPanel (block->KgetComponentID());
        ASSERT_TRUE (blockPanel != nullptr && blockPanel->isShowing());
        KTest::KhandlePostedMessages();

        KGUIControlComponent* storedView = nullptr;
        for (auto* view : KWorkspaceTest::KcontrolViewsOf (*blockPanel->KgetDisplay()))
            if (view->KgetControl()->KgetFirstDSPParameterID()->KgetParameterNumber() == kStoredValue)
                storedView = view;
        ASSERT_TRUE (storedView != nullptr && storedView->isShowing());
        const auto shown = [storedView] {
            if (auto* button = dynamic_cast<KGUIControlButtonComponent*> (storedView))
                return juce::String (button->KisOn() ? "on" : "off");
            auto* box = dynamic_cast<KGUIControlCTLTextBoxComponent*> (storedView);
            return box != nullptr ? box->KgetLabel().getText() : juce::String();
        };
        EXPECT_EQ (juce::String (c.shown), shown());

        c.gesture (*storedView);
        KTest::KdeliverMessages();
        juce::var held;
        ASSERT_TRUE (block->KgetCurrentValueByKeyBytes (kStoredModuleType, 0, 0, kStoredValue, held));
        EXPECT_EQ (c.stored, held) << "the block's stored value";
        EXPECT_EQ (juce::String (c.shown), shown());
        KTest::KwriteSnapshot (*blockPanel, juce::String ("store-block-panel-") + c.block);
        opened->KremoveModuleControlPanel (block->KgetComponentID());
    }
}

// At the console's start size, in English and in German (its longest texts), every text that
// a user reads to work the project reads whole: the project title bar's mode, name and preset
// selector, the CAN bus controller's buttons and the scheduler's column headings. The bar
// showed "D..." and "No Pr...", the controller's third button "Sett..." and the scheduler's
// preset column "Pres...". The project is opened again in each language, as after a restart
// with it chosen.
TEST_F (ProcessorConfigurations, AtTheStartSizeTheProjectBarAndTheConfigurationsReadWhole)
{
    ASSERT_NE (nullptr, placeProcessor());
    const auto processorID = processor->KgetComponentID();
    ASSERT_TRUE (console().ksaveProject());

    for (const auto& [language, name] : { std::pair<int, const char*> { 0, "english" }, { 3, "german" } })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (console().kcloseProject());
        const KTest::KScopedInterfaceLanguage shownIn (language);
        window->setBounds (0, 0, 800, 600);
        ASSERT_TRUE (console().kloadProject (siteFile().getFullPathName()));
        KTest::KhandlePostedMessages();
        ASSERT_LE (console().getWidth(), 800);

        auto* bar = dynamic_cast<KProjectTitleBar*> (panel()->KgetTitleBar());
        ASSERT_NE (nullptr, bar);
        EXPECT_EQ (juce::StringArray(), projectBarOverlaps (*bar));
        EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (*bar));
        EXPECT_EQ (juce::StringArray(), projectBarCutPaintedTexts (*bar));
        for (const char* unsqueezed : { "modeLabel", "presetSelector" })
            if (auto* item = bar->findChildWithID (unsqueezed))
            {
                EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (*item, KTest::KTextFit::unsqueezed));
            }
        KTest::KwriteSnapshot (*window, juce::String ("start-size-project-") + name);

        // The processor's buttons, in view as the user scrolls to them.
        processor = nullptr;
        KPembraDSPDeviceGUIComponent* view = nullptr;
        for (auto* child : projectEditor().getChildren())
            if (auto* shown = dynamic_cast<KPembraDSPDeviceGUIComponent*> (child);
                shown != nullptr && shown->KgetDataModel() != nullptr && dynamic_cast<KComponent*> (shown->KgetDataModel())->KgetComponentID() == processorID)
                view = shown;
        ASSERT_NE (nullptr, view);
        processor = dynamic_cast<KPembraDSPDevice*> (view->KgetDataModel());
        panel()->KgetScrollWindow()->setViewPosition (view->getPosition() - juce::Point<int> (10, 10));
        KTest::KhandlePostedMessages();

        KTest::Kclick (view->KgetCANButton(), view->KgetCANButton().getLocalBounds().getCentre());
        auto* can = dynamic_cast<KMultiPageEditorPanel*> (frontPanel ((juce::uint32) (1 << 16) | (juce::uint32) processorID));
        ASSERT_NE (nullptr, can) << "the CAN bus controller did not open";
        EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (can->KgetPageList()));
        KTest::KwriteSnapshot (*window, juce::String ("start-size-can-controller-") + name);
        // Closed, it uncovers the processor's buttons again.
        auto* close = can->KgetTitleBar()->KgetButton (KTitleBar::kCloseButton);
        ASSERT_NE (nullptr, close);
        KTest::Kclick (*close, close->getLocalBounds().getCentre());
        KTest::KdeliverMessages();

        panel()->KgetScrollWindow()->setViewPosition (view->getPosition() - juce::Point<int> (10, 10));
        KTest::Kclick (view->KgetSchedulerButton(), view->KgetSchedulerButton().getLocalBounds().getCentre());
        auto* scheduler = frontPanel (configurationScheduleKey);
        ASSERT_NE (nullptr, scheduler) << "the scheduler did not open";
        auto* schedulerEditor = dynamic_cast<KSchedulerEditor*> (scheduler->KgetEditor());
        ASSERT_NE (nullptr, schedulerEditor);
        EXPECT_EQ (juce::StringArray(),
                   KTest::KfindClippedTexts (schedulerEditor->KgetTable().KgetTableBox().getHeader(), KTest::KTextFit::unsqueezed));
        KTest::KwriteSnapshot (*window, juce::String ("start-size-scheduler-") + name);

        project()->KsetModifiedWithChildren (false);
    }
}
