/*
 * Checks how links between module views are routed, dragged, tagged, released, region-selected and
 * drawn. Tests place modules in a linking world, make links by dragging from point to point as a
 * user would, and then compare the route the view holds with the one in its model. Changes made
 * through the model are followed by a reload or by delivering pending messages before the view is
 * examined. Route types and bend counts go together throughout: type n has 2 * (n - 1) bends.
 */
#include "foundation/KLocalizedText.h"
#include "model/io/KLink.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/tests/KLinkingTestWorld.h"

#include <gtest/gtest.h>

namespace
{
    using KLinkingTest::kAudioModule;
    using KLinkingTest::kInOutModule;

    // Member order matters: members are destroyed in reverse, so the editor leaves the desktop
    // before the world goes, and the process state is reset last.
    class LinkView : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
        KLinkingTest::World world;
        KTest::KOnDesktop shown { world.editor };

        // Null until twoModules() or the test itself sets them. link() dereferences both, so the
        // modules must be shown first.
        KGUIConnectivityComponent* a = nullptr;
        KGUIConnectivityComponent* b = nullptr;

        /** Two audio modules with the given numbers of points, a at (ax, ay) and b at (bx, by). */
        void twoModules (int ax, int ay, int bx, int by, int points = 1)
        {
            // The one count serves for inputs and outputs alike, so output i of a has an input i
            // on b to meet.
            a = world.show (world.add (kAudioModule, points, points, ax, ay));
            b = world.show (world.add (kAudioModule, points, points, bx, by));
        }

        /** The link drawn from a's output onto b's input. */
        KGUILink* link (int output = 0, int input = 0)
        {
            // A refused drag gives null, which callers assert on before using the link.
            if (! world.dragPoint (*a->KgetOutputPointView (output), *b->KgetInputPointView (input)))
                return nullptr;
            // An output can feed several links; the last entry is taken as the one just drawn.
            const auto& links = a->KgetOutputPointView (output)->KgetOutputLinks();
            return links.empty() ? nullptr : links.back();
        }

        /** Moves a module as the editor does: the model's box, the view, then the link ends. */
        void moveModule (KGUIConnectivityComponent* view, int x, int y)
        {
            auto* model = dynamic_cast<KSizableComponent*> (view->KgetDataModel());
            // Inside a helper a failed ASSERT leaves the helper and not the test, which then goes
            // on with the module unmoved.
            ASSERT_NE (nullptr, model);
            // The size is read back from the view, so the move changes the position alone.
            model->KsetComponentSizeAndPosition (x, y, view->getWidth(), view->getHeight());
            view->KapplyBounds();
            // Links can end at inputs as well as outputs, so both sets of points have to pass the
            // move on; a point left out would keep its links at the old place.
            for (int i = 0; i < view->KgetNumInputPointViews(); ++i)
                view->KgetInputPointView (i)->KupdateLinkEnds();
            for (int i = 0; i < view->KgetNumOutputPointViews(); ++i)
                view->KgetOutputPointView (i)->KupdateLinkEnds();
        }

        // True when start, end and the bends in use are multiples of ten. Array entries from
        // bendCount on are not part of the route and are not looked at.
        static bool onGrid (const KLinkRoute& route)
        {
            for (int i = 0; i < route.bendCount; ++i)
                if (route.bends[(size_t) i].x % 10 != 0 || route.bends[(size_t) i].y % 10 != 0)
                    return false;
            return route.start.x % 10 == 0 && route.start.y % 10 == 0 && route.end.x % 10 == 0 && route.end.y % 10 == 0;
        }
    };
}

