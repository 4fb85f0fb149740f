/*
 * Checks how text typed by a user is turned into a segment of a generic parameter list and shown
 * back. The main table gives each case a list of two segments, parses text into the second with
 * KparseValue and reads it again with KformatValue, so the shown text is evidence of what was
 * stored. The other tests cover type codes that do not match the segment, an index past the end,
 * and the names and editability of codes at the edges of the table.
 */
#include "thirdparty/KGenericTypedValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // One row of the round trip. The text in shown is expected even where stored is false: it is
    // then the value the segment held before the refused parse.
    struct TypedValueCase
    {
        const char* what;
        int dataType;
        const char* typed;
        bool stored;
        const char* shown;
    };

    /** A list with one segment of the code, holding the type's zero. */
    void typedValueAddSegment (KDeviceGenericParameterID& data, int dataType)
    {
        // KparseValue is given the index of a segment that already exists, so one of the matching
        // type has to be added before the text is parsed.
        switch (dataType)
        {
            case K_GENERIC_DATA_BINARY: { const juce::uint8 b = 0; data.KaddBinaryData (&b, 1); break; }
            case K_GENERIC_DATA_UINT8: data.KaddUInt8 (0); break;
            case K_GENERIC_DATA_UINT16: data.KaddUInt16 (0); break;
            case K_GENERIC_DATA_UINT32: data.KaddUInt32 (0); break;
            case K_GENERIC_DATA_UINT64: data.KaddUInt64 (0); break;
            case K_GENERIC_DATA_INT8: data.KaddInt8 (0); break;
            case K_GENERIC_DATA_INT16: data.KaddInt16 (0); break;
            case K_GENERIC_DATA_INT32: data.KaddInt32 (0); break;
            case K_GENERIC_DATA_INT64: data.KaddInt64 (0); break;
            case K_GENERIC_DATA_DOUBLE: data.KaddDouble (0); break;
            case K_GENERIC_DATA_BOOLEAN: data.KaddBoolean (false); break;
            // Starts as "x", which differs from the "Zone 1" typed in the table, so a parse that
            // stored nothing would be noticed.
            case K_GENERIC_DATA_STRING: data.KaddString ("x"); break;
            case K_GENERIC_DATA_FLOAT: data.KaddFloat (0); break;
            default: data.KaddUInt8 (0); break;
        }
    }
}

