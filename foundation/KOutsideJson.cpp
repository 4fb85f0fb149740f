#include "foundation/KOutsideJson.h"

#include <limits>

namespace
{
    bool kisDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
    bool kisExponentMark (juce::juce_wchar c) noexcept { return c == 'e' || c == 'E'; }
}

namespace KUtility
{
    // Follows the framework's reading: a string runs from either quote to the same quote
    // (a backslash escapes the next character), and a minus sign takes the character after
    // it, past white space, as its number's first digit whatever it is.
    bool KhasBoundedJSONNumbers (const juce::String& text)
    {
        juce::juce_wchar quote = 0;   // the quote of the string being read, 0 outside strings
        bool escaped = false;
        juce::juce_wchar before = 0;  // the two characters before the current one, outside strings
        juce::juce_wchar beforeThat = 0;
        int run = 0;
        int limit = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == quote)
                    quote = 0;
                before = c;
                beforeThat = 0;
                continue;
            }

            if (kisDigit (c))
            {
                if (run == 0)
                {
                    // What came before the run says which part of a number it is: a fraction
                    // is read without adding up its digits.
                    const bool exponent = kisExponentMark (before)
                                          || ((before == '+' || before == '-') && kisExponentMark (beforeThat));
                    limit = before == '.' ? std::numeric_limits<int>::max()
                                          : (exponent ? kMaxOutsideJSONExponentDigits : kMaxOutsideJSONWholeDigits);
                }
                if (++run > limit)
                    return false;
            }
            else
            {
                run = 0;
                if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '-' && ! kisExponentMark (before))
                {
                    auto next = p + 1;
                    while (! next.isEmpty() && juce::CharacterFunctions::isWhitespace (*next))
                        ++next;
                    // Anything but a digit would be added up as one.
                    if (! kisDigit (*next))
                        return false;
                }
            }
            beforeThat = before;
            before = c;
        }
        return true;
    }

    juce::Result KparseOutsideJSON (const juce::String& text, juce::var& result)
    {
        result = juce::var();
        if (! KhasBoundedJSONNumbers (text))
            return juce::Result::fail ("Number malformed or too long");
        return juce::JSON::parse (text, result);
    }

    juce::var KparseOutsideJSON (const juce::String& text)
    {
        juce::var result;
        return KparseOutsideJSON (text, result).wasOk() ? result : juce::var();
    }
}
