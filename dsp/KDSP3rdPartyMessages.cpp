// The byte side of KDSP3rdPartyParameterID: command texts to bytes, framing, checksums,
// messages and replies.

#include "dsp/KDSP3rdPartyParameterID.h"

#include <algorithm>
#include <limits>

namespace
{
    constexpr juce::uint8 thirdPartyCR = 0x0D;
    constexpr juce::uint8 thirdPartyLF = 0x0A;

    // The printable forms (checksum and base-96 digits) start at the blank.
    constexpr int thirdPartyPrintableBase = 0x20;
    // Digits 0 to 95 become the bytes 0x20 to 0x7F, which lie above the CR and LF used for
    // framing.
    constexpr int thirdPartyPrintableDigits = 96;

    constexpr juce::uint32 thirdPartyByteLimit = 255;

    const juce::uint8* thirdPartyBytes (const juce::MemoryBlock& block)
    {
        return static_cast<const juce::uint8*> (block.getData());
    }

    // The pointer holds only until the block is resized, so it is taken after the last setSize or
    // append.
    juce::uint8* thirdPartyBytes (juce::MemoryBlock& block)
    {
        return static_cast<juce::uint8*> (block.getData());
    }

    bool thirdPartyIsHexFormat (int format)
    {
        return format == KDSP3rdPartyParameterID::kStringFormatHexBlank
            || format == KDSP3rdPartyParameterID::kStringFormatHexComma;
    }

