/*
 * Times three response curves and their sum, and registers that work as one benchmark. The builder
 * functions fill the element values once; runGraphCurves then feeds them to one calculator in
 * every round, first each curve under its own clock, then all three and the sum under a single
 * one. The figures are printed after the last round, and only if every sum came out finite.
 */
#include "bench/KBench.h"
#include "ui/controlviews/KGraphFilterResponse.h"
#include "ui/controlviews/KGraphResponseCalculator.h"

#include <cmath>
#include <cstdio>
#include <vector>

// The curves of a busy graph, as its view recomputes them on a model change: 8 peaking bands,
// a 31-band graphic equaliser and a 1023-tap designed FIR at 600 frequencies, and their sum.
// Prints p50 and p99 of one full computation (target under 5 ms), and the share of each part.
namespace
{
    constexpr const char* kCurvesBench = "graph-curves";
    constexpr int kCurvesBenchPoints = 600;
    constexpr int kCurvesBenchRounds = 200;
    constexpr int kCurvesBenchFirCode = 7;    // 1023 taps

    // Gains alternate between 6.0 and -4.5, the frequency doubles from 40 at band 0 to 5120 at
    // band 7, and the bandwidth value climbs from 0.7 to 1.4.
    KGraphElementValues curvesBenchPeakingBands()
    {
        KGraphElementValues values;
        for (int band = 0; band < 8; ++band)
        {
            values.KsetDisplayValue (KGraphFilterResponse::kGainKind, band, band % 2 == 0 ? 6.0 : -4.5);
            values.KsetDisplayValue (KGraphFilterResponse::kFrequencyKind, band, 40.0 * std::pow (2.0, band));
            values.KsetDisplayValue (KGraphFilterResponse::kBandwidthKind, band, 0.7 + 0.1 * band);
        }
        return values;
    }

    KGraphElementValues curvesBenchGraphicBands()
    {
        KGraphElementValues values;
        // The remainder walks the gains from -3 to 3 and starts over: band 6 gets 3, band 7 gets
        // -3 and band 30 gets -1.
        for (int band = 0; band < 31; ++band)
            values.KsetDisplayValue (KGraphFilterResponse::kGainKind, band, (band % 7) - 3.0);
        return values;
    }

    KGraphElementValues curvesBenchFir()
    {
        KGraphElementValues values;
        values.KsetIntegerValue (7, 0, 1);
        values.KsetIntegerValue (8, 0, 1);
        values.KsetDisplayValue (9, 0, 120.0);
        values.KsetDisplayValue (10, 0, 8000.0);
        return values;
    }

    int runGraphCurves (const juce::StringArray&)
    {
        const auto frequencies = KGraphResponseCalculator::KgetResponseFrequencies (kCurvesBenchPoints);
        const auto peaking = curvesBenchPeakingBands();
        const auto graphic = curvesBenchGraphicBands();
        const auto fir = curvesBenchFir();
        KGraphResponseCalculator calculator;

        std::vector<double> whole, peakingTimes, graphicTimes, firTimes;
        bool finite = true;
        for (int round = 0; round < kCurvesBenchRounds; ++round)
        {
            // Declared outside the timed lambdas, which return nothing; sum must outlive its
            // lambda for the check after the clock stops.
            KGraphCurve a, b, c, sum;
            peakingTimes.push_back (KBench::KtimeMilliseconds ([&] {
                a = calculator.KcomputeElementResponse (KGraphFilterResponse::kPeakingEqualiser, 8, peaking, frequencies); }));
            graphicTimes.push_back (KBench::KtimeMilliseconds ([&] {
                b = calculator.KcomputeElementResponse (KGraphFilterResponse::kGraphicEqualiser, 31, graphic, frequencies); }));
            firTimes.push_back (KBench::KtimeMilliseconds ([&] {
                c = calculator.KcomputeElementResponse (8, kCurvesBenchFirCode, fir, frequencies); }));

            // Computes the curves again instead of reusing a, b and c, so that each sample covers
            // a full recomputation and not just the addition.
            whole.push_back (KBench::KtimeMilliseconds ([&] {
                const auto p = calculator.KcomputeElementResponse (KGraphFilterResponse::kPeakingEqualiser, 8, peaking, frequencies);
                const auto g = calculator.KcomputeElementResponse (KGraphFilterResponse::kGraphicEqualiser, 31, graphic, frequencies);
                const auto f = calculator.KcomputeElementResponse (8, kCurvesBenchFirCode, fir, frequencies);
                sum = KGraphResponseCalculator::KsumElementResponses ({ &p, &g, &f }, frequencies.size(), -80.0, 80.0);
            }));

            // One NaN or infinity in any round fails the whole run, as finite never returns to
            // true. The index is bounded by magnitude alone, so phase must be at least as long.
            for (size_t p = 0; p < sum.magnitude.size(); ++p)
                finite = finite && std::isfinite (sum.magnitude[p]) && std::isfinite (sum.phase[p]);
        }

        if (! finite)
        {
            std::fprintf (stderr, "%s: the summed curve is not finite\n", kCurvesBench);
            return 1;
        }

        KBench::KprintFigure (kCurvesBench, "summed-p50", KBench::Kpercentile (whole, 50.0), "ms");
        // With 200 rounds the nearest rank is 198, so the two slowest rounds lie above this
        // figure.
        KBench::KprintFigure (kCurvesBench, "summed-p99", KBench::Kpercentile (whole, 99.0), "ms");
        KBench::KprintFigure (kCurvesBench, "peaking-8-p50", KBench::Kmedian (peakingTimes), "ms");
        KBench::KprintFigure (kCurvesBench, "graphic-31-p50", KBench::Kmedian (graphicTimes), "ms");
        KBench::KprintFigure (kCurvesBench, "fir-1023-p50", KBench::Kmedian (firTimes), "ms");
        return 0;
    }

    const KBench::KRegistration graphCurvesRegistration (kCurvesBench, "8 peaking bands, a 31-band equaliser and a 1023-tap FIR at 600 points, summed",
                                                         runGraphCurves);
}
