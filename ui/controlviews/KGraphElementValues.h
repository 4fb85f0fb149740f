#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The band values one element of a graph control is drawn from: for each parameter kind
    (0 gain, 1 frequency, 2 bandwidth, 3 slope, 4 angle, 5 bypass, 6 filter type, 7-11 the
    FIR kinds) and band, the display value (in the parameter's unit: dB, Hz, octaves,
    degrees) and the integer device value, and the custom FIR's coefficient block. A plain
    record, so that the curves can be computed without a control or a window. */
struct KGraphElementValues
{
    static constexpr int kNumKinds = 12;
    static constexpr int kMaxBands = 32;

    /** The display value of (kind, band); 0 outside the tables. */
    double KgetDisplayValue (int kind, int band) const noexcept;

    /** The integer device value of (kind, band); 0 outside the tables. */
    juce::int32 KgetIntegerValue (int kind, int band) const noexcept;

    /** Nothing outside the tables. */
    void KsetDisplayValue (int kind, int band, double value) noexcept;
    void KsetIntegerValue (int kind, int band, juce::int32 value) noexcept;

    /** The custom FIR's coefficients: big-endian IEEE single-precision values, 4 bytes each. */
    juce::MemoryBlock customCoefficients;

private:
    std::array<std::array<double, kMaxBands>, kNumKinds> displayValues {};
    std::array<std::array<juce::int32, kMaxBands>, kNumKinds> integerValues {};
};

/** The response of one element, or the sum of several, at a list of frequencies: magnitude in
    dB and phase in radians, one value per frequency. */
struct KGraphCurve
{
    std::vector<double> magnitude;
    std::vector<double> phase;

    /** Both lists set to `points` zeros. */
    void KresetToZero (size_t points);
};