TEST (GenericTypedValue, TypedTextsAreStoredAndShownBackInTheFormOfTheirType)
{
    // Narrow integers are cut to their low bits: 300 - 256 gives 44 for both 8 bit types. The 32
    // and 64 bit types stop at their limits instead when the number is too large. In binary text
    // each single separator ends a token, so the double space and the trailing space in the first
    // row each add a 00, and so does the gap between \r and \n.
    const TypedValueCase cases[] = {
        { "hex tokens, empty ones give 0", K_GENERIC_DATA_BINARY, "0A 1b  ff ", true, "0a 1b 00 ff 00" },
        { "hex prefix skipped", K_GENERIC_DATA_BINARY, "0x1A", true, "1a" },
        { "hex low 8 bits kept", K_GENERIC_DATA_BINARY, "1A2", true, "a2" },
        { "hex without digits", K_GENERIC_DATA_BINARY, "zz", true, "00" },
        { "hex padded on show", K_GENERIC_DATA_BINARY, "1 2 FF", true, "01 02 ff" },
        { "hex tab and newline", K_GENERIC_DATA_BINARY, "1\t2\r\n3", true, "01 02 00 03" },
        { "hex empty stores nothing", K_GENERIC_DATA_BINARY, "", false, "00" },
        { "u8 cut to its width", K_GENERIC_DATA_UINT8, "300", true, "44" },
        { "u16 negative wraps", K_GENERIC_DATA_UINT16, "-1", true, "65535" },
        { "u32 full width", K_GENERIC_DATA_UINT32, "4294967295", true, "4294967295" },
        { "u32 negative wraps", K_GENERIC_DATA_UINT32, "-1", true, "4294967295" },
        { "u32 saturates", K_GENERIC_DATA_UINT32, "99999999999", true, "4294967295" },
        { "u64 full width", K_GENERIC_DATA_UINT64, "18446744073709551615", true, "18446744073709551615" },
        { "u64 above signed limit", K_GENERIC_DATA_UINT64, "9223372036854775808", true, "9223372036854775808" },
        { "s8 cut to its width", K_GENERIC_DATA_INT8, "300", true, "44" },
        { "s16 sign kept", K_GENERIC_DATA_INT16, "  -42xyz", true, "-42" },
        { "s32 saturates high", K_GENERIC_DATA_INT32, "4294967295", true, "2147483647" },
        { "s32 saturates low", K_GENERIC_DATA_INT32, "-99999999999", true, "-2147483648" },
        { "s64 saturates", K_GENERIC_DATA_INT64, "99999999999999999999", true, "9223372036854775807" },
        { "s64 no digits", K_GENERIC_DATA_INT64, "abc", true, "0" },
        { "double six digits", K_GENERIC_DATA_DOUBLE, "1234567.8", true, "1.23457e+06" },
        { "float", K_GENERIC_DATA_FLOAT, "-2.5", true, "-2.5" },
        { "boolean from text", K_GENERIC_DATA_BOOLEAN, "yes", true, "0" },
        { "boolean nonzero", K_GENERIC_DATA_BOOLEAN, "5", true, "1" },
        { "string as typed", K_GENERIC_DATA_STRING, "Zone 1", true, "Zone 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KDeviceGenericParameterID data;
        data.KaddUInt8 (7); // the edited segment is not the first
        typedValueAddSegment (data, c.dataType);

        // The parse has to come first, since the next check reads back what it left in segment 1.
        EXPECT_EQ (c.stored, KGenericTypedValue::KparseValue (data, 1, c.dataType, c.typed));
        EXPECT_EQ (juce::String (c.shown), KGenericTypedValue::KformatValue (data, 1, c.dataType, KGenericTypedValue::kSixSignificantDigits));
        // Segment 0 must still hold its 7, which shows that the parse wrote to the index it was
        // given.
        EXPECT_EQ ("7", KGenericTypedValue::KformatValue (data, 0, K_GENERIC_DATA_UINT8, KGenericTypedValue::kSixSignificantDigits));
    }
}

TEST (GenericTypedValue, ValuesOfAnotherOrUnknownTypeAreNeitherShownNorStored)
{
    KDeviceGenericParameterID data;
    data.KaddUInt16 (5);

    // The segment is an unsigned 16 bit one. INT16 has the same width and is still refused, so the
    // code itself must match; the last four numbers are not type codes at all.
    const int mismatched[] = { K_GENERIC_DATA_UINT8, K_GENERIC_DATA_INT16, 0, 14, -1, 1000 };
    for (int type : mismatched)
    {
        SCOPED_TRACE (type);
        EXPECT_FALSE (KGenericTypedValue::KparseValue (data, 0, type, "9"));
        EXPECT_EQ (juce::String(), KGenericTypedValue::KformatValue (data, 0, type, KGenericTypedValue::kFrameworkText));
    }
    // The type matches here, but the list has one segment and index 1 lies past it.
    EXPECT_FALSE (KGenericTypedValue::KparseValue (data, 1, K_GENERIC_DATA_UINT16, "9"));
    // The original 5 has survived all the refused parses.
    EXPECT_EQ ("5", KGenericTypedValue::KformatValue (data, 0, K_GENERIC_DATA_UINT16, KGenericTypedValue::kFrameworkText));
}

TEST (GenericTypedValue, CodesOutsideTheTableAreNamedUnknown)
{
    const std::pair<int, const char*> cases[] = {
        { 0, "Unknown" }, { 1, "Binary Data (Hex)" }, { 3, "Unsigend 16 bit Integer" }, { 13, "Float 32 bit" },
        { 14, "Unknown" }, { -1, "Unknown" }, { std::numeric_limits<int>::min(), "Unknown" },
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ (juce::String (name), KGenericTypedValue::KgetDataTypeName (code)) << code;

    // Codes 1 and 13 are the ends of the named range, so 0 and 14 are its nearest neighbours
    // outside.
    EXPECT_FALSE (KGenericTypedValue::KisEditableDataType (0));
    EXPECT_TRUE (KGenericTypedValue::KisEditableDataType (13));
    EXPECT_FALSE (KGenericTypedValue::KisEditableDataType (14));
}
