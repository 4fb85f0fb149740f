/*
 * Turns received bytes into typed field values, and those into a parameter key and a value.
 * KinterpretMessageBuffer walks the description's fields in order, lets kreadField consume and
 * store each one, and compares the checksum after the walk. KreadMessageProxyParam works on the
 * stored values, so for received data the walk has to come first; it passes key parts to
 * KsetParameterKeyEntry and the value to KconvertBytesToValue. Received numbers are stored low
 * byte first whatever their order in the message, so both converters can read them the same way.
 */
#include "thirdparty/KGenericMessage.h"

#include "compiler/images/KImageBytes.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageBytes.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericProcessProxy.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>

// Received bytes: matching them against a message, and turning the fields into key entries
// and a value.
namespace
{
    using KGenericMessageBytes::KstoredSize;
    using KGenericMessageBytes::KreadLittleEndian;
    using KGenericMessageBytes::KwriteLittleEndian;
    using KGenericMessageBytes::KdoubleOf;
    using KGenericMessageBytes::KfloatOf;
    using KGenericMessageBytes::KdoubleBits;
    using KGenericMessageBytes::KpowerOfTen;
    using KGenericMessageBytes::KintegerOf;
    using KGenericMessageBytes::KChecksums;

    /** Received bytes as a text, up to the first zero byte: UTF-8 when they are, else one
        character per byte, so that no byte sequence from outside reaches the text class's
        own decoder. */
    juce::String engineTextOf (const juce::uint8* bytes, juce::uint32 length)
    {
        return bytes != nullptr ? KImageBytes::KgetTextField (bytes, length) : juce::String();
    }

    /** Received text read as a decimal number: leading white space, an optional sign, then as
        much of a number as there is (none: 0). Read without the text class, whose reader
        overflows on long exponents, and without the process's locale. Beyond the double
        range the largest double of the sign, as the stream reader gives it. */
    double engineDecimalOf (const juce::uint8* text, juce::uint32 length)
    {
        const auto* p = reinterpret_cast<const char*> (text);
        const auto* end = p + length;
        // std::from_chars accepts neither leading white space nor a plus sign, so both are stepped
        // over by hand.
        while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
            ++p;
        if (p < end && *p == '+')
        {
            // Without this test "+-5" would read as -5, because from_chars takes the minus itself;
            // two signs count as no number.
            ++p;
            if (p < end && *p == '-')
                return 0.0;
        }

        double number = 0.0;
        const auto result = std::from_chars (p, end, number);
        // from_chars leaves number untouched here, but result.ptr marks the end of the matched
        // text, so exactly that text is read again by the stream: 1e999 becomes the largest finite
        // double. The classic locale keeps the decimal point a dot.
        if (result.ec == std::errc::result_out_of_range)
        {
            std::istringstream stream (std::string (p, result.ptr));
            stream.imbue (std::locale::classic());
            stream >> number;
            return number;
        }
        return result.ec == std::errc() ? number : 0.0;
    }

    /** Whether the text bytes equal the word, ignoring the case of ASCII letters. */
    bool engineEqualsIgnoringCase (const juce::uint8* text, juce::uint32 length, const char* word) noexcept
    {
        const auto wordLength = std::strlen (word);
        // Comparing the lengths first keeps word[i] inside the word. Only the received text is
        // folded to upper case, so the word must be given in upper case.
        if (length != wordLength)
            return false;
        for (juce::uint32 i = 0; i < length; ++i)
        {
            auto c = text[i];
            if (c >= 'a' && c <= 'z')
                c = (juce::uint8) (c - 'a' + 'A');
            if (c != (juce::uint8) word[i])
                return false;
        }
        return true;
    }

