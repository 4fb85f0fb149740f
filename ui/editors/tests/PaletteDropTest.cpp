#include "compiler/modules/KDSPModuleComponent.h"
#include "ctl/KCTLModuleComponent.h"
#include "definitions/KCardBasedDeviceDefinition.h"
#include "definitions/KObjectDefinition.h"
#include "devices/KBaseDevice.h"
#include "foundation/KLogger.h"
#include "model/KComponent.h"
#include "model/KSizableComponent.h"
#include "model/system/KSystemComponent.h"
#include "pages/KControlBaseComponent.h"
#include "pages/KDrawingComponent.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KRepaintProbe.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/dialogs/KDeviceCardConfigDialog.h"
#include "ui/editors/KComponentSelectionDisplay.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSchematicEditor.h"
#include "ui/editors/tests/KDisplayTestWorld.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"
#include "ui/widgets/KWindowEventQueue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

// The real palette beside each editor of the sample site: the editor sets the palette's mode
// when it shows its container, and every kind of entry that mode offers, dragged from its
// leaf and dropped on the editor, becomes an object of that entry's definition.
namespace
{
    /** Hands the editors' palette mode to the palette, as the workspace does. */
    class PaletteModePanel : public KEditorPropertyPanel
    {
    public:
        explicit PaletteModePanel (KComponentSelectionDisplay& p) : palette (p) {}
        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>&) override {}
        void KsetPaletteMode (int mode) override
        {
            modes.add (mode);
            palette.KsetPaletteMode (mode);
        }

