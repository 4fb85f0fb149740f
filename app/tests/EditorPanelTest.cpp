/*
 * Drives a top-level editor panel holding the project editor, through the same requests, title bar
 * actions and mode switches that its children and listeners use. The fixture loads the sample
 * site, registers the constructors, then builds the panel and gives it the editor. The test bodies
 * open child panels by request and read back their bounds, counts, colours, permissions and
 * editing attributes. A child is found by a key with the component ID in the low 16 bits and the
 * request's index above them. Error log lines and listener calls are recorded as the evidence for
 * requests that leave no panel behind.
 */
#include "app/KEditorPanel.h"
#include "app/tests/KPanelRequestRecorder.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "devices/KBaseDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KObjectFactory.h"
#include "project/KContainerEditingAttributes.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/editors/KControlSchematicEditor.h"
#include "ui/editors/KEditorPropertyPanel.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KProjectEditor.h"
#include "ui/editors/KSchematicEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The project's editor panel opening the sample site's schematic and control schematic.
namespace
{
    // Ignores whatever it is told, so a property panel can be registered while the editors run
    // without any inspector widgets.
    class SilentPropertyPanel : public KEditorPropertyPanel
    {
    public:
        void KshowObjectProperties (KUndoableContainer*, bool, bool, const juce::Array<KBaseObject*>&) override {}
        void KsetPaletteMode (int) override {}
    };

    /** A schematic that reports the panel type it is given with its editors. */
    class SchematicOfPanelType : public KSchematicContainer
    {
    public:
        // The tests use 0 for a type the panel accepts and 5 for one it refuses.
        explicit SchematicOfPanelType (int type) : panelType (type) {}
        bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override
        {
            // The base class must run first: it makes the editors and may write a layout code of
            // its own, which the next line then replaces.
            const bool made = KSchematicContainer::KcreateObjectEditor (parentView, layoutCode, editors);
            layoutCode = panelType;
            return made;
        }
        const int panelType;
    };

    /** The module and device views are not built yet: their connectivity base stands in. */
    std::unique_ptr<KBaseObject> standInModuleView (void* extra)
    {
        // A void pointer may only be cast back to the type it was made from, so it becomes a
        // KBaseObject first and the dynamic cast then finds the KComponent. An object that is no
        // KComponent reaches the view as null.
        return std::make_unique<KGUIModuleConnectivityComponent> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
    }

    // Members are built before SetUp and destroyed after TearDown. A fatal failure in SetUp skips
    // the test body but still runs TearDown, which therefore has to cope with a panel that was
    // never made.
    class ProjectEditorPanels : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Nothing below makes sense without a loaded site, so the site's own failure text is
            // printed and the set-up ends here.
            ASSERT_NE (nullptr, site.KgetSchematic()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            KEditors::KregisterConstructors();
            // These names are set after the two general registrations above, so the entries made
            // here are the later ones. The vector keeps them alive for the whole test.
            for (const char* name : { "KGUIDSPModuleComponent", "KGUIDSPIOModuleComponent", "KDeviceGUIComponent", "KCalvoriaDeviceGUIComponent",
                                      "KPembraDSPDeviceGUIComponent", "KPembraControlDeviceGUIComponent", "KPembraDeviceGUIComponent" })
                standIns.push_back (std::make_unique<KTest::KScopedConstructor> (name, standInModuleView));
            // Registered before any editor exists, so an editor finds it from its first call on.
            KEditorPanels::KsetPropertyPanel (&properties);

            host.setSize (1204, 820);
            top = std::make_unique<KEditorPanel> (nullptr, 1);
            host.addAndMakeVisible (*top);
            top->KsetPanelBounds (0, 0, 1200, 820);
            top->KsetTitle ("Sample Site");
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (220000, nullptr, dynamic_cast<KBaseObject*> (site.KgetProject())));
            // The unique_ptr keeps the object until the cast has been checked, so a wrong type is
            // still deleted when the assertion leaves SetUp. After the release the fixture holds
            // only a plain pointer and never deletes the editor itself.
            projectEditor = dynamic_cast<KProjectEditor*> (made.get());
            ASSERT_NE (nullptr, projectEditor);
            made.release();
            top->KsetEditor (projectEditor);
            top->KaddPanelListener (&requests);
        }

        void TearDown() override
        {
            // The panel and its editors go while the property panel is still registered. The
            // registration is cleared afterwards because it points at a fixture member that is
            // about to die.
            top.reset();
            KEditorPanels::KsetPropertyPanel (nullptr);
        }

        // The container must be non-null and also a KComponent: the result of the cast is used
        // unchecked.
        juce::uint16 idOf (KBaseContainer* container) const
        {
            return dynamic_cast<KComponent*> (container)->KgetComponentID();
        }

        // Index 0 adds nothing to the key, so the plain component ID finds the child again.
        // Calling this twice is a second request, which raises the open count.
        KBaseTitleBarPanel* openSchematic()
        {
            auto* schematic = site.KgetSchematic();
            top->KeditContainerRequest (idOf (schematic), 0, schematic, 0);
            return top->KgetChildEditorPanel (idOf (schematic));
        }

        KBaseTitleBarPanel* openControlSchematic()
        {
            // The editor asks for the control schematic under this fixed ID and index.
            top->KeditContainerRequest (65534, 0, site.KgetControlSchematic(), 1);
            return top->KgetChildEditorPanel (65534);
        }

        // Declared first and so destroyed last, after the log capture, the site and the panel's
        // helpers. The order of the members below matters in the same way: requests and host are
        // declared before the panel that refers to them.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KSampleSite site;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> standIns;
        SilentPropertyPanel properties;
        KTest::KPanelRequestRecorder requests;
        juce::Component host;
        std::unique_ptr<KEditorPanel> top;
        // Not owned here; valid only while the top panel lives.
        KProjectEditor* projectEditor = nullptr;
    };
}

