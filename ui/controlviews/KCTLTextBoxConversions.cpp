/*
 * Translates between what is typed or shown in a text box and the value behind it, with the value
 * type and hex conversion numbers choosing the branch. KconvertEntry turns typed text into a
 * KEntry holding either a result or a message row, using the parse functions. KgetDisplayText goes
 * the other way, and KcanLeaveHexMode tells whether a value can be shown as plain text. Nothing is
 * stored here between calls; the hex mode belongs to the caller, and KgetDisplayText may switch it
 * on.
 */
#include "ui/controlviews/KCTLTextBoxConversions.h"

#include "foundation/KNetworkAddress.h"
#include "foundation/KTextConversions.h"

#include <cmath>
#include <limits>

namespace KCTLTextBoxConversions
{
    namespace
    {
        constexpr int typeText = 0;
        constexpr int typeInteger = 1;
        constexpr int typeNumber = 2;
        constexpr int typePercentage = 3;
        constexpr int typeBytes = 4;
        constexpr int typeAddress = 5;

        bool showsSwitch (int hexConversion) noexcept { return hexConversion == 1 || hexConversion == 2; }

        // Builds a fresh entry, so a half-filled one from the failed conversion never reaches the
        // caller.
        KEntry refused (int row, const juce::String& suffix = {})
        {
            KEntry entry;
            entry.messageRow = row;
            entry.messageSuffix = suffix;
            return entry;
        }

        // A maximum of zero or less means no limit. Length counts characters, not UTF-8 bytes:
        // with a maximum of 5, "abcde" passes and "abcdef" is refused.
        bool tooLong (const juce::String& typed, int maximumLength)
        {
            return maximumLength > 0 && typed.length() > maximumLength;
        }

        KEntry tooLongEntry (int maximumLength)
        {
            return refused (kMessageTooLong, juce::String (maximumLength) + " Characters");
        }
    }

    // Accepts an optional minus sign and digits only, so a plus sign or surrounding space fails;
    // KconvertEntry trims first. On failure the value is left untouched.
    bool KparseInteger (const juce::String& text, int& value)
    {
        const auto body = text.startsWithChar ('-') ? text.substring (1) : text;
        // Ten digits are enough for any 32-bit int and keep the 64-bit read below from
        // overflowing. Leading zeros count towards the ten.
        if (body.isEmpty() || ! body.containsOnly ("0123456789") || body.length() > 10)
            return false;
        const auto wide = text.getLargeIntValue();
        // Ten digits can still exceed an int: "2147483648" is refused here, while "-2147483648" is
        // accepted.
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return false;
        value = (int) wide;
        return true;
    }

    bool KparseNumber (const juce::String& text, double& value)
    {
        // Equal first and last positions of the point mean there is at most one, as both are -1
        // when it is absent. So "5", ".5" and "5." pass, while ".", "1.2.3" and "1e5" fail.
        const auto body = text.startsWithChar ('-') ? text.substring (1) : text;
        if (body.isEmpty() || ! body.containsOnly ("0123456789.") || body.indexOfChar ('.') != body.lastIndexOfChar ('.')
            || ! body.containsAnyOf ("0123456789"))
            return false;
        const double parsed = text.getDoubleValue();
        // A very long run of digits can overflow a double to infinity, which is refused here.
        if (! std::isfinite (parsed))
            return false;
        value = parsed;
        return true;
    }

    // Spaces may separate groups, but each group needs an even number of digits: "0A FF" and
    // "0AFF" give the same two bytes, while "A FF" fails. Blank text succeeds with no bytes. The
    // output is replaced only after the whole text has been read.
    bool KparseHexBytes (const juce::String& text, juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream out;
        for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
        {
            if (token.isEmpty())
                continue;
            if (! token.containsOnly (KUtility::kHexDigits) || token.length() % 2 != 0)
                return false;
            for (int i = 0; i < token.length(); i += 2)
                out.writeByte ((char) KUtility::KconvertHexCharsToByte ((char) token[i], (char) token[i + 1]));
        }
        bytes = out.getMemoryBlock();
        return true;
    }

