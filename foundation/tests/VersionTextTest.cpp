/*
 * Checks two version comparisons that read numbers out of free text and answer whether the first
 * version is not newer than the second. One looks at up to three numbers from left to right, the
 * other at the first number only. Both tests share one case type and differ in the function they
 * call.
 */
#include "foundation/KVersionText.h"

#include <gtest/gtest.h>

namespace
{
    struct VersionCase
    {
        const char* first;
        const char* second;
        // True for equal versions as well, so it must not be read as "older".
        bool notNewer;
    };
}

TEST (VersionText, FirstIsNotNewerThanSecond)
{
    // Missing numbers count as 0, which makes "4.1" equal to "4.1.0" in both directions.
    const VersionCase cases[] = {
        { "4.1.0", "4.1.0", true },
        { "4.1", "4.1.0", true },
        { "4.1.0", "4.1", true },
        { "4.1.1", "4.1.0", false },
        { "4.1.0", "4.1.1", true },
        { "4.10", "4.9", false },       // numbers, not characters
        { "4.9", "4.10", true },
        { "5", "4.99.99", false },
        { "6", "6.0.0", true },
        { "1_2-3", "1.2.3", true },
        { "1.2.4", "1 2 3", false },
        { "4..6", "4.0.6", true },      // two separators in a row: 4, 0, 6
        { "4..6", "4.0.5", false },
        { "4.1.0.9", "4.1.0", true },   // a fourth number is ignored
        { "4.1.0-beta", "4.1.0", true },
        { "v4.1", "0.1", true },        // no digits before the separator: 0
        { " 4.1", "4.1", true },        // leading blank is a separator: 0, 4, 1
        { "-1.0", "0.1", true },        // "-" separates: 0, 1, 0
        { "-1.0", "0.0.0", false },
        { "", "4.1.0", true },
        { "", "", true },
        { "1.0", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.first + "\" against \"" + c.second + "\"");
        EXPECT_EQ (c.notNewer, KUtility::KcompareVersionText (c.first, c.second));
    }
}

TEST (VersionText, MajorComparisonLooksAtTheFirstNumberOnly)
{
    // "4.9" against "4.1" is true here because only 4 and 4 are compared. ".5" starts with a
    // separator, so its first number is 0.
    const VersionCase cases[] = {
        { "4.9", "4.1", true },
        { "4.1", "4.9", true },
        { "5.0", "4.9", false },
        { "4", "5", true },
        { "10_1", "9-9", false },
        { ".5", "0", true },
        { "", "1", true },
        { "1", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.first + "\" against \"" + c.second + "\"");
        EXPECT_EQ (c.notNewer, KUtility::KcompareMajorVersionText (c.first, c.second));
    }
}
