// The content of the three text tables as the console ships them: a sample of rows from the
// start, middle and end of each, byte for byte, every translation they are given, which
// entries of each language column stay empty, and that every other entry is translated with
// the blanks and line feeds its callers join by.

#include "foundation/KLocalizedText.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    /** The tests switch the tables' languages; they are put back afterwards. */
    class LocalizedTextTables : public ::testing::Test
    {
    protected:
        // The languages are set through free functions and so outlive a test. As a member this is
        // destroyed even when an assertion ends the test early.
        KTest::KScopedProcessStateReset stateReset;
    };

    // Column 0 is English, 1 Simplified Chinese, 2 Traditional Chinese, 3 German, 4 Italian, 5
    // French and 6 Spanish.
    constexpr int kColumns = 7;

    using Lookup = const juce::String& (*) (int);
    using Setter = void (*) (int);

    /** Rows first to last; one row when last is left out. */
    struct RowRange
    {
        // Not explicit, so that the lists below can write a single row as { 110 } beside a range
        // such as { 107, 108 }.
        RowRange (int onlyRow) : first (onlyRow), last (onlyRow) {}
        RowRange (int firstRow, int lastRow) : first (firstRow), last (lastRow) {}

        int first;
        // Belongs to the range: { 502, 504 } means three rows.
        int last;
    };

    struct RowCase
    {
        int row;
        const char* english;
    };

    /** Rows whose entry in a column differs from English, i.e. that hold a translation. */
    std::set<int> translatedRows (Lookup lookup, Setter setLanguage, int rows, int column)
    {
        // Compares the texts, not the entries, so a translation spelled like the English text
        // would not be counted. The table is left in the given column; the fixture puts the
        // language back.
        std::set<int> result;
        for (int row = 0; row < rows; ++row)
        {
            setLanguage (0);
            // A copy, so that the text is still at hand after the language is switched.
            const auto english = lookup (row);
            setLanguage (column);
            if (lookup (row) != english)
                result.insert (row);
        }
        return result;
    }

    /** The columns that hold translations beside English; Italian holds one entry only. */
    constexpr int kTranslatedColumns[] = { 1, 2, 3, 5, 6 };

    /** One of the three tables with the rules of its columns. */
    struct TextTable
    {
        // Appears in failure messages only; the table itself is told apart by its lookup function.
        const char* name;
        Lookup lookup;
        Setter set;
        int rows;
        // Rows without a translation in any column. emptyEntries adds them to the rows of each
        // column, so they are not repeated in the rules there.
        std::vector<RowRange> emptyInEveryColumn;
        // These rows must match those in GivenTranslations. The test of the joins skips them, so a
        // row listed here but not given there would lose that check unnoticed.
        std::set<int> givenRows; // rows whose translations are given word for word
    };

    const std::vector<TextTable>& textTables()
    {
        // Built at the first call and shared by the tests after that, which is why the function
        // can return a reference.
        static const std::vector<TextTable> tables {
            { "interface", KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, KUtility::kNumInterfaceTexts,
              { { 107, 108 }, { 110 }, { 125 }, { 157, 158 }, { 169 }, { 303 }, { 843 }, { 994, 1000 } },
              { 0, 176, 265, 266, 267, 268, 569 } },
            // 505 to 509 hold texts the console added to the empty rows at the end, 510 to 543 rows it
            // appended.
            { "message", KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, KUtility::kNumMessageTexts,
              { { 171 }, { 212 }, { 219 }, { 297 }, { 438 }, { 502, 504 } },
              { 0, 8, 12, 100 } },
            { "status", KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, KUtility::kNumShortTexts,
              {},
              { 0, 1, 2, 3 } },
        };
        return tables;
    }

    /** The rows a column of a table leaves empty, so that they show the English entry. */
    std::set<int> emptyEntries (const TextTable& table, int column)
    {
        // A rule belongs to one table, named by its lookup function, and one column. There is none
        // for Italian, whose few entries have a test of their own.
        struct Rule { Lookup lookup; int column; std::vector<RowRange> emptyRows; };
        // When a translation is added to or removed from a table, its row has to leave or join the
        // ranges here, or one of the two tests that use them fails. Gaps can be deliberate: the
        // French interface texts list 712 to 842 and 844 to 954, because 843 is among the rows
        // empty in every column.
        static const Rule rules[] = {
            { KUtility::KgetLocalizedText, 1,
              { { 35 }, { 103 }, { 132, 133 }, { 137 }, { 159 }, { 722 }, { 954 }, { 957, 959 }, { 961, 990 } } },
            { KUtility::KgetLocalizedText, 2,
              { { 35 }, { 103 }, { 132, 133 }, { 137 }, { 159 }, { 722 }, { 757 }, { 954 }, { 957, 959 }, { 961, 993 } } },
            { KUtility::KgetLocalizedText, 3,
              { { 35 }, { 103 }, { 132, 133 }, { 137 }, { 153 }, { 155, 156 }, { 345 }, { 484 }, { 594, 602 }, { 630, 641 },
                { 655 }, { 657, 658 }, { 661, 663 }, { 674 }, { 722 }, { 789, 795 }, { 825, 827 }, { 841, 842 }, { 844, 993 } } },
            { KUtility::KgetLocalizedText, 5,
              { { 103 }, { 132, 133 }, { 137 }, { 153 }, { 155, 156 }, { 344 }, { 396 }, { 597, 602 }, { 712, 842 },
                { 844, 954 }, { 957, 993 } } },
            { KUtility::KgetLocalizedText, 6,
              { { 103 }, { 132, 133 }, { 137 }, { 153 }, { 155, 156 }, { 313 }, { 597, 602 }, { 712, 842 },
                { 844, 954 }, { 957, 993 } } },
            { KUtility::KgetLocalizedMessageText, 1, { { 217 }, { 397 }, { 473, 496 } } },
            { KUtility::KgetLocalizedMessageText, 2, { { 217 }, { 397 }, { 473, 501 } } },
            { KUtility::KgetLocalizedMessageText, 3,
              { { 201 }, { 221 }, { 228, 231 }, { 233 }, { 235 }, { 259 }, { 290 }, { 312, 313 }, { 315 }, { 360, 361 },
                { 401, 437 }, { 439, 501 } } },
            { KUtility::KgetLocalizedMessageText, 5,
              { { 201 }, { 221 }, { 254 }, { 281, 296 }, { 298, 437 }, { 439, 501 } } },
            { KUtility::KgetLocalizedMessageText, 6,
              { { 201 }, { 221 }, { 281, 296 }, { 298, 437 }, { 439, 501 } } },
            { KUtility::KgetLocalizedShortText, 1, { { 221, 230 } } },
            { KUtility::KgetLocalizedShortText, 2, { { 38 }, { 221, 230 } } },
            { KUtility::KgetLocalizedShortText, 3,
              { { 72 }, { 115 }, { 118 }, { 143, 144 }, { 157, 159 }, { 163, 166 }, { 170 }, { 179 }, { 194, 230 } } },
            { KUtility::KgetLocalizedShortText, 5, { { 34, 230 } } },
            { KUtility::KgetLocalizedShortText, 6, { { 34, 230 } } },
        };

        std::set<int> rows;
        // Both ends of a range are inserted. The result is a set, so a row named twice does no
        // harm.
        auto add = [&rows] (const std::vector<RowRange>& ranges)
        {
            for (const auto& range : ranges)
                for (int row = range.first; row <= range.last; ++row)
                    rows.insert (row);
        };

        // The message texts in column 1 show the sum: 8 rows common to all columns, then 217, 397
        // and the 24 rows from 473 to 496, which makes 34.
        add (table.emptyInEveryColumn);
        // The function pointers are compared, so two tables must never share a lookup function. If
        // no rule matches, only the common rows remain.
        for (const auto& rule : rules)
            if (rule.lookup == table.lookup && rule.column == column)
                add (rule.emptyRows);
        return rows;
    }

    // Blanks and line feeds in front of the first other character; a text made of nothing else
    // comes back whole.
    juce::String leadingBlanks (const juce::String& text)
    {
        return text.initialSectionContainingOnly (" \n");
    }

    juce::String trailingBlanks (const juce::String& text)
    {
        // Walks back from the end to just behind the last other character. For "\n\nAb \n", six
        // characters long, end goes from 6 to 4 and the result is " \n". The test for 0 stops the
        // loop on a text of blanks only.
        int end = text.length();
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\n'))
            --end;
        return text.substring (end);
    }

    // Joins the rows with single blanks, so 3 and 7 become "3 7" and no rows give an empty text.
    std::string rowList (const std::vector<int>& rows)
    {
        std::string list;
        for (int row : rows)
            list += (list.empty() ? "" : " ") + std::to_string (row);
        return list;
    }

    // Reads the column that is set at the time, so the caller must switch its table to English
    // first.
    void expectEnglish (Lookup lookup, std::initializer_list<RowCase> cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.row);
            // The expected text goes through KTest::utf8 because some entries hold characters
            // outside ASCII, such as the replacement character in message row 530.
            EXPECT_EQ (KTest::utf8 (c.english), lookup (c.row));
        }
    }
}

