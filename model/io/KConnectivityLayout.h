#pragma once

#include <juce_graphics/juce_graphics.h>

/** The geometry of a connectivity view as plain functions of its numbers, so that the view,
    the card view, the drawing of a page and the tests share one rule. Sides: 0 nowhere, 1 a row along the top, 2 a
    row along the bottom, 3 a column at the left edge, 4 a column at the right edge, 5 full
    width rows (inputs) or full height columns (outputs). */
namespace KConnectivityLayout
{
    /** The distance between neighbouring points: 13 for oriented points, else 10. */
    int KgetPointPitch (int orientation) noexcept;

    /** The width and height one side needs for count points: a column needs height, a row
        width, each rounded up to a multiple of 10; the other value is 0. */
    juce::Point<int> KgetNeededSize (int side, int count, int leftInset, int topInset, int pitch) noexcept;

    struct KSizeInput
    {
        int inputSide = 3, outputSide = 4;
        int inputCount = 0, outputCount = 0;
        int leftInset = 3, topInset = 35;
        int orientation = 0;
        int baseMinimumWidth = 10, baseMinimumHeight = 10;
        int extraHeight = 0;
    };

    /** The minimum width and height of the view: the larger of the base minimum and what
        either side needs, plus the extra height. */
    juce::Point<int> KgetMinimumSize (const KSizeInput& in) noexcept;

    /** Where the first point of a side goes and how far each next one moves, in a box of
        (width, height) with the reference point size; a side that places nothing gives a
        zero step. */
    struct KPlacement
    {
        juce::Point<int> first;
        juce::Point<int> step;
    };
    KPlacement KgetPlacement (int side, bool input, int width, int height, int leftInset, int topInset,
                              juce::Point<int> pointSize, int pitch) noexcept;

    /** Where a link meets a point whose top-left corner lies at corner (in the coordinates the
        caller uses): 10 below the corner, at its left edge for a point of the input side
        (inputs and in-out points) and 8 past its right edge for an output. */
    juce::Point<int> KgetLinkEnd (juce::Point<int> corner, int pointWidth, bool inputSide) noexcept;

    /** The cell of 13 pixels, counted from the inset, that holds the coordinate; -1 before the
        inset or past count cells. The coordinate at the far edge gives count, which no point
        list holds: the caller checks the index against its list. */
    int KgetPointIndexAt (int coordinate, int inset, int count) noexcept;

    /** The left edges of the two 28-pixel card-slot columns either side of the middle of a
        view of that width. */
    int KgetInputCardSlotLeft (int width) noexcept;
    int KgetOutputCardSlotLeft (int width) noexcept;
    inline constexpr int kCardSlotWidth = 28;

    /** How far the paint position moves below the point columns: the larger of the input
        rows at 10 pixels and the output rows at the pitch, plus the top inset; 0 when
        neither side shows a column or row of points. */
    int KgetPaintAdvance (int inputSide, int inputCount, int outputSide, int outputCount, int pitch, int topInset) noexcept;
}
