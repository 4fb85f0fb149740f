#include "ui/controlviews/KGraphElementValues.h"

#include "dsp/KDSPGraphControlInfo.h"
#include "pages/KControlGraphComponent.h"

namespace
{
    bool graphValuesInTables (int kind, int band) noexcept
    {
        return juce::isPositiveAndBelow (kind, KGraphElementValues::kNumKinds)
            && juce::isPositiveAndBelow (band, KGraphElementValues::kMaxBands);
    }

    constexpr int graphValuesCustomFirKind = 11;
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

KGraphElementValues KGraphElementValues::KreadFromGraph (KControlGraphComponent& graph, int element)
{
    KGraphElementValues values;
    if (! juce::isPositiveAndBelow (element, KControlGraphComponent::kNumGraphElements))
        return values;

    static_assert (kNumKinds == KControlGraphComponent::kNumGraphParameterKinds, "one record slot per kind");
    static_assert (kMaxBands == KControlGraphComponent::kMaxGraphBands, "one record slot per band");

    for (int kind = 0; kind < kNumKinds; ++kind)
    {
        if (! KDSPGraphControlInfo::KtypeHasSlot (element, kind))
            continue;

        const auto* parameters = graph.KgetBandParameters (element, kind);
        for (int band = 0; band < kMaxBands; ++band)
        {
            const auto& stored = parameters->values[(size_t) band];
            values.displayValues[(size_t) kind][(size_t) band] = stored.displayValue;
            values.integerValues[(size_t) kind][(size_t) band] = stored.value;
        }

        // The framework's block assignment copies even an empty block, from a null pointer.
        const auto& block = parameters->values[0].block;
        if (kind == graphValuesCustomFirKind && ! block.isEmpty())
            values.customCoefficients = block;
    }
    return values;
}

void KGraphCurve::KresetToZero (size_t points)
{
    magnitude.assign (points, 0.0);
    phase.assign (points, 0.0);
}
