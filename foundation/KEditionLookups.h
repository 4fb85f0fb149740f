#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The edition this program is built for: 0 when the process starts, set to 9 once at the
    very start of the console's construction and never changed afterwards. Read on any
    thread (every file header carries it). */
extern std::atomic<int> gEditionID;

/** Lookups in the per-edition lists, the time-zone table and the sample-rate names. All read fixed data; the
    text lookups return a reference that stays valid until the process ends. Any thread. */
namespace KUtility
{
    /** The edition number of this build. */
    inline constexpr int kThisEditionID = 9;

    /** Result of KgetEditionIDFromName when no edition has the name. */
    inline constexpr int kUnknownEditionID = 11;

    int KgetEditionID();

    /** Sets the edition number to 9. Called once, first thing in the console's constructor. */
    void KinitializeEditionID();

    /** Puts the edition number back to 0, as the process starts (tests). */
    void KresetEditionID();

    /** The name of the current edition; empty for edition 9. */
    const juce::String& KgetEditionName();

    /** The lowest edition number whose name equals the name exactly (with case); 11 when
        none does. */
    int KgetEditionIDFromName (juce::String name);

    /** The logo image resource name of the current edition. */
    const juce::String& KgetEditionLogoName();

    /** Row 0 touch-panel product name, 1 About notice line, 2 application name, 3 empty, of
        the current edition; the empty text for another row. */
    const juce::String& KgetEditionText (int row);

    /** The USB firmware recovery menu title of the current edition. */
    const juce::String& KgetEditionRecoveryMenuTitle();

    /** The help base address of an edition joined with its help document for the settings'
        language; empty for an edition outside 0..10 or one without help. Message thread (it
        may make the settings object on first use). */
    juce::String KgetHelpDocumentURL (int edition);

    /** The display name of a time-zone row; empty outside 0..99. */
    const juce::String& KgetTimeZoneName (int row);

    /** The POSIX rule of a time-zone row; empty outside 0..99. */
    const juce::String& KgetTimeZoneRule (int row);

    /** 0 for an empty rule; else the lowest row 1..99 with exactly this rule; 0 (the custom
        row) when none has it. */
    int KgetTimeZoneIndexFromRule (const juce::String& rule);

    /** True only for a row 0..99 whose daylight-saving flag is exactly "true" ("none" and
        "custom" give false, whatever the rule holds). */
    bool KisTimeZoneDaylightSaving (int row);

    /** The display name of a sample-rate code 0..2 ("48KHz", "96KHz", "192KHz"); empty for
        another code. */
    juce::String KgetSampleRateName (int code);

    /** The regions of the settings' region index, in index order. */
    inline constexpr int kNumRegions = 8;

    /** The name of a region index 0..7 ("All", "Europe", "North_America", "South_America",
        "Africa", "Asia_Pacific", "China", "Others"), as definitions name the regions they are
        offered in (REGION); empty for another index. */
    juce::String KgetRegionName (int index);

    /** The name of a language index 0..6 ("English", "Simplify Chinese", "Traditional Chinese",
        "German", "Italian", "French", "Spanish"), as the console lists the languages it
        offers; empty for another index. */
    juce::String KgetLanguageName (int index);
}