TEST_F (LocalizedTextTables, InterfaceTextsInEnglish)
{
    // Each table has a language setter of its own; this one switches the interface texts.
    KUtility::KsetTextLanguage (0);
    // Rows 999 and 1000 are the last two of a run of empty rows, and 1001 is the first text after
    // it, so a row lost or added before them shows up here.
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
        { 1001, "Select the Lua Script file to save" },
        { 1002, "Refresh" },
        { 1003, "Advance Management" },
        { 1006, "The script could not be saved.\nFile: " },
        { 1014, "JOV I/O" },
    });
}

TEST_F (LocalizedTextTables, DialogMessagesInEnglish)
{
    KUtility::KsetMessageLanguage (0);
    // Many entries are pieces of a sentence that callers complete with a value, as in row 12,
    // which ends in an opening quote, or rows 523 to 527. Their blanks at either end are part of
    // the expected text.
    expectEnglish (KUtility::KgetLocalizedMessageText, {
        { 0, "Please select the project file to open." },
        { 8, "\n\nError Setting Project ONLINE:\n\nPlease fix the following error and retry.\n\n" },
        { 12, "Device \"" },
        { 100, " to " },
        { 255, "USB firmware upgrade successful.\n\nPlease reboot your device and connect the device to ethernet.\n\n"
               "Then follow the normal Ethernet firmware upgrade procedure to complete the upgrade." },
        { 473, "Number of characters in control object label is over display limit of : " },
        { 501, "Are you sure to clear the Preset data from the remote Panel?" },
        { 509, " objects of this project could not be read and were left out." },
        { 510, "The file is cut short: its end is missing." },
        { 511, "The file is not well formed at line " },
        { 512, ", column " },
        { 513, "The file's elements are nested too deeply to be read." },
        { 514, "An object of the project is missing or cannot be read: " },
        { 515, "This processor is the project's master web interface: the project web interface is loaded to this "
               "device, which takes over this function for the project. There is nothing more to set here." },
        { 516, "These selected devices were left out of the new project: the project has no device of their family and "
               "model to stand for them.\n\n" },
        { 517, "The file cannot be read: it is no regular file, but a folder, a pipe or a device." },
        { 518, "The file cannot be read: you have no permission to read it." },
        { 519, "The file cannot be read: it is too large." },
        { 520, "The file cannot be read." },
        { 521, "The file holds a zero byte at line " },
        { 522, "The file cannot be written: it is no regular file, but a folder, a pipe or a device." },
        { 523, " element (" },
        { 524, " elements (" },
        { 525, " attribute (" },
        { 526, " attributes (" },
        { 527, ") and " },
        { 528, ") of this project could not be read and will not be saved." },
        { 529, ") of this project could not be read and will not be saved." },
        { 530, "Text of this file holds bytes that are not valid in its encoding; they were read as the replacement character "
               "\xef\xbf\xbd, the first at line " },
        { 531, "." },
        { 532, "The file cannot be read: it is written in an encoding the console does not read: " },
        { 537, "These modules feed each other in a loop that runs through no feedback module, which cannot be compiled: the project "
               "cannot be saved until a link of each loop is removed or the loop is led through a feedback module." },
        { 538, "These modules feed each other in a loop that runs through no feedback module, which cannot be compiled; remove a link "
               "of the loop or lead it through a feedback module: " },
        { 539, "A module holds a link that leaves another module, which the editor does not show, and the link closes a loop of "
               "modules that feed each other; the file cannot be opened as it is. The module, the link and the loop: " },
    });
}

