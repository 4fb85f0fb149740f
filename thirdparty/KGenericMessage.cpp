#include "thirdparty/KGenericMessage.h"

#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "thirdparty/KGenericFieldDataType.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericProcessProxy.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
    /** Bytes of the stored form of a fixed-size data type; 0 for the byte types, whose value
        has any length, and for the types without a value. */
    juce::uint32 engineStoredSize (int dataType) noexcept
    {
        switch (dataType)
        {
            case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_ASCII_HEX_BYTE:
            case K_FIELD_ENCODED_BYTE: case K_FIELD_DEVICE_ID:
                return 1;
            case K_FIELD_UINT16: case K_FIELD_INT16:
                return 2;
            case K_FIELD_UINT32: case K_FIELD_INT32: case K_FIELD_FLOAT: case K_FIELD_BOOL_TRUE_FALSE:
            case K_FIELD_BOOL_YES_NO: case K_FIELD_BOOL_ON_OFF: case K_FIELD_ASCII_INT32: case K_FIELD_ENCODED_INT:
                return 4;
            case K_FIELD_UINT64: case K_FIELD_INT64: case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
                return 8;
            default:
                return 0;
        }
    }

    /** The types whose value is its bytes: binary and the plain, quoted and double-quoted texts. */
    bool engineIsByteType (int dataType) noexcept
    {
        return dataType == K_FIELD_BINARY || KisGenericPlainTextType (dataType);
    }

    /** The first size bytes as a number, least significant first; bytes short of size are 0. */
    juce::uint64 engineReadLittleEndian (const juce::uint8* bytes, juce::uint32 length, juce::uint32 size) noexcept
    {
        juce::uint64 number = 0;
        const auto count = bytes != nullptr ? std::min (length, size) : 0;
        for (juce::uint32 i = 0; i < count; ++i)
            number |= (juce::uint64) bytes[i] << (8 * i);
        return number;
    }

    void engineWriteLittleEndian (juce::uint8* target, juce::uint64 number, juce::uint32 size) noexcept
    {
        for (juce::uint32 i = 0; i < size; ++i)
            target[i] = (juce::uint8) (number >> (8 * i));
    }

    double engineDoubleOf (juce::uint64 bits) noexcept
    {
        static_assert (std::numeric_limits<double>::is_iec559 && sizeof (double) == 8);
        double number;
        std::memcpy (&number, &bits, sizeof (number));
        return number;
    }

    float engineFloatOf (juce::uint32 bits) noexcept
    {
        static_assert (std::numeric_limits<float>::is_iec559 && sizeof (float) == 4);
        float number;
        std::memcpy (&number, &bits, sizeof (number));
        return number;
    }

    juce::uint64 engineDoubleBits (double number) noexcept
    {
        juce::uint64 bits;
        std::memcpy (&bits, &number, sizeof (bits));
        return bits;
    }

    juce::uint32 engineFloatBits (float number) noexcept
    {
        juce::uint32 bits;
        std::memcpy (&bits, &number, sizeof (bits));
        return bits;
    }

    /** The double narrowed to a float; beyond the float range the infinity of its sign. */
    float engineNarrowToFloat (double number) noexcept
    {
        constexpr double largest = std::numeric_limits<float>::max();
        if (number > largest)
            return std::numeric_limits<float>::infinity();
        if (number < -largest)
            return -std::numeric_limits<float>::infinity();
        return (float) number;
    }

    double enginePowerOfTen (int places) noexcept
    {
        return std::pow (10.0, (double) places);
    }

    /** A value as a 32-bit integer: texts read as far as their leading digits go (none: 0),
        numbers truncated toward zero within the 32-bit range, 64-bit integers cut to their low
        32 bits. */
    juce::int32 engineIntegerOf (const juce::var& value)
    {
        if (value.isString())
            return KUtility::KparseLeadingInteger (value.toString());
        if (value.isDouble())
            return KUtility::KtruncateToInt32 ((double) value);
        if (value.isInt64())
            return (juce::int32) (juce::uint32) (juce::uint64) (juce::int64) value;
        return (int) value;
    }

    /** Received bytes as a text, up to the first zero byte: UTF-8 when they are, else one
        character per byte, so that no byte sequence from outside reaches the text class's
        own checks. */
    juce::String engineTextOf (const juce::uint8* bytes, juce::uint32 length)
    {
        if (bytes == nullptr)
            return {};

        const auto end = (size_t) (std::find (bytes, bytes + length, (juce::uint8) 0) - bytes);
        const auto count = (int) std::min (end, (size_t) INT_MAX);
        const auto* chars = reinterpret_cast<const char*> (bytes);
        if (count == 0)
            return {};
        if (juce::CharPointer_UTF8::isValidString (chars, count))
            return juce::String (juce::CharPointer_UTF8 (chars), juce::CharPointer_UTF8 (chars + count));

        std::vector<juce::juce_wchar> characters (bytes, bytes + count);
        characters.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (characters.data()));
    }

    /** Whether the text bytes equal the word, ignoring the case of ASCII letters. */
    bool engineEqualsIgnoringCase (const juce::uint8* text, juce::uint32 length, const char* word) noexcept
    {
        const auto wordLength = std::strlen (word);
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
        for (juce::uint32 i = 0; i < count; ++i)
            if (input[i] != (i < fixed.size() ? fixed[i] : 0))
                return false;
        return ! exactLength || fixed.size() <= count;
    }

    /** CRC-16/ARC, one byte at a time: reflected polynomial 0xA001, initial value 0. */
    juce::uint16 engineCrcStep (juce::uint16 crc, juce::uint8 byte) noexcept
    {
        crc = (juce::uint16) (crc ^ byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (juce::uint16) ((crc >> 1) ^ 0xA001) : (juce::uint16) (crc >> 1);
        return crc;
    }

    /** Byte index of number written big-endian over width bytes: the lowest byte last, bytes
        above the 32 bits 0. */
    juce::uint8 engineBigEndianByte (juce::uint32 number, juce::uint32 index, juce::uint32 width) noexcept
    {
        const auto fromEnd = (juce::uint64) width - 1 - index;
        return fromEnd < 4 ? (juce::uint8) (number >> (8 * fromEnd)) : (juce::uint8) 0;
    }

    /** The three checksums a message can carry, fed with the bytes of the fields that ask for
        one, each into the checksum of its own CS_TYPE (types 0 and 1 share the sum). */
    struct EngineChecksums
    {
        juce::uint32 sum = 0;
        juce::uint16 crc = 0;
        juce::uint8 exclusive = 0;

        void Kadd (int checksumType, const juce::uint8* bytes, juce::uint32 count) noexcept
        {
            for (juce::uint32 i = 0; i < count; ++i)
            {
                switch (checksumType)
                {
                    case 0:
                    case 1: sum += bytes[i]; break;
                    case 2: crc = engineCrcStep (crc, bytes[i]); break;
                    case 3: exclusive ^= bytes[i]; break;
                    default: break;
                }
            }
        }

        /** Byte index of a checksum field of width bytes as the checksum type fills it, or -1
            where the type sets no byte. The CRC is byte-swapped first for a little-endian
            field. */
        int KfieldByte (int checksumType, bool littleEndian, juce::uint32 index, juce::uint32 width) const noexcept
        {
            switch (checksumType)
            {
                case 0:
                    return engineBigEndianByte (sum, index, width);
                case 1:
                    return index == 0 ? (int) ((sum & 0xff) % 96 + 0x20) : -1;
                case 2:
                {
                    const juce::uint32 value = littleEndian ? (juce::uint32) (((crc & 0xff) << 8) | (crc >> 8)) : crc;
                    return engineBigEndianByte (value, index, width);
                }
                case 3:
                    return index == 0 ? (int) exclusive : -1;
                default:
                    return -1;
            }
        }
    };

    /** Reads a width or precision of a format; false past kBlockSize, since no text that
        wide fits a message. */
    bool engineSkipFormatDigits (const char*& p) noexcept
    {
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
            ++p;
            if (*p == '%')
                continue;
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
            if (*p == 0 || std::strchr (forDouble ? "feg" : "diuxX", *p) == nullptr)
                return false;
            conversion = *p;
            ++conversions;
        }
        return conversions == 1;
    }

    using EngineFormatBuffer = std::array<char, KGenericMessage::kBlockSize + 1>;

    /** The number through an accepted format into the bounded buffer: its length, or -1 when
        the text would not fit a message. */
    int engineFormatNumber (EngineFormatBuffer& buffer, const char* format, char conversion, juce::int32 integer, double number)
    {
        int written;
        if (conversion == 'd' || conversion == 'i')
            written = std::snprintf (buffer.data(), buffer.size(), format, (int) integer);
        else if (conversion == 'u' || conversion == 'x' || conversion == 'X')
            written = std::snprintf (buffer.data(), buffer.size(), format, (unsigned int) (juce::uint32) integer);
        else
            written = std::snprintf (buffer.data(), buffer.size(), format, number);
        return written >= 0 && (size_t) written < buffer.size() ? written : -1;
    }

    const char* const engineNullDescriptionLoad = "KGenericMessage::KloadMessageParamID: Null messsage description";
    const char* const engineNullDescriptionGenerate = "KGenericMessage::KgenerateMessageBuffer: Null messsage description";
    const char* const engineNullDescriptionInterpret = "KGenericMessage::KinterpretMessageBuffer: Null messsage description";
    const char* const engineNullDescriptionProxy = "KGenericMessage::KreadMessageProxyParam: Null messsage description";
    const char* const engineValuesTooLong = "KGenericMessage::KloadMessageParamID: Field values exceed 1024 bytes";
    const char* const engineMessageTooLong = "KGenericMessage::KgenerateMessageBuffer: Message exceeds 1024 bytes";
}

