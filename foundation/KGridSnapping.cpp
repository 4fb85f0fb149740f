/*
 * Moves coordinates onto grid lines in place through one shared helper. The public functions
 * differ only in the offset they pass to it and in how many values they treat.
 */
#include "foundation/KGridSnapping.h"

#include <cstdint>
#include <limits>

namespace
{
    constexpr int kTowardZero = 0;
    constexpr int kNearest = 5;
    // One less than the grid step, so 30 stays 30 while 31 becomes 40; it must change together
    // with kGridSize.
    constexpr int kUp = 9;

    // The integer division drops the remainder toward zero: 27 with offset 5 gives 32, then 30,
    // and -27 with offset 9 gives -18, then -10.
    void snap (int& value, int k)
    {
        // Worked in 64 bits so that values next to the 32-bit limits cannot overflow; a result
        // beyond the largest int stays on the last grid line below it.
        auto snapped = ((std::int64_t) value + k) / KUtility::kGridSize * KUtility::kGridSize;
        // 2147483647 rounded up gives 2147483650, which no int holds, so it becomes 2147483640.
        if (snapped > std::numeric_limits<int>::max())
            snapped -= KUtility::kGridSize;
        value = (int) snapped;
    }
}

namespace KUtility
{
    void KsnapPointToGrid (int& x, int& y)
    {
        snap (x, kTowardZero);
        snap (y, kTowardZero);
    }

    void KsnapRectangleToGrid (int& a, int& b, int& c, int& d)
    {
        snap (a, kTowardZero);
        snap (b, kTowardZero);
        snap (c, kTowardZero);
        snap (d, kTowardZero);
    }

    void KroundPointToGrid (int& x, int& y)
    {
        snap (x, kNearest);
        snap (y, kNearest);
    }

    void KroundUpRectangleToGrid (int& a, int& b, int& c, int& d)
    {
        snap (a, kUp);
        snap (b, kUp);
        snap (c, kUp);
        snap (d, kUp);
    }

    int KsnapValueToGrid (int& value)
    {
        snap (value, kTowardZero);
        return value;
    }

    int KroundUpValueToGrid (int& value)
    {
        snap (value, kUp);
        return value;
    }

    int KroundUpPointToGrid (int& x, int& y)
    {
        snap (x, kUp);
        snap (y, kUp);
        return y;
    }
}
