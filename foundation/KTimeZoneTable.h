#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** One time zone a processor's clock can be set to. */
struct KTimeZone
{
    juce::String displayName;    ///< e.g. "(UTC-08:00) Pacific Time (US,Canada)"
    juce::String daylightSaving; ///< "true", "none" or "custom"
    juce::String rule;           ///< POSIX TZ form, e.g. "PST+08:00:00PDT+07:00:00"; west of UTC is positive
};

/** Rows of the time-zone table: row 0 is the custom zone, 1 to 99 the named zones. */
inline constexpr int kNumTimeZones = 100;

/** The time zones devices can be set to, in UTC-offset order after the custom row 0, with the
    labels, flags and rules exactly as devices exchange them; several rows share one rule.
    Built before main and never changed; read on any thread. */
extern const std::array<KTimeZone, kNumTimeZones> gTimeZoneTable;

/** Sample-rate codes of the devices: 0 is 48 kHz, 1 is 96 kHz, 2 is 192 kHz. */
inline constexpr int kNumSampleRates = 3;

/** The display name of each sample-rate code ("48KHz", "96KHz", "192KHz"), indexed by code;
    lists show them with item id = code + 1. Built before main, never changed, any thread. */
extern const std::array<juce::String, kNumSampleRates> gSampleRateNames;
