/*
 * Computes and edits the bends of right-angled wires on a 10-pixel grid. KrouteLink picks a
 * straight wire, two bends or four from where the ends lie, and uses the column and row searches
 * to avoid channels already taken at either component. KinsertBendPair and KsimplifyRoute later
 * add and remove bends, while KhitTest and KselectInRegion test a position or a rectangle against
 * the wire. The editing code relies on one shape: bends come in pairs, the segment after an even
 * bend is vertical, the one after an odd bend horizontal. Nothing is remembered between calls; the
 * caller keeps the route, the saved route and the routed flag.
 */
#include "model/io/KLinkRoute.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    // Bounds each channel search so that it ends even when everything is taken; the last candidate
    // is then used although it is occupied.
    constexpr int kChannelCandidates = 32;

    /** Ten times v divided by ten toward zero. */
    int linkRouteTrunc10 (int v) noexcept
    {
        return 10 * (v / 10);
    }

    // Both limits count as between, and they may come in either order.
    bool linkRouteBetween (int value, int a, int b) noexcept
    {
        return std::min (a, b) <= value && value <= std::max (a, b);
    }

    // The limits themselves are excluded, so nothing lies between two equal values.
    // KinsertBendPair needs this to refuse a point that sits exactly on an existing bend or end.
    bool linkRouteStrictlyBetween (int value, int a, int b) noexcept
    {
        return std::min (a, b) < value && value < std::max (a, b);
    }

    // Gives type 1 for no bends, 2 for two, 3 for four and 4 for six.
    int linkRouteTypeForCount (int count) noexcept
    {
        return count / 2 + 1;
    }

    /** Runs the search again from its answer while the other side uses it (at most 32 times). */
    template <typename Search, typename Used>
    int linkRouteRepeatWhileUsed (int first, Search&& search, Used&& usedByOther)
    {
        int answer = first;
        for (int i = 0; i < kChannelCandidates && usedByOther (answer); ++i)
            answer = search (answer);
        return answer;
    }

    /** The points of the wire in order: start, the bends, end. */
    int linkRoutePoints (const KLinkRoute& route, std::array<juce::Point<int>, KLinkRoute::kMaxBends + 2>& points)
    {
        // The array has room for the two ends and kMaxBends bends, so the route's bend count must
        // not exceed that.
        int count = 0;
        points[(size_t) count++] = route.start;
        for (int i = 0; i < route.bendCount; ++i)
            points[(size_t) count++] = route.bends[(size_t) i];
        points[(size_t) count++] = route.end;
        return count;
    }

    /** A horizontal segment at level y from x1 to x2 is crossed by a band whose left or right
        edge lies between its ends, whichever way the segment runs. */
    bool linkRouteCrossesHorizontal (int y, int x1, int x2, int left, int top, int right, int bottom) noexcept
    {
        return top <= y && y <= bottom && (linkRouteBetween (left, x1, x2) || linkRouteBetween (right, x1, x2));
    }

    bool linkRouteCrossesVertical (int x, int y1, int y2, int left, int top, int right, int bottom) noexcept
    {
        return left <= x && x <= right && (linkRouteBetween (top, y1, y2) || linkRouteBetween (bottom, y1, y2));
    }
}

namespace KLinkRouter
{
    // For values of 0 and above this rounds to the nearest ten, halves upward: 14 gives 10, 15
    // gives 20.
    int KroundToGrid (int v) noexcept
    {
        return (v + 5) / 10 * 10;
    }

    // The first candidate is a multiple of ten beyond v, so searching again from an answer moves
    // on: 220 gives 230, and 230 gives 240. Used columns are passed in steps of 10 to the right.
    int KcolumnRightOf (int v, const KLinkChannelSide& outputs)
    {
        int candidate = 10 * ((v + 1) / 10 + 1);
        for (int i = 0; i < kChannelCandidates && outputs.KusesColumn (candidate); ++i)
            candidate += 10;
        return candidate;
    }

    // For v of 0 or more the start lies left of v: 180 gives 179 cut to 170, less 10, so 160. A
    // negative v asks for a start left of the view's box instead, 10 pixels per input point. Used
    // columns are passed to the right, and the answer is never below 0.
    int KcolumnFrom (int v, const KLinkEndView& view, const KLinkChannelSide& inputs)
    {
        int candidate = v < 0 ? linkRouteTrunc10 (view.left - inputs.pointCount * 10) : linkRouteTrunc10 (v - 1) - 10;
        for (int i = 0; i < kChannelCandidates && inputs.KusesColumn (candidate); ++i)
            candidate += 10;
        return std::max (candidate, 0);
    }

