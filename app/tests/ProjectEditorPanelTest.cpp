#include "app/KProjectEditorPanel.h"
#include "devices/tests/DeviceTestSupport.h"
#include "app/KSidePanels.h"
#include "app/tests/KPaletteLeaf.h"
#include "app/tests/KPanelRequestRecorder.h"
#include "app/tests/KProjectWorkspace.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KBaseDevice.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KAppFolders.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/KObjectPropertyList.h"
#include "project/KControlSchematicContainer.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "net/KTCPClient.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "services/K3rdPartyService.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KObjectPropertyDisplay.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/widgets/KBaseInputTextBox.h"
#include "ui/widgets/KProjectTitleBar.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"
#include "ui/widgets/tests/PropertyBoxRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

TEST (ProjectEditorPanel, ModeButtonCoversThePanelAndSidePanelsUntilTheGoOnlineEndsWithoutAProject)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScriptedDialogAnswerer answerer;
    auto* palette = KComponentSelectionPanel::KgetInstance();
    auto* inspector = KObjectPropertyPanel::KgetInstance();
    // A top-level panel takes its room from its parent.
    juce::Component host;
    host.setSize (804, 600);
    KProjectEditorPanel panel;
    host.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 800, 600);

    panel.KmodeButtonPressed();
    EXPECT_TRUE (panel.KisOnline()) << "online while it prepares";
    EXPECT_EQ (&panel, panel.KgetBusyLabel().getParentComponent());
    EXPECT_EQ (&panel, panel.KgetProgressBar().getParentComponent());
    // Under the title bar, which takes a row or more by the panel's width.
    const int titleHeight = panel.KgetTitleBarHeight();
    EXPECT_EQ (juce::Rectangle<int> (0, titleHeight + 3, 800, 600 - titleHeight - 3), panel.KgetBusyLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (2, titleHeight, 796, 15), panel.KgetProgressBar().getBounds());
    EXPECT_EQ (1, palette->KgetOnlineMode());
    EXPECT_EQ (1, inspector->KgetOnlineMode());
    KTest::KwriteSnapshot (panel, "project-panel-going-online");

    // Without a project the timer's load dialog cannot open: back offline, no question asked.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! panel.KisOnline(); }, 30000));
    EXPECT_EQ (nullptr, panel.KgetBusyLabel().getParentComponent());
    EXPECT_EQ (nullptr, panel.KgetProgressBar().getParentComponent());
    EXPECT_EQ (0, palette->KgetOnlineMode());
    EXPECT_EQ (0, inspector->KgetOnlineMode());
    EXPECT_TRUE (answerer.KgetRequests().empty());

    KComponentSelectionPanel::KdeleteInstance();
    KObjectPropertyPanel::KdeleteInstance();
}

// The panel on the sample site: the project editor inside, the side panels beside it.
namespace
{
    /** The first leaf below the item whose drag has the kind and whose definition passes. */
    KTreeLeafItem* findLeaf (juce::TreeViewItem* item, int dragKind, const std::function<bool (const KObjectDefinition*)>& takes)
    {
        if (item == nullptr)
            return nullptr;
        if (auto* leaf = dynamic_cast<KTreeLeafItem*> (item))
        {
            const auto description = leaf->getDragSourceDescription();
            const auto* data = KDragAndDropData::KfromDescription (description);
            const bool taken = data != nullptr && data->dragKind == dragKind
                               && takes (reinterpret_cast<const KObjectDefinition*> (leaf->KgetTag()));
            return taken ? leaf : nullptr;
        }
        for (int i = 0; i < item->getNumSubItems(); ++i)
            if (auto* found = findLeaf (item->getSubItem (i), dragKind, takes))
                return found;
        return nullptr;
    }

    /** The first leaf below the item that drags a device the project editor places at once
        (one without an IO card dialog). */
    KTreeLeafItem* findPlainDeviceLeaf (juce::TreeViewItem* item)
    {
        return findLeaf (item, KComponentSelectionDisplay::kDragKindDevice, [] (const KObjectDefinition* definition)
        {
            const auto* device = dynamic_cast<const KPembraDeviceDefinition*> (definition);
            return device != nullptr && ! device->KisIOCardConfigurable();
        });
    }

    /** The module and device views are not built yet: their connectivity base stands in. */
    std::unique_ptr<KBaseObject> standInProjectView (void* extra)
    {
        return std::make_unique<KGUIModuleConnectivityComponent> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
    }

    class ProjectPanelOnSampleSite : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            KEditors::KregisterConstructors();
            for (const char* name : { "KGUIDSPModuleComponent", "KGUIDSPIOModuleComponent", "KDeviceGUIComponent", "KCalvoriaDeviceGUIComponent",
                                      "KPembraDSPDeviceGUIComponent", "KPembraControlDeviceGUIComponent", "KPembraDeviceGUIComponent" })
                standIns.push_back (std::make_unique<KTest::KScopedConstructor> (name, standInProjectView));
            palette = KComponentSelectionPanel::KgetInstance();
            inspector = KObjectPropertyPanel::KgetInstance();