    /** Whether count received bytes equal the fixed value, a shorter fixed value counting as
        followed by zeros. With exactLength (a variable-width text) a fixed value longer than
        the bytes differs; otherwise only its first count bytes are compared. */
    bool engineEqualsFixed (const juce::uint8* input, juce::uint32 count, const std::vector<juce::uint8>& fixed, bool exactLength) noexcept
    {
        // With a fixed value of 1, 2 and a count of 3, the bytes 1, 2, 0 match and 1, 2, 5 do not.
        for (juce::uint32 i = 0; i < count; ++i)
            if (input[i] != (i < fixed.size() ? fixed[i] : 0))
                return false;
        // Received "AB" against a fixed "ABC" passes the loop, as both its bytes agree; with
        // exactLength the sizes, 3 against 2, then make it differ.
        return ! exactLength || fixed.size() <= count;
    }

    const char* const engineNullDescriptionInterpret = "KGenericMessage::KinterpretMessageBuffer: Null messsage description";
    const char* const engineNullDescriptionProxy = "KGenericMessage::KreadMessageProxyParam: Null messsage description";
}

// The result and equal answer different questions. False means that the field does not fit into
// the available bytes or that its value could not be stored; a validated value that differs still
// returns true, with equal set to false. consumed counts received bytes, not stored ones: a
// decimal integer text of six characters consumes at least six and stores four.
bool KGenericMessage::kreadField (const KGenericFieldDescription& field, int index, const juce::uint8* input, juce::uint32 available,
                                  juce::uint32& consumed, bool& equal)
{
    const int type = field.KgetDataType();
    const auto& fixed = field.KgetDefinedValueBytes();
    const bool hasFixed = ! fixed.empty();
    const bool validate = hasFixed && field.KisValidate();
    // A negative width becomes 0 here instead of a huge unsigned number; its sign is looked at
    // again for the text types.
    const auto width = field.KgetWidth() > 0 ? (juce::uint32) field.KgetWidth() : 0u;
    consumed = 0;
    equal = true;

    // A number in its stored form: the fixed value, of the type's size, takes its place, and a
    // validated one must equal it (floating numbers as numbers).
    const auto storeNumber = [&] (const juce::uint8* number, juce::uint32 size)
    {
        if (! hasFixed)
            return kstoreValue (index, number, size, size);

        if (validate)
        {
            const auto expected = KreadLittleEndian (fixed.data(), (juce::uint32) fixed.size(), size);
            const auto received = KreadLittleEndian (number, size, size);
            // Compared as floating numbers, 0.0 matches -0.0 although their bits differ, and a NaN
            // matches nothing, not even itself.
            if (type == K_FIELD_DOUBLE || type == K_FIELD_ASCII_DOUBLE)
                equal = KdoubleOf (received) == KdoubleOf (expected);
            else if (type == K_FIELD_FLOAT)
                equal = KfloatOf ((juce::uint32) received) == KfloatOf ((juce::uint32) expected);
            else
                equal = received == expected;
        }
        // The fixed value is stored even when the received one differs. Without validation the
        // difference goes unreported; with it, equal is the only sign.
        return kstoreValue (index, fixed.data(), (juce::uint32) fixed.size(), size);
    };

    juce::uint8 number[8] = {};
    switch (type)
    {
        case K_FIELD_BINARY:
            if (width > available)
                return false;
            consumed = width;
            if (validate)
                equal = engineEqualsFixed (input, width, fixed, false);
            return hasFixed ? kstoreValue (index, fixed.data(), (juce::uint32) fixed.size(), width)
                            : kstoreValue (index, input, width, width);

        case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_UINT16: case K_FIELD_INT16:
        case K_FIELD_UINT32: case K_FIELD_INT32: case K_FIELD_UINT64: case K_FIELD_INT64:
        case K_FIELD_DOUBLE: case K_FIELD_FLOAT:
        {
            const auto size = KstoredSize (type);
            if (size > available)
                return false;
            consumed = size;
            const bool littleEndian = field.KisLittleEndian();
            // Brings either byte order to low byte first. A big-endian 16-bit field received as 01
            // 02 is stored as 02 01, which is 258.
            for (juce::uint32 i = 0; i < size; ++i)
                number[i] = input[littleEndian ? i : size - 1 - i];
            return storeNumber (number, size);
        }

        case K_FIELD_ENCODED_INT:
        {
            if (available < 4)
                return false;
            consumed = 4;
            // Three base-96 digits, highest first, each sent with 0x20 added; 9216 is 96 times 96.
            // The first of the four bytes is consumed but takes no part. For 0x21, 0x22, 0x23 in
            // the last three bytes the result is 9216 + 192 + 3 = 9411.
            const auto decoded = ((int) input[1] - 0x20) * 9216 + ((int) input[2] - 0x20) * 96 + ((int) input[3] - 0x20);
            KwriteLittleEndian (number, (juce::uint32) decoded, 4);
            return storeNumber (number, 4);
        }

        case K_FIELD_ENCODED_BYTE:
        case K_FIELD_DEVICE_ID:
            if (available < 1)
                return false;
            consumed = 1;
            // The subtraction wraps within one byte, so 0x1F gives 255. A device ID is stored in
            // this zero-based form, and both converters add 1 when they read it: 0x20 is stored as
            // 0 and handed on as 1.
            number[0] = (juce::uint8) (input[0] - 0x20);
            return storeNumber (number, 1);

        case K_FIELD_CHECKSUM:
            // This check also keeps the later checksum comparison inside the received bytes.
            if (width > available)
                return false;
            consumed = width; // compared after the walk
            return true;

        case K_FIELD_BOOL_TRUE_FALSE: case K_FIELD_BOOL_YES_NO: case K_FIELD_BOOL_ON_OFF:
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        case K_FIELD_ASCII_HEX_BYTE: case K_FIELD_ASCII_DOUBLE: case K_FIELD_ASCII_INT32:
            break;

        default:
            return true; // takes nothing and has no value
    }

    // The text types: WIDTH bytes, or up to the terminator (or the end of the bytes).
    juce::uint32 textLength = 0;
    // When neither branch applies, the text is empty and no byte is consumed, yet the field still
    // gets a value below.
    if (field.KisFixedWidth())
    {
        if (width > available)
            return false;
        textLength = consumed = width;
    }
    else if (field.KgetWidth() < 0)
    {
        const auto* end = std::find (input, input + available, field.KgetTerminatorByte());
        textLength = consumed = (juce::uint32) (end - input);
        // The terminator is not part of the text. With a comma as terminator, "12,5" gives the
        // text "12"; consumed is 3 when the terminator is read, otherwise 2, and the next field
        // then starts at the comma. If no terminator is found, the text takes all remaining bytes.
        if (end != input + available && field.KisReadTerminator())
            ++consumed;
    }

    switch (type)
    {
        case K_FIELD_BOOL_TRUE_FALSE:
        case K_FIELD_BOOL_YES_NO:
        case K_FIELD_BOOL_ON_OFF:
        {
            // Only the true word is tested. Any other text, an empty one included, is stored as 0
            // and is not an error.
            const char* word = type == K_FIELD_BOOL_TRUE_FALSE ? "TRUE" : type == K_FIELD_BOOL_YES_NO ? "YES" : "ON";
            KwriteLittleEndian (number, engineEqualsIgnoringCase (input, textLength, word) ? 1u : 0u, 4);
            return storeNumber (number, 4);
        }
        case K_FIELD_ASCII_HEX_BYTE:
        {
            // Characters that are not hex digits are skipped, and the mask keeps the last two
            // digits: "1A2" goes through 0x01 and 0x1A to 0xA2.
            juce::uint32 digits = 0;
            for (juce::uint32 i = 0; i < textLength; ++i)
            {
                const int digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) input[i]);
                if (digit >= 0)
                    digits = ((digits << 4) | (juce::uint32) digit) & 0xff;
            }
            number[0] = (juce::uint8) digits;
            return storeNumber (number, 1);
        }
        case K_FIELD_ASCII_DOUBLE:
            KwriteLittleEndian (number, KdoubleBits (engineDecimalOf (input, textLength)), 8);
            return storeNumber (number, 8);
        case K_FIELD_ASCII_INT32:
            KwriteLittleEndian (number, (juce::uint32) KUtility::KparseLeadingInteger (engineTextOf (input, textLength)), 4);
            return storeNumber (number, 4);
        default:
            break;
    }

    // Plain and quoted texts keep their bytes as received, quotes included.
    if (! hasFixed)
        return kstoreValue (index, input, textLength, textLength);

    const bool fixedWidth = field.KisFixedWidth();
    if (validate)
        equal = engineEqualsFixed (input, textLength, fixed, ! fixedWidth);
    // A fixed text "OK" is stored with size 4 in a field of fixed width 4, but with its own size 2
    // in a variable-width field, however many bytes arrived.
    const auto stored = fixedWidth ? width : (juce::uint32) fixed.size();
    return kstoreValue (index, fixed.data(), (juce::uint32) fixed.size(), stored);
}