    // A negative v asks for the first row above the view's box; otherwise the search starts above
    // v, so that 100 gives 80. Used rows are passed upward.
    int KrowAbove (int v, const KLinkEndView& view, const KLinkChannelSide& outputs)
    {
        int candidate = v < 0 ? linkRouteTrunc10 (view.top - 10) : linkRouteTrunc10 (v - 1) - 10;
        for (int i = 0; i < kChannelCandidates && outputs.KusesRow (candidate); ++i)
            candidate -= 10;
        return candidate;
    }

    // A negative v asks for the first row below the box: top 100 and height 50 give 160. Otherwise
    // the search starts below v, so that 160 gives 170.
    int KrowBelow (int v, const KLinkEndView& view, const KLinkChannelSide& outputs)
    {
        int candidate = v < 0 ? linkRouteTrunc10 (view.top + view.height + 10) : 10 * ((v + 1) / 10 + 1);
        for (int i = 0; i < kChannelCandidates && outputs.KusesRow (candidate); ++i)
            candidate += 10;
        return candidate;
    }

    // A straight wire has to be rerouted once its ends are no longer level, and a two-bend wire
    // once they become level. The two-bend wire is saved first, so that KrouteLink can bring its
    // column back later. Other types are kept as they are.
    bool KneedsReroute (KLinkRoute& route, std::optional<KLinkRoute>& saved)
    {
        const bool level = route.start.y == route.end.y;
        if (route.routeType == 1)
            return ! level;
        if (route.routeType == 2 && level)
        {
            saved = route;
            return true;
        }
        return false;
    }