            // The project view: the palette, the project and the inspector side by side.
            host.setSize (1600, 860);
            host.addAndMakeVisible (palette);
            palette->setBounds (0, 0, 220, 860);
            host.addAndMakeVisible (inspector);
            inspector->setBounds (1380, 0, 220, 860);
            panel = std::make_unique<KProjectEditorPanel>();
            host.addAndMakeVisible (*panel);
            panel->KsetPanelBounds (220, 0, 1160, 860);
            panel->KsetTitle ("Sample Site");
            panel->KaddPanelListener (&requests);
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (220000, nullptr, dynamic_cast<KBaseObject*> (project())));
            projectEditor = dynamic_cast<KProjectEditor*> (made.get());
            ASSERT_NE (nullptr, projectEditor);
            made.release();
            panel->KsetEditor (projectEditor);
            project()->KsetModifiedWithChildren (false);
        }

        void TearDown() override
        {
            // A load dialog left open goes as the engineer would close it.
            if (loadDialogShown())
            {
                KConsoleGoOnlineDialog::KgetInstance()->KgetCancelButton().triggerClick();
                KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }, 30000);
            }
            panel.reset();
            host.removeAllChildren();
            KConsoleGoOnlineDialog::KreleaseInstance();
            KComponentSelectionPanel::KdeleteInstance();
            KObjectPropertyPanel::KdeleteInstance();
        }

        KProjectContainer* project() const { return site.KgetProject(); }

        bool barShows (const char* buttonID) const
        {
            auto* button = titleBar().findChildWithID (buttonID);
            return button != nullptr && button->isVisible();
        }

        /** Online through the load dialog's Ok, ready at once (nothing of the site is mapped). */
        bool goOnlineAndLoad()
        {
            if (! pressModeUntilLoadDialog())
                return false;
            answerLoadDialog (KConsoleGoOnlineDialog::KgetInstance()->KgetOkButton());
            return panel->KgetOnlineSwitch().KisOnlineReady();
        }
        KProjectTitleBar& titleBar() const { return *panel->KgetProjectTitleBar(); }

        /** Online and back to design mode: through the load dialog's Ok and, once loaded, back
            by the mode button with the read-back question answered Discard; or through the
            load dialog's Cancel. What to look at while online runs then. True when the project
            ends offline as planned. */
        bool goOnlineAndBack (bool loaded, const std::function<void()>& whileOnline = {})
        {
            if (loaded)
            {
                if (! goOnlineAndLoad())
                    return false;
                if (whileOnline)
                    whileOnline();
                answerer.KaddAnswer (1); // Discard
                panel->KmodeButtonPressed();
            }
            else
            {
                if (! pressModeUntilLoadDialog())
                    return false;
                answerLoadDialog (KConsoleGoOnlineDialog::KgetInstance()->KgetCancelButton());
            }
            return ! panel->KisOnline();
        }

        /** The mode button, then the messages until the load dialog is up (or the switch gave up). */
        bool pressModeUntilLoadDialog()
        {
            panel->KmodeButtonPressed();
            KTest::KpumpMessagesUntil ([&] { return ! panel->KisOnline() || loadDialogShown(); }, 30000);
            return loadDialogShown();
        }

        static bool loadDialogShown()
        {
            auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
            return dialog->isShowing();
        }

        /** Presses the load dialog's button and waits until the dialog's result was handled. */
        void answerLoadDialog (juce::Button& button)
        {
            button.triggerClick();
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! loadDialogShown(); }, 30000));
            KTest::KpumpMessagesUntil ([&] { return ! KUtility::KisModalDialogRegistered (panel.get()); }, 30000);
        }

        /** Drags the palette's leaf onto the editor at the point (the editor's coordinates;
            the host on the desktop) and answers what the editor's container placed: the
            child it has more, null when it has none more. */
        KComponent* dragFromPalette (KTreeLeafItem& leaf, KBaseEditor& editor, juce::Point<int> at)
        {
            auto& paletteDisplay = palette->KgetPalette();
            auto& tree = paletteDisplay.KgetTreeView();
            if (! KTest::KshowPaletteLeaf (tree, leaf))
                return nullptr;
            KTest::KdeliverMessages();
            auto* container = editor.KgetBoundContainer();
            const int before = container->KgetNumChildren();
            const auto from = host.getLocalPoint (&tree, leaf.getItemPosition (true).getCentre());
            KTest::Kdrag (host, from, host.getLocalPoint (&editor, at), 8);
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&paletteDisplay] { return ! paletteDisplay.isDragAndDropActive(); }, 20000));
            if (container->KgetNumChildren() != before + 1)
                return nullptr;
            auto* placed = dynamic_cast<KComponent*> (container->KgetChild (before));
            EXPECT_TRUE (placed != nullptr && reinterpret_cast<const KObjectDefinition*> (leaf.KgetTag()) == placed->KgetDefinition());
            return placed;
        }

        /** A spot of the editor's own background that the user sees and can point at (the
            editor's coordinates); (-1, -1) when there is none. */
        juce::Point<int> bareSpotOf (KBaseEditor& editor)
        {
            for (int y = 60; y < editor.getHeight(); y += 20)
                for (int x = 60; x < editor.getWidth(); x += 20)
                {
                    const auto at = host.getLocalPoint (&editor, juce::Point<int> (x, y));
                    if (host.getLocalBounds().reduced (20).contains (at) && host.getComponentAt (at) == &editor)
                        return { x, y };
                }
            return { -1, -1 };
        }

        /** Clicks the first view of the editor that the user sees at its middle (the host on
            the desktop), as the engineer selects it; null when none is in sight. */
        KGUISizableComponent* clickAViewInSight (KBaseEditor& editor)
        {
            for (int i = 0; i < editor.getNumChildComponents(); ++i)
                if (auto* view = dynamic_cast<KGUISizableComponent*> (editor.getChildComponent (i)))
                {
                    const auto centre = host.getLocalPoint (view, view->getLocalBounds().getCentre());
                    auto* hit = host.getComponentAt (centre);
                    if (hit == view || view->isParentOf (hit))
                    {
                        KTest::Kclick (host, centre);
                        KTest::KdeliverMessages();
                        return view;
                    }
                }
            return nullptr;
        }

        /** Drags a device that needs no card dialog from the palette onto the project overview,
            checks that the project placed it and undoes it. */
        void dropAPaletteDeviceOnTheOverview()
        {
            auto* leaf = findPlainDeviceLeaf (palette->KgetPalette().KgetTreeView().getRootItem());
            ASSERT_NE (nullptr, leaf);
            const int before = project()->KgetNumChildren();
            ASSERT_NE (nullptr, dragFromPalette (*leaf, *projectEditor, { 700, 500 }));
            project()->KundoLastAction();
            ASSERT_EQ (before, project()->KgetNumChildren());
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answerer;
        KTest::KSampleSite site;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        KTest::KPanelRequestRecorder requests;
        KComponentSelectionPanel* palette = nullptr;
        KObjectPropertyPanel* inspector = nullptr;
        juce::Component host;
        std::unique_ptr<KProjectEditorPanel> panel;
        KProjectEditor* projectEditor = nullptr;
    };
}

TEST_F (ProjectPanelOnSampleSite, TheEditorShowsTheProjectWithItsPresetsAndASaveButton)
{
    EXPECT_EQ (project(), panel->KgetProject());
    EXPECT_EQ (panel->KgetContentHolder(), projectEditor->getParentComponent());
    EXPECT_FALSE (titleBar().KisOnline());
    EXPECT_NE (nullptr, titleBar().findChildWithID ("presetSelector"));
    EXPECT_GE (project()->KgetContainerWidth(), 1156) << "the canvas fills the panel at least";
    EXPECT_GE (project()->KgetContainerHeight(), 828);

    // A new preset reaches the selector through the preset list's notification.
    auto* presets = project()->KgetProjectPresetContainer();
    ASSERT_NE (nullptr, presets);
    auto* selector = dynamic_cast<juce::ComboBox*> (titleBar().findChildWithID ("presetSelector"));
    ASSERT_NE (nullptr, selector);
    ASSERT_TRUE (presets->KaddProjectPresetData (7, "Evening", false));
    EXPECT_TRUE (selector->getItemText (selector->indexOfItemId (8)).contains ("Evening"));

    EXPECT_TRUE (KTest::KwriteSnapshot (host, "project-panel-offline").existsAsFile());
}

namespace
{
    /** The project view made in a language, as after a restart with it chosen. */
    class ProjectPanelInALanguage : public ProjectPanelOnSampleSite,
                                    public ::testing::WithParamInterface<int>
    {
    protected:
        void SetUp() override
        {
            language = std::make_unique<KTest::KScopedInterfaceLanguage> (GetParam());
            ProjectPanelOnSampleSite::SetUp();
        }

        void TearDown() override
        {
            ProjectPanelOnSampleSite::TearDown();
            language.reset();
        }

        std::unique_ptr<KTest::KScopedInterfaceLanguage> language;
    };
}

