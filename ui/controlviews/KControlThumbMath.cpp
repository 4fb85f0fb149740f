/*
 * Converts between control values, proportions of a range and places on a pixel travel, and works
 * out how much a multi-click drag is slowed. The functions keep no state and can be called in
 * whatever order. Those that return a control value hold it within the limits, while the two
 * travel distances and the option span come back as unclamped 64-bit results.
 */
#include "ui/controlviews/KControlThumbMath.h"

#include <cmath>

namespace
{
    // Must stay equal to KControlSliderThumb::kTextDialMark.
    constexpr int textDialMarkType = 10;
    constexpr int fineStepPerClick = 8;

    juce::int32 kclampToLimits (double value, juce::int64 minimum, juce::int64 maximum) noexcept
    {
        if (maximum <= minimum)
            return (juce::int32) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, minimum);

        // The clamp in floating point comes before llround, whose result is unspecified for a
        // number too large for its type. Callers keep NaN out, since jlimit would let it through.
        const auto rounded = std::llround (juce::jlimit ((double) minimum, (double) maximum, value));
        return (juce::int32) juce::jlimit<juce::int64> (minimum, maximum, rounded);
    }
}

int KControlThumbMath::KgetDragDivisor (int thumbType, int clickCount) noexcept
{
    // Multiple clicks beyond any real gesture would overflow; a mouse reports a handful at most.
    const int clicks = juce::jlimit (1, 1000, clickCount);
    // One click gives 1, two give 8 and three give 16; on a text-dial mark these become 8, 64 and
    // 128.
    int divisor = clicks == 1 ? 1 : fineStepPerClick * (clicks - 1);
    if (thumbType == textDialMarkType)
        divisor *= fineStepPerClick;
    return divisor;
}

double KControlThumbMath::KgetValueProportion (juce::int64 value, juce::int64 minimum, juce::int64 maximum) noexcept
{
    if (maximum <= minimum)
        return 0.0;

    const auto proportion = (double) (value - minimum) / (double) (maximum - minimum);
    return juce::jlimit (0.0, 1.0, proportion);
}

juce::int32 KControlThumbMath::KgetValueAtProportion (double proportion, juce::int64 minimum, juce::int64 maximum) noexcept
{
    if (! std::isfinite (proportion))
        proportion = 0.0;
    return kclampToLimits ((double) minimum + proportion * (double) (maximum - minimum), minimum, maximum);
}

juce::int32 KControlThumbMath::KgetDraggedValue (juce::int64 startValue, double distance, int travel, juce::int64 minimum,
                                                juce::int64 maximum) noexcept
{
    if (travel <= 0 || ! std::isfinite (distance))
        return kclampToLimits ((double) startValue, minimum, maximum);

    const double span = (double) (maximum - minimum);
    return kclampToLimits ((double) startValue + distance / (double) travel * span, minimum, maximum);
}

bool KControlThumbMath::KhasRange (juce::int64 minimum, juce::int64 maximum) noexcept
{
    return maximum > minimum;
}

juce::int64 KControlThumbMath::KgetTravelFromMinimum (juce::int64 value, juce::int64 minimum, juce::int64 maximum,
                                                      juce::int64 travel) noexcept
{
    if (! KhasRange (minimum, maximum))
        return 0;
    // A value below the minimum gives a negative distance. Value 3 in 0 to 10 over 25 pixels gives
    // 75 / 10 = 7.
    return (value - minimum) * travel / (maximum - minimum);
}

juce::int64 KControlThumbMath::KgetTravelFromMaximum (juce::int64 value, juce::int64 minimum, juce::int64 maximum,
                                                      juce::int64 travel) noexcept
{
    if (! KhasRange (minimum, maximum))
        return travel;
    // The same value 3 gives 175 / 10 = 17 here. Since 7 + 17 is 24 and not 25, neither distance
    // can be had by subtracting the other from the travel.
    return (maximum - value) * travel / (maximum - minimum);
}

juce::int32 KControlThumbMath::KgetValueAtTravel (double place, double travel, juce::int64 minimum, juce::int64 maximum) noexcept
{
    if (! KhasRange (minimum, maximum) || ! (travel > 0.0) || ! std::isfinite (place))
        return (juce::int32) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, minimum);

    const double value = (double) minimum + place * (double) (maximum - minimum) / travel;
    // Drops the fraction where KgetValueAtProportion rounds: place 7 of 25 in 0 to 10 is 2.8 and
    // gives 2.
    const auto truncated = (juce::int64) juce::jlimit ((double) minimum, (double) maximum, value);
    return (juce::int32) juce::jlimit (minimum, maximum, truncated);
}

juce::int32 KControlThumbMath::KgetSteppedValue (juce::int64 value, juce::int64 steps, juce::int64 step, juce::int64 minimum,
                                                juce::int64 maximum) noexcept
{
    if (! KhasRange (minimum, maximum))
        return (juce::int32) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, minimum);
    return (juce::int32) juce::jlimit (minimum, maximum, value + steps * step);
}

juce::int64 KControlThumbMath::KgetOptionSpan (juce::int64 minimum, juce::int64 maximum, juce::int64 step) noexcept
{
    // 0 to 10 in steps of 3 gives 3, for the entries 0, 3, 6 and 9.
    return (maximum - minimum) / (step > 0 ? step : 1);
}