    void KrouteLink (KLinkRoute& route, std::optional<KLinkRoute>& saved, bool& routed, bool inOutSource,
                     const KLinkEndView& source, const KLinkEndView& destination)
    {
        // KneedsReroute runs only for a wire already routed, so a first routing does not overwrite
        // the saved route.
        if (! (routed && ! KneedsReroute (route, saved)))
        {
            const auto s = route.start;
            const auto e = route.end;

            // Level ends with the destination to the right need no bends. A saved route is left in
            // place here and comes back when the ends move apart again.
            if (s.y == e.y && e.x > s.x)
            {
                route.routeType = 1;
                route.bendCount = 0;
                route.bends = {};
                route.bendMarks = {};
            }
            else if (saved.has_value())
            {
                // The saved route also holds old ends, so the current ones are set aside before it
                // is copied and put back after.
                const auto start = route.start;
                const auto end = route.end;
                route = *saved;
                route.start = start;
                route.end = end;
                if (route.bendCount > 0)
                {
                    // The outer bends take the levels of the current ends, which keeps the first
                    // and last segments horizontal; the saved columns stay.
                    route.bends[0].y = start.y;
                    route.bends[(size_t) route.bendCount - 1].y = end.y;
                }
                // Restored once only; a later reroute searches afresh unless KneedsReroute saves a
                // route again.
                saved.reset();
            }
            else
            {
                route.bends = {};
                route.bendMarks = {};

                // One vertical run is enough when the destination lies to the right or the wire
                // starts at an in-out point.
                if (e.x > s.x || inOutSource)
                {
                    int column = 0;
                    if (e.x > s.x && ! inOutSource)
                    {
                        // With s.x at 200 the search starts from 220 and tries 230 first. The
                        // source's outputs are checked inside the search, the destination's inputs
                        // by the repeat around it.
                        const auto search = [&source] (int v) { return KcolumnRightOf (v, source.outputs); };
                        column = linkRouteRepeatWhileUsed (search (s.x + 20), search,
                                                           [&destination] (int c) { return destination.inputs.KusesColumn (c); });
                    }
                    else if (e.x > s.x)
                    {
                        // An in-out point sits on the source's left side, so the wire leaves to
                        // the left even though the destination is to the right: s.x at 200 gives
                        // 160 as the first candidate.
                        const auto search = [&source] (int v) { return KcolumnFrom (v, source, source.inputs); };
                        column = linkRouteRepeatWhileUsed (search (s.x - 20), search,
                                                           [&destination] (int c) { return destination.inputs.KusesColumn (c); });
                    }
                    else
                    {
                        const auto search = [&destination] (int v) { return KcolumnFrom (v, destination, destination.inputs); };
                        column = linkRouteRepeatWhileUsed (search (s.x - 20), search,
                                                           [&source] (int c) { return source.inputs.KusesColumn (c); });
                    }
                    route.bends[0] = { column, s.y };
                    route.bends[1] = { column, e.y };
                    route.bendCount = 2;
                    route.routeType = 2;
                }
                else
                {
                    // Backward from an output: out of the source's right side, along a free row
                    // above or below the source, and into the destination from its left.
                    const int m = source.outputs.pointCount;
                    int c1 = s.x + 20 < 0 ? linkRouteTrunc10 (source.left + source.width + 10) : 10 * ((s.x + 21) / 10 + 1);
                    // The search stops at this column even when it is in use. With the box's right
                    // edge at 200 and three outputs the limit is 240, so the outgoing columns stay
                    // close to the box.
                    const int c1Limit = linkRouteTrunc10 (source.left + source.width + (m + 1) * 10);
                    for (int i = 0; i < kChannelCandidates && c1 < c1Limit && source.outputs.KusesColumn (c1); ++i)
                        c1 += 10;

                    const bool endBelow = e.y >= s.y;
                    const auto rowSearch = [&source, endBelow] (int v) {
                        return endBelow ? KrowBelow (v, source, source.outputs) : KrowAbove (v, source, source.outputs);
                    };
                    // Starting from -1 selects the negative branch of the row searches, which
                    // begins just outside the source's box. Only a row the destination's inputs
                    // already use makes the search continue from its last answer.
                    const int row = linkRouteRepeatWhileUsed (rowSearch (-1), rowSearch,
                                                              [&destination] (int r) { return destination.inputs.KusesRow (r); });

                    const int n = destination.inputs.pointCount;
                    const int nearLeft = linkRouteTrunc10 (destination.left - 10);
                    int c2 = 0;
                    // A row between the two ends starts with the farthest column and works toward
                    // the box; any other row starts next to the box and works outward. With the
                    // destination's left edge at 300 and four inputs, the first case runs from 260
                    // up to 290, the second from 290 down to 250.
                    if (linkRouteStrictlyBetween (row, s.y, e.y))
                    {
                        c2 = linkRouteTrunc10 (destination.left - n * 10);
                        for (int i = 0; i < kChannelCandidates && c2 < nearLeft && destination.inputs.KusesColumn (c2); ++i)
                            c2 += 10;
                    }
                    else
                    {
                        c2 = nearLeft;
                        const int farLeft = linkRouteTrunc10 (destination.left - (n + 1) * 10);
                        for (int i = 0; i < kChannelCandidates && c2 > farLeft && destination.inputs.KusesColumn (c2); ++i)
                            c2 -= 10;
                    }
                    // Keeps the arriving column from going left of the canvas origin.
                    c2 = std::max (c2, 0);

                    // Out to c1 at the start's level, along the row to c2, then to the end's
                    // level; neighbouring bends share one coordinate, so each segment is vertical
                    // or horizontal.
                    route.bends[0] = { c1, s.y };
                    route.bends[1] = { c1, row };
                    route.bends[2] = { c2, row };
                    route.bends[3] = { c2, e.y };
                    route.bendCount = 4;
                    route.routeType = 3;
                }
            }
            routed = true;
        }

        // Runs for kept routes too, so bends read from elsewhere land on the grid. The ends are
        // not rounded and should be on the grid already, or the outer segments slant.
        for (auto& bend : route.bends)
            bend = { KroundToGrid (bend.x), KroundToGrid (bend.y) };
    }

    // Removes bends that no longer turn the wire and answers whether it did. The type is set anew
    // only in that case, so an unchanged route keeps its type.
    bool KsimplifyRoute (KLinkRoute& route)
    {
        if (route.routeType == 1)
            return false;

        bool removed = false;
        const bool level = route.start.y == route.end.y;
        const bool allOnLevel = std::all_of (route.bends.begin(), route.bends.begin() + route.bendCount,
                                             [&route] (juce::Point<int> b) { return b.y == route.start.y; });
        // When the ends and all bends share one level the wire is a straight line, so every bend
        // and mark goes.
        if (level && allOnLevel)
        {
            removed = route.bendCount > 0;
            route.bendCount = 0;
            route.bends = {};
            route.bendMarks = {};
        }
        else if (route.bendCount >= 3)
        {
            for (int i = 1; i <= route.bendCount - 2; ++i)
            {
                const auto& a = route.bends[(size_t) i - 1];
                const auto& b = route.bends[(size_t) i];
                const auto& c = route.bends[(size_t) i + 1];
                // Three bends in line mean that the segment between the last two has shrunk to
                // nothing or runs along the same line. Odd bends are compared by column and even
                // ones by level, following the alternation of the segments.
                const bool inLine = (i % 2 == 1) ? (a.x == b.x && b.x == c.x) : (a.y == b.y && b.y == c.y);
                if (! inLine)
                    continue;

                // Bends i and i + 1 go together, which keeps the count even and the directions
                // alternating: (230,50), (230,90), (230,90), (230,130) becomes (230,50),
                // (230,130). The marks move with their bends.
                for (int k = i; k + 2 < route.bendCount; ++k)
                {
                    route.bends[(size_t) k] = route.bends[(size_t) k + 2];
                    route.bendMarks[(size_t) k] = route.bendMarks[(size_t) k + 2];
                }
                route.bendCount -= 2;
                // Clears the freed places so that no old position or mark shows up if the count
                // grows again.
                for (int k = route.bendCount; k < KLinkRoute::kMaxBends; ++k)
                {
                    route.bends[(size_t) k] = {};
                    route.bendMarks[(size_t) k] = false;
                }
                removed = true;
            }
        }

        if (removed)
            route.routeType = linkRouteTypeForCount (route.bendCount);
        return removed;
    }

