#pragma once

#include <juce_core/juce_core.h>

/** How a text box bound to a control-logic value turns a typed entry into the value it sends
    and the value into the text it shows, by value type (TEXT_VT: 0 text, 1 integer, 2 number,
    3 percentage, 4 bytes, 5 IPv4 address) and conversion mode (HEX_CONV: 0 switch hidden,
    hex for bytes; 1 and 2 switch shown, starting in hex or ASCII; 3 switch hidden, bytes as
    text). Typed numbers, bytes and addresses are read strictly: the whole text must be one,
    within its range. Free of any view; message thread or any. */
namespace KCTLTextBoxConversions
{
    /** The message rows of refused entries and of a refused switch out of hex. */
    inline constexpr int kMessageNotASCII = 392;
    inline constexpr int kMessagePercentage = 393;
    inline constexpr int kMessageAddress = 394;
    inline constexpr int kMessageTooLong = 492;

    /** What an entry becomes. */
    struct KEntry
    {
        enum KKind
        {
            kRefused,      ///< nothing is sent; messageRow (0 for none) says why
            kNotSent,      ///< a text value typed in hex: read, but not sent
            kText,
            kInteger,
            kNumber,
            kBytes
        };

        KKind kind = kRefused;
        juce::String text;
        int integer = 0;
        double number = 0.0;
        juce::MemoryBlock bytes;
        int messageRow = 0;
        juce::String messageSuffix;   ///< appended to the row's text (the length limit)
    };

    /** The entry typed into a box of that type and mode, in hex mode or not, with the length
        limit (0 or less: none). */
    KEntry KconvertEntry (const juce::String& typed, int valueType, int hexConversion, bool hexMode, int maximumLength);

    /** The text shown for the value. Bytes that cannot be shown as ASCII in a box with the
        switch (HEX_CONV 1 or 2) switch hexMode on. */
    juce::String KgetDisplayText (const juce::var& value, int valueType, int hexConversion, bool& hexMode);

    /** Whether the box may leave hex mode for ASCII with that value: bytes that are
        single-line ASCII; a text that is itself hex pairs of single-line ASCII. */
    bool KcanLeaveHexMode (const juce::var& value, int valueType);

    /** The value's bytes: a byte block as it is, anything else as its text's UTF-8. */
    juce::MemoryBlock KgetValueBytes (const juce::var& value);

    /** Whole-text readers: an optional leading minus and digits within 32 bits; a decimal
        number (digits with at most one point, optional leading minus); hex pairs, optionally
        separated by blanks. False for anything else, the output left alone. */
    bool KparseInteger (const juce::String& text, int& value);
    bool KparseNumber (const juce::String& text, double& value);
    bool KparseHexBytes (const juce::String& text, juce::MemoryBlock& bytes);
}