TEST_P (ProjectPanelInALanguage, ShowsTheLanguageInTheSidePanelsAndTheTitleBar)
{
    EXPECT_EQ (KUtility::KgetLocalizedText (238), palette->KgetTitle().getText());
    EXPECT_EQ (KUtility::KgetLocalizedText (239), inspector->KgetTitle().getText());
    EXPECT_TRUE (KTest::KwriteSnapshot (host, GetParam() == 3 ? "project-panel-offline-german"
                                                              : "project-panel-offline-simplified-chinese").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (GermanAndSimplifiedChinese, ProjectPanelInALanguage, ::testing::Values (3, 1));

TEST_F (ProjectPanelOnSampleSite, TheLoadDialogsAnswerTakesTheProjectOnlineOrBack)
{
    struct Case
    {
        const char* name;
        bool ok;
        bool online;
    };
    for (const Case& c : { Case { "Ok loads the chosen devices", true, true }, Case { "Cancel stays offline", false, false } })
    {
        SCOPED_TRACE (c.name);
        const auto questionsBefore = answerer.KgetRequests().size();
        // A preset of the design is current: the ready load chooses "no preset" in its place.
        auto* presets = project()->KgetProjectPresetContainer();
        if (presets->KgetProjectPresetByID (7) == nullptr)
        {
            ASSERT_TRUE (presets->KaddProjectPresetData (7, "Evening", false));
        }
        titleBar().KsetPresetList (presets->KgetPresetNameTable(), 7);
        presets->KsetLastOnlinePreset (7);
        project()->KsetModifiedWithChildren (false);
        ASSERT_TRUE (pressModeUntilLoadDialog()) << "no question: the project is unchanged";
        EXPECT_TRUE (panel->KisOnline()) << "online while the dialog is open";
        EXPECT_TRUE (KUtility::KisModalDialogRegistered (panel.get()));
        auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
        answerLoadDialog (c.ok ? (juce::Button&) dialog->KgetOkButton() : (juce::Button&) dialog->KgetCancelButton());

        EXPECT_EQ (c.online, panel->KisOnline());
        EXPECT_EQ (c.online, titleBar().KisOnline());
        EXPECT_EQ (c.online ? 1 : 0, palette->KgetOnlineMode());
        EXPECT_EQ (c.online ? 1 : 0, inspector->KgetOnlineMode());
        // Nothing of the sample site is mapped: the load adds no device and is ready at once.
        EXPECT_EQ (c.online, panel->KgetOnlineSwitch().KisOnlineReady());
        EXPECT_FALSE (panel->KgetOnlineSwitch().KisMonitoring());
        EXPECT_EQ (nullptr, panel->KgetBusyLabel().getParentComponent());
        if (c.online)
        {
            // "Select Preset" is chosen afterwards on the message thread: no preset, no box.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return presets->KgetLastOnlinePreset() == KProjectOnlineSwitch::kNoPreset; }, 30000));
            EXPECT_EQ (KProjectTitleBar::kHeaderPreset, titleBar().KgetCurrentPreset());
            EXPECT_TRUE (KTest::KwriteSnapshot (host, "project-panel-online").existsAsFile());

            // Back to design mode: the read-back question, answered Discard.
            answerer.KaddAnswer (1);
            panel->KmodeButtonPressed();
            EXPECT_FALSE (panel->KisOnline());
            EXPECT_FALSE (titleBar().KisOnline());
        }
        EXPECT_EQ (questionsBefore + (c.online ? 1u : 0u), answerer.KgetRequests().size());
    }
}

TEST_F (ProjectPanelOnSampleSite, AnEditorsSelectionFillsTheInspectorAndSetsThePalettesMode)
{
    ASSERT_EQ (static_cast<KEditorPropertyPanel*> (inspector), KEditorPanels::KgetPropertyPanel());
    auto& display = inspector->KgetPropertyDisplay();
    constexpr int kDocumentTitleProperty = 156;

    // Nothing selected: the editor hands itself over and the project's own properties show.
    projectEditor->KupdateObjectPropertyDisplay (true);
    EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
    EXPECT_EQ (project()->KgetContainerKind(), palette->KgetPalette().KgetPaletteMode());

    // A device of the project: its properties, not the document's.
    KBaseObject* device = nullptr;
    for (int i = 0; i < project()->KgetNumChildren() && device == nullptr; ++i)
        if (dynamic_cast<KBaseDevice*> (project()->KgetChild (i)) != nullptr)
            device = project()->KgetChild (i);
    ASSERT_NE (nullptr, device);
    inspector->KshowObjectProperties (project(), true, true, { device });
    EXPECT_FALSE (display.KisPropertyShown (kDocumentTitleProperty));
    int setSlots = 0;
    for (int n = 0; n < KObjectPropertyList::kNumProperties; ++n)
        setSlots += display.KgetPropertyList()[n].set ? 1 : 0;
    EXPECT_GT (setSlots, 0);

    // A deleted inspector is no longer filled.
    KObjectPropertyPanel::KdeleteInstance();
    inspector = nullptr;
    EXPECT_EQ (nullptr, KEditorPanels::KgetPropertyPanel());
    projectEditor->KupdateObjectPropertyDisplay (true);
}

// Back in design mode the side panels serve the project overview that the panel shows, as
// when the overview was entered: the palette offers devices and the inspector the project's
// own properties, and a device dragged from the palette at once is placed. Before, they kept
// what a schematic had given them before the project went online.
TEST_F (ProjectPanelOnSampleSite, LeavingOnlineModeGivesTheSidePanelsTheShownDisplay)
{
    constexpr int kDocumentTitleProperty = 156;
    auto& display = inspector->KgetPropertyDisplay();
    auto& paletteDisplay = palette->KgetPalette();
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);
    const auto schematicID = dynamic_cast<KComponent*> (schematic)->KgetComponentID();
    KBaseObject* module = nullptr;
    for (int i = 0; i < schematic->KgetNumChildren() && module == nullptr; ++i)
        if (dynamic_cast<KComponent*> (schematic->KgetChild (i)) != nullptr)
            module = schematic->KgetChild (i);
    ASSERT_NE (nullptr, module);
    KTest::KOnDesktop shown (host, 0, 40);

    struct Case
    {
        const char* name;
        bool loaded;    ///< online through the load dialog's Ok, back by the mode button
    };
    for (const Case& c : { Case { "back from online", true }, Case { "load dialog cancelled", false } })
    {
        SCOPED_TRACE (c.name);
        // The engineer worked on a module of the processor's schematic and closed it again.
        panel->KeditContainerRequest (schematicID, 0, schematic, 0);
        auto* child = dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (schematicID));
        ASSERT_TRUE (child != nullptr && child->KgetEditor() != nullptr);
        child->KgetEditor()->KupdateObjectPropertyDisplay (true); // as a click on its canvas does
        ASSERT_EQ (KComponentSelectionDisplay::kModeDSPSchematic, paletteDisplay.KgetPaletteMode());
        inspector->KshowObjectProperties (schematic, true, true, { module });
        ASSERT_FALSE (display.KisPropertyShown (kDocumentTitleProperty));
        panel->KpanelCloseHandler (panel->KgetChildEditorPanel (schematicID));
        project()->KsetModifiedWithChildren (false);

        ASSERT_TRUE (goOnlineAndBack (c.loaded));

        EXPECT_EQ (KComponentSelectionDisplay::kModeProject, paletteDisplay.KgetPaletteMode());
        EXPECT_EQ (paletteDisplay.KgetManufacturerTree(), paletteDisplay.KgetTreeView().getRootItem());
        EXPECT_TRUE (paletteDisplay.KgetTreeView().isVisible());
        EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
        auto* titleBox = display.KgetPropertyBox (kDocumentTitleProperty);
        ASSERT_TRUE (titleBox != nullptr && titleBox->KgetComponent() != nullptr);
        EXPECT_TRUE (titleBox->KgetComponent()->isEnabled()) << "the project is editable again";

        // A device from the palette, dragged onto the overview at once, is placed.
        dropAPaletteDeviceOnTheOverview();
    }
}

