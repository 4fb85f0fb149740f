/*
 * Turns one message description and a set of live values into the bytes of a message, in two
 * stages. KinitializeMessage must come first, because it sizes the per-field arrays that both
 * stages index. KloadMessageParamID then picks a source for each field and packs the values, least
 * significant byte first, into one shared value area. KgenerateMessageBuffer walks the same fields
 * in order, renders each fixed or loaded value in its wire form, and fills in the checksum at the
 * end. Both areas are bounded by kBlockSize, and a value or field that would pass the bound fails
 * the whole call.
 */
#include "thirdparty/KGenericMessage.h"

#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageBytes.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

// The value area and the message: loading the field values and generating the bytes. The
// interpretation of received bytes is in KGenericMessageInterpret.cpp.
namespace
{
    using KGenericMessageBytes::KstoredSize;
    using KGenericMessageBytes::KisByteType;
    using KGenericMessageBytes::KreadLittleEndian;
    using KGenericMessageBytes::KwriteLittleEndian;
    using KGenericMessageBytes::KdoubleOf;
    using KGenericMessageBytes::KdoubleBits;
    using KGenericMessageBytes::KfloatBits;
    using KGenericMessageBytes::KnarrowToFloat;
    using KGenericMessageBytes::KpowerOfTen;
    using KGenericMessageBytes::KintegerOf;
    using KGenericMessageBytes::KChecksums;

    /** Reads a width or precision of a format; false past kBlockSize, since no text that
        wide fits a message. */
    bool engineSkipFormatDigits (const char*& p) noexcept
    {
        // The limit is tested after each digit, so a long run of digits is refused before number
        // can wrap. On success p stands on the first character that is not a digit; no digits at
        // all is accepted too.
        juce::uint32 number = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            number = number * 10 + (juce::uint32) (*p - '0');
            if (number > KGenericMessage::kBlockSize)
                return false;
        }
        return true;
    }

    /** STR_FORMAT comes from the user's protocol file, so it reaches printf only when it holds
        exactly one conversion that fits the value: d, i, u, x or X for an integer, f, e or g
        for a double, with flags, width and precision digits; "%%" may stand anywhere. "*", n,
        s, length modifiers and a second conversion are refused. The conversion is given
        back. */
    bool engineFormatFits (const char* format, bool forDouble, char& conversion) noexcept
    {
        int conversions = 0;
        for (const char* p = format; *p != 0; ++p)
        {
            if (*p != '%')
                continue;
            // For "%%" p now stands on the second percent sign, and the loop's own step moves past
            // it, so the pair is not taken for the start of a conversion.
            ++p;
            if (*p == '%')
                continue;
            // The test for 0 is needed because strchr also finds the terminating null of its set;
            // without it a format ending in "%" would be read past its end. The conversion test
            // below guards against the same thing.
            while (*p != 0 && std::strchr ("-+ #0", *p) != nullptr)
                ++p;
            if (! engineSkipFormatDigits (p))
                return false;
            if (*p == '.')
            {
                ++p;
                if (! engineSkipFormatDigits (p))
                    return false;
            }
            // What follows flags, width and precision must be the conversion letter itself.
            // "%5.2f" passes for a double, while "%ld" stops here because l is in neither set.
            if (*p == 0 || std::strchr (forDouble ? "feg" : "diuxX", *p) == nullptr)
                return false;
            conversion = *p;
            ++conversions;
        }
        // A format without a conversion, such as "abc", is refused as well, because it would print
        // the same text whatever the value is.
        return conversions == 1;
    }

    using EngineFormatBuffer = std::array<char, KGenericMessage::kBlockSize + 1>;

    /** The number through an accepted format into the bounded buffer: its length, or -1 when
        the text would not fit a message. */
    int engineFormatNumber (EngineFormatBuffer& buffer, const char* format, char conversion, juce::int32 integer, double number)
    {
        // printf takes its argument by the conversion letter, so each group must pass exactly the
        // type it reads. The integer -1 prints as -1 through "%d" and as ffffffff through "%x".
        int written;
        if (conversion == 'd' || conversion == 'i')
            written = std::snprintf (buffer.data(), buffer.size(), format, (int) integer);
        else if (conversion == 'u' || conversion == 'x' || conversion == 'X')
            written = std::snprintf (buffer.data(), buffer.size(), format, (unsigned int) (juce::uint32) integer);
        else
            written = std::snprintf (buffer.data(), buffer.size(), format, number);
        // snprintf returns the length the text needed, without the terminating null, even when it
        // had to cut it. The buffer has one byte more than kBlockSize, so a text of exactly
        // kBlockSize bytes still passes.
        return written >= 0 && (size_t) written < buffer.size() ? written : -1;
    }

    const char* const engineNullDescriptionLoad = "KGenericMessage::KloadMessageParamID: Null messsage description";
    const char* const engineNullDescriptionGenerate = "KGenericMessage::KgenerateMessageBuffer: Null messsage description";
    const char* const engineValuesTooLong = "KGenericMessage::KloadMessageParamID: Field values exceed 1024 bytes";
    const char* const engineMessageTooLong = "KGenericMessage::KgenerateMessageBuffer: Message exceeds 1024 bytes";
}

