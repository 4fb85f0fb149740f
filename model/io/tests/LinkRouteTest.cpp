/*
 * Checks how KLinkRouter lays out, repairs, edits, hit-tests and selects the wires between two
 * component views. Small builders turn point lists and sets of occupied columns and rows into
 * KLinkRoute and KLinkEndView values, the router functions work on the route in place, and the
 * readers turn the outcome back into vectors for comparison. Two values travel beside the route
 * between successive KrouteLink calls: the optional saved route and the routed flag, so the order
 * of those calls matters. The expectations rest on one geometry, in which wires leave and arrive
 * horizontally and bends sit on a grid of ten.
 */
#include "model/io/KLinkRoute.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
    using Bends = std::vector<juce::Point<int>>;

    // The route type is derived from the number of bends: 0 bends give type 1, 2 give type 2, 4
    // give type 3 and 6 give type 4. The bend count should be even and fit the fixed storage of
    // the route, since nothing here checks it. Values in marked are bend indices, not coordinates.
    KLinkRoute linkRouteOf (juce::Point<int> start, juce::Point<int> end, const Bends& bends, std::vector<int> marked = {})
    {
        KLinkRoute route;
        route.start = start;
        route.end = end;
        route.bendCount = (int) bends.size();
        route.routeType = route.bendCount / 2 + 1;
        for (size_t i = 0; i < bends.size(); ++i)
            route.bends[i] = bends[i];
        for (const int m : marked)
            route.bendMarks[(size_t) m] = true;
        return route;
    }

    // Copies just the first bendCount entries, so leftovers in the fixed storage behind them
    // cannot make a comparison fail.
    Bends linkRouteBends (const KLinkRoute& route)
    {
        return Bends (route.bends.begin(), route.bends.begin() + route.bendCount);
    }

    // Scans up to kMaxBends rather than bendCount, so a mark left behind on a bend that was
    // removed also shows up and fails the comparison.
    std::vector<int> linkRouteMarks (const KLinkRoute& route)
    {
        std::vector<int> marks;
        for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
            if (route.bendMarks[(size_t) i])
                marks.push_back (i);
        return marks;
    }

    /** A component view whose sides already carry links on the given columns and rows. */
    KLinkEndView linkRouteView (int left, int top, int width, int height, int inputs, int outputs, std::set<int> inputColumns = {},
                                std::set<int> inputRows = {}, std::set<int> outputColumns = {}, std::set<int> outputRows = {})
    {
        // The predicates capture their sets by value, so the view stays usable after the arguments
        // are gone and can be stored in a case table.
        KLinkEndView view;
        view.left = left;
        view.top = top;
        view.width = width;
        view.height = height;
        view.inputs.pointCount = inputs;
        view.inputs.usesColumn = [inputColumns] (int c) { return inputColumns.count (c) > 0; };
        view.inputs.usesRow = [inputRows] (int r) { return inputRows.count (r) > 0; };
        view.outputs.pointCount = outputs;
        view.outputs.usesColumn = [outputColumns] (int c) { return outputColumns.count (c) > 0; };
        view.outputs.usesRow = [outputRows] (int r) { return outputRows.count (r) > 0; };
        return view;
    }

    // Joins start, bends and end into one chain and requires even segments to be level and odd
    // ones to be upright. With two bends, segment 0 is horizontal, 1 vertical and 2 horizontal, so
    // both ends are met sideways.
    void expectOrthogonal (const KLinkRoute& route)
    {
        std::vector<juce::Point<int>> points { route.start };
        for (int i = 0; i < route.bendCount; ++i)
            points.push_back (route.bends[(size_t) i]);
        points.push_back (route.end);
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            SCOPED_TRACE (testing::Message() << "segment " << i);
            if (i % 2 == 0)
                EXPECT_EQ (points[i].y, points[i + 1].y) << "horizontal";
            else
                EXPECT_EQ (points[i].x, points[i + 1].x) << "vertical";
        }
    }
}