    // A hexadecimal piece: its digits in order, every other character skipped. Reading stops
    // being exact once the value is past a byte, which is all the caller needs to know.
    juce::uint32 thirdPartyReadHexPiece (const juce::String& piece)
    {
        // For "0x1F" the digits 0, 1 and F count and the x is skipped, which gives 31; a piece
        // without a hexadecimal digit gives 0. "1FF" reaches 511 and answers 256, which the caller
        // refuses. Stopping there also keeps a long piece from wrapping round to a small value.
        juce::uint32 value = 0;
        for (auto c : piece)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit < 0)
                continue;
            value = value * 16 + (juce::uint32) digit;
            if (value > thirdPartyByteLimit)
                return thirdPartyByteLimit + 1;
        }
        return value;
    }

    bool thirdPartyIsBlank (juce::juce_wchar c)
    {
        // The set is written out, so the result does not depend on the locale.
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    bool thirdPartyIsDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    struct ThirdPartyDecimal
    {
        // The sign is kept apart from the digits, so "-0" comes out as negative with magnitude 0
        // and callers can still accept it as zero.
        bool negative = false;
        juce::uint64 magnitude = 0;
    };

    // The leading decimal number of a sequence (at (i) gives 0 past its end): blanks, an
    // optional sign, the digits up to the first other character; no digits read 0. With
    // fraction digits, a point and up to that many digits follow and the number comes out
    // scaled by 10^fractionDigits, the rest cut off: read from the digits themselves, so that
    // "1.15" with two digits is 115 and not the 114 of a binary fraction. The magnitude
    // saturates far above any 32-bit value, so that an overlong number still reads too large.
    template <typename At>
    ThirdPartyDecimal thirdPartyReadDecimal (At at, int fractionDigits)
    {
        const auto push = [] (juce::uint64 magnitude, int digit)
        {
            // The cap is applied after each digit, so the largest intermediate value is 10^16 + 9,
            // far inside 64 bits, and the result can be negated as a signed 64-bit number.
            return std::min<juce::uint64> (magnitude * 10 + (juce::uint64) digit, 1000000000000000ull);
        };

        ThirdPartyDecimal number;
        int i = 0;
        // The 0 that the accessor gives past the end is neither blank, sign, digit nor point, so
        // it stops each of these steps without a separate length test.
        while (thirdPartyIsBlank (at (i)))
            ++i;

        // The increment steps over either sign, and only one is taken: "+-5" stops at the second
        // sign and reads 0.
        if (at (i) == '-' || at (i) == '+')
            number.negative = at (i++) == '-';

        for (; thirdPartyIsDigit (at (i)); ++i)
            number.magnitude = push (number.magnitude, (int) (at (i) - '0'));

        bool inFraction = fractionDigits > 0 && at (i) == '.';
        if (inFraction)
            ++i;

        // The loop runs once per fraction digit whatever the text holds, filling up with zeros, so
        // the scale is the same for each text. With two digits "1.5" gives 150, "7" gives 700 and
        // "1.159" gives 115. Once inFraction is false it stays false, so digits behind another
        // character do not count.
        for (int k = 0; k < fractionDigits; ++k)
        {
            inFraction = inFraction && thirdPartyIsDigit (at (i));
            number.magnitude = push (number.magnitude, inFraction ? (int) (at (i++) - '0') : 0);
        }
        return number;
    }

    // A decimal piece of a command text: a negative number or one above 255 is no byte.
    bool thirdPartyReadDecimalPiece (const juce::String& piece, juce::uint8& byte)
    {
        // The characters are read in place from the piece, which must outlive the lambda.
        const auto characters = piece.toUTF32();
        const auto size = (int) characters.length();
        const auto number = thirdPartyReadDecimal ([&] (int i) { return i < size ? characters[i] : 0; }, 0);

        // "256" and "-1" are refused while "-0" passes as 0. Text behind the digits is not looked
        // at: "12ab" gives 12.
        if (number.magnitude > thirdPartyByteLimit || (number.negative && number.magnitude != 0))
            return false;
        byte = (juce::uint8) number.magnitude;
        return true;
    }

    int thirdPartyClampToInt (juce::int64 value)
    {
        // The limit is applied in 64 bits before narrowing, so 3000000000 becomes 2147483647
        // instead of wrapping to a negative number.
        return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
    }

    // A text value field; beyond the 32-bit range it reads as the nearest end.
    int thirdPartyReadDecimalField (const juce::uint8* source, int length, int fractionDigits)
    {
        // The length bounds the reading, so the field needs no terminator, and a null source with
        // length 0 is not touched and reads 0. "-1.5" with one fraction digit gives -15.
        const auto number = thirdPartyReadDecimal ([=] (int i) -> juce::juce_wchar { return i < length ? source[i] : 0; },
                                                   fractionDigits);
        const auto magnitude = (juce::int64) number.magnitude;
        return thirdPartyClampToInt (number.negative ? -magnitude : magnitude);
    }

    juce::uint8 thirdPartyPrintableCheckSum (juce::uint32 sum)
    {
        // A sum of 200 leaves 8 after division by 96 and gives the byte 0x28.
        return (juce::uint8) (sum % thirdPartyPrintableDigits + thirdPartyPrintableBase);
    }

    // Byte i of a sum, least significant first; past its 64 bits a sum reads as its sign.
    juce::uint8 thirdPartySumByte (juce::int64 sum, int index)
    {
        // Shifting a 64-bit number by 64 or more is undefined in C++, so these bytes are given
        // directly. They continue the sign: -2 reads FE, then FF for each further byte.
        if (index >= 8)
            return sum < 0 ? 0xFF : 0x00;
        return (juce::uint8) ((juce::uint64) sum >> (8 * index));
    }

    // A value field is usable when it lies between the first byte and the end delimiter.
    bool thirdPartyFieldFits (int start, int length, int endLength, size_t messageLength)
    {
        // Starts count from 1. A field at 3 with length 2 covers bytes 3 and 4, so with a one-byte
        // end delimiter the message needs at least 5 bytes. The sum is made in 64 bits because
        // start and length may be large enough to overflow an int.
        return start >= 1 && length >= 0
            && (juce::int64) start + length - 1 + endLength <= (juce::int64) messageLength;
    }
}

//==============================================================================
void KDSP3rdPartyParameterID::KupdateDelimiters()
{
    startDelimiter = startType == kStartRaw ? startRaw : 0;
    startDelimiterLength = startType == kStartRaw ? 1 : 0;

    // For CRLF only the LF is kept as the delimiter byte; the length 2 tells the converter to put
    // a CR ahead of it. An end type not listed here gives no delimiter.
    switch (endType)
    {
        case kEndCR:   endDelimiter = thirdPartyCR; endDelimiterLength = 1; break;
        case kEndLF:   endDelimiter = thirdPartyLF; endDelimiterLength = 1; break;
        case kEndCRLF: endDelimiter = thirdPartyLF; endDelimiterLength = 2; break;
        case kEndRaw:  endDelimiter = endRaw;       endDelimiterLength = 1; break;
        default:       endDelimiter = 0;            endDelimiterLength = 0; break;
    }
}