KGenericMessage::KGenericMessage() = default;
KGenericMessage::~KGenericMessage() = default;

KGenericMessage* KGenericMessage::KinitializeMessage (const KGenericMessageDescription* messageDescription)
{
    // Only the pointer is kept, so the description must outlive this message or be replaced by
    // another call. A null description is accepted here and leaves the arrays empty; loading and
    // generating then fail with a log entry.
    description = messageDescription;
    valueAreaLength = 0;
    messageLength = 0;

    const auto count = description != nullptr ? (size_t) description->KgetFieldCount() : 0;
    // Position -1 marks a field without a value, since 0 is a real position in the value area. The
    // arrays keep the field count of this moment, which is why the later loops take the smaller of
    // the two counts.
    valuePositions.assign (count, -1);
    valueLengths.assign (count, 0);
    byteCounts.assign (count, 0);
    return this;
}

void KGenericMessage::kclearFieldValues()
{
    // The old bytes stay in the value area, but with every position at -1 nothing can reach them
    // and the next load overwrites them from the start.
    valueAreaLength = 0;
    std::fill (valuePositions.begin(), valuePositions.end(), -1);
    std::fill (valueLengths.begin(), valueLengths.end(), 0);
}

bool KGenericMessage::KgetFieldValue (int field, const juce::uint8*& bytes, juce::uint32& length) const noexcept
{
    // The outputs are reset before the checks, so a caller that gets false holds null and 0. On
    // success the pointer leads into the value area itself, and the next load changes the bytes
    // behind it.
    bytes = nullptr;
    length = 0;
    if (field < 0 || (size_t) field >= valuePositions.size() || valuePositions[(size_t) field] < 0)
        return false;

    bytes = valueArea.data() + valuePositions[(size_t) field];
    length = valueLengths[(size_t) field];
    return true;
}

bool KGenericMessage::kstoreValue (int field, const juce::uint8* bytes, juce::uint32 count, juce::uint32 total)
{
    // An empty value counts as success but records nothing, so the field stays at position -1. The
    // field index is not checked here and must lie within the arrays.
    if (total == 0)
        return true;
    // valueAreaLength never passes kBlockSize, so this subtraction cannot wrap; adding total to
    // the length instead could overflow.
    if (total > kBlockSize - valueAreaLength)
        return false;

    auto* target = valueArea.data() + valueAreaLength;
    // count is what the source offers and total what the field occupies. With count 2 and total 4,
    // two bytes are copied and two zeros follow; null bytes give zeros throughout.
    count = bytes != nullptr ? std::min (count, total) : 0;
    if (count > 0)
        std::memcpy (target, bytes, count);
    std::fill (target + count, target + total, (juce::uint8) 0);

    valuePositions[(size_t) field] = (int) valueAreaLength;
    valueLengths[(size_t) field] = total;
    valueAreaLength += total;
    return true;
}

