/*
 * Converts single typed segments of a parameter identifier to editor text and back. KformatValue
 * and KparseValue share one gate: the code must be editable and must equal the type the segment
 * already has, so neither changes a segment's type. Behind the gate, a switch picks the getter or
 * setter of that type. Parsing relies on the hex token reader and on two integer readers that
 * share readMagnitude. Nothing is kept between calls.
 */
#include "thirdparty/KGenericTypedValue.h"

#include <cstdio>
#include <limits>

// The type code is the index, so the order must follow the codes. Entry 0 also serves every code
// outside the table.
const char* const gDataTypeNames[14] = {
    "Unknown",
    "Binary Data (Hex)",
    "Unsigned 8 bit Integer",
    "Unsigend 16 bit Integer",
    "Unsigned 32 bit Integer",
    "Unsigned 64 bit Integer",
    "Signed 8 bit Integer",
    "Signed 16 bit Integer",
    "Signed 32 bit Integer",
    "Signed 64 bit Integer",
    "Double",
    "Boolean (0/1)",
    "String",
    "Float 32 bit"
};

namespace
{
    // These four characters alone end a hex token. Other blanks, such as a form feed, are skipped
    // like any character that is no hex digit.
    bool isSeparator (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t';
    }

    /** Blanks, an optional sign and the digits' magnitude, held at limit once it is passed
        (so a long run of digits cannot overflow). */
    juce::uint64 readMagnitude (const juce::String& text, bool& negative, juce::uint64 limit)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;

        negative = false;
        // One sign at most is taken: in "--5" the second '-' is no digit, so the magnitude is 0.
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        juce::uint64 magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const auto digit = (juce::uint64) (*p - '0');
            // Tests before multiplying, so the product cannot overflow. With limit 2147483648 and
            // magnitude 214748364, a next digit 8 gives exactly the limit, while a 9 exceeds the
            // bound of 214748363 and is held at the limit. Once there, further digits leave it
            // unchanged.
            magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        }
        return magnitude;
    }

    juce::String formatReal (double value, KGenericTypedValue::KRealForm form)
    {
        if (form == KGenericTypedValue::kFrameworkText)
            return juce::String (value);

        // "%g" keeps six significant digits, so 0.1234567 becomes "0.123457". Its longest results
        // are far shorter than the buffer.
        char text[64] = {};
        std::snprintf (text, sizeof (text), "%g", value);
        return text;
    }
}

juce::String KGenericTypedValue::KgetDataTypeName (int dataType)
{
    // The code is checked at both ends before it is used as an index, so negative codes also get
    // the name "Unknown".
    return dataType >= 0 && dataType < (int) juce::numElementsInArray (gDataTypeNames) ? gDataTypeNames[dataType]
                                                                                        : gDataTypeNames[0];
}

bool KGenericTypedValue::KisEditableDataType (int dataType) noexcept
{
    return dataType >= K_GENERIC_DATA_BINARY && dataType <= K_GENERIC_DATA_FLOAT;
}

juce::MemoryBlock KGenericTypedValue::KparseHexTokens (const juce::String& text)
{
    juce::MemoryBlock bytes;
    juce::uint8 value = 0;
    for (auto p = text.getCharPointer();; ++p)
    {
        // The terminating zero closes the last token just as a separator does. So "0a 1b" gives
        // two bytes, "0a " gives 0a and 00, and an empty text gives a single 00.
        const auto c = *p;
        if (c == 0 || isSeparator (c))
        {
            bytes.append (&value, 1);
            value = 0;
            if (c == 0)
                break;
            continue;
        }

        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        // Each digit pushes the earlier ones up by four bits, and the cast drops what leaves the
        // byte: "1ff" ends as ff. In "0x1b" the x is skipped and the result is 1b.
        if (digit >= 0)
            value = (juce::uint8) ((value << 4) | digit);
    }
    return bytes;
}

juce::int64 KGenericTypedValue::KparseSignedInteger (const juce::String& text, int bits)
{
    // Every width below 64 uses the 32-bit limits; narrower types are cut by the caller.
    const juce::uint64 maximum = bits >= 64 ? (juce::uint64) std::numeric_limits<juce::int64>::max()
                                            : (juce::uint64) std::numeric_limits<juce::int32>::max();
    bool negative = false;
    // The negative limit is one further out than the positive one.
    const auto magnitude = readMagnitude (text, negative, maximum + 1);
    // The magnitude may be one past the positive limit, so "2147483648" is brought down to
    // 2147483647 here.
    if (! negative)
        return (juce::int64) juce::jmin (magnitude, maximum);
    // The lowest value is built as -maximum - 1, because its magnitude does not fit a signed
    // 64-bit integer and could not be negated there.
    return magnitude > maximum ? -(juce::int64) maximum - 1 : -(juce::int64) magnitude;
}

juce::uint64 KGenericTypedValue::KparseUnsignedInteger (const juce::String& text, int bits)
{
    const juce::uint64 maximum = bits >= 64 ? std::numeric_limits<juce::uint64>::max()
                                            : (juce::uint64) std::numeric_limits<juce::uint32>::max();
    bool negative = false;
    const auto magnitude = readMagnitude (text, negative, maximum);
    // The mask brings the wrapped value back to the width: at 32 bits "-1" gives 4294967295.
    // Saturation comes before the wrap, so "-5000000000" is first held at 4294967295 and then
    // gives 1. At 64 bits the mask changes nothing.
    return (negative ? (juce::uint64) 0 - magnitude : magnitude) & maximum;
}

