#include "ui/controlviews/KGraphFirResponse.h"

#include "ui/controlviews/KGraphResponseTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    constexpr float firSampleRate = 48000.0f;
    constexpr float firPi = 3.1415927f;
    constexpr double firTwoPi = 6.2831854820251465;
    constexpr double firSilence = -80.0;
    constexpr int firLowestCode = 1;
    constexpr int firHighestCode = 10;

    // The kinds of band 0 that the designed filter is made from.
    constexpr int firHighPassSwitchKind = 7;
    constexpr int firLowPassSwitchKind = 8;
    constexpr int firHighPassFrequencyKind = 9;
    constexpr int firLowPassFrequencyKind = 10;

    // The lowest usable frequency is looked up by length / 50 - 1; the low-pass may go a
    // little above it, by (index x 0.5 / 80 + 0.5) of it.
    constexpr int firLengthsPerMinimum = 50;
    constexpr float firLowPassSpread = 80.0f;

    // Exact sines and cosines are taken every this many taps; in between the angle turns by
    // rotations, in four lanes of every fourth tap so that they run side by side. The sum stays
    // within rounding of the exact one (far below the single precision of the result) at a
    // fraction of the cost.
    constexpr int firExactAngleEvery = 256;
    constexpr int firLanes = 4;

    // The frequencies of the list are truncated to whole hertz; anything beyond this is no
    // frequency of the plot.
    constexpr double firHighestPointFrequency = 1.0e6;

    // Abramowitz and Stegun 9.8.1 (powers of (x / 3.75)^2) and 9.8.2 (powers of 3.75 / x).
    constexpr float firBesselSmall[] = { 1.0f, 3.5156229f, 3.0899424f, 1.2067492f, 0.2659732f, 0.0360768f, 0.0045813f };
    constexpr float firBesselLarge[] = { 0.39894228f, 0.01328592f, 0.00225319f, -0.00157565f, 0.00916281f,
                                         -0.02057706f, 0.02635537f, -0.01647633f, 0.00392377f };
    constexpr float firBesselLimit = 3.75f;

    template <size_t count>
    float firPolynomial (const float (&coefficients)[count], float y) noexcept
    {
        auto sum = coefficients[count - 1];
        for (size_t k = count - 1; k > 0; --k)
            sum = sum * y + coefficients[k - 1];
        return sum;
    }

    /** A display value as the single-precision number the design takes (held within its range). */
    float firToFloat (double value) noexcept
    {
        constexpr auto largest = (double) std::numeric_limits<float>::max();
        return (float) (value > largest ? largest : (value < -largest ? -largest : value));
    }

    /** A point's frequency truncated to whole hertz; no frequency (or none of the plot) is 0. */
    int firWholeHertz (double frequency) noexcept
    {
        return frequency > 0.0 ? (int) std::min (frequency, firHighestPointFrequency) : 0;
    }

    /** re = sum of h[k] cos(k step), im = sum of h[k] sin(k step), k = 0 to n - 1, the angle
        built up by adding the step. */
    void firTransformAt (const float* h, int n, double step, double& re, double& im) noexcept
    {
        const auto stepCos = std::cos (step), stepSin = std::sin (step);
        const auto laneCos = std::cos (firLanes * step), laneSin = std::sin (firLanes * step);

        double laneRe[firLanes] {}, laneIm[firLanes] {};
        double angle = 0.0;
        for (int start = 0; start < n; start += firExactAngleEvery)
        {
            // The lanes start at taps start, start + 1, ... of this block.
            double c[firLanes], s[firLanes];
            c[0] = std::cos (angle);
            s[0] = std::sin (angle);
            for (int j = 1; j < firLanes; ++j)
            {
                c[j] = c[j - 1] * stepCos - s[j - 1] * stepSin;
                s[j] = s[j - 1] * stepCos + c[j - 1] * stepSin;
            }

            const auto end = std::min (start + firExactAngleEvery, n);
            auto k = start;
            for (; k + firLanes <= end; k += firLanes)
            {
                for (int j = 0; j < firLanes; ++j)
                {
                    const auto tap = (double) h[k + j];
                    laneRe[j] += tap * c[j];
                    laneIm[j] += tap * s[j];
                    const auto turned = c[j] * laneCos - s[j] * laneSin;
                    s[j] = s[j] * laneCos + c[j] * laneSin;
                    c[j] = turned;
                }
            }
            for (int j = 0; k < end; ++k, ++j)
            {
                laneRe[j] += (double) h[k] * c[j];
                laneIm[j] += (double) h[k] * s[j];
            }

            for (int t = start; t < end; ++t)
                angle += step;
        }

        re = 0.0;
        im = 0.0;
        for (int j = 0; j < firLanes; ++j)
        {
            re += laneRe[j];
            im += laneIm[j];
        }
    }

    int firHeldLength (int length) noexcept
    {
        return std::clamp (length, 1, KGraphFirResponse::kStoreSize);
    }
}

KGraphFirResponse::KGraphFirResponse()
    : store ((size_t) kStoreSize, 0.0f)
{
}

int KGraphFirResponse::KgetLength (int element, int code) noexcept
{
    const auto length = KGraphResponseTables::KheldEntry (KGraphResponseTables::KgetFirLengths(),
                                                          std::clamp (code, firLowestCode, firHighestCode) - 1);
    return element == kCustomFir ? length + 1 : length;
}

float KGraphFirResponse::KbesselI0 (float x) noexcept
{
    const auto ax = std::fabs (x);
    if (ax < firBesselLimit)
    {
        const auto t = x / firBesselLimit;
        return firPolynomial (firBesselSmall, t * t);
    }

    return std::exp (ax) / std::sqrt (ax) * firPolynomial (firBesselLarge, firBesselLimit / ax);
}

