#pragma once

#include "ui/controlviews/KGraphElementValues.h"
#include "ui/controlviews/KGraphResponseTables.h"

#include <vector>

/** The response curves of the graph's filter elements, as the processor computes them:
    0 peaking equaliser, 1 high shelf, 2 low shelf, 3 first-order all-pass, 4 second-order
    all-pass, 5 high-pass, 6 low-pass, 7 graphic equaliser. Pure functions of the element's
    band values; no GUI type, so that they run headless. The equaliser elements work at a
    sample rate of 48000, the high-pass and low-pass sections at 96000. */
namespace KGraphFilterResponse
{
    constexpr int kPeakingEqualiser = 0;
    constexpr int kHighShelf = 1;
    constexpr int kLowShelf = 2;
    constexpr int kFirstOrderAllPass = 3;
    constexpr int kSecondOrderAllPass = 4;
    constexpr int kHighPass = 5;
    constexpr int kLowPass = 6;
    constexpr int kGraphicEqualiser = 7;

    /** The parameter kinds read. */
    constexpr int kGainKind = 0;
    constexpr int kFrequencyKind = 1;
    constexpr int kBandwidthKind = 2;
    constexpr int kSlopeKind = 3;
    constexpr int kAngleKind = 4;
    constexpr int kBypassKind = 5;
    constexpr int kFilterTypeKind = 6;

    /** Filter types of the high-pass and low-pass elements: 0 or less is off, 1 Butterworth,
        2 Linkwitz-Riley, 3 and any higher type Bessel. */
    constexpr int kButterworth = 1;
    constexpr int kLinkwitzRiley = 2;

    /** The highest angle of the first-order all-pass, in degrees, as its thumb sets it. */
    constexpr double kMaximumAllPassAngle = 179.9;

    /** One second-order section H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
    struct KSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** The count held within the element's band range (graphic equaliser 10 to 31, peaking
        equaliser 1 to 8, the others 1; the FIR elements' length codes 1 to 10). */
    int KgetBandCount (int element, int count) noexcept;

    /** Nominal centre of a graphic-equaliser band: from the ISO table for 10, 15 and 31 bands,
        20 Hz for any other count. */
    double KgetGraphicEqualiserFrequency (int bandCount, int band) noexcept;

    /** Bandwidth of every graphic-equaliser band: 1.0 octave for 10 bands, 0.66 for 15, 0.33
        otherwise. */
    double KgetGraphicEqualiserBandwidth (int bandCount) noexcept;

    /** The first-order all-pass's corner: f / tan(angle / 2), the angle (degrees) held within 0
        to 179.9 and the result within 20 Hz to 20 kHz; an angle of 0 gives 20 kHz. */
    double KgetAllPassCorner (double frequency, double angleDegrees) noexcept;

    /** Coefficients of one band of elements 0-4 and 7, divided by a0. */
    KSection KdesignBand (int element, double gain, double frequency, double bandwidth) noexcept;

    /** Moves a prototype section (-a2, -a1, b2, b1), designed at a quarter of the sample rate,
        to the cutoff `frequency` (mirrored for a high-pass); writes the result in the same
        layout and answers the section's gain factor. A first-order section uses only its b1
        and writes (0, alpha, 0, numerator coefficient). */
    double KtransformPrototypeSection (const KGraphResponseTables::KPrototypeSection& prototype, bool highPass,
                                       bool firstOrder, double frequency,
                                       KGraphResponseTables::KPrototypeSection& out) noexcept;

    /** The cascade of the high-pass (or low-pass) element: none for a type of 0 or less, else
        Butterworth, Linkwitz-Riley or Bessel of the slope (held within 0 to 7). */
    std::vector<KSection> KdesignSections (bool highPass, int filterType, int slope, double frequency);

    /** Adds the response of one filter element (0 to 7) at each frequency to the curve (dB and
        radians, which add like the product of the responses). The curve has one value per
        frequency. Each band or section adds its gain and the negative of its phase. */
    void KaddElementResponse (int element, int count, const KGraphElementValues& values,
                              const std::vector<double>& frequencies, KGraphCurve& curve);
}