bool KGenericMessage::KinterpretMessageBuffer (const juce::uint8* bytes, juce::uint32 length)
{
    // Cleared before any check, so that a failed call does not leave the values of an earlier
    // message behind.
    kclearFieldValues();
    std::fill (byteCounts.begin(), byteCounts.end(), 0);
    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionInterpret);
        return false;
    }
    // With no bytes the loop below never runs, and the result is true.
    if (bytes == nullptr)
        length = 0;

    KChecksums checksums;
    bool checksumReached = false;
    juce::uint32 checksumStart = 0;
    juce::uint32 checksumWidth = 0;
    bool checksumLittleEndian = false;
    int checksumType = 0;

    juce::uint32 position = 0;
    bool matched = true;
    // byteCounts is indexed by field, so its size limits the walk as well as the description's
    // field count.
    const int count = std::min (description->KgetFieldCount(), (int) byteCounts.size());
    // The walk also ends when the bytes run out: the remaining fields keep a byte count of 0 and
    // the message can still match. Bytes after the last field are not looked at.
    for (int i = 0; i < count && position < length && matched; ++i)
    {
        const auto* field = description->KgetField (i);
        if (field == nullptr)
            continue;

        // A field that reaches past the received bytes, or whose value would pass the value
        // area, makes the bytes another message.
        juce::uint32 consumed = 0;
        // kreadField sets matched to true on entry, so the loop has to stop at the first mismatch;
        // going on would overwrite it. On a false return the fields read before this one keep
        // their values and byte counts.
        if (! kreadField (*field, i, bytes + position, length - position, consumed, matched))
            return false;

        byteCounts[(size_t) i] = consumed;
        if (field->KgetDataType() == K_FIELD_CHECKSUM)
        {
            // Only the place and form are noted, since fields after the checksum may still add to
            // it. A second checksum field would replace the first.
            checksumReached = true;
            checksumStart = position;
            checksumWidth = consumed;
            checksumLittleEndian = field->KisLittleEndian();
            checksumType = field->KgetChecksumType();
        }
        else if (field->KisChecksumRequired())
        {
            // The sum takes the bytes as received, not the stored value, which may be a fixed one.
            // checksumType ends up as the type of the last field that set it, be it the checksum
            // field or a summed one.
            checksums.Kadd (field->KgetChecksumType(), bytes + position, consumed);
            checksumType = field->KgetChecksumType();
        }
        position += consumed;
    }

    if (checksumReached && matched)
    {
        for (juce::uint32 i = 0; i < checksumWidth && matched; ++i)
        {
            const int expected = checksums.KfieldByte (checksumType, checksumLittleEndian, i, checksumWidth);
            // A negative expected value means there is nothing to compare for this byte, so it
            // counts as matching.
            matched = expected < 0 || bytes[checksumStart + i] == (juce::uint8) expected;
        }
    }
    return matched;
}

