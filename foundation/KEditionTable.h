#pragma once

#include <juce_core/juce_core.h>

/** The per-edition names, titles, logos, menu titles and help addresses. The console is
    built for one edition among several sharing this code; KUtility's edition lookups read
    these lists with the edition number. Fixed data, read on any thread. */
struct KEditionTable
{
    static constexpr int kNumEditions = 11;
    static constexpr int kNumEditionTextRows = 4;
    static constexpr int kNumRecoveryMenuRows = 4;
    static constexpr int kNumLanguageColumns = 7;

    /** Entry e: the name of edition e. */
    juce::String editionNames[kNumEditions];

    /** Entry e: the image resource name of edition e's logo. */
    juce::String logoNames[kNumEditions];

    /** Entry r × 11 + e: row 0 touch-panel product name, 1 About notice line, 2 application
        name, 3 empty. */
    juce::String editionTexts[kNumEditionTextRows * kNumEditions];

    /** Entry r × 11 + e: USB firmware recovery, system (BIOS) update, advanced BIOS upgrade,
        advanced recovery menu titles. */
    juce::String recoveryMenuTitles[kNumRecoveryMenuRows * kNumEditions];

    /** Entry e: the help base address, ending with a slash. */
    juce::String helpBaseAddresses[kNumEditions];

    /** Entry e × 7 + language column: the help document path relative to the base address. */
    juce::String helpDocuments[kNumEditions * kNumLanguageColumns];
};

/** The edition lists of this program, built before main and never changed. */
extern const KEditionTable gEditionTable;