TEST_F (LocalizedTextTables, StatusTextsInEnglish)
{
    KUtility::KsetShortTextLanguage (0);
    // Row 230 is the last one the ranges of this table reach, so the sample covers both of its
    // ends.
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
    // Every translation the tables are specified with, in the columns Simplified Chinese,
    // Traditional Chinese, German, French and Spanish.
    struct Case { Lookup lookup; Setter set; int row; const char* texts[5]; };
    // Each row carries five texts in the order of the columns array below. They are compared
    // exactly, with their punctuation and blanks, so a tidied spelling in a table fails here.
    const Case cases[] = {
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 0,
          { "网络模式", "網絡模式", "Netzwerk", "Vue Réseau", "Visualización Red" } },
        // unlike the English entry none ends in a blank
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 176,
          { "网络模式：网络上检测到设备：", "網絡模式：網絡上檢測到設備：", "Netzwerkansicht: Erkannte Geräte im Netzwerk:",
            "Vue Réseau : Appareils détectés dans le Réseau :", "Visualización Red: Dispositivos detectados en la Red:" } },
        // a network condition and its grades, where English names an interval and its choices
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 265,
          { "网络条件：", "網絡條件：", "Netzwerkzustand", "État du Réseau :", "Condición de Red :" } },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 266,
          { "优秀 - 有线网络没有丢包", "優秀 - 有線網絡沒有丟包", "Ausgezeichnet - Kabelgebunden, ohne Paketverluste",
            "Excellent ñ Réseau filaire sans perte de paquets", "Excelente - Red cableada sin pérdida de paquetes" } },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 267,
          { "可接受 - WiFi网络无丢包", "可接受 - WiFi網絡無丟包", "Akzeptabel - WLAN, ohne Paketverluste",
            "Acceptable ñ Réseau Wi-Fi sans perte de paquets", "Aceptable - Red WiFi sin pérdida de paquetes" } },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 268,
          { "可怜 - WiFi网络与一些数据包丢失", "可憐 - WiFi網絡與一些數據包丟失", "Schwach - WLAN, unter Umständen Paketverluste",
            "Mauvaise ñ Réseau Wi-Fi avec perte de paquets", "Pobre - Red WiFi con alguna pérdida de paquetes" } },
        { KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, 569,
          { "公司名称：", "公司名稱：", "Firmen :", "Société :", "Empresa :" } },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 0,
          { "请选择项目", "請選擇項目", "Bitte wählen Sie das Projekt aus, das geöffnet werden soll",
            "Veuillez sélectionner le fichier de Projet à ouvrir.", "Por favor, seleccione el archivo de proyecto que desea abrir" } },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 8,
          { "\n\n错误设置项目联机：\n\n请修正以下错误，然后重试！\n\n", "\n\n錯誤設置項目聯機：\n\n請修正以下錯誤，然後重試！\n\n",
            "\n\nFehler beim ONLINE schalten des Projekts:\n\nBitte beheben Sie folgende Fehler und versuchen Sie es dann erneut!\n\n",
            "\n\nErreur lors du passage ONLINE du Projet :\n\nVeuillez corriger l'erreur suivante et réessayer !\n\n",
            "\n\nError Configurando el Proyecto ONLINE:\n\nPor favor solucione el siguiente error y vuélvalo a intentar\n\n" } },
        // the blank and quote before the device name that follows stay
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 12,
          { "设备 \"", "設備 \"", "Gerät \"", "Appareil \"", "Dispositivo \"" } },
        { KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, 100,
          { " 到 ", " 到 ", " zu ", " vers ", " a " } },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 0,
          { "设备不在线.", "設備不在線.", "Gerät nicht Online.", "Appareil pas Online.", "¡Dispositivo no OnLine." } },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 1,
          { "设备未准备.", "設備未準備.", "noch kein Projekt hochgeladen.", "Aucun Projet chargé .", "¡Dispositivo no Preparado." } },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 2,
          { "不支持此固件版本.", "不支持此固件版本.", "Diese Firmware wird nicht unterstützt.",
            "Non compatible avec cette version de firmware .", "¡No se soporta esta versión de firmware." } },
        { KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 3,
          { "设备未登录.", "設備未登錄.", "Passwortschutz.", "Protection par mot de passe .", "¡Dispositivo protegido con contraseña." } },
    };
    // Turns the position of a text into its column. Column 4, Italian, is left out: for message
    // row 100 the fourth text, " vers ", has index 3 and is looked up in column 5.
    const int columns[5] = { 1, 2, 3, 5, 6 };

    for (const auto& c : cases)
    {
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE (juce::String (c.row) + " column " + juce::String (columns[i]));
            // The setter comes from the case, since the three tables keep their languages apart;
            // switching another table would leave this lookup unchanged.
            c.set (columns[i]);
            EXPECT_EQ (KTest::utf8 (c.texts[i]), c.lookup (c.row));
        }
        // Back to English before the next case, which may belong to another table.
        c.set (0);
    }

    // The single Italian entry, checked here for its wording; the next test shows that there are
    // no others.
    KUtility::KsetTextLanguage (4);
    EXPECT_EQ (KTest::utf8 ("Firma : "), KUtility::KgetLocalizedText (569));
}

