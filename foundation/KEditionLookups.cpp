/*
 * Answers lookups in fixed tables: texts of the running edition, time zones, sample rates, regions
 * and languages. The edition lookups depend on one shared number, which KinitializeEditionID must
 * set before they are asked; until then they answer for edition 0. An index outside its table
 * gives an empty text or false instead of reading past the end. Searches by name or rule run the
 * other way, from text to index.
 */
#include "foundation/KEditionLookups.h"

#include "foundation/KEditionTable.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTimeZoneTable.h"

#include <iterator>

std::atomic<int> gEditionID { 0 };

namespace
{
    constexpr int kNumEditions = KEditionTable::kNumEditions;

    const juce::String& emptyText()
    {
        // The lookups return references, so their empty answer must be an object that outlives the
        // call.
        static const juce::String empty;
        return empty;
    }

    bool isEdition (int edition) noexcept { return edition >= 0 && edition < kNumEditions; }

    // The edition number is set by our own code, but an out-of-range value must still never
    // index past the lists.
    const juce::String& editionEntry (const juce::String* list, int row, int numRows)
    {
        // Loaded once, so the number that passes the range test is the one used as index even if
        // another thread changes it in between.
        const int edition = gEditionID.load();
        if (! isEdition (edition) || row < 0 || row >= numRows)
            return emptyText();

        // Each row holds one entry per edition side by side: with 3 editions, row 2 of edition 1
        // would be entry 2 * 3 + 1 = 7.
        return list[row * kNumEditions + edition];
    }

    bool isTimeZoneRow (int row) noexcept { return row >= 0 && row < kNumTimeZones; }
}

namespace KUtility
{
    int KgetEditionID() { return gEditionID.load(); }

    void KinitializeEditionID() { gEditionID = kThisEditionID; }

    void KresetEditionID() { gEditionID = 0; }

    const juce::String& KgetEditionName() { return editionEntry (gEditionTable.editionNames, 0, 1); }

    int KgetEditionIDFromName (juce::String name)
    {
        // The comparison is exact, letter case included, and the first match wins.
        for (int e = 0; e < kNumEditions; ++e)
            if (gEditionTable.editionNames[e] == name)
                return e;

        return kUnknownEditionID;
    }

    const juce::String& KgetEditionLogoName() { return editionEntry (gEditionTable.logoNames, 0, 1); }

    const juce::String& KgetEditionText (int row)
    {
        return editionEntry (gEditionTable.editionTexts, row, KEditionTable::kNumEditionTextRows);
    }

    const juce::String& KgetEditionRecoveryMenuTitle()
    {
        return editionEntry (gEditionTable.recoveryMenuTitles, 0, KEditionTable::kNumRecoveryMenuRows);
    }

    juce::String KgetHelpDocumentURL (int edition)
    {
        const int column = KgetSystemSettings().KgetLanguageIndex();

        // The edition comes from the caller and not from gEditionID, so it needs its own range
        // test before it indexes the lists.
        if (! isEdition (edition))
            return {};

        // Nothing is put between the two, and an empty document is not replaced by English.
        return gEditionTable.helpBaseAddresses[edition]
             + gEditionTable.helpDocuments[edition * KEditionTable::kNumLanguageColumns + column];
    }

    const juce::String& KgetTimeZoneName (int row)
    {
        return isTimeZoneRow (row) ? gTimeZoneTable[(size_t) row].displayName : emptyText();
    }

    const juce::String& KgetTimeZoneRule (int row)
    {
        return isTimeZoneRow (row) ? gTimeZoneTable[(size_t) row].rule : emptyText();
    }

    int KgetTimeZoneIndexFromRule (const juce::String& rule)
    {
        if (rule.isEmpty())
            return 0;

        // Row 0 is left out because 0 is already the answer for a rule that is not found; callers
        // cannot tell the two apart.
        for (int row = 1; row < kNumTimeZones; ++row)
            if (gTimeZoneTable[(size_t) row].rule == rule)
                return row;

        return 0;
    }

    bool KisTimeZoneDaylightSaving (int row)
    {
        // The table keeps the flag as text, and only exactly "true" in lower case counts.
        return isTimeZoneRow (row) && gTimeZoneTable[(size_t) row].daylightSaving == "true";
    }

    juce::String KgetSampleRateName (int code)
    {
        return code >= 0 && code < kNumSampleRates ? gSampleRateNames[(size_t) code] : juce::String();
    }

    juce::String KgetRegionName (int index)
    {
        // The position is the region's index, so the order matters. More names than kNumRegions do
        // not compile, while fewer would leave null entries at the end.
        static const char* const names[kNumRegions] = { "All", "Europe", "North_America", "South_America",
                                                         "Africa", "Asia_Pacific", "China", "Others" };
        return index >= 0 && index < kNumRegions ? juce::String (names[index]) : juce::String();
    }

    juce::String KgetLanguageName (int index)
    {
        // The range test takes its limit from the list itself, so a name added at the end is found
        // without another change.
        static const char* const names[] = { "English", "Simplify Chinese", "Traditional Chinese", "German",
                                             "Italian", "French", "Spanish" };
        return index >= 0 && index < (int) std::size (names) ? juce::String (names[index]) : juce::String();
    }
}
