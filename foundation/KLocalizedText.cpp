/*
 * Serves interface, message and short texts from three tables, each with its own language column.
 * Each table is copied once from a flat array of C strings into strings that never change
 * afterwards, so lookups need no lock and can hand out references. A lookup reads its table's
 * language number with a relaxed atomic load, which is enough because the number guards no other
 * data. Switching language changes only that number; strings already copied or shown elsewhere
 * stay as they were.
 */
#include "foundation/KLocalizedText.h"

#include <vector>

// Built from resources/text/*.tsv by console_textgen.
extern const char* const kInterfaceTextData[];
extern const char* const kMessageTextData[];
extern const char* const kShortTextData[];

std::atomic<int> gTextLanguage { 0 };
std::atomic<int> gMessageLanguage { 0 };
std::atomic<int> gShortTextLanguage { 0 };

namespace
{
    constexpr int kColumns = 7;

    /** One table of rows × 7 texts and its text for a row outside the table. Built on first
        use (thread-safe) and never changed, so references to its entries stay valid. */
    struct KTextTable
    {
        // The array must hold at least rows × 7 non-null pointers, stored row by row with the
        // columns side by side. A row count larger than the array reads past its end.
        KTextTable (const char* const* data, int rows, const char* unknownText)
            : numRows (rows), unknown (unknownText)
        {
            entries.reserve ((size_t) (rows * kColumns));
            for (int i = 0; i < rows * kColumns; ++i)
                entries.emplace_back (juce::CharPointer_UTF8 (data[i]));
        }

        const juce::String& lookup (int row, int column) const noexcept
        {
            if (row < 0 || row >= numRows)
                return unknown;

            // A bad column falls back to column 0 while a bad row gives the unknown text: the row
            // decides whether there is a text at all, the column only which version.
            if (column < 0 || column >= kColumns)
                column = 0;

            // Row 2, column 3 is entry 2 * 7 + 3 = 17; if that is empty, entry 14, the row's first
            // column, is returned instead.
            const auto& entry = entries[(size_t) (row * kColumns + column)];
            return entry.isNotEmpty() ? entry : entries[(size_t) (row * kColumns)];
        }

        juce::StringArray versions (int row) const
        {
            juce::StringArray all;
            // The row is tested here because lookup would otherwise yield seven copies of the
            // unknown text instead of an empty array.
            if (row >= 0 && row < numRows)
                for (int column = 0; column < kColumns; ++column)
                    all.add (lookup (row, column));
            return all;
        }

        const int numRows;
        const juce::String unknown;
        std::vector<juce::String> entries;
    };

    const KTextTable& interfaceTable()
    {
        static const KTextTable table (kInterfaceTextData, KUtility::kNumInterfaceTexts, "*** Unknown ***");
        return table;
    }

    const KTextTable& messageTable()
    {
        static const KTextTable table (kMessageTextData, KUtility::kNumMessageTexts, "*** Unknown Message ***");
        return table;
    }

    const KTextTable& shortTextTable()
    {
        static const KTextTable table (kShortTextData, KUtility::kNumShortTexts, "*** Unknown Message ***");
        return table;
    }

    int validColumn (int column) noexcept
    {
        return (column >= 0 && column < kColumns) ? column : 0;
    }

    // Build the tables during static initialisation, as the rest of the program expects them
    // ready before main; first use from another static initialiser is covered by the statics.
    [[maybe_unused]] const bool tablesBuilt = (interfaceTable(), messageTable(), shortTextTable(), true);
}

namespace KUtility
{
    const juce::String& KgetLocalizedText (int row)
    {
        return interfaceTable().lookup (row, gTextLanguage.load (std::memory_order_relaxed));
    }

    const juce::String& KgetLocalizedMessageText (int row)
    {
        return messageTable().lookup (row, gMessageLanguage.load (std::memory_order_relaxed));
    }

    const juce::String& KgetLocalizedShortText (int row)
    {
        return shortTextTable().lookup (row, gShortTextLanguage.load (std::memory_order_relaxed));
    }

    juce::StringArray KgetLocalizedTextVersions (int row)
    {
        return interfaceTable().versions (row);
    }

    juce::StringArray KgetLocalizedMessageTextVersions (int row)
    {
        return messageTable().versions (row);
    }

    juce::String KgetFixedText (const char* const (&versions)[7])
    {
        // The language variables are extern and can be stored to without the setters, so the
        // column is checked again before it indexes the array.
        const int column = validColumn (gTextLanguage.load (std::memory_order_relaxed));
        const char* text = versions[column];
        if (text == nullptr || *text == 0)
            text = versions[0];
        return juce::String::fromUTF8 (text != nullptr ? text : "");
    }

    // The setters store a corrected column, so 7 or -1 is kept as 0.
    void KsetTextLanguage (int column) { gTextLanguage = validColumn (column); }
    void KsetMessageLanguage (int column) { gMessageLanguage = validColumn (column); }
    void KsetShortTextLanguage (int column) { gShortTextLanguage = validColumn (column); }
}
