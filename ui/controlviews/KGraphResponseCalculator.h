#pragma once

#include "ui/controlviews/KGraphElementValues.h"
#include "ui/controlviews/KGraphFirResponse.h"

#include <vector>

class KControlGraphComponent;

/** Computes the response curves of a graph control's elements for its view: one element's
    magnitude (dB) and phase (radians) at a list of frequencies, and their sum within the
    plot's range. No GUI type: it runs headless and in the benchmark. Keeps the FIR
    coefficient store, so one calculator serves one thread. */
class KGraphResponseCalculator
{
public:
    static constexpr int kNumElements = 10;

    /** The phase the plot shows is held within +-3.1416. */
    static constexpr double kPhaseLimit = 3.1415998935699463;

    KGraphResponseCalculator() = default;

    /** The plot's frequencies for `points` columns: 20 x 10^(p / (points / 3)) Hz for p = 0 to
        points - 1 (the last lies near 20 kHz). Fewer than 3 points give no frequencies. */
    static std::vector<double> KgetResponseFrequencies (int points);

    /** The response of one element (0 to 9) with its band count (the length code for the FIR
        elements) at each frequency; flat for an element outside 0 to 9. */
    KGraphCurve KcomputeElementResponse (int element, int count, const KGraphElementValues& values,
                                         const std::vector<double>& frequencies);

    /** The same from the graph control's band values. The graphic equaliser's nominal band
        frequencies are also written into its frequency display values, where the thumbs
        find them. */
    KGraphCurve KcomputeElementResponse (KControlGraphComponent& graph, int element, int count,
                                         const std::vector<double>& frequencies);

    /** The sum of the curves that have `points` values (others are left out), the magnitude
        then held within the gain range and the phase within +-3.1416 (held, not wrapped). */
    static KGraphCurve KsumElementResponses (const std::vector<const KGraphCurve*>& curves, size_t points,
                                             double minimumGain, double maximumGain);

private:
    KGraphFirResponse firResponse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGraphResponseCalculator)
};