bool KDSP3rdPartyParameterID::KgenerateDataBuffer()
{
    // The delimiters come first because the three conversions below copy them into their bytes; a
    // changed start or end type reaches the messages only through this step.
    KupdateDelimiters();
    writeParts.clear();
    readParts.clear();
    readResultParts.clear();

    // The chain stops at the first text that fails, so the texts after it are not converted and
    // their bytes keep what they held before.
    return KconvertWriteRaw() && KconvertReadRaw() && KconvertReadResultRaw();
}

// The false leaves the list of parts empty; these three conversions want only the bytes.
bool KDSP3rdPartyParameterID::KconvertWriteRaw() { return KconvertHexTextToData (writeRaw, writeBytes, writeParts, false); }
bool KDSP3rdPartyParameterID::KconvertReadRaw() { return KconvertHexTextToData (readRaw, readBytes, readParts, false); }
bool KDSP3rdPartyParameterID::KconvertReadResultRaw()
{
    return KconvertHexTextToData (readResultRaw, readResultBytes, readResultParts, false);
}

// The format setting, not the method's name, decides how the text is read. Pieces are collected in
// local buffers and the outputs replaced only once the whole text is accepted, so an unreadable
// piece leaves the old bytes in place. In the blank-separated hexadecimal format "41 42", with a
// raw start byte 02 and a CR end, gives 02 41 42 0D.
bool KDSP3rdPartyParameterID::KconvertHexTextToData (const juce::String& rawText, juce::MemoryBlock& bytes,
                                                     juce::StringArray& parts, bool wantParts) const
{
    parts.clear();

    if (rawText.isEmpty())
    {
        // An empty text gives no bytes at all, not even the delimiters, so that other methods can
        // tell by isEmpty that there is no such message.
        bytes.reset();
        return true;
    }

    if (rawText.length() > kMaximumRawTextLength)
        return false;

    juce::MemoryBlock data;
    juce::StringArray accepted;

    if (stringFormat == kStringFormatText)
    {
        for (auto c : rawText)
        {
            // One character is one byte; a character that no byte can hold is refused rather
            // than sent cut to its low bits.
            if ((juce::uint32) c > thirdPartyByteLimit)
                return false;
            const auto byte = (juce::uint8) c;
            data.append (&byte, 1);
            if (wantParts)
                accepted.add (juce::String::charToString (c));
        }
    }
    else if (stringFormat >= kStringFormatHexBlank && stringFormat <= kStringFormatDecimalComma)
    {
        // The range test above takes in each format from the blank-separated hexadecimal to the
        // comma-separated decimal one, so those constants must stay next to each other.
        const auto separator = (stringFormat == kStringFormatHexComma || stringFormat == kStringFormatDecimalComma) ? "," : " ";
        juce::StringArray pieces;
        pieces.addTokens (rawText, separator, "");
        // Doubled separators leave empty pieces, which go here. The false keeps pieces made of
        // blanks: in a comma format "1,,2" gives two bytes, but "1, ,2" gives three, the middle
        // one 0.
        pieces.removeEmptyStrings (false);

        for (const auto& piece : pieces)
        {
            juce::uint8 byte = 0;
            if (thirdPartyIsHexFormat (stringFormat))
            {
                const auto value = thirdPartyReadHexPiece (piece);
                if (value > thirdPartyByteLimit)
                    return false;
                byte = (juce::uint8) value;
            }
            else if (! thirdPartyReadDecimalPiece (piece, byte))
            {
                return false;
            }

            data.append (&byte, 1);
            if (wantParts)
                accepted.add (piece);
        }
    }
    else
    {
        return false;
    }

    // From here on the outputs are replaced. The order is start byte, data, CR if the end is CRLF,
    // then the end byte.
    bytes.reset();
    if (startDelimiterLength == 1)
        bytes.append (&startDelimiter, 1);
    bytes.append (data.getData(), data.getSize());
    if (endDelimiterLength == 2)
        bytes.append (&thirdPartyCR, 1);
    if (endDelimiterLength >= 1)
        bytes.append (&endDelimiter, 1);

    parts = std::move (accepted);

    // The checksum comes after the framing because its position is counted in the framed message.
    // It overwrites bytes and adds none, so the text must already hold a placeholder for it. A
    // false from here comes after bytes and parts have been replaced.
    if (checkSumType != kCheckSumNone)
        return KfillCheckSum (bytes);
    return true;
}

bool KDSP3rdPartyParameterID::KfitsInBytes (const juce::MemoryBlock& bytes, int start, int length)
{
    // The start counts from 1: start 4 with length 2 needs 5 bytes. Only the upper end is tested,
    // and no room is kept for an end delimiter.
    return (juce::int64) start + length - 1 <= (juce::int64) bytes.getSize();
}

