#pragma once

/** Data type codes of message fields and fixed entries (FIELD_D_TYPE). Other codes are kept
    and written back as read; they carry no fixed value. */
enum KGenericFieldDataType : int
{
    K_FIELD_BINARY = 0,
    K_FIELD_UINT8 = 10,
    K_FIELD_UINT16 = 11,
    K_FIELD_UINT32 = 12,
    K_FIELD_UINT64 = 13,
    K_FIELD_INT8 = 14,
    K_FIELD_INT16 = 15,
    K_FIELD_INT32 = 16,
    K_FIELD_INT64 = 17,
    K_FIELD_DOUBLE = 18,
    K_FIELD_FLOAT = 19,
    K_FIELD_BOOL_TRUE_FALSE = 20,
    K_FIELD_BOOL_YES_NO = 21,
    K_FIELD_BOOL_ON_OFF = 22,
    K_FIELD_ASCII = 30,
    K_FIELD_QUOTED_ASCII = 31,
    K_FIELD_DOUBLE_QUOTED_ASCII = 32,
    K_FIELD_ASCII_HEX_BYTE = 33,
    K_FIELD_ASCII_DOUBLE = 34,
    K_FIELD_ASCII_INT32 = 35,
    K_FIELD_ENCODED_INT = 40,
    K_FIELD_ENCODED_BYTE = 41,
    K_FIELD_DEVICE_ID = 42,
    K_FIELD_CHECKSUM = 100,
    K_FIELD_UNKNOW_TYPE = 1000
};

/** The types whose value is a text carried as its bytes (plain, quoted, double-quoted). */
constexpr bool KisGenericPlainTextType (int dataType) noexcept
{
    return dataType >= K_FIELD_ASCII && dataType <= K_FIELD_DOUBLE_QUOTED_ASCII;
}

/** Every type written as text on the wire (30 to 35). */
constexpr bool KisGenericTextType (int dataType) noexcept
{
    return dataType >= K_FIELD_ASCII && dataType <= K_FIELD_ASCII_INT32;
}