// Back in design mode the project's title bar takes the shared offline colour of the panels'
// bars, and the zoom legend under the slider, which online reads "-   Zoom   +" on the online
// colour, is not drawn on it. Before, the bar went back to its own starting colour, and the
// legend, drawn in design mode as online, stood out on the offline colour as a leftover of
// online mode.
TEST_F (ProjectPanelOnSampleSite, BackInDesignModeTheTitleBarTakesTheOfflineColourWithoutTheZoomLegend)
{
    // The points under the zoom slider at the bar's right end, below the slider itself, that
    // differ from the bar's background.
    const auto legendInk = [this] {
        const auto picture = titleBar().createComponentSnapshot (titleBar().getLocalBounds());
        const auto background = titleBar().KgetBackgroundColour();
        const juce::Rectangle<int> legend (titleBar().getWidth() - 175, 16, 100, 12);
        int ink = 0;
        for (int y = legend.getY(); y < legend.getBottom(); ++y)
            for (int x = legend.getX(); x < legend.getRight(); ++x)
                ink += picture.getPixelAt (x, y) != background ? 1 : 0;
        return ink;
    };
    ASSERT_TRUE (titleBar().KisZoomSliderShown());
    EXPECT_EQ (0, legendInk()) << "no legend in design mode";

    struct Case
    {
        const char* name;
        bool loaded; ///< online through the load dialog's Ok, back by the mode button
    };
    for (const Case& c : { Case { "back from online", true }, Case { "load dialog cancelled", false } })
    {
        SCOPED_TRACE (c.name);
        project()->KsetModifiedWithChildren (false);
        ASSERT_TRUE (goOnlineAndBack (c.loaded, [this, &legendInk] {
            EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOnlineTitleColour), titleBar().KgetBackgroundColour());
            EXPECT_GT (legendInk(), 0) << "the legend online";
        }));

        EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOfflineTitleColour), titleBar().KgetBackgroundColour());
        EXPECT_EQ (0, legendInk()) << "no legend back in design mode";
        EXPECT_TRUE (titleBar().KisZoomSliderShown());
    }
    KTest::KwriteSnapshot (titleBar(), "project_title_bar_back_in_design_mode");
}

// Going online clears the selection of every panel, and the inspector, under the notice that
// covers it online, shows what it shows with nothing selected: the project's own properties,
// which nobody edits online. Before, it kept the last selected view (a module of a schematic,
// a device of the overview) with its boxes ready for edits, and went on holding views that a
// panel closed while online deletes.
TEST_F (ProjectPanelOnSampleSite, GoingOnlineLeavesTheInspectorWithTheProjectNotTheLastSelection)
{
    constexpr int kDocumentTitleProperty = 156;
    auto& display = inspector->KgetPropertyDisplay();
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);
    const auto schematicID = dynamic_cast<KComponent*> (schematic)->KgetComponentID();
    KTest::KOnDesktop shown (host, 0, 40);

    struct Case
    {
        const char* name;
        bool inSchematic; ///< a module of the processor's schematic, else a device of the overview
        bool loaded;      ///< online through the load dialog's Ok, else still at the dialog
    };
    const Case cases[] = {
        { "a module of the schematic, at the load dialog", true, false },
        { "a device of the overview, at the load dialog", false, false },
        { "a module of the schematic, loaded", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KBaseEditor* editor = projectEditor;
        if (c.inSchematic)
        {
            panel->KeditContainerRequest (schematicID, 0, schematic, 0);
            auto* child = dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (schematicID));
            ASSERT_TRUE (child != nullptr && child->KgetEditor() != nullptr);
            editor = child->KgetEditor();
        }
        auto* selected = clickAViewInSight (*editor);
        ASSERT_NE (nullptr, selected);
        ASSERT_TRUE (editor->KgetSelectedComponents().contains (selected));
        ASSERT_FALSE (display.KisPropertyShown (kDocumentTitleProperty)) << "the inspector shows the selected view";
        project()->KsetModifiedWithChildren (false);

        ASSERT_TRUE (pressModeUntilLoadDialog());
        if (c.loaded)
        {
            answerLoadDialog (KConsoleGoOnlineDialog::KgetInstance()->KgetOkButton());
            ASSERT_TRUE (panel->KisOnline());
        }
        EXPECT_TRUE (editor->KgetSelectedComponents().isEmpty());
        EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
        auto* titleBox = display.KgetPropertyBox (kDocumentTitleProperty);
        ASSERT_TRUE (titleBox != nullptr && titleBox->KgetComponent() != nullptr);
        EXPECT_FALSE (titleBox->KgetComponent()->isEnabled()) << "nothing is edited online";
        if (c.loaded)
            KTest::KwriteSnapshot (host, "project-panel-online-inspector");

        // Back in design mode for the next case.
        if (c.loaded)
        {
            answerer.KaddAnswer (1); // Discard
            panel->KmodeButtonPressed();
        }
        else
        {
            answerLoadDialog (KConsoleGoOnlineDialog::KgetInstance()->KgetCancelButton());
        }
        ASSERT_FALSE (panel->KisOnline());
        if (c.inSchematic)
            panel->KpanelCloseHandler (panel->KgetChildEditorPanel (schematicID));
    }
}

