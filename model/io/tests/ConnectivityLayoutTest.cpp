/*
 * Checks the layout arithmetic of KConnectivityLayout against literal numbers, without building a
 * component. Tables of sides, counts, pitches and insets go into its functions, and the sizes,
 * point positions, hit indexes and paint advances that come back are compared. The cases share no
 * state, so their order does not matter.
 */
#include "model/io/KConnectivityLayout.h"

#include <gtest/gtest.h>

namespace
{
    struct MinimumSizeCase
    {
        const char* name;
        KConnectivityLayout::KSizeInput in;
        int width, height;
    };

    // The defaults stand for orientation 0, a base of 10 x 10 and no extra height, so a row names
    // only what differs. A 10 in an expected size therefore means the base minimum was enough in
    // that direction.
    KConnectivityLayout::KSizeInput layoutSizes (int inputSide, int inputs, int outputSide, int outputs, int orientation = 0,
                                                 int baseWidth = 10, int baseHeight = 10, int extra = 0)
    {
        KConnectivityLayout::KSizeInput in;
        in.inputSide = inputSide;
        in.inputCount = inputs;
        in.outputSide = outputSide;
        in.outputCount = outputs;
        in.orientation = orientation;
        in.baseMinimumWidth = baseWidth;
        in.baseMinimumHeight = baseHeight;
        in.extraHeight = extra;
        return in;
    }
}

TEST (ConnectivityLayout, MinimumSizeBySidesPitchAndInsets)
{
    // The fuller column decides the height: of 4 left and 8 right the 8 counts, plus one more
    // pitch, which gives the 9 in the sums. Rounding up to tens comes before the extra height,
    // hence 130 + 7 = 137 and not 140.
    const MinimumSizeCase cases[] = {
        // 35 + 9 x 10 = 125, rounded up to 130
        { "4 left, 8 right", layoutSizes (3, 4, 4, 8), 10, 130 },
        { "larger base height wins", layoutSizes (3, 4, 4, 8, 0, 10, 200), 10, 200 },
        { "extra height comes on top", layoutSizes (3, 4, 4, 8, 0, 10, 10, 7), 10, 137 },
        // 35 + 9 x 13 = 152 -> 160
        { "oriented points pitch 13", layoutSizes (3, 4, 4, 8, 1), 10, 160 },
        { "orientation 3 also pitch 13", layoutSizes (3, 8, 4, 1, 3), 10, 160 },
        // a top row needs width: 3 + 6 x 10 = 63 -> 70
        { "top row of 5 needs width", layoutSizes (1, 5, 0, 0), 70, 10 },
        // 3 + 6 x 13 = 81 -> 90
        { "bottom row of oriented outputs", layoutSizes (0, 0, 2, 5, 2), 90, 10 },
        { "side 5 needs nothing", layoutSizes (5, 9, 5, 9), 10, 10 },
        // a column of none still needs its inset and one pitch: 45 -> 50
        { "no points", layoutSizes (3, 0, 4, 0), 10, 50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto size = KConnectivityLayout::KgetMinimumSize (c.in);
        EXPECT_EQ (c.width, size.x);
        EXPECT_EQ (c.height, size.y);
    }
}

TEST (ConnectivityLayout, PlacementPerSide)
{
    // The far sides are measured back from the edge: side 2 starts at y = 90 - 35 - 10 = 45, side
    // 4 at x = 120 - 15 - 3 = 102. On side 5 inputs run down from x 0 and outputs run across from
    // y 0.
    struct PlacementCase
    {
        int side;
        bool input;
        juce::Point<int> first, step;
    };
    // A box of 120 x 90, insets 3 and 35, reference point 15 x 10, pitch 10.
    const PlacementCase cases[] = {
        { 1, true, { 3, 35 }, { 10, 0 } },   { 2, true, { 3, 45 }, { 10, 0 } },  { 3, true, { 3, 35 }, { 0, 10 } },
        { 4, false, { 102, 35 }, { 0, 10 } }, { 5, true, { 0, 35 }, { 0, 10 } }, { 5, false, { 3, 0 }, { 10, 0 } },
        { 0, true, { 0, 0 }, { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.side) + (c.input ? " input" : " output"));
        const auto placement = KConnectivityLayout::KgetPlacement (c.side, c.input, 120, 90, 3, 35, { 15, 10 }, 10);
        EXPECT_EQ (c.first, placement.first);
        EXPECT_EQ (c.step, placement.step);
    }
}

TEST (ConnectivityLayout, CellLookupAndCardColumns)
{
    // Inset 35, four points: cells of 13 pixels from 35; 87 is the far edge, which no list
    // of four holds.
    const std::pair<int, int> lookups[] = { { 34, -1 }, { 35, 0 }, { 47, 0 }, { 48, 1 }, { 74, 3 }, { 86, 3 }, { 87, 4 }, { 88, -1 } };
    // The index is the integer quotient of the distance from the inset: 47 gives 12 / 13 = 0, 86
    // gives 51 / 13 = 3. As 87 gives 4, equal to the count, an index must be checked against the
    // list before use.
    for (const auto& [coordinate, index] : lookups)
    {
        SCOPED_TRACE (coordinate);
        EXPECT_EQ (index, KConnectivityLayout::KgetPointIndexAt (coordinate, 35, 4));
    }

    // Both columns are placed from the middle of the width: 100 - 29 = 71 and 100 + 1 = 101.
    EXPECT_EQ (71, KConnectivityLayout::KgetInputCardSlotLeft (200));
    EXPECT_EQ (101, KConnectivityLayout::KgetOutputCardSlotLeft (200));
    EXPECT_EQ (71, KConnectivityLayout::KgetInputCardSlotLeft (201)); // the integer half
}

TEST (ConnectivityLayout, PaintAdvanceCountsInputsAtTenPixels)
{
    // Orientation 1: outputs advance by the pitch of 13, inputs still by 10.
    EXPECT_EQ (4 * 13 + 35, KConnectivityLayout::KgetPaintAdvance (3, 5, 4, 4, 13, 35));
    // Six inputs make 60, more than the 52 of four outputs, so here the inputs decide. At the
    // pitch of 13 they would make 78.
    EXPECT_EQ (6 * 10 + 35, KConnectivityLayout::KgetPaintAdvance (3, 6, 4, 4, 13, 35));
    // Without points the inset is dropped as well, so the advance is 0 and not 35.
    EXPECT_EQ (0, KConnectivityLayout::KgetPaintAdvance (3, 0, 4, 0, 10, 35));
    EXPECT_EQ (0, KConnectivityLayout::KgetPaintAdvance (5, 4, 0, 4, 10, 35)); // side 5 and side 0 count nothing
}
