/*
 * Checks how a connectivity view keeps its list of point views in step with the model's points,
 * and how it answers questions about positions, selection, loops and dragging. The model comes
 * from the shared world, which either shows a view itself or leaves the test to build, parent,
 * initialise and display one by hand when something must be set or inspected in between. A rebuild
 * is triggered by a difference in the number of points, and several tests depend on that. Tests
 * that build a view by hand also remove its owned views at the end.
 */
#include "model/io/KIO.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/tests/KLinkingTestWorld.h"

#include <gtest/gtest.h>

namespace
{
    using KLinkingTest::kAudioModule;

    /** The point views of one side as the view lists them (null entries included). */
    std::vector<KGUIIO*> connectivityOutputs (const KGUIConnectivityComponent& view)
    {
        // Null entries are kept so that an index in the vector is the same as the index in the
        // view.
        std::vector<KGUIIO*> points;
        for (int i = 0; i < view.KgetNumOutputPointViews(); ++i)
            points.push_back (view.KgetOutputPointView (i));
        return points;
    }

    // The world is declared before the object that puts its editor on the desktop, so the editor
    // is taken off again while it still exists.
    class ConnectivityView : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KLinkingTest::World world;
        KTest::KOnDesktop shown { world.editor };
    };
}

TEST_F (ConnectivityView, PointWithoutViewLeavesNoEntryAtSetUpButANullEntryOnRebuild)
{
    auto* model = world.add (kAudioModule, 1, 4, 20, 20);
    // With this GUI object ID no point view can be created for output 1, which provides the
    // failure that the test needs.
    model->KgetOutputPoint (1)->KsetGUIObjectID (KGUIComponent::kViewGUIObjectID);
    // Built by hand, because the list has to be inspected between initialising and displaying the
    // view.
    auto owned = std::make_unique<KGUIModuleConnectivityComponent> (model);
    auto* view = owned.get();
    view->KsetParent (&world.editor);
    view->KobjectInitialize();

    // First set-up: the later points move up one place.
    ASSERT_EQ (3, view->KgetNumOutputPointViews());
    EXPECT_EQ (model->KgetOutputPoint (2), view->KgetOutputPointView (1)->KgetDataModel());

    // Shown, the view reads its model: the count differs from the model's now, so it
    // rebuilds and keeps the indexes.
    world.editor.addAndMakeVisible (*view);
    // Displaying makes the view read its model. Its 3 entries do not match the model's 4 points,
    // so it rebuilds, and this time the failed point keeps its place as a null entry.
    view->KaddToDisplay();
    const auto points = connectivityOutputs (*view);
    ASSERT_EQ (4u, points.size());
    for (int i : { 0, 2, 3 })
    {
        SCOPED_TRACE (i);
        ASSERT_NE (nullptr, points[(size_t) i]);
        EXPECT_EQ (model->KgetOutputPoint (i), points[(size_t) i]->KgetDataModel());
        EXPECT_EQ (view, points[(size_t) i]->getParentComponent());
    }
    EXPECT_EQ (nullptr, points[1]);
    EXPECT_TRUE (world.log.Kcontains ("KGUIConnectivityComponent::kreConstructIOPoints: Error creating GUI IO object"));
    view->KremoveOwnedViews();
}

TEST_F (ConnectivityView, SameCountRebuildChangesNothingEvenWithPointsExchanged)
{
    auto* model = world.add (kAudioModule, 2, 3, 20, 20);
    auto* view = world.show (model);
    const auto before = connectivityOutputs (*view);

    // Exchanging points keeps the count at 3, so the view sees no difference and does not rebuild.
    // Its entry 0 goes on showing the point that is now at model index 2.
    model->KswapOutputPoints (0, 2);
    view->KobtainDataFromModel();
    EXPECT_EQ (before, connectivityOutputs (*view));
    EXPECT_EQ (model->KgetOutputPoint (2), view->KgetOutputPointView (0)->KgetDataModel());
}