// Closing a child panel with its X hands the side panels on when they served that panel: the
// panel that shows again gives them its display, as when it was entered, so over the project
// overview the palette offers devices again, the inspector the project's own properties, and
// a device dropped at once is placed. Before, they kept the closed schematic's modules and its
// selected module. A panel closed while another panel's display is served leaves them alone.
TEST_F (ProjectPanelOnSampleSite, ClosingAChildPanelGivesTheSidePanelsTheShownDisplay)
{
    constexpr int kNameProperty = 1;
    constexpr int kDocumentTitleProperty = 156;
    auto& display = inspector->KgetPropertyDisplay();
    auto& paletteDisplay = palette->KgetPalette();
    // The processors, each opened as a double-click on it opens it: its schematic in a panel.
    juce::Array<KBaseObject*> processors;
    for (int i = 0; i < project()->KgetNumChildren(); ++i)
        if (auto* device = dynamic_cast<KBaseDevice*> (project()->KgetChild (i)))
            for (int j = 0; j < device->KgetNumChildren(); ++j)
                if (dynamic_cast<KSchematicContainer*> (device->KgetChild (j)) != nullptr)
                    processors.addIfNotAlreadyThere (project()->KgetChild (i));
    ASSERT_GE (processors.size(), 2) << "the hall's and the foyer's processor";
    KTest::KOnDesktop shown (host, 0, 40);

    const auto open = [this] (KBaseObject* device)
    {
        const auto id = dynamic_cast<KComponent*> (device)->KgetComponentID();
        panel->KeditContainerRequest (id, 0, device, 0);
        return dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (id));
    };
    const auto closeWithItsX = [this] (KEditorPanel& child)
    {
        auto* close = child.KgetTitleBar() != nullptr ? child.KgetTitleBar()->KgetButton (KTitleBar::kCloseButton) : nullptr;
        ASSERT_TRUE (close != nullptr && close->isShowing());
        KTest::Kclick (host, host.getLocalPoint (close, close->getLocalBounds().getCentre()));
        KTest::KdeliverMessages();
        ASSERT_FALSE (child.isVisible());
    };

    auto* hall = open (processors[0]);
    auto* foyer = open (processors[1]);
    ASSERT_TRUE (hall != nullptr && hall->KgetEditor() != nullptr && foyer != nullptr && foyer != hall);
    // The engineer clicks a module of the hall's schematic where it can be seen.
    auto* hallEditor = hall->KgetEditor();
    auto* module = clickAViewInSight (*hallEditor);
    ASSERT_NE (nullptr, module) << "no module of the hall's schematic is in sight";
    ASSERT_TRUE (hallEditor->KgetSelectedComponents().contains (module));
    ASSERT_EQ (KComponentSelectionDisplay::kModeDSPSchematic, paletteDisplay.KgetPaletteMode());
    ASSERT_TRUE (display.KisPropertyShown (kNameProperty));
    const auto moduleName = display.KgetPropertyList()[kNameProperty].value.toString();

    // The foyer's panel goes: the side panels still serve the hall's schematic.
    closeWithItsX (*foyer);
    EXPECT_EQ (KComponentSelectionDisplay::kModeDSPSchematic, paletteDisplay.KgetPaletteMode());
    EXPECT_TRUE (display.KisPropertyShown (kNameProperty));
    EXPECT_EQ (moduleName, display.KgetPropertyList()[kNameProperty].value.toString());
    EXPECT_FALSE (display.KisPropertyShown (kDocumentTitleProperty));

    // The hall's panel goes: the project overview serves them.
    closeWithItsX (*hall);
    EXPECT_EQ (KComponentSelectionDisplay::kModeProject, paletteDisplay.KgetPaletteMode());
    EXPECT_EQ (paletteDisplay.KgetManufacturerTree(), paletteDisplay.KgetTreeView().getRootItem());
    EXPECT_FALSE (display.KisPropertyShown (kNameProperty) && display.KgetPropertyList()[kNameProperty].value.toString() == moduleName);
    EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
    auto* titleBox = display.KgetPropertyBox (kDocumentTitleProperty);
    ASSERT_TRUE (titleBox != nullptr && titleBox->KgetComponent() != nullptr);
    EXPECT_TRUE (titleBox->KgetComponent()->isEnabled());
    KTest::KwriteSnapshot (host, "project-panel-child-closed");
    dropAPaletteDeviceOnTheOverview();
}

// The inspector follows the selection when a placed device or module goes again. An undo
// (the container's own, Ctrl+Z or the canvas menu's Undo) and the Delete key leave nothing
// selected, so the inspector shows the document's own properties, and an edit there reaches
// the document; an undo of the delete selects what it puts back, which the inspector shows.
// Before, after an undo the inspector still showed the placed object, whose view the undo had
// deleted: an edit in its boxes wrote through the deleted view (a use after free).
TEST_F (ProjectPanelOnSampleSite, TheInspectorFollowsAPlacementThatIsUndoneOrDeleted)
{
    constexpr int kNameProperty = 1;
    constexpr int kDocumentTitleProperty = 156;
    auto& display = inspector->KgetPropertyDisplay();
    auto& tree = palette->KgetPalette().KgetTreeView();
    KTest::KOnDesktop shown (host, 0, 40);

    // The hall's schematic in its panel, as a double-click on its processor opens it.
    auto* schematic = site.KgetSchematic();
    ASSERT_NE (nullptr, schematic);
    auto* processor = dynamic_cast<KComponent*> (dynamic_cast<KBaseObject*> (schematic)->KgetParent());
    ASSERT_NE (nullptr, processor);
    panel->KeditContainerRequest (processor->KgetComponentID(), 0, processor, 0);
    auto* hall = dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (processor->KgetComponentID()));
    ASSERT_TRUE (hall != nullptr && hall->KgetEditor() != nullptr);
    auto& schematicEditor = *hall->KgetEditor();

    // The user types the text into the property's box and presses Return.
    const auto typeInto = [&display] (int property, const juce::String& text)
    {
        KTest::KhandlePostedMessages(); // the inspector lays its boxes out once more before it takes keys
        auto* box = dynamic_cast<KBaseInputTextBox*> (display.KgetPropertyBox (property));
        ASSERT_NE (nullptr, box);
        auto& field = box->KgetEditor();
        ASSERT_TRUE (KTest::KtakeFocus (field));
        field.selectAll();
        field.insertTextAtCaret (text);
        ASSERT_TRUE (KTest::KtakeFocus (field));
        KTest::KpressKey (field, juce::KeyPress (juce::KeyPress::returnKey));
        KTest::KhandlePostedMessages();
    };
    const auto showsNameOf = [&display] (KComponent* object)
    {
        auto* named = dynamic_cast<KNamedComponent*> (object);
        return named != nullptr && display.KisPropertyShown (kNameProperty)
               && display.KgetPropertyList()[kNameProperty].value.toString() == named->KgetName();
    };

    enum class Way { containerUndo, undoKey, menuUndo, deleteKey };
    struct Case
    {
        const char* name;
        bool module;    ///< a module placed on the hall's schematic, else a device on the project
        Way way;
    };
    for (const Case& c : { Case { "device, the project's undo", false, Way::containerUndo },
                           Case { "device, Ctrl+Z", false, Way::undoKey },
                           Case { "device, the canvas menu's Undo", false, Way::menuUndo },
                           Case { "device, the Delete key", false, Way::deleteKey },
                           Case { "module, the schematic's undo", true, Way::containerUndo },
                           Case { "module, Ctrl+Z", true, Way::undoKey },
                           Case { "module, the canvas menu's Undo", true, Way::menuUndo },
                           Case { "module, the Delete key", true, Way::deleteKey } })
    {
        SCOPED_TRACE (c.name);
        auto& editor = c.module ? schematicEditor : *projectEditor;
        auto* document = dynamic_cast<KDocumentContainer*> (editor.KgetBoundContainer());
        ASSERT_NE (nullptr, document);
        const int before = document->KgetNumChildren();

        // A click on the canvas gives the editor the palette; one of its entries is placed:
        // the new view alone is selected and the inspector shows it.
        const auto dropAt = bareSpotOf (editor);
        ASSERT_GE (dropAt.x, 0);
        KTest::Kclick (host, host.getLocalPoint (&editor, dropAt));
        KTest::KdeliverMessages();
        // A delay module: unlike the schematic's IO modules, the user may delete it.
        auto* leaf = c.module ? findLeaf (tree.getRootItem(), KComponentSelectionDisplay::kDragKindDSPModule,
                                          [] (const KObjectDefinition* definition)
                                          {
                                              return definition != nullptr
                                                     && (definition->KgetCategory1() == "DELAYS");
                                          })
                              : findPlainDeviceLeaf (tree.getRootItem());
        ASSERT_NE (nullptr, leaf);
        auto* placed = dragFromPalette (*leaf, editor, dropAt);
        ASSERT_NE (nullptr, placed);
        ASSERT_EQ (1, editor.KgetSelectedComponents().size());
        ASSERT_TRUE (showsNameOf (placed));
        const auto placedName = display.KgetPropertyList()[kNameProperty].value.toString();

        switch (c.way)
        {
            case Way::containerUndo:
                document->KundoLastAction();
                break;
            case Way::undoKey:
                ASSERT_TRUE (KTest::KtakeFocus (editor));
                KTest::KpressKey (editor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
                break;
            case Way::menuUndo:
            {
                const auto spot = bareSpotOf (editor);
                ASSERT_GE (spot.x, 0);
                KTest::Kclick (host, host.getLocalPoint (&editor, spot), juce::ModifierKeys::rightButtonModifier);
                ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return ! KTest::KgetOpenMenus().isEmpty(); }));
                ASSERT_TRUE (KTest::KchooseMenuItem ("Undo"));
                break;
            }
            case Way::deleteKey:
                ASSERT_TRUE (KTest::KtakeFocus (editor));
                KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey));
                break;
        }
        KTest::KdeliverMessages();
        ASSERT_EQ (before, document->KgetNumChildren());
        EXPECT_TRUE (editor.KgetSelectedComponents().isEmpty());

        // The engineer renames what the inspector offers a name for: before, the gone object.
        if (display.KisPropertyShown (kNameProperty))
            typeInto (kNameProperty, "Renamed");

        EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty)) << "nothing selected: the document";
        EXPECT_FALSE (display.KisPropertyShown (kNameProperty)
                      && display.KgetPropertyList()[kNameProperty].value.toString() == placedName);

        if (c.way == Way::deleteKey)
        {
            // Ctrl+Z puts it back selected, and the inspector shows it; Delete takes it away again.
            ASSERT_TRUE (KTest::KtakeFocus (editor));
            KTest::KpressKey (editor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
            ASSERT_EQ (before + 1, document->KgetNumChildren());
            ASSERT_EQ (1, editor.KgetSelectedComponents().size());
            EXPECT_TRUE (showsNameOf (editor.KgetSelectedComponents().getFirst()->KgetDataModel()));
            KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey));
            ASSERT_EQ (before, document->KgetNumChildren());
        }

        // An edit in the inspector now reaches the document.
        const juce::String title = juce::String ("Checked after ") + c.name;
        typeInto (kDocumentTitleProperty, title);
        EXPECT_EQ (title, document->KgetDocumentTitle());
    }
    KTest::KwriteSnapshot (host, "project-panel-placement-undone");
}

