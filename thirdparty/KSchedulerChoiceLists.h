#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The fixed items of the scheduler table's list cells: year, month, day, hour and minute of a
// schedule, and how it repeats. Each list is a text array and an item-ID array of one count;
// the table fills a list cell with a whole list in this order and selects an item by its ID.
// The texts are fixed, not localised. Built before main, never changed; read on any thread.

/** Item ID of the "N/A" item that ends every date and time list (not the repeat list). */
inline constexpr int kSchedulerNotApplicableID = 9999;

/** First and last year offered; a year's item ID is the year itself. */
inline constexpr int kSchedulerFirstYear = 2015;
inline constexpr int kSchedulerLastYear = 2064;

inline constexpr int kSchedulerYearCount = 51;   ///< 2015..2064, "N/A"
inline constexpr int kSchedulerMonthCount = 13;  ///< "Jan".."Dec", "N/A"
inline constexpr int kSchedulerDayCount = 32;    ///< "1".."31", "N/A"
inline constexpr int kSchedulerHourCount = 25;   ///< "00".."23" with ID hour + 1, "N/A"
inline constexpr int kSchedulerMinuteCount = 61; ///< "00".."59" with ID minute + 1, "N/A"
inline constexpr int kSchedulerRepeatCount = 5;  ///< "One Time", "Daily", "Weekly", "Monthly", "Yearly"

extern const std::array<juce::String, kSchedulerYearCount> gSchedulerYearTexts;
extern const std::array<int, kSchedulerYearCount> gSchedulerYearIDs;

extern const std::array<juce::String, kSchedulerMonthCount> gSchedulerMonthTexts;
extern const std::array<int, kSchedulerMonthCount> gSchedulerMonthIDs;

extern const std::array<juce::String, kSchedulerDayCount> gSchedulerDayTexts;
extern const std::array<int, kSchedulerDayCount> gSchedulerDayIDs;

extern const std::array<juce::String, kSchedulerHourCount> gSchedulerHourTexts;
extern const std::array<int, kSchedulerHourCount> gSchedulerHourIDs;

extern const std::array<juce::String, kSchedulerMinuteCount> gSchedulerMinuteTexts;
extern const std::array<int, kSchedulerMinuteCount> gSchedulerMinuteIDs;

extern const std::array<juce::String, kSchedulerRepeatCount> gSchedulerRepeatTexts;
extern const std::array<int, kSchedulerRepeatCount> gSchedulerRepeatIDs;
