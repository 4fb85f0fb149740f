#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One time zone the device network setup screen offers. */
struct KTimeZone
{
    juce::String displayName;    ///< e.g. "(UTC-08:00) Pacific Time (US,Canada)"
    juce::String daylightSaving; ///< "true", "none" or "custom"
    juce::String rule;           ///< POSIX TZ form, e.g. "PST+08:00:00PDT+07:00:00"; west of UTC is positive
};

/** Rows of the time-zone table: row 0 is the custom zone, 1 to 99 the named zones. */
inline constexpr int kNumTimeZones = 100;

/** The time zones devices can be set to, in UTC-offset order after the custom row 0; several
    rows share one rule. Built before main and never changed; read on any thread. */
extern const std::array<KTimeZone, kNumTimeZones> gTimeZoneTable;