TEST_F (LinkView, RoutesFollowTheEndsAndStayOnTheGrid)
{
    // bx and by are where the destination module is put; routeType is the expected result.
    struct Case
    {
        const char* name;
        int bx, by;
        int routeType;
    };
    // The 83 is deliberately no multiple of ten, so the grid check also covers a module placed
    // between grid lines.
    const Case cases[] = {
        { "level ends, destination to the right: straight", 300, 20, 1 },
        { "destination lower and to the right: two bends", 300, 83, 2 },
        { "destination to the left: four bends around both", 20, 200, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A world per case keeps modules and links of the previous case from taking part in this
        // one.
        KLinkingTest::World w;
        KTest::KOnDesktop caseShown (w.editor);
        // For the four-bend case the source stands at x 300 and the destination at 20, which makes
        // the link run backwards; the other cases start from x 20.
        auto* from = w.show (w.add (kAudioModule, 1, 1, c.routeType == 3 ? 300 : 20, 20));
        auto* to = w.show (w.add (kAudioModule, 1, 1, c.bx, c.by));
        ASSERT_TRUE (w.dragPoint (*from->KgetOutputPointView (0), *to->KgetInputPointView (0)));
        auto* view = from->KgetOutputPointView (0)->KgetOutputLinks().front();
        const auto& route = view->KgetRoute();

        EXPECT_EQ (c.routeType, route.routeType);
        // Type 1 gives 0 bends, type 2 gives 2 and type 3 gives 4.
        EXPECT_EQ (2 * (c.routeType - 1), route.bendCount);
        EXPECT_TRUE (onGrid (route));

        // The drawn route is the model's.
        auto* model = view->KgetLinkModel();
        EXPECT_EQ (route.routeType, model->KgetRouteType());
        EXPECT_EQ (route.start.x, model->KgetStartX());
        EXPECT_EQ (route.end.y, model->KgetEndY());

        // Only this type has a fourth bend, so the look at bends[3] is kept behind the check.
        if (c.routeType == 3)
        {
            // Around the source's right side and the destination's left side.
            EXPECT_GT (route.bends[0].x, from->getRight());
            EXPECT_LT (route.bends[3].x, to->getX());
        }
    }
}

TEST_F (LinkView, TwoBendRouteComesBackWhenLevelEndsPartAgain)
{
    // The destination lies 60 pixels lower, which gives a vertical column between two horizontal
    // runs.
    twoModules (20, 20, 300, 80);
    auto* view = link();
    ASSERT_NE (nullptr, view);
    ASSERT_EQ (2, view->KgetRoute().routeType);
    // Kept by value, because the moves below replace the route it comes from.
    const int column = view->KgetRoute().bends[0].x;

    moveModule (b, 300, 20); // level: straight
    EXPECT_EQ (1, view->KgetRoute().routeType);

    moveModule (b, 300, 10); // up by 10: the earlier route, its last bend on the new level
    const auto& route = view->KgetRoute();
    ASSERT_EQ (2, route.routeType);
    // The straight route in between had no bends, so the column can come back only if the view
    // remembered it.
    EXPECT_EQ (column, route.bends[0].x);
    EXPECT_EQ (column, route.bends[1].x);
    // With both bends in one column, these levels make the outer segments horizontal: the first
    // leaves at the start's height, the last arrives at the end's.
    EXPECT_EQ (route.start.y, route.bends[0].y);
    EXPECT_EQ (route.end.y, route.bends[1].y);
    EXPECT_EQ (2, view->KgetLinkModel()->KgetRouteType());
}

TEST_F (LinkView, DraggedBendsInLineCollapseAndTheModelFollows)
{
    // Source on the right, destination on the left: the backward case that yields four bends.
    twoModules (300, 20, 20, 200);
    auto* view = link();
    ASSERT_NE (nullptr, view);
    ASSERT_EQ (3, view->KgetRoute().routeType);

    // Bends 2 and 3 (0-based 1 and 2) dragged onto the level of the end: bends 1, 2 and 3 fall
    // in line on that level, and two of them go.
    auto& route = view->KgetRouteForEdit();
    // The marks choose which bends a drag moves. They are cleared first so that a mark left from
    // drawing the link cannot pull another bend along.
    route.bendMarks = {};
    route.bendMarks[1] = route.bendMarks[2] = true;
    view->KstartDrag();
    // The arguments are an offset here: no sideways shift, and exactly the vertical distance from
    // the second bend to the end's level.
    view->KsetComponentSizeAndPosition (0, route.end.y - route.bends[1].y, 0, 0, true);
    view->KendDrag();

    // Four bends less the two that became redundant leave two, and the type must drop from 3 to 2
    // with them.
    EXPECT_EQ (2, view->KgetRoute().bendCount);
    EXPECT_EQ (2, view->KgetRoute().routeType);
    EXPECT_EQ (2, view->KgetLinkModel()->KgetRouteType());
    EXPECT_EQ (2, view->KgetLinkModel()->KgetBendCount());
}

TEST_F (LinkView, DetoursArePulledOutOfAStraightLinkButNotOutOfSixBends)
{
    twoModules (20, 20, 400, 20);
    auto* view = link();
    ASSERT_NE (nullptr, view);
    ASSERT_EQ (1, view->KgetRoute().routeType);
    // A copy, since the drag rewrites the route while later checks still measure from the original
    // start.
    const auto start = view->KgetRoute().start;

    // Press on the wire (selecting it as the one link), pull 20 pixels down.
    const auto press = view->getLocalPoint (&world.editor, start + juce::Point<int> (100, 0));
    KTest::KmouseDown (*view, press);
    // The press must leave exactly this link selected before the pull begins.
    ASSERT_EQ (1, world.editor.KgetNumSelectedLinks());
    KTest::KmouseDrag (*view, press + juce::Point<int> (0, 20));
    KTest::KmouseUp (*view, press + juce::Point<int> (0, 20), {});

    const auto& route = view->KgetRoute();
    ASSERT_EQ (3, route.routeType);
    // Pulling a straight wire aside takes four bends: off the line, along the detour and back onto
    // the line.
    ASSERT_EQ (4, route.bendCount);
    EXPECT_EQ (start + juce::Point<int> (100, 20), route.bends[2]); // the third bend under the mouse
    EXPECT_TRUE (route.bendMarks[2]);
    EXPECT_TRUE (onGrid (route));
    // This flag lives outside the view, so one left set after the release would carry over into
    // later gestures.
    EXPECT_FALSE (gLinkThumbDragActive);

    // A six-bend route takes no further detour.
    auto* model = view->KgetLinkModel();
    // Type 4 is the six-bend route, 2 * (4 - 1), and has to agree with the six points written
    // below.
    model->KsetLinkType (4);
    const int x0 = start.x + 20;
    // Neighbouring bends differ in one coordinate only, so the segments stay horizontal or
    // vertical. The last bend returns to start.y, the level on which the straight link ran.
    const std::pair<int, int> bends[] = { { x0, start.y }, { x0, start.y + 40 }, { x0 + 40, start.y + 40 },
                                          { x0 + 40, start.y + 80 }, { x0 + 80, start.y + 80 }, { x0 + 80, start.y } };
    for (int i = 0; i < 6; ++i)
        model->KsetBendPoint (i, bends[i].first, bends[i].second);
    // The bends were written to the model behind the view's back, so the view first reloads its
    // route and then rebuilds its path; the other way round the path would show the old route.
    view->KobtainDataFromModel();
    view->KupdatePathPosition();
    ASSERT_EQ (6, view->KgetRoute().bendCount);

    const auto before = view->KgetRoute();
    // Halfway along the horizontal segment from the second bend (x0) to the third (x0 + 40), clear
    // of both corners.
    const auto onSegment = view->getLocalPoint (&world.editor, juce::Point<int> (x0 + 20, start.y + 40));
    KTest::KmouseDown (*view, onSegment);
    KTest::KmouseDrag (*view, onSegment + juce::Point<int> (0, 30));
    KTest::KmouseUp (*view, onSegment + juce::Point<int> (0, 30), {});
    EXPECT_EQ (6, view->KgetRoute().bendCount);
    // Compares the whole bend array, so a bend that merely shifted would be noticed too, not just
    // an added one.
    EXPECT_EQ (before.bends, view->KgetRoute().bends);
}

TEST_F (LinkView, TagNamesAlreadyUsedAreRefusedWithTheirMessage)
{
    // Two points a side allow two separate links, one to own the name and one to ask for it.
    twoModules (20, 20, 300, 20, 2);
    auto* first = link (0, 0);
    auto* second = link (1, 1);
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, second);
    first->KgetLinkModel()->KsetLinkTag (true, "Bus");
    KTest::KdeliverMessages();
    const auto expected = "\"Bus\" " + KUtility::KgetLocalizedMessageText (432);

    // Through the property.
    EXPECT_TRUE (second->KsetPropertyData (KGUILink::kTagProperty, "Bus"));
    ASSERT_EQ (1u, world.answerer.KgetRequests().size());
    EXPECT_EQ (expected, world.answerer.KgetRequests()[0].message);
    EXPECT_FALSE (second->KgetLinkModel()->KgetTagFlag());

    // Through the menu action, the name typed into the box.
    world.answerer.KaddAnswer (0, "Bus");
    // The answer is queued beforehand because the box asks while the action is running.
    second->KperformPopupAction (KGUILink::kPopupBreakIntoTag);
    // The count runs on from the property attempt: one message from there, then the text box, then
    // the refusal.
    ASSERT_EQ (3u, world.answerer.KgetRequests().size());
    EXPECT_EQ (KDialogKind::textInput, world.answerer.KgetRequests()[1].kind);
    EXPECT_EQ (expected, world.answerer.KgetRequests()[2].message);
    EXPECT_FALSE (second->KgetLinkModel()->KgetTagFlag());

    // A free name is taken.
    world.answerer.KaddAnswer (0, "Mix");
    second->KperformPopupAction (KGUILink::kPopupBreakIntoTag);
    // The same action with an unused name sets flag and name together.
    EXPECT_TRUE (second->KgetLinkModel()->KgetTagFlag());
    EXPECT_EQ ("Mix", second->KgetLinkModel()->KgetTag());
}

