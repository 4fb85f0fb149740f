/*
 * Checks the row lookups of three text tables (interface, message and status) against known rows,
 * and the setters that choose the language column for each table. A test sets a column, looks up a
 * row by number and compares the text, or the address, that comes back. The language is
 * process-wide state, so the fixture resets it around each test, and tests that set no language
 * rely on starting in English. Row numbers and texts are tied to the table contents and must
 * change with them.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    enum Column { english = 0, simplifiedChinese, traditionalChinese, german, italian, french, spanish };


    /** Every test starts with all three tables in English and puts them back afterwards. */
    class LocalizedText : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture object for every test, so this member's constructor and
        // destructor run around each test body, even when an ASSERT ends the body early.
        KTest::KScopedProcessStateReset stateReset;

        static void setAll (int column)
        {
            KUtility::KsetTextLanguage (column);
            KUtility::KsetMessageLanguage (column);
            KUtility::KsetShortTextLanguage (column);
        }
    };

    using Lookup = const juce::String& (*) (int);
    using Setter = void (*) (int);

    // Function pointers let one loop run the same checks on three separate lookups. Lookup returns
    // a reference, so a function that returned a string by value would not fit here.
    struct Table
    {
        const char* name;
        Lookup lookup;
        Setter setLanguage;
        int rows;
        const char* unknown;
    };

    const Table kTables[] = {
        { "interface", KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 1015, "*** Unknown ***" },
        { "messages", KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 544, "*** Unknown Message ***" },
        { "status", KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 231, "*** Unknown Message ***" },
    };
}

TEST_F (LocalizedText, RowsOutsideATableGiveItsUnknownText)
{
    for (const auto& t : kTables)
    {
        SCOPED_TRACE (t.name);
        for (int column = english; column <= spanish; ++column)
        {
            t.setLanguage (column);
            EXPECT_EQ (juce::String (t.unknown), t.lookup (t.rows));
            EXPECT_EQ (juce::String (t.unknown), t.lookup (t.rows + 1000));
            EXPECT_EQ (juce::String (t.unknown), t.lookup (-1));
            EXPECT_EQ (juce::String (t.unknown), t.lookup (std::numeric_limits<int>::min()));
            // The last valid row must not give the unknown text, which pins the limit from both
            // sides: for the interface table 1014 is inside and 1015 is outside.
            EXPECT_NE (juce::String (t.unknown), t.lookup (t.rows - 1));
        }
    }
}

TEST_F (LocalizedText, TableSizesAreFixed)
{
    // The sizes are written as literals so that adding or removing a row fails here. The same
    // numbers stand in kTables and have to change together with these.
    EXPECT_EQ (1015, KUtility::kNumInterfaceTexts);
    EXPECT_EQ (544, KUtility::kNumMessageTexts);
    EXPECT_EQ (231, KUtility::kNumShortTexts);
}

TEST_F (LocalizedText, EmptyEntryFallsBackToEnglish)
{
    KUtility::KsetTextLanguage (simplifiedChinese);
    EXPECT_EQ (KTest::utf8 ("\xe7\xbd\x91\xe7\xbb\x9c\xe6\xa8\xa1\xe5\xbc\x8f"), KUtility::KgetLocalizedText (0));
    // Row 35 has no simplified Chinese entry, so the English text comes back, while row 0 above
    // has its own.
    EXPECT_EQ ("Clear", KUtility::KgetLocalizedText (35));

    KUtility::KsetTextLanguage (italian);
    EXPECT_EQ ("Firma : ", KUtility::KgetLocalizedText (569));
    EXPECT_EQ ("Network View", KUtility::KgetLocalizedText (0));

    KUtility::KsetTextLanguage (french);
    EXPECT_EQ ("Language Setup", KUtility::KgetLocalizedText (714));
}

TEST_F (LocalizedText, RowEmptyInEveryColumnGivesEmptyText)
{
    for (int column = english; column <= spanish; ++column)
    {
        KUtility::KsetTextLanguage (column);
        // The fallback ends at English: when that entry is empty too, the result is an empty
        // string and not the unknown text, because the row number itself is valid.
        EXPECT_TRUE (KUtility::KgetLocalizedText (1000).isEmpty());
        EXPECT_TRUE (KUtility::KgetLocalizedText (107).isEmpty());
    }
    KUtility::KsetMessageLanguage (german);
    EXPECT_TRUE (KUtility::KgetLocalizedMessageText (504).isEmpty());
}