// Undoing the placement of a processor whose schematic the engineer opened closes that
// schematic's panel, as deleting the processor does. Before, the panel stayed and drew the
// schematic that the undo had deleted with the processor (a use after free).
TEST_F (ProjectPanelOnSampleSite, UndoingAPlacedProcessorClosesThePanelOfItsSchematic)
{
    constexpr int kDocumentTitleProperty = 156;
    auto& display = inspector->KgetPropertyDisplay();
    KTest::KOnDesktop shown (host, 0, 40);

    for (const bool byKey : { false, true })
    {
        SCOPED_TRACE (byKey ? "Ctrl+Z" : "the project's undo");
        const int before = project()->KgetNumChildren();
        auto* leaf = findLeaf (palette->KgetPalette().KgetTreeView().getRootItem(), KComponentSelectionDisplay::kDragKindDevice,
                               [] (const KObjectDefinition* definition)
                               {
                                   const auto* device = dynamic_cast<const KPembraDeviceDefinition*> (definition);
                                   return device != nullptr && device->KisCheckSchematic() && ! device->KisIOCardConfigurable();
                               });
        ASSERT_NE (nullptr, leaf);
        auto* processor = dragFromPalette (*leaf, *projectEditor, bareSpotOf (*projectEditor));
        ASSERT_NE (nullptr, processor);
        auto* device = dynamic_cast<KBaseContainer*> (processor);
        ASSERT_NE (nullptr, device);
        KSchematicContainer* schematic = nullptr;
        for (int i = 0; i < device->KgetNumChildren() && schematic == nullptr; ++i)
            schematic = dynamic_cast<KSchematicContainer*> (device->KgetChild (i));
        ASSERT_NE (nullptr, schematic);

        // A double-click on the processor opens its schematic in a panel.
        ASSERT_EQ (1, projectEditor->KgetSelectedComponents().size());
        auto* view = projectEditor->KgetSelectedComponents().getFirst();
        KTest::KdoubleClick (host, host.getLocalPoint (view, juce::Point<int> (view->getWidth() / 2, 8)));
        KTest::KdeliverMessages();
        const auto id = processor->KgetComponentID();
        auto* opened = dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (id));
        ASSERT_TRUE (opened != nullptr && opened->isShowing());
        ASSERT_EQ (schematic, opened->KgetEditor()->KgetBoundContainer());

        // Back on the overview the engineer undoes the placement.
        const auto spot = bareSpotOf (*projectEditor);
        ASSERT_GE (spot.x, 0);
        KTest::Kclick (host, host.getLocalPoint (projectEditor, spot));
        if (byKey)
        {
            ASSERT_TRUE (KTest::KtakeFocus (*projectEditor));
            KTest::KpressKey (*projectEditor, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
        }
        else
        {
            project()->KundoLastAction();
        }
        ASSERT_EQ (before, project()->KgetNumChildren());
        EXPECT_EQ (nullptr, panel->KgetChildEditorPanel (id)) << "the schematic's panel went with it";
        EXPECT_TRUE (display.KisPropertyShown (kDocumentTitleProperty));
        // What the panel shows is drawn again.
        host.repaint();
        KTest::KwriteSnapshot (host, "project-panel-processor-undone");
    }
}

TEST_F (ProjectPanelOnSampleSite, TheReadBackQuestionDecidesTheWayBack)
{
    struct Case
    {
        const char* name;
        int answer;
        bool online;
    };
    for (const Case& c : { Case { "Save reads back and goes offline", 0, false }, Case { "Discard goes offline", 1, false },
                           Case { "Cancel stays online", 2, true } })
    {
        SCOPED_TRACE (c.name);
        if (! panel->KisOnline())
        {
            ASSERT_TRUE (goOnlineAndLoad());
        }
        const auto questionsBefore = answerer.KgetRequests().size();
        answerer.KaddAnswer (c.answer);
        panel->KmodeButtonPressed();

        ASSERT_EQ (questionsBefore + 1, answerer.KgetRequests().size());
        const auto& question = answerer.KgetRequests().back();
        EXPECT_EQ (juce::StringArray ({ "Save", "Discard", "Cancel" }), question.buttons);
        EXPECT_EQ (c.online, panel->KisOnline());
        EXPECT_EQ (c.online, titleBar().KisOnline());
        EXPECT_EQ (c.online ? 1 : 0, panel->KgetOnline()) << "the panel tree follows";
        // Nothing of the site was online: the read-back changes nothing in the project.
        EXPECT_FALSE (project()->KisModified());
    }
}

