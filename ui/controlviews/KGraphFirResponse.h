#pragma once

#include "ui/controlviews/KGraphElementValues.h"

#include <vector>

/** The response curves of the graph's two FIR elements: 8, a filter that is designed here
    from a high-pass and a low-pass setting (windowed sinc, Kaiser window of beta 12.265), and
    9, a block of custom coefficients. Both are evaluated as the discrete-time Fourier
    transform of their taps at a sample rate of 48000. No GUI type, so that it runs headless.
    The coefficient store is the object's own: one calculator per thread. */
class KGraphFirResponse
{
public:
    static constexpr int kDesignedFir = 8;
    static constexpr int kCustomFir = 9;

    /** Taps the store holds: the longest custom filter (4096) and a few more. */
    static constexpr int kStoreSize = 4102;

    static constexpr float kKaiserBeta = 12.265f;

    /** Design types: the high-pass switch adds 1, the low-pass switch 2. */
    static constexpr int kNoDesign = 0;
    static constexpr int kHighPassDesign = 1;
    static constexpr int kLowPassDesign = 2;
    static constexpr int kBandPassDesign = 3;

    /** What the designed filter is made from. */
    struct KFirSettings
    {
        int type = kNoDesign;
        int length = 0;
        float highPassFrequency = 0.0f;
        float lowPassFrequency = 0.0f;
    };

    KGraphFirResponse();

    /** The filter length of an FIR element for its length code (held within 1 to 10): the
        designed filter's table length, the custom filter's one tap more. */
    static int KgetLength (int element, int code) noexcept;

    /** The modified Bessel function I0, by the polynomial approximations of Abramowitz and
        Stegun (9.8.1 below 3.75, 9.8.2 above), in single precision. */
    static float KbesselI0 (float x) noexcept;

    /** The settings with the frequencies the design really uses: a filter of this length
        cannot go below its lowest usable frequency (high-pass) or a little above it
        (low-pass), so lower settings are raised to those. */
    static KFirSettings KholdDesignFrequencies (const KFirSettings& settings) noexcept;

    /** Fills taps 0 to length / 2 of the store with the first half of a Kaiser window. */
    void KcomputeKaiserWindow (int length) noexcept;

    /** Fills taps 0 to length - 1 of the store with the designed filter (linear phase; a unit
        impulse for no design, zeros for a band-pass whose low-pass is not above its high-pass).
        A length outside the store is held to it. */
    void KdesignFIR (const KFirSettings& settings) noexcept;

    /** Clears the store, then copies the block's big-endian single-precision values into it
        from tap 0, as many as it holds; a trailing part of a value is ignored. */
    void KloadCustomCoefficients (const juce::MemoryBlock& block) noexcept;

    /** The taps of the last design or load. */
    const std::vector<float>& KgetCoefficients() const noexcept { return store; }

    /** Designs or loads the element's taps (8 from kinds 7-10 of band 0, 9 from the custom
        block) and adds its response at each frequency to the curve: 10 log10 of the power, or
        -80 dB where it is exactly 0, and the phase arg H. Nothing for another element. */
    void KaddElementResponse (int element, int code, const KGraphElementValues& values,
                              const std::vector<double>& frequencies, KGraphCurve& curve);

private:
    std::vector<float> store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGraphFirResponse)
};