// The versions a screen measures are what each language's lookup gives, whatever the current
// language: an empty entry is the English one, a row outside the table has none.
TEST_F (LocalizedText, TheVersionsOfARowAreWhatEachLanguageShows)
{
    struct Case
    {
        const char* name;
        juce::StringArray (*versions) (int);
        Lookup lookup;
        Setter setLanguage;
        int row;
    };
    const Case cases[] = {
        { "interface text with every translation", KUtility::KgetLocalizedTextVersions, KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 0 },
        { "interface text with an Italian entry", KUtility::KgetLocalizedTextVersions, KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 569 },
        { "interface text empty in every column", KUtility::KgetLocalizedTextVersions, KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 1000 },
        { "message with translations", KUtility::KgetLocalizedMessageTextVersions, KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 287 },
        { "message in English only", KUtility::KgetLocalizedMessageTextVersions, KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 410 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The versions are fetched while German is current, so a result that depended on the
        // current language would differ from the lookups below.
        c.setLanguage (german);
        const auto versions = c.versions (c.row);
        // Seven entries, for columns 0 (english) to 6 (spanish). ASSERT stops here on another
        // size, before the loop indexes the array by column.
        ASSERT_EQ (7, versions.size());
        for (int column = english; column <= spanish; ++column)
        {
            c.setLanguage (column);
            EXPECT_EQ (c.lookup (c.row), versions[column]) << "column " << column;
        }
    }
    // A row outside the table gives an empty array here, whereas the plain lookup gives the
    // unknown text.
    EXPECT_TRUE (KUtility::KgetLocalizedTextVersions (KUtility::kNumInterfaceTexts).isEmpty());
    EXPECT_TRUE (KUtility::KgetLocalizedMessageTextVersions (-1).isEmpty());
}

TEST_F (LocalizedText, EachTableHasItsOwnLanguage)
{
    // Only the message language changes. The other two tables must stay in the English set by the
    // fixture.
    KUtility::KsetMessageLanguage (german);

    EXPECT_EQ ("Bitte wählen Sie das Projekt aus, das geöffnet werden soll", KUtility::KgetLocalizedMessageText (0));
    EXPECT_EQ ("Network View", KUtility::KgetLocalizedText (0));
    EXPECT_EQ ("Device not Online.", KUtility::KgetLocalizedShortText (0));
}

TEST_F (LocalizedText, ColumnOutsideTheTableCountsAsEnglish)
{
    // 7 is the first column past spanish (6), and -1 is the nearest one below english.
    for (int column : { -1, 7, 100 })
    {
        SCOPED_TRACE (column);
        setAll (column);
        // The stored language itself becomes 0, so the bad column is replaced when it is set and
        // not merely tolerated by the lookups.
        EXPECT_EQ (0, gTextLanguage.load());
        EXPECT_EQ ("Network View", KUtility::KgetLocalizedText (0));
        EXPECT_EQ ("Device not Online.", KUtility::KgetLocalizedShortText (0));
    }
}

TEST_F (LocalizedText, LookupsReturnTheStoredObject)
{
    // Addresses are compared, not contents: callers get a reference to one lasting object. Rows
    // 5000 and 1015 are both outside the table and share a single unknown text.
    EXPECT_EQ (&KUtility::KgetLocalizedText (9), &KUtility::KgetLocalizedText (9));
    EXPECT_EQ (&KUtility::KgetLocalizedText (5000), &KUtility::KgetLocalizedText (KUtility::kNumInterfaceTexts));

    // The message and status tables keep separate unknown texts of equal content.
    EXPECT_NE (&KUtility::KgetLocalizedMessageText (KUtility::kNumMessageTexts), &KUtility::KgetLocalizedShortText (231));
}

TEST_F (LocalizedText, PreferenceChangeWaitsForTheNextStart)
{
    // Writing the setting does not go through KsetTextLanguage, so the column used by the lookups
    // stays as it was.
    KUtility::KgetSystemSettings().language = french; // as the general preference screen does
    EXPECT_EQ ("Network View", KUtility::KgetLocalizedText (0));
}

TEST_F (LocalizedText, LookupsAreSafeWhileTheLanguageChanges)
{
    std::atomic<bool> stop { false };
    std::thread reader ([&stop] {
        while (! stop)
        {
            const auto& text = KUtility::KgetLocalizedText (0);
            // Row 0 is "Network View" in English and "Netzwerk" in German. Whichever column is
            // current at the moment of the lookup, the reader must see one of these two whole
            // texts.
            ASSERT_TRUE (text == "Network View" || text == "Netzwerk");
        }
    });

    for (int i = 0; i < 2000; ++i)
        KUtility::KsetTextLanguage (i % 2 == 0 ? german : english);

    // The flag must be set before the join, since the reader loops until it sees it.
    stop = true;
    reader.join();
}
