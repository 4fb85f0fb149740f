/*
 * Computes the magnitude and phase a filter element adds to a response curve. KaddElementResponse
 * reads and clamps the stored band values, turns them into sections through KdesignBand, or
 * through KdesignSections for the high-pass and low-pass, and evaluates those sections at the
 * listed frequencies. Results are added to what the curve already holds, so it must be sized and
 * zeroed beforehand and can then sum several elements. Each design assumes a sample rate, so its
 * sections must be evaluated with the matching angle factor.
 */
#include "ui/controlviews/KGraphFilterResponse.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    // The processor's constants, used exactly as it stores them (shortened pi expressions).
    constexpr double filterTwoPiOver48k = 0.0001309;
    constexpr double filterPiOver48k = 6.545e-05;
    constexpr double filterPiOver96k = 3.273e-05;
    constexpr double filterQuarterPi = 0.7854;
    constexpr double filterHalfPi = 1.5708;
    constexpr double filterPi = 3.1415998935699463;
    constexpr double filterDegreesPerTurn = 360.0;
    constexpr double filterLowestFrequency = 20.0;
    constexpr double filterHighestFrequency = 20000.0;
    constexpr double filterSampleRate = 48000.0;
    constexpr double filterAllPassRadiusFrequency = 19200.0;
    constexpr double filterAllPassRadiusOffset = 0.001;
    constexpr double filterAllPassRadiusSlope = 1.86;
    constexpr double filterLargestRadius = 0.999999;
    constexpr double filterNarrowestBandwidth = 0.009999999776482582;
    constexpr double filterWidestBandwidth = 4.0;

    constexpr int filterHighestSlope = KGraphResponseTables::kNumPrototypeRows - 1;

    // Band ranges of the ten elements (the FIR elements' ranges are their length codes).
    constexpr int filterMinimumBands[] = { 1, 1, 1, 1, 1, 1, 1, 10, 1, 1 };
    constexpr int filterMaximumBands[] = { 8, 1, 1, 1, 1, 1, 1, 31, 10, 10 };

    // Graphic-equaliser layouts: ISO index of band b is first + step x b.
    struct GraphicLayout
    {
        int bands;
        int first;
        int step;
        double bandwidth;
    };
    constexpr GraphicLayout filterGraphicLayouts[] = { { 10, 2, 3, 1.0 }, { 15, 1, 2, 0.66 }, { 31, 0, 1, 0.33 } };
    constexpr double filterOtherGraphicBandwidth = 0.33;

    double filterHeld (double value, double lowest, double highest) noexcept
    {
        return value < lowest ? lowest : (value > highest ? highest : value);
    }

    /** The trigonometry of one point, shared by every band of the element. */
    struct PointAngles
    {
        explicit PointAngles (double angle) noexcept
            : c (std::cos (angle)), s (std::sin (angle)), c2 (c * c - s * s), s2 (2.0 * c * s)
        {
        }

        // Members initialise in declaration order, so c and s must stay ahead of c2 and s2, which
        // are computed from them by the double-angle formulas.
        double c, s, c2, s2;
    };

    /** Adds the section's gain (dB) and the negative of its phase at the point. */
    void filterAddSection (const KGraphFilterResponse::KSection& k, const PointAngles& p, double& magnitude, double& phase) noexcept
    {
        // Numerator and denominator are both multiplied by z squared, which cancels in the ratio,
        // and taken as complex conjugates, hence the minus signs; the magnitude is unaffected and
        // the phase comes out negated. The denominator's leading coefficient is taken as 1. Each
        // section's phase lies within plus or minus pi, but the sum is not wrapped.
        const auto nre = k.b0 * p.c2 + k.b1 * p.c + k.b2;
        const auto nim = -(k.b0 * p.s2 + k.b1 * p.s);
        const auto dre = p.c2 + k.a1 * p.c + k.a2;
        const auto dim = -(p.s2 + k.a1 * p.s);
        magnitude += 20.0 * std::log10 (std::sqrt ((nre * nre + nim * nim) / (dre * dre + dim * dim)));
        phase += std::atan2 (dre * nim - dim * nre, dim * nim + dre * nre);
    }

    void filterAddSections (const std::vector<KGraphFilterResponse::KSection>& sections, double angleFactor,
                            const std::vector<double>& frequencies, KGraphCurve& curve)
    {
        if (sections.empty())
            return;

        for (size_t p = 0; p < frequencies.size(); ++p)
        {
            const PointAngles angles (frequencies[p] * angleFactor);
            for (const auto& section : sections)
                filterAddSection (section, angles, curve.magnitude[p], curve.phase[p]);
        }
    }

    /** Appends the records of one prototype row at the slope: an even slope a first-order
        section from section 0 and slope / 2 second-order ones from section 1, an odd slope
        (slope + 1) / 2 second-order ones from section 0. The row's gain goes to the first
        record only. */
    void filterAppendCascade (const KGraphResponseTables::KPrototypeRow& row, int slope, bool highPass,
                              double frequency, std::vector<KGraphFilterResponse::KSection>& records)
    {
        auto carried = row.gain;
        KGraphResponseTables::KPrototypeSection moved {};

        // Slopes count from 0, so the order built is slope + 1: slope 4 gives one first-order
        // record and two second-order ones, fifth order in all, and slope 3 gives two second-order
        // ones, fourth order.
        const auto odd = (slope & 1) != 0;
        if (! odd)
        {
            // The transform fills moved with minus a2, minus a1, b2 and b1, the last two relative
            // to a b0 of 1. That is why the a values are negated and the b values multiplied by
            // the record's b0, which must be set first.
            const auto factor = KGraphFilterResponse::KtransformPrototypeSection (row.sections[0], highPass, true, frequency, moved);
            KGraphFilterResponse::KSection record;
            record.b0 = factor * carried;
            record.b1 = moved[3] * record.b0;
            record.b2 = 0.0;
            record.a1 = -moved[1];
            record.a2 = -0.0;
            records.push_back (record);
            carried = 1.0;
        }

        const auto first = odd ? 0 : 1;
        const auto count = odd ? (slope + 1) / 2 : slope / 2;
        for (int k = first; k < first + count; ++k)
        {
            const auto factor = KGraphFilterResponse::KtransformPrototypeSection (row.sections[(size_t) k], highPass, false, frequency, moved);
            KGraphFilterResponse::KSection record;
            record.b0 = factor * carried;
            record.b1 = moved[3] * record.b0;
            record.b2 = moved[2] * record.b0;
            record.a1 = -moved[1];
            record.a2 = -moved[0];
            records.push_back (record);
            carried = 1.0;
        }
    }
}