TEST_F (ProjectEditorPanels, SecondRequestShowsTheSamePanelAndRaisesTheOpenCount)
{
    auto* panel = openSchematic();
    ASSERT_NE (nullptr, panel);
    auto* childPanel = dynamic_cast<KEditorPanel*> (panel);
    ASSERT_NE (nullptr, childPanel);
    EXPECT_NE (nullptr, dynamic_cast<KSchematicEditor*> (childPanel->KgetEditor()));
    EXPECT_EQ (site.KgetSchematic(), childPanel->KgetEditor()->KgetBoundContainer());
    // Two separate relations are checked: the component parent is the holder that scrolls and
    // scales, while the owner is the panel that answers the child's requests.
    EXPECT_EQ (top->KgetContentHolder(), panel->getParentComponent());
    EXPECT_EQ (top.get(), panel->KgetOwnerPanel());
    EXPECT_EQ (1, top->KgetOpenChildCount());

    // The count follows requests, not panels: after this line there is one child panel but an open
    // count of 2.
    EXPECT_EQ (panel, openSchematic());
    EXPECT_EQ (1, top->KgetNumChildEditorPanels());
    EXPECT_EQ (2, top->KgetOpenChildCount());

    // A child's close hides it and lowers the count; it stays for the next request.
    panel->KtitleButtonActionHandler (KTitleBar::kCloseButton);
    EXPECT_FALSE (panel->isVisible());
    // One close takes the count from 2 to 1 and hides the panel at once, so a count above 0 does
    // not mean that the panel is visible. The next request shows it again and brings the count
    // back to 2.
    EXPECT_EQ (1, top->KgetOpenChildCount());
    EXPECT_EQ (panel, openSchematic());
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (2, top->KgetOpenChildCount());
    EXPECT_TRUE (requests.calls.isEmpty());

    // The control schematic has its own key, 65534, so it becomes a second child instead of
    // replacing the first.
    auto* controller = openControlSchematic();
    ASSERT_NE (nullptr, controller);
    EXPECT_EQ (juce::String ("Project Controller Editor"), controller->KgetTitleBar()->KgetTitle());
    EXPECT_NE (nullptr, dynamic_cast<KControlSchematicEditor*> (dynamic_cast<KEditorPanel*> (controller)->KgetEditor()));
    EXPECT_EQ (2, top->KgetNumChildEditorPanels());
}

