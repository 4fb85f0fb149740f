#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>

/** The drawn route of a link on the canvas: an orthogonal wire from the start point (the source
    point) through up to six bends to the end point (the destination point), in canvas
    coordinates. The first and last segments are horizontal; bends 0-1, 2-3 and 4-5 share their
    column and bends 1-2 and 3-4 their level. The link view keeps one of these and hands it to
    the router below, which is pure so that routes can be checked without a window. */
struct KLinkRoute
{
    static constexpr int kMaxBends = 6;

    int routeType = 0; // 0 not routed yet, 1 straight, 2 two bends, 3 four bends, 4 six bends
    juce::Point<int> start, end;
    std::array<juce::Point<int>, kMaxBends> bends {};
    int bendCount = 0;
    std::array<bool, kMaxBends> bendMarks {};

    bool operator== (const KLinkRoute& other) const noexcept
    {
        return routeType == other.routeType && start == other.start && end == other.end && bends == other.bends
               && bendCount == other.bendCount && bendMarks == other.bendMarks;
    }
};

/** One side (inputs or outputs) of a component view, as the channel searches see it: which
    columns its points' links already run down and which rows they run along. */
struct KLinkChannelSide
{
    int pointCount = 0;
    std::function<bool (int column)> usesColumn;
    std::function<bool (int row)> usesRow;

    bool KusesColumn (int column) const { return pointCount > 0 && usesColumn != nullptr && usesColumn (column); }
    bool KusesRow (int row) const { return pointCount > 0 && usesRow != nullptr && usesRow (row); }
};

/** A component view at one end of a link: its bounds on the canvas and its two sides. */
struct KLinkEndView
{
    int left = 0, top = 0, width = 0, height = 0;
    KLinkChannelSide inputs, outputs;
};

namespace KLinkRouter
{
    /** Whether the route no longer fits its ends: a straight route whose ends are not level; a
        two-bend route whose ends have come level, which first puts itself into saved (to come
        back when they part again). Other routes never need one. */
    bool KneedsReroute (KLinkRoute& route, std::optional<KLinkRoute>& saved);

    /** Routes the link between its ends (start and end already on the 10-pixel grid): when it
        was routed before and still fits, only the rounding of step 6 happens; level ends with
        the end to the right make it straight; a saved route comes back; otherwise new bends are
        found on free channels around the two views. Every bend is then rounded to the nearest
        multiple of 10 and routed is set. */
    void KrouteLink (KLinkRoute& route, std::optional<KLinkRoute>& saved, bool& routed, bool inOutSource,
                     const KLinkEndView& source, const KLinkEndView& destination);

    /** Drops bends that a drag has put in line: all of them when every bend lies on the level
        of both ends, otherwise pairs whose neighbours share a line with them. True when any
        was dropped; the route type then follows the count. */
    bool KsimplifyRoute (KLinkRoute& route);

    /** Pulls a detour out of the segment under pressed: two new bends, one of which (the one
        at the new point's level or column) ends up at newPoint and is the only one marked.
        False for a route not yet routed, one with six bends, or a press on no segment. */
    bool KinsertBendPair (KLinkRoute& route, juce::Point<int> pressed, juce::Point<int> newPoint);

    enum class KHit
    {
        none,
        wire,
        nearBend
    };

    /** Whether a canvas position hits the link: a tagged link only near its two stubs and their
        labels, an untagged one within 3 pixels of a segment (nearBend within 5 of a bend). */
    KHit KhitTest (const KLinkRoute& route, bool tagged, juce::Point<int> position);

    /** Region selection with a rubber band (left <= right, top <= bottom). Bends inside the band
        are marked; without enclosedOnly a band crossing a segment, whichever way the segment
        runs, marks every bend. True when the link is hit. */
    bool KselectInRegion (KLinkRoute& route, int left, int top, int right, int bottom, bool enclosedOnly);

    /** v rounded to the nearest multiple of 10 as the routes keep it: (v + 5) / 10 × 10,
        dividing toward zero. */
    int KroundToGrid (int v) noexcept;

    // The four channel searches (columns for vertical segments, rows for horizontal ones);
    // each tests at most 32 candidates 10 pixels apart and answers the one after the last when
    // all are used.
    int KcolumnRightOf (int v, const KLinkChannelSide& outputs);
    int KcolumnFrom (int v, const KLinkEndView& view, const KLinkChannelSide& inputs);
    int KrowAbove (int v, const KLinkEndView& view, const KLinkChannelSide& outputs);
    int KrowBelow (int v, const KLinkEndView& view, const KLinkChannelSide& outputs);
}