//==============================================================================
bool KGenericMessage::KloadMessageParamID (const KDSPGenericParameterID* parameterID, const juce::Array<juce::var>* proxyValues,
                                           const juce::var& value, const juce::var& udpPort, juce::uint32& sequenceCounter)
{
    if (description == nullptr || parameterID == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionLoad);
        return false;
    }

    // Old values go first, so a field that finds no source in this load has none, rather than the
    // value of the previous message. When the load fails part-way, the fields already passed keep
    // their new values.
    kclearFieldValues();
    const KDeviceGenericParameterID& keyEntries = parameterID->KgetKeyData();
    const KDeviceGenericParameterID& deviceEntries = *parameterID;
    const int count = std::min (description->KgetFieldCount(), (int) valuePositions.size());
    int proxyCursor = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* field = description->KgetField (i);
        if (field == nullptr)
            continue;

        const int type = field->KgetDataType();
        const auto* table = field->KgetStringLookupTable();
        const int entry = field->KgetParameterEntry();
        // Each source writes straight into the free end of the value area. Nothing counts as
        // stored until the position and length are recorded at the end of the pass.
        auto* target = valueArea.data() + valueAreaLength;
        const auto room = kBlockSize - valueAreaLength;

        // The sources after the proxy value replace it, so the proxy value is only converted
        // when none of them applies; its entry is consumed all the same.
        const bool keyEntry = field->KisKey() && entry >= 0;
        // The order of precedence is key entry, device entry, value, UDP port, sequence number,
        // then proxy value. A key flag with a negative entry does not count, so the next source
        // gets its turn.
        const bool deviceEntry = ! keyEntry && field->KisDeviceKey() && entry >= 0;
        const bool replaced = keyEntry || deviceEntry || field->KisValue() || field->KisDynamicUDPPort() || field->KisSequenceNumber();

        juce::uint32 length = 0;
        bool fits = true;
        // Proxy values are matched to proxy fields by order, not by field index. A void entry does
        // not move the cursor, so the proxy fields after it find the same void entry and take no
        // proxy value either.
        if (field->KisProxy() && proxyValues != nullptr && proxyCursor < proxyValues->size()
            && ! proxyValues->getReference (proxyCursor).isVoid())
        {
            if (! replaced)
                fits = KconvertValueToBytes (parameterID, type, table, target, room, length, proxyValues->getReference (proxyCursor));
            ++proxyCursor;
        }

        if (keyEntry || deviceEntry)
        {
            const auto& entries = keyEntry ? keyEntries : deviceEntries;
            // length goes in as the length of the identifier's entry and comes back from
            // KcopyKeyBytes as the number of bytes stored for the field.
            length = entries.KgetSegmentLength (entry);
            if (entry < entries.KgetSegmentCount())
                fits = KcopyKeyBytes (type, target, room, entries.KgetSegmentStart (entry), length);
            else
                length = 0; // the identifier has no such entry
        }
        else if (field->KisValue())
        {
            fits = KconvertValueToBytes (parameterID, type, table, target, room, length, value);
        }
        else if (field->KisDynamicUDPPort())
        {
            fits = KconvertValueToBytes (parameterID, type, table, target, room, length, udpPort);
        }
        else if (field->KisSequenceNumber())
        {
            fits = KconvertValueToBytes (parameterID, type, table, target, room, length, juce::var ((int) sequenceCounter));
            // The counter belongs to the caller and moves on once per sequence field, so two such
            // fields in one message carry successive numbers.
            ++sequenceCounter;
        }

        if (! fits)
        {
            KUtility::KwriteLog (K_LOG_ERROR, engineValuesTooLong);
            return false;
        }
        if (length > 0)
        {
            // Only now does the value become part of the area. A length of 0 leaves the field at
            // -1, and generation then treats it as having no value.
            valuePositions[(size_t) i] = (int) valueAreaLength;
            valueLengths[(size_t) i] = length;
            valueAreaLength += length;
        }
    }
    return true;
}

