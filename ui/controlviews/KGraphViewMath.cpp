/*
 * Converts between plot pixels and the values they stand for, and between the side knobs and the
 * bandwidth or angle they set. The functions keep no state; the caller passes the plot size and
 * gain range each time, and both directions of a conversion must get the same ones to agree.
 * Value-to-pixel functions include the plot's margin and are not held within the plot, while the
 * pixel-to-value functions take a distance from the plot's own edge and are held.
 */
#include "ui/controlviews/KGraphViewMath.h"

#include <cmath>

namespace KGraphViewMath
{
    namespace
    {
        const double lowestLog = std::log10 (kLowestFrequency);
        const double decades = std::log10 (kHighestFrequency) - std::log10 (kLowestFrequency);

        // The same number as KGraphResponseCalculator::kPhaseLimit, so a phase held at that limit
        // lands exactly on the plot's edge. The span is twice the top, which puts phase 0 at half
        // height.
        constexpr double phaseTop = 3.1415998935699463;
        constexpr double phaseSpan = 6.283199787139893;

        // single-precision values, as the band parameters store them
        constexpr double bandwidthLow = 0.009999999776482582;
        // Low end plus span is about 4, so knob values 0 to 1 cover 0.01 to 4 octaves.
        constexpr double bandwidthSpan = 3.990000009536743;
        constexpr double angleSpan = 179.9;

        constexpr int handleInner = 30;
        constexpr int handleTravel = 55;

        // Entry i belongs to item ID i + 1 and to text i below; values and texts must keep the
        // same order.
        const double maximumValues[kNumMaximumGainItems] = { 80.0, 70.0, 60.0, 50.0, 40.0, 30.0, 20.0, 10.0, 0.0 };
        const double minimumValues[kNumMinimumGainItems] = { -10.0, -20.0, -30.0, -40.0, -50.0, -60.0, -70.0, -80.0 };

        // Returns an item ID, not an index, hence best - 1 in the lookups. For the maximum list 74
        // gives item 2 (70 dB), and the tie at 75 stays on item 1 (80 dB). The comparison of
        // values on a tie keeps that result independent of the list's order.
        template <size_t N>
        int nearestItem (const double (&values)[N], double gain) noexcept
        {
            int best = 1;
            for (int i = 1; i < (int) N; ++i)
            {
                const double distance = std::abs (values[i] - gain);
                const double bestDistance = std::abs (values[best - 1] - gain);
                if (distance < bestDistance || (distance == bestDistance && values[i] > values[best - 1]))
                    best = i + 1;
            }
            return best;
        }
    }

    const char* const kMaximumGainTexts[kNumMaximumGainItems] = { "+80dB", "+70dB", "+60dB", "+50dB", "+40dB",
                                                                  "+30dB", "+20dB", "+10dB", "  0dB" };
    const char* const kMinimumGainTexts[kNumMinimumGainItems] = { "-10dB", "-20dB", "-30dB", "-40dB",
                                                                  "-50dB", "-60dB", "-70dB", "-80dB" };

    int KfrequencyToX (double frequency, int plotWidth) noexcept
    {
        // Written as a negated test so that NaN is caught along with zero and negative values,
        // which have no usable logarithm. For 300 Hz on a plot 600 wide the line below gives 1.176
        // * 600 / 3 + 30 = 265.
        if (! (frequency > 0.0))
            return kPlotLeft;
        return (int) ((std::log10 (frequency) - lowestLog) * plotWidth / decades + (double) kPlotLeft);
    }

    // The caller takes kPlotLeft off first. Halfway across, 300 of 600 pixels, gives 10^(1.301 +
    // 1.5) = 632 Hz, the geometric middle of the axis.
    double KxToFrequency (double offset, int plotWidth) noexcept
    {
        if (plotWidth <= 0)
            return kLowestFrequency;
        const double x = juce::jlimit (0.0, (double) plotWidth, offset);
        return std::pow (10.0, decades * x / plotWidth + lowestLog);
    }

    double KgainToY (double gain, double maximumGain, double minimumGain, int plotHeight) noexcept
    {
        const double span = maximumGain - minimumGain;
        if (span == 0.0)
            return (double) kPlotTop;
        // With a range of +20 to -20 dB and a height of 400, +10 dB gives 10 * 400 / 40 + 20 =
        // 120; KyToGain turns the offset 100 back into +10.
        return (maximumGain - gain) * plotHeight / span + (double) kPlotTop;
    }

