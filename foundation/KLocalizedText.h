#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Language index of each localised table (0 English, 1 Simplified Chinese, 2 Traditional
    Chinese, 3 German, 4 Italian, 5 French, 6 Spanish). Written on the message thread, read
    by lookups on any thread. */
extern std::atomic<int> gTextLanguage;
extern std::atomic<int> gMessageLanguage;
extern std::atomic<int> gShortTextLanguage;

namespace KUtility
{
    /** Rows of the three tables. */
    inline constexpr int kNumInterfaceTexts = 1015;
    inline constexpr int kNumMessageTexts = 544;
    inline constexpr int kNumShortTexts = 231;

    /** Interface text of a row in the current interface language, the English entry when
        that one is empty, "*** Unknown ***" for a row outside the table. The reference stays
        valid until the process ends. Any thread. */
    const juce::String& KgetLocalizedText (int row);

    /** Dialog message of a row; "*** Unknown Message ***" outside the table. */
    const juce::String& KgetLocalizedMessageText (int row);

    /** Device status and tooltip text of a row; "*** Unknown Message ***" outside the table. */
    const juce::String& KgetLocalizedShortText (int row);

    /** A row's versions in the seven language columns, in the tables' order, each as the
        lookups above would give it in that language (an empty one reads as English): what a
        screen measures to be wide enough in every language. Empty outside the table. */
    juce::StringArray KgetLocalizedTextVersions (int row);
    juce::StringArray KgetLocalizedMessageTextVersions (int row);

    /** One fixed text that carries its own versions in the tables' column order (UTF-8,
        English first): the current interface language's version, English when that one is
        empty or null. */
    juce::String KgetFixedText (const char* const (&versions)[7]);

    /** Set the language column of one table. A column outside 0..6 counts as English. */
    void KsetTextLanguage (int column);
    void KsetMessageLanguage (int column);
    void KsetShortTextLanguage (int column);
}