KGenericMessage::KGenericMessage() = default;
KGenericMessage::~KGenericMessage() = default;

KGenericMessage* KGenericMessage::KinitializeMessage (const KGenericMessageDescription* messageDescription)
{
    description = messageDescription;
    valueAreaLength = 0;
    messageLength = 0;

    const auto count = description != nullptr ? (size_t) description->KgetFieldCount() : 0;
    valuePositions.assign (count, -1);
    valueLengths.assign (count, 0);
    byteCounts.assign (count, 0);
    return this;
}

void KGenericMessage::kclearFieldValues()
{
    valueAreaLength = 0;
    std::fill (valuePositions.begin(), valuePositions.end(), -1);
    std::fill (valueLengths.begin(), valueLengths.end(), 0);
}

bool KGenericMessage::KgetFieldValue (int field, const juce::uint8*& bytes, juce::uint32& length) const noexcept
{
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
    if (total == 0)
        return true;
    if (total > kBlockSize - valueAreaLength)
        return false;

    auto* target = valueArea.data() + valueAreaLength;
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
        auto* target = valueArea.data() + valueAreaLength;
        const auto room = kBlockSize - valueAreaLength;

        // The sources after the proxy value replace it, so the proxy value is only converted
        // when none of them applies; its entry is consumed all the same.
        const bool keyEntry = field->KisKey() && entry >= 0;
        const bool deviceEntry = ! keyEntry && field->KisDeviceKey() && entry >= 0;
        const bool replaced = keyEntry || deviceEntry || field->KisValue() || field->KisDynamicUDPPort() || field->KisSequenceNumber();

        juce::uint32 length = 0;
        bool fits = true;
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
            ++sequenceCounter;
        }

        if (! fits)
        {
            KUtility::KwriteLog (K_LOG_ERROR, engineValuesTooLong);
            return false;
        }
        if (length > 0)
        {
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
    const juce::int32 integer = engineIntegerOf (value);
    const double divisor = enginePowerOfTen (parameterID != nullptr ? parameterID->KgetDecimal() : 0);
    const double scaled = divisor != 0.0 ? (double) integer / divisor : (double) integer * std::numeric_limits<double>::infinity();

    juce::uint64 number = 0;
    juce::uint32 size = 0;
    switch (dataType)
    {
        case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_ASCII_HEX_BYTE: case K_FIELD_ENCODED_BYTE:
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
            number = (juce::uint64) (juce::int64) integer;
            size = 8;
            break;
        case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
            number = engineDoubleBits (scaled);
            size = 8;
            break;
        case K_FIELD_FLOAT:
            number = engineFloatBits (engineNarrowToFloat (scaled));
            size = 4;
            break;
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            juce::String text;
            if (stringTable != nullptr)
                text = stringTable->KgetStringForValue (integer);
            else if (value.isString())
                text = value.toString();
            else
                text = juce::String (scaled);

            const auto count = (juce::uint32) text.getNumBytesAsUTF8();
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

    if (size > room || target == nullptr)
    {
        length = 0;
        return false;
    }
    engineWriteLittleEndian (target, number, size);
    length = size;
    return true;
}

bool KGenericMessage::KcopyKeyBytes (int dataType, juce::uint8* target, juce::uint32 room, const juce::uint8* entry, juce::uint32& length)
{
    const auto entryLength = entry != nullptr ? length : 0;
    const auto size = engineIsByteType (dataType) ? entryLength : engineStoredSize (dataType);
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
    if (dataType == K_FIELD_DEVICE_ID)
        target[0] = (juce::uint8) (target[0] - 1);

    length = size;
    return true;
}

//==============================================================================
bool KGenericMessage::kwriteMessageBytes (const void* bytes, juce::uint32 count)
{
    if (count > kBlockSize - messageLength)
        return false;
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
    const auto width = field.KgetWidth() > 0 ? (juce::uint32) field.KgetWidth() : 0u;
    const auto& fixed = field.KgetDefinedValueBytes();

    const juce::uint8* value = nullptr;
    juce::uint32 valueLength = 0;
    KgetFieldValue (index, value, valueLength);

    // A fixed-size type takes its fixed value or its value only when it has exactly the
    // type's size; anything else counts as the number 0.
    const auto size = engineStoredSize (type);
    juce::uint64 source = 0;
    if (size > 0 && fixed.size() == size)
        source = engineReadLittleEndian (fixed.data(), size, size);
    else if (size > 0 && valueLength == size)
        source = engineReadLittleEndian (value, size, size);

    const juce::uint8* bytes = nullptr;
    juce::uint32 byteCount = 0;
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
            const auto taken = std::min (byteCount, width);
            return kwriteMessageBytes (bytes, taken) && kwriteZeros (width - taken);
        }
        case K_FIELD_UINT8: case K_FIELD_INT8: case K_FIELD_UINT16: case K_FIELD_INT16:
        case K_FIELD_UINT32: case K_FIELD_INT32: case K_FIELD_UINT64: case K_FIELD_INT64:
        case K_FIELD_DOUBLE: case K_FIELD_FLOAT:
        {
            juce::uint8 out[8];
            const bool littleEndian = field.KisLittleEndian();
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
                const auto taken = std::min (byteCount, inner);
                return (! quoted || kwriteMessageBytes (&quote, 1))
                    && kwriteMessageBytes (bytes, taken)
                    && kwriteZeros (inner - taken)
                    && (! quoted || width < 2 || kwriteMessageBytes (&quote, 1));
            }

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
            const auto number = engineDoubleOf (source);
            const auto& format = field.KgetFormatText();
            char conversion = 0;
            if (field.KisFixedWidth() && format.isNotEmpty() && engineFormatFits (format.toRawUTF8(), isDouble, conversion))
            {
                EngineFormatBuffer buffer;
                const int written = engineFormatNumber (buffer, format.toRawUTF8(), conversion, integer, number);
                return written >= 0 && kwriteMessageBytes (buffer.data(), (juce::uint32) written);
            }
            return kwriteText (isDouble ? juce::String (number) : juce::String (integer));
        }
        case K_FIELD_ENCODED_INT:
        {
            // Three base-96 digits, each lifted into the printable range.
            const auto number = (juce::uint32) source;
            const juce::uint8 out[4] = { 0x12, (juce::uint8) ((number / 9216) % 96 + 0x20),
                                         (juce::uint8) ((number / 96) % 96 + 0x20), (juce::uint8) (number % 96 + 0x20) };
            return kwriteMessageBytes (out, 4);
        }
        case K_FIELD_ENCODED_BYTE:
        case K_FIELD_DEVICE_ID:
        {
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
    length = 0;
    messageLength = 0;
    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionGenerate);
        return 0;
    }

    EngineChecksums checksums;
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

        const auto start = messageLength;
        if (! kwriteFieldBytes (*field, i))
        {
            KUtility::KwriteLog (K_LOG_ERROR, engineMessageTooLong);
            std::fill (byteCounts.begin(), byteCounts.end(), 0);
            messageLength = 0;
            return 0;
        }
        byteCounts[(size_t) i] = messageLength - start;

        // A checksum field's own bytes never enter a checksum, whatever its CS_REQ says.
        if (field->KgetDataType() == K_FIELD_CHECKSUM)
        {
            hasChecksumField = true;
            checksumStart = start;
            checksumWidth = messageLength - start;
            checksumLittleEndian = field->KisLittleEndian();
            checksumType = field->KgetChecksumType();
        }
        else if (field->KisChecksumRequired())
        {
            checksums.Kadd (field->KgetChecksumType(), messageBuffer.data() + start, messageLength - start);
            checksumType = field->KgetChecksumType();
        }
    }

    if (hasChecksumField)
    {
        for (juce::uint32 i = 0; i < checksumWidth; ++i)
        {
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
    length = messageLength;
    return messageBuffer.data();
}

//==============================================================================
bool KGenericMessage::kreadField (const KGenericFieldDescription& field, int index, const juce::uint8* input, juce::uint32 available,
                                  juce::uint32& consumed, bool& equal)
{
    const int type = field.KgetDataType();
    const auto& fixed = field.KgetDefinedValueBytes();
    const bool hasFixed = ! fixed.empty();
    const bool validate = hasFixed && field.KisValidate();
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
            const auto expected = engineReadLittleEndian (fixed.data(), (juce::uint32) fixed.size(), size);
            const auto received = engineReadLittleEndian (number, size, size);
            if (type == K_FIELD_DOUBLE || type == K_FIELD_ASCII_DOUBLE)
                equal = engineDoubleOf (received) == engineDoubleOf (expected);
            else if (type == K_FIELD_FLOAT)
                equal = engineFloatOf ((juce::uint32) received) == engineFloatOf ((juce::uint32) expected);
            else
                equal = received == expected;
        }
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
            const auto size = engineStoredSize (type);
            if (size > available)
                return false;
            consumed = size;
            const bool littleEndian = field.KisLittleEndian();
            for (juce::uint32 i = 0; i < size; ++i)
                number[i] = input[littleEndian ? i : size - 1 - i];
            return storeNumber (number, size);
        }

        case K_FIELD_ENCODED_INT:
        {
            if (available < 4)
                return false;
            consumed = 4;
            const auto decoded = ((int) input[1] - 0x20) * 9216 + ((int) input[2] - 0x20) * 96 + ((int) input[3] - 0x20);
            engineWriteLittleEndian (number, (juce::uint32) decoded, 4);
            return storeNumber (number, 4);
        }

        case K_FIELD_ENCODED_BYTE:
        case K_FIELD_DEVICE_ID:
            if (available < 1)
                return false;
            consumed = 1;
            number[0] = (juce::uint8) (input[0] - 0x20);
            return storeNumber (number, 1);

        case K_FIELD_CHECKSUM:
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
        if (end != input + available && field.KisReadTerminator())
            ++consumed;
    }

    switch (type)
    {
        case K_FIELD_BOOL_TRUE_FALSE:
        case K_FIELD_BOOL_YES_NO:
        case K_FIELD_BOOL_ON_OFF:
        {
            const char* word = type == K_FIELD_BOOL_TRUE_FALSE ? "TRUE" : type == K_FIELD_BOOL_YES_NO ? "YES" : "ON";
            engineWriteLittleEndian (number, engineEqualsIgnoringCase (input, textLength, word) ? 1u : 0u, 4);
            return storeNumber (number, 4);
        }
        case K_FIELD_ASCII_HEX_BYTE:
        {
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
            engineWriteLittleEndian (number, engineDoubleBits (engineTextOf (input, textLength).getDoubleValue()), 8);
            return storeNumber (number, 8);
        case K_FIELD_ASCII_INT32:
            engineWriteLittleEndian (number, (juce::uint32) KUtility::KparseLeadingInteger (engineTextOf (input, textLength)), 4);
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
    const auto stored = fixedWidth ? width : (juce::uint32) fixed.size();
    return kstoreValue (index, fixed.data(), (juce::uint32) fixed.size(), stored);
}

bool KGenericMessage::KinterpretMessageBuffer (const juce::uint8* bytes, juce::uint32 length)
{
    kclearFieldValues();
    std::fill (byteCounts.begin(), byteCounts.end(), 0);
    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, engineNullDescriptionInterpret);
        return false;
    }
    if (bytes == nullptr)
        length = 0;

    EngineChecksums checksums;
    bool checksumReached = false;
    juce::uint32 checksumStart = 0;
    juce::uint32 checksumWidth = 0;
    bool checksumLittleEndian = false;
    int checksumType = 0;

    juce::uint32 position = 0;
    bool matched = true;
    const int count = std::min (description->KgetFieldCount(), (int) byteCounts.size());
    for (int i = 0; i < count && position < length && matched; ++i)
    {
        const auto* field = description->KgetField (i);
        if (field == nullptr)
            continue;

        // A field that reaches past the received bytes, or whose value would pass the value
        // area, makes the bytes another message.
        juce::uint32 consumed = 0;
        if (! kreadField (*field, i, bytes + position, length - position, consumed, matched))
            return false;

        byteCounts[(size_t) i] = consumed;
        if (field->KgetDataType() == K_FIELD_CHECKSUM)
        {
            checksumReached = true;
            checksumStart = position;
            checksumWidth = consumed;
            checksumLittleEndian = field->KisLittleEndian();
            checksumType = field->KgetChecksumType();
        }
        else if (field->KisChecksumRequired())
        {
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
            matched = expected < 0 || bytes[checksumStart + i] == (juce::uint8) expected;
        }
    }
    return matched;
}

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

    if (proxy->KgetBitMask() != 0)
        value = (engineIntegerOf (value) & (int) proxy->KgetBitMask()) >> (proxy->KgetBitShift() % 32);
    return true;
}