TEST_F (LocalizedTextTables, ItalianHoldsOnlyOneEntry)
{
    // The search runs over all rows of the table and compares with a set, so both a second Italian
    // entry and the loss of this one are noticed.
    EXPECT_EQ ((std::set<int> { 569 }), translatedRows (KUtility::KgetLocalizedText, KUtility::KsetTextLanguage, KUtility::kNumInterfaceTexts, 4));
    EXPECT_TRUE (translatedRows (KUtility::KgetLocalizedMessageText, KUtility::KsetMessageLanguage, KUtility::kNumMessageTexts, 4).empty());
    // Covers rows 0 to 230.
    EXPECT_TRUE (translatedRows (KUtility::KgetLocalizedShortText, KUtility::KsetShortTextLanguage, 231, 4).empty());
}

TEST_F (LocalizedTextTables, EntriesWithoutTranslationFallBackToEnglish)
{
    // The lookup gives the row's English entry itself. Translations added elsewhere do not
    // touch these; one added here is a fault.
    for (const auto& table : textTables())
    {
        for (int column : kTranslatedColumns)
        {
            // Only rows expected to be empty are visited; the next test takes the remaining ones,
            // so between them they cover each row of the five columns.
            for (int row : emptyEntries (table, column))
            {
                table.set (0);
                // The address is kept, not the text: falling back must return the English entry
                // itself, so even a translation with the same wording as English is found. This
                // relies on the lookup returning a reference to a stored entry that stays where it
                // is when the language changes.
                const auto* english = &table.lookup (row);
                table.set (column);
                // The text found is part of the message, as it tells which translation has turned
                // up in an empty place.
                EXPECT_EQ (english, &table.lookup (row)) << table.name << " row " << row << " column " << column
                                                         << " holds \"" << table.lookup (row).toStdString() << "\"";
            }
        }
        // Leaves the table in English before the loop goes on to the next one.
        table.set (0);
    }
}