TEST_F (ProjectEditorPanels, UnknownPanelTypesAndMissingContainersAreLogged)
{
    // The base class makes its editors as usual, and only the reported type 5 is wrong. The
    // refusal must leave neither a child nor a raised open count.
    SchematicOfPanelType odd (5);
    top->KeditContainerRequest (77, 0, &odd, 0);
    EXPECT_TRUE (log.Kcontains ("KEditorPanel::KcreateChildEditorPanel: Invalid panelType"));
    EXPECT_EQ (0, top->KgetNumChildEditorPanels());
    EXPECT_EQ (0, top->KgetOpenChildCount());

    // A null container is turned away with a message of its own, so the two failures can be told
    // apart in the log.
    top->KeditContainerRequest (78, 0, nullptr, 0);
    EXPECT_TRUE (log.Kcontains ("KEditorPanel::KeditContainerRequest: Cannot edit child container component."));
    EXPECT_EQ (0, top->KgetNumChildEditorPanels());
}

TEST_F (ProjectEditorPanels, FirstOpeningPlacesThePanelNearTheObjectUnlessItHasAttributes)
{
    // The expected place is the object's corner moved by 30 pixels each way, then scaled by the
    // parent's zoom, with the title bar's 30 pixels left out of the scaling. For the third case x
    // is (100 + 30) * 0.5 = 65 and y is 70 * 0.5 + 30 = 65. The size does not follow the zoom: 300
    // by 200 opens as 320 by 200 at both zooms.
    const struct { int x, y, width, height; float parentZoom; juce::Rectangle<int> expected; } cases[] = {
        { 100, 50, 300, 200, 1.0f, { 130, 80, 320, 200 } },
        { 100, 50, 900, 700, 1.0f, { 130, 80, 400, 400 } },     // at most 400 by 400
        { 100, 70, 300, 200, 0.5f, { 65, 65, 320, 200 } },      // scaled under the 30-pixel title bar
    };
    juce::uint16 id = 300;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (id);
        // Set before the request, because the zoom takes part in placing the new panel.
        top->KsetZoom (c.parentZoom);
        auto schematic = std::make_unique<SchematicOfPanelType> (0);
        schematic->KsetComponentSizeAndPosition (c.x, c.y, c.width, c.height);
        schematic->KsetContainerSize (c.width, c.height);
        // The first-opening path is taken only without attributes, so the case must start with
        // none. The request below then has to create them.
        ASSERT_EQ (nullptr, schematic->KgetEditingAttributesIfAny());
        top->KeditContainerRequest (id, 0, schematic.get(), 0);
        auto* panel = top->KgetChildEditorPanel (id);
        ASSERT_NE (nullptr, panel);
        auto* attributes = schematic->KgetEditingAttributesIfAny();
        ASSERT_NE (nullptr, attributes);
        EXPECT_EQ (c.expected, juce::Rectangle<int> (attributes->KgetX(), attributes->KgetY(), attributes->KgetWidth(), attributes->KgetHeight()));
        // The parent's zoom moves the new panel but is not inherited: the child starts at scale 1,
        // also in the case with zoom 0.5.
        EXPECT_DOUBLE_EQ (1.0, attributes->KgetScale());
        EXPECT_EQ (c.expected, panel->getBounds());
        // The same object, not an equal copy: later moves of the panel can reach the schematic's
        // attributes through it.
        EXPECT_EQ (attributes, panel->KgetEditingAttributes());
        // The schematic dies at the end of this pass while the top panel lives on, so the child
        // bound to it has to go first. The next pass takes a new ID, which also names the case in
        // a failure.
        top->KeditComponentRemoveRequest (id);
        ++id;
    }

    // Attributes saved with the project win.
    top->KsetZoom (1.0f);
    // The geometry is that of the first case above, which would open at 130, 80 with 320 by 200.
    // Any other bounds can therefore only come from the attributes. Their width of 500 also shows
    // that the limit of 400 holds for computed sizes only.
    SchematicOfPanelType saved (0);
    saved.KsetComponentSizeAndPosition (100, 50, 300, 200);
    saved.KsetContainerSize (300, 200);
    auto* attributes = saved.KgetEditingAttributes();
    attributes->KsetPosition (40, 60);
    attributes->KsetSize (500, 350);
    attributes->KsetScale (0.7);
    top->KeditContainerRequest (400, 0, &saved, 0);
    auto* panel = top->KgetChildEditorPanel (400);
    ASSERT_NE (nullptr, panel);
    EXPECT_EQ (juce::Rectangle<int> (40, 60, 500, 350), panel->getBounds());
    // Compared with a tolerance because 0.7 has no exact binary form and changes slightly between
    // double and float.
    EXPECT_NEAR (0.7, panel->KgetZoom(), 1.0e-6);
    EXPECT_EQ (juce::Rectangle<int> (40, 60, 500, 350), juce::Rectangle<int> (attributes->KgetX(), attributes->KgetY(), attributes->KgetWidth(), attributes->KgetHeight()));
    // The container is a local of this test and would be gone before TearDown deletes the panel.
    top->KeditComponentRemoveRequest (400);
}

