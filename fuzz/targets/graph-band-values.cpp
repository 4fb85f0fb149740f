// The band values a graph's curves are drawn from, as a device or a file may leave them: any
// element, band count, slope, filter type, angle and frequency, and a custom FIR block of any
// length and content. No read may leave the tables or the block, and every curve keeps one
// value per frequency.

#include "ui/controlviews/KGraphFilterResponse.h"
#include "ui/controlviews/KGraphFirResponse.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    void graphBandValuesFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    // The bands whose values the input sets; the rest stay 0.
    constexpr int graphBandValuesFuzzBands = 4;
    constexpr size_t graphBandValuesFuzzLargestBlock = 20000;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const auto element = (int) (data[0] % 10);
    const auto count = (int) (int8_t) data[1];
    size_t position = 2;

    KGraphElementValues values;
    for (int band = 0; band < graphBandValuesFuzzBands; ++band)
    {
        for (int kind = 0; kind < KGraphElementValues::kNumKinds; ++kind)
        {
            if (position + sizeof (double) + sizeof (int32_t) > size)
                break;
            double display;
            int32_t integer;
            std::memcpy (&display, data + position, sizeof (display));
            std::memcpy (&integer, data + position + sizeof (display), sizeof (integer));
            position += sizeof (display) + sizeof (integer);
            values.KsetDisplayValue (kind, band, display);
            values.KsetIntegerValue (kind, band, integer);
        }
    }
    const auto rest = std::min (size - position, graphBandValuesFuzzLargestBlock);
    if (rest > 0)
        values.customCoefficients = juce::MemoryBlock (data + position, rest);

    std::vector<double> frequencies { 0.0, -5.0, 20.0, 1000.0, 19999.0, 24000.0, 1.0e12,
                                      std::numeric_limits<double>::quiet_NaN() };

    KGraphCurve curve;
    curve.KresetToZero (frequencies.size());
    static KGraphFirResponse fir;
    if (element >= KGraphFirResponse::kDesignedFir)
        fir.KaddElementResponse (element, count, values, frequencies, curve);
    else
        KGraphFilterResponse::KaddElementResponse (element, count, values, frequencies, curve);

    graphBandValuesFuzzExpect (curve.magnitude.size() == frequencies.size());
    graphBandValuesFuzzExpect (curve.phase.size() == frequencies.size());

    if (element == KGraphFirResponse::kCustomFir)
    {
        // Taps past the block are 0.
        const auto& taps = fir.KgetCoefficients();
        graphBandValuesFuzzExpect (taps.size() == (size_t) KGraphFirResponse::kStoreSize);
        for (size_t k = rest / 4; k < taps.size(); ++k)
            graphBandValuesFuzzExpect (taps[k] == 0.0f);
    }
    return 0;
}