    // Splits the segment that p lies on and moves one part of it to n, marking the bend that was
    // moved. The route is changed only when the answer is true.
    bool KinsertBendPair (KLinkRoute& route, juce::Point<int> p, juce::Point<int> n)
    {
        // Type 0 has no wire to split, and type 4 already has six bends.
        if (route.routeType == 0 || route.routeType == 4)
            return false;

        if (route.routeType == 1)
        {
            if (p.y != route.start.y || ! linkRouteStrictlyBetween (p.x, route.start.x, route.end.x))
                return false;
            route.bends = {};
            route.bendMarks = {};
            // A straight wire gets four bends at once, as it must return to its own level. From
            // (0,50) to (200,50), p (80,50) and n (120,90) give (80,50), (80,90), (120,90),
            // (120,50).
            route.bends[0] = { p.x, p.y };
            route.bends[1] = { p.x, n.y };
            route.bends[2] = { n.x, n.y };
            route.bends[3] = { n.x, p.y };
            route.bendMarks[2] = true;
            route.bendCount = 4;
            route.routeType = 3;
            return true;
        }

        const int count = route.bendCount;
        if (count < 2 || count + 2 > KLinkRoute::kMaxBends)
            return false;

        // -1 the first segment, count the last one, i the middle segment from bend i; a later
        // match replaces an earlier one.
        std::optional<int> segment;
        const auto& first = route.bends[0];
        const auto& last = route.bends[(size_t) count - 1];
        if (p.y == route.start.y && linkRouteStrictlyBetween (p.x, route.start.x, first.x))
            segment = -1;
        if (p.y == route.end.y && linkRouteStrictlyBetween (p.x, last.x, route.end.x))
            segment = count;
        for (int i = 0; i + 1 < count; ++i)
        {
            const auto& a = route.bends[(size_t) i];
            const auto& b = route.bends[(size_t) i + 1];
            const bool vertical = i % 2 == 0;
            if (vertical ? (p.x == a.x && linkRouteStrictlyBetween (p.y, a.y, b.y))
                         : (p.y == a.y && linkRouteStrictlyBetween (p.x, a.x, b.x)))
                segment = i;
        }
        if (! segment.has_value())
            return false;

        std::array<juce::Point<int>, KLinkRoute::kMaxBends> bends {};
        int marked = 0;
        const auto copyInto = [&bends, &route] (int from, int to, int countToCopy) {
            for (int k = 0; k < countToCopy; ++k)
                bends[(size_t) (to + k)] = route.bends[(size_t) (from + k)];
        };

        // The wire now turns at p.x, and the old first bend moves to level n.y to meet it. Start
        // (100,50) with bends (200,50), (200,90), p (150,50) and n (160,70) gives (150,50),
        // (150,70), (200,70), (200,90).
        if (*segment == -1)
        {
            bends[0] = { p.x, p.y };
            bends[1] = { p.x, n.y };
            copyInto (0, 2, count);
            bends[2].y = n.y;
            marked = 1;
        }
        else if (*segment == count)
        {
            copyInto (0, 0, count);
            // The mirror of the first segment: the old last bend moves to level n.y, and the wire
            // drops back to the end's level at p.x.
            bends[(size_t) count - 1].y = n.y;
            bends[(size_t) count] = { p.x, n.y };
            bends[(size_t) count + 1] = { p.x, p.y };
            marked = count;
        }
        else
        {
            const int i = *segment;
            copyInto (0, 0, i + 1);
            copyInto (i + 1, i + 3, count - i - 1);
            bends[(size_t) i + 1] = { p.x, p.y };
            // The part beyond p moves sideways. With bends (200,50), (200,90), p (200,70) and n
            // (240,75) give (200,50), (200,70), (240,70), (240,90); only n.x counts on a vertical
            // segment, only n.y on a horizontal one.
            if (i % 2 == 0)
            {
                bends[(size_t) i + 2] = { n.x, p.y };
                bends[(size_t) i + 3].x = n.x;
            }
            else
            {
                bends[(size_t) i + 2] = { p.x, n.y };
                bends[(size_t) i + 3].y = n.y;
            }
            marked = i + 2;
        }

        route.bends = bends;
        route.bendMarks = {};
        route.bendMarks[(size_t) marked] = true;
        route.bendCount = count + 2;
        // Two more bends raise the type by one, in step with linkRouteTypeForCount.
        route.routeType += 1;
        return true;
    }

