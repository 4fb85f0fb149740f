/*
 * Builds the per-edition text lists once, during static initialisation, into one constant object.
 * Plain C strings for editions 0 to 7 sit in a constant array, and makeTable spreads them over the
 * flat lists that lookups index by edition number. Entries it does not fill stay empty strings, so
 * editions 9 and 10 have no text at all. Static objects in other source files may be constructed
 * earlier, so their constructors must not read the table.
 */
#include "foundation/KEditionTable.h"

namespace
{
    // The rows of kEditions fill these fields by position, so a field added or moved here needs
    // the same change in all eight rows.
    struct KEditionInfo
    {
        const char* name;
        const char* logo;
        const char* panelProduct;
        const char* notice;
        const char* applicationName;
        const char* helpBase;
        const char* helpDocument;
    };

    // Editions 0 to 7 share this code under their own names; 8 to 10 are the newer builds
    // whose names and help come from elsewhere (this build is edition 9).
    const KEditionInfo kEditions[8] = {
        { "Kelvan", "LogoWhiteOnBlack_png", "Kelvan Tapview", "\n\nKelvan Audio Systems. All rights reserved.",
          "Pembra Console", "https://help.kelvan.example/console/", "PembraConsoleHelp.pdf" },
        { "Corvane", "LogoCorvane_png", "Corvane Touch", "\n\nCorvane Sound. All rights reserved.",
          "Corvane Console", "https://help.corvane.example/", "CorvaneConsoleHelp.pdf" },
        { "Altivox", "LogoAltivox_png", "Altivox Panel", "\n\nAltivox Professional. All rights reserved.",
          "Altivox Designer", "https://help.altivox.example/", "AltivoxDesignerHelp.pdf" },
        { "Brenna", "LogoBrenna_png", "Brenna Control", "\n\nBrenna Audio. All rights reserved.",
          "Brenna System Console", "https://help.brenna.example/", "BrennaConsoleHelp.pdf" },
        { "Deltamar", "LogoDeltamar_png", "Deltamar Touch", "\n\nDeltamar Acoustics. All rights reserved.",
          "Deltamar Console", "https://help.deltamar.example/", "DeltamarConsoleHelp.pdf" },
        { "Evora", "LogoEvora_png", "Evora Panel", "\n\nEvora Sound Systems. All rights reserved.",
          "Evora Console", "https://help.evora.example/", "EvoraConsoleHelp.pdf" },
        { "Fjordline", "LogoFjordline_png", "Fjordline Touch", "\n\nFjordline Audio. All rights reserved.",
          "Fjordline Console", "https://help.fjordline.example/", "FjordlineConsoleHelp.pdf" },
        { "Galen", "LogoGalen_png", "Galen Control", "\n\nGalen Pro Audio. All rights reserved.",
          "Galen Console", "https://help.galen.example/", "GalenConsoleHelp.pdf" },
    };

    // The order is the row index r of recoveryMenuTitles, so reordering these strings changes
    // which title a row gives.
    const char* const kRecoveryMenuTitles[KEditionTable::kNumRecoveryMenuRows] = {
        "USB Firmware Recovery", "System (BIOS) Update", "Advanced BIOS Upgrade", "Advanced Recovery"
    };

    KEditionTable makeTable()
    {
        // Rows are 11 entries apart although the loop fills only eight: row 2 of edition 3 is
        // entry 2 × 11 + 3 = 25.
        constexpr int n = KEditionTable::kNumEditions;
        KEditionTable t;

        for (int e = 0; e < 8; ++e)
        {
            const auto& info = kEditions[e];
            t.editionNames[e] = info.name;
            t.logoNames[e] = info.logo;
            t.editionTexts[0 * n + e] = info.panelProduct;
            t.editionTexts[1 * n + e] = info.notice;
            t.editionTexts[2 * n + e] = info.applicationName;

            for (int r = 0; r < KEditionTable::kNumRecoveryMenuRows; ++r)
                t.recoveryMenuTitles[r * n + e] = kRecoveryMenuTitles[r];

            t.helpBaseAddresses[e] = info.helpBase;
            // The same document goes into all seven language columns; edition 2 fills entries 14
            // to 20.
            for (int c = 0; c < KEditionTable::kNumLanguageColumns; ++c)
                t.helpDocuments[e * KEditionTable::kNumLanguageColumns + c] = info.helpDocument;
        }

        // Edition 8 names its control product and application only.
        t.editionTexts[0 * n + 8] = "Vostra Console";
        // This is entry 2 × 11 + 8 = 30; the notice in row 1 stays empty for this edition.
        t.editionTexts[2 * n + 8] = "Vostra Console";
        return t;
    }
}

const KEditionTable gEditionTable = makeTable();
