/*
 * Fills the text and ID arrays behind the scheduler's list cells when the program starts. Two
 * templates build the counted lists: one turns a start number into consecutive IDs, the other into
 * matching texts, and both reserve the last element for "N/A". A text array and its ID array must
 * agree index by index, so a change to one list's start, count or order needs the same change in
 * its partner.
 */
#include "thirdparty/KSchedulerChoiceLists.h"

// Both end years are offered, so 2064 - 2015 gives 49, plus 1 for the inclusive range and 1 for
// "N/A" makes 51.
static_assert (kSchedulerYearCount == kSchedulerLastYear - kSchedulerFirstYear + 2, "every year, then N/A");

namespace
{
    constexpr const char* schedulerNotApplicableText = "N/A";

    /** IDs first, first + 1, ... for all items but the last, which is "N/A". */
    template <size_t N>
    constexpr std::array<int, N> schedulerCountingIDs (int first)
    {
        std::array<int, N> ids {};
        // The test i + 1 < N stops before the last element, which is set after the loop; N must be
        // at least 1 for that element to exist.
        for (size_t i = 0; i + 1 < N; ++i)
            ids[i] = first + (int) i;
        ids[N - 1] = kSchedulerNotApplicableID;
        return ids;
    }

    /** Texts of the numbers first, first + 1, ... (padded to two digits when asked), then "N/A". */
    template <size_t N>
    std::array<juce::String, N> schedulerNumberTexts (int first, bool twoDigits)
    {
        std::array<juce::String, N> texts;
        for (size_t i = 0; i + 1 < N; ++i)
            texts[i] = twoDigits ? juce::String (first + (int) i).paddedLeft ('0', 2) : juce::String (first + (int) i);
        texts[N - 1] = schedulerNotApplicableText;
        return texts;
    }
}

const std::array<juce::String, kSchedulerYearCount> gSchedulerYearTexts = schedulerNumberTexts<kSchedulerYearCount> (kSchedulerFirstYear, false);
const std::array<int, kSchedulerYearCount> gSchedulerYearIDs = schedulerCountingIDs<kSchedulerYearCount> (kSchedulerFirstYear);

const std::array<juce::String, kSchedulerMonthCount> gSchedulerMonthTexts { {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", schedulerNotApplicableText } };
const std::array<int, kSchedulerMonthCount> gSchedulerMonthIDs = schedulerCountingIDs<kSchedulerMonthCount> (1);

const std::array<juce::String, kSchedulerDayCount> gSchedulerDayTexts = schedulerNumberTexts<kSchedulerDayCount> (1, false);
const std::array<int, kSchedulerDayCount> gSchedulerDayIDs = schedulerCountingIDs<kSchedulerDayCount> (1);

// Hours and minutes show from "00"; their IDs are the value plus 1.
const std::array<juce::String, kSchedulerHourCount> gSchedulerHourTexts = schedulerNumberTexts<kSchedulerHourCount> (0, true);
// Starting at 1 leaves 0 unused: "00" has ID 1, "23" has ID 24, and "N/A" is 9999 rather than 25.
const std::array<int, kSchedulerHourCount> gSchedulerHourIDs = schedulerCountingIDs<kSchedulerHourCount> (1);

const std::array<juce::String, kSchedulerMinuteCount> gSchedulerMinuteTexts = schedulerNumberTexts<kSchedulerMinuteCount> (0, true);
const std::array<int, kSchedulerMinuteCount> gSchedulerMinuteIDs = schedulerCountingIDs<kSchedulerMinuteCount> (1);

const std::array<juce::String, kSchedulerRepeatCount> gSchedulerRepeatTexts { { "One Time", "Daily", "Weekly", "Monthly", "Yearly" } };
const std::array<int, kSchedulerRepeatCount> gSchedulerRepeatIDs { { 1, 2, 3, 4, 5 } };