//==============================================================================
bool KDSP3rdPartyParameterID::kbuildMessage (const juce::MemoryBlock& source, juce::MemoryBlock& message,
                                             const int* value) const
{
    if (message.getSize() < source.getSize())
        message.setSize (source.getSize(), true);
    // The work is done on a copy, so the converted template stays as it is for the next message.
    message.copyFrom (source.getData(), 0, source.getSize());

    // A field that does not fit does not fail the build: the message keeps the template's own
    // bytes there. Only a value that cannot be encoded into a fitting field does.
    if (value != nullptr && valueFormat != kValueFormatNone
        && thirdPartyFieldFits (writeValueStart, writeValueLength, endDelimiterLength, message.getSize()))
    {
        if (! KencodeValue (valueFormat, thirdPartyBytes (message) + writeValueStart - 1, writeValueLength, *value))
            return false;
    }

    // This has to follow the value, whose bytes are part of the sum; the checksum copied from the
    // template belongs to the template's placeholder.
    if (checkSumType != kCheckSumNone)
        return KfillCheckSum (message);
    return true;
}

bool KDSP3rdPartyParameterID::KbuildReadMessage (juce::MemoryBlock& message) const
{
    return kbuildMessage (readBytes, message, nullptr);
}

bool KDSP3rdPartyParameterID::KbuildWriteMessage (juce::MemoryBlock& message, int value) const
{
    return kbuildMessage (writeBytes, message, &value);
}

bool KDSP3rdPartyParameterID::KbuildFixedWriteMessage (juce::MemoryBlock& message) const
{
    // The null value leaves the write text's own bytes in the value field, even when a value
    // format is set.
    return kbuildMessage (writeBytes, message, nullptr);
}

// A length that does not suit the format is refused before a byte is written. KdecodeValue reads
// the same layouts back.
bool KDSP3rdPartyParameterID::KencodeValue (int format, juce::uint8* destination, int length, int value) const
{
    if (length < 0 || (destination == nullptr && length > 0))
        return false;

    switch (format)
    {
        case kValueFormatDecimalText:
        {
            // Zero-padded to the field's width; a longer text is cut at the width.
            const auto text = kformatFixed (value, kusesDecimals() ? decimals : 0, length);
            // The smaller of the two lengths keeps the copy inside the field when the text is too
            // long and inside the text when it is short.
            std::copy_n (text.toRawUTF8(), std::min ((size_t) length, text.getNumBytesAsUTF8()), destination);
            return true;
        }

        case kValueFormatInt32:
            if (length != 4)
                return false;
            // Most significant byte first: 258 gives 00 00 01 02. The cast to unsigned gives
            // negative values their two's complement bytes.
            for (int i = 0; i < 4; ++i)
                destination[i] = (juce::uint8) ((juce::uint32) value >> (24 - 8 * i));
            return true;

        case kValueFormatUInt16:
            if (length != 2)
                return false;
            // Only the low 16 bits are sent: 258 gives 01 02, and 65536 gives 00 00.
            destination[0] = (juce::uint8) ((juce::uint32) value >> 8);
            destination[1] = (juce::uint8) value;
            return true;

        case kValueFormatInt8:
            if (length != 1)
                return false;
            destination[0] = (juce::uint8) value;
            return true;

        case kValueFormatBase96:
            // Filled from the last digit forward, so the most significant comes first. 200 in
            // three bytes gives 200 % 96 = 8, then 2, then 0, that is 20 22 28 in hexadecimal.
            // Digits that do not fit the length are dropped.
            for (int i = length - 1; i >= 0; --i)
            {
                destination[i] = (juce::uint8) (value % thirdPartyPrintableDigits + thirdPartyPrintableBase);
                value /= thirdPartyPrintableDigits;
            }
            return true;

        default:
            return false;
    }
}

//==============================================================================
bool KDSP3rdPartyParameterID::kcheckSumFieldFits (juce::int64 messageLength) const
{
    // The field has to lie behind the start delimiter and end before the end delimiter, since
    // filling it would otherwise overwrite the framing. With a one-byte start delimiter, position
    // 1 is refused and 2 is the first allowed.
    return checkSumStart > startDelimiterLength
        && (juce::int64) checkSumStart + checkSumLength - 1 + endDelimiterLength <= messageLength;
}

