/*
 * Names the XML elements and attributes that the parameter identifiers share, and a few fixed
 * attribute values. Each constant is a plain C string with one definition across all sources that
 * include the header, so code passes the constant and does not spell the text itself. The texts
 * are part of the saved format: after changing one, data written before no longer matches on
 * reading. Some texts occur under several constants, because the same spelling is used in
 * different groups.
 */
#pragma once

// Element and attribute names of the parameter identifiers, graph links and typed data that
// this folder writes and reads, declared once so that every writer and its reader agree.

namespace KDSPXml
{
    // --- elements ---
    inline constexpr const char* kDSPControl = "DSP_CONTROL";
    inline constexpr const char* kGallentaControl = "GALLENTA_CONTROL";
    inline constexpr const char* kGraphControl = "GRAPH_CONTROL";
    // One such element is written for each typed data segment, in segment order, and read back in
    // the same order. The order of these elements therefore decides the index of each value.
    inline constexpr const char* kDevAttr = "DEV_ATTR";

    // --- every identifier ---
    inline constexpr const char* kDescName = "DESC_NAME";

    // --- module reference: compact form (written) ---
    inline constexpr const char* kModuleName = "MN";
    inline constexpr const char* kModuleID = "MID";
    inline constexpr const char* kDevicePhysicalID = "DEVICE_PHYSICAL_ID";
    // Unlike the physical identifier above, this one has a counterpart in the long form, under
    // another spelling.
    inline constexpr const char* kDevicePermID = "DEVICE_PERM_ID";

    // --- module reference: long form (read only); a non-empty name selects it ---
    inline constexpr const char* kLongModuleName = "MOD_DEF_NAME";
    inline constexpr const char* kLongModuleID = "MOD_ID";
    // Despite its neutral spelling, this pairs with DEVICE_PERM_ID and not with
    // DEVICE_PHYSICAL_ID, for which the long form declares no name.
    inline constexpr const char* kLongDevicePermID = "DEV_ID";

    // --- parameter address: compact and long form ---
    inline constexpr const char* kModuleType = "MT";
    // XML names are case-sensitive and match as a whole, so these single letters must stay
    // capitals and do not collide with longer names that begin with the same letter.
    inline constexpr const char* kChannel = "C";
    inline constexpr const char* kAux = "A";
    inline constexpr const char* kParameterNumber = "P";
    // The four long names pair with the compact ones in the same order: MOD_TYPE with MT, CHNL_ID
    // with C, AUX_ID with A and PARAM_ID with P.
    inline constexpr const char* kLongModuleType = "MOD_TYPE";
    inline constexpr const char* kLongChannel = "CHNL_ID";
    inline constexpr const char* kLongAux = "AUX_ID";
    inline constexpr const char* kLongParameterNumber = "PARAM_ID";

    // --- maker's processors ---
    inline constexpr const char* kProcessorTarget = "PEM_PROC_T";
    inline constexpr const char* kDSPType = "DSP_TYPE";

    // --- Gallenta platform ---
    inline constexpr const char* kInstance = "INST";
    // The text is also the beginning of MOD_ID and MOD_TYPE, which does no harm as long as names
    // are compared whole and not by prefix.
    inline constexpr const char* kModuleText = "MOD";
    inline constexpr const char* kHandle = "HANDLE";
    inline constexpr const char* kOffset = "OFFSET";

    // --- graph link ---
    inline constexpr const char* kGraphType = "GRAPH_TYPE";
    inline constexpr const char* kGraphModuleID = "GRAPH_MODULE_ID";
    inline constexpr const char* kGraphModuleName = "GRAPH_MODULE_DEF_NAME";
    // From the gain down to the low-pass filter type, the graph names end in PARAM_ID. This one
    // does not.
    inline constexpr const char* kGraphBandCount = "GRAPH_NUM_BAND";
    inline constexpr const char* kGraphGain = "GRAPH_GAIN_PARAM_ID";
    inline constexpr const char* kGraphFrequency = "GRAPH_FREQ_PARAM_ID";
    // BAND stands for the bandwidth here but for the number of bands in GRAPH_NUM_BAND, so the two
    // are easily swapped.
    inline constexpr const char* kGraphBandwidth = "GRAPH_BAND_PARAM_ID";
    inline constexpr const char* kGraphSlope = "GRAPH_SLOPE_PARAM_ID";
    inline constexpr const char* kGraphAngle = "GRAPH_ANGLE_PARAM_ID";
    inline constexpr const char* kGraphBypass = "GRAPH_BYPASS_PARAM_ID";
    // Differs from GRAPH_TYPE at the top of this group only by its ending. The constants must not
    // be exchanged, since both names belong to the graph link.
    inline constexpr const char* kGraphFilterType = "GRAPH_TYPE_PARAM_ID";
    // The high-pass and low-pass groups mirror each other with frequency, slope, bypass and filter
    // type. A name added to one group usually needs its twin in the other.
    inline constexpr const char* kGraphHighPassFrequency = "GRAPH_HP_FREQ_PARAM_ID";
    inline constexpr const char* kGraphHighPassSlope = "GRAPH_HP_SLOPE_PARAM_ID";
    inline constexpr const char* kGraphHighPassBypass = "GRAPH_HP_BYPASS_PARAM_ID";
    inline constexpr const char* kGraphHighPassFilterType = "GRAPH_HP_TYPE_PARAM_ID";
    inline constexpr const char* kGraphLowPassFrequency = "GRAPH_LP_FREQ_PARAM_ID";
    inline constexpr const char* kGraphLowPassSlope = "GRAPH_LP_SLOPE_PARAM_ID";
    inline constexpr const char* kGraphLowPassBypass = "GRAPH_LP_BYPASS_PARAM_ID";
    inline constexpr const char* kGraphLowPassFilterType = "GRAPH_LP_TYPE_PARAM_ID";

