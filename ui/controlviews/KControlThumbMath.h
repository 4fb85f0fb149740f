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

    /** Whether the limits leave room for a value to move: equal or crossed limits have no
        position to map to, so such views stay at their minimum and send nothing. */
    bool KhasRange (juce::int64 minimum, juce::int64 maximum) noexcept;

    /** (value - minimum) x travel / (maximum - minimum) in whole numbers, truncated: how far a
        value lies from the minimum's end of a travel. Equal or crossed limits give 0. */
    juce::int64 KgetTravelFromMinimum (juce::int64 value, juce::int64 minimum, juce::int64 maximum,
                                       juce::int64 travel) noexcept;

    /** (maximum - value) x travel / (maximum - minimum) in whole numbers, truncated: how far a
        value lies from the maximum's end. Equal or crossed limits give the whole travel (the
        minimum's place). */
    juce::int64 KgetTravelFromMaximum (juce::int64 value, juce::int64 minimum, juce::int64 maximum,
                                       juce::int64 travel) noexcept;

    /** The value of a place on a travel: minimum + place x (maximum - minimum) / travel in
        floating point, truncated and held within the limits. No travel or no range gives the
        minimum. */
    juce::int32 KgetValueAtTravel (double place, double travel, juce::int64 minimum, juce::int64 maximum) noexcept;

    /** The value one press of a step button gives: value + steps x step, held within the
        limits (the unset step would otherwise overflow the sum). */
    juce::int32 KgetSteppedValue (juce::int64 value, juce::int64 steps, juce::int64 step, juce::int64 minimum,
                                  juce::int64 maximum) noexcept;

    /** The number of entries after the first of an option list of the range: (maximum -
        minimum) / step; a step of 0 or less lists every whole value. Negative for crossed
        limits (no entries). */
    juce::int64 KgetOptionSpan (juce::int64 minimum, juce::int64 maximum, juce::int64 step) noexcept;
}
