/*
 * Compares the built-in time-zone table with a tab-separated fixture file, row by row and byte by
 * byte, and checks the lookups that read it by index or by rule text. The fixture reader turns
 * each line into four cells, and the row test then holds these against both the table and the
 * lookup functions. Row 0 is the custom entry and doubles as the answer for an unknown rule. The
 * names of the sample-rate codes are checked at the end in the same table-driven way.
 */
#include "foundation/KEditionLookups.h"
#include "foundation/KTimeZoneTable.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    /** One line of the committed time-zone fixture: index, label, flag, rule, tab-separated. */
    struct TimeZoneFixtureRow
    {
        int index = -1;
        juce::String label, flag, rule;
    };

    std::vector<TimeZoneFixtureRow> readTimeZoneFixture()
    {
        std::vector<TimeZoneFixtureRow> rows;
        const auto text = KTest::KreadGoldenFile (KFOUNDATION_GOLDEN_FOLDER, "time-zones.tsv");

        juce::StringArray lines;
        lines.addLines (text);
        // Drops lines of length zero only, such as one left by a final line break. A line of mere
        // blanks stays and fails the cell count below.
        lines.removeEmptyStrings (false);

        for (const auto& line : lines)
        {
            // Split by hand: StringArray::addTokens would merge the empty rule of row 0.
            juce::StringArray cells;
            int start = 0;
            // Each pass cuts the text between two tabs, and the rest after the last tab becomes
            // the final cell. Three tabs therefore give four cells, even when nothing follows the
            // last one.
            for (int tab = line.indexOfChar ('\t'); tab >= 0; tab = line.indexOfChar (start, '\t'))
            {
                cells.add (line.substring (start, tab));
                start = tab + 1;
            }
            cells.add (line.substring (start));

            // EXPECT is used because the ASSERT macros of GoogleTest work only in functions
            // returning void. The bad row is then skipped so that the cell accesses below stay in
            // range.
            EXPECT_EQ (4, cells.size()) << line;
            if (cells.size() != 4)
                continue;
            rows.push_back ({ cells[0].getIntValue(), cells[1], cells[2], cells[3] });
        }
        return rows;
    }
}

TEST (TimeZoneRows, EveryRowIsTheOneDevicesExchange)
{
    const auto rows = readTimeZoneFixture();
    // Must stop the test on a mismatch, since the loop indexes the fixture rows up to
    // kNumTimeZones.
    ASSERT_EQ ((size_t) kNumTimeZones, rows.size());

    for (int i = 0; i < kNumTimeZones; ++i)
    {
        const auto& expected = rows[(size_t) i];
        const auto& zone = gTimeZoneTable[(size_t) i];
        SCOPED_TRACE ("row " + juce::String (i).toStdString());

        // The number written in the fixture has to equal the position, so a missing or swapped
        // line is reported as such.
        ASSERT_EQ (i, expected.index);
        // Character for character: a rule that differs in one byte names another zone.
        EXPECT_EQ (expected.label.toStdString(), zone.displayName.toStdString());
        EXPECT_EQ (expected.flag.toStdString(), zone.daylightSaving.toStdString());
        EXPECT_EQ (expected.rule.toStdString(), zone.rule.toStdString());

        EXPECT_EQ (zone.displayName, KUtility::KgetTimeZoneName (i));
        EXPECT_EQ (zone.rule, KUtility::KgetTimeZoneRule (i));
        EXPECT_EQ (expected.flag == "true", KUtility::KisTimeZoneDaylightSaving (i));
    }
}

TEST (TimeZoneRows, RulesResolveToTheLowestRowThatCarriesThem)
{
    struct Case { const char* rule; int index; };
    // Matching is exact: lower case, a trailing blank or a missing ":00" makes a different rule. A
    // result of 0 can't tell an empty rule from an unknown one.
    const Case cases[] = {
        { "PST+08:00:00PDT+07:00:00", 5 },
        { "MST+07:00:00MDT+06:00:00", 8 },
        { "CST+06:00:00CDT+05:00:00", 11 },
        { "CET-01:00:00CEST-02:00:00", 36 },
        { "EET-02:00:00EEST-03:00:00", 42 },
        { "AST-03:00:00", 52 },
        { "IST-05:30:00", 66 },
        { "CST-08:00:00", 75 },
        // Irregular forms are matched as written, not normalised.
        { ">CST+06:00:00", 13 },
        { "CST+06:00:00", 10 },
        { "AEST-10AEDT-11,M10.1.0,M4.1.0/3", 88 },
        { "AEST-10:00:00AEDT-11:00:00", 90 },
        { "NZST-12:00NZDT-13:00:00", 94 },
        { "LINT-14:00:00", 99 },
        // No match gives the custom row; the custom row's own empty rule is never matched.
        { "", 0 },
        { "XYZ+05:00:00", 0 },
        { "pst+08:00:00pdt+07:00:00", 0 },
        { "PST+08:00:00PDT+07:00:00 ", 0 },
        { "NZST-12:00:00NZDT-13:00:00", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        EXPECT_EQ (c.index, KUtility::KgetTimeZoneIndexFromRule (c.rule));
    }
}

TEST (TimeZoneRows, OnlyTheExactFlagTrueCountsAsDaylightSaving)
{
    // The flag text alone decides, never the form of the rule. Indexes outside the table give
    // false, just as rows with another flag do.
    struct Case { int row; bool daylightSaving; };
    const Case cases[] = {
        { 0, false },  // the custom row
        { 4, true },
        { 29, true },  // flag "true" although the rule has no summer part
        { 33, false }, // flag "none" although the rule has a summer part
        { 88, true },
        { 95, false }, // flag "custom"
        { 98, true },
        { 99, false },
        { 100, false },
        { 1000, false },
        { -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (c.daylightSaving, KUtility::KisTimeZoneDaylightSaving (c.row));
    }
}

TEST (TimeZoneRows, RowsPastTheTableAreEmpty)
{
    // 99 is the last row, so 100 is the first index outside. Negative indexes and both int limits
    // must also give empty text instead of reaching beyond the table.
    for (int row : { 100, 101, 1000, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (row);
        EXPECT_TRUE (KUtility::KgetTimeZoneName (row).isEmpty());
        EXPECT_TRUE (KUtility::KgetTimeZoneRule (row).isEmpty());
    }
}

TEST (SampleRateNames, EachCodeHasItsNameAndOthersNone)
{
    struct Case { int code; const char* name; };
    // Codes other than 0, 1 and 2 give an empty name, so a caller can recognise an unknown code by
    // that.
    const Case cases[] = {
        { 0, "48KHz" }, { 1, "96KHz" }, { 2, "192KHz" }, { 3, "" }, { -1, "" }, { 255, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (juce::String (c.name), KUtility::KgetSampleRateName (c.code));
    }
}