juce::String KGenericTypedValue::KformatValue (const KDeviceGenericParameterID& data, int index, int dataType, KRealForm realForm)
{
    // With this check passed, each getter below is called only on a segment of its own type.
    if (! KisEditableDataType (dataType) || data.KgetSegmentType (index) != dataType)
        return {};

    switch (dataType)
    {
        case K_GENERIC_DATA_BINARY:
        {
            const juce::uint8* start = nullptr;
            juce::uint32 length = 0;
            if (! data.KgetBinaryData (index, start, length) || start == nullptr)
                return {};
            // Exactly one blank between the pairs matters: KparseHexTokens would read a second one
            // as an extra zero byte.
            juce::StringArray pairs;
            for (juce::uint32 i = 0; i < length; ++i)
                pairs.add (juce::String::toHexString ((int) start[i]).paddedLeft ('0', 2));
            return pairs.joinIntoString (" ");
        }
        case K_GENERIC_DATA_UINT8:  { juce::uint8 v = 0;  data.KgetUInt8 (index, v);  return juce::String ((int) v); }
        case K_GENERIC_DATA_UINT16: { juce::uint16 v = 0; data.KgetUInt16 (index, v); return juce::String ((int) v); }
        case K_GENERIC_DATA_UINT32: { juce::uint32 v = 0; data.KgetUInt32 (index, v); return juce::String (v); }
        case K_GENERIC_DATA_UINT64: { juce::uint64 v = 0; data.KgetUInt64 (index, v); return juce::String (v); }
        case K_GENERIC_DATA_INT8:   { juce::int8 v = 0;   data.KgetInt8 (index, v);   return juce::String ((int) v); }
        case K_GENERIC_DATA_INT16:  { juce::int16 v = 0;  data.KgetInt16 (index, v);  return juce::String ((int) v); }
        case K_GENERIC_DATA_INT32:  { juce::int32 v = 0;  data.KgetInt32 (index, v);  return juce::String (v); }
        case K_GENERIC_DATA_INT64:  { juce::int64 v = 0;  data.KgetInt64 (index, v);  return juce::String (v); }
        case K_GENERIC_DATA_DOUBLE: { double v = 0;       data.KgetDouble (index, v); return formatReal (v, realForm); }
        case K_GENERIC_DATA_FLOAT:  { float v = 0;        data.KgetFloat (index, v);  return formatReal (v, realForm); }
        case K_GENERIC_DATA_BOOLEAN:{ bool v = false;     data.KgetBoolean (index, v); return v ? "1" : "0"; }
        case K_GENERIC_DATA_STRING: { juce::String v;     data.KgetString (index, v); return v; }
        default: return {};
    }
}

bool KGenericTypedValue::KparseValue (KDeviceGenericParameterID& data, int index, int dataType, const juce::String& text)
{
    if (! KisEditableDataType (dataType) || data.KgetSegmentType (index) != dataType)
        return false;

    // Serves the types of up to 32 bits except unsigned 32. The text saturates at 32 bits and is
    // then cut by the cast at the call: for an unsigned 8-bit segment "300" stores 44 and "-1"
    // stores 255, for a signed one "200" stores -56.
    const auto int32 = [&text] { return (juce::int32) KparseSignedInteger (text, 32); };

    switch (dataType)
    {
        case K_GENERIC_DATA_BINARY:
        {
            // KparseHexTokens would make one zero byte of an empty text, so it is turned away
            // first. A single blank still passes and stores two zero bytes.
            if (text.isEmpty())
                return false;
            const auto bytes = KparseHexTokens (text);
            return data.KsetBinaryData (index, bytes.getData(), (juce::uint32) bytes.getSize());
        }
        case K_GENERIC_DATA_UINT8:   return data.KsetUInt8 (index, (juce::uint8) int32());
        case K_GENERIC_DATA_UINT16:  return data.KsetUInt16 (index, (juce::uint16) int32());
        // The signed reader would cap 4000000000 at 2147483647, hence the unsigned one.
        case K_GENERIC_DATA_UINT32:  return data.KsetUInt32 (index, (juce::uint32) KparseUnsignedInteger (text, 32));
        case K_GENERIC_DATA_UINT64:  return data.KsetUInt64 (index, KparseUnsignedInteger (text, 64));
        case K_GENERIC_DATA_INT8:    return data.KsetInt8 (index, (juce::int8) int32());
        case K_GENERIC_DATA_INT16:   return data.KsetInt16 (index, (juce::int16) int32());
        case K_GENERIC_DATA_INT32:   return data.KsetInt32 (index, int32());
        case K_GENERIC_DATA_INT64:   return data.KsetInt64 (index, KparseSignedInteger (text, 64));
        case K_GENERIC_DATA_DOUBLE:  return data.KsetDouble (index, text.getDoubleValue());
        case K_GENERIC_DATA_FLOAT:   return data.KsetFloat (index, (float) text.getDoubleValue());
        // The leading integer decides: "2" stores true, and a word without digits stores false.
        case K_GENERIC_DATA_BOOLEAN: return data.KsetBoolean (index, int32() != 0);
        case K_GENERIC_DATA_STRING:  return data.KsetString (index, text);
        default: return false;
    }
}
