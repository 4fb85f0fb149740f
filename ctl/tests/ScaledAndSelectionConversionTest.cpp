/*
 * Checks how three KCTLValue conversions turn a double into a 32-bit integer. Each drops the
 * fraction toward zero and answers an input it cannot represent with one fixed value instead of an
 * error. Each test walks a table of inputs and expected results, putting the input into the trace
 * so that a failure names its row.
 */
#include "ctl/KCTLValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    const double conversionNaN = std::numeric_limits<double>::quiet_NaN();
    const double conversionInfinity = std::numeric_limits<double>::infinity();
    constexpr juce::int32 conversionLowest = std::numeric_limits<juce::int32>::min();
    constexpr juce::uint32 conversionNone = std::numeric_limits<juce::uint32>::max();
}

TEST (ScaledAndSelectionConversionTest, IntegersAreTruncatedTowardZeroAndOutOfRangeGivesTheLowest)
{
    struct Case
    {
        double value;
        juce::int32 integer;
    };

    // At the low end -2147483648.9 truncates to the lowest integer, which is also the out-of-range
    // answer, so the result alone does not tell the two apart.
    const Case cases[] = {
        { 7.9, 7 }, { -7.9, -7 }, { -0.5, 0 }, { 0.0, 0 },
        { 2147483647.9, 2147483647 }, { -2147483648.9, conversionLowest },
        { 2147483648.0, conversionLowest }, { -2147483649.0, conversionLowest }, { 3e9, conversionLowest },
        { conversionNaN, conversionLowest }, { conversionInfinity, conversionLowest }, { -conversionInfinity, conversionLowest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.integer, KCTLValue::KtoInteger (c.value));
    }
}

TEST (ScaledAndSelectionConversionTest, ScaledIntegersAreThousandthsTruncatedTowardZero)
{
    struct Case
    {
        double value;
        juce::int32 thousandths;
    };

    // Scaling comes before truncation: 0.1011 becomes 101.1 and then 101. The usable range shrinks
    // to match, since 2147484.0 would need 2147484000, above 2147483647.
    const Case cases[] = {
        { 1.0004, 1000 }, { 1.0, 1000 }, { -0.0009, 0 }, { 0.1004, 100 }, { 0.1011, 101 }, { -2.5, -2500 },
        { 2147483.647, 2147483647 }, { 2147484.0, conversionLowest }, { -2147484.0, conversionLowest },
        { conversionNaN, conversionLowest },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.thousandths, KCTLValue::KtoScaledInteger (c.value));
    }

    // Equal at this resolution, and not.
    EXPECT_EQ (KCTLValue::KtoScaledInteger (0.1), KCTLValue::KtoScaledInteger (0.1004));
    EXPECT_NE (KCTLValue::KtoScaledInteger (0.1), KCTLValue::KtoScaledInteger (0.1011));
}

TEST (ScaledAndSelectionConversionTest, SelectionsAreTruncatedToUnsigned32BitsAndOutOfRangeGivesTheHighest)
{
    struct Case
    {
        double value;
        juce::uint32 selection;
    };

    // Negative fractions above -1 still truncate to 0 and count as valid; -1.0 is the first
    // negative value turned away.
    const Case cases[] = {
        { 2.9, 2 }, { 2.1, 2 }, { 1.0, 1 }, { 0.0, 0 }, { -0.5, 0 }, { -0.999, 0 }, { 65.0, 65 },
        { 4294967295.9, 4294967295u }, { -1.0, conversionNone }, { -7.0, conversionNone },
        { 4294967296.0, conversionNone }, { conversionNaN, conversionNone }, { conversionInfinity, conversionNone },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (c.selection, KCTLValue::KtoSelection (c.value));
    }
}