// An unknown element gets no bands, so a loop over the result does nothing. Otherwise the count is
// pulled into the element's range: 12 becomes 8 for element 0, and 5 becomes 10 for element 7.
int KGraphFilterResponse::KgetBandCount (int element, int count) noexcept
{
    if (! juce::isPositiveAndBelow (element, (int) std::size (filterMinimumBands)))
        return 0;

    const auto lowest = filterMinimumBands[element];
    const auto highest = filterMaximumBands[element];
    return count > highest ? highest : (count < lowest ? lowest : count);
}

double KGraphFilterResponse::KgetGraphicEqualiserFrequency (int bandCount, int band) noexcept
{
    const auto& iso = KGraphResponseTables::KgetIsoFrequencies();
    for (const auto& layout : filterGraphicLayouts)
        if (layout.bands == bandCount)
            return KGraphResponseTables::KheldEntry (iso, layout.first + layout.step * band);

    return KGraphResponseTables::KheldEntry (iso, 0);
}

double KGraphFilterResponse::KgetGraphicEqualiserBandwidth (int bandCount) noexcept
{
    for (const auto& layout : filterGraphicLayouts)
        if (layout.bands == bandCount)
            return layout.bandwidth;

    return filterOtherGraphicBandwidth;
}

double KGraphFilterResponse::KgetAllPassCorner (double frequency, double angleDegrees) noexcept
{
    // The angle is in degrees as the thumb sets it; 0 (and anything below) has no finite
    // corner and is held at the top of the range, as the processor does.
    const auto angle = filterHeld (angleDegrees, 0.0, kMaximumAllPassAngle);
    // Dividing by 360 rather than 180 takes the tangent of half the angle, because a first-order
    // all-pass turns the phase by twice the arctangent of frequency over corner. 1000 Hz at 90
    // degrees keeps its corner at 1000 Hz; at 60 degrees the tangent is 0.577 and the corner about
    // 1732 Hz.
    const auto tangent = std::tan (angle * filterPi / filterDegreesPerTurn);
    if (! (tangent > 0.0))
        return filterHighestFrequency;

    return filterHeld (frequency / tangent, filterLowestFrequency, filterHighestFrequency);
}