    // --- generic-protocol identifier ---
    inline constexpr const char* kGenericControl = "GENERIC_CONTROL";
    inline constexpr const char* kKeyAttr = "KEY_ATTR";
    inline constexpr const char* kIP = "IP";
    inline constexpr const char* kPeriodicRead = "PERIODIC_READ";
    inline constexpr const char* kProtocol = "PROTOCOL";
    inline constexpr const char* kWriteMessageID = "WRITE_MSG_ID";
    inline constexpr const char* kWriteReplyID = "WRITE_REPLY_ID";
    inline constexpr const char* kReadMessageID = "READ_MSG_ID";
    inline constexpr const char* kReadReplyID = "READ_REPLY_ID";
    // These four texts are declared again for the devices of other makers, so renaming one here
    // leaves the other group as it was.
    inline constexpr const char* kDSPMaximum = "DSP_MAX";
    inline constexpr const char* kDSPMinimum = "DSP_MIN";
    inline constexpr const char* kDSPDecimals = "DSP_DECIMAL";
    inline constexpr const char* kDSPUnit = "DSP_UNIT";

    // --- generic protocol description, on its definition's element ---
    inline constexpr const char* kRemotePort = "REMOTE_PORT";
    inline constexpr const char* kTransport = "TRANSPORT";
    inline constexpr const char* kLocalUDPPort = "LOCAL_UDP_PORT";
    inline constexpr const char* kUDPServerPort = "UDP_SERVER_PORT";
    inline constexpr const char* kTCPKeep = "TCP_KEEP";
    inline constexpr const char* kNeedUDPServer = "NEED_UDP_SERVER";
    inline constexpr const char* kFrameType = "FRAME_TYPE";
    inline constexpr const char* kStartBytes = "START_BYTES";
    inline constexpr const char* kStopBytes = "STOP_BYTES";
    inline constexpr const char* kFixedLength = "FIXED_LENGTH";
    inline constexpr const char* kLengthSize = "LENGTH_SIZE";
    inline constexpr const char* kLengthStart = "LENGTH_START";
    inline constexpr const char* kSpecialHandling = "GZ_SPECIAL_HANDLE";
    inline constexpr const char* kProcessMessageIDList = "PROCESS_MESSAGE_ID_LIST";
    inline constexpr const char* kTCPStartMessage = "TCP_START_MESSAGE";
    inline constexpr const char* kTCPPeriodicMessage = "TCP_PERIODIC_MESSAGE";
    inline constexpr const char* kUDPPeriodicMessage = "UDP_PERIODIC_MESSAGE";
    // Not to be confused with KEY_ATTR, which belongs to the generic-protocol identifier and not
    // to the protocol description.
    inline constexpr const char* kKeyParameter = "KEY_PARAM_ID";
    inline constexpr const char* kDeviceParameter = "DEVICE_PARAM_ID";

    // --- protocol parameter entry ---
    inline constexpr const char* kParameterEntryID = "ID";
    inline constexpr const char* kParameterDataType = "PARAM_ID_D_TYPE";
    inline constexpr const char* kParameterName = "NAME";
    inline constexpr const char* kParameterDefault = "DEFAULT";