        KComponentSelectionDisplay& palette;
        juce::Array<int> modes;
    };

    int dragKindOf (KTreeLeafItem& leaf)
    {
        const auto description = leaf.getDragSourceDescription();
        auto* data = KDragAndDropData::KfromDescription (description);
        return data != nullptr ? data->dragKind : -1;
    }

    const KObjectDefinition* definitionOf (const KTreeLeafItem& leaf)
    {
        return reinterpret_cast<const KObjectDefinition*> (leaf.KgetTag());
    }

    /** Every leaf below the item, in tree order. */
    void collectLeaves (juce::TreeViewItem& item, juce::Array<KTreeLeafItem*>& leaves)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem (i);
            if (auto* leaf = dynamic_cast<KTreeLeafItem*> (sub))
                leaves.add (leaf);
            else if (sub != nullptr)
                collectLeaves (*sub, leaves);
        }
    }

    /** One kind of entry an editor takes from the palette. */
    struct PaletteDropCase
    {
        const char* what;
        int dragKind;
        std::function<bool (const KObjectDefinition&)> suits;
        std::function<bool (KBaseObject*)> isRightObject;
        juce::Point<int> dropAt;
    };

    bool anyDefinition (const KObjectDefinition&) { return true; }

    /** The window the editor is shown in: opaque, as the console's main window is, so that
        the display keeps no picture of what lies under a window laid over it. */
    class OpaqueEditorWindow : public juce::Component
    {
    public:
        OpaqueEditorWindow() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::lightgrey); }
    };

    class PaletteDrop : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            standIns = KDisplayTest::KstandInModuleViews();
            palette = std::make_unique<KComponentSelectionDisplay>();
            panel = std::make_unique<PaletteModePanel> (*palette);
            KEditorPanels::KsetPropertyPanel (panel.get());
        }

        void TearDown() override
        {
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
                return ! palette->isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= 2;
            }, 20000));
            shownPalette.reset();
            shownEditor.reset();
            KDeviceCardConfigDialog::KreleaseInstance();
            editor.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
            panel.reset();
            palette.reset();
        }

        /** Shows the editor (in a window, as it follows its container's size) and the palette
            side by side; the editor shows its container. */
        void open (std::unique_ptr<KBaseEditor> made)
        {
            editor = std::move (made);
            editor->KinstantiateContainerGUIComponent();
            editor->setSize (1300, 900);
            editorWindow.setSize (1300, 900);
            editorWindow.addAndMakeVisible (*editor);
            palette->setSize (240, 900);
            shownPalette = std::make_unique<KTest::KOnDesktop> (*palette, 20, 40);
            shownEditor = std::make_unique<KTest::KOnDesktop> (editorWindow, 280, 40);
        }

        /** The first leaf of the kind in the palette's shown tree whose definition suits. */
        KTreeLeafItem* findLeaf (int kind, const std::function<bool (const KObjectDefinition&)>& suits)
        {
            auto* root = palette->KgetTreeView().getRootItem();
            if (root == nullptr)
                return nullptr;
            juce::Array<KTreeLeafItem*> leaves;
            collectLeaves (*root, leaves);
            for (auto* leaf : leaves)
                if (dragKindOf (*leaf) == kind && definitionOf (*leaf) != nullptr && suits (*definitionOf (*leaf)))
                    return leaf;
            return nullptr;
        }

        /** The drag kinds of the entries the palette shows. */
        std::set<int> shownKinds()
        {
            std::set<int> kinds;
            if (auto* root = palette->KgetTreeView().getRootItem())
            {
                juce::Array<KTreeLeafItem*> leaves;
                collectLeaves (*root, leaves);
                for (auto* leaf : leaves)
                    if (const int kind = dragKindOf (*leaf); kind != 0) // an inactive entry drags nothing
                        kinds.insert (kind);
            }
            return kinds;
        }

        /** Opens the leaf's branches, scrolls it into view and drags it onto the editor;
            whileHeld runs with the button still down over the drop point. */
        void dragLeafOnto (KTreeLeafItem& leaf, juce::Point<int> at, const std::function<void()>& whileHeld = {})
        {
            for (auto* parent = leaf.getParentItem(); parent != nullptr; parent = parent->getParentItem())
                parent->setOpen (true);
            auto& treeView = palette->KgetTreeView();
            KTest::KdeliverMessages();
            treeView.scrollToKeepItemVisible (&leaf);
            // The tree lays out its rows on the message loop: wait until the leaf's row is
            // where a click lands.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&treeView, &leaf] {
                auto* content = treeView.getViewport()->getViewedComponent();
                const auto centre = leaf.getItemPosition (true).getCentre();
                return content != nullptr && treeView.getLocalBounds().contains (centre)
                       && content->getLocalBounds().contains (content->getLocalPoint (&treeView, centre))
                       && treeView.getItemAt (centre.y) == &leaf;
            }));
            KTest::KdeliverMessages(); // the rows' components follow on the message loop
            const auto from = palette->getLocalPoint (&treeView, leaf.getItemPosition (true).getCentre());
            const auto over = palette->getLocalPoint (editor.get(), at);
            KTest::KmouseMove (*palette, from);
            KTest::KmouseDown (*palette, from);
            KTest::KmouseDrag (*palette, from + juce::Point<int> (8, 0));
            KTest::KmouseDrag (*palette, from + juce::Point<int> (16, 0));
            KTest::KmouseDrag (*palette, over + juce::Point<int> (1, 0));
            KTest::KmouseDrag (*palette, over);
            if (whileHeld)
                whileHeld();
            KTest::KmouseUp (*palette, over);
            const int desktop = juce::Desktop::getInstance().getNumComponents();
            // The framework fades the drag's picture out on the desktop after the drop.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this, desktop] {
                return ! palette->isDragAndDropActive() && juce::Desktop::getInstance().getNumComponents() <= desktop;
            }, 20000));
        }

        /** Drops one entry of each case, checks what the container gained, and that the cases
            cover every kind of entry the palette offers in the editor's mode. */
        void dropEveryKind (KUndoableContainer& container, int mode, const std::vector<PaletteDropCase>& cases)
        {
            EXPECT_TRUE (panel->modes.contains (mode));
            ASSERT_EQ (mode, palette->KgetPaletteMode());

            std::set<int> covered;
            for (const auto& c : cases)
                covered.insert (c.dragKind);
            EXPECT_EQ (covered, shownKinds());

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                auto* leaf = findLeaf (c.dragKind, c.suits);
                ASSERT_NE (nullptr, leaf);
                const auto* definition = definitionOf (*leaf);
                SCOPED_TRACE (definition->KgetName());
                const int before = container.KgetNumChildren();
                container.KclearUndoBuffer();

                dragLeafOnto (*leaf, c.dropAt);
                ASSERT_EQ (before + 1, container.KgetNumChildren());
                auto* made = container.KgetChild (before);
                EXPECT_TRUE (c.isRightObject (made));
                auto* component = dynamic_cast<KComponent*> (made);
                ASSERT_NE (nullptr, component);
                EXPECT_EQ (definition, component->KgetDefinition());
                auto* sizable = dynamic_cast<KSizableComponent*> (made);
                ASSERT_NE (nullptr, sizable);
                // On the grid at the drop point, moved in where it would stick out of the page.
                auto expected = c.dropAt / 10 * 10;
                if (expected.x + sizable->KgetWidth() > container.KgetContainerWidth())
                    expected.x = (container.KgetContainerWidth() - sizable->KgetWidth()) / 10 * 10;
                if (expected.y + sizable->KgetHeight() > container.KgetContainerHeight())
                    expected.y = (container.KgetContainerHeight() - sizable->KgetHeight()) / 10 * 10;
                EXPECT_EQ (expected, juce::Point<int> (sizable->KgetX(), sizable->KgetY()));
                // The new object's view is the whole selection, and the palette kept its mode.
                ASSERT_EQ (1, editor->KgetSelectedComponents().size());
                EXPECT_EQ (made, editor->KgetSelectedComponents()[0]->KgetDataModel());
                EXPECT_EQ (mode, palette->KgetPaletteMode());

                // One drop is one step back.
                container.KundoLastAction();
                EXPECT_EQ (before, container.KgetNumChildren());
            }
            // No placing failed (the point views of system components are built elsewhere and
            // log their absence here).
            for (const auto& line : log.KgetMessages())
                EXPECT_FALSE (line.contains ("Editor")) << line;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedBranding branding { 9, "Console" };
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KSampleSite site;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        std::unique_ptr<KComponentSelectionDisplay> palette;
        std::unique_ptr<PaletteModePanel> panel;
        OpaqueEditorWindow editorWindow;
        std::unique_ptr<KBaseEditor> editor;
        std::unique_ptr<KTest::KOnDesktop> shownPalette, shownEditor;
    };
}