TEST_F (LocalizedTextTables, EveryOtherEntryHoldsATranslation)
{
    // Outside the empty entries each of the five columns translates the English entry; a row
    // without an English text has nothing to translate and stays empty in every column.
    for (const auto& table : textTables())
    {
        for (int column : kTranslatedColumns)
        {
            const auto empty = emptyEntries (table, column);
            // Rows are collected and reported once per column, so that a single failure lists all
            // of them instead of one message per row.
            std::vector<int> missing, unexpected;
            for (int row = 0; row < table.rows; ++row)
            {
                // Already covered by the test before, which expects the opposite of these rows.
                if (empty.count (row) != 0)
                    continue;

                table.set (0);
                const auto* english = &table.lookup (row);
                table.set (column);
                // Goes by address like the test above. An entry that reads the same in both
                // languages, but is stored for the column, therefore counts as translated.
                const bool translated = english != &table.lookup (row);

                // Two different faults: a text where English has none, and no text where English
                // has one. An empty row without a translation is neither and passes.
                if (english->isEmpty() && translated)
                    unexpected.push_back (row);
                else if (english->isNotEmpty() && ! translated)
                    missing.push_back (row);
            }
            table.set (0);

            // Set only now, after the loop, because the table and column are all that the two
            // messages below need besides their row lists.
            SCOPED_TRACE (juce::String (table.name) + " column " + juce::String (column));
            EXPECT_TRUE (missing.empty()) << "rows without a translation: " << rowList (missing);
            EXPECT_TRUE (unexpected.empty()) << "rows translated without an English text: " << rowList (unexpected);
        }
    }
}