bool KGenericMessage::KconvertValueToBytes (const KDSPGenericParameterID* parameterID, int dataType, const KGenericStringToValueTable* stringTable,
                                            juce::uint8* target, juce::uint32 room, juce::uint32& length, const juce::var& value)
{
    // Every numeric form starts from this integer, so a double of 12.7 is already 12 before
    // scaling. The floating-point forms and plain number texts then use scaled: with 2 decimals,
    // 1234 becomes 12.34.
    const juce::int32 integer = KintegerOf (value);
    const double divisor = KpowerOfTen (parameterID != nullptr ? parameterID->KgetDecimal() : 0);
    // The power of ten is 0 only when a very negative decimal count underflows. Multiplying by
    // infinity then gives the infinity of the integer's sign, or NaN for 0, without a division by
    // zero.
    const double scaled = divisor != 0.0 ? (double) integer / divisor : (double) integer * std::numeric_limits<double>::infinity();

    juce::uint64 number = 0;
    juce::uint32 size = 0;
    switch (dataType)
    {
        case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_ASCII_HEX_BYTE: case K_FIELD_ENCODED_BYTE:
            // No range check is made: only the low size bytes are written below, so 300 in a
            // one-byte type is stored as 44.
            number = (juce::uint32) integer;
            size = 1;
            break;
        case K_FIELD_DEVICE_ID:
            // The user counts devices from 1, the message from 0.
            number = (juce::uint32) integer - 1u;
            size = 1;
            break;
        case K_FIELD_UINT16: case K_FIELD_INT16:
            number = (juce::uint32) integer;
            size = 2;
            break;
        case K_FIELD_UINT32: case K_FIELD_INT32: case K_FIELD_BOOL_TRUE_FALSE: case K_FIELD_BOOL_YES_NO:
        case K_FIELD_BOOL_ON_OFF: case K_FIELD_ASCII_INT32: case K_FIELD_ENCODED_INT:
            number = (juce::uint32) integer;
            size = 4;
            break;
        case K_FIELD_UINT64: case K_FIELD_INT64:
            // The step through a signed 64-bit type extends the sign, so -1 fills all eight bytes
            // with 0xFF instead of only the lower four.
            number = (juce::uint64) (juce::int64) integer;
            size = 8;
            break;
        case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
            number = KdoubleBits (scaled);
            size = 8;
            break;
        case K_FIELD_FLOAT:
            number = KfloatBits (KnarrowToFloat (scaled));
            size = 4;
            break;
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            juce::String text;
            // A lookup table takes precedence even over a text value, which is then first read as
            // an integer to find its entry.
            if (stringTable != nullptr)
                text = stringTable->KgetStringForValue (integer);
            else if (value.isString())
                text = value.toString();
            else
                text = juce::String (scaled);

            const auto count = (juce::uint32) text.getNumBytesAsUTF8();
            // The text is stored whole or not at all, without a terminating null. An empty text
            // succeeds with length 0, which the loader treats as no value.
            if (count > room || (count > 0 && target == nullptr))
            {
                length = 0;
                return false;
            }
            if (count > 0)
                std::memcpy (target, text.toRawUTF8(), count);
            length = count;
            return true;
        }
        case K_FIELD_CHECKSUM:
            length = 0;
            return true;
        default:
            return true; // no stored form: the length stays as it was
    }

    // Checked before writing, because target may stand at the very end of the value area with no
    // room left.
    if (size > room || target == nullptr)
    {
        length = 0;
        return false;
    }
    KwriteLittleEndian (target, number, size);
    length = size;
    return true;
}