    // --- devices of other makers ---
    inline constexpr const char* kThirdPartyControl = "THIRD_PARTY_CONTROL";
    // IP, TRANSPORT, TCP_KEEP, PERIODIC_READ and the four DSP_ texts repeat names declared above.
    // The separate constants let either group change its spelling without touching the other.
    inline constexpr const char* kThirdPartyIP = "IP";
    inline constexpr const char* kThirdPartyPort = "PORT";
    inline constexpr const char* kThirdPartyTransport = "TRANSPORT";
    inline constexpr const char* kThirdPartyKeepConnected = "TCP_KEEP";
    inline constexpr const char* kThirdPartyPeriodicRead = "PERIODIC_READ";
    inline constexpr const char* kThirdPartyCheckSum = "CHECK_SUM";
    inline constexpr const char* kThirdPartyCheckSumStart = "CHECK_SUM_START";
    inline constexpr const char* kThirdPartyCheckSumLength = "CHECK_SUM_LENGTH";
    inline constexpr const char* kThirdPartyWriteEnable = "WRITE_ENABLE";
    inline constexpr const char* kThirdPartyReadEnable = "READ_ENABLE";
    inline constexpr const char* kThirdPartyStringFormat = "STRING_FORMAT";
    inline constexpr const char* kThirdPartyValueFormat = "VALUE_FORMAT";
    inline constexpr const char* kThirdPartyMaximum = "DSP_MAX";
    inline constexpr const char* kThirdPartyMinimum = "DSP_MIN";
    inline constexpr const char* kThirdPartyDecimals = "DSP_DECIMAL";
    inline constexpr const char* kThirdPartyUnit = "DSP_UNIT";
    inline constexpr const char* kThirdPartyStartType = "START_TYPE";
    inline constexpr const char* kThirdPartyStartRaw = "START_RAW";
    inline constexpr const char* kThirdPartyEndType = "END_TYPE";
    inline constexpr const char* kThirdPartyEndRaw = "END_RAW";
    inline constexpr const char* kThirdPartyWriteRaw = "WRITE_RAW";
    inline constexpr const char* kThirdPartyWriteValueStart = "WRITE_VALUE_START";
    inline constexpr const char* kThirdPartyWriteValueLength = "WRITE_VALUE_LENGTH";
    inline constexpr const char* kThirdPartyReadRaw = "READ_RAW";
    inline constexpr const char* kThirdPartyReadResultRaw = "READ_RESULT_RAW";
    inline constexpr const char* kThirdPartyReadResultValueStart = "READ_RESULT_VALUE_START";
    inline constexpr const char* kThirdPartyReadResultValueLength = "READ_RESULT_VALUE_LENGTH";

    // --- typed data segment ---
    inline constexpr const char* kSegmentType = "T";
    // Holds the value as text whose form depends on the type in T: decimal digits for numbers, hex
    // text for binary data, TRUE or FALSE for booleans.
    inline constexpr const char* kSegmentValue = "V";

    // --- processor parameter model: entries of blocks ---
    inline constexpr const char* kEntryChannel = "CH";
    inline constexpr const char* kReadWrite = "RW";
    // Same letter as the value of a typed segment, but declared for the entries of blocks. Use the
    // constant of the matching group, so that each format can change alone.
    inline constexpr const char* kValue = "V";

    // --- processor parameter model: blocks and preset elements ---
    inline constexpr const char* kBlockIndex = "INDEX";
    inline constexpr const char* kFactory = "FACTORY";
    inline constexpr const char* kParameterType = "PARAMETER_TYPE";
    // An attribute value and not a name. It differs from the TRUE and FALSE that typed segments
    // use for booleans, so the two notations cannot stand in for each other.
    inline constexpr const char* kFactoryWritten = "1";

    // --- processor parameter model: the control configuration document ---
    inline constexpr const char* kInputCount = "IN_NUM";
    inline constexpr const char* kOutputCount = "OUT_NUM";
    // The physical counts have names of their own beside IN_NUM and OUT_NUM, so both pairs can
    // stand on one element.
    inline constexpr const char* kPhysicalInputCount = "PHYSICAL_IN";
    inline constexpr const char* kPhysicalOutputCount = "PHYSICAL_OUT";
    inline constexpr const char* kInputs = "INPUTS";
    inline constexpr const char* kOutputs = "OUTPUTS";

    // --- processor presets and channel presets ---
    inline constexpr const char* kPresetRoot = "PEMBRA_PRESET";
    // The two root names differ, so a document of one kind is not taken for the other when the
    // root is checked.
    inline constexpr const char* kChannelPresetRoot = "PEMBRA_CHANNEL_PRESET";
    inline constexpr const char* kPresetName = "PRESET_NAME";
    inline constexpr const char* kImageData = "IMAGE_DATA";
    inline constexpr const char* kPresetSide = "IO";
    inline constexpr const char* kPresetChannel = "CHANNEL";
    inline constexpr const char* kPresetFunction = "FUNCTION";
    inline constexpr const char* kMark = "MARK";
    // Same text as the name of a protocol parameter entry. Only the element it stands on tells the
    // two apart.
    inline constexpr const char* kChannelName = "NAME";

    // Boolean segments are written with these two texts. Reading compares with TRUE exactly, so
    // "true", "1" or a missing value all come back as false.
    inline constexpr const char* kTrue = "TRUE";
    inline constexpr const char* kFalse = "FALSE";
}