TEST_F (LinkView, TaggedLinkDrawsTwoStubsWithLabelsAndIsHitOnlyNearThem)
{
    twoModules (20, 20, 400, 20);
    auto* view = link();
    ASSERT_NE (nullptr, view);
    view->KgetLinkModel()->KsetLinkTag (true, "Bus");
    KTest::KdeliverMessages();
    ASSERT_TRUE (view->KhasTag());

    const auto start = view->KgetRoute().start;
    const auto end = view->KgetRoute().end;
    auto* startLabel = view->KgetTagLabel (0);
    auto* endLabel = view->KgetTagLabel (1);
    ASSERT_NE (nullptr, startLabel);
    ASSERT_NE (nullptr, endLabel);
    // A label starts where the 10-pixel stub ends and is 50 by 10, centred on the wire. At the
    // other end it runs from end.x - 60 to end.x - 10, leaving the stub between label and point.
    EXPECT_EQ (juce::Rectangle<int> (start.x + 10, start.y - 5, 50, 10), startLabel->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (end.x - 60, end.y - 5, 50, 10), endLabel->getBounds());
    EXPECT_EQ ("Bus", startLabel->getText());
    // Labels are children of the editor and not of the link view, which is why they have to be
    // removed separately when the tag goes.
    EXPECT_EQ (&world.editor, endLabel->getParentComponent());

    // The path is the two 10-pixel stubs only.
    const auto pathBounds = view->getPath().getBounds().toNearestInt();
    // The bounds enclose both stubs and so reach from start to end although the middle is empty;
    // the height is 0 because the ends are level.
    EXPECT_EQ (start.x, pathBounds.getX());
    EXPECT_EQ (end.x, pathBounds.getRight());
    EXPECT_EQ (0, pathBounds.getHeight());

    // hitTest() expects coordinates relative to the view's top left corner, whereas the table
    // holds canvas positions.
    const auto local = [view] (juce::Point<int> canvas) { return canvas - view->getPosition(); };
    struct HitCase
    {
        const char* name;
        juce::Point<int> canvas;
        bool hit;
    };
    // The label covers x from +10 to +60 and y from -5 to +5 around the start, so (55, 4) falls
    // just inside its lower right corner. The midpoint lies within the view's bounds and must
    // still miss.
    const HitCase hits[] = {
        { "on the start stub", start + juce::Point<int> (5, 0), true },
        { "under the start label", start + juce::Point<int> (55, 4), true },
        { "mid-way where the wire was", (start + end) / 2, false },
        { "on the end stub", end - juce::Point<int> (5, 0), true },
    };
    for (const auto& h : hits)
    {
        SCOPED_TRACE (h.name);
        const auto p = local (h.canvas);
        EXPECT_EQ (h.hit, view->hitTest (p.x, p.y));
    }

    // Back to a wire: the labels go.
    view->KgetLinkModel()->KsetLinkTag (false, {});
    KTest::KdeliverMessages();
    EXPECT_EQ (nullptr, view->KgetTagLabel (0));
    EXPECT_EQ (nullptr, view->KgetTagLabel (1));
}

