/*
 * Holds the XML vocabulary of a generic protocol description as compile-time strings, grouped by
 * the element they belong to. A spelling is part of the stored format: changed here, it changes
 * for writer and reader alike, but documents already saved keep the old one, and an attribute that
 * is not found reads as its default, without an error. The constants are plain character pointers,
 * so compare them as strings; == on two of them compares addresses.
 */
#pragma once

// Element and attribute names of the records below a generic protocol description: lookup
// tables, messages with their fields and proxies, and out-message references. Declared once
// so that every writer and its reader agree. Tags are compared without regard to case,
// attribute names exactly.

namespace KGenericXml
{
    // --- value tables ---
    inline constexpr const char* kValueTable = "VALUE_TABLE";
    // A misspelt name shows up only as ID -1, the value KGenericValueTable takes when the
    // attribute is absent.
    inline constexpr const char* kTableID = "TABLE_ID";
    // Also sets how finely a display number is matched: with 2, KlookupDisplayValue tries 1.25 as
    // 125, then 12, then 1, and stops at the first hit.
    inline constexpr const char* kDecimals = "NUM_DECIMAL";
    inline constexpr const char* kEntry = "ENTRY";
    // Saving goes by this number, one ENTRY for each, so entries that share a DSP are written back
    // as one.
    inline constexpr const char* kDeviceValue = "DSP";
    // Need not be unique: if DSP 3 and then DSP 7 both carry UI 10, each converts to 10, but 10
    // converts back to 3, the first read.
    inline constexpr const char* kControlValue = "UI";
    // Stored by DSP alone; a UI number reaches its text through the DSP it maps to.
    inline constexpr const char* kDisplayText = "DS";

    // --- string-to-value tables ---
    inline constexpr const char* kStringTable = "STRING_TO_INT_TABLE";
    inline constexpr const char* kEntryText = "DSP_STR";
    inline constexpr const char* kEntryValue = "DSP_INT";

    // --- messages ---
    inline constexpr const char* kMessage = "MSG";
    inline constexpr const char* kID = "ID";
    inline constexpr const char* kName = "NAME";
    inline constexpr const char* kDescription = "DESC";
    inline constexpr const char* kLookupTable = "LOOKUP_TABLE";
    inline constexpr const char* kDirection = "IN_OUT";

    // --- fields ---
    inline constexpr const char* kField = "FIELD";
    inline constexpr const char* kIsKey = "IS_KEY";
    inline constexpr const char* kIsDeviceKey = "IS_DEVICE_KEY";
    inline constexpr const char* kIsValue = "IS_VALUE";
    inline constexpr const char* kIsProxy = "IS_PROXY";
    inline constexpr const char* kIsDynamicUDPPort = "IS_DYNAMIC_UDP_PORT";
    inline constexpr const char* kIsSequenceNumber = "IS_SEQUENCE_NUMBER";
    inline constexpr const char* kParameterEntry = "PARAM_NUM";
    inline constexpr const char* kWidth = "WIDTH";
    inline constexpr const char* kLittleEndian = "BYTE_ORDER_LE";
    inline constexpr const char* kWriteTerminator = "WRITE_TERM";
    inline constexpr const char* kReadTerminator = "READ_TERM";
    inline constexpr const char* kTerminatorByte = "TERM_BYTE";
    inline constexpr const char* kFormat = "STR_FORMAT";
    inline constexpr const char* kFieldDataType = "FIELD_D_TYPE";
    inline constexpr const char* kChecksumRequired = "CS_REQ";
    inline constexpr const char* kChecksumType = "CS_TYPE";
    inline constexpr const char* kValueDecimals = "VALUE_NUM_DEC";
    inline constexpr const char* kValidate = "VALIDATE";
    inline constexpr const char* kStringLookupTable = "STRING_LOOKUP_TABLE";
    inline constexpr const char* kDefinedValue = "DEFINED_V";

    // --- processing and field proxies ---
    inline constexpr const char* kProcessProxy = "PROCESS_PROXY";
    inline constexpr const char* kFieldProxy = "FIELD_PROXY";
    inline constexpr const char* kKeyFields = "KEY_FIELDS";
    inline constexpr const char* kValueField = "VALUE_FIELD";
    inline constexpr const char* kCreateProxy = "CREATE_PROXY_IF_NEEDED";
    inline constexpr const char* kBitMask = "VALUE_BIT_MASK";
    inline constexpr const char* kBitShift = "VALUE_BIT_SHIFT";
    inline constexpr const char* kHardcodedEntry = "HARDCODE_PARAM_ID";
    // Differs from PARAM_NUM of a field; attribute names match only as a whole, so neither is
    // found in place of the other.
    inline constexpr const char* kEntryNumber = "PARAM_KEY_NUM";
    inline constexpr const char* kHardcodedValue = "HARDCODED_VALUE";
    inline constexpr const char* kValueWidth = "VALUE_WIDTH";

    // --- out messages ---
    inline constexpr const char* kOutMessage = "OUT_MESSAGE";
    inline constexpr const char* kMessageID = "MESSAGE_ID";
    inline constexpr const char* kPeriodicTime = "PERIODIC_TIME";
    inline constexpr const char* kStartOffset = "MSG_START_OFFSET";
    inline constexpr const char* kSendGap = "MSG_SEND_GAP";
}