TEST_F (ProjectEditorPanels, RemovalsDeleteThePanelsOfTheIDAndLogAnUnknownOne)
{
    auto* schematic = site.KgetSchematic();
    const auto id = idOf (schematic);
    top->KeditContainerRequest (id, 0, schematic, 0);
    // The same ID with index 1 gets the key ID + 0x10000; an ID of 12 would give 65548. Both
    // panels belong to one component, so the single removal below must take both.
    top->KeditContainerRequest (id, 1, site.KgetControlSchematic(), 0);
    ASSERT_NE (nullptr, top->KgetChildEditorPanel (id));
    ASSERT_NE (nullptr, top->KgetChildEditorPanel (id + 0x10000u));
    EXPECT_EQ (site.KgetControlSchematic(), top->KgetChildContainer (id + 0x10000u));

    top->KeditComponentRemoveRequest (id);
    EXPECT_EQ (0, top->KgetNumChildEditorPanels());
    EXPECT_EQ (nullptr, top->KgetChildContainer (id));
    EXPECT_EQ (0, top->KgetContentHolder()->getNumChildComponents() - 1);    // the editor alone
    EXPECT_FALSE (log.Kcontains ("component editing panel not found"));

    top->KeditComponentRemoveRequest (4321);
    EXPECT_TRUE (log.Kcontains ("KEditorPanel::KeditComponentRemoveRequest: component editing panel not found. ID:4321"));

    // Closing by the editor's request removes quietly.
    top->KeditContainerRequest (id, 0, schematic, 0);
    // The first close removes the panel and the second finds nothing. Neither logs, so the one
    // line counted below is still that of the removal of 4321.
    top->KcloseContainerEditorRequest (id, schematic);
    top->KcloseContainerEditorRequest (id, schematic);
    EXPECT_EQ (0, top->KgetNumChildEditorPanels());
    EXPECT_EQ (1, log.KcountLines ("component editing panel not found"));
}

TEST_F (ProjectEditorPanels, OnlineModeColoursEveryChildAndOfflineTakesItBack)
{
    auto* schematicPanel = openSchematic();
    auto* controllerPanel = openControlSchematic();
    ASSERT_NE (nullptr, schematicPanel);
    ASSERT_NE (nullptr, controllerPanel);
    EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOfflineTitleColour), schematicPanel->KgetTitleBar()->KgetBackgroundColour());
    // There is no such button until the panel first goes online, hence null and not merely hidden.
    EXPECT_EQ (nullptr, schematicPanel->KgetTitleBar()->KgetButton (KTitleBar::kDeviceResourceButton));

    top->KsetOnlineMode (1, 0, 0, 0);
    for (auto* panel : { schematicPanel, controllerPanel })
    {
        EXPECT_EQ (1, panel->KgetOnline());
        EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOnlineTitleColour), panel->KgetTitleBar()->KgetBackgroundColour());
        EXPECT_FALSE (dynamic_cast<KEditorPanel*> (panel)->KgetEditor()->KisEditable());
    }
    auto* resourceButton = schematicPanel->KgetTitleBar()->KgetButton (KTitleBar::kDeviceResourceButton);
    ASSERT_NE (nullptr, resourceButton);
    EXPECT_TRUE (resourceButton->isVisible());
    EXPECT_EQ (nullptr, controllerPanel->KgetTitleBar()->KgetButton (KTitleBar::kDeviceResourceButton));
    // The schematic is not a device: its panel takes no device ID.
    EXPECT_EQ (0u, schematicPanel->KgetDeviceIDLow());
    // The control schematic speaks through the project's first flagged processor.
    auto* processor = site.KgetProject()->KgetFirstFlaggedDSPDevice();
    // The 64-bit ID is compared in two halves: 0x0000000500000007 would give 7 as the low part and
    // 5 as the high part. Without a flagged processor both halves are expected to be 0.
    const auto processorID = processor != nullptr ? processor->KgetMappedDeviceID() : (juce::uint64) 0;
    EXPECT_EQ ((juce::uint32) (processorID & 0xffffffffu), controllerPanel->KgetDeviceIDLow());
    EXPECT_EQ ((juce::uint32) (processorID >> 32), controllerPanel->KgetDeviceIDHigh());

    top->KsetOnlineMode (0, 0, 0, 0);
    for (auto* panel : { schematicPanel, controllerPanel })
    {
        EXPECT_EQ (0, panel->KgetOnline());
        EXPECT_EQ (juce::Colour (KBaseTitleBarPanel::kOfflineTitleColour), panel->KgetTitleBar()->KgetBackgroundColour());
        EXPECT_TRUE (dynamic_cast<KEditorPanel*> (panel)->KgetEditor()->KisEditable());
    }
    // The button fetched while online is still there and is only hidden, unlike the null before
    // the first switch.
    EXPECT_FALSE (resourceButton->isVisible());
}