TEST_F (LinkView, ReleasingAnInOutToInputLinkLeavesNeitherPointHoldingIt)
{
    auto* x = world.show (world.add (kInOutModule, 0, 1, 300, 20));
    b = world.show (world.add (kAudioModule, 1, 1, 20, 200));
    auto& inOut = *x->KgetInputPointView (0);
    auto& input = *b->KgetInputPointView (0);
    // Dragged from the input to the in-out point, yet the in-out point ends up as the link's
    // source: the roles follow the kinds of point, not the direction of the drag.
    ASSERT_TRUE (world.dragPoint (input, inOut));
    ASSERT_EQ (1u, inOut.KgetInOutSourceLinks().size());
    auto* view = inOut.KgetInOutSourceLinks().front();
    ASSERT_EQ (view, input.KgetInputLink());
    ASSERT_TRUE (view->KisInOutSource());

    // The test takes ownership before the link is detached, so it is deleted at the end of the
    // test even if an expectation fails. It is read through view until then.
    const std::unique_ptr<KGUILink> released (view);
    view->KremoveOwnedViews();
    // Checked from both sides: the points must drop the link, and the link must drop the points,
    // or one would keep a dangling pointer after the deletion.
    EXPECT_TRUE (inOut.KgetInOutSourceLinks().empty());
    EXPECT_EQ (nullptr, input.KgetInputLink());
    EXPECT_EQ (nullptr, view->KgetSourceView());
    EXPECT_EQ (nullptr, view->KgetDestinationView());
}