    double KyToGain (double offset, double maximumGain, double minimumGain, int plotHeight) noexcept
    {
        if (plotHeight <= 0)
            return maximumGain;
        const double y = juce::jlimit (0.0, (double) plotHeight, offset);
        return maximumGain - (maximumGain - minimumGain) * y / plotHeight;
    }

    double KphaseToY (double phase, int plotHeight) noexcept
    {
        return (phaseTop - phase) * plotHeight / phaseSpan + (double) kPlotTop;
    }

    // An ID of 0 or past the list gives 0 dB, which is also the value of item 9, so the result
    // does not reveal a bad ID.
    double KgetMaximumGainItemValue (int itemID) noexcept
    {
        return itemID >= 1 && itemID <= kNumMaximumGainItems ? maximumValues[itemID - 1] : 0.0;
    }

    double KgetMinimumGainItemValue (int itemID) noexcept
    {
        return itemID >= 1 && itemID <= kNumMinimumGainItems ? minimumValues[itemID - 1] : 0.0;
    }

    int KgetMaximumGainItem (double gain) noexcept { return nearestItem (maximumValues, gain); }
    int KgetMinimumGainItem (double gain) noexcept { return nearestItem (minimumValues, gain); }

    int KgetThumbKind (int element) noexcept
    {
        switch (element)
        {
            case 0: case 1: case 2: return 3;
            case 3: return 4;
            case 4: return 5;
            case 5: case 6: return 1;
            case 7: return 0;
            default: return -1;
        }
    }

    // Kinds 2 and 3 answer true here and in KthumbMovesFrequency, so they move both ways; kind 0
    // moves gain alone, and -1 moves neither.
    bool KthumbMovesGain (int kind) noexcept { return kind == 0 || kind == 2 || kind == 3; }
    bool KthumbMovesFrequency (int kind) noexcept { return kind >= 1 && kind <= 5; }
    bool KthumbHasHandles (int kind) noexcept { return kind >= 3 && kind <= 5; }

    juce::Point<int> KgetThumbCentre (int kind, double gain, double frequency, double maximumGain,
                                      double minimumGain, int plotWidth, int plotHeight, int zeroLine) noexcept
    {
        const int y = KthumbMovesGain (kind) ? (int) KgainToY (gain, maximumGain, minimumGain, plotHeight)
                                             : zeroLine + kPlotTop;
        // The inner jmax keeps the upper bound from falling below the lower one on a very small
        // plot, as jlimit requires.
        const int x = KfrequencyToX (frequency, plotWidth);
        // held within W and H themselves, so a thumb at an end stays inside the plot
        return { juce::jlimit (kPlotLeft, juce::jmax (kPlotLeft, plotWidth), x),
                 juce::jlimit (kPlotTop, juce::jmax (kPlotTop, plotHeight), y) };
    }

    // A bandwidth of 1 octave gives 0.99 / 3.99 = 0.248, which KgetHandleOffset places 43 pixels
    // from the centre. Values outside the range are not held.
    double KgetHandleValue (int kind, double bandwidth, double angle) noexcept
    {
        if (kind == 4)
            return angle / angleSpan;
        return (bandwidth - bandwidthLow) / bandwidthSpan;
    }

    int KgetHandleOffset (double handleValue) noexcept
    {
        return (int) (handleValue * handleTravel + handleInner);
    }

    // The left knob mirrors the right, so pulling either one outwards raises the value: from
    // offset 43, dx = 20 on the right or -20 on the left gives (20 + 43 - 30) / 55 = 0.6, or 2.4
    // octaves. One pixel is worth about 0.07 octave or 3.3 degrees.
    double KgetDraggedHandleValue (double dx, bool rightKnob, int startOffset) noexcept
    {
        const double v = (dx * (rightKnob ? 1.0 : -1.0) + startOffset - handleInner) / handleTravel;
        return juce::jlimit (0.0, 100.0, v);
    }

    double KgetHandleParameter (int kind, double handleValue) noexcept
    {
        if (kind == 4)
            return handleValue * angleSpan;
        return handleValue * bandwidthSpan + bandwidthLow;
    }

    int KgetHandleParameterKind (int kind) noexcept { return kind == 4 ? 4 : 2; }
}