TEST_F (ConnectivityView, RebuildKeepsViewsAndLinksOfPointsThatStay)
{
    auto* a = world.show (world.add (kAudioModule, 1, 2, 20, 20));
    auto* bModel = world.add (kAudioModule, 2, 1, 300, 20);
    auto* b = world.show (bModel);
    // The link is made by a drag between the point views, so that there is a link view whose
    // survival can be checked after the rebuild.
    ASSERT_TRUE (world.dragPoint (*a->KgetOutputPointView (0), *b->KgetInputPointView (0)));
    auto* keptPoint = b->KgetInputPointView (0);
    auto* link = keptPoint->KgetInputLink();
    ASSERT_NE (nullptr, link);

    // The model gets its new count and points first. The view learns of them only when it fetches
    // its data two lines further down.
    bModel->KsetNumInputs (4);
    ASSERT_TRUE (bModel->KreConstructIOPointsFromDefinition());
    b->KobtainDataFromModel();

    ASSERT_EQ (4, b->KgetNumInputPointViews());
    // Compares pointers, so a new view for the same point would fail. Replacing it would also lose
    // the link attached to it.
    EXPECT_EQ (keptPoint, b->KgetInputPointView (0));
    EXPECT_EQ (link, keptPoint->KgetInputLink());
    EXPECT_EQ (4, b->KgetInputCount());
    EXPECT_GE (b->KgetMinimumHeight(), 35 + 5 * 10);
    for (int i = 1; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (b, b->KgetInputPointView (i)->getParentComponent());
        // Tops start at 35 with a pitch of 10, so the new inputs 1 to 3 sit at 45, 55 and 65.
        EXPECT_EQ (35 + 10 * i, b->KgetInputPointView (i)->KgetPointTop());
    }
}

TEST_F (ConnectivityView, FailedRebuildStopsAtTheHoleAndDeletesTheViewsItDidNotReach)
{
    auto* model = world.add (kAudioModule, 1, 4, 20, 20);
    auto* view = world.show (model);
    // SafePointers turn null when a view is deleted, so the old views can be checked after the
    // rebuild without touching freed memory.
    std::vector<juce::Component::SafePointer<KGUIIO>> watched;
    for (auto* point : connectivityOutputs (*view))
        watched.emplace_back (point);

    // Leaves a null entry at index 1 of the model's outputs, and the rebuild stops there with an
    // error.
    model->KdropOutputPoint (1);
    view->KobtainDataFromModel();

    EXPECT_TRUE (world.log.Kcontains ("KGUIConnectivityComponent::kreConstructIOPoints: Datamodel array has nullpot"));
    EXPECT_TRUE (world.log.Kcontains ("KGUIConnectivityComponent::KobtainDataFromModel: Error reconstructing output array"));
    // The point before the hole stays; every other old view is gone, none left behind as a
    // child without a list entry.
    ASSERT_EQ (1, view->KgetNumOutputPointViews());
    EXPECT_EQ (watched[0].getComponent(), view->KgetOutputPointView (0));
    for (size_t i = 1; i < watched.size(); ++i)
    {
        SCOPED_TRACE ((int) i);
        EXPECT_EQ (nullptr, watched[i].getComponent());
    }
}

TEST_F (ConnectivityView, LinkEndPositionsAndPointsAtACoordinate)
{
    // A view 96 wide at (100, 200): the right column's points sit at left 96 - 3 - 15 = 78.
    auto* model = world.add (kAudioModule, 4, 2, 100, 200);
    model->KsetComponentSizeAndPosition (100, 200, 96, 80);
    auto* view = world.show (model);

    int left = -1, top = -1;
    ASSERT_TRUE (view->KgetOutputPointContainerPosition (0, left, top));
    // Output 0 starts at (100 + 78, 200 + 35) = (178, 235). The position reported for a link end
    // lies 23 to the right of that and 10 below.
    EXPECT_EQ (juce::Point<int> (201, 245), juce::Point<int> (left, top));
    ASSERT_TRUE (view->KgetOutputPointContainerStartPosition (1, left, top));
    // The start position is the point's own corner: 100 + 78 across, and 200 + 35 + 10 down for
    // index 1.
    EXPECT_EQ (juce::Point<int> (178, 245), juce::Point<int> (left, top));
    ASSERT_TRUE (view->KgetInputPointContainerStartPosition (3, left, top));
    // The input column begins 3 pixels from the view's left edge, and index 3 lies at 200 + 35 + 3
    // * 10 = 265.
    EXPECT_EQ (juce::Point<int> (103, 265), juce::Point<int> (left, top));

    // The value -7 marks both variables, so a failed call that wrote to them would be noticed.
    left = top = -7;
    EXPECT_FALSE (view->KgetOutputPointContainerPosition (2, left, top));
    EXPECT_FALSE (view->KgetInputPointContainerStartPosition (-1, left, top));
    EXPECT_EQ (juce::Point<int> (-7, -7), juce::Point<int> (left, top)); // nothing written
    EXPECT_TRUE (world.log.Kcontains ("KGUIConnectivityComponent::KgetOutputPointContainerPosition: Error getting Output Point index:2"));

    // The lookup by coordinate only works for orientation 3.
    EXPECT_EQ (nullptr, view->KgetInputPointAtPosition (0, 40));
}