bool KGenericMessage::KcopyKeyBytes (int dataType, juce::uint8* target, juce::uint32 room, const juce::uint8* entry, juce::uint32& length)
{
    // A null entry counts as empty: a byte type then stores nothing, while a fixed-size type still
    // stores its full size in zeros. Byte types take the whole entry, other types their stored
    // size; a two-byte field makes 01 02 of the entry 01 02 03, and 05 00 of the entry 05.
    const auto entryLength = entry != nullptr ? length : 0;
    const auto size = KisByteType (dataType) ? entryLength : KstoredSize (dataType);
    if (size > room || (size > 0 && target == nullptr))
    {
        length = 0;
        return false;
    }

    // Copied as they are, not converted: a field takes the low-order bytes of a longer entry,
    // and zeros where a shorter entry ends rather than the bytes of the next one.
    const auto taken = std::min (entryLength, size);
    if (taken > 0)
        std::memcpy (target, entry, taken);
    if (size > taken)
        std::fill (target + taken, target + size, (juce::uint8) 0);
    // Same shift as in KconvertValueToBytes, from counting at 1 to counting at 0; an entry byte of
    // 0 wraps to 0xFF. The stored size of this type is 1, so the first byte is there.
    if (dataType == K_FIELD_DEVICE_ID)
        target[0] = (juce::uint8) (target[0] - 1);

    length = size;
    return true;
}

//==============================================================================
bool KGenericMessage::kwriteMessageBytes (const void* bytes, juce::uint32 count)
{
    // All or nothing: on false neither the buffer nor messageLength has changed. As messageLength
    // stays within kBlockSize, the subtraction cannot wrap.
    if (count > kBlockSize - messageLength)
        return false;
    // bytes may be null when count is 0, as for a field without a value, so memcpy must not be
    // reached then.
    if (count > 0)
        std::memcpy (messageBuffer.data() + messageLength, bytes, count);
    messageLength += count;
    return true;
}

bool KGenericMessage::kwriteZeros (juce::uint32 count)
{
    if (count > kBlockSize - messageLength)
        return false;
    std::fill (messageBuffer.begin() + messageLength, messageBuffer.begin() + messageLength + count, (juce::uint8) 0);
    messageLength += count;
    return true;
}

bool KGenericMessage::kwriteText (const juce::String& text)
{
    return kwriteMessageBytes (text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8());
}