bool KDSP3rdPartyParameterID::KfillCheckSum (juce::MemoryBlock& message) const
{
    const auto n = (juce::int64) message.getSize();
    const auto e = endDelimiterLength;
    auto* bytes = thirdPartyBytes (message);

    if (n == 0)
        return false;

    if (checkSumType == kCheckSumPrintable)
    {
        // With the longest end delimiter of 2 bytes, 3 bytes are the least that leave the checksum
        // an index of 0 or more.
        if (n < 3)
            return false;
        juce::uint32 sum = 0;
        // The printable checksum sits right before the end delimiter whatever checkSumStart says,
        // and the sum stops one byte ahead of it. In 6 bytes with a one-byte end, bytes 0 to 3 are
        // summed and byte 4 is written.
        for (juce::int64 i = 0; i <= n - e - 2; ++i)
            sum += bytes[i];
        bytes[n - e - 1] = thirdPartyPrintableCheckSum (sum % 256);
        return true;
    }

    if (! kcheckSumFieldFits (n))
        return false;

    const auto fieldBegin = checkSumStart - 1;
    // Zeroed first, so that an earlier checksum or the placeholder does not enter the sum and
    // filling the same message twice gives the same result.
    for (int i = 0; i < checkSumLength; ++i)
        bytes[fieldBegin + i] = 0;

    if (checkSumType != kCheckSumFromFirstByte && checkSumType != kCheckSumAfterStart)
        return true;

    // The bytes count as signed here (and as unsigned in the check); kept as devices met so
    // far expect it.
    juce::int32 sum = 0;
    // A byte FF counts as -1. The adding is done unsigned because signed overflow is undefined in
    // C++. The sum runs up to the end delimiter, so bytes behind the checksum field count too.
    for (juce::int64 i = checkSumType == kCheckSumAfterStart ? startDelimiterLength : 0; i <= n - e - 1; ++i)
        sum = (juce::int32) ((juce::uint32) sum + (juce::uint32) (juce::int32) (juce::int8) bytes[i]);

    for (int i = 0; i < checkSumLength; ++i)
        bytes[fieldBegin + i] = thirdPartySumByte (sum, i);
    return true;
}

bool KDSP3rdPartyParameterID::KverifyCheckSum (const juce::MemoryBlock& reply) const
{
    const auto n = (juce::int64) reply.getSize();
    const auto e = endDelimiterLength;
    const auto* bytes = thirdPartyBytes (reply);

    // Tested ahead of the checksum type, so an empty reply fails even when no checksum is set.
    if (n == 0)
        return false;
    if (checkSumType == kCheckSumNone)
        return true;

    if (checkSumType == kCheckSumPrintable)
    {
        if (n < 3)
            return false;
        const auto m = n - e;
        juce::uint32 sum = 0;
        for (juce::int64 i = 0; i <= m - 2; ++i)
            sum += bytes[i];
        return thirdPartyPrintableCheckSum (sum) == bytes[m - 1];
    }

    if (! kcheckSumFieldFits (n))
        return false;
    if (checkSumType != kCheckSumFromFirstByte && checkSumType != kCheckSumAfterStart)
        return true;

    const auto fieldBegin = checkSumStart - 1;
    juce::uint32 sum = 0;
    for (juce::int64 i = checkSumType == kCheckSumAfterStart ? startDelimiterLength : 0; i <= n - e - 1; ++i)
        sum += bytes[i];
    // The reply is const and its field cannot be zeroed as in KfillCheckSum, so the field's bytes,
    // counted in the loop above, are taken out again.
    for (int i = 0; i < checkSumLength; ++i)
        sum -= bytes[fieldBegin + i];

    // Least significant byte last.
    for (int i = 0; i < checkSumLength; ++i)
        if (bytes[fieldBegin + checkSumLength - 1 - i] != thirdPartySumByte ((juce::int64) sum, i))
            return false;
    return true;
}

bool KDSP3rdPartyParameterID::kisCheckSumPosition (int index, int messageLength) const
{
    if (checkSumType == kCheckSumNone)
        return false;
    // The position is taken from the length of the reply at hand, so it moves forward with a
    // shorter reply. The other types have a fixed field: start 5 with length 2 covers the indexes
    // 4 and 5.
    if (checkSumType == kCheckSumPrintable)
        return index == messageLength - endDelimiterLength - 1;
    return (juce::int64) index >= (juce::int64) checkSumStart - 1
        && (juce::int64) index <= (juce::int64) checkSumStart + checkSumLength - 2;
}

