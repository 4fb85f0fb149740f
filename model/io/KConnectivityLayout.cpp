/*
 * Works out where the points of a view go and how much room they need, from plain numbers and with
 * no state kept between calls. One pitch feeds both the size and the placement: the minimum size
 * takes the larger demand of the two sides, and the placement gives a first corner and a step for
 * the caller to repeat per point.
 */
#include "model/io/KConnectivityLayout.h"

#include <algorithm>

namespace KConnectivityLayout
{
    namespace
    {
        constexpr int kLookupCell = 13;

        // Integer division does the rounding: 85 becomes 90, while 90 and 0 stay as they are.
        int layoutRoundUp (int value) noexcept
        {
            return (value + 9) / 10 * 10;
        }

        bool layoutIsColumn (int side) noexcept { return side == 3 || side == 4; }
        bool layoutIsRow (int side) noexcept { return side == 1 || side == 2; }
    }

    int KgetPointPitch (int orientation) noexcept
    {
        return orientation != 0 ? 13 : 10;
    }

    juce::Point<int> KgetNeededSize (int side, int count, int leftInset, int topInset, int pitch) noexcept
    {
        // One pitch more than the points take is reserved, so even a count of 0 needs the inset
        // plus a pitch.
        const int width = layoutIsRow (side) ? leftInset + (count + 1) * pitch : 0;
        const int height = layoutIsColumn (side) ? topInset + (count + 1) * pitch : 0;
        return { layoutRoundUp (width), layoutRoundUp (height) };
    }

    juce::Point<int> KgetMinimumSize (const KSizeInput& in) noexcept
    {
        const int pitch = KgetPointPitch (in.orientation);
        const auto inputs = KgetNeededSize (in.inputSide, in.inputCount, in.leftInset, in.topInset, pitch);
        const auto outputs = KgetNeededSize (in.outputSide, in.outputCount, in.leftInset, in.topInset, pitch);
        // The extra height is added after the rounding and the maximum, so the result need not be
        // a multiple of 10.
        return { std::max ({ in.baseMinimumWidth, inputs.x, outputs.x }),
                 std::max ({ in.baseMinimumHeight, inputs.y, outputs.y }) + in.extraHeight };
    }

    KPlacement KgetPlacement (int side, bool input, int width, int height, int leftInset, int topInset,
                              juce::Point<int> pointSize, int pitch) noexcept
    {
        switch (side)
        {
            case 1: return { { leftInset, topInset }, { pitch, 0 } };
            // Measured back from the far edge by inset and point size; nothing is clamped, so a
            // box too small gives a negative corner.
            case 2: return { { leftInset, height - topInset - pointSize.y }, { pitch, 0 } };
            case 3: return { { leftInset, topInset }, { 0, pitch } };
            case 4: return { { width - leftInset - pointSize.x, topInset }, { 0, pitch } };
            case 5: return input ? KPlacement { { 0, topInset }, { 0, pitch } } : KPlacement { { leftInset, 0 }, { pitch, 0 } };
            default: return {};
        }
    }

    juce::Point<int> KgetLinkEnd (juce::Point<int> corner, int pointWidth, bool inputSide) noexcept
    {
        return { inputSide ? corner.x : corner.x + pointWidth + 8, corner.y + 10 };
    }

    int KgetPointIndexAt (int coordinate, int inset, int count) noexcept
    {
        // Tested before dividing, because division truncates towards zero and would put a
        // coordinate just short of the inset into cell 0.
        if (coordinate < inset || coordinate > count * kLookupCell + inset)
            return -1;
        return (coordinate - inset) / kLookupCell;
    }

    int KgetInputCardSlotLeft (int width) noexcept
    {
        // For width 100 the slots start at 21 and 51, leaving one pixel free on each side of the
        // middle.
        return width / 2 - 29;
    }

    int KgetOutputCardSlotLeft (int width) noexcept
    {
        return width / 2 + 1;
    }

    int KgetPaintAdvance (int inputSide, int inputCount, int outputSide, int outputCount, int pitch, int topInset) noexcept
    {
        const bool inputsCount = inputSide != 0 && inputSide != 5;
        const bool outputsCount = outputSide != 0 && outputSide != 5;
        const int inputRows = inputsCount ? inputCount * 10 : 0;
        const int outputRows = outputsCount ? outputCount * pitch : 0;
        // With no rows the top inset is dropped too, so the paint position stays put.
        if (inputRows <= 0 && outputRows <= 0)
            return 0;
        return std::max (inputRows, outputRows) + topInset;
    }
}