TEST_F (ConnectivityView, OrientedPointsLookupAndPitch)
{
    auto* model = world.add (kAudioModule, 4, 2, 20, 20);
    auto view = std::make_unique<KGUIModuleConnectivityComponent> (model);
    // The orientation is set before the view is initialised, so the points are laid out with the
    // pitch of 13 from the start.
    view->KsetPointOrientation (3);
    view->KsetParent (&world.editor);
    view->KobjectInitialize();
    world.editor.addAndMakeVisible (*view);
    view->KaddToDisplay();

    // The four inputs cover 35 up to but not including 35 + 4 * 13 = 87. Position 47 is the last
    // of input 0, and 74 is the first of input 3.
    const std::pair<int, int> lookups[] = { { 34, -1 }, { 35, 0 }, { 47, 0 }, { 74, 3 }, { 86, 3 }, { 87, -1 }, { 200, -1 } };
    for (const auto& [vertical, index] : lookups)
    {
        SCOPED_TRACE (vertical);
        EXPECT_EQ (index < 0 ? nullptr : view->KgetInputPointView (index), view->KgetInputPointAtPosition (0, vertical));
    }
    // Outputs are looked up by their horizontal position here. They start at 3, so 3 + 13 = 16 is
    // the first position of output 1.
    EXPECT_EQ (view->KgetOutputPointView (1), view->KgetOutputPointAtPosition (3 + 13, 0));
    EXPECT_EQ (35 + 13 * 3, view->KgetInputPointView (3)->KgetPointTop()); // pitch 13
    EXPECT_EQ (juce::Colour (0xFFFFFFFF), view->KgetLabelColour());
    view->KremoveOwnedViews();
}

TEST_F (ConnectivityView, SelectedOutputsGiveRunIndexesWithGaps)
{
    auto* view = world.show (world.add (kAudioModule, 1, 6, 20, 20));
    view->KgetOutputPointView (2)->KsetSelected (true);
    view->KgetOutputPointView (5)->KsetSelected (true);

    // The list is global, so it is emptied first to make the count below depend on this call
    // alone.
    gDraggedIOPoints.clearQuick();
    view->KgetSelectedIOPointInfo (1, 0);
    ASSERT_EQ (2, gDraggedIOPoints.size());
    EXPECT_EQ (0, gDraggedIOPoints[0]->KgetDragRelativeIndex());
    // Indexes are relative to the first selected point: output 5 lies three places after output 2.
    // The gap is kept, where plain numbering would give 1.
    EXPECT_EQ (3, gDraggedIOPoints[1]->KgetDragRelativeIndex());
    gDraggedIOPoints.clearQuick();

    view->KgetSelectedIOPointInfo (7, 0);
    EXPECT_TRUE (gDraggedIOPoints.isEmpty());
    EXPECT_TRUE (world.log.Kcontains ("KGUIConnectivityComponent::KgetSelectedIOPointInfo: Error invalid IO Behavior :7"));
}

TEST_F (ConnectivityView, LoopWalkEndsOnAStampItHasSeen)
{
    auto* a = world.show (world.add (kAudioModule, 1, 1, 20, 20));
    auto* b = world.show (world.add (kAudioModule, 1, 1, 300, 20));
    EXPECT_EQ (KGUIConnectivityComponent::kNoWalkStamp, a->KgetWalkStamp());
    ASSERT_TRUE (world.dragPoint (*a->KgetOutputPointView (0), *b->KgetInputPointView (0)));

    // From a, with b as start: a reaches b, so the walk reports the loop.
    EXPECT_FALSE (a->KmarkSignalLoop (b, false, 5001));
    EXPECT_EQ (5001, a->KgetWalkStamp());
    // Reached again with the same stamp: true at once, however the graph runs.
    EXPECT_TRUE (a->KmarkSignalLoop (b, false, 5001));
    EXPECT_TRUE (b->KmarkSignalLoop (a, false, 5002)); // b has no way back to a
}

