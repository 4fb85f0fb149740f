/*
 * Turns the graph's filter elements into gain and phase curves over a logarithmic frequency axis.
 * Values are first copied out of the graph component into a plain record, and the curve is then
 * computed from that record alone, by the FIR calculator held here for the two FIR elements or by
 * the stateless filter functions for the others. The curves of several elements are finally added
 * point by point and limited. Every curve in one sum must come from a frequency list of the same
 * length, since curves of another size are left out.
 */
#include "ui/controlviews/KGraphResponseCalculator.h"

#include "dsp/KDSPGraphControlInfo.h"
#include "pages/KControlGraphComponent.h"
#include "ui/controlviews/KGraphFilterResponse.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double calculatorLowestFrequency = 20.0;
    constexpr int calculatorDecades = 3;
    constexpr int calculatorCustomFirKind = 11;

    static_assert (KGraphElementValues::kNumKinds == KControlGraphComponent::kNumGraphParameterKinds, "one record slot per kind");
    static_assert (KGraphElementValues::kMaxBands == KControlGraphComponent::kMaxGraphBands, "one record slot per band");

    /** The kinds the element has, every band's display and integer value and the custom block. */
    KGraphElementValues calculatorReadElement (KControlGraphComponent& graph, int element)
    {
        KGraphElementValues values;
        for (int kind = 0; kind < KGraphElementValues::kNumKinds; ++kind)
        {
            // A kind the element lacks is skipped, so its entries keep the record's initial
            // values.
            if (! KDSPGraphControlInfo::KtypeHasSlot (element, kind))
                continue;

            const auto* parameters = graph.KgetBandParameters (element, kind);
            if (parameters == nullptr)
                continue;

            // Copies all bands whatever the element's count; the response functions apply the
            // count later.
            for (int band = 0; band < KGraphElementValues::kMaxBands; ++band)
            {
                const auto& stored = parameters->values[(size_t) band];
                values.KsetDisplayValue (kind, band, stored.displayValue);
                values.KsetIntegerValue (kind, band, stored.value);
            }

            // The framework's block assignment copies even an empty block, from a null pointer.
            const auto& block = parameters->values[0].block;
            if (kind == calculatorCustomFirKind && ! block.isEmpty())
                values.customCoefficients = block;
        }
        return values;
    }
}

std::vector<double> KGraphResponseCalculator::KgetResponseFrequencies (int points)
{
    std::vector<double> frequencies;
    // Below 3 points a decade would have no point (and the frequencies no end).
    const auto perDecade = points / calculatorDecades;
    if (perDecade < 1)
        return frequencies;

    frequencies.reserve ((size_t) points);
    // With 300 points a decade has 100, so point 100 lies at 200 Hz and point 299 at about 19545
    // Hz, just short of 20 kHz.
    for (int p = 0; p < points; ++p)
        frequencies.push_back (calculatorLowestFrequency * std::pow (10.0, (double) p / (double) perDecade));
    return frequencies;
}

KGraphCurve KGraphResponseCalculator::KcomputeElementResponse (int element, int count, const KGraphElementValues& values,
                                                               const std::vector<double>& frequencies)
{
    KGraphCurve curve;
    curve.KresetToZero (frequencies.size());
    // For these two elements count is a length code, not a number of bands. Each call overwrites
    // the taps in firResponse, so calls on one object must not overlap.
    if (element == KGraphFirResponse::kDesignedFir || element == KGraphFirResponse::kCustomFir)
        firResponse.KaddElementResponse (element, count, values, frequencies, curve);
    else
        KGraphFilterResponse::KaddElementResponse (element, count, values, frequencies, curve);
    return curve;
}

KGraphCurve KGraphResponseCalculator::KcomputeElementResponse (KControlGraphComponent& graph, int element, int count,
                                                               const std::vector<double>& frequencies)
{
    // The graphic equaliser's centres follow from its band count, so they are written into the
    // graph's own parameters, replacing what was there. This must precede the read below, which
    // copies them into the record.
    if (element == KGraphFilterResponse::kGraphicEqualiser)
    {
        const auto bands = KGraphFilterResponse::KgetBandCount (element, count);
        auto* parameters = graph.KgetBandParameters (element, KGraphFilterResponse::kFrequencyKind);
        for (int band = 0; band < bands; ++band)
            parameters->values[(size_t) band].displayValue = KGraphFilterResponse::KgetGraphicEqualiserFrequency (bands, band);
    }

    const auto values = calculatorReadElement (graph, element);
    return KcomputeElementResponse (element, count, values, frequencies);
}

KGraphCurve KGraphResponseCalculator::KsumElementResponses (const std::vector<const KGraphCurve*>& curves, size_t points,
                                                           double minimumGain, double maximumGain)
{
    KGraphCurve sum;
    sum.KresetToZero (points);
    for (const auto* curve : curves)
    {
        if (curve == nullptr || curve->magnitude.size() != points || curve->phase.size() != points)
            continue;

        for (size_t p = 0; p < points; ++p)
        {
            sum.magnitude[p] += curve->magnitude[p];
            sum.phase[p] += curve->phase[p];
        }
    }

    // Limits only the finished sum, so that opposite gains can cancel first: with limits of -20
    // and 20, gains of 30 and -25 give 5, where limiting each one would give 0. The minimum gain
    // must not exceed the maximum.
    for (size_t p = 0; p < points; ++p)
    {
        sum.magnitude[p] = juce::jlimit (minimumGain, maximumGain, sum.magnitude[p]);
        sum.phase[p] = juce::jlimit (-kPhaseLimit, kPhaseLimit, sum.phase[p]);
    }
    return sum;
}