    juce::MemoryBlock KgetValueBytes (const juce::var& value)
    {
        // Built from the data, never copied: the framework's copy of an empty block hands memcpy a
        // null pointer.
        if (const auto* block = value.getBinaryData())
            return block->isEmpty() ? juce::MemoryBlock() : juce::MemoryBlock (block->getData(), block->getSize());
        // The text is kept while its bytes are copied: the UTF-8 pointer lives only as long.
        const auto text = value.toString();
        // The byte count leaves out the terminating zero, so the block holds the text's UTF-8
        // bytes and nothing more.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // For bytes, conversion 0 always reads hex and 3 always reads text; other conversions follow
    // the caller's hex mode. The maximum length applies only to entries read as text, not to hex
    // or numbers.
    KEntry KconvertEntry (const juce::String& typed, int valueType, int hexConversion, bool hexMode, int maximumLength)
    {
        KEntry entry;
        // A box that shows bytes as text (HEX_CONV 3) takes them back as text.
        const bool readHex = hexConversion == 0 || (hexMode && hexConversion != 3);
        switch (valueType)
        {
            case typeText:
                if (hexMode && showsSwitch (hexConversion))
                {
                    // Typed hex is read as the UTF-8 of a text, which this box does not send.
                    juce::MemoryBlock bytes;
                    if (! KparseHexBytes (typed, bytes))
                        return refused (0);
                    entry.kind = KEntry::kNotSent;
                    entry.text = juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
                    return entry;
                }
                if (tooLong (typed, maximumLength))
                    return tooLongEntry (maximumLength);
                entry.kind = KEntry::kText;
                entry.text = typed;
                return entry;

            case typeInteger:
                if (! KparseInteger (typed.trim(), entry.integer))
                    return refused (0);
                entry.kind = KEntry::kInteger;
                return entry;

            case typeNumber:
                if (! KparseNumber (typed.trim(), entry.number))
                    return refused (0);
                entry.kind = KEntry::kNumber;
                return entry;

            case typePercentage:
            {
                double number = 0.0;
                // The range is checked before the decimals are cut, so 100 is accepted but 100.04
                // is refused.
                if (! KparseNumber (typed.trim(), number) || number < 0.0 || number > 100.0)
                    return refused (kMessagePercentage);
                entry.kind = KEntry::kNumber;
                // Keeps one decimal by cutting, not rounding: 12.39 becomes 123.9, then 123, then
                // 12.3.
                entry.number = (double) (juce::int64) (number * 10.0) / 10.0;
                return entry;
            }

            case typeBytes:
                if (readHex)
                {
                    if (! KparseHexBytes (typed, entry.bytes))
                        return refused (0);
                }
                else
                {
                    if (tooLong (typed, maximumLength))
                        return tooLongEntry (maximumLength);
                    // The typed string becomes a var without binary data, so its UTF-8 bytes are
                    // taken.
                    entry.bytes = KgetValueBytes (typed);
                }
                entry.kind = KEntry::kBytes;
                return entry;

            case typeAddress:
            {
                // The parsed bytes serve only as a check; the entry carries the address as typed.
                juce::uint8 address[4] {};
                if (! KUtility::KconvertIPTextToBytes (typed, address))
                    return refused (kMessageAddress);
                entry.kind = KEntry::kText;
                entry.text = typed;
                return entry;
            }

            default:
                return refused (0);
        }
    }

    // The hex mode is both input and output, so the caller must read it back after the call.
    juce::String KgetDisplayText (const juce::var& value, int valueType, int hexConversion, bool& hexMode)
    {
        switch (valueType)
        {
            case typeText:
                if (hexMode && showsSwitch (hexConversion))
                    return KUtility::KconvertStringToHexText (value.toString());
                return value.toString();
            case typeAddress:
                return value.toString();
            case typeInteger:
                return juce::String ((int) value);
            case typeNumber:
            case typePercentage:
                return juce::String ((double) value);
            case typeBytes:
            {
                const auto bytes = KgetValueBytes (value);
                if (hexConversion == 0)
                    return KUtility::KconvertMemoryBlockToHexText (bytes);
                if (! hexMode || hexConversion == 3)
                {
                    // Text is shown plainly only if it is single-line ASCII. Otherwise conversion
                    // 3 falls back to printable text and the others to hex.
                    if (KUtility::KisSingleLineASCII (bytes))
                        return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize());
                    if (hexConversion == 3)
                        return KUtility::KconvertBytesToPrintableText (bytes);
                    // Tells the caller that the box now shows hex although plain text was
                    // requested, so a later KconvertEntry given this mode reads the entry as hex.
                    hexMode = true;
                }
                return KUtility::KconvertMemoryBlockToHexText (bytes);
            }
            default:
                return {};
        }
    }

    bool KcanLeaveHexMode (const juce::var& value, int valueType)
    {
        // This is the same test KgetDisplayText applies to bytes, so a value passing here is not
        // forced back into hex there.
        if (valueType == typeBytes)
            return KUtility::KisSingleLineASCII (KgetValueBytes (value));
        if (valueType == typeText)
        {
            return KUtility::KisHexTextOfSingleLineASCII (value.toString());
        }
        // The remaining types have no hex form in KgetDisplayText, so nothing prevents leaving the
        // mode.
        return true;
    }
}
