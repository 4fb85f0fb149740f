/*
 * Guards the numeric tables behind the filter curves against mistyped, missing or misplaced
 * entries. The prototype rows are checked by a property they share, a gain of 1 at DC, backed by a
 * few exact values that tell the tables apart. The row accessors are checked for holding an
 * out-of-range order to the nearest row, and the frequency and length tables for their counts,
 * their ends and the lookup that links them.
 */
#include "ui/controlviews/KGraphResponseTables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{
    /** The DC gain of a low-pass prototype row: its gain times each section's at z = 1 (an
        even slope's first section is first-order, 1 + b1 over 1 - pole). Every row of both
        tables is a unity-gain low-pass, so a value mistyped in any section shows here. */
    double tablesPrototypeDcGain (const std::vector<double>& row, int slope)
    {
        // A row is its gain followed by equal-sized sections. Within a section, offsets 0 and 1
        // belong to the denominator and are subtracted, while 2 and 3 belong to the numerator and
        // are added.
        auto section = [&row] (int k, int v) { return row[(size_t) (1 + k * KGraphResponseTables::kValuesPerSection + v)]; };
        auto gain = row[0];
        auto first = 0;
        // Row s holds a filter of order s + 1, so an even s means an odd order and needs one
        // first-order section, stored first.
        if (slope % 2 == 0)
        {
            gain *= (1.0 + section (0, 3)) / (1.0 - section (0, 1));
            first = 1;
        }
        // This counts second-order sections: slope 6 has three after its first-order one, and
        // slope 7 has four.
        const auto count = slope % 2 == 0 ? slope / 2 : (slope + 1) / 2;
        for (int k = first; k < first + count; ++k)
            gain *= (1.0 + section (k, 3) + section (k, 2)) / (1.0 - section (k, 1) - section (k, 0));
        return gain;
    }
}

TEST (GraphResponseTables, PrototypeRowsHaveTheirCountAndUnityGain)
{
    const struct
    {
        const char* name;
        const std::vector<std::vector<double>>& rows;
    } tables[] = { { "Butterworth", KGraphResponseTables::KgetButterworthRows() },
                   { "Bessel", KGraphResponseTables::KgetBesselRows() } };

    for (const auto& table : tables)
    {
        SCOPED_TRACE (table.name);
        // The size is asserted before the loop because the rows are indexed without a check; the
        // same holds for each row's length below.
        ASSERT_EQ ((size_t) KGraphResponseTables::kNumPrototypeRows, table.rows.size());
        for (int s = 0; s < KGraphResponseTables::kNumPrototypeRows; ++s)
        {
            SCOPED_TRACE (s);
            const auto& row = table.rows[(size_t) s];
            ASSERT_EQ ((size_t) KGraphResponseTables::kValuesPerPrototypeRow, row.size());
            EXPECT_NEAR (1.0, tablesPrototypeDcGain (row, s), 1.0e-7);

            // Sections an order does not use are zeros.
            const auto used = s % 2 == 0 ? s / 2 + 1 : (s + 1) / 2;
            // The DC gain never reads the unused sections, so a stray value there needs its own
            // check. Rows 2 and 3 both use two sections, and their zeros start at the third.
            for (size_t v = (size_t) (1 + used * KGraphResponseTables::kValuesPerSection); v < row.size(); ++v)
                EXPECT_EQ (0.0, row[v]);
        }
    }

    // Unity gain holds for both tables and would not notice if they were swapped; these exact
    // values would.
    EXPECT_DOUBLE_EQ (0.29289321881345, KGraphResponseTables::KgetButterworthRows()[1][0]);
    EXPECT_DOUBLE_EQ (1.98438009729923, KGraphResponseTables::KgetBesselRows()[7].back());
}

TEST (GraphResponseTables, RowsForTheDesignAreHeldToTheTable)
{
    const auto& seventh = KGraphResponseTables::KgetButterworthRow (7);
    EXPECT_DOUBLE_EQ (0.00926728558409, seventh.gain);
    EXPECT_DOUBLE_EQ (-0.67351367771599, seventh.sections[3][0]);
    EXPECT_DOUBLE_EQ (1.98438805187841, seventh.sections[3][3]);
    // Addresses are compared, not contents: order 9 must return the very row of order 7, and -4
    // that of order 0, so the accessor hands out lasting rows and not copies.
    EXPECT_EQ (&seventh, &KGraphResponseTables::KgetButterworthRow (9));
    EXPECT_EQ (&KGraphResponseTables::KgetBesselRow (0), &KGraphResponseTables::KgetBesselRow (-4));

    // Order index 2 starts with a first-order section, whose pole is at offset 1; the second-order
    // section follows it.
    const auto& bessel2 = KGraphResponseTables::KgetBesselRow (2);
    EXPECT_DOUBLE_EQ (0.03007827187305, bessel2.sections[0][1]);
    EXPECT_DOUBLE_EQ (-0.03490952675204, bessel2.sections[1][1]);
}

TEST (GraphResponseTables, FrequencyAndLengthTablesHaveTheirCounts)
{
    const auto& iso = KGraphResponseTables::KgetIsoFrequencies();
    ASSERT_EQ ((size_t) KGraphResponseTables::kNumIsoFrequencies, iso.size());
    EXPECT_EQ (20.0, iso.front());
    EXPECT_EQ (31.5, iso[2]);
    EXPECT_EQ (1000.0, iso[17]);
    EXPECT_EQ (20000.0, iso.back());
    // A strictly rising order also catches a duplicated or swapped entry that the spot checks
    // miss.
    for (size_t i = 1; i < iso.size(); ++i)
        EXPECT_LT (iso[i - 1], iso[i]) << i;

    ASSERT_EQ ((size_t) KGraphResponseTables::kNumFirLengths, KGraphResponseTables::KgetFirLengths().size());
    const auto& minimum = KGraphResponseTables::KgetMinimumFrequencies();
    ASSERT_EQ ((size_t) KGraphResponseTables::kNumMinimumFrequencies, minimum.size());
    EXPECT_EQ (2400, minimum.front());
    EXPECT_EQ (26, minimum.back());

    // The lowest usable frequency of each designed length, looked up by length / 50 - 1.
    const int expected[] = { 1200, 400, 335, 250, 180, 155, 110, 68, 38, 26 };
    // The loop is bounded by the expected values, so the length table needs at least these ten
    // entries.
    for (size_t code = 0; code < std::size (expected); ++code)
    {
        const auto length = KGraphResponseTables::KgetFirLengths()[code];
        // The division drops any remainder: lengths 50 to 99 would read entry 0, 2400 Hz, so the
        // first designed length already lies beyond them.
        EXPECT_EQ (expected[code], KGraphResponseTables::KheldEntry (minimum, length / 50 - 1)) << length;
    }
}