// True does not mean that something was found. Missing key fields leave their entries unset, and a
// missing value field leaves value as the caller passed it; false is returned just for a null
// argument or description.
bool KGenericMessage::KreadMessageProxyParam (const KGenericProcessProxy* proxy, KDSPGenericParameterID* parameterID, juce::var& value) const
{
    if (description == nullptr || proxy == nullptr || parameterID == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionProxy);
        return false;
    }

    const int fieldCount = description->KgetFieldCount();
    const auto& keyFields = proxy->KgetKeyFields();
    for (size_t k = 0; k < keyFields.size(); ++k)
    {
        // The position in the list is the entry number, so a skipped field leaves a gap and does
        // not shift later entries. A negative field index selects a hardcoded entry instead: for
        // the list 2, -1, 4, entry 0 comes from field 2, entry 1 from the hardcoded entry numbered
        // 1, and entry 2 from field 4.
        const int f = keyFields[k];
        if (f >= fieldCount)
            continue;

        const juce::uint8* bytes = nullptr;
        juce::uint32 length = 0;
        int type = K_FIELD_UNKNOW_TYPE;
        if (f < 0)
        {
            for (const auto& entry : proxy->KgetHardcodedEntries())
            {
                // The first entry with this number and a width of at least 1 wins.
                if (entry.entryNumber == (int) k && entry.width >= 1)
                {
                    // The bytes held, not the width: a cleared entry keeps its width.
                    bytes = entry.bytes.data();
                    length = (juce::uint32) std::min ((size_t) entry.width, entry.bytes.size());
                    type = entry.dataType;
                    break;
                }
            }
        }
        else
        {
            const auto* field = description->KgetField (f);
            type = field != nullptr ? field->KgetDataType() : K_FIELD_UNKNOW_TYPE;
            KgetFieldValue (f, bytes, length);
        }

        if (bytes != nullptr && length >= 1)
            KsetParameterKeyEntry (parameterID, type, (int) k, bytes, length);
    }

    const int valueField = proxy->KgetValueField();
    const juce::uint8* bytes = nullptr;
    juce::uint32 length = 0;
    if (valueField >= 0 && valueField < fieldCount && KgetFieldValue (valueField, bytes, length))
    {
        const auto* field = description->KgetField (valueField);
        KconvertBytesToValue (field->KgetDataType(), field->KgetDecimalPlaces(), field->KgetStringLookupTable(), bytes, length, value);
    }

    // A mask of 0 means neither mask nor shift. With value 0xB4, mask 0xF0 and shift 4 the result
    // is 0xB0 >> 4 = 11. The remainder keeps large shifts within the width of an int, so 36 shifts
    // by 4.
    if (proxy->KgetBitMask() != 0)
        value = (KintegerOf (value) & (int) proxy->KgetBitMask()) >> (proxy->KgetBitShift() % 32);
    return true;
}