TEST_F (ProjectPanelOnSampleSite, AnUnsavedProjectIsSavedOrKeptOfflineBeforeTheLoadDialog)
{
    struct Case
    {
        const char* name;
        int answer;
        bool dialog;
    };
    for (const Case& c : { Case { "Yes asks the owner to save, then the dialog opens", 0, true },
                           Case { "Cancel goes back offline", 1, false } })
    {
        SCOPED_TRACE (c.name);
        requests.calls.clear();
        project()->KsetModified (true);
        answerer.KaddAnswer (c.answer);

        EXPECT_EQ (c.dialog, pressModeUntilLoadDialog());
        EXPECT_EQ (c.dialog, panel->KisOnline());
        EXPECT_EQ (c.dialog ? juce::StringArray ({ "save" }) : juce::StringArray(), requests.calls);
        if (c.dialog)
            answerLoadDialog (KConsoleGoOnlineDialog::KgetInstance()->KgetCancelButton());
        EXPECT_FALSE (panel->KisOnline());
    }
}

TEST_F (ProjectPanelOnSampleSite, TheLoadDialogIsTheOnlyDialogWhoseResultTheSwitchTakes)
{
    ASSERT_TRUE (pressModeUntilLoadDialog());
    // Another dialog's result while the load dialog is open: the panel keeps waiting.
    KUtility::KdispatchModalDialogResult (2, 0);
    EXPECT_TRUE (KUtility::KisModalDialogRegistered (panel.get()));
    EXPECT_TRUE (panel->KisOnline());
    EXPECT_FALSE (panel->KgetOnlineSwitch().KisOnlineReady());

    // The project closes under the open dialog: the dialog lets go of the panel's lists.
    auto* screen = KConsoleGoOnlineDialog::KgetScreen();
    ASSERT_NE (nullptr, screen);
    EXPECT_TRUE (screen->KholdsCallerLists());
    panel.reset();
    EXPECT_FALSE (screen->KholdsCallerLists());
}

TEST_F (ProjectPanelOnSampleSite, TheTileButtonsFollowTheOpenChildPanels)
{
    auto* schematic = site.KgetSchematic();
    panel->KeditContainerRequest (dynamic_cast<KComponent*> (schematic)->KgetComponentID(), 0, schematic, 0);
    EXPECT_FALSE (barShows ("tile")) << "one panel open";
    panel->KeditContainerRequest (65534, 0, site.KgetControlSchematic(), 1);
    EXPECT_TRUE (barShows ("tile")) << "two panels open";
    EXPECT_FALSE (barShows ("tileResume"));

    panel->KtitleButtonActionHandler (KTitleBar::kTileButton);
    EXPECT_TRUE (panel->KisTileMode());
    EXPECT_FALSE (barShows ("tile"));
    EXPECT_TRUE (barShows ("tileResume"));

    panel->KtitleButtonActionHandler (KTitleBar::kTileResumeButton);
    EXPECT_FALSE (panel->KisTileMode());
    EXPECT_TRUE (barShows ("tile"));
    EXPECT_FALSE (barShows ("tileResume"));

    panel->KpanelCloseHandler (panel->KgetChildEditorPanel (65534));
    EXPECT_EQ (1, panel->KgetOpenChildCount());
    EXPECT_FALSE (barShows ("tile")) << "one panel left";
}

TEST_F (ProjectPanelOnSampleSite, AChangeShowsTheSaveButtonThatTheConsoleHidAfterOpening)
{
    EXPECT_TRUE (barShows ("save"));
    panel->khideSaveButton();
    EXPECT_FALSE (barShows ("save"));
    projectEditor->sendSynchronousChangeMessage();
    EXPECT_TRUE (barShows ("save"));
}

TEST_F (ProjectPanelOnSampleSite, ChoosingAPresetRecallsItIntoTheDesignOrTheOnlineDevices)
{
    auto* presets = project()->KgetProjectPresetContainer();
    ASSERT_TRUE (presets->KaddProjectPresetData (7, "Evening", false));
    struct Case
    {
        const char* name;
        bool online;
        const char* box;
    };
    for (const Case& c : { Case { "offline", false, "Successfully applied Preset to Design" },
                           Case { "online", true, "Successfully applied Preset to Online Device" } })
    {
        SCOPED_TRACE (c.name);
        presets->KsetLastOfflinePreset (3);
        presets->KsetLastOnlinePreset (3);
        project()->KsetModifiedWithChildren (false);
        if (c.online)
        {
            ASSERT_TRUE (goOnlineAndLoad());
        }
        presets->KsetLastOnlinePreset (3);
        const auto questionsBefore = answerer.KgetRequests().size();

        panel->KtitleComboBoxActionHandler (8);
        ASSERT_EQ (questionsBefore + 1, answerer.KgetRequests().size());
        EXPECT_EQ (juce::String (c.box), answerer.KgetRequests().back().message);
        EXPECT_EQ (c.online ? 3 : 7, presets->KgetLastOfflinePreset());
        EXPECT_EQ (c.online ? 7 : 3, presets->KgetLastOnlinePreset());
        EXPECT_EQ (! c.online, presets->KisModified()) << "only a design choice changes the file";
    }
}

TEST_F (ProjectPanelOnSampleSite, GoingOfflineLetsGoOfTheConnectionsToOtherMakersDevices)
{
    KTest::KTcpTestServer device ('\n', [] (KTest::KTcpTestServer::Connection& connection, const std::string&) { connection.Ksend ("ok\n"); });
    auto& service = K3rdPartyService::KgetInstance();
    service.KstartClients();
    ASSERT_TRUE (service.KhasTCPClient());
    auto* connection = service.KgetTCPClient()->kgetConnection ("127.0.0.1", device.KgetPort(), false);
    ASSERT_NE (nullptr, connection);
    service.KgetTCPClient()->kreturnConnection (connection);
    ASSERT_TRUE (connection->KisActive());

    ASSERT_TRUE (goOnlineAndLoad());
    EXPECT_TRUE (connection->KisActive()) << "online, the connection stays";
    answerer.KaddAnswer (1);
    panel->KmodeButtonPressed();
    ASSERT_FALSE (panel->KisOnline());
    EXPECT_FALSE (connection->KisActive());

    service.KstopClients();
}

