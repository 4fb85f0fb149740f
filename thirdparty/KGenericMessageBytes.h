#pragma once

#include "foundation/KTextConversions.h"
#include "thirdparty/KGenericFieldDataType.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

/** The byte-level rules that generating and interpreting generic-protocol messages share: the
    stored forms of field values (numbers least significant byte first), the integer of a value
    and the checksums. Pure functions; any thread. */
namespace KGenericMessageBytes
{
    /** Bytes of the stored form of a fixed-size data type; 0 for the byte types, whose value
        has any length, and for the types without a value. */
    inline juce::uint32 KstoredSize (int dataType) noexcept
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
    inline bool KisByteType (int dataType) noexcept
    {
        return dataType == K_FIELD_BINARY || KisGenericPlainTextType (dataType);
    }

    /** The first size bytes as a number, least significant first; bytes short of size are 0. */
    inline juce::uint64 KreadLittleEndian (const juce::uint8* bytes, juce::uint32 length, juce::uint32 size) noexcept
    {
        juce::uint64 number = 0;
        const auto count = bytes != nullptr ? std::min (length, size) : 0;
        for (juce::uint32 i = 0; i < count; ++i)
            number |= (juce::uint64) bytes[i] << (8 * i);
        return number;
    }

    inline void KwriteLittleEndian (juce::uint8* target, juce::uint64 number, juce::uint32 size) noexcept
    {
        for (juce::uint32 i = 0; i < size; ++i)
            target[i] = (juce::uint8) (number >> (8 * i));
    }

    inline double KdoubleOf (juce::uint64 bits) noexcept
    {
        static_assert (std::numeric_limits<double>::is_iec559 && sizeof (double) == 8);
        double number;
        std::memcpy (&number, &bits, sizeof (number));
        return number;
    }

    inline float KfloatOf (juce::uint32 bits) noexcept
    {
        static_assert (std::numeric_limits<float>::is_iec559 && sizeof (float) == 4);
        float number;
        std::memcpy (&number, &bits, sizeof (number));
        return number;
    }

    inline juce::uint64 KdoubleBits (double number) noexcept
    {
        juce::uint64 bits;
        std::memcpy (&bits, &number, sizeof (bits));
        return bits;
    }

    inline juce::uint32 KfloatBits (float number) noexcept
    {
        juce::uint32 bits;
        std::memcpy (&bits, &number, sizeof (bits));
        return bits;
    }

    /** The double narrowed to a float; beyond the float range the infinity of its sign. */
    inline float KnarrowToFloat (double number) noexcept
    {
        constexpr double largest = std::numeric_limits<float>::max();
        if (number > largest)
            return std::numeric_limits<float>::infinity();
        if (number < -largest)
            return -std::numeric_limits<float>::infinity();
        return (float) number;
    }

    inline double KpowerOfTen (int places) noexcept
    {
        return std::pow (10.0, (double) places);
    }

    /** A value as a 32-bit integer: texts read as far as their leading digits go (none: 0),
        numbers truncated toward zero within the 32-bit range, 64-bit integers cut to their low
        32 bits. */
    inline juce::int32 KintegerOf (const juce::var& value)
    {
        if (value.isString())
            return KUtility::KparseLeadingInteger (value.toString());
        if (value.isDouble())
            return KUtility::KtruncateToInt32 ((double) value);
        if (value.isInt64())
            return (juce::int32) (juce::uint32) (juce::uint64) (juce::int64) value;
        return (int) value;
    }

    /** CRC-16/ARC, one byte at a time: reflected polynomial 0xA001, initial value 0. */
    inline juce::uint16 KcrcStep (juce::uint16 crc, juce::uint8 byte) noexcept
    {
        crc = (juce::uint16) (crc ^ byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? (juce::uint16) ((crc >> 1) ^ 0xA001) : (juce::uint16) (crc >> 1);
        return crc;
    }

    /** Byte index of number written big-endian over width bytes: the lowest byte last, bytes
        above the 32 bits 0. */
    inline juce::uint8 KbigEndianByte (juce::uint32 number, juce::uint32 index, juce::uint32 width) noexcept
    {
        const auto fromEnd = (juce::uint64) width - 1 - index;
        return fromEnd < 4 ? (juce::uint8) (number >> (8 * fromEnd)) : (juce::uint8) 0;
    }

    /** The three checksums a message can carry, fed with the bytes of the fields that ask for
        one, each into the checksum of its own CS_TYPE (types 0 and 1 share the sum). */
    struct KChecksums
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
                    case 2: crc = KcrcStep (crc, bytes[i]); break;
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
                    return KbigEndianByte (sum, index, width);
                case 1:
                    return index == 0 ? (int) ((sum & 0xff) % 96 + 0x20) : -1;
                case 2:
                {
                    const juce::uint32 value = littleEndian ? (juce::uint32) (((crc & 0xff) << 8) | (crc >> 8)) : crc;
                    return KbigEndianByte (value, index, width);
                }
                case 3:
                    return index == 0 ? (int) exclusive : -1;
                default:
                    return -1;
            }
        }
    };
}