TEST (LinkRoute, StraightWhenLevelAndTheTwoBendRouteComesBackWhenTheEndsPart)
{
    const auto source = linkRouteView (0, 30, 100, 60, 1, 1);
    const auto destination = linkRouteView (300, 30, 100, 60, 1, 1);

    // The same route, saved and routed variables pass through the next three KrouteLink calls.
    // Each step depends on what the one before left in them.
    KLinkRoute route;
    route.start = { 100, 50 };
    route.end = { 300, 80 };
    std::optional<KLinkRoute> saved;
    bool routed = false;

    KLinkRouter::KrouteLink (route, saved, routed, false, source, destination);
    EXPECT_TRUE (routed);
    EXPECT_EQ (2, route.routeType);
    // The shared column 130 lies 30 to the right of the start at 100, and the two bends take the
    // levels of the ends, 50 and 80.
    EXPECT_EQ ((Bends { { 130, 50 }, { 130, 80 } }), linkRouteBends (route));
    // The mark is set before the route is put aside, so that its return further down proves that
    // marks are kept along with the bends.
    route.bendMarks[1] = true;

    // The ends come level: the two-bend route is put aside and the link runs straight.
    route.end = { 300, 50 };
    // The last bend has to follow the end, because the last segment is horizontal. Both bends now
    // sit at 130,50 and the route has no height left.
    route.bends[1].y = 50;
    KLinkRouter::KrouteLink (route, saved, routed, false, source, destination);
    EXPECT_EQ (1, route.routeType);
    EXPECT_EQ (0, route.bendCount);
    ASSERT_TRUE (saved.has_value());

    // Level ends that stay level need nothing.
    std::optional<KLinkRoute> none;
    // A straight route with level ends and nothing put aside is the case where a caller can skip
    // routing.
    EXPECT_FALSE (KLinkRouter::KneedsReroute (route, none));

    // One end moves up by 10: the route put aside returns on the new levels, marks and all.
    route.end = { 300, 40 };
    KLinkRouter::KrouteLink (route, saved, routed, false, source, destination);
    EXPECT_EQ (2, route.routeType);
    EXPECT_EQ ((Bends { { 130, 50 }, { 130, 40 } }), linkRouteBends (route));
    EXPECT_EQ (std::vector<int> { 1 }, linkRouteMarks (route));
    // The saved route is used up when it returns; a later levelling has to put a new one aside.
    EXPECT_FALSE (saved.has_value());

    // Without a route put aside, parting ends get a new two-bend route.
    KLinkRoute straight = linkRouteOf ({ 100, 50 }, { 300, 40 }, {});
    // The flag already says routed, yet the straight route must still be replaced, because its
    // ends lie on levels 50 and 40.
    bool straightRouted = true;
    KLinkRouter::KrouteLink (straight, none, straightRouted, false, source, destination);
    EXPECT_EQ ((Bends { { 130, 50 }, { 130, 40 } }), linkRouteBends (straight));
}