TEST_F (LinkView, RegionSelectionFindsSegmentsRunningLeftwardAndUpward)
{
    // The link from an in-out point leaves it leftward; the link to a higher module rises.
    auto* x = world.show (world.add (kInOutModule, 0, 1, 300, 20));
    b = world.show (world.add (kAudioModule, 1, 1, 20, 200));
    a = world.show (world.add (kAudioModule, 1, 1, 20, 20));
    auto* c = world.show (world.add (kAudioModule, 1, 1, 400, 150));
    // In both links the target lies so that a segment runs toward smaller coordinates, the
    // direction in which a range test with fixed minimum and maximum would come out empty.
    ASSERT_TRUE (world.dragPoint (*b->KgetInputPointView (0), *x->KgetInputPointView (0)));
    ASSERT_TRUE (world.dragPoint (*c->KgetOutputPointView (0), *a->KgetInputPointView (0)));
    auto* leftward = x->KgetInputPointView (0)->KgetInOutSourceLinks().front();
    auto* upward = c->KgetOutputPointView (0)->KgetOutputLinks().front();

    struct Case
    {
        const char* name;
        KGUILink* view;
        int segment; // the first segment (-1) or the one from bend i to bend i + 1
    };
    // Segment -1 pairs the route's start with bends[0]; segment 0 pairs bends[0] with bends[1].
    const Case cases[] = { { "first segment running leftward", leftward, -1 }, { "segment rising toward the destination", upward, 0 } };

    for (const auto& c2 : cases)
    {
        SCOPED_TRACE (c2.name);
        const auto& route = c2.view->KgetRoute();
        // Two bends are the least that makes bends[segment + 1] valid for segment 0.
        ASSERT_GE (route.bendCount, 2);
        const auto from = c2.segment < 0 ? route.start : route.bends[(size_t) c2.segment];
        const auto to = route.bends[(size_t) c2.segment + 1];
        // Guards the premise: a segment running rightward or downward would let the test pass
        // without trying the case it is for.
        ASSERT_TRUE (c2.segment < 0 ? to.x < from.x : to.y < from.y) << "the segment runs the other way";

        // A thin band across the middle of the segment, away from every bend.
        const auto middle = (from + to) / 2;
        const bool horizontal = from.y == to.y;
        // The band is 1 pixel along the segment and 6 across it. A horizontal segment with its
        // middle at (200, 100) gives x 200 to 201 and y 97 to 103.
        const int left = horizontal ? middle.x : middle.x - 3;
        const int right = horizontal ? middle.x + 1 : middle.x + 3;
        const int top = horizontal ? middle.y - 3 : middle.y;
        const int bottom = horizontal ? middle.y + 3 : middle.y + 1;

        world.editor.calls.clear();
        // With false, touching the link is enough to select it; with true, as below, the region
        // must enclose something, and this band crosses the wire without containing a bend.
        EXPECT_TRUE (c2.view->KselectInRegion (left, top, right, bottom, false));
        EXPECT_TRUE (world.editor.selectedLinks.contains (c2.view));
        EXPECT_FALSE (c2.view->KselectInRegion (left, top, right, bottom, true)); // enclosing nothing
    }
}