TEST_F (PaletteDrop, SchematicEditorMakesModulesAndDrawingItems)
{
    auto& schematic = *site.KgetSchematic();
    auto* device = dynamic_cast<KBaseDevice*> (schematic.KgetParent());
    ASSERT_NE (nullptr, device);
    auto made = std::make_unique<KSchematicEditor> (&schematic);
    made->KsetDeviceModel (dynamic_cast<KComponent*> (device)->KgetModel(), device->KgetProcessorName());
    open (std::move (made));

    // A module of a kind the site's processor already runs.
    const KObjectDefinition* siteModule = nullptr;
    for (int i = 0; i < schematic.KgetNumChildren() && siteModule == nullptr; ++i)
        if (auto* module = dynamic_cast<KDSPModuleComponent*> (schematic.KgetChild (i)))
            siteModule = module->KgetDefinition();
    ASSERT_NE (nullptr, siteModule);

    dropEveryKind (schematic, KComponentSelectionDisplay::kModeDSPSchematic, {
        { "DSP module", KComponentSelectionDisplay::kDragKindDSPModule,
          [siteModule] (const KObjectDefinition& d) { return &d == siteModule; },
          [] (KBaseObject* o) { return dynamic_cast<KDSPModuleComponent*> (o) != nullptr; }, { 203, 587 } },
        { "drawing item", KComponentSelectionDisplay::kDragKindSystemComponent, anyDefinition,
          [] (KBaseObject* o) { return dynamic_cast<KDrawingComponent*> (o) != nullptr; }, { 605, 582 } },
    });
}

TEST_F (PaletteDrop, ControlSchematicEditorMakesLogicBlocksAndDrawingItems)
{
    auto& controlSchematic = *site.KgetControlSchematic();
    open (std::make_unique<KControlSchematicEditor> (&controlSchematic));

    dropEveryKind (controlSchematic, KComponentSelectionDisplay::kModeControlSchematic, {
        { "control-logic block", KComponentSelectionDisplay::kDragKindControlLogic, anyDefinition,
          [] (KBaseObject* o) { return dynamic_cast<KCTLModuleComponent*> (o) != nullptr; }, { 304, 506 } },
        { "drawing item", KComponentSelectionDisplay::kDragKindSystemComponent, anyDefinition,
          [] (KBaseObject* o) { return dynamic_cast<KDrawingComponent*> (o) != nullptr; }, { 505, 412 } },
    });
}

