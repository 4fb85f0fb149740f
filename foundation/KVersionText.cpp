/*
 * Orders version texts by turning each into three integers and comparing them from left to right.
 * Separators are located first, and the pieces between them go through KparseLeadingInteger, so
 * 4.10 ranks above 4.9. The major-only comparison shares the same search and the same reading of
 * the first number.
 */
#include "foundation/KVersionText.h"

#include "foundation/KTextConversions.h"

#include <array>

namespace
{
    using VersionNumbers = std::array<int, 3>;

    bool isVersionSeparator (juce::juce_wchar c)
    {
        for (const char* s = KUtility::kVersionSeparators; *s != 0; ++s)
            if (c == (juce::juce_wchar) *s)
                return true;
        return false;
    }

    int findSeparator (const juce::String& text, int from)
    {
        for (int i = juce::jmax (0, from); i < text.length(); ++i)
            if (isVersionSeparator (text[i]))
                return i;
        return -1;
    }

    int readNumber (const juce::String& text) { return KUtility::KparseLeadingInteger (text); }

    // p1 is the index of the first separator, or negative when there is none. A text that starts
    // with a separator has major 0: "-4" reads as 0, 4, 0, because '-' separates here and is no
    // sign.
    int readMajor (const juce::String& text, int p1)
    {
        if (p1 < 0)
            return readNumber (text);
        return p1 == 0 ? 0 : readNumber (text.substring (0, p1));
    }

    // Two separators in a row leave no characters between them: the number is then read
    // from the rest of the text, which starts with the second separator (so 4..6 is 4, 0, 6).
    VersionNumbers readVersion (const juce::String& text)
    {
        const int p1 = findSeparator (text, 0);
        if (p1 < 0)
            return { readNumber (text), 0, 0 };

        VersionNumbers numbers { readMajor (text, p1), 0, 0 };

        const int p2 = findSeparator (text, p1 + 1);
        if (p2 < 0)
        {
            numbers[1] = readNumber (text.substring (p1 + 1));
            return numbers;
        }

        numbers[1] = readNumber (p2 > p1 + 1 ? text.substring (p1 + 1, p2) : text.substring (p1 + 1));

        // With no third separator p3 is -1, which also fails this test, so the last number is read
        // from the rest of the text: "1_2-3" has p1 = 1, p2 = 3 and gives 1, 2, 3.
        const int p3 = findSeparator (text, p2 + 1);
        numbers[2] = readNumber (p3 > p2 + 1 ? text.substring (p2 + 1, p3) : text.substring (p2 + 1));
        return numbers;
    }
}

namespace KUtility
{
    bool KcompareVersionText (const juce::String& first, const juce::String& second)
    {
        if (first.isEmpty())
            return true;
        if (second.isEmpty())
            return false;

        const auto a = readVersion (first);
        const auto b = readVersion (second);
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return a[i] < b[i];

        // All three numbers are equal, as for "4.1" and "4.1.0"; equal counts as not newer.
        return true;
    }

    bool KcompareMajorVersionText (const juce::String& first, const juce::String& second)
    {
        if (first.isEmpty())
            return true;
        if (second.isEmpty())
            return false;

        return readMajor (first, findSeparator (first, 0)) <= readMajor (second, findSeparator (second, 0));
    }
}