TEST_F (ProjectPanelOnSampleSite, ADeviceThatFailsToCompileStopsTheRoadWithResultCodeTwo)
{
    // Whatever code the device leaves, the road online reports the failure and stops.
    struct RefusingDevice : KDeviceTest::TestDevice
    {
        bool KcompileDevice (const KDeviceIDTable&, const KDeviceIDTable&, const KDSPTypeTable&, const KProtocolDescriptionTable&,
                             bool&, juce::String&, bool&, juce::uint32&, juce::String& message, juce::uint32& resultCode) override
        {
            message << "refused";
            resultCode = 1;
            return false;
        }
    };
    auto device = std::make_unique<RefusingDevice>();
    device->KsetParent (project());
    project()->KaddChild (device.release());

    project()->KsetModifiedWithChildren (false);
    answerer.KaddAnswer (0);

    EXPECT_FALSE (pressModeUntilLoadDialog()) << "the load dialog never opens";
    EXPECT_FALSE (panel->KisOnline());
    ASSERT_FALSE (answerer.KgetRequests().empty());
    const auto& warning = answerer.KgetRequests().back();
    EXPECT_TRUE (warning.message.contains ("Error Setting Project ONLINE")) << warning.message;
    EXPECT_TRUE (warning.message.endsWith ("refused")) << warning.message;
}

namespace
{
    /** The project's owner as the console is when the panel asks it to save before a load:
        the save goes through (into a copy beside the site, which stays as committed), or the
        engineer gives it up in the file box and nothing is written. */
    class SavingOwner : public KPanelListener
    {
    public:
        SavingOwner (KProjectContainer& projectToSave, bool savesIt) : project (projectToSave), saves (savesIt) {}

        void KpanelSaveRequest (juce::Component*) override
        {
            if (! saves)
                return;
            const auto copy = KUtility::KgetAppDataFile ("SavedBeforeLoading.pjxml");
            if (project.KsaveProjectXML (copy))
                project.KsetModified (false);
        }
        void KpanelCloseHandler (juce::Component*) override {}
        void KpanelActivationRequest (juce::Component*) override {}
        void KpanelPresetNotification (juce::uint16) override {}

    private:
        KProjectContainer& project;
        const bool saves;
    };
}

// A touch page's control drives a module of a processor; the engineer maps the processor to
// another unit and goes online. Whether the project is saved on the way or not, and though
// the touch panel itself is mapped to no unit, the control writes to the parameter on the unit
// the processor is mapped to now, not to the proxy of the unit it addressed before.
TEST_F (ProjectPanelOnSampleSite, APageControlWritesToTheUnitItsProcessorIsMappedToNow)
{
    constexpr juce::uint64 formerUnit = 0x021122330001ull;
    constexpr juce::uint64 mappedUnit = 0x021122330002ull;

    KControlViews::KregisterConstructors();
    auto* schematic = site.KgetSchematic();
    auto* processor = dynamic_cast<KBaseDevice*> (schematic->KgetParent());
    ASSERT_NE (nullptr, processor);
    auto* levels = dynamic_cast<KComponent*> (schematic->KgetChildByID (7));
    ASSERT_TRUE (levels != nullptr && levels->KgetDefinition() != nullptr);
    auto* touchPage = site.KgetTouchPage();
    auto* touchPanel = dynamic_cast<KBaseDevice*> (dynamic_cast<KBaseObject*> (touchPage)->KgetParent());
    ASSERT_NE (nullptr, touchPanel);
    auto* volume = dynamic_cast<KControlBaseComponent*> (touchPage->KgetChild (1));
    ASSERT_NE (nullptr, volume);

    // The engineer maps the processor to a unit found on the network, which is then switched
    // off: the mapping stays, nothing is loaded into it.
    {
        juce::OwnedArray<KDeviceProxy> unitProxies;
        unitProxies.add (new KDeviceTest::FakeProxy (mappedUnit));
        ASSERT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (
            mappedUnit, std::make_unique<KCalvoriaDSPPhysicalDevice> (unitProxies.getFirst())));
        ASSERT_TRUE (processor->KmapPhysicalDevice (mappedUnit));
        KPhysicalDeviceManager::KgetInstance()->kremoveDevice (mappedUnit);
    }
    ASSERT_EQ (mappedUnit, processor->KgetMappedDeviceID());
    ASSERT_EQ (0u, touchPanel->KgetMappedDeviceID());

    // The volume dial drives the levels module's gain, bound while the processor was mapped to
    // the unit before.
    auto identifier = std::make_unique<KDSPKelvanParameterID>();
    identifier->KsetDevicePermID (processor->KgetDeviceComponentID());
    identifier->KsetModuleID (levels->KgetComponentID());
    identifier->KsetModuleDefinitionName (levels->KgetDefinition()->KgetName());
    identifier->KsetModuleType (0);
    identifier->KsetChannel (0xff);
    identifier->KsetParameterNumber (0);
    identifier->KupdateParameterKey();
    auto* bound = identifier.get();
    ASSERT_TRUE (volume->KaddDSPParameterID (std::move (identifier)));

    panel->KeditContainerRequest (touchPanel->KgetDeviceComponentID(), 0, dynamic_cast<KBaseObject*> (touchPanel), 0);
    auto* pagePanel = dynamic_cast<KEditorPanel*> (panel->KgetChildEditorPanel (touchPanel->KgetDeviceComponentID()));
    ASSERT_NE (nullptr, pagePanel);
    auto* pageEditor = dynamic_cast<KControlPanelEditor*> (pagePanel->KgetEditor());
    ASSERT_NE (nullptr, pageEditor);
    const KTest::KOnDesktop shown (host, 0, 0);

    struct Case
    {
        const char* name;
        bool saved;
    };
    for (const Case& c : { Case { "saved before the load", true }, Case { "the save given up in the file box", false } })
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedDSPRecordingProxies recording;
        bound->KsetDevicePhysicalID (formerUnit);
        project()->KsetModified (true);
        SavingOwner owner (*project(), c.saved);
        panel->KaddPanelListener (&owner);

        // Yes to the save before loading, then Ok in the load dialog.
        answerer.KaddAnswer (0);
        ASSERT_TRUE (goOnlineAndLoad());
        panel->KremovePanelListener (&owner);
        EXPECT_EQ (c.saved, ! project()->KisModified());

        // The unit answers; the engineer types a gain into the dial's value box.
        ASSERT_EQ (1, volume->KgetDSPProxies().size());
        auto* proxy = dynamic_cast<KTest::KDSPRecordingProxy*> (volume->KgetDSPProxies().getFirst());
        ASSERT_NE (nullptr, proxy);
        proxy->kmarkValueReceived();
        proxy->KsetOnlineFlag (true);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([volume] { return volume->KisEnabled(); }, 10000));
        KGUIControlDialComponent* dial = nullptr;
        for (auto* shown : KWorkspaceTest::KcontrolViewsOf (*pageEditor))
            if (shown->KgetControl() == volume)
                dial = dynamic_cast<KGUIControlDialComponent*> (shown);
        ASSERT_TRUE (dial != nullptr && dial->KgetValueLabel() != nullptr);
        recording.writes.clear();
        ASSERT_TRUE (KTest::KtypeIntoLabel (*dial->KgetValueLabel(), "-6"));

        ASSERT_EQ (1u, recording.writes.size());
        EXPECT_EQ (mappedUnit, recording.writes.front().deviceID) << "written to the proxy of the unit mapped now";
        EXPECT_EQ (-60, (int) recording.writes.front().value);

        // Back to design, Discard: the control gives its proxy back before the proxies go.
        answerer.KaddAnswer (1);
        panel->KmodeButtonPressed();
        ASSERT_FALSE (panel->KisOnline());
    }
    KPhysicalDeviceManager::KdeleteInstance();
}
