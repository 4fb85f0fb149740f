#include "dsp/KUniqueName.h"

#include "foundation/KLogger.h"

namespace
{
    bool isDecimalDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    bool isNumberSeparator (juce::juce_wchar c)
    {
        return c == '_' || c == '-' || c == ' ';
    }

    // Adds one to a run of decimal digits as text, so that a trailing number of any length
    // is raised without overflowing a machine integer.
    juce::String incrementDecimalText (const juce::String& digits)
    {
        juce::String result;
        bool carry = true;

        for (int i = digits.length(); --i >= 0;)
        {
            auto digit = digits[i] - '0';
            if (carry)
            {
                ++digit;
                carry = digit == 10;
                if (carry)
                    digit = 0;
            }
            result = juce::String::charToString ((juce::juce_wchar) ('0' + digit)) + result;
        }

        return carry ? "1" + result : result;
    }
}

void KUniqueName::KaddName (const juce::String& name)
{
    if (! nameHashes.insert (kgetNameHash (name)).second)
        KUtility::KwriteLogText (K_LOG_ERROR, "KUniqueName::KaddName: Duplicate name already exists Name=\"" + name + "\"");
}

void KUniqueName::KremoveName (const juce::String& name)
{
    nameHashes.erase (kgetNameHash (name));
}

bool KUniqueName::KhasName (const juce::String& name) const
{
    return nameHashes.count (kgetNameHash (name)) != 0;
}

juce::String KUniqueName::KgetUniqueName (const juce::String& name) const
{
    if (! KhasName (name))
        return name;

    const auto length = name.length();
    auto digitsStart = length;
    while (digitsStart > 0 && isDecimalDigit (name[digitsStart - 1]))
        --digitsStart;

    // No trailing number: a plain name gets its first number.
    if (digitsStart == length)
        return name + "-1";

    // The number's value without leading zeros. A "-" before the digits would make it negative,
    // but the sign then stays in the name as the separator, so only the magnitude is cut off
    // and raised; leading zeros stay too, which makes Gain_007 a name without a separator.
    auto value = name.substring (digitsStart).trimCharactersAtStart ("0");
    if (value.isEmpty())
        value = "0";

    const auto prefix = name.dropLastCharacters (value.length());
    if (prefix.isNotEmpty() && isNumberSeparator (prefix.getLastCharacter()))
        return prefix + incrementDecimalText (value);

    return name + "-1";
}

juce::uint64 KUniqueName::kgetNameHash (const juce::String& name)
{
    return (juce::uint64) name.toUpperCase().hashCode64();
}
