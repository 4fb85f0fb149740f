// The content of the three text tables as the console ships them: a sample of rows from the
// start, middle and end of each, byte for byte, and which language columns are filled.

#include "foundation/KLocalizedText.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
    /** The tests switch the tables' languages; they are put back afterwards. */
    class LocalizedTextTables : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
    };

    constexpr int kColumns = 7;

    using Lookup = const juce::String& (*) (int);
    using Setter = void (*) (int);

    struct RowCase
    {
        int row;
        const char* english;
    };

    /** Rows whose entry in a column differs from English, i.e. that hold a translation. */
    std::set<int> translatedRows (Lookup lookup, Setter setLanguage, int rows, int column)
    {
        std::set<int> result;
        for (int row = 0; row < rows; ++row)
        {
            setLanguage (0);
            const auto english = lookup (row);
            setLanguage (column);
            if (lookup (row) != english)
                result.insert (row);
        }
        return result;
    }

    void expectEnglish (Lookup lookup, std::initializer_list<RowCase> cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.row);
            EXPECT_EQ (KTest::utf8 (c.english), lookup (c.row));
        }
    }
}

TEST_F (LocalizedTextTables, InterfaceTextsInEnglish)
{
    KUtility::KsetTextLanguage (0);
    expectEnglish (KUtility::KgetLocalizedText, {
        { 0, "Network View" },
        { 1, "Project View" },
        { 9, "Open Project..." },
        { 35, "Clear" },
        { 79, "Ok" },
        { 176, "Network View: Devices detected on all network interfaces: " },
        { 389, "Disable Log" },
        { 500, "Remove 3rd Party Control Object Name" },
        { 714, "Language Setup" },
        { 957, "Serial Number :" },
        { 999, "" },
        { 1000, "" },
    });
}

TEST_F (LocalizedTextTables, DialogMessagesInEnglish)
{
    KUtility::KsetMessageLanguage (0);
    expectEnglish (KUtility::KgetLocalizedMessageText, {
        { 0, "Please select the project file to open." },
        { 8, "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry.\n\n" },
        { 12, "Device \"" },
        { 100, " to " },
        { 255, "USB firmware upgrade successful.\n\nPlease reboot your device and connect the device to ethernet.\n\n"
               "Then follow the normal Ethernet firmware upgrade procedure to complete the upgrade." },
        { 473, "Number of characters in control object label is over display limit of : " },
        { 501, "Are you sure to clear the Preset data from the remote Panel?" },
        { 509, "" },
    });
}

TEST_F (LocalizedTextTables, StatusTextsInEnglish)
{
    KUtility::KsetShortTextLanguage (0);
    expectEnglish (KUtility::KgetLocalizedShortText, {
        { 0, "Device not Online." },
        { 3, "Device not login." },
        { 38, "Maximize Window" },
        { 84, "DSP processing resource usage (MIPS) in core " },
        { 85, "Data memory resource usage in core " },
        { 150, "Indicate whether the embedded web browser object will display a RELOAD button to reload the current web page." },
        { 230, "Estimated Phantom Power usage assuming maximum of 10mA per powered microphone." },
    });
}

TEST_F (LocalizedTextTables, GivenTranslations)
{
    struct Case { Lookup lookup; Setter set; int row; int column; const char* text; };
    const Case cases[] = {
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 0, 3, "Netzwerk" },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 0, 6, "Visualización Red" },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 176, 5, "Vue Réseau : Appareils détectés dans le Réseau :" },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 266, 3, "Ausgezeichnet - Kabelgebunden, ohne Paketverluste" },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 569, 4, "Firma : " },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 569, 2, "公司名稱：" },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 12, 1, "设备 \"" },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 100, 5, " vers " },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 8, 3,
          "\n\nFehler beim ONLINE schalten des Projekts:\n\nBitte beheben Sie folgende Fehler und versuchen Sie es dann erneut!\n\n" },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 0, 6, "¡Dispositivo no OnLine." },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 1, 3, "noch kein Projekt hochgeladen." },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 3, 5, "Protection par mot de passe ." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " column " + juce::String (c.column));
        c.set (c.column);
        EXPECT_EQ (KTest::utf8 (c.text), c.lookup (c.row));
        c.set (0);
    }
}

TEST_F (LocalizedTextTables, ItalianHoldsOnlyOneEntry)
{
    EXPECT_EQ ((std::set<int> { 569 }), translatedRows (KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 1001, 4));
    EXPECT_TRUE (translatedRows (KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 510, 4).empty());
    EXPECT_TRUE (translatedRows (KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 231, 4).empty());
}

TEST_F (LocalizedTextTables, FilledColumnsOfTheOtherLanguages)
{
    // Until the remaining translations are added, these are the rows each column translates.
    const std::set<int> interfaceRows { 0, 176, 265, 266, 267, 268, 569 };
    const std::set<int> messageRows { 0, 8, 12, 100 };
    const std::set<int> statusRows { 0, 1, 2, 3 };

    for (int column : { 1, 2, 3, 5, 6 })
    {
        SCOPED_TRACE (column);
        EXPECT_EQ (interfaceRows, translatedRows (KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 1001, column));
        EXPECT_EQ (messageRows, translatedRows (KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 510, column));
        EXPECT_EQ (statusRows, translatedRows (KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 231, column));
    }
}

TEST_F (LocalizedTextTables, RowsEmptyInEveryLanguage)
{
    const int emptyRows[] = { 107, 108, 110, 125, 157, 158, 169, 303, 843, 994, 995, 996, 997, 998, 999, 1000 };
    for (int column = 0; column < kColumns; ++column)
    {
        KUtility::KsetTextLanguage (column);
        for (int row : emptyRows)
            EXPECT_TRUE (KUtility::KgetLocalizedText (row).isEmpty()) << row << " column " << column;
    }
}