KGraphFirResponse::KFirSettings KGraphFirResponse::KholdDesignFrequencies (const KFirSettings& settings) noexcept
{
    auto held = settings;
    const auto index = settings.length / firLengthsPerMinimum - 1;
    const auto lowest = (float) KGraphResponseTables::KheldEntry (KGraphResponseTables::KgetMinimumFrequencies(), index);
    const auto lowestLowPass = (float) (int) (((float) index * 0.5f / firLowPassSpread + 0.5f) * lowest);

    if (! (held.highPassFrequency > lowest))
        held.highPassFrequency = lowest;
    if (! (held.lowPassFrequency > lowestLowPass))
        held.lowPassFrequency = lowestLowPass;
    return held;
}

void KGraphFirResponse::KcomputeKaiserWindow (int length) noexcept
{
    const auto n = firHeldLength (length);
    const auto centre = n / 2;
    const auto i0Beta = KbesselI0 (kKaiserBeta);

    store[0] = 1.0f / i0Beta;
    for (int k = 1; k < centre; ++k)
    {
        const auto x = ((float) k - (float) (n - 1) * 0.5f) * 2.0f / (float) (n - 1);
        const auto root = (float) std::sqrt (1.0 - (double) x * (double) x);
        store[(size_t) k] = KbesselI0 (kKaiserBeta * root) / i0Beta;
    }
    store[(size_t) centre] = 1.0f;
}

void KGraphFirResponse::KdesignFIR (const KFirSettings& settings) noexcept
{
    const auto held = KholdDesignFrequencies (settings);
    const auto n = firHeldLength (held.length);
    const auto centre = n / 2;
    auto* h = store.data();

    if (held.type == kNoDesign)
    {
        std::fill (h, h + n, 0.0f);
        h[0] = 1.0f;
        return;
    }

    const auto f1 = held.highPassFrequency;
    const auto f2 = held.lowPassFrequency;
    if (held.type == kBandPassDesign && ! (f2 > f1))
    {
        std::fill (h, h + n, 0.0f);
        return;
    }

    // The window and the taps share the store: tap k replaces window value k, and its mirror
    // lies past the window's half.
    KcomputeKaiserWindow (n);
    const auto middle = (float) (n - 1) * 0.5f;
    auto angle = [middle] (int k) { return ((float) k - middle) * firPi; };

    switch (held.type)
    {
        case kHighPassDesign:
        {
            const auto c = 2.0f * f1 / firSampleRate;
            for (int k = 0; k < centre; ++k)
            {
                const auto t = angle (k);
                h[k] = -std::sin (t * c) / t * h[k];
            }
            h[centre] = (1.0f - c) * h[centre];
            break;
        }
        case kLowPassDesign:
        {
            const auto c = 2.0f * f2 / firSampleRate;
            for (int k = 0; k < centre; ++k)
            {
                const auto t = angle (k);
                h[k] = std::sin (t * c) / t * h[k];
            }
            h[centre] = c * h[centre];
            break;
        }
        default:
        {
            const auto width = (f2 - f1) / firSampleRate;
            const auto sum = (f2 + f1) / firSampleRate;
            h[0] = h[0] * width;
            for (int k = 1; k < centre; ++k)
            {
                const auto t = angle (k);
                h[k] = 2.0f * std::cos (t * sum) * std::sin (t * width) / t * h[k];
            }
            h[centre] = 2.0f * width * h[centre];
            break;
        }
    }

    for (int k = 0; k < centre; ++k)
        h[n - 1 - k] = h[k];
}

void KGraphFirResponse::KloadCustomCoefficients (const juce::MemoryBlock& block) noexcept
{
    std::fill (store.begin(), store.end(), 0.0f);

    const auto count = std::min (block.getSize() / sizeof (juce::uint32), store.size());
    const auto* bytes = static_cast<const char*> (block.getData());
    for (size_t k = 0; k < count; ++k)
    {
        const auto word = juce::ByteOrder::bigEndianInt (bytes + k * sizeof (juce::uint32));
        std::memcpy (&store[k], &word, sizeof (float));
    }
}

void KGraphFirResponse::KaddElementResponse (int element, int code, const KGraphElementValues& values,
                                             const std::vector<double>& frequencies, KGraphCurve& curve)
{
    if ((element != kDesignedFir && element != kCustomFir)
        || curve.magnitude.size() != frequencies.size() || curve.phase.size() != frequencies.size())
        return;

    const auto n = KgetLength (element, code);
    if (element == kDesignedFir)
    {
        KFirSettings settings;
        settings.type = (values.KgetIntegerValue (firHighPassSwitchKind, 0) != 0 ? kHighPassDesign : 0)
                      + (values.KgetIntegerValue (firLowPassSwitchKind, 0) != 0 ? kLowPassDesign : 0);
        settings.length = n;
        settings.highPassFrequency = firToFloat (values.KgetDisplayValue (firHighPassFrequencyKind, 0));
        settings.lowPassFrequency = firToFloat (values.KgetDisplayValue (firLowPassFrequencyKind, 0));
        KdesignFIR (settings);
    }
    else
    {
        KloadCustomCoefficients (values.customCoefficients);
    }

    const auto* h = store.data();
    for (size_t p = 0; p < frequencies.size(); ++p)
    {
        const auto step = (double) firWholeHertz (frequencies[p]) * firTwoPi / (double) firSampleRate;
        double re = 0.0, im = 0.0;
        firTransformAt (h, n, step, re, im);

        const auto power = re * re + im * im;
        curve.magnitude[p] += (double) (float) (power == 0.0 ? firSilence : 10.0 * std::log10 (power));
        curve.phase[p] += (double) (float) std::atan2 (-im, re);
    }
}
