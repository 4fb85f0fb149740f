/*
 * Bounds-checked access to the value tables behind a graph element, plus the zeroing of a curve.
 * One shared test guards all four accessors, so callers may pass any kind or band.
 */
#include "ui/controlviews/KGraphElementValues.h"

namespace
{
    // Negative indices must fail here, before the accessors cast them to size_t.
    bool graphValuesInTables (int kind, int band) noexcept
    {
        return juce::isPositiveAndBelow (kind, KGraphElementValues::kNumKinds)
            && juce::isPositiveAndBelow (band, KGraphElementValues::kMaxBands);
    }
}

double KGraphElementValues::KgetDisplayValue (int kind, int band) const noexcept
{
    return graphValuesInTables (kind, band) ? displayValues[(size_t) kind][(size_t) band] : 0.0;
}

juce::int32 KGraphElementValues::KgetIntegerValue (int kind, int band) const noexcept
{
    return graphValuesInTables (kind, band) ? integerValues[(size_t) kind][(size_t) band] : 0;
}

void KGraphElementValues::KsetDisplayValue (int kind, int band, double value) noexcept
{
    if (graphValuesInTables (kind, band))
        displayValues[(size_t) kind][(size_t) band] = value;
}

void KGraphElementValues::KsetIntegerValue (int kind, int band, juce::int32 value) noexcept
{
    if (graphValuesInTables (kind, band))
        integerValues[(size_t) kind][(size_t) band] = value;
}

void KGraphCurve::KresetToZero (size_t points)
{
    // assign also resizes, so a curve can be reused for a frequency list of another length.
    magnitude.assign (points, 0.0);
    phase.assign (points, 0.0);
}
