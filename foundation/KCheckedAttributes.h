#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <type_traits>

/** Range-checked reading of integer attributes from stored files. The framework's
    getIntAttribute wraps overlong numbers and a narrowing cast wraps again, so "65537" read
    into a 16-bit ID would silently name component 1. */
namespace KUtility
{
    /** Parses a whole decimal integer as the writers write it: an optional minus sign, then
        digits only. False, leaving value alone, for anything else (empty text, blanks, a plus
        sign, letters, a fraction, a value outside [minValue, maxValue] or beyond 64 bits). */
    bool KparseCheckedInteger (const juce::String& text, juce::int64 minValue, juce::int64 maxValue, juce::int64& value);

    /** The attribute as a whole decimal number within [minValue, maxValue]. A missing
        attribute answers defaultValue quietly; a present one that is not such a number is
        logged at level ERROR with the element, attribute and text, and answers defaultValue. */
    juce::int64 KreadCheckedIntAttribute (const juce::XmlElement& element, juce::StringRef name,
                                          juce::int64 defaultValue, juce::int64 minValue, juce::int64 maxValue);

    /** An attribute read by its leading decimal number, as the definition documents are
        read: white space, an optional sign, then the digits up to the first other character
        ("12abc" is 12; a text without digits is 0). A missing attribute answers defaultValue
        quietly; a number outside [minValue, maxValue] (beyond 64 bits included) is logged as
        KreadCheckedIntAttribute logs and answers defaultValue, instead of being clamped. */
    juce::int64 KreadLeadingIntAttribute (const juce::XmlElement& element, juce::StringRef name,
                                          juce::int64 defaultValue, juce::int64 minValue, juce::int64 maxValue);

    /** The same for a value of type T, by default over T's whole range. */
    template <typename T>
    T KreadIntAttribute (const juce::XmlElement& element, juce::StringRef name, T defaultValue,
                         T minValue = std::numeric_limits<T>::lowest(), T maxValue = std::numeric_limits<T>::max())
    {
        static_assert (std::is_integral_v<T> && sizeof (T) <= 4, "64-bit unsigned values do not fit the checked range");
        return (T) KreadCheckedIntAttribute (element, name, (juce::int64) defaultValue, (juce::int64) minValue, (juce::int64) maxValue);
    }

    /** Parses a whole unsigned decimal number as the writers write 64-bit IDs: digits only,
        up to 18446744073709551615. False, leaving value alone, for anything else (a sign,
        blanks, letters, a fraction, more than 64 bits). */
    bool KparseCheckedUnsignedInteger (const juce::String& text, juce::uint64& value);

    /** The attribute as a whole unsigned 64-bit number (device IDs, Dante rates): missing
        answers defaultValue quietly; a present text that is not such a number is logged at
        level ERROR as KreadCheckedIntAttribute logs, and answers defaultValue. */
    juce::uint64 KreadUInt64Attribute (const juce::XmlElement& element, juce::StringRef name, juce::uint64 defaultValue);

    /** The longest one-line text (a name, label or description) read from a file. Far above
        any real one, yet short enough that no text field, list or canvas drawing it holds the
        message thread: a 50 MB name took minutes in the text editor. */
    inline constexpr int kMaxLineTextLength = 4096;

    /** The attribute's text (defaultText when missing) cut to kMaxLineTextLength characters;
        a cut is logged once at level ERROR with the element, the attribute and the length. */
    juce::String KreadLineTextAttribute (const juce::XmlElement& element, juce::StringRef name,
                                         const juce::String& defaultText = {});

    /** A count or size: a whole number from 0 to the largest int. */
    inline int KreadCountAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue)
    {
        return KreadIntAttribute (element, name, defaultValue, 0, std::numeric_limits<int>::max());
    }
}