TEST_F (ProjectEditorPanels, OnlineMovesLeaveTheProjectUnmodified)
{
    auto* schematic = site.KgetSchematic();
    auto* panel = openSchematic();
    ASSERT_NE (nullptr, panel);
    auto* attributes = schematic->KgetEditingAttributesIfAny();
    ASSERT_NE (nullptr, attributes);
    // Cleared after the opening, which creates the attributes, so that only the drags below can
    // set the marks.
    schematic->KsetModified (false);
    site.KgetProject()->KsetModified (false);
    const auto start = panel->getPosition();
    const auto before = juce::Point<int> (attributes->KgetX(), attributes->KgetY());

    top->KsetOnlineMode (1, 0, 0, 0);
    panel->KtitleBarDragStarted();
    panel->KtitleBarDragged (40, 40);
    panel->KtitleBarDragEnded();
    // Online the panel on screen moves by 40 while the stored position keeps its old value, so the
    // two now differ.
    EXPECT_EQ (start + juce::Point<int> (40, 40), panel->getPosition());
    EXPECT_EQ (before, juce::Point<int> (attributes->KgetX(), attributes->KgetY()));
    EXPECT_FALSE (schematic->KisModified());
    EXPECT_FALSE (site.KgetProject()->KisModified());

    // Offline the same move is kept and marks the schematic.
    top->KsetOnlineMode (0, 0, 0, 0);
    panel->KtitleBarDragStarted();
    panel->KtitleBarDragged (-20, -20);
    panel->KtitleBarDragEnded();
    // The drag of -20 starts from where the online drag left the panel: 40 - 20 = 20 from the
    // start. The attributes take the panel's actual position; adding the drag to the stored one
    // would have given -20.
    EXPECT_EQ (start + juce::Point<int> (20, 20), juce::Point<int> (attributes->KgetX(), attributes->KgetY()));
    EXPECT_TRUE (schematic->KisModified());

    // The save button clears the mark again and asks the owner to save.
    panel->KtitleButtonActionHandler (KTitleBar::kSaveButton);
    EXPECT_FALSE (schematic->KisModified());
}

TEST_F (ProjectEditorPanels, CloseAndActivationRequestsReachThePanelListeners)
{
    auto* panel = openSchematic();
    ASSERT_NE (nullptr, panel);
    top->KtitleButtonActionHandler (KTitleBar::kCloseButton);
    EXPECT_EQ (juce::StringArray ({ "close" }), requests.calls);
    EXPECT_EQ (top.get(), requests.panels[0]);

    // A child's activation and preset reports pass through its owner unchanged.
    panel->KdisplaySelectionChanged (nullptr);
    top->KpanelPresetNotification (7);
    EXPECT_EQ (juce::StringArray ({ "close", "activate", "preset 7" }), requests.calls);
    // The second call names the child that became active, although the listener is registered with
    // the top panel only.
    EXPECT_EQ (panel, requests.panels[1]);

    // A child's own close goes to its owner, not to the owner's listeners.
    panel->KtitleButtonActionHandler (KTitleBar::kCloseButton);
    // Still the three calls from before: the child's close added none.
    EXPECT_EQ (3, requests.calls.size());
    EXPECT_FALSE (panel->isVisible());

    // Child panels of a child: the mute buttons are the project panel's only.
    panel->KtitleButtonActionHandler (KTitleBar::kMuteButton);
    EXPECT_TRUE (log.Kcontains ("KEditorPanel::KtitleButtonActionHandler: Unexpected title bar button ID:6"));
    // The top panel knows this button, so the message that the child logged for its mute button
    // must not appear for ID 7.
    top->KtitleButtonActionHandler (KTitleBar::kUnmuteButton);
    EXPECT_FALSE (log.Kcontains ("Unexpected title bar button ID:7"));
}