// A type without a case, such as binary or checksum, leaves value unchanged.
void KGenericMessage::KconvertBytesToValue (int dataType, int decimalPlaces, const KGenericStringToValueTable* stringTable,
                                            const juce::uint8* bytes, juce::uint32 length, juce::var& value)
{
    const auto number = [bytes, length] (juce::uint32 size) { return KreadLittleEndian (bytes, length, size); };
    switch (dataType)
    {
        case K_FIELD_UINT8: case K_FIELD_ASCII_HEX_BYTE: case K_FIELD_ENCODED_BYTE:
            value = (int) (juce::uint8) number (1);
            break;
        case K_FIELD_DEVICE_ID:
            value = (int) (juce::uint8) number (1) + 1;
            break;
        case K_FIELD_UINT16:
            value = (int) (juce::uint16) number (2);
            break;
        case K_FIELD_INT8:
            // The cast to the signed type has to come before the widening to int: byte 0xFF gives
            // -1 here but 255 as an unsigned field.
            value = (int) (juce::int8) (juce::uint8) number (1);
            break;
        case K_FIELD_INT16:
            value = (int) (juce::int16) (juce::uint16) number (2);
            break;
        case K_FIELD_UINT32: case K_FIELD_ENCODED_INT: case K_FIELD_INT32: case K_FIELD_BOOL_TRUE_FALSE:
        case K_FIELD_BOOL_YES_NO: case K_FIELD_BOOL_ON_OFF: case K_FIELD_ASCII_INT32:
            // Unsigned 32-bit fields share the signed path, so 0xFFFFFFFF arrives as -1.
            value = (int) (juce::int32) (juce::uint32) number (4);
            break;
        case K_FIELD_UINT64: case K_FIELD_INT64:
            value = (juce::int64) number (8);
            break;
        case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
            // The value becomes an integer scaled by the decimal places, with the rest cut off:
            // 2.57 with one decimal place becomes 25.
            value = KUtility::KtruncateToInt32 (KdoubleOf (number (8)) * KpowerOfTen (decimalPlaces));
            break;
        case K_FIELD_FLOAT:
            value = KUtility::KtruncateToInt32 ((double) KfloatOf ((juce::uint32) number (4)) * KpowerOfTen (decimalPlaces));
            break;
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const auto text = engineTextOf (bytes, length);
            // With a string table the value is what the table gives for the text; without one it
            // is the text itself.
            if (stringTable != nullptr)
                value = stringTable->KgetValueForString (text);
            else
                value = text;
            break;
        }
        default:
            break;
    }
}