KGraphFilterResponse::KSection KGraphFilterResponse::KdesignBand (int element, double gain, double frequency, double bandwidth) noexcept
{
    const auto f = frequency;
    // The square root of the linear gain, so that a * a is the full gain: 6 dB gives a = 1.41 and
    // a * a close to 2.
    const auto a = std::pow (10.0, gain / 40.0);
    const auto w0 = f * filterTwoPiOver48k;
    const auto sinW0 = std::sin (w0);
    const auto cosW0 = std::cos (w0);
    const auto q = std::pow (2.0, bandwidth / 2.0) / (std::pow (2.0, bandwidth) - 1.0);
    const auto x = std::sqrt (a) / q * sinW0;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
    switch (element)
    {
        case kPeakingEqualiser:
        case kGraphicEqualiser:
        {
            // The bilinear peaking equaliser in its boost and cut forms.
            const auto v = a * a;
            const auto k = std::tan (f * filterPiOver48k);
            const auto k2 = k * k;
            b1 = 2.0 * (k2 - 1.0);
            a1 = 2.0 * (k2 - 1.0);
            // A cut divides by the gain in the denominator instead of scaling the numerator, which
            // makes it the exact inverse of a boost of the same size: +6 dB and -6 dB mirror each
            // other. At 0 dB numerator and denominator coincide and the band is flat.
            if (v >= 1.0)
            {
                b0 = 1.0 + v * k / q + k2;
                b2 = 1.0 - v * k / q + k2;
                a2 = 1.0 - k / q + k2;
                a0 = 1.0 + k / q + k2;
            }
            else
            {
                b0 = 1.0 + k / q + k2;
                b2 = 1.0 - k / q + k2;
                a2 = 1.0 - k / (v * q) + k2;
                a0 = 1.0 + k / (v * q) + k2;
            }
            break;
        }
        case kHighShelf:
            b0 = a * ((a + 1.0) + (a - 1.0) * cosW0 + x);
            b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW0);
            b2 = a * ((a + 1.0) + (a - 1.0) * cosW0 - x);
            a0 = (a + 1.0) - (a - 1.0) * cosW0 + x;
            a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW0);
            a2 = (a + 1.0) - (a - 1.0) * cosW0 - x;
            break;
        // The high-shelf formulas with the sign of cosW0 reversed and b1 and a1 negated, which
        // moves the gain of a * a from the top of the spectrum to 0 Hz.
        case kLowShelf:
            b0 = a * ((a + 1.0) - (a - 1.0) * cosW0 + x);
            b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW0);
            b2 = a * ((a + 1.0) - (a - 1.0) * cosW0 - x);
            a0 = (a + 1.0) + (a - 1.0) * cosW0 + x;
            a1 = -2.0 * ((a - 1.0) + (a + 1.0) * cosW0);
            a2 = (a + 1.0) + (a - 1.0) * cosW0 - x;
            break;
        case kFirstOrderAllPass:
        {
            // Reduces to c = (1 - t) / (1 + t) with t = tan (w0 / 2), which puts the quarter-turn
            // of phase at w0; 1000 Hz gives about 0.877. The numerator is the denominator
            // reversed, so the magnitude stays at 0 dB.
            const auto c = cosW0 - sinW0 / std::tan ((w0 + filterHalfPi) * 0.5);
            b0 = -c;
            b1 = 1.0;
            b2 = 0.0;
            a1 = -c;
            a2 = 0.0;
            break;
        }
        case kSecondOrderAllPass:
        {
            const auto spread = f / filterAllPassRadiusFrequency + filterAllPassRadiusOffset;
            // The pole radius grows with q, moving the poles towards the unit circle. At 1000 Hz
            // with q = 1.414, spread is 0.0531 and r about 0.955. At the narrowest bandwidth q is
            // about 144 and r0 exceeds 1, so the cap is what keeps the poles inside the circle.
            const auto r0 = (1.0 - spread) + spread * std::log10 (q + 0.5) / filterAllPassRadiusSlope;
            const auto r = std::min (filterLargestRadius, std::max (1.0 - spread, r0));
            b0 = r * r;
            b1 = -2.0 * r * cosW0;
            b2 = 1.0;
            a1 = -2.0 * r * cosW0;
            a2 = r * r;
            break;
        }
        default:
            break;
    }

    KSection section;
    section.b0 = b0 / a0;
    section.b1 = b1 / a0;
    section.b2 = b2 / a0;
    section.a1 = a1 / a0;
    section.a2 = a2 / a0;
    return section;
}