TEST_F (ProjectEditorPanels, TiledChildrenShareTheProjectPanel)
{
    auto* schematicPanel = openSchematic();
    auto* controllerPanel = openControlSchematic();
    ASSERT_NE (nullptr, schematicPanel);
    ASSERT_NE (nullptr, controllerPanel);
    top->KsetTileMode (true);
    top->KtileChildPanels();
    ASSERT_TRUE (schematicPanel->KisTiled());
    ASSERT_TRUE (controllerPanel->KisTiled());
    // Each tile knows how many share the space, here the two children.
    EXPECT_EQ (2, schematicPanel->KgetTileCount());
    // Ordered by their normal top, then left: the two tiles are side by side.
    EXPECT_NE (schematicPanel->getX(), controllerPanel->getX());
    EXPECT_EQ (schematicPanel->getY(), controllerPanel->getY());
    EXPECT_FALSE (top->KisAnyChildMaximised());

    // A project page larger than the panel, as a site's usually is: the tiles lie inside it.
    site.KgetProject()->KsetContainerSize (1400, 1000);
    // Changing the project's size does not by itself say anything to the panel here; the layout
    // call brings the new page size to the content holder.
    top->resized();
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 1400, 1000), top->KgetContentHolder()->getBounds());
    // Keeps the host on the desktop until the end of the test, so the snapshot is taken of a
    // component that is really shown.
    KTest::KOnDesktop shown (host);
    KTest::KwriteSnapshot (host, "ProjectEditorPanelWithTiledSchematics");

    top->KuntileChildPanels();
    EXPECT_FALSE (schematicPanel->KisTiled());
    EXPECT_FALSE (controllerPanel->KisTiled());
}

TEST_F (ProjectEditorPanels, DragsNearAnEdgeScrollTheViewByTwenty)
{
    site.KgetProject()->KsetContainerSize (1400, 1000);
    top->resized();
    auto& scroll = *top->KgetScrollWindow();
    const int viewWidth = scroll.getViewArea().getWidth();
    const int viewHeight = scroll.getViewArea().getHeight();
    // The furthest position the view can scroll to. It must be more than 20, or a full step from 0
    // would be cut short and the third case could not reach 20, 20.
    const int endLeft = 1400 - viewWidth, endTop = 1000 - viewHeight;
    ASSERT_GT (endLeft, 20);
    ASSERT_GT (endTop, 20);

    // Drag points are content positions, not view positions: with the view at 100, a drag at 110,
    // 119 is 10 and 19 pixels from the near edges, and both axes step back to 80. From 10 a step
    // would give -10, which is cut to 0. In the last case 2 * (viewWidth - 10) at zoom 0.5 lies 10
    // pixels inside the right edge, while 300 becomes 150 and leaves the vertical position alone.
    const struct { float zoom; juce::Point<int> view, drag, expected; } cases[] = {
        { 1.0f, { 0, 0 }, { 300, 300 }, { 0, 0 } },                                              // well inside
        { 1.0f, { 0, 0 }, { 5, 5 }, { 0, 0 } },                                                  // at the start already
        { 1.0f, { 0, 0 }, { viewWidth - 10, viewHeight - 10 }, { 20, 20 } },                     // near the far edges
        { 1.0f, { 100, 100 }, { 110, 119 }, { 80, 80 } },                                        // near the near edges
        { 1.0f, { 10, 10 }, { 15, 15 }, { 0, 0 } },                                              // cut at 0
        { 1.0f, { endLeft, endTop }, { endLeft + viewWidth - 5, endTop + viewHeight - 5 }, { endLeft, endTop } },
        { 0.5f, { 0, 0 }, { 2 * (viewWidth - 10), 300 }, { 20, 0 } },                            // the drag is in unzoomed units
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drag.toString() + " from " + c.view.toString());
        top->KsetZoom (c.zoom);
        // At 0.5 a page of 1400 by 1000 would shrink to 700 by 500, which fits into the panel and
        // leaves nothing to scroll.
        if (c.zoom != 1.0f)
            top->KeditorResized (1400, 1000);    // the holder keeps a size to scroll in
        // Set after the zoom and the resize, so that each case starts from exactly the position it
        // names.
        scroll.setViewPosition (c.view);
        top->KeditorDragOver (c.drag.x, c.drag.y);
        EXPECT_EQ (c.expected, scroll.getViewPosition());
    }
}

