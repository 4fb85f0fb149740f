#pragma once

#include <juce_core/juce_core.h>

/** The arithmetic shared by the grips of the control views, kept apart from the components so
    that it can be checked on its own. Limits may be the controls' unset sentinels
    (+-2147483647), whose difference does not fit an int32: everything is computed in 64 bits. */
namespace KControlThumbMath
{
    /** The fine-adjust divisor of a drag that starts with this click count: 1 for a single
        click, 8 x (clicks - 1) for a multiple click; a text-dial mark (thumb type 10) is eight
        times slower again. A count below 1 counts as a single click. */
    int KgetDragDivisor (int thumbType, int clickCount) noexcept;

    /** Where the value lies between the limits, 0.0 at the minimum and 1.0 at the maximum,
        held within 0 to 1. Equal (or crossed) limits give 0. */
    double KgetValueProportion (juce::int64 value, juce::int64 minimum, juce::int64 maximum) noexcept;

    /** The value at a proportion of the range (minimum + proportion x (maximum - minimum),
        rounded to the nearest whole number), held within the limits; equal or crossed limits
        give the minimum. */
    juce::int32 KgetValueAtProportion (double proportion, juce::int64 minimum, juce::int64 maximum) noexcept;

    /** The value a drag of distance pixels gives when travel pixels span the whole range,
        starting from startValue; held within the limits. A travel of 0 or less moves nothing. */
    juce::int32 KgetDraggedValue (juce::int64 startValue, double distance, int travel, juce::int64 minimum,
                                  juce::int64 maximum) noexcept;
}