TEST_F (LinkView, SnapshotOfStraightFourBendAndTaggedLinks)
{
    twoModules (40, 40, 300, 40, 3);
    auto* straight = link (0, 0);
    auto* detour = link (1, 1);
    auto* tagged = link (2, 2);
    ASSERT_NE (nullptr, straight);
    ASSERT_NE (nullptr, detour);
    ASSERT_NE (nullptr, tagged);

    // The middle link pulled 40 pixels down along its wire, the last one made a wire tag.
    const auto start = detour->KgetRoute().start;
    // Positions are given along the wire and then off it: the detour lies between 60 and 100
    // pixels from the start and 40 pixels lower.
    ASSERT_TRUE (detour->KinsertBendPair (start + juce::Point<int> (60, 0), start + juce::Point<int> (100, 40)));
    // The bends were put straight into the view, so its path is rebuilt and the result is then
    // written to the model, which would otherwise still hold a straight link.
    detour->KupdatePathPosition();
    detour->KupdateDataModel();
    tagged->KgetLinkModel()->KsetLinkTag (true, "Bus");
    KTest::KdeliverMessages();

    // The states are asserted before drawing, because the test checks that the picture file exists
    // and not what it shows.
    EXPECT_EQ (1, straight->KgetRoute().routeType);
    EXPECT_EQ (3, detour->KgetRoute().routeType);
    EXPECT_TRUE (tagged->KhasTag());

    const auto file = KTest::KwriteSnapshot (world.editor, "link-views");
    EXPECT_TRUE (file.existsAsFile());
}