TEST_F (ProjectEditorPanels, EditorResizesReachTheHolderAndKeepTheView)
{
    site.KgetProject()->KsetContainerSize (1400, 1000);
    top->resized();
    auto& scroll = *top->KgetScrollWindow();
    // The page is already larger than the view, so this position can be reached and is not cut
    // back before the resize.
    scroll.setViewPosition (60, 40);
    top->KeditorResized (1600, 1200);
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 1600, 1200), top->KgetContentHolder()->getLocalBounds());
    EXPECT_EQ (juce::Point<int> (60, 40), scroll.getViewPosition());
}

TEST_F (ProjectEditorPanels, TheActivePanelIsChosenDownTheTree)
{
    auto* schematicPanel = openSchematic();
    auto* controllerPanel = openControlSchematic();
    ASSERT_NE (nullptr, controllerPanel);
    top->KsetActivePanel (schematicPanel);
    EXPECT_TRUE (schematicPanel->KisActive());
    EXPECT_FALSE (controllerPanel->KisActive());
    // Activity belongs to one panel at a time: an owner does not count as active because its child
    // is.
    EXPECT_FALSE (top->KisActive());
    EXPECT_TRUE (schematicPanel->KgetTitleBar()->KisActive());

    top->KsetActivePanel (top.get());
    EXPECT_TRUE (top->KisActive());
    EXPECT_FALSE (schematicPanel->KisActive());
}

TEST_F (ProjectEditorPanels, ZoomScalesTheEditorAndItsHolder)
{
    auto* panel = dynamic_cast<KEditorPanel*> (openSchematic());
    ASSERT_NE (nullptr, panel);
    auto* editor = panel->KgetEditor();
    auto* schematic = site.KgetSchematic();
    const int width = schematic->KgetContainerWidth(), height = schematic->KgetContainerHeight();
    schematic->KsetModified (false);

    panel->KsetZoom (0.5f);
    // The zoom is a transform on the editor, whose own bounds stay unscaled so that its contents
    // keep their coordinates. The holder takes the scaled size instead, with fractions cut off: a
    // width of 1001 would give 500.
    EXPECT_TRUE (editor->getTransform() == juce::AffineTransform::scale (0.5f));
    EXPECT_EQ (juce::Rectangle<int> (0, 0, width, height), editor->getLocalBounds());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, (int) (width * 0.5f), (int) (height * 0.5f)), panel->KgetContentHolder()->getLocalBounds());
    EXPECT_NEAR (0.5, schematic->KgetEditingAttributesIfAny()->KgetScale(), 1.0e-6);
    EXPECT_TRUE (schematic->KisModified());

    // The scale saved with the project is given back to the editor.
    editor->setTransform ({});
    // The transform was just wiped, so the 0.5 can only come from the scale stored in the
    // attributes.
    panel->KapplyEditorScale();
    EXPECT_TRUE (editor->getTransform() == juce::AffineTransform::scale (0.5f));
}