TEST_F (PaletteDrop, ProjectEditorMakesDevicesAndSystemComponents)
{
    auto& project = *site.KgetProject();
    open (std::make_unique<KProjectEditor> (&project));

    // A device whose options need no dialog, so that the drops follow one another.
    auto noOptionDialog = [] (const KObjectDefinition& d) {
        auto* card = dynamic_cast<const KCardBasedDeviceDefinition*> (&d);
        return card == nullptr || ! card->KisIOCardConfigurable();
    };
    dropEveryKind (project, KComponentSelectionDisplay::kModeProject, {
        { "device", KComponentSelectionDisplay::kDragKindDevice, noOptionDialog,
          [] (KBaseObject* o) { return dynamic_cast<KBaseDevice*> (o) != nullptr; }, { 404, 363 } },
        { "system component", KComponentSelectionDisplay::kDragKindSystemComponent, anyDefinition,
          [] (KBaseObject* o) { return dynamic_cast<KSystemComponent*> (o) != nullptr; }, { 650, 250 } },
    });
}

// A touch panel's page takes the maker's controls from the palette; the 3rd-party and generic
// controls the palette also offers in that mode are refused with the page's warning.
TEST_F (PaletteDrop, ATouchPanelPageTakesControlsAndRefusesOtherParameterKinds)
{
    auto* page = dynamic_cast<KUndoableContainer*> (site.KgetTouchPage());
    ASSERT_NE (nullptr, page);
    open (std::make_unique<KControlPanelEditor> (site.KgetTouchPage()));
    EXPECT_TRUE (panel->modes.contains (KComponentSelectionDisplay::kModeControlPage));
    ASSERT_EQ (KComponentSelectionDisplay::kModeControlPage, palette->KgetPaletteMode());
    using P = KComponentSelectionDisplay;
    EXPECT_EQ ((std::set<int> { P::kDragKindControl, P::kDragKindThirdPartyControl, P::kDragKindGenericControl }), shownKinds());

    KTest::KScriptedDialogAnswerer answerer;
    const struct
    {
        int kind;
        bool taken;
        juce::Point<int> at;
    } cases[] { { P::kDragKindControl, true, { 124, 136 } }, { P::kDragKindThirdPartyControl, false, { 251, 202 } },
                { P::kDragKindGenericControl, false, { 307, 95 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        auto* leaf = findLeaf (c.kind, anyDefinition);
        ASSERT_NE (nullptr, leaf);
        const int before = page->KgetNumChildren();
        const auto boxesBefore = answerer.KgetRequests().size();
        answerer.KaddAnswer (0);
        dragLeafOnto (*leaf, c.at);
        ASSERT_EQ (before + (c.taken ? 1 : 0), page->KgetNumChildren());
        EXPECT_EQ (boxesBefore + (c.taken ? 0 : 1), answerer.KgetRequests().size());
        if (! c.taken)
            continue;
        auto* control = dynamic_cast<KControlBaseComponent*> (page->KgetChild (before));
        ASSERT_NE (nullptr, control);
        EXPECT_EQ (definitionOf (*leaf), control->KgetDefinition());
        EXPECT_EQ (c.at / 10 * 10, juce::Point<int> (control->KgetX(), control->KgetY()));
        ASSERT_EQ (1, editor->KgetSelectedComponents().size());
        EXPECT_EQ (control, editor->KgetSelectedComponents()[0]->KgetDataModel());
        page->KundoLastAction();
        EXPECT_EQ (before, page->KgetNumChildren());
    }
}

// The drag's picture is a window of its own over the editor, faded out and taken away by a
// timer after the drop; the editor must be painted again where it was without waiting for the
// mouse to move (the console's main window keeps the watcher that sees to it).
TEST_F (PaletteDrop, TheDragsPictureLeavesNothingBehindOnTheEditor)
{
    const KWindowEventQueueWatcher watcher;
    auto& controlSchematic = *site.KgetControlSchematic();
    open (std::make_unique<KControlSchematicEditor> (&controlSchematic));

    KTest::KRepaintProbe probe (editorWindow);

    auto* leaf = findLeaf (KComponentSelectionDisplay::kDragKindSystemComponent, anyDefinition);
    ASSERT_NE (nullptr, leaf);
    juce::Rectangle<int> picture;
    dragLeafOnto (*leaf, { 505, 412 }, [this, &picture, &probe] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* shown = desktop.getComponent (i); shown != palette.get() && shown != &editorWindow)
                picture = shown->getScreenBounds();
        probe.Kforget();
    });
    ASSERT_FALSE (picture.isEmpty()) << "the drag shows its picture";
    EXPECT_TRUE (probe.KwaitUntilRepainted (picture)) << "painted " << probe.KgetPainted().toString() << " of "
                                                      << probe.getLocalArea (nullptr, picture).toString();
}