void KGenericMessage::KconvertBytesToValue (int dataType, int decimalPlaces, const KGenericStringToValueTable* stringTable,
                                            const juce::uint8* bytes, juce::uint32 length, juce::var& value)
{
    const auto number = [bytes, length] (juce::uint32 size) { return engineReadLittleEndian (bytes, length, size); };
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
            value = (int) (juce::int8) (juce::uint8) number (1);
            break;
        case K_FIELD_INT16:
            value = (int) (juce::int16) (juce::uint16) number (2);
            break;
        case K_FIELD_UINT32: case K_FIELD_ENCODED_INT: case K_FIELD_INT32: case K_FIELD_BOOL_TRUE_FALSE:
        case K_FIELD_BOOL_YES_NO: case K_FIELD_BOOL_ON_OFF: case K_FIELD_ASCII_INT32:
            value = (int) (juce::int32) (juce::uint32) number (4);
            break;
        case K_FIELD_UINT64: case K_FIELD_INT64:
            value = (juce::int64) number (8);
            break;
        case K_FIELD_DOUBLE: case K_FIELD_ASCII_DOUBLE:
            value = KUtility::KtruncateToInt32 (engineDoubleOf (number (8)) * enginePowerOfTen (decimalPlaces));
            break;
        case K_FIELD_FLOAT:
            value = KUtility::KtruncateToInt32 ((double) engineFloatOf ((juce::uint32) number (4)) * enginePowerOfTen (decimalPlaces));
            break;
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const auto text = engineTextOf (bytes, length);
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

bool KGenericMessage::KsetParameterKeyEntry (KDSPGenericParameterID* parameterID, int dataType, int entry,
                                             const juce::uint8* bytes, juce::uint32 length)
{
    if (parameterID == nullptr)
        return false;
    if (bytes == nullptr)
        length = 0;

    static const juce::uint8 noBytes[1] = {};
    const auto number = [bytes, length] (juce::uint32 size) { return engineReadLittleEndian (bytes, length, size); };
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
            return parameterID->KsetDouble (entry, engineDoubleOf (number (8)));
        case K_FIELD_FLOAT:
            return parameterID->KsetFloat (entry, engineFloatOf ((juce::uint32) number (4)));
        case K_FIELD_ASCII: case K_FIELD_QUOTED_ASCII: case K_FIELD_DOUBLE_QUOTED_ASCII:
            return parameterID->KsetString (entry, engineTextOf (bytes, length));
        case K_FIELD_DEVICE_ID:
            return parameterID->KsetInt32 (entry, (juce::int32) (juce::uint8) number (1) + 1);
        default:
            return false;
    }
}