double KGraphFilterResponse::KtransformPrototypeSection (const KGraphResponseTables::KPrototypeSection& prototype, bool highPass,
                                                         bool firstOrder, double frequency,
                                                         KGraphResponseTables::KPrototypeSection& out) noexcept
{
    // The low-pass to low-pass all-pass substitution from the quarter-rate prototype; the
    // high-pass is the low-pass at the mirrored frequency with z^-1 -> -z^-1.
    const auto x = highPass ? (filterSampleRate - frequency) * filterPiOver96k : frequency * filterPiOver96k;
    // Here x is half the corner angle at a 96 kHz rate: a low-pass at 1000 Hz gives x = 0.0327 and
    // alpha of about 0.937. The high-pass measures its frequency down from 48000, half that rate,
    // and sign then flips the odd coefficients.
    const auto alpha = std::sin (filterQuarterPi - x) / std::sin (x + filterQuarterPi);
    const auto sign = highPass ? -1.0 : 1.0;

    const auto p0 = prototype[0], p1 = prototype[1], p2 = prototype[2], p3 = prototype[3];
    if (firstOrder)
    {
        // Only p3 is read: the prototype's pole is taken to lie at zero, so the moved denominator
        // is 1 - alpha z^-1 alone. For a low-pass with p3 = 1 and alpha = 0.937, factor is 0.063
        // and b1 equals b0.
        const auto factor = 1.0 - p3 * alpha;
        out = { 0.0, sign * alpha, 0.0, sign * (p3 - alpha) / factor };
        return factor;
    }

    const auto alpha2 = alpha * alpha;
    // These are the constant terms after the substitution; dividing by them brings both
    // polynomials back to a leading 1, and their ratio is the gain the caller must put into b0.
    const auto d = 1.0 + p1 * alpha - p0 * alpha2;
    const auto n0 = 1.0 - p3 * alpha + p2 * alpha2;
    const auto b1 = (p3 * (1.0 + alpha2) - 2.0 * alpha * (1.0 + p2)) / n0;
    const auto b2 = (alpha2 - p3 * alpha + p2) / n0;
    const auto minusA1 = (p1 * (1.0 + alpha2) + 2.0 * alpha * (1.0 - p0)) / d;
    const auto minusA2 = (p0 - alpha2 - p1 * alpha) / d;
    out = { minusA2, sign * minusA1, b2, sign * b1 };
    return n0 / d;
}

