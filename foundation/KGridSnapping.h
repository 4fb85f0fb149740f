#pragma once

/** Brings canvas coordinates onto the 10-unit grid in place. Each value v becomes 10 times
    the quotient of v + k by 10, divided toward zero: k = 0 snaps toward zero, k = 5 rounds
    to the nearest line, k = 9 rounds up (for negative values every rule moves toward zero).
    Values are treated one after the other and independently. Pure; any thread. */
namespace KUtility
{
    /** Grid step of every canvas. */
    inline constexpr int kGridSize = 10;

    /** Both coordinates toward zero. */
    void KsnapPointToGrid (int& x, int& y);

    /** Four values (a position and a size, or two end points) toward zero. */
    void KsnapRectangleToGrid (int& a, int& b, int& c, int& d);

    /** Both coordinates to the nearest grid line, a value ending in 5 going up. */
    void KroundPointToGrid (int& x, int& y);

    /** Four values up to the next grid line. */
    void KroundUpRectangleToGrid (int& a, int& b, int& c, int& d);

    /** One value toward zero; also returns it. */
    int KsnapValueToGrid (int& value);

    /** One value up to the next grid line; also returns it. */
    int KroundUpValueToGrid (int& value);

    /** Both coordinates up to the next grid line; returns the snapped vertical position. */
    int KroundUpPointToGrid (int& x, int& y);
}