TEST_F (ConnectivityView, SelectingTheComponentCarriesEveryPoint)
{
    auto* view = world.show (world.add (kAudioModule, 2, 3, 20, 20));
    view->setName ("m");
    // Discards the requests recorded while the view was being shown, so that just those caused by
    // the selection are counted.
    world.editor.calls.clear();
    view->KsetSelected (true);
    // Two inputs and three outputs give one request each.
    EXPECT_EQ (5, world.editor.calls.size());
    for (const auto& call : world.editor.calls)
        EXPECT_TRUE (call.startsWith ("ioMultipleSelect"));

    world.editor.calls.clear();
    view->KsetSelected (true); // no change, no requests
    EXPECT_TRUE (world.editor.calls.isEmpty());
    view->KsetSelected (false);
    EXPECT_EQ (5, world.editor.calls.size());
    for (const auto& call : world.editor.calls)
        EXPECT_TRUE (call.startsWith ("ioDeselect"));
}

TEST_F (ConnectivityView, CardViewColumnsAndDragHidesSlots)
{
    auto* model = world.add (kAudioModule, 2, 2, 20, 20);
    model->KsetComponentSizeAndPosition (20, 20, 200, 120);
    auto view = std::make_unique<KGUICardConnectivityComponent> (model);
    view->KsetParent (&world.editor);
    view->KobjectInitialize();
    for (int i = 0; i < 2; ++i)
    {
        // The slots start with a left of 0 and a width of 10. The view replaces both but keeps the
        // top and height set here.
        auto slot = std::make_unique<juce::Component>();
        slot->setBounds (0, 40 + 20 * i, 10, 18);
        view->KaddCardSlotView (i == 0, std::move (slot));
    }
    world.editor.addAndMakeVisible (*view);
    view->KaddToDisplay();

    // The view is 200 wide with its middle at 100. The input slot covers 71 to 99 and the output
    // slot starts at 101.
    EXPECT_EQ (juce::Rectangle<int> (71, 40, 28, 18), view->KgetCardSlotView (true, 0)->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (101, 60, 28, 18), view->KgetCardSlotView (false, 0)->getBounds());
    EXPECT_EQ (juce::Colour (0xFF000000), view->KgetLabelColour());

    // Dragging hides the slots and the point views together, and ending the drag has to show both
    // again.
    view->KstartDrag();
    EXPECT_FALSE (view->KgetCardSlotView (true, 0)->isVisible());
    EXPECT_FALSE (view->KgetInputPointView (0)->isVisible());
    view->KendDrag();
    EXPECT_TRUE (view->KgetCardSlotView (false, 0)->isVisible());
    EXPECT_TRUE (view->KgetOutputPointView (1)->isVisible());

    view->KremoveFromDisplay();
    // Leaving the display takes the slot off its parent without deleting it, so the pointer from
    // the list is still valid here.
    EXPECT_EQ (nullptr, view->KgetCardSlotView (true, 0)->getParentComponent());
    EXPECT_EQ (1, view->KgetNumCardSlotViews (true)); // the lists keep them
    view->KremoveOwnedViews();
}

TEST_F (ConnectivityView, SnapshotOfLabelledModulesWithActiveBand)
{
    auto* aModel = world.add (kAudioModule, 3, 2, 20, 20);
    aModel->KgetInputPoint (0)->KsetPointLabel ("Left");
    aModel->KgetInputPoint (1)->KsetPointLabel ("Right");
    aModel->KgetOutputPoint (1)->KsetPointLabel ("Mix");
    auto* a = world.show (aModel);
    a->KsetActivePoints (2, 1);
    auto* b = world.show (world.add (kAudioModule, 2, 2, 260, 60));
    ASSERT_TRUE (world.dragPoint (*a->KgetOutputPointView (1), *b->KgetInputPointView (1)));
    // Confirms just that the picture was written; what it shows is not compared with anything.
    EXPECT_TRUE (KTest::KwriteSnapshot (world.editor, "connectivity-views").existsAsFile());
}