// Opening a device shows its schematic; a fixed-architecture device's schematic may be changed
// in super-user mode only, also after the project went online and offline again.
TEST_F (ProjectEditorPanels, AFixedArchitectureDevicesSchematicIsEditableInSuperUserModeOnly)
{
    /** A device of the chosen architecture whose editor is that of a schematic of its own. */
    class DeviceOfArchitecture : public KPembraDSPDevice
    {
    public:
        // The request names the device itself as the container, so the panel can ask it about its
        // architecture, while the editor it gets is an ordinary schematic editor.
        explicit DeviceOfArchitecture (bool isFixed) : fixed (isFixed) {}
        bool KisFixedArchitecture() override { return fixed; }
        bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override
        {
            return schematic.KcreateObjectEditor (parentView, layoutCode, editors);
        }
        SchematicOfPanelType schematic { 0 };
        const bool fixed;
    };

    // Of the four combinations only a fixed device without super-user mode is locked; the other
    // three are editable.
    juce::uint16 id = 500;
    for (const bool fixed : { true, false })
        for (const bool superUser : { false, true })
        {
            SCOPED_TRACE (juce::String ("fixed ") + (fixed ? "1" : "0") + " super user " + (superUser ? "1" : "0"));
            // Chosen before the panel opens, since the permission is first checked right after the
            // opening.
            KUtility::KgetSystemSettings().superUser = superUser;
            DeviceOfArchitecture device (fixed);
            top->KeditContainerRequest (id, 0, &device, 0);
            auto* panel = dynamic_cast<KEditorPanel*> (top->KgetChildEditorPanel (id));
            ASSERT_NE (nullptr, panel);
            auto* editor = dynamic_cast<KSchematicEditor*> (panel->KgetEditor());
            ASSERT_NE (nullptr, editor);
            EXPECT_EQ (superUser || ! fixed, editor->KisEditable());
            // Online nothing is editable; back offline the permission holds again.
            top->KsetOnlineMode (1, 0, 0, 0);
            // Online mode overrides the permission in all four combinations, including super-user
            // mode.
            EXPECT_FALSE (editor->KisEditable());
            top->KsetOnlineMode (0, 0, 0, 0);
            EXPECT_EQ (superUser || ! fixed, editor->KisEditable());
            // The device ends with this pass, so its panel is removed first; the raised ID gives
            // the next device a key of its own.
            top->KeditComponentRemoveRequest (id++);
        }
}

// A child panel opens with the preset in use marked: the design's preset offline, the
// device's while online.
TEST_F (ProjectEditorPanels, AChildPanelOpensWithThePresetInUseMarked)
{
    auto* schematic = site.KgetSchematic();
    KDSPModuleComponent* holder = nullptr;
    for (int i = 0; i < schematic->KgetNumChildren() && holder == nullptr; ++i)
        holder = dynamic_cast<KDSPModuleComponent*> (schematic->KgetChild (i));
    ASSERT_NE (nullptr, holder);
    // This module is given preset 7 and the cases use 3 as the other number, so a mark is expected
    // exactly when 7 is the preset in use.
    holder->kcreateEmptyPreset (7);
    auto* presets = site.KgetProject()->KgetProjectPresetContainer();
    ASSERT_NE (nullptr, presets);

    // The offline and online numbers differ in every case, so reading the wrong one turns the
    // result round. For { 1, 3, 7 } the online 7 counts and the view is marked; for { 0, 3, 7 }
    // the offline 3 counts and it is not.
    const struct
    {
        int online, offlinePreset, onlinePreset;
        bool marked;
    } cases[] { { 0, 7, 3, true }, { 0, 3, 7, false }, { 1, 3, 7, true }, { 1, 7, 3, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.online) + " " + juce::String (c.offlinePreset) + " " + juce::String (c.onlinePreset));
        presets->KsetLastOfflinePreset ((juce::uint16) c.offlinePreset);
        presets->KsetLastOnlinePreset ((juce::uint16) c.onlinePreset);
        // Both presets and the mode are in place before the panel is opened, because the mark is
        // expected from the opening itself.
        top->KsetOnlineMode (c.online, 0, 0, 0);
        auto* panel = dynamic_cast<KEditorPanel*> (openSchematic());
        ASSERT_NE (nullptr, panel);
        KGUIComponent* view = nullptr;
        // Finds the view that shows the chosen module by its data model, as the order of the views
        // is not relied on.
        for (int i = 0; i < panel->KgetEditor()->KgetNumChildren() && view == nullptr; ++i)
            if (auto* shown = panel->KgetEditor()->KgetChild (i)->KasGUIComponent(); shown != nullptr && shown->KgetDataModel() == holder)
                view = shown;
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (c.marked, view->KhasPresetMark());
        top->KsetOnlineMode (0, 0, 0, 0);
        // Without the removal the next pass would get the existing panel back and would no longer
        // test an opening.
        top->KeditComponentRemoveRequest (idOf (schematic));
    }
}
