/*
 * Checks the arithmetic behind the thumbs: click counts to drag divisors, values to proportions
 * and places on a travel and back, dragged distances and steps to new values, and the number of
 * options in a range. Each test runs a table of named cases through one or two functions that
 * depend on their arguments alone, so cases and tests share no state. The same rules return
 * throughout: values are held within the limits, equal limits never cause a division by zero, and
 * the widest limits must not overflow.
 */
#include "ui/controlviews/KControlThumbMath.h"

#include <gtest/gtest.h>

namespace
{
    // The two limits are 4294967294 apart, more than 32 bits with a sign can hold, so differences
    // have to be taken in 64 bits. They are symmetric about zero, which makes 0 the exact middle.
    constexpr juce::int64 thumbMathUnsetMaximum = 2147483647;
    constexpr juce::int64 thumbMathUnsetMinimum = -2147483647;
}

TEST (ControlThumbMath, DivisorFollowsTheClickCountAndTheTextDialMark)
{
    // From the second click on, the divisor is 8 for each click after the first: 2 gives 8, 3
    // gives 16, 4 gives 24. Type 10 is eight times finer again, so 1, 2 and 3 clicks give 8, 64
    // and 128. Zero or negative counts are treated as one click.
    const struct
    {
        int type, clicks, divisor;
    } cases[] = {
        { 9, 1, 1 },    { 9, 2, 8 },     { 9, 3, 16 },   { 9, 4, 24 },  { 7, 2, 8 },    { 20, 3, 16 },
        { 10, 1, 8 },   { 10, 2, 64 },   { 10, 3, 128 }, { 9, 0, 1 },   { 9, -5, 1 },   { 11, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " x" + juce::String (c.clicks));
        EXPECT_EQ (c.divisor, KControlThumbMath::KgetDragDivisor (c.type, c.clicks));
    }
}

TEST (ControlThumbMath, ProportionAndValueMapBothWaysAcrossAnyRange)
{
    // The share is the distance from the minimum over the whole range: -25 in -50 to 50 is 25 /
    // 100 = 0.25. Equal or crossed limits have no usable range and give 0.
    const struct
    {
        const char* name;
        juce::int64 value, minimum, maximum;
        double proportion;
    } cases[] = {
        { "bottom", 0, 0, 1000, 0.0 },
        { "middle", 500, 0, 1000, 0.5 },
        { "top", 1000, 0, 1000, 1.0 },
        { "negative range", -25, -50, 50, 0.25 },
        { "below the minimum is held", -10, 0, 1000, 0.0 },
        { "above the maximum is held", 2000, 0, 1000, 1.0 },
        { "sentinel limits, middle", 0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 0.5 },
        { "sentinel limits, top", thumbMathUnsetMaximum, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 1.0 },
        { "sentinel limits, bottom", thumbMathUnsetMinimum, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 0.0 },
        { "equal limits", 7, 7, 7, 0.0 },
        { "crossed limits", 7, 10, 5, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_DOUBLE_EQ (c.proportion, KControlThumbMath::KgetValueProportion (c.value, c.minimum, c.maximum));
    }

    // The way back rounds to the nearest whole value: 0.3337 of 1000 is 333.7 and gives 334. A
    // proportion that is not a number has to be caught, since it compares false with both limits
    // and converting it to an integer is undefined.
    const struct
    {
        const char* name;
        double proportion;
        juce::int64 minimum, maximum;
        juce::int32 value;
    } values[] = {
        { "bottom", 0.0, 0, 1000, 0 },
        { "rounded to the nearest", 0.3337, 0, 1000, 334 },
        { "top", 1.0, 0, 1000, 1000 },
        { "beyond the top is held", 1.5, 0, 1000, 1000 },
        { "below the bottom is held", -0.5, -50, 50, -50 },
        { "sentinel limits, top", 1.0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 2147483647 },
        { "sentinel limits, bottom", 0.0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, -2147483647 },
        { "sentinel limits, middle", 0.5, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 0 },
        { "equal limits give the minimum", 0.7, 12, 12, 12 },
        { "not a number gives the bottom", std::nan (""), 0, 1000, 0 },
    };
    for (const auto& c : values)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.value, KControlThumbMath::KgetValueAtProportion (c.proportion, c.minimum, c.maximum));
    }
}

TEST (ControlThumbMath, DragsMoveByTheirShareOfTheTravelWithinTheLimits)
{
    // The new value is the start plus the range times distance / travel: 500 + 1000 * 10 / 100 =
    // 600. The distance is a fraction because fine drags divide it first: 10 / 8 = 1.25 moves by
    // 12.5, and 512.5 rounds to 513. Without a travel the start value stays.
    const struct
    {
        const char* name;
        juce::int64 start;
        double distance;
        int travel;
        juce::int64 minimum, maximum;
        juce::int32 value;
    } cases[] = {
        { "a tenth of the travel up", 500, 10.0, 100, 0, 1000, 600 },
        { "down", 500, -25.0, 100, 0, 1000, 250 },
        { "a fine drag of an eighth", 500, 10.0 / 8.0, 100, 0, 1000, 513 },
        { "held at the top", 900, 50.0, 100, 0, 1000, 1000 },
        { "held at the bottom", 100, -50.0, 100, 0, 1000, 0 },
        { "no travel moves nothing", 400, 30.0, 0, 0, 1000, 400 },
        { "the whole sentinel range does not overflow", 0, 100.0, 100, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 2147483647 },
        { "down across the sentinel range", 0, -100.0, 100, thumbMathUnsetMinimum, thumbMathUnsetMaximum, -2147483647 },
        { "equal limits", 5, 40.0, 100, 5, 5, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.value, KControlThumbMath::KgetDraggedValue (c.start, c.distance, c.travel, c.minimum, c.maximum));
    }
}

