/*
 * Exercises the receiving side of KGenericMessage: a message description written as XML is parsed,
 * a KGenericMessage is bound to it, and received bytes are walked field by field. The walk yields
 * a match or a mismatch, a byte count for each field and a stored value for the fields it reached.
 * A processing proxy then turns those stored values into a parameter value and identifier key
 * entries, so an interpretation has to come before KreadMessageProxyParam has anything to take.
 * Tables of cases fix the rules one by one, a round trip checks them against the generating side,
 * and the last tests cover oversized, truncated and null input.
 */
#include "GenericMessageTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "thirdparty/KGenericFieldDataType.h"
#include "thirdparty/KGenericFieldDescription.h"
#include "thirdparty/KGenericProcessProxy.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace
{
    using KGenericMessageTest::Bytes;
    using KGenericMessageTest::KSources;
    using KGenericMessageTest::KbytesOfHex;
    using KGenericMessageTest::KfieldValueHex;
    using KGenericMessageTest::KgenerateBytes;
    using KGenericMessageTest::KhexOf;
    using KGenericMessageTest::KidentifierWithDecimals;
    using KGenericMessageTest::KmessageOf;
    using KGenericMessageTest::KstringTablesOf;

    // Table 2 maps Mute to 1 and Solo to 2. Fields name it through STRING_LOOKUP_TABLE="2", so the
    // id here and in those fields must stay the same.
    const char* const interpretMuteTable =
        R"(<STRING_TO_INT_TABLE TABLE_ID="2"><ENTRY DSP_STR="Mute" DSP_INT="1"/><ENTRY DSP_STR="Solo" DSP_INT="2"/></STRING_TO_INT_TABLE>)";

    /** The stored values of every field after the last interpretation, "none" for a field
        without one, separated by " | ". */
    juce::String interpretStoredValues (const KGenericMessage& message)
    {
        // The length of the byte count list gives the number of fields, so fields the walk never
        // reached still show up as "none" and the text has one part for each field.
        juce::StringArray values;
        for (int i = 0; i < (int) message.KgetFieldByteCounts().size(); ++i)
            values.add (KfieldValueHex (message, i));
        return values.joinIntoString (" | ");
    }

    // Joins the count of bytes each field took from the received data, for example "1 3 2 1". A
    // field the walk did not reach counts 0.
    juce::String interpretByteCounts (const KGenericMessage& message)
    {
        juce::StringArray counts;
        for (const auto count : message.KgetFieldByteCounts())
            counts.add (juce::String (count));
        return counts.joinIntoString (" ");
    }

    /** Received bytes against one incoming message: whether they match, what each field
        stored and the value its first processing proxy gives (void: the out value is left). */
    struct InterpretCase
    {
        // Printed with a failure through SCOPED_TRACE, as the cases share the same expectations
        // and could not be told apart otherwise.
        const char* label;
        // The FIELD and PROCESS_PROXY elements of one message. Only the first proxy is read, and
        // only when the bytes match.
        const char* message;
        // Hexadecimal pairs in wire order. A binary number arrives high byte first unless its
        // field has BYTE_ORDER_LE.
        const char* received;
        // True also when the bytes end exactly at the end of a field with further fields to come:
        // "01 02" matches although the checksum after it never arrived. It is false when the bytes
        // end inside a field, as three bytes do for the four of an encoded int.
        bool matches;
        // Numbers are stored low byte first whatever their wire order, so a received "ff fe" reads
        // "fe ff" here. A field with a fixed value stores that value and not the received one: "02
        // fd 05" against a fixed 254 gives "02 | fe | none" when validated, as the walk stops
        // there, and "02 | fe | 05" when not.
        const char* stored;
        // Decimal fields arrive here scaled by their decimal places and without a fraction: the
        // text "-3.1415" at 2 places gives -314, and the double 12.5 at 1 place gives 125. Results
        // beyond the int range stop at its limits. Rows that leave this out expect a void value.
        juce::var value = {};
    };

    /** Entry i of the identifier's key as text: binary entries as hexadecimal pairs. */
    juce::String interpretEntryText (const KDSPGenericParameterID& id, int index)
    {
        // Set to null and zero first, as the call below fills them only for an entry it can read
        // as binary.
        const juce::uint8* bytes = nullptr;
        juce::uint32 length = 0;
        // The result tells the two kinds of entry apart: true for a binary entry, which has no
        // readable text of its own, and false for the others, which the key data can print.
        if (id.KgetBinaryData (index, bytes, length))
            return KhexOf (bytes, length);
        return id.KgetKeyData().KgetSegmentValueText (index);
    }

    /** Appends a zero entry of a segment type code to the identifier's key. */
    void interpretAddEntry (KDSPGenericParameterID& id, int kind)
    {
        // The append call decides the type of the entry, and a later write must find that same
        // type, so each code needs its own call here.
        switch (kind)
        {
            // The length is given because the content is a single zero byte, which a length taken
            // from the text would miss.
            case K_GENERIC_DATA_BINARY: id.KaddBinaryData ("\0", 1); break;
            case K_GENERIC_DATA_UINT8:  id.KaddUInt8 (0); break;
            case K_GENERIC_DATA_UINT16: id.KaddUInt16 (0); break;
            case K_GENERIC_DATA_UINT32: id.KaddUInt32 (0); break;
            case K_GENERIC_DATA_UINT64: id.KaddUInt64 (0); break;
            case K_GENERIC_DATA_INT8:   id.KaddInt8 (0); break;
            case K_GENERIC_DATA_INT16:  id.KaddInt16 (0); break;
            case K_GENERIC_DATA_INT32:  id.KaddInt32 (0); break;
            case K_GENERIC_DATA_INT64:  id.KaddInt64 (0); break;
            case K_GENERIC_DATA_DOUBLE: id.KaddDouble (0); break;
            // A visible placeholder instead of an empty text, so that an entry left alone differs
            // from one that was overwritten with nothing.
            case K_GENERIC_DATA_STRING: id.KaddStringData ("-"); break;
            case K_GENERIC_DATA_FLOAT:  id.KaddFloat (0); break;
            // Boolean entries are made here, and so is an entry for a code without a case above. A
            // newly added type code would therefore silently become a boolean.
            default:                    id.KaddBoolean (false); break;
        }
    }

    // A field of every data type, each with a value from its source and, in an incoming
    // message, a terminator or separator wherever the next field needs one to be found.
    const char* const interpretEveryTypeFields =
        R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="02" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="0" WIDTH="3" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="10" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="11" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="12" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="13" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" FIELD_D_TYPE="14" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="15" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" FIELD_D_TYPE="16" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="17" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="18" VALUE_NUM_DEC="1" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="19" VALUE_NUM_DEC="1" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" TERM_BYTE="2C" FIELD_D_TYPE="20" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="2C" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_DEVICE_KEY="TRUE" PARAM_NUM="0" TERM_BYTE="2C" FIELD_D_TYPE="21" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="2C" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD FIELD_D_TYPE="22" WIDTH="3" DEFINED_V="OFF" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="2" WRITE_TERM="TRUE" READ_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="30" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="2" WRITE_TERM="TRUE" READ_TERM="TRUE" TERM_BYTE="0D" FIELD_D_TYPE="31" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" STRING_LOOKUP_TABLE="2" WRITE_TERM="TRUE" READ_TERM="TRUE" TERM_BYTE="3B" FIELD_D_TYPE="32" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" WIDTH="2" FIELD_D_TYPE="33" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" TERM_BYTE="2C" FIELD_D_TYPE="34" VALUE_NUM_DEC="1" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="2C" VALIDATE="TRUE" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_KEY="TRUE" PARAM_NUM="1" WIDTH="6" STR_FORMAT="%+06d" FIELD_D_TYPE="35" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_SEQUENCE_NUMBER="TRUE" FIELD_D_TYPE="40" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="41" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD IS_VALUE="TRUE" FIELD_D_TYPE="42" CS_REQ="TRUE" CS_TYPE="2"/>)"
        R"(<FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)";
}

