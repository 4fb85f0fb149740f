#include "ui/controlviews/KGraphResponseCalculator.h"

#include "pages/KControlGraphComponent.h"
#include "ui/controlviews/KGraphFilterResponse.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double calculatorLowestFrequency = 20.0;
    constexpr int calculatorDecades = 3;
}

std::vector<double> KGraphResponseCalculator::KgetResponseFrequencies (int points)
{
    std::vector<double> frequencies;
    // Below 3 points a decade would have no point (and the frequencies no end).
    const auto perDecade = points / calculatorDecades;
    if (perDecade < 1)
        return frequencies;

    frequencies.reserve ((size_t) points);
    for (int p = 0; p < points; ++p)
        frequencies.push_back (calculatorLowestFrequency * std::pow (10.0, (double) p / (double) perDecade));
    return frequencies;
}

KGraphCurve KGraphResponseCalculator::KcomputeElementResponse (int element, int count, const KGraphElementValues& values,
                                                               const std::vector<double>& frequencies)
{
    KGraphCurve curve;
    curve.KresetToZero (frequencies.size());
    if (element == KGraphFirResponse::kDesignedFir || element == KGraphFirResponse::kCustomFir)
        firResponse.KaddElementResponse (element, count, values, frequencies, curve);
    else
        KGraphFilterResponse::KaddElementResponse (element, count, values, frequencies, curve);
    return curve;
}

KGraphCurve KGraphResponseCalculator::KcomputeElementResponse (KControlGraphComponent& graph, int element, int count,
                                                               const std::vector<double>& frequencies)
{
    if (element == KGraphFilterResponse::kGraphicEqualiser)
    {
        const auto bands = KGraphFilterResponse::KgetBandCount (element, count);
        auto* parameters = graph.KgetBandParameters (element, KGraphFilterResponse::kFrequencyKind);
        for (int band = 0; band < bands; ++band)
            parameters->values[(size_t) band].displayValue = KGraphFilterResponse::KgetGraphicEqualiserFrequency (bands, band);
    }

    const auto values = KGraphElementValues::KreadFromGraph (graph, element);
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

    for (size_t p = 0; p < points; ++p)
    {
        sum.magnitude[p] = juce::jlimit (minimumGain, maximumGain, sum.magnitude[p]);
        sum.phase[p] = juce::jlimit (-kPhaseLimit, kPhaseLimit, sum.phase[p]);
    }
    return sum;
}