TEST_F (LocalizedTextTables, TranslationsKeepTheJoinsOfTheEnglishEntry)
{
    // Callers join rows with values and with other rows: the blanks and line feeds at both ends
    // and the number of line feeds are those of the English entry. The rows given word for word
    // (some without the English entry's trailing blank) are checked exactly above.
    for (const auto& table : textTables())
    {
        for (int column : kTranslatedColumns)
        {
            for (int row = 0; row < table.rows; ++row)
            {
                // These may differ from English at their ends: the English row 176 ends in a blank
                // and its translations do not.
                if (table.givenRows.count (row) != 0)
                    continue;

                table.set (0);
                // A reference and not a copy, since its address is compared below.
                const auto& english = table.lookup (row);
                table.set (column);
                const auto& text = table.lookup (row);
                // The same entry means that the column fell back to English, and comparing a text
                // with itself would prove nothing.
                if (&text == &english)
                    continue;

                SCOPED_TRACE (juce::String (table.name) + " row " + juce::String (row) + " column "
                              + juce::String (column) + ": \"" + text + "\"");
                // A caller that appends a name to a row relies on these characters; a translation
                // that lost its last blank would run into the value behind it.
                EXPECT_EQ (leadingBlanks (english), leadingBlanks (text));
                EXPECT_EQ (trailingBlanks (english), trailingBlanks (text));
                // The number of line feeds is the length lost when they are removed. The English
                // message row 255 has four, so its translations need four as well, wherever they
                // stand within the text.
                EXPECT_EQ (english.length() - english.removeCharacters ("\n").length(),
                           text.length() - text.removeCharacters ("\n").length());
            }
        }
        table.set (0);
    }
}

TEST_F (LocalizedTextTables, RowsEmptyInEveryLanguage)
{
    // The same rows as emptyInEveryColumn of the interface table, written out one by one. The
    // fallback test only shows that they return the English entry, whatever it holds; this one
    // shows that the entry is empty.
    const int emptyRows[] = { 107, 108, 110, 125, 157, 158, 169, 303, 843, 994, 995, 996, 997, 998, 999, 1000 };
    // Runs over all seven columns, English and Italian included, which the loops over
    // kTranslatedColumns leave out.
    for (int column = 0; column < kColumns; ++column)
    {
        KUtility::KsetTextLanguage (column);
        for (int row : emptyRows)
            EXPECT_TRUE (KUtility::KgetLocalizedText (row).isEmpty()) << row << " column " << column;
    }
}