// Each row gets a fresh message, so nothing stored by one case can reach the next. The match
// result and the stored bytes are checked for each row, the proxy's value only for matching rows
// that have a proxy.
TEST (GenericMessageInterpretation, ReceivedBytesMatchAndStoreTheirFields)
{
    // Handed to each description below. Only fields with STRING_LOOKUP_TABLE use it, which is why
    // "Mute" gives 1 there, while "mute" differs in case and gives 0.
    const auto tables = KstringTablesOf (interpretMuteTable);
    // The value expected when no 0D is found: the text then takes the byte 07 too, and the field
    // after it is left without a value.
    const juce::String onWithBell = juce::String ("ON") + juce::String::charToString (7);

    // Some rows need arithmetic. Hex text keeps its digits and skips the rest, so "0x-Abc" reads
    // 0ABC, of which the low byte BC stays. A shift count wraps at 32: 0xAB masked with 0xF0 is
    // 0xA0, and a shift by 36 acts as one by 4 and gives 0x0A. The validated double accepts 80
    // followed by zeros because negative zero equals zero as a number, though the bytes differ.
    // For checksum type 1, ff ff 03 adds up to 513, which modulo 256 is 1, and 1 + 0x20 is the
    // 0x21 expected.
    const InterpretCase cases[] = {
        // Validated fixed values; the walk stops at the first that differs.
        { "FE validated", R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10" DEFINED_V="254" VALIDATE="TRUE"/><FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="2"/>)",
          "02 fe 05", true, "02 | fe | 05", 5 },
        { "FD against FE", R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10" DEFINED_V="254" VALIDATE="TRUE"/><FIELD FIELD_D_TYPE="10"/>)",
          "02 fd 05", false, "02 | fe | none" },
        { "a fixed value without VALIDATE stores itself", R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10" DEFINED_V="254"/><FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="1"/>)",
          "02 fd 05", true, "02 | fe | 05", 254 },
        { "a shorter binary fixed value is followed by zeros", R"(<FIELD WIDTH="3" FIELD_D_TYPE="0" DEFINED_V="01" VALIDATE="TRUE"/>)", "01 00 00", true, "01 00 00" },
        { "and compared so", R"(<FIELD WIDTH="3" FIELD_D_TYPE="0" DEFINED_V="01" VALIDATE="TRUE"/>)", "01 00 01", false, "01 00 00" },
        { "a validated number after its byte order", R"(<FIELD BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="11" DEFINED_V="258" VALIDATE="TRUE"/>)", "02 01", true, "02 01" },
        { "a validated double compares numbers", R"(<FIELD FIELD_D_TYPE="18" DEFINED_V="0" VALIDATE="TRUE"/>)", "80 00 00 00 00 00 00 00", true, "00 00 00 00 00 00 00 00" },
        { "a validated text must be whole", R"(<FIELD FIELD_D_TYPE="30" DEFINED_V="ON" VALIDATE="TRUE"/>)", "4f 4e 58", false, "4f 4e" },
        { "a validated text must not be short", R"(<FIELD FIELD_D_TYPE="30" DEFINED_V="ON" VALIDATE="TRUE"/>)", "4f", false, "4f 4e" },
        { "a validated fixed-width text", R"(<FIELD WIDTH="4" FIELD_D_TYPE="30" DEFINED_V="ON" VALIDATE="TRUE"/>)", "4f 4e 00 00", true, "4f 4e 00 00" },
        { "a validated flag", R"(<FIELD FIELD_D_TYPE="22" DEFINED_V="ON" VALIDATE="TRUE"/>)", "6f 6e", true, "01 00 00 00" },
        { "a validated flag that differs", R"(<FIELD FIELD_D_TYPE="22" DEFINED_V="ON" VALIDATE="TRUE"/>)", "6f 66 66", false, "01 00 00 00" },
        // Terminators.
        { "ON with READ_TERM", R"(<FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="30"/><FIELD WIDTH="1" FIELD_D_TYPE="0"/><PROCESS_PROXY VALUE_FIELD="0"/>)",
          "4f 4e 0d 07", true, "4f 4e | 07", "ON" },
        { "ON without READ_TERM", R"(<FIELD TERM_BYTE="0D" FIELD_D_TYPE="30"/><FIELD WIDTH="1" FIELD_D_TYPE="0"/><PROCESS_PROXY VALUE_FIELD="0"/>)",
          "4f 4e 0d 07", true, "4f 4e | 0d", "ON" },
        { "no terminator: the text runs to the end", R"(<FIELD TERM_BYTE="0D" FIELD_D_TYPE="30"/><FIELD WIDTH="1" FIELD_D_TYPE="0"/><PROCESS_PROXY VALUE_FIELD="0"/>)",
          "4f 4e 07", true, "4f 4e 07 | none", onWithBell },
        { "WIDTH 0 is an empty text", R"(<FIELD WIDTH="0" TERM_BYTE="0D" FIELD_D_TYPE="30"/><FIELD WIDTH="1" FIELD_D_TYPE="0"/>)", "4f 4e", true, "none | 4f" },
        { "a lone terminator", R"(<FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="30" DEFINED_V="PWR" VALIDATE="TRUE"/>)", "0d", false, "50 57 52" },
        { "a lone terminator left to the next field", R"(<FIELD TERM_BYTE="0D" FIELD_D_TYPE="30"/><FIELD WIDTH="1" FIELD_D_TYPE="0" DEFINED_V="0D" VALIDATE="TRUE"/>)",
          "0d", true, "none | 0d" },
        // Text forms of numbers and flags.
        { "yes", R"(<FIELD FIELD_D_TYPE="21"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "79 65 73", true, "01 00 00 00", 1 },
        { "Y", R"(<FIELD FIELD_D_TYPE="21"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "59", true, "00 00 00 00", 0 },
        { "hex 1f", R"(<FIELD WIDTH="2" FIELD_D_TYPE="33"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "31 66", true, "1f", 0x1F },
        { "hex digits among others", R"(<FIELD FIELD_D_TYPE="33"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "30 78 2d 41 62 63", true, "bc", 0xBC },
        { "-12abc", R"(<FIELD FIELD_D_TYPE="35"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "2d 31 32 61 62 63", true, "f4 ff ff ff", -12 },
        { "a decimal text at 2 places", R"(<FIELD FIELD_D_TYPE="34" VALUE_NUM_DEC="2"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "2d 33 2e 31 34 31 35", true,
          "6f 12 83 c0 ca 21 09 c0", -314 },
        { "a decimal text beyond the double range", R"(<FIELD FIELD_D_TYPE="34"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "20 2d 31 65 39 39 39 39 39 39 39 39 39 39", true,
          "ff ff ff ff ff ff ef ff", std::numeric_limits<int>::min() },
        { "a decimal text below the double range", R"(<FIELD FIELD_D_TYPE="34"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "2b 31 65 2d 39 39 39 39 39", true,
          "00 00 00 00 00 00 00 00", 0 },
        { "a decimal text that is no number", R"(<FIELD FIELD_D_TYPE="34"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "2b 2d 31", true,
          "00 00 00 00 00 00 00 00", 0 },
        // Coded values and binary numbers.
        { "encoded 1000", R"(<FIELD FIELD_D_TYPE="40"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "12 20 2a 48", true, "e8 03 00 00", 1000 },
        { "device number 1", R"(<FIELD FIELD_D_TYPE="42"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "20", true, "00", 1 },
        { "encoded byte 5", R"(<FIELD FIELD_D_TYPE="41"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "25", true, "05", 5 },
        { "12.5 at 1 decimal", R"(<FIELD FIELD_D_TYPE="18" VALUE_NUM_DEC="1"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "40 29 00 00 00 00 00 00", true,
          "00 00 00 00 00 00 29 40", 125 },
        { "a float little-endian", R"(<FIELD FIELD_D_TYPE="19" BYTE_ORDER_LE="TRUE" VALUE_NUM_DEC="1"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "00 00 48 c1", true,
          "00 00 48 c1", -125 },
        { "int16", R"(<FIELD FIELD_D_TYPE="15"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "ff fe", true, "fe ff", -2 },
        { "uint16", R"(<FIELD FIELD_D_TYPE="11"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "ff fe", true, "fe ff", 0xFFFE },
        { "int8", R"(<FIELD FIELD_D_TYPE="14"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "80", true, "80", -128 },
        { "uint64", R"(<FIELD FIELD_D_TYPE="13"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "ff ff ff ff ff ff ff fe", true, "fe ff ff ff ff ff ff ff", (juce::int64) -2 },
        // Texts and their tables.
        { "Mute", R"(<FIELD FIELD_D_TYPE="30" STRING_LOOKUP_TABLE="2"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "4d 75 74 65", true, "4d 75 74 65", 1 },
        { "mute", R"(<FIELD FIELD_D_TYPE="30" STRING_LOOKUP_TABLE="2"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "6d 75 74 65", true, "6d 75 74 65", 0 },
        { "quotes stay", R"(<FIELD FIELD_D_TYPE="31"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "27 41 27", true, "27 41 27", "'A'" },
        { "bytes that are no UTF-8 read one character each", R"(<FIELD FIELD_D_TYPE="30"/><PROCESS_PROXY VALUE_FIELD="0"/>)", "41 e9 ff", true, "41 e9 ff",
          juce::String (juce::CharPointer_UTF8 ("A\xc3\xa9\xc3\xbf")) },
        // Values masked and shifted.
        { "mask 0F shift 4", R"(<FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="0" VALUE_BIT_MASK="0x0F" VALUE_BIT_SHIFT="4"/>)", "ab", true, "ab", 0 },
        { "mask F0 shift 36", R"(<FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="0" VALUE_BIT_MASK="0xF0" VALUE_BIT_SHIFT="36"/>)", "ab", true, "ab", 0x0A },
        { "a value field without a value leaves the value", R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="1"/>)", "01", true, "01 | none" },
        { "a value field past the fields", R"(<FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="4"/>)", "01", true, "01" },
        // Checksums: compared when their field is reached.
        { "bytes that stop before the checksum", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100"/>)", "01 02", true, "01 02 | none" },
        { "a right sum", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100"/>)", "01 02 03", true, "01 02 | none" },
        { "a wrong sum", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100"/>)", "01 02 04", false, "01 02 | none" },
        { "a right CRC", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)", "01 02 51 80", true, "01 02 | none" },
        { "a wrong CRC", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="2"/>)", "01 02 51 81", false, "01 02 | none" },
        { "a little-endian CRC", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="2" BYTE_ORDER_LE="TRUE" FIELD_D_TYPE="100" CS_TYPE="2"/>)",
          "01 02 80 51", true, "01 02 | none" },
        { "type 1 compares one byte", R"(<FIELD WIDTH="2" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="2" FIELD_D_TYPE="100" CS_TYPE="1"/>)", "01 57 78 99", true, "01 57 | none" },
        { "type 1 of a sum above 255", R"(<FIELD WIDTH="3" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1"/>)", "ff ff 03 21", true, "ff ff 03 | none" },
        { "type 1 without the modulo 256", R"(<FIELD WIDTH="3" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="1"/>)", "ff ff 03 41", false, "ff ff 03 | none" },
        { "exclusive or beside a CRC field", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="2"/><FIELD WIDTH="1" FIELD_D_TYPE="0" CS_REQ="TRUE" CS_TYPE="3"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_TYPE="3"/>)",
          "01 02 02", true, "01 | 02 | none" },
        { "a checksum's own CS_REQ is ignored", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="1" FIELD_D_TYPE="100" CS_REQ="TRUE"/>)", "05 05", true, "05 | none" },
        { "a checksum without WIDTH compares nothing", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD FIELD_D_TYPE="100" CS_TYPE="3"/><FIELD WIDTH="1" FIELD_D_TYPE="0"/>)",
          "05 09", true, "05 | none | 09" },
        // Bytes past the last field are ignored; fields past the bytes do not match.
        { "bytes beyond the last field", R"(<FIELD FIELD_D_TYPE="10"/>)", "01 02 03", true, "01" },
        { "a number past the end", R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="12"/>)", "01 02 03", false, "01 | none" },
        { "a binary field past the end", R"(<FIELD WIDTH="4" FIELD_D_TYPE="0"/>)", "01 02", false, "none" },
        { "a fixed-width text past the end", R"(<FIELD WIDTH="4" FIELD_D_TYPE="30"/>)", "41", false, "none" },
        { "an encoded int past the end", R"(<FIELD FIELD_D_TYPE="40"/>)", "12 20 2a", false, "none" },
        { "a checksum past the end", R"(<FIELD WIDTH="1" FIELD_D_TYPE="0" CS_REQ="TRUE"/><FIELD WIDTH="2" FIELD_D_TYPE="100"/>)", "05 00", false, "05 | none" },
        { "no bytes", R"(<FIELD FIELD_D_TYPE="10" DEFINED_V="1" VALIDATE="TRUE"/>)", "", true, "none" },
        { "a type outside the tables takes nothing", R"(<FIELD FIELD_D_TYPE="7"/><FIELD FIELD_D_TYPE="10"/>)", "09", true, "none | 09" },
    };

    // The checksum rows also show which bytes count. With 01 under CS_TYPE 2 and 02 under CS_TYPE
    // 3, the type 3 checksum is 02 and not 03, so a field enters only the checksum of its own
    // type.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Declared before the message, which is given a plain pointer to it, so that it is
        // destroyed after the message.
        const auto description = KmessageOf (c.message, tables.get());
        KGenericMessage message;
        message.KinitializeMessage (description.get());
        const auto received = KbytesOfHex (c.received);

        EXPECT_EQ (c.matches, message.KinterpretMessageBuffer (received.data(), (juce::uint32) received.size()));
        // Checked for mismatches as well, since the stored values show how far the walk came
        // before it gave up.
        EXPECT_EQ (juce::String (c.stored), interpretStoredValues (message));

        // A mismatch leaves only part of the fields stored, so its proxy is not read. Rows without
        // a proxy end here.
        if (c.matches && description->KgetProcessProxyCount() > 0)
        {
            auto id = KidentifierWithDecimals (0);
            // Starts void, so that a proxy whose value field is missing or has no value can be
            // seen to leave it untouched.
            juce::var value;
            // The call reports true even when the value field lies past the fields. The out value,
            // not the result, tells whether something was read.
            EXPECT_TRUE (message.KreadMessageProxyParam (description->KgetProcessProxy (0), id.get(), value));
            EXPECT_EQ (c.value.isVoid(), value.isVoid());
            // The type has to agree too, because a plain comparison of juce::var converts and
            // would let the text "1" pass for the number 1, or an int for an int64.
            EXPECT_TRUE (c.value.equalsWithSameType (value)) << value.toString() << " (expected " << c.value.toString() << ")";
        }
    }
}

// One message object interprets three buffers in a row, so the counts and values of an earlier
// walk would show up if they were not cleared.
TEST (GenericMessageInterpretation, ByteCountsFollowTheWalk)
{
    const auto description = KmessageOf (R"(<FIELD FIELD_D_TYPE="10"/><FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="30"/>)"
                                         R"(<FIELD FIELD_D_TYPE="11" DEFINED_V="1" VALIDATE="TRUE"/><FIELD FIELD_D_TYPE="10"/>)");
    KGenericMessage message;
    message.KinitializeMessage (description.get());

    // Splits into 05, then 41 42 0d, then 00 01, then 07. The text field counts 3 bytes because
    // READ_TERM takes the terminator along, although the stored text has only two.
    const auto good = KbytesOfHex ("05 41 42 0d 00 01 07");
    EXPECT_TRUE (message.KinterpretMessageBuffer (good.data(), (juce::uint32) good.size()));
    EXPECT_EQ ("1 3 2 1", interpretByteCounts (message));

    // The third field expects 1 and receives 2. Its two bytes still count as taken, and the 07
    // behind them is never reached.
    const auto differing = KbytesOfHex ("05 41 0d 00 02 07");
    EXPECT_FALSE (message.KinterpretMessageBuffer (differing.data(), (juce::uint32) differing.size()));
    EXPECT_EQ ("1 2 2 0", interpretByteCounts (message)) << "the walk stops after the differing field";
    EXPECT_EQ ("05 | 41 | 01 00 | none", interpretStoredValues (message)) << "each interpretation starts afresh";

    // The text has no terminator and runs to the end of the bytes. The validated number after it
    // is not reached, so it cannot fail the message.
    const auto short_ = KbytesOfHex ("05 41");
    EXPECT_TRUE (message.KinterpretMessageBuffer (short_.data(), (juce::uint32) short_.size()));
    EXPECT_EQ ("1 1 0 0", interpretByteCounts (message));
}

// Position i of KEY_FIELDS names the field that fills key entry i, and -1 means that no field
// does. An entry with -1 takes the hardcoded value whose PARAM_KEY_NUM is i, if there is one. An
// entry that cannot be filled keeps what it had, and the others are still written.
TEST (GenericMessageInterpretation, ProcessingProxiesSetKeyEntriesFromFieldsAndHardcodedValues)
{
    // There are seven fields, but only six bytes are sent below, so field 6 stays without a value.
    // Two hardcoded values both name entry 1, and the first one wins.
    const auto description = KmessageOf (
        R"(<FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/><FIELD FIELD_D_TYPE="10"/>)"
        R"(<FIELD FIELD_D_TYPE="10"/>)"
        R"(<PROCESS_PROXY KEY_FIELDS="3 -1 5 9 1 6 -1" VALUE_FIELD="0">)"
        R"(<HARDCODE_PARAM_ID PARAM_KEY_NUM="1" FIELD_D_TYPE="30" HARDCODED_VALUE="Track"/>)"
        R"(<HARDCODE_PARAM_ID PARAM_KEY_NUM="1" FIELD_D_TYPE="30" HARDCODED_VALUE="Other"/>)"
        R"(</PROCESS_PROXY>)");

    KGenericMessage message;
    message.KinitializeMessage (description.get());
    const auto received = KbytesOfHex ("00 11 22 33 44 55");
    ASSERT_TRUE (message.KinterpretMessageBuffer (received.data(), (juce::uint32) received.size()));

    // The entries are appended in the order of KEY_FIELDS, and their types matter: a write
    // succeeds only on an entry of the type the field's data calls for. Entries 0 and 2 are bytes
    // like fields 3 and 5, and entry 1 is a text like its hardcoded value.
    auto id = KidentifierWithDecimals (0);
    id->KaddUInt8 (0);
    id->KaddStringData ("x");
    id->KaddUInt8 (0);
    id->KaddUInt8 (7);   // field 9 is not a field of the message: left
    id->KaddInt32 (-1);  // field 1 is a byte, this entry 32 bits: left
    id->KaddUInt8 (8);   // field 6 has no value: left
    id->KaddUInt8 (9);   // no key field and no hardcoded entry: left

    // A text to begin with, so that the number 0 read from field 0 cannot be confused with a value
    // that was never set.
    juce::var value = "unchanged";
    ASSERT_TRUE (message.KreadMessageProxyParam (description->KgetProcessProxy (0), id.get(), value));
    EXPECT_TRUE (value.equalsWithSameType (0));

    // Entry 0 comes from field 3, where 0x33 is 51, and entry 2 from field 5, where 0x55 is 85.
    // Entries 3 to 6 show the numbers they were created with.
    const juce::String expected[] = { "51", "Track", "85", "7", "-1", "8", "9" };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (expected[i], interpretEntryText (*id, i)) << "entry " << i;
}

// Calls the two conversions directly, without a message or a walk: stored bytes to a juce::var,
// and stored bytes to an entry of an identifier's key. The second one is given no decimal places,
// so a double goes into the key unscaled: 12.5 at 2 places becomes the value 1250 but the entry
// 12.5.
TEST (GenericMessageInterpretation, StoredValuesBecomeValuesAndKeyEntriesOfTheirType)
{
    const auto tables = KstringTablesOf (interpretMuteTable);
    // A plain pointer into the tables, so they have to stay alive until the last conversion below.
    // The result of Kfind is used unchecked, which relies on table 2 being defined above.
    const auto* table = tables->Kfind (2)->get();

    // Bytes short of a type's size count as followed by zeros.
    struct ConvertCase { int type; int decimals; const char* bytes; juce::var value; int entryKind; const char* entry; };
    // The two targets can differ for the same bytes. Type 12 with four ff bytes gives the int -1
    // as a value but 4294967295 in its unsigned entry. Type 42 counts from 0 in storage and from 1
    // outside, so 02 becomes 3 in both. A lone f4 of type 35 is filled up with zeros and not with
    // its sign, which makes 244 instead of -12. Text ends at the first zero byte, so 22 41 00 42
    // loses its last byte.
    const ConvertCase cases[] = {
        { 0, 0, "01 02 03", {}, K_GENERIC_DATA_BINARY, "01 02 03" },
        { 10, 0, "ff", 255, K_GENERIC_DATA_UINT8, "255" },
        { 33, 0, "ab", 0xAB, K_GENERIC_DATA_UINT8, "171" },
        { 41, 0, "05", 5, K_GENERIC_DATA_UINT8, "5" },
        { 42, 0, "02", 3, K_GENERIC_DATA_INT32, "3" },
        { 11, 0, "34 12", 0x1234, K_GENERIC_DATA_UINT16, "4660" },
        { 12, 0, "ff ff ff ff", -1, K_GENERIC_DATA_UINT32, "4294967295" },
        { 13, 0, "01", (juce::int64) 1, K_GENERIC_DATA_UINT64, "1" },
        { 14, 0, "ff", -1, K_GENERIC_DATA_INT8, "-1" },
        { 15, 0, "00 80", -32768, K_GENERIC_DATA_INT16, "-32768" },
        { 16, 0, "fe ff ff ff", -2, K_GENERIC_DATA_INT32, "-2" },
        { 20, 0, "01 00 00 00", 1, K_GENERIC_DATA_INT32, "1" },
        { 35, 0, "f4", 244, K_GENERIC_DATA_INT32, "244" },
        { 40, 0, "e8 03 00 00", 1000, K_GENERIC_DATA_INT32, "1000" },
        { 17, 0, "fe ff ff ff ff ff ff ff", (juce::int64) -2, K_GENERIC_DATA_INT64, "-2" },
        { 18, 2, "00 00 00 00 00 00 29 40", 1250, K_GENERIC_DATA_DOUBLE, "12.5" },
        { 34, 0, "00 00 00 00 00 00 29 c0", -12, K_GENERIC_DATA_DOUBLE, "-12.5" },
        { 18, 400, "00 00 00 00 00 00 f0 3f", std::numeric_limits<int>::max(), K_GENERIC_DATA_DOUBLE, "1" },
        { 19, 1, "00 00 48 41", 125, K_GENERIC_DATA_FLOAT, "12.5" },
        { 30, 0, "4d 75 74 65", "Mute", K_GENERIC_DATA_STRING, "Mute" },
        { 32, 0, "22 41 00 42", "\"A", K_GENERIC_DATA_STRING, "\"A" },
        { 1000, 0, "01", {}, K_GENERIC_DATA_UINT8, "0" },
        { 100, 0, "01", {}, K_GENERIC_DATA_UINT8, "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("type ") + juce::String (c.type) + " from " + c.bytes);
        const auto bytes = KbytesOfHex (c.bytes);

        // Void beforehand, so the types that have no value (0, 100 and 1000) must leave it void.
        juce::var value;
        KGenericMessage::KconvertBytesToValue (c.type, c.decimals, nullptr, bytes.data(), (juce::uint32) bytes.size(), value);
        EXPECT_TRUE (c.value.equalsWithSameType (value)) << value.toString();

        // Entry 1 has the type the write needs; entries 0 and 2 have another and stay.
        KDSPGenericParameterID id;
        const int other = c.entryKind == K_GENERIC_DATA_BOOLEAN ? K_GENERIC_DATA_UINT8 : K_GENERIC_DATA_BOOLEAN;
        interpretAddEntry (id, other);
        interpretAddEntry (id, c.entryKind);
        // A checksum and an unknown type have nothing to put into a key, so the write must report
        // false and leave the zero entry as it is.
        const bool writes = c.type != 1000 && c.type != 100;
        EXPECT_EQ (writes, KGenericMessage::KsetParameterKeyEntry (&id, c.type, 1, bytes.data(), (juce::uint32) bytes.size()));
        EXPECT_EQ (juce::String (c.entry), interpretEntryText (id, 1));
        // Entry 0 exists but has another type. The write is refused rather than converted.
        EXPECT_FALSE (KGenericMessage::KsetParameterKeyEntry (&id, c.type, 0, bytes.data(), (juce::uint32) bytes.size()));
        // Only two entries were appended, so index 2 is just past the end of the key and must be
        // refused.
        EXPECT_FALSE (KGenericMessage::KsetParameterKeyEntry (&id, c.type, 2, bytes.data(), (juce::uint32) bytes.size())) << "no entry 2";
    }

    // Through a string table texts become their values; a text the table lacks gives 0.
    const auto mute = KGenericMessageTest::KbytesOfText ("Mute");
    const auto solo = KGenericMessageTest::KbytesOfText ("Solo");
    const auto other = KGenericMessageTest::KbytesOfText ("Other");
    // Shared by the four conversions below. The number 2 from Solo has to be replaced by 0 for the
    // unknown text, so a failed lookup must write its 0 and not leave the old value.
    juce::var value;
    KGenericMessage::KconvertBytesToValue (31, 0, table, mute.data(), (juce::uint32) mute.size(), value);
    EXPECT_TRUE (value.equalsWithSameType (1));
    KGenericMessage::KconvertBytesToValue (31, 0, table, solo.data(), (juce::uint32) solo.size(), value);
    EXPECT_TRUE (value.equalsWithSameType (2));
    KGenericMessage::KconvertBytesToValue (31, 0, table, other.data(), (juce::uint32) other.size(), value);
    EXPECT_TRUE (value.equalsWithSameType (0));
    // A null pointer with length 0 is accepted as a text without characters.
    KGenericMessage::KconvertBytesToValue (31, 0, table, nullptr, 0, value);
    EXPECT_TRUE (value.equalsWithSameType (0)) << "the empty text";
}

// Sends a message holding every data type through the generating side and reads the bytes back
// with a second message bound to the same description. Field ends, stored bytes and converted
// values are compared, then the same bytes are damaged one at a time.
TEST (GenericMessageInterpretation, EveryDataTypeSurvivesAGenerateAndInterpretRoundTrip)
{
    const auto tables = KstringTablesOf (interpretMuteTable);
    const auto description = KmessageOf (interpretEveryTypeFields, tables.get());

    // Every data type of a field is in the message.
    std::set<int> types;
    for (int i = 0; i < description->KgetFieldCount(); ++i)
        types.insert (description->KgetField (i)->KgetDataType());
    // Compared as a whole set, so adding or removing a type in interpretEveryTypeFields means
    // changing this list as well. A type missing from the fields would otherwise go untested
    // without notice.
    EXPECT_EQ ((std::set<int> { 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 31, 32, 33, 34, 35, 40, 41, 42, 100 }), types);

    // The coded integer comes from the sequence counter, which stays in its range.
    struct RoundTripCase { const char* label; int value; int keyNumber; const char* text; int deviceFlag; juce::uint32 counter; };
    // The counter 884735 is 96 * 96 * 96 - 1 and 9216 is 96 * 96. This agrees with the coded 1000
    // of the first test, where the last three bytes less 0x20 are 0, 10 and 40, and 10 * 96 + 40
    // is 1000.
    const RoundTripCase cases[] = {
        { "small numbers", 2, -7, "Hi", 1, 1 },
        { "large numbers", 884735, 12345, "Mute!", 0, 884735 },
        { "zero", 0, 0, "", 0, 0 },
        { "negative", -125, -99999, "x", 1, 9216 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The key entries must follow in the order of PARAM_NUM in the field list: 0 is the binary
        // entry of three bytes, 1 the number used by the signed fields and the decimal text, and 2
        // the text used by both ASCII fields.
        auto id = KidentifierWithDecimals (1);
        const juce::uint8 binary[] = { 0xA1, 0xB2, 0xC3 };
        id->KaddBinaryData (binary, 3);
        id->KaddInt32 (c.keyNumber);
        id->KaddStringData (c.text);
        // The qualified call reaches the base class, whose key is the device key. The field with
        // IS_DEVICE_KEY reads it from there as its entry 0, while an unqualified KaddInt32 would
        // append a fourth entry to the parameter key.
        id->KDeviceGenericParameterID::KaddInt32 (c.deviceFlag);

        KGenericMessage outgoing;
        outgoing.KinitializeMessage (description.get());
        // A working copy, as the case itself is const.
        juce::uint32 counter = c.counter;
        ASSERT_TRUE (outgoing.KloadMessageParamID (id.get(), nullptr, c.value, {}, counter));
        juce::uint32 length = 0;
        // Loading has to come first, since it supplies the values that are written here. Without
        // any bytes the rest of the test would have nothing to check, hence the assertion.
        ASSERT_GT (outgoing.KgenerateMessageBuffer (length), 0u);
        // The bytes belong to the outgoing message, which is neither loaded nor generated again
        // while they are in use below.
        const auto* bytes = outgoing.KgetGeneratedBuffer (length);
        SCOPED_TRACE (KhexOf (bytes, length));

        KGenericMessage incoming;
        incoming.KinitializeMessage (description.get());
        ASSERT_TRUE (incoming.KinterpretMessageBuffer (bytes, length));
        // A match alone would not prove this, because a text that misses its terminator runs on
        // and can end the walk early with a match.
        EXPECT_EQ (outgoing.KgetFieldByteCounts(), incoming.KgetFieldByteCounts()) << "every field ends where it was written";

        // The stored values come back, but where the wire form carries more or less: the
        // quotes a quoted text gains and a flag, which comes back as 1 or 0.
        for (int i = 0; i < description->KgetFieldCount(); ++i)
        {
            const auto* field = description->KgetField (i);
            juce::var sent, back;
            // Null and zero stand for a field without a value. The results of the two
            // KgetFieldValue calls are not looked at, so these defaults must be in place.
            const juce::uint8* sentBytes = nullptr;
            const juce::uint8* backBytes = nullptr;
            juce::uint32 sentLength = 0, backLength = 0;
            outgoing.KgetFieldValue (i, sentBytes, sentLength);
            incoming.KgetFieldValue (i, backBytes, backLength);
            KGenericMessage::KconvertBytesToValue (field->KgetDataType(), field->KgetDecimalPlaces(), field->KgetStringLookupTable(), sentBytes, sentLength, sent);
            KGenericMessage::KconvertBytesToValue (field->KgetDataType(), field->KgetDecimalPlaces(), field->KgetStringLookupTable(), backBytes, backLength, back);
            SCOPED_TRACE ("field " + juce::String (i) + " of type " + juce::String (field->KgetDataType()));

            switch (field->KgetDataType())
            {
                // The quotes are part of the received text, so "Hi" comes back as 'Hi' and an
                // empty text as two quotes.
                case K_FIELD_QUOTED_ASCII:
                    EXPECT_EQ ("'" + juce::String (c.text) + "'", back.toString());
                    break;
                // This flag field is fed by the value itself, and any value but 0 is sent as true:
                // 884735 comes back as 1.
                case K_FIELD_BOOL_TRUE_FALSE:
                    EXPECT_EQ (c.value != 0 ? 1 : 0, (int) back);
                    break;
                // A checksum is compared during the walk and never stored, so converting it gives
                // no value.
                case K_FIELD_CHECKSUM:
                    EXPECT_TRUE (back.isVoid());
                    break;
                case K_FIELD_DOUBLE_QUOTED_ASCII:
                    // The table's text of the value, in quotes, is no text of the table.
                    EXPECT_TRUE (back.equalsWithSameType (0));
                    break;
                default:
                    if (field->KhasDefinedValue())
                    {
                        // Nothing loads a field with a fixed value; received, it keeps it.
                        EXPECT_EQ (0u, sentLength);
                        auto fixed = field->KgetDefinedValueBytes();
                        // Brought to the stored length first, so that both sides print the same
                        // number of pairs.
                        fixed.resize (backLength);
                        EXPECT_EQ (KhexOf (fixed), KhexOf (backBytes, backLength));
                        break;
                    }
                    // The bytes are compared besides the values, since converting can hide a
                    // difference, as with a binary field, which gives a void value on both sides.
                    EXPECT_EQ (KhexOf (sentBytes, sentLength), KhexOf (backBytes, backLength));
                    EXPECT_TRUE (sent.equalsWithSameType (back)) << sent.toString() << " against " << back.toString();
                    break;
            }
        }

        // Any byte changed in transit fails the message: a validated field, or the CRC.
        for (juce::uint32 i = 0; i < length; ++i)
        {
            // A new copy for each position, so that exactly one bit differs from what was sent.
            Bytes changed (bytes, bytes + length);
            changed[i] ^= 0x01;
            // A changed terminator may end the walk early, which matches by rule; it never
            // walks the fields as sent.
            EXPECT_FALSE (incoming.KinterpretMessageBuffer (changed.data(), length)
                          && incoming.KgetFieldByteCounts() == outgoing.KgetFieldByteCounts())
                << "byte " << i << " changed";
        }
    }
}

// Sizes beyond the storage of a message must end in a mismatch and not in a write or read past a
// block. A mismatch is ordinary input here, so nothing may be logged for it either.
TEST (GenericMessageInterpretation, HostileBytesAndDescriptionsStayInsideTheBlocks)
{
    // Created before the first message, so that it sees whatever the interpretations below might
    // log.
    KTest::KLogCapture log (1);
    const auto id = KidentifierWithDecimals (0);

    // Each type 16 field stores 4 bytes, so 256 of them fill 1024 bytes and the 257th finds no
    // room.
    juce::String threeHundredNumbers;
    for (int i = 0; i < 300; ++i)
        threeHundredNumbers << R"(<FIELD FIELD_D_TYPE="16"/>)";

    struct HostileCase { const char* label; juce::String message; Bytes received; bool matches; juce::uint32 valueArea; };
    // The limit applies to the stored values and not to the received length. A 2000-byte fixed
    // text fails although only 5 bytes arrive, because the fixed value is what would be stored. A
    // checksum of 2000 bytes passes, as it stores nothing. With 300 numbers, 1200 bytes reach the
    // 257th field and fail, while 1024 bytes end right after the 256th and match. The lone
    // terminator stores 8 bytes, the double of an empty decimal text.
    const HostileCase cases[] = {
        { "a 2000-byte text", R"(<FIELD FIELD_D_TYPE="30"/>)", Bytes (2000, 'x'), false, 0 },
        { "a 1024-byte text fits", R"(<FIELD FIELD_D_TYPE="30"/>)", Bytes (1024, 'x'), true, 1024 },
        { "a 2000-byte text in a fixed value", R"(<FIELD FIELD_D_TYPE="30" DEFINED_V=")" + juce::String::repeatedString ("y", 2000) + "\"/>", Bytes (5, 'x'), false, 0 },
        { "300 four-byte fields", threeHundredNumbers, Bytes (1200, 1), false, 1024 },
        { "300 four-byte fields over 1024 bytes", threeHundredNumbers, Bytes (1024, 1), true, 1024 },
        { "a 2000-byte binary field", R"(<FIELD WIDTH="2000" FIELD_D_TYPE="0"/>)", Bytes (2000, 1), false, 0 },
        { "a 2000-byte checksum", R"(<FIELD WIDTH="2000" FIELD_D_TYPE="100"/>)", Bytes (2000, 0), true, 0 },
        { "a fixed field past the end", R"(<FIELD FIELD_D_TYPE="17"/>)", Bytes (7, 1), false, 0 },
        { "a lone terminator", R"(<FIELD TERM_BYTE="0D" READ_TERM="TRUE" FIELD_D_TYPE="34"/><FIELD FIELD_D_TYPE="10"/>)", Bytes (1, 0x0D), true, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto description = KmessageOf (c.message);
        KGenericMessage message;
        message.KinitializeMessage (description.get());

        // An exact copy in a block of its own, so that a read past the bytes is an error.
        auto received = std::make_unique<juce::uint8[]> (c.received.size());
        std::copy (c.received.begin(), c.received.end(), received.get());
        EXPECT_EQ (c.matches, message.KinterpretMessageBuffer (received.get(), (juce::uint32) c.received.size()));
        // The expected size is compared only after a match. In rows that must fail, the last
        // column has no effect.
        if (c.matches)
        {
            EXPECT_EQ (c.valueArea, message.KgetValueAreaLength());
        }
        // Holds after a mismatch too, when the walk stopped partway.
        EXPECT_LE (message.KgetValueAreaLength(), KGenericMessage::kBlockSize);
    }
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << "a mismatch is not logged";
}

// Separates misuse from a lack of data: a missing description, proxy or identifier gives false and
// a log message, while bytes or values that are merely absent give true and no message. In both
// cases the caller's value stays as it was.
TEST (GenericMessageInterpretation, WithoutADescriptionProxyOrIdentifierNothingIsRead)
{
    KTest::KLogCapture log (1);
    const auto description = KmessageOf (R"(<FIELD FIELD_D_TYPE="10"/><PROCESS_PROXY VALUE_FIELD="0"/>)");
    auto id = KidentifierWithDecimals (0);
    const juce::uint8 byte = 1;
    // Any value other than the 1 in the byte will do. It is still 5 at the end only if no call
    // below wrote to it.
    juce::var value = 5;

    KGenericMessage unbound;
    EXPECT_FALSE (unbound.KinterpretMessageBuffer (&byte, 1));
    EXPECT_FALSE (unbound.KreadMessageProxyParam (description->KgetProcessProxy (0), id.get(), value));

    KGenericMessage bound;
    bound.KinitializeMessage (description.get());
    // The null pointer outweighs the length of 4: it is treated as an empty buffer, which matches
    // because no field is reached.
    EXPECT_TRUE (bound.KinterpretMessageBuffer (nullptr, 4)) << "no bytes reach no field";
    EXPECT_FALSE (bound.KreadMessageProxyParam (nullptr, id.get(), value));
    EXPECT_FALSE (bound.KreadMessageProxyParam (description->KgetProcessProxy (0), nullptr, value));
    EXPECT_TRUE (value.equalsWithSameType (5));
    // Field 0 has no value after the empty interpretation, so the proxy finds nothing to store.
    EXPECT_TRUE (bound.KreadMessageProxyParam (description->KgetProcessProxy (0), id.get(), value)) << "true when nothing could be taken";
    EXPECT_TRUE (value.equalsWithSameType (5));

    // Four entries, from the two calls on the unbound message and then the calls with a null proxy
    // and a null identifier, in that order. The whole list is compared, so the texts must agree
    // letter by letter with what KGenericMessage logs, and an additional message would fail the
    // test.
    EXPECT_EQ ((juce::StringArray { "KGenericMessage::KinterpretMessageBuffer: Null messsage description",
                                    "KGenericMessage::KreadMessageProxyParam: Null messsage description",
                                    "KGenericMessage::KreadMessageProxyParam: Null messsage description",
                                    "KGenericMessage::KreadMessageProxyParam: Null messsage description" }),
               log.KgetMessages());
}
