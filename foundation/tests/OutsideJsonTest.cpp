#include "foundation/KOutsideJson.h"

#include <gtest/gtest.h>

// Numbers whose digits would overflow the framework's counters are refused before it parses
// them; everything else, strings with long digit runs included, reads as the framework reads it.
TEST (OutsideJson, NumbersBeyondTheParsersCountersAreRefusedAndTheRestParses)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    const Case cases[] {
        { "[123456789012345678]", true },
        { "[-123456789012345678]", true },
        { "[1234567890123456789]", false },
        { "[-1234567890123456789]", false },
        { "{\"k\": [1, 2, 12345678901234567890]}", false },
        { "[12345678901234567890.5]", false },          // the whole part is added up before the point
        { "[0.123456789012345678901234567890]", true },  // a fraction is read without adding it up
        { "[1.5e123456789]", true },
        { "[1e1234567890]", false },
        { "[1E-1234567890]", false },
        { "[2.5e+1234567890]", false },
        { "[\"12345678901234567890123\"]", true },
        { "[\"a\\\"12345678901234567890123\"]", true },  // an escaped quote does not end the string
        { "[\"a\\\\\", 12345678901234567890]", false },  // an escaped backslash does
        { "['\"', 12345678901234567890]", false },      // a single-quoted string holds a double quote
        { "[- 123456789012345678]", true },
        { "[-\"1234567890123456789]", false },          // the quote would be added up as a digit
        { "[-]", false },
        { "", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.accepted, KUtility::KhasBoundedJSONNumbers (c.text));
        juce::var parsed { 1 };
        const auto result = KUtility::KparseOutsideJSON (c.text, parsed);
        if (c.accepted)
        {
            juce::var framework;
            const auto frameworkResult = juce::JSON::parse (c.text, framework);
            EXPECT_EQ (frameworkResult.wasOk(), result.wasOk());
            EXPECT_EQ (juce::JSON::toString (framework, true), juce::JSON::toString (parsed, true));
        }
        else
        {
            EXPECT_EQ ("Number malformed or too long", result.getErrorMessage());
            EXPECT_TRUE (parsed.isVoid());
            EXPECT_TRUE (KUtility::KparseOutsideJSON (c.text).isVoid());
        }
    }
    EXPECT_EQ ((juce::int64) 123456789012345678, (juce::int64) KUtility::KparseOutsideJSON ("[123456789012345678]")[0]);
}