bool KGenericMessage::kwriteFieldBytes (const KGenericFieldDescription& field, int index)
{
    const int type = field.KgetDataType();
    // A negative width counts as 0, since the cast alone would turn it into a huge unsigned count.
    const auto width = field.KgetWidth() > 0 ? (juce::uint32) field.KgetWidth() : 0u;
    const auto& fixed = field.KgetDefinedValueBytes();

    const juce::uint8* value = nullptr;
    juce::uint32 valueLength = 0;
    KgetFieldValue (index, value, valueLength);

    // A fixed-size type takes its fixed value or its value only when it has exactly the
    // type's size; anything else counts as the number 0.
    const auto size = KstoredSize (type);
    juce::uint64 source = 0;
    // A fixed value comes before the loaded one, but only if its size matches; otherwise the
    // loaded value is tried. For a two-byte type the stored bytes 34 12 give source 0x1234.
    if (size > 0 && fixed.size() == size)
        source = KreadLittleEndian (fixed.data(), size, size);
    else if (size > 0 && valueLength == size)
        source = KreadLittleEndian (value, size, size);

    const juce::uint8* bytes = nullptr;
    juce::uint32 byteCount = 0;
    // For the byte types a fixed value of any length wins over the loaded one. With neither, bytes
    // stays null and byteCount 0, which the writers accept.
    if (! fixed.empty())
    {
        bytes = fixed.data();
        byteCount = (juce::uint32) fixed.size();
    }
    else if (valueLength > 0)
    {
        bytes = value;
        byteCount = valueLength;
    }

    switch (type)
    {
        case K_FIELD_BINARY:
        {
            // Binary fields always fill exactly their width: longer values are cut, shorter ones
            // padded with zeros at the end.
            const auto taken = std::min (byteCount, width);
            return kwriteMessageBytes (bytes, taken) && kwriteZeros (width - taken);
        }
        case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_UINT16: case K_FIELD_INT16:
        case K_FIELD_UINT32: case K_FIELD_INT32: case K_FIELD_UINT64: case K_FIELD_INT64:
        case K_FIELD_DOUBLE: case K_FIELD_FLOAT:
        {
            juce::uint8 out[8];
            const bool littleEndian = field.KisLittleEndian();
            // source holds the plain number, so byte order is decided only here. A two-byte 0x1234
            // goes out as 34 12 in little-endian order and as 12 34 otherwise.
            for (juce::uint32 i = 0; i < size; ++i)
                out[i] = (juce::uint8) (source >> (8 * (littleEndian ? i : size - 1 - i)));
            return kwriteMessageBytes (out, size);
        }
        case K_FIELD_BOOL_TRUE_FALSE: return kwriteText ((juce::uint32) source != 0 ? "TRUE" : "FALSE");
        case K_FIELD_BOOL_YES_NO:     return kwriteText ((juce::uint32) source != 0 ? "YES" : "NO");
        case K_FIELD_BOOL_ON_OFF:     return kwriteText ((juce::uint32) source != 0 ? "ON" : "OFF");
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const bool quoted = type != K_FIELD_ASCII;
            const juce::uint8 quote = type == K_FIELD_QUOTED_ASCII ? 0x27 : 0x22;
            if (field.KisFixedWidth())
            {
                // Exactly WIDTH bytes, both quotes included.
                const auto inner = quoted ? (width >= 2 ? width - 2 : 0u) : width;
                // The padding goes inside the quotes. With width 6 a single-quoted ab becomes a
                // quote, ab, two zeros and the closing quote.
                const auto taken = std::min (byteCount, inner);
                return (! quoted || kwriteMessageBytes (&quote, 1))
                    && kwriteMessageBytes (bytes, taken)
                    && kwriteZeros (inner - taken)
                    && (! quoted || width < 2 || kwriteMessageBytes (&quote, 1));
            }

            // Without a fixed width the text goes out in full, and the terminator, if asked for,
            // follows the closing quote.
            const auto terminator = field.KgetTerminatorByte();
            return (! quoted || kwriteMessageBytes (&quote, 1))
                && kwriteMessageBytes (bytes, byteCount)
                && (! quoted || kwriteMessageBytes (&quote, 1))
                && (! field.KisWriteTerminator() || kwriteMessageBytes (&terminator, 1));
        }
        case K_FIELD_ASCII_HEX_BYTE:
        {
            static const char* const digits = "0123456789abcdef";
            const char out[2] = { digits[(source >> 4) & 0x0f], digits[source & 0x0f] };
            return kwriteMessageBytes (out, 2);
        }
        case K_FIELD_ASCII_DOUBLE:
        case K_FIELD_ASCII_INT32:
        {
            const bool isDouble = type == K_FIELD_ASCII_DOUBLE;
            const auto integer = (juce::int32) (juce::uint32) source;
            const auto number = KdoubleOf (source);
            const auto& format = field.KgetFormatText();
            char conversion = 0;
            // The format is used only with a fixed width. When it is empty or refused, the number
            // falls through to its default text below, so a bad format does not fail the message.
            if (field.KisFixedWidth() && format.isNotEmpty() && engineFormatFits (format.toRawUTF8(), isDouble, conversion))
            {
                EngineFormatBuffer buffer;
                const int written = engineFormatNumber (buffer, format.toRawUTF8(), conversion, integer, number);
                // A text too long for the buffer returns false here, which makes
                // KgenerateMessageBuffer give up the message.
                return written >= 0 && kwriteMessageBytes (buffer.data(), (juce::uint32) written);
            }
            return kwriteText (isDouble ? juce::String (number) : juce::String (integer));
        }
        case K_FIELD_ENCODED_INT:
        {
            // Three base-96 digits, each lifted into the printable range.
            const auto number = (juce::uint32) source;
            // For 10000 the digits are 1, 8 and 16, so the bytes are 12 21 28 30 in hexadecimal.
            // Three digits reach up to 884735; from 884736 on the higher part is dropped by the
            // first remainder.
            const juce::uint8 out[4] = { 0x12, (juce::uint8) ((number / 9216) % 96 + 0x20),
                                         (juce::uint8) ((number / 96) % 96 + 0x20), (juce::uint8) (number % 96 + 0x20) };
            return kwriteMessageBytes (out, 4);
        }
        case K_FIELD_ENCODED_BYTE:
        case K_FIELD_DEVICE_ID:
        {
            // The offset is added in one byte: 5 goes out as 0x25, and from 0xE0 upward the result
            // wraps around.
            const auto out = (juce::uint8) (source + 0x20);
            return kwriteMessageBytes (&out, 1);
        }
        case K_FIELD_CHECKSUM:
            return kwriteZeros (width); // filled after the last field
        default:
            return true;
    }
}