std::vector<KGraphFilterResponse::KSection> KGraphFilterResponse::KdesignSections (bool highPass, int filterType, int slope,
                                                                                   double frequency)
{
    std::vector<KSection> records;
    if (filterType <= 0)
        return records;

    // A slope past the tables is held to their last row rather than read beyond it.
    const auto s = slope < 0 ? 0 : (slope > filterHighestSlope ? filterHighestSlope : slope);
    // Halving the slope index halves the order: slope 7 becomes 3, two fourth-order cascades
    // making an eighth-order filter. Slope 6 also becomes 3, so it gives the same filter as slope
    // 7.
    if (filterType == kLinkwitzRiley)
    {
        // Two Butterworth halves of half the order in a row, each with its own gain.
        const auto half = s >> 1;
        const auto& row = KGraphResponseTables::KgetButterworthRow (half);
        filterAppendCascade (row, half, highPass, frequency, records);
        filterAppendCascade (row, half, highPass, frequency, records);
        return records;
    }

    const auto& row = filterType == kButterworth ? KGraphResponseTables::KgetButterworthRow (s)
                                                 : KGraphResponseTables::KgetBesselRow (s);
    filterAppendCascade (row, s, highPass, frequency, records);
    return records;
}

void KGraphFilterResponse::KaddElementResponse (int element, int count, const KGraphElementValues& values,
                                                const std::vector<double>& frequencies, KGraphCurve& curve)
{
    if (! juce::isPositiveAndNotGreaterThan (element, (int) kGraphicEqualiser)
        || curve.magnitude.size() != frequencies.size() || curve.phase.size() != frequencies.size())
        return;

    if (element == kHighPass || element == kLowPass)
    {
        const auto type = values.KgetIntegerValue (kFilterTypeKind, 0);
        if (values.KgetIntegerValue (kBypassKind, 0) == 1 || type <= 0)
            return;

        const auto f = filterHeld (values.KgetDisplayValue (kFrequencyKind, 0), filterLowestFrequency, filterHighestFrequency);
        const auto sections = KdesignSections (element == kHighPass, type, values.KgetIntegerValue (kSlopeKind, 0), f);
        // The cascades are designed at a 96 kHz rate, so their angle per hertz is pi over 48000,
        // half the factor used for the band sections below.
        filterAddSections (sections, filterPiOver48k, frequencies, curve);
        return;
    }

    const auto bands = KgetBandCount (element, count);
    const auto readsGain = element == kPeakingEqualiser || element == kHighShelf || element == kLowShelf
                        || element == kGraphicEqualiser;
    const auto readsBandwidth = element == kPeakingEqualiser || element == kHighShelf || element == kLowShelf
                             || element == kSecondOrderAllPass;

    std::vector<KSection> sections;
    sections.reserve ((size_t) bands);
    for (int b = 0; b < bands; ++b)
    {
        if (values.KgetIntegerValue (kBypassKind, b) == 1)
            continue;

        const auto gain = readsGain ? values.KgetDisplayValue (kGainKind, b) : 0.0;
        auto f = values.KgetDisplayValue (kFrequencyKind, b);
        auto bw = readsBandwidth ? values.KgetDisplayValue (kBandwidthKind, b) : 0.0;
        if (element == kGraphicEqualiser)
        {
            f = KgetGraphicEqualiserFrequency (bands, b);
            bw = KgetGraphicEqualiserBandwidth (bands);
        }
        // The limits protect KdesignBand: the peaking tangent has its pole near 24000 Hz, and a
        // bandwidth of 0 would make q divide by zero.
        f = filterHeld (f, filterLowestFrequency, filterHighestFrequency);
        bw = filterHeld (bw, filterNarrowestBandwidth, filterWidestBandwidth);
        // The stored frequency is the point where the set angle is reached, while KdesignBand
        // expects the quarter-turn corner, so it is converted after the clamp.
        if (element == kFirstOrderAllPass)
            f = KgetAllPassCorner (f, values.KgetDisplayValue (kAngleKind, b));

        sections.push_back (KdesignBand (element, gain, f, bw));
    }

    filterAddSections (sections, filterTwoPiOver48k, frequencies, curve);
}
