#pragma once

#include "foundation/KCheckedAttributes.h"

/** The range of what places an object on a page, as read from a stored file: positions, sizes,
    page sizes, gaps and offsets of copied items, drawn link points, font sizes and line
    thicknesses. */
namespace KUtility
{
    /** The largest such value a file may give, and its negative the smallest. No editor makes
        one near it: a page is at most 3000 a side, a schematic grows with what is dragged onto
        it, and a site of 500 units placed from their tiles ends near 75,000. Far inside an
        int, it keeps the sums the console makes of them from overflowing: a place plus a size
        plus a margin, and a page item copied for each of 256 channels, each copy a size and a
        gap further on. A file's 2147483647 overflowed the first sum. */
    inline constexpr int kMaxPlacement = 1000000;

    /** The attribute as a position or size: a whole number within ±kMaxPlacement. Missing
        answers defaultValue; a value outside the range (or no number) answers defaultValue
        too, logged and named in the open's notice, as KreadCheckedIntAttribute reads. */
    inline int KreadPlacementAttribute (const juce::XmlElement& element, const juce::Identifier& name, int defaultValue = 0)
    {
        return KreadIntAttribute<int> (element, name, defaultValue, -kMaxPlacement, kMaxPlacement);
    }

    /** Sets target to the value typed in a property display when it lies within
        ±kMaxPlacement; false, leaving target alone, otherwise: a value the next open would
        not read back is not taken. */
    inline bool KtakePlacementValue (const juce::var& value, int& target)
    {
        const auto typed = (juce::int64) value;
        if (typed < -kMaxPlacement || typed > kMaxPlacement)
            return false;
        target = (int) typed;
        return true;
    }
}