TEST (ControlThumbMath, PositionsOfValuesOnATravelTruncateAndSurviveEqualAndSentinelLimits)
{
    // Each direction truncates on its own: 333 * 60 / 1000 = 19.98 gives 19, and 667 * 60 / 1000 =
    // 40.02 gives 40. Together that is 59, not 60, so one cannot be worked out by subtracting the
    // other from the travel.
    const struct
    {
        const char* name;
        juce::int64 value, minimum, maximum, travel;
        juce::int64 fromMinimum, fromMaximum;
    } cases[] = {
        { "minimum", 0, 0, 1000, 60, 0, 60 },
        { "maximum", 1000, 0, 1000, 60, 60, 0 },
        { "truncated both ways", 333, 0, 1000, 60, 19, 40 },
        { "negative range", -25, -50, 50, 100, 25, 75 },
        { "sentinel limits, middle", 0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 1000, 500, 500 },
        { "sentinel limits, top", thumbMathUnsetMaximum, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 1000, 1000, 0 },
        { "equal limits sit at the minimum", 7, 7, 7, 60, 0, 60 },
        { "crossed limits sit at the minimum", 7, 10, 5, 60, 0, 60 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.fromMinimum, KControlThumbMath::KgetTravelFromMinimum (c.value, c.minimum, c.maximum, c.travel));
        EXPECT_EQ (c.fromMaximum, KControlThumbMath::KgetTravelFromMaximum (c.value, c.minimum, c.maximum, c.travel));
    }
}

TEST (ControlThumbMath, PlacesOnATravelGiveValuesWithinTheLimits)
{
    // The place is counted from the minimum's end, so 0 gives the minimum and the full travel the
    // maximum. With no travel the result is the minimum, whereas KgetDraggedValue keeps its start
    // value.
    const struct
    {
        const char* name;
        double place, travel;
        juce::int64 minimum, maximum;
        juce::int32 value;
    } cases[] = {
        { "bottom", 0.0, 60.0, 0, 1000, 0 },
        { "top", 60.0, 60.0, 0, 1000, 1000 },
        { "truncated, not rounded", 20.0, 60.0, 0, 1000, 333 },
        { "beyond the top is held", 90.0, 60.0, 0, 1000, 1000 },
        { "before the bottom is held", -5.0, 60.0, -50, 50, -50 },
        { "sentinel limits, top", 100.0, 100.0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 2147483647 },
        { "sentinel limits, bottom", 0.0, 100.0, thumbMathUnsetMinimum, thumbMathUnsetMaximum, -2147483647 },
        { "no travel gives the minimum", 10.0, 0.0, 0, 1000, 0 },
        { "equal limits give the minimum", 30.0, 60.0, 12, 12, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.value, KControlThumbMath::KgetValueAtTravel (c.place, c.travel, c.minimum, c.maximum));
    }
}

TEST (ControlThumbMath, StepsStayWithinTheLimitsAndOptionSpansNeverDivideByZero)
{
    // The value moves by steps * step and is then held: 60 - 10 * 5 = 10, while 3 - 5 = -2 becomes
    // 0. Ten unset steps come to 21474836470, which only fits 64 bits, so the limit has to be
    // applied before narrowing the result.
    const struct
    {
        const char* name;
        juce::int64 value, steps, step, minimum, maximum;
        juce::int32 result;
    } steps[] = {
        { "one up", 10, 1, 5, 0, 100, 15 },
        { "ten down", 60, -10, 5, 0, 100, 10 },
        { "at the maximum sends the maximum again", 100, 1, 5, 0, 100, 100 },
        { "below the minimum is held", 3, -1, 5, 0, 100, 0 },
        { "the unset step does not overflow", 2000000000, 10, 2147483647, thumbMathUnsetMinimum, thumbMathUnsetMaximum, 2147483647 },
        { "the unset step down", -2000000000, -10, 2147483647, thumbMathUnsetMinimum, thumbMathUnsetMaximum, -2147483647 },
        { "equal limits give the minimum", 9, 1, 1, 9, 9, 9 },
    };
    for (const auto& c : steps)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.result, KControlThumbMath::KgetSteppedValue (c.value, c.steps, c.step, c.minimum, c.maximum));
    }

    EXPECT_EQ (1000, KControlThumbMath::KgetOptionSpan (0, 1000, 1));
    // 10 / 3 truncates to 3, the index of the last option: 0, 3, 6 and 9 are four options, one
    // more than the span.
    EXPECT_EQ (3, KControlThumbMath::KgetOptionSpan (0, 10, 3));
    EXPECT_EQ (0, KControlThumbMath::KgetOptionSpan (4, 4, 1)) << "equal limits list the one value";
    EXPECT_EQ (10, KControlThumbMath::KgetOptionSpan (0, 10, 0)) << "no step lists every whole value";
    // A negative step counts as 1, like a step of zero, and the span of the widest range needs the
    // 64-bit result.
    EXPECT_EQ (4294967294ll, KControlThumbMath::KgetOptionSpan (thumbMathUnsetMinimum, thumbMathUnsetMaximum, -3));
    // A negative span keeps crossed limits apart from equal ones, whose span of 0 still stands for
    // one option.
    EXPECT_LT (KControlThumbMath::KgetOptionSpan (10, 5, 1), 0) << "crossed limits list nothing";
}
