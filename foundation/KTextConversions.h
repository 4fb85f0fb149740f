#pragma once

#include <juce_core/juce_core.h>

/** Value type codes of parameter values, with their text forms in KconvertVarToText. */
enum KValueType : int
{
    K_VALUE_TYPE_INT = 0,
    K_VALUE_TYPE_BOOL = 1,
    K_VALUE_TYPE_DOUBLE = 2,
    K_VALUE_TYPE_STRING = 3,
    K_VALUE_TYPE_BINARY = 4
};

/** Text and value conversions shared by every subsystem. All are pure functions: no state,
    no log line, safe on any thread; bad input gives an empty text, false, 0 or an unchanged
    target. */
namespace KUtility
{
    // Character sets of the validators and parsers.
    inline constexpr const char* kIntegerCharacters = "0123456789-";
    inline constexpr const char* kDecimalCharacters = "0123456789.-";
    inline constexpr const char* kHexDigits = "0123456789AaBbCcDdEeFf";
    inline constexpr const char* kHexDigitsAndSpace = "0123456789AaBbCcDdEeFf ";
    inline constexpr const char* kDecimalDigits = "0123456789";
    inline constexpr const char* kNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-0123456789";
    inline constexpr const char* kAttributeBreakingCharacters = "=\" ";
    inline constexpr const char* kMinusSign = "-";
    inline constexpr const char* kPoint = ".";

    /** Writes the text's UTF-8 bytes in one write (no terminator, no BOM, no line-end
        translation) and returns that write's result. */
    bool KwriteStringToStream (juce::OutputStream& stream, const juce::String& text);

    /** &, ", ', <, > replaced by their entities, ampersand first. */
    juce::String KescapeXMLText (const juce::String& text);

    /** Drops enclosing double quotes and turns every backslash-quote into a quote. */
    juce::String KunquoteText (const juce::String& text);

    juce::String KreplaceNewLinesWithSpaces (const juce::String& text);
    juce::String KreplaceSpacesWithUnderscores (const juce::String& text);
    juce::String KescapeCarriageReturns (const juce::String& text);
    juce::String KunescapeCarriageReturns (const juce::String& text);

    /** Bytes as lower-case hex pairs separated by single spaces. */
    juce::String KconvertBytesToHexText (const void* data, int length);
    juce::String KconvertMemoryBlockToHexText (const juce::MemoryBlock& block);
    juce::String KconvertStringToHexText (const juce::String& text);
    juce::String KconvertRawBytesToHexText (const void* data, unsigned int length);

    /** One character per byte: "." for bytes above 0x7F, LF and CR; nothing for 0. */
    juce::String KconvertBytesToPrintableText (const juce::MemoryBlock& block);

    /** Trace point of the message handlers; it has no observable effect. */
    void KappendHexBytesToText (const void* data, int length, juce::String prefix);

    bool KisValidIntegerText (const juce::String& text);
    bool KisValidDecimalText (const juce::String& text);
    bool KisValidHexText (const juce::String& text);
    bool KisValidFourDigitText (const juce::String& text);
    bool KisAtMost32Characters (const juce::String& text);
    bool KisBlankText (const juce::String& text);
    bool KisSingleLineASCII (const juce::MemoryBlock& block);
    bool KisHexTextOfSingleLineASCII (const juce::String& text);

    /** True for a text that is not empty and holds only hex digits of either case (no blank,
        no prefix). */
    bool KisHexDigitText (const juce::String& text);

    /** True when the text holds only letters, digits and '-'; otherwise false with the
        offending characters, in text order, in invalidCharacters. */
    bool KisValidNameText (const juce::String& text, juce::String& invalidCharacters);

    /** True when the text holds none of '=', '"' and ' '; otherwise false with those that
        occur, in that order, in invalidCharacters. */
    bool KisValidAttributeText (const juce::String& text, juce::String& invalidCharacters);

    /** The text of a fixed-size field, ended by 0x00, 0xFF or the end of the field. */
    juce::String KgetStringFromByteField (const juce::uint8* data, int size);

    /** Bytes before the first 0x00 or 0xFF; the field must hold one. 0 for null. */
    int KgetByteFieldTextLength (const juce::uint8* data);

    /** Copies at most size UTF-8 bytes of the text and zeroes the rest of the field. */
    void KcopyStringToByteField (juce::uint8* field, int size, const juce::String& text);

    /** Copies min(length, 8) bytes into an 8-byte field and zeroes the rest. */
    void KcopyBytesToEightByteField (juce::uint8* field, const juce::uint8* data, int length);

    /** The text form of a value for a value type code; empty for an unknown code. */
    juce::String KconvertVarToText (const juce::var& value, int type);

    /** Assigns the value that the text holds for a value type code; an unknown code leaves
        the target unchanged. Booleans read "1" and "true" (any case) as true. */
    void KconvertTextToVar (juce::var& target, int type, const juce::String& text);

    /** "channel@device": splits at the first at sign; both empty when there is none or it
        comes first. */
    void KsplitChannelAtDeviceText (const juce::String& text, juce::String& deviceName, juce::String& channelName);

    /** "name@number": splits at the first at sign; the whole text and 0 when there is none or
        it comes first. */
    void KsplitNameAtNumberText (const juce::String& text, juce::String& name, int& number);

    /** Two hex characters as a byte; a character that is no hex digit counts as 0. */
    juce::uint8 KconvertHexCharsToByte (char high, char low);

    /** The upper-case hex digit of one nibble of the value: the lowest for position 0, the
        second lowest for position 1, the highest for any other position. */
    char KgetNibbleHexDigit (juce::uint16 value, int position);

    /** 0 when byte 2 or 3 is set, else 1..3 for the first set byte of 4..6, else 4.
        The block must hold at least seven bytes. */
    int KgetFirstNonZeroByteRank (const juce::uint8* bytes);

    /** The standard atoi rule (leading blanks, sign, digits), clamped to the int range. */
    int KparseLeadingInteger (const juce::String& text);

    /** The same rule for 64-bit identifiers: the digits are read modulo 2^64 and a minus sign
        negates in two's complement, so every unsigned 64-bit number written in decimal reads
        back unchanged. */
    juce::uint64 KparseLeadingInteger64 (const juce::String& text);

    /** The number truncated toward zero to a signed 32-bit integer; beyond the range it gives
        the nearest limit and NaN gives 0 (a plain cast would be undefined there). */
    int KtruncateToInt32 (double number);
}