TEST (LinkRoute, NewRoutesTakeFreeChannels)
{
    struct Case
    {
        const char* name;
        // Tells the router that the wire starts at an in-out point, in which case the expected
        // first column lies left of the start instead of right of it.
        bool inOutSource;
        juce::Point<int> start, end;
        // These views supply both the outlines to route around and the channels already in use.
        KLinkEndView source, destination;
        int routeType;
        Bends bends;
    };
    // Taken channels shift the result in steps of ten. In the second case 130 is used by the
    // source outputs and 140 by the destination inputs, so the wire gets 150. For in-out points
    // the column is 40 left of the start, 60 for a start at 100; from 300 it would be 260, which
    // is taken, so 270 is expected. Backward wires need four bends: the row passes 10 below the
    // source at 110, or 10 above it at 130 when the destination lies higher.
    const Case cases[] = {
        { "forward from an output, free", false, { 100, 50 }, { 300, 80 }, linkRouteView (0, 30, 100, 60, 1, 1),
          linkRouteView (300, 30, 100, 60, 1, 1), 2, { { 130, 50 }, { 130, 80 } } },
        { "forward from an output, columns taken on both sides", false, { 100, 50 }, { 300, 80 },
          linkRouteView (0, 30, 100, 60, 1, 1, {}, {}, { 130 }), linkRouteView (300, 30, 100, 60, 1, 1, { 140 }), 2,
          { { 150, 50 }, { 150, 80 } } },
        { "forward from an in-out point", true, { 100, 50 }, { 300, 80 }, linkRouteView (100, 30, 100, 60, 2, 0),
          linkRouteView (300, 30, 100, 60, 1, 1), 2, { { 60, 50 }, { 60, 80 } } },
        { "backward from an in-out point", true, { 300, 50 }, { 100, 80 }, linkRouteView (300, 30, 100, 60, 1, 0),
          linkRouteView (100, 30, 100, 60, 1, 1, { 260 }), 2, { { 270, 50 }, { 270, 80 } } },
        { "backward from an output, free channels", false, { 300, 60 }, { 50, 170 }, linkRouteView (200, 40, 100, 60, 1, 2),
          linkRouteView (50, 150, 100, 60, 2, 1), 3, { { 330, 60 }, { 330, 110 }, { 30, 110 }, { 30, 170 } } },
        { "backward from an output around taken channels", false, { 300, 60 }, { 50, 170 },
          linkRouteView (200, 40, 100, 60, 1, 3, {}, {}, { 330 }), linkRouteView (50, 150, 100, 60, 2, 1, { 30 }, { 110 }), 3,
          { { 340, 60 }, { 340, 120 }, { 40, 120 }, { 40, 170 } } },
        { "backward from an output to a point above", false, { 300, 160 }, { 50, 50 }, linkRouteView (200, 140, 100, 60, 1, 1),
          linkRouteView (50, 30, 100, 60, 2, 1), 3, { { 330, 160 }, { 330, 130 }, { 30, 130 }, { 30, 50 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KLinkRoute route;
        route.start = c.start;
        route.end = c.end;
        std::optional<KLinkRoute> saved;
        // Starting with false asks for a fresh route; with true the router would keep bends that
        // still fit.
        bool routed = false;
        KLinkRouter::KrouteLink (route, saved, routed, c.inOutSource, c.source, c.destination);
        EXPECT_EQ (c.routeType, route.routeType);
        EXPECT_EQ (c.bends, linkRouteBends (route));
        expectOrthogonal (route);
        // Walks the whole bend storage, including entries beyond bendCount, so those must be
        // multiples of ten as well.
        for (const auto& bend : route.bends)
        {
            EXPECT_EQ (0, bend.x % 10);
            EXPECT_EQ (0, bend.y % 10);
        }
    }
}

TEST (LinkRoute, ChannelSearchesGiveUpAfterThirtyTwoCandidates)
{
    // The predicates below report each channel as taken, so a search can end only by reaching its
    // limit of candidates.
    KLinkEndView crowded = linkRouteView (100, 100, 50, 50, 3, 3);
    crowded.outputs.usesColumn = [] (int) { return true; };
    crowded.outputs.usesRow = [] (int) { return true; };
    crowded.inputs.usesColumn = [] (int) { return true; };

    // The first candidate right of 5 is 10, and 32 steps of ten lead to 330. Rows start 10 outside
    // the view, at 90 above its top and at 160 below its bottom at 150, and end at -230 and 480. A
    // row may thus become negative.
    EXPECT_EQ (10 + 32 * 10, KLinkRouter::KcolumnRightOf (5, crowded.outputs));
    EXPECT_EQ (90 - 32 * 10, KLinkRouter::KrowAbove (-1, crowded, crowded.outputs));
    EXPECT_EQ (160 + 32 * 10, KLinkRouter::KrowBelow (-1, crowded, crowded.outputs));
    // Searching right from the left of the view never answers a negative column.
    EXPECT_EQ (0, KLinkRouter::KcolumnFrom (-1, linkRouteView (-500, 0, 10, 10, 1, 0), linkRouteView (-500, 0, 10, 10, 1, 0).inputs));
    // A side without points uses nothing, whatever its answer would be.
    KLinkChannelSide empty;
    // If this predicate were consulted, the search would run on to 330; the answer 10 shows that
    // the point count is looked at first.
    empty.usesColumn = [] (int) { return true; };
    EXPECT_EQ (10, KLinkRouter::KcolumnRightOf (5, empty));
}

TEST (LinkRoute, BendsAreRoundedToTheNearestTen)
{
    struct Case
    {
        int value;
        int rounded;
    };
    // The expected values agree with adding 5, dividing by ten with truncation toward zero and
    // multiplying back. 15 becomes 20 and 14 becomes 10, while -14 turns into -9 and then 0, and
    // -26 into -21 and then -20.
    for (const auto& c : { Case { 14, 10 }, Case { 15, 20 }, Case { 0, 0 }, Case { -4, 0 }, Case { -14, 0 }, Case { -15, -10 },
                           Case { -26, -20 } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.rounded, KLinkRouter::KroundToGrid (c.value));
    }

    // A route that still fits only has its bends rounded.
    auto route = linkRouteOf ({ 0, 60 }, { 200, 170 }, { { 133, 60 }, { 133, 114 }, { 56, 114 }, { 56, 170 } });
    std::optional<KLinkRoute> saved;
    // Passing true is what makes the router keep the given bends. Here 133 becomes 130, 114
    // becomes 110 and 56 becomes 60. Neighbouring bends share the coordinate of their segment, so
    // both round alike and the wire stays orthogonal.
    bool routed = true;
    KLinkRouter::KrouteLink (route, saved, routed, false, linkRouteView (0, 0, 10, 10, 0, 1), linkRouteView (0, 0, 10, 10, 1, 0));
    EXPECT_EQ ((Bends { { 130, 60 }, { 130, 110 }, { 60, 110 }, { 60, 170 } }), linkRouteBends (route));
}

TEST (LinkRoute, SimplifyDropsBendsThatCameIntoLine)
{
    struct Case
    {
        const char* name;
        KLinkRoute route;
        bool changed;
        int routeType;
        Bends bends;
        std::vector<int> marks;
    };
    // Of bends that line up on one column or row, the inner two go and the outer ones stay. In the
    // first case bends 1 and 2 disappear, so bend 3 becomes bend 1 and its mark moves from 3 to 1.
    // When the bends all lie on the level of both ends, the route turns into type 1 and the mark
    // goes with its bend.
    const Case cases[] = {
        { "three bends on one column collapse by two", linkRouteOf ({ 50, 50 }, { 200, 150 }, { { 100, 50 }, { 100, 80 }, { 100, 80 }, { 100, 150 } }, { 3 }),
          true, 2, { { 100, 50 }, { 100, 150 } }, { 1 } },
        { "three bends on one row collapse by two",
          linkRouteOf ({ 50, 50 }, { 20, 200 }, { { 100, 50 }, { 100, 120 }, { 60, 120 }, { 60, 120 }, { 20, 120 }, { 20, 200 } }),
          true, 3, { { 100, 50 }, { 100, 120 }, { 20, 120 }, { 20, 200 } }, {} },
        { "every bend on the level of both ends", linkRouteOf ({ 0, 50 }, { 200, 50 }, { { 100, 50 }, { 100, 50 } }, { 0 }), true, 1, {},
          {} },
        { "a proper four-bend route stays", linkRouteOf ({ 300, 60 }, { 50, 170 }, { { 330, 60 }, { 330, 110 }, { 30, 110 }, { 30, 170 } }),
          false, 3, { { 330, 60 }, { 330, 110 }, { 30, 110 }, { 30, 170 } }, {} },
        { "two bends have nothing to collapse", linkRouteOf ({ 0, 50 }, { 200, 80 }, { { 100, 50 }, { 100, 80 } }), false, 2,
          { { 100, 50 }, { 100, 80 } }, {} },
    };
    // Taken by value because KsimplifyRoute changes the route it is given, while the table is
    // const.
    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        // The return value tells whether bends were removed; the checks below also cover the
        // unchanged routes.
        EXPECT_EQ (c.changed, KLinkRouter::KsimplifyRoute (c.route));
        EXPECT_EQ (c.routeType, c.route.routeType);
        EXPECT_EQ (c.bends, linkRouteBends (c.route));
        EXPECT_EQ (c.marks, linkRouteMarks (c.route));
    }
}

TEST (LinkRoute, DetoursArePulledOutOfTheSegmentUnderThePress)
{
    const auto twoBends = linkRouteOf ({ 0, 50 }, { 200, 150 }, { { 100, 50 }, { 100, 150 } });
    const auto fourBends = linkRouteOf ({ 150, 50 }, { 50, 170 }, { { 180, 50 }, { 180, 120 }, { 30, 120 }, { 30, 170 } });
    const auto sixBends = linkRouteOf ({ 0, 50 }, { 300, 90 }, { { 50, 50 }, { 50, 60 }, { 100, 60 }, { 100, 70 }, { 150, 70 }, { 150, 90 } });

    struct Case
    {
        const char* name;
        KLinkRoute route;
        // The press picks the segment and the new point tells how far that part of the wire is
        // pulled aside.
        juce::Point<int> pressed, newPoint;
        bool inserted;
        Bends bends;
        // Index of the bend that lands on the new point and is the only one left marked. The -1 of
        // refused cases is not compared, because the loop moves on before that check.
        int marked;
    };
    // A detour adds two bends and shifts the rest of the segment. Pressing the first segment at
    // 50,50 and pulling to 50,80 inserts those two points, and the old bend at 100,50 slides to
    // 100,80 to stay level with them. A straight link has no bend to slide, so it gains four, with
    // two of them on the new point.
    const Case cases[] = {
        { "straight link pulled 20 aside", linkRouteOf ({ 0, 50 }, { 200, 50 }, {}), { 100, 50 }, { 100, 70 }, true,
          { { 100, 50 }, { 100, 70 }, { 100, 70 }, { 100, 50 } }, 2 },
        { "first segment", twoBends, { 50, 50 }, { 50, 80 }, true, { { 50, 50 }, { 50, 80 }, { 100, 80 }, { 100, 150 } }, 1 },
        { "last segment", twoBends, { 150, 150 }, { 150, 120 }, true, { { 100, 50 }, { 100, 120 }, { 150, 120 }, { 150, 150 } }, 2 },
        { "middle vertical segment", twoBends, { 100, 100 }, { 130, 100 }, true, { { 100, 50 }, { 100, 100 }, { 130, 100 }, { 130, 150 } }, 2 },
        { "middle horizontal segment running left", fourBends, { 60, 120 }, { 60, 140 }, true,
          { { 180, 50 }, { 180, 120 }, { 60, 120 }, { 60, 140 }, { 30, 140 }, { 30, 170 } }, 3 },
        { "a press beside the wire", twoBends, { 50, 60 }, { 50, 80 }, false, { { 100, 50 }, { 100, 150 } }, -1 },
        { "a press on a bend is no segment", twoBends, { 100, 50 }, { 120, 80 }, false, { { 100, 50 }, { 100, 150 } }, -1 },
        { "six bends take no detour", sixBends, { 25, 50 }, { 25, 80 }, false,
          { { 50, 50 }, { 50, 60 }, { 100, 60 }, { 100, 70 }, { 150, 70 }, { 150, 90 } }, -1 },
    };
    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        // Read before the call, since a successful insertion changes the type.
        const int typeBefore = c.route.routeType;
        EXPECT_EQ (c.inserted, KLinkRouter::KinsertBendPair (c.route, c.pressed, c.newPoint));
        // Compared for refused presses too, which must leave the bends as they were.
        EXPECT_EQ (c.bends, linkRouteBends (c.route));
        if (! c.inserted)
            continue;
        // Two more bends raise the type by one, but a straight link goes from type 1 to type 3
        // because it gains four bends at once.
        EXPECT_EQ (typeBefore == 1 ? 3 : typeBefore + 1, c.route.routeType);
        EXPECT_EQ (std::vector<int> { c.marked }, linkRouteMarks (c.route));
        expectOrthogonal (c.route);
    }

    // A default route that has never been through the router must be refused.
    KLinkRoute unrouted;
    EXPECT_FALSE (KLinkRouter::KinsertBendPair (unrouted, { 0, 0 }, { 10, 10 }));
}

TEST (LinkRoute, HitTestFollowsTheWireOrTheTagStubs)
{
    const auto route = linkRouteOf ({ 0, 50 }, { 200, 150 }, { { 100, 50 }, { 100, 150 } });
    using KLinkRouter::KHit;
    struct Case
    {
        juce::Point<int> position;
        bool tagged;
        KHit hit;
    };
    // Without a tag the wire is hit up to 3 units away: 103,100 and 203,150 count, while 50,54 and
    // 204,150 miss. A position near a bend reports the bend instead of the wire. With a tag only a
    // stub at either end reacts: 140 is 60 before the end and still hits, 61 past the start
    // misses, and the middle with its bends is dead.
    const Case cases[] = {
        { { 50, 52 }, false, KHit::wire },      { { 50, 54 }, false, KHit::none },   { { 103, 100 }, false, KHit::wire },
        { { 102, 48 }, false, KHit::nearBend }, { { 203, 150 }, false, KHit::wire }, { { 204, 150 }, false, KHit::none },
        { { 150, 100 }, false, KHit::none },    { { 30, 55 }, true, KHit::wire },    { { 61, 50 }, true, KHit::none },
        { { 140, 146 }, true, KHit::wire },     { { 100, 100 }, true, KHit::none },  { { 100, 50 }, true, KHit::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.position.x << "," << c.position.y << (c.tagged ? " tagged" : ""));
        EXPECT_EQ (c.hit, KLinkRouter::KhitTest (route, c.tagged, c.position));
    }
}

TEST (LinkRoute, RegionSelectionFindsSegmentsWhicheverWayTheyRun)
{
    // From an in-out point the first segment runs left; a vertical segment may rise.
    const auto leftward = linkRouteOf ({ 200, 50 }, { 300, 120 }, { { 150, 50 }, { 150, 120 } });
    // Here y falls from 150 to 50 along the vertical segment, so a range test that expects growing
    // coordinates would miss it.
    const auto upward = linkRouteOf ({ 0, 150 }, { 200, 50 }, { { 100, 150 }, { 100, 50 } });
    const auto rightward = linkRouteOf ({ 0, 50 }, { 200, 150 }, { { 100, 50 }, { 100, 150 } });
    const auto straight = linkRouteOf ({ 0, 50 }, { 200, 50 }, {});

    struct Case
    {
        const char* name;
        KLinkRoute route;
        juce::Rectangle<int> band; // left, top, right, bottom as x, y, right, bottom
        // When true, touching a segment does not select; a bend, or the whole of a straight link,
        // must lie inside the band.
        bool enclosedOnly;
        bool hit;
        std::vector<int> marks;
    };
    const auto band = [] (int l, int t, int r, int b) { return juce::Rectangle<int>::leftTopRightBottom (l, t, r, b); };
    // Crossing a segment marks both bends of these routes, whereas enclosing one bend marks that
    // bend alone. A straight link has no bends to mark, so its selection shows only in the return
    // value.
    const Case cases[] = {
        { "leftward first segment crossed", leftward, band (160, 0, 170, 100), false, true, { 0, 1 } },
        { "upward vertical segment crossed", upward, band (0, 90, 200, 110), false, true, { 0, 1 } },
        { "rightward segment crossed", rightward, band (40, 0, 60, 100), false, true, { 0, 1 } },
        { "crossing is not enough when enclosed only", upward, band (0, 90, 200, 110), true, false, {} },
        { "a bend inside marks only itself", rightward, band (90, 140, 110, 160), true, true, { 1 } },
        { "a band beside the link", rightward, band (120, 60, 140, 100), false, false, {} },
        { "straight link crossed", straight, band (50, 40, 60, 60), false, true, {} },
        { "straight link enclosed", straight, band (0, 0, 200, 100), true, true, {} },
        { "straight link crossed but enclosed only", straight, band (50, 40, 60, 60), true, false, {} },
    };
    // Works on a copy, since the selection is recorded as marks in the route itself.
    for (auto c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.hit, KLinkRouter::KselectInRegion (c.route, c.band.getX(), c.band.getY(), c.band.getRight(), c.band.getBottom(),
                                                        c.enclosedOnly));
        EXPECT_EQ (c.marks, linkRouteMarks (c.route));
    }
}