bool KDSP3rdPartyParameterID::KmatchReadResult (const juce::MemoryBlock& reply) const
{
    // A reply may be shorter than the expected bytes but not longer, which also keeps the
    // comparison below inside both blocks.
    if (reply.isEmpty() || reply.getSize() > readResultBytes.getSize())
        return false;

    const auto n = (int) reply.getSize();
    // Both ends are 0-based and inclusive; a length of 0 puts the end before the beginning, so
    // that no byte is exempt.
    const auto valueBegin = (juce::int64) readResultValueStart - 1;
    const auto valueEnd = (juce::int64) readResultValueStart + readResultValueLength - 2;

    const auto* got = thirdPartyBytes (reply);
    const auto* expected = thirdPartyBytes (readResultBytes);

    for (int i = 0; i < n; ++i)
    {
        if (kisCheckSumPosition (i, n))
            continue;
        // The value is unknown beforehand and is left to the decoding. This also lets a short text
        // value pass: against an expected "V=000" and CR with the value at 3 and length 3, the
        // reply "V=5" and CR has its digit and its CR inside the exempt range.
        if (valueFormat != kValueFormatNone && i >= valueBegin && i <= valueEnd)
            continue;
        if (got[i] != expected[i])
            return false;
    }
    return true;
}

// The value is written only when the answer is true, so a caller's earlier value survives a
// refused field.
bool KDSP3rdPartyParameterID::KdecodeValue (int format, const juce::uint8* source, int length, int& value) const
{
    if (length < 0 || (source == nullptr && length > 0))
        return false;

    switch (format)
    {
        case kValueFormatDecimalText:
            value = thirdPartyReadDecimalField (source, length, kusesDecimals() ? decimals : 0);
            return true;

        case kValueFormatInt32:
            if (length != 4)
                return false;
            value = (int) juce::ByteOrder::bigEndianInt (source);
            return true;

        case kValueFormatUInt16:
            if (length != 2)
                return false;
            // The two bytes are joined without a sign: FF FE gives 65534.
            value = (source[0] << 8) | source[1];
            return true;

        case kValueFormatInt8:
            if (length != 1)
                return false;
            // The signed cast restores negative values: FF gives -1, as KencodeValue wrote it.
            value = (juce::int8) source[0];
            return true;

        case kValueFormatBase96:
        {
            juce::uint32 accumulated = 0;
            // The hexadecimal bytes 20 22 28 are the digits 0, 2 and 8 and give 2 * 96 + 8 = 200.
            // The sum is unsigned, so a long field wraps round in a defined way.
            for (int i = 0; i < length; ++i)
                accumulated = accumulated * thirdPartyPrintableDigits + (juce::uint32) (source[i] - thirdPartyPrintableBase);
            value = (int) accumulated;
            return true;
        }

        default:
            return false;
    }
}

bool KDSP3rdPartyParameterID::KreadValueFromReply (const juce::MemoryBlock& reply, int& value) const
{
    // The checksum and the fixed bytes are tested before the field is read, so a damaged reply or
    // one for another command gives no value.
    if (reply.isEmpty() || ! KverifyCheckSum (reply) || ! KmatchReadResult (reply))
        return false;

    const auto n = (juce::int64) reply.getSize();
    const auto e = endDelimiterLength;
    const auto p = readResultValueStart;
    auto length = readResultValueLength;

    // A start below 1 would read before the reply, a negative length behind it: such a field
    // (only a file can hold one) does not fit.
    switch (valueFormat)
    {
        case kValueFormatDecimalText:
            if (p < 1 || p >= n || length < 0)
                return false;
            // A text value may be shorter than its field and end at the end delimiter.
            if ((juce::int64) p + length - 1 + e > n)
                length = (int) (n - e - p + 1);
            break;

        case kValueFormatInt32:
        case kValueFormatUInt16:
        case kValueFormatInt8:
        case kValueFormatBase96:
            // These formats have no shorter form, so the whole field must be there.
            if (! thirdPartyFieldFits (p, length, e, reply.getSize()))
                return false;
            break;

        default:
            // Without a value format there is nothing to decode. Only this refusal sets the value
            // to 0; the others leave it alone.
            value = 0;
            return false;
    }

    return KdecodeValue (valueFormat, thirdPartyBytes (reply) + p - 1, length, value);
}