// Unlike KconvertBytesToValue, this keeps the type's own width and sign and does not scale
// floating numbers, so 2.57 enters the key as 2.57. A type without a case sets no entry and
// returns false.
bool KGenericMessage::KsetParameterKeyEntry (KDSPGenericParameterID* parameterID, int dataType, int entry,
                                             const juce::uint8* bytes, juce::uint32 length)
{
    if (parameterID == nullptr)
        return false;
    if (bytes == nullptr)
        length = 0;

    // Gives the binary setter a valid pointer even when there are no bytes; the length is then 0.
    static const juce::uint8 noBytes[1] = {};
    const auto number = [bytes, length] (juce::uint32 size) { return KreadLittleEndian (bytes, length, size); };
    switch (dataType)
    {
        case K_FIELD_BINARY:
            return parameterID->KsetBinaryData (entry, bytes != nullptr ? bytes : noBytes, length);
        case K_FIELD_UINT8: case K_FIELD_ASCII_HEX_BYTE: case K_FIELD_ENCODED_BYTE:
            return parameterID->KsetUInt8 (entry, (juce::uint8) number (1));
        case K_FIELD_UINT16:
            return parameterID->KsetUInt16 (entry, (juce::uint16) number (2));
        case K_FIELD_UINT32:
            return parameterID->KsetUInt32 (entry, (juce::uint32) number (4));
        case K_FIELD_UINT64:
            return parameterID->KsetUInt64 (entry, number (8));
        case K_FIELD_INT8:
            return parameterID->KsetInt8 (entry, (juce::int8) (juce::uint8) number (1));
        case K_FIELD_INT16:
            return parameterID->KsetInt16 (entry, (juce::int16) (juce::uint16) number (2));
        case K_FIELD_INT32: case K_FIELD_BOOL_TRUE_FALSE: case K_FIELD_BOOL_YES_NO: case K_FIELD_BOOL_ON_OFF:
        case K_FIELD_ASCII_INT32: case K_FIELD_ENCODED_INT:
            return parameterID->KsetInt32 (entry, (juce::int32) (juce::uint32) number (4));
        case K_FIELD_INT64:
            return parameterID->KsetInt64 (entry, (juce::int64) number (8));
        case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
            return parameterID->KsetDouble (entry, KdoubleOf (number (8)));
        case K_FIELD_FLOAT:
            return parameterID->KsetFloat (entry, KfloatOf ((juce::uint32) number (4)));
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
            return parameterID->KsetString (entry, engineTextOf (bytes, length));
        case K_FIELD_DEVICE_ID:
            // Stored as 32 bits because the added 1 can pass the byte range: 255 becomes 256.
            return parameterID->KsetInt32 (entry, (juce::int32) (juce::uint8) number (1) + 1);
        default:
            return false;
    }
}
