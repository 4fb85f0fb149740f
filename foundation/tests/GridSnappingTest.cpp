/*
 * Pins how coordinates are moved onto a grid of ten by three rules: dropping the remainder,
 * rounding to the nearest line and rounding up. One table of expected values drives the
 * single-value and point functions; rectangles and the limits of int have tests of their own. The
 * functions change their arguments in place, so the tests reload the variables before each call.
 */
#include "foundation/KGridSnapping.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    struct Case
    {
        int value;
        int towardZero;
        // Equals adding 5 and then dropping the remainder: 15 becomes 20, while -14 becomes -9 and
        // so 0.
        int nearest;
        // Equals adding 9 and then dropping the remainder. A negative value already on the grid
        // therefore moves too: -20 becomes -11 and so -10.
        int up;
    };

    // Negative values move toward zero under every rule (integer division drops the fraction).
    const Case kCases[] = {
        { 0, 0, 0, 0 },
        { 10, 10, 10, 10 },
        { 120, 120, 120, 120 },
        { 1, 0, 0, 10 },
        { 4, 0, 0, 10 },
        { 5, 0, 10, 10 },
        { 11, 10, 10, 20 },
        { 14, 10, 10, 20 },
        { 15, 10, 20, 20 },
        { 19, 10, 20, 20 },
        { -1, 0, 0, 0 },
        { -4, 0, 0, 0 },
        { -5, 0, 0, 0 },
        { -10, -10, 0, 0 },
        { -14, -10, 0, 0 },
        { -15, -10, -10, 0 },
        { -19, -10, -10, -10 },
        { -20, -20, -10, -10 },
        { -25, -20, -20, -10 },
    };
}

TEST (GridSnapping, EveryRuleOverPositiveAndNegativeValues)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE ("value " + std::to_string (c.value));

        int v = c.value;
        EXPECT_EQ (c.towardZero, KUtility::KsnapValueToGrid (v));
        EXPECT_EQ (c.towardZero, v);

        // The call before has overwritten v, and its result would hide what this rule does.
        v = c.value;
        EXPECT_EQ (c.up, KUtility::KroundUpValueToGrid (v));
        EXPECT_EQ (c.up, v);

        int x = c.value, y = c.value;
        KUtility::KroundPointToGrid (x, y);
        EXPECT_EQ (c.nearest, x);
        EXPECT_EQ (c.nearest, y);

        x = c.value, y = c.value;
        KUtility::KsnapPointToGrid (x, y);
        EXPECT_EQ (c.towardZero, x);
        EXPECT_EQ (c.towardZero, y);

        x = c.value, y = c.value;
        EXPECT_EQ (c.up, KUtility::KroundUpPointToGrid (x, y));
        EXPECT_EQ (c.up, x);
        EXPECT_EQ (c.up, y);
    }
}

TEST (GridSnapping, PointAndRectangleValuesAreSnappedIndependently)
{
    int x = 4, y = 5;
    KUtility::KroundPointToGrid (x, y);
    EXPECT_EQ (0, x);
    EXPECT_EQ (10, y);

    int left = -15, top = 27, width = 99, height = 100;
    KUtility::KsnapRectangleToGrid (left, top, width, height);
    EXPECT_EQ (-10, left);
    EXPECT_EQ (20, top);
    EXPECT_EQ (90, width);
    EXPECT_EQ (100, height);

    int a = 1, b = 10, c = 11, d = -10;
    KUtility::KroundUpRectangleToGrid (a, b, c, d);
    EXPECT_EQ (10, a);
    EXPECT_EQ (10, b);
    EXPECT_EQ (20, c);
    EXPECT_EQ (0, d);
}

TEST (GridSnapping, ValuesAtTheIntegerLimitsStayInRange)
{
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();

    // Adding 9 here would overflow, so the result is the last multiple of ten an int can hold,
    // although it lies below the value.
    int v = max;
    EXPECT_EQ (2147483640, KUtility::KroundUpValueToGrid (v));
    v = max - 3;
    EXPECT_EQ (2147483640, KUtility::KroundUpValueToGrid (v));
    v = max;
    EXPECT_EQ (2147483640, KUtility::KsnapValueToGrid (v));
    v = min;
    EXPECT_EQ (-2147483640, KUtility::KsnapValueToGrid (v));
    // -2147483648 + 9 is -2147483639, which drops to -2147483630.
    v = min;
    EXPECT_EQ (-2147483630, KUtility::KroundUpValueToGrid (v));
}