    KHit KhitTest (const KLinkRoute& route, bool tagged, juce::Point<int> position)
    {
        const int x = position.x;
        const int y = position.y;
        if (tagged)
        {
            // A tagged link answers only on 60 pixels to the right of its start and 60 to the left
            // of its end, 5 pixels up or down; its bends are not considered.
            const bool nearStart = std::abs (y - route.start.y) <= 5 && route.start.x <= x && x <= route.start.x + 60;
            const bool nearEnd = std::abs (y - route.end.y) <= 5 && route.end.x - 60 <= x && x <= route.end.x;
            return nearStart || nearEnd ? KHit::wire : KHit::none;
        }

        std::array<juce::Point<int>, KLinkRoute::kMaxBends + 2> points {};
        const int count = linkRoutePoints (route, points);
        bool hit = false;
        for (int i = 0; i + 1 < count && ! hit; ++i)
        {
            const auto a = points[(size_t) i];
            const auto b = points[(size_t) i + 1];
            // Each segment counts as a box widened by 3 pixels on all sides, so even a segment of
            // no length can be hit.
            hit = std::min (a.x, b.x) - 3 <= x && x <= std::max (a.x, b.x) + 3 && std::min (a.y, b.y) - 3 <= y
                  && y <= std::max (a.y, b.y) + 3;
        }
        if (! hit)
            return KHit::none;

        // Checked only after a segment was hit, so the wider 5-pixel reach of a bend does not
        // extend the wire's own area.
        for (int i = 0; i < route.bendCount; ++i)
        {
            const auto bend = route.bends[(size_t) i];
            if (std::abs (x - bend.x) <= 5 && std::abs (y - bend.y) <= 5)
                return KHit::nearBend;
        }
        return KHit::wire;
    }

    bool KselectInRegion (KLinkRoute& route, int left, int top, int right, int bottom, bool enclosedOnly)
    {
        const auto inside = [=] (juce::Point<int> pt) { return left <= pt.x && pt.x <= right && top <= pt.y && pt.y <= bottom; };

        // Both ends inside must be tested separately: a wire from x 20 to 80 in a region from 0 to
        // 100 has neither region edge between its ends, so the crossing test alone would miss it.
        if (route.bendCount == 0)
        {
            if (inside (route.start) && inside (route.end))
                return true;
            return ! enclosedOnly
                   && linkRouteCrossesHorizontal (route.start.y, route.start.x, route.end.x, left, top, right, bottom);
        }

        bool anyInside = false;
        for (int i = 0; i < route.bendCount; ++i)
        {
            // One bend inside is enough, even when enclosedOnly is set. Marks are only added here;
            // those from an earlier selection stay until the caller clears them.
            if (inside (route.bends[(size_t) i]))
            {
                route.bendMarks[(size_t) i] = true;
                anyInside = true;
            }
        }
        if (anyInside)
            return true;
        if (enclosedOnly)
            return false;

        const auto& first = route.bends[0];
        const auto& last = route.bends[(size_t) route.bendCount - 1];
        // Reached only with no bend inside. The outer segments are horizontal at the levels of the
        // ends, so they are tested apart from the segments between bends.
        bool crossed = linkRouteCrossesHorizontal (route.start.y, route.start.x, first.x, left, top, right, bottom)
                       || linkRouteCrossesHorizontal (route.end.y, last.x, route.end.x, left, top, right, bottom);
        for (int i = 0; i + 1 < route.bendCount && ! crossed; ++i)
        {
            const auto& a = route.bends[(size_t) i];
            const auto& b = route.bends[(size_t) i + 1];
            crossed = (i % 2 == 0) ? linkRouteCrossesVertical (a.x, a.y, b.y, left, top, right, bottom)
                                   : linkRouteCrossesHorizontal (a.y, a.x, b.x, left, top, right, bottom);
        }
        // A wire crossed between its bends is selected as a whole, so every bend in use is marked.
        if (crossed)
            std::fill (route.bendMarks.begin(), route.bendMarks.begin() + route.bendCount, true);
        return crossed;
    }
}