juce::uint32 KGenericMessage::KgenerateMessageBuffer (juce::uint32& length)
{
    // Cleared before anything can fail, so a failed call leaves no length of an earlier message
    // behind, neither here nor for KgetGeneratedBuffer. A return of 0 also stands for a message
    // that simply has no bytes.
    length = 0;
    messageLength = 0;
    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionGenerate);
        return 0;
    }

    KChecksums checksums;
    bool hasChecksumField = false;
    juce::uint32 checksumStart = 0;
    juce::uint32 checksumWidth = 0;
    bool checksumLittleEndian = false;
    int checksumType = 0;

    std::fill (byteCounts.begin(), byteCounts.end(), 0);
    const int count = std::min (description->KgetFieldCount(), (int) byteCounts.size());
    for (int i = 0; i < count; ++i)
    {
        const auto* field = description->KgetField (i);
        if (field == nullptr)
            continue;

        // The field's bytes are found again as the span from start to the new messageLength, both
        // for its byte count and for the checksum.
        const auto start = messageLength;
        if (! kwriteFieldBytes (*field, i))
        {
            KUtility::KwriteLog (K_LOG_ERROR, engineMessageTooLong);
            // A message is never left half built: the counts of the fields already written are
            // withdrawn together with the length.
            std::fill (byteCounts.begin(), byteCounts.end(), 0);
            messageLength = 0;
            return 0;
        }
        byteCounts[(size_t) i] = messageLength - start;

        // A checksum field's own bytes never enter a checksum, whatever its CS_REQ says.
        if (field->KgetDataType() == K_FIELD_CHECKSUM)
        {
            // Only the place is noted, as later fields may still feed the checksum. If a
            // description has several checksum fields, the last one is filled and the others keep
            // their zeros.
            hasChecksumField = true;
            checksumStart = start;
            checksumWidth = messageLength - start;
            checksumLittleEndian = field->KisLittleEndian();
            checksumType = field->KgetChecksumType();
        }
        else if (field->KisChecksumRequired())
        {
            // The checksum runs over the bytes as sent, so quotes, padding and terminators count
            // as well.
            checksums.Kadd (field->KgetChecksumType(), messageBuffer.data() + start, messageLength - start);
            // The type is shared with the checksum field's branch, so whichever of these fields
            // comes last in the message decides which checksum is filled in.
            checksumType = field->KgetChecksumType();
        }
    }

    if (hasChecksumField)
    {
        for (juce::uint32 i = 0; i < checksumWidth; ++i)
        {
            // The bytes replace the zeros reserved by kwriteFieldBytes, so the length does not
            // change. A type 0 sum of 0x1234 in a field of width 2 gives 12 34; where -1 comes
            // back the zero stays.
            const int byte = checksums.KfieldByte (checksumType, checksumLittleEndian, i, checksumWidth);
            if (byte >= 0)
                messageBuffer[checksumStart + i] = (juce::uint8) byte;
        }
    }

    length = messageLength;
    return messageLength;
}

const juce::uint8* KGenericMessage::KgetGeneratedBuffer (juce::uint32& length) const noexcept
{
    // The pointer leads into this object's own buffer, which the next generation overwrites. Only
    // the first length bytes belong to the message.
    length = messageLength;
    return messageBuffer.data();
}
