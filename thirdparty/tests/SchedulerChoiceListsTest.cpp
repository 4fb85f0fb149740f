/*
 * Checks the fixed choice lists of the scheduler: years, months, days, hours, minutes and repeat
 * modes, each a text array with a parallel ID array and a count. The first test puts all six lists
 * into one common view and checks length, both ends, the "N/A" item and uniqueness. The second
 * recomputes the numeric lists from a start value, an ID offset and a width, and the third
 * compares months and repeat modes with literal names.
 */
#include "thirdparty/KSchedulerChoiceLists.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** One list as the scheduler table takes it: texts, IDs and the count passed along. */
    struct SchedulerListView
    {
        const char* name;
        // Both pointers borrow from the lists' global arrays; the text and the ID at one index
        // belong together.
        const juce::String* texts;
        const int* ids;
        int count;
        // Includes the "N/A" item where there is one: 2015 to 2064 are 50 years, which makes 51.
        int expectedCount;
        const char* first;
        int firstID;
        const char* beforeLast; // the item before "N/A" (the last item of the repeat list)
        int beforeLastID;
        bool endsWithNotApplicable;
    };

    // N is deduced from both arrays, so texts and IDs of different lengths do not compile. The
    // count is a separate constant and has to be compared at run time.
    template <size_t N>
    SchedulerListView schedulerListView (const char* name, const std::array<juce::String, N>& texts, const std::array<int, N>& ids,
                                         int count, int expectedCount, const char* first, int firstID, const char* beforeLast,
                                         int beforeLastID, bool endsWithNotApplicable)
    {
        EXPECT_EQ ((size_t) count, N) << name;
        return { name, texts.data(), ids.data(), count, expectedCount, first, firstID, beforeLast, beforeLastID, endsWithNotApplicable };
    }

    std::vector<SchedulerListView> schedulerListViews()
    {
        return {
            schedulerListView ("year", gSchedulerYearTexts, gSchedulerYearIDs, kSchedulerYearCount, 51, "2015", 2015, "2064", 2064, true),
            schedulerListView ("month", gSchedulerMonthTexts, gSchedulerMonthIDs, kSchedulerMonthCount, 13, "Jan", 1, "Dec", 12, true),
            schedulerListView ("day", gSchedulerDayTexts, gSchedulerDayIDs, kSchedulerDayCount, 32, "1", 1, "31", 31, true),
            schedulerListView ("hour", gSchedulerHourTexts, gSchedulerHourIDs, kSchedulerHourCount, 25, "00", 1, "23", 24, true),
            schedulerListView ("minute", gSchedulerMinuteTexts, gSchedulerMinuteIDs, kSchedulerMinuteCount, 61, "00", 1, "59", 60, true),
            schedulerListView ("repeat", gSchedulerRepeatTexts, gSchedulerRepeatIDs, kSchedulerRepeatCount, 5, "One Time", 1, "Yearly", 5, false),
        };
    }
}

TEST (SchedulerChoiceLists, CountsEndsAndNotApplicableItems)
{
    for (const auto& list : schedulerListViews())
    {
        SCOPED_TRACE (list.name);
        // An ASSERT, because the indexing below relies on the count. A failure ends the whole
        // test, including the lists still to come.
        ASSERT_EQ (list.expectedCount, list.count);

        EXPECT_EQ (juce::String (list.first), list.texts[0]);
        EXPECT_EQ (list.firstID, list.ids[0]);

        // Leaves out the closing "N/A": the hour list has 25 items and 24 values, so its last
        // value is at index 23. The repeat list has no such item and uses its full count.
        const int valueItems = list.endsWithNotApplicable ? list.count - 1 : list.count;
        EXPECT_EQ (juce::String (list.beforeLast), list.texts[valueItems - 1]);
        EXPECT_EQ (list.beforeLastID, list.ids[valueItems - 1]);

        if (list.endsWithNotApplicable)
        {
            EXPECT_EQ ("N/A", list.texts[list.count - 1]);
            EXPECT_EQ (9999, list.ids[list.count - 1]);
        }

        // The table selects by ID and shows by text: both must be unique, and "N/A" only last.
        std::set<int> ids;
        juce::StringArray texts;
        for (int i = 0; i < list.count; ++i)
        {
            SCOPED_TRACE (i);
            // The second member is false when the set already holds the ID, which exposes a
            // duplicate.
            EXPECT_TRUE (ids.insert (list.ids[i]).second);
            // Has to look before the text is added, or each text would find itself.
            EXPECT_FALSE (texts.contains (list.texts[i]));
            texts.add (list.texts[i]);
            if (i < valueItems)
            {
                EXPECT_NE ("N/A", list.texts[i]);
                EXPECT_NE (9999, list.ids[i]);
            }
        }
    }
}

// Rebuilds each numeric item from its index and compares it with the stored text and ID, leaving
// "N/A" to the test above.
TEST (SchedulerChoiceLists, NumberItemsFollowTheirRule)
{
    // Years are their own ID; days have no leading zero; hours and minutes are two digits
    // with the ID value + 1.
    struct Case { const char* name; const juce::String* texts; const int* ids; int values; int firstValue; int idOffset; int width; };
    // The value at index i is firstValue + i. Hour index 9 gives the value 9, the text "09" at
    // width 2 and the ID 10; day index 8 also gives 9, but with width 0 the text stays "9" and the
    // ID is 9.
    const Case cases[] = {
        { "year", gSchedulerYearTexts.data(), gSchedulerYearIDs.data(), 50, 2015, 0, 4 },
        { "day", gSchedulerDayTexts.data(), gSchedulerDayIDs.data(), 31, 1, 0, 0 },
        { "hour", gSchedulerHourTexts.data(), gSchedulerHourIDs.data(), 24, 0, 1, 2 },
        { "minute", gSchedulerMinuteTexts.data(), gSchedulerMinuteIDs.data(), 60, 0, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int i = 0; i < c.values; ++i)
        {
            const int value = c.firstValue + i;
            SCOPED_TRACE (value);
            const auto text = c.width > 0 ? juce::String (value).paddedLeft ('0', c.width) : juce::String (value);
            EXPECT_EQ (text, c.texts[i]);
            EXPECT_EQ (value + c.idOffset, c.ids[i]);
        }
    }

    // Two literal samples that do not pass through the padding used in the loop.
    EXPECT_EQ ("09", gSchedulerHourTexts[9]);
    EXPECT_EQ ("9", gSchedulerDayTexts[8]);
}

TEST (SchedulerChoiceLists, MonthsAndRepeatsInTheirOrder)
{
    // The loop covers the twelve names; the thirteenth item, "N/A", is outside it.
    const juce::StringArray months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (int m = 0; m < months.size(); ++m)
    {
        SCOPED_TRACE (m);
        EXPECT_EQ (months[m], gSchedulerMonthTexts[(size_t) m]);
        EXPECT_EQ (m + 1, gSchedulerMonthIDs[(size_t) m]);
    }

    // IDs count from 1 here too, so "One Time" at index 0 has ID 1 and "Yearly" at index 4 has ID
    // 5.
    const juce::StringArray repeats { "One Time", "Daily", "Weekly", "Monthly", "Yearly" };
    for (int r = 0; r < repeats.size(); ++r)
    {
        SCOPED_TRACE (r);
        EXPECT_EQ (repeats[r], gSchedulerRepeatTexts[(size_t) r]);
        EXPECT_EQ (r + 1, gSchedulerRepeatIDs[(size_t) r]);
    }
}