//==============================================================================
bool KDSP3rdPartyParameterID::KgetReplyEnd (bool& hasEnd, juce::uint8& endByte) const
{
    hasEnd = endType != kEndNone;
    // For CRLF this is the LF, so a reader that stops at this byte has taken in the CR as well. It
    // reflects the last KupdateDelimiters, which must have run since the end type was set.
    endByte = endDelimiter;
    return true;
}

bool KDSP3rdPartyParameterID::KprepareReplyBuffer (juce::MemoryBlock& buffer, juce::uint32& expectedLength,
                                                   bool& hasEnd, juce::uint8& endByte) const
{
    // A length of 0 means that no reply text is set. Otherwise it is the full framed length, which
    // a reply with a short text value may not reach.
    expectedLength = readResultRaw.isNotEmpty() ? (juce::uint32) readResultBytes.getSize() : 0;
    // The buffer only grows; a larger one from the caller keeps its size.
    if (buffer.getSize() < expectedLength)
        buffer.setSize (expectedLength, true);
    return KgetReplyEnd (hasEnd, endByte);
}

// The limits are 1-based and follow from the current settings: the highest start depends on the
// present length, the longest length on the present start. With 10 bytes, one-byte delimiters and
// length 4, the start may run from 2 to 6, as a field at 6 ends at byte 9, just before the end
// delimiter.
bool KDSP3rdPartyParameterID::kgetValueLimits (const juce::MemoryBlock& bytes, int start, int length,
                                               int& lowestStart, int& highestStart, int& shortest, int& longest) const
{
    if (bytes.isEmpty() || valueFormat == kValueFormatNone)
        return false;

    const auto size = (int) bytes.getSize();
    lowestStart = startDelimiterLength + 1;
    highestStart = length > 1 ? thirdPartyClampToInt ((juce::int64) size - endDelimiterLength - length + 1)
                              : size - endDelimiterLength;

    switch (valueFormat)
    {
        case kValueFormatDecimalText:
            shortest = 1;
            // The room from the present start up to the end delimiter: 10 bytes, start 3 and a
            // one-byte end leave 7.
            longest = thirdPartyClampToInt ((juce::int64) size - start - endDelimiterLength + 1);
            break;
        case kValueFormatInt32:       shortest = longest = 4; break;
        case kValueFormatUInt16:      shortest = longest = 2; break;
        case kValueFormatInt8:        shortest = longest = 1; break;
        // Three base-96 digits cover 0 to 884735. The width is set only here; the encoding and
        // decoding take the length they are given.
        case kValueFormatBase96:      shortest = longest = 3; break;
        default:                      shortest = longest = 0; break;
    }
    return true;
}

bool KDSP3rdPartyParameterID::KgetWriteValueLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const
{
    return kgetValueLimits (writeBytes, writeValueStart, writeValueLength, lowestStart, highestStart, shortest, longest);
}

bool KDSP3rdPartyParameterID::KgetReadResultValueLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const
{
    return kgetValueLimits (readResultBytes, readResultValueStart, readResultValueLength,
                            lowestStart, highestStart, shortest, longest);
}

bool KDSP3rdPartyParameterID::KgetCheckSumLimits (int& lowestStart, int& highestStart, int& shortest, int& longest) const
{
    size_t size = 0;
    // One checksum position serves all three messages, so the shortest one that exists sets the
    // limits; empty messages do not count.
    for (const auto* bytes : { &writeBytes, &readBytes, &readResultBytes })
        if (! bytes->isEmpty() && (size == 0 || bytes->getSize() < size))
            size = bytes->getSize();

    // The printable checksum has its fixed place before the end delimiter, so there is no range to
    // offer.
    if (size == 0 || (checkSumType != kCheckSumFromFirstByte && checkSumType != kCheckSumAfterStart))
        return false;

    const auto length = (int) size;
    lowestStart = startDelimiterLength + 1;
    highestStart = checkSumLength > 1 ? thirdPartyClampToInt ((juce::int64) length - endDelimiterLength - checkSumLength + 1)
                                      : length - endDelimiterLength;
    shortest = 1;
    // At most 2 bytes, and fewer near the end: with 8 bytes and a one-byte end, start 6 allows 2
    // and start 7 allows 1.
    longest = (int) std::min<juce::int64> ((juce::int64) length - checkSumStart - endDelimiterLength + 1, 2);
    return true;
}
