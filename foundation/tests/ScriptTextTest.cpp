/*
 * Checks KescapeJavaScriptText with pairs of input and expected output: what could end or break a
 * JavaScript string literal, or the script element around it, comes out escaped, and other text
 * stays as it is.
 */
#include "foundation/KScriptText.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

TEST (ScriptText, EscapesWhatWouldBreakAStringLiteral)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "Gain 1", "Gain 1" },
        { "say \"hi\"", "say \\\"hi\\\"" },
        { "it's", "it\\'s" },
        { "back\\slash", "back\\\\slash" },
        { "a\nb\rc\td", "a\\nb\\rc\\td" },
        { "x</script><script>alert(1)</script>", "x<\\/script><script>alert(1)<\\/script>" },
        { "a < b", "a < b" },
        { "bell\x07", "bell\\u0007" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (juce::String (c.expected), KUtility::KescapeJavaScriptText (juce::String::fromUTF8 (c.text)));
    }
}

TEST (ScriptText, KeepsNonAsciiTextAndEscapesLineSeparators)
{
    const auto text = juce::String::fromUTF8 ("\xe9\x9f\xb3\xe9\x87\x8f") + juce::String::charToString ((juce::juce_wchar) 0x2028);
    EXPECT_EQ (juce::String::fromUTF8 ("\xe9\x9f\xb3\xe9\x87\x8f") + "\\u2028", KUtility::KescapeJavaScriptText (text));
}
