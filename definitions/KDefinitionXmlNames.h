/*
 * Fixes the spelling of the XML elements, attributes and marker texts that definition documents
 * and user files are made of. Constants beginning with kTag hold element names, those beginning
 * with kAttribute hold attribute names, and the few others hold texts to compare with or write.
 * Those ending in Prefix are completed with a number at run time. Nothing here parses or checks
 * anything; a reader and a writer agree only by using the same constant. The texts are therefore
 * part of the file format: editing one still compiles, but files already on disk stop matching.
 */
#pragma once

/** Element and attribute names of the definition documents and the definition user files,
    shared by every reader and writer of this folder. Tags are compared without regard to
    case, attribute names exactly. */
namespace KDefinitionXmlNames
{
    // Document envelope and structure.
    inline constexpr const char* kTagKelvan = "KELVAN";
    // The text begins with the whole of "KELVAN", so tags must be compared as complete names; a
    // starts-with test for the shorter one would accept this element too. The constants are plain
    // pointers, so == between two of them compares addresses, not letters. Compare through
    // juce::String or a JUCE call that takes the text.
    inline constexpr const char* kTagKelvanHeader = "KELVAN_HEADER";
    inline constexpr const char* kTagLibrary = "LIBRARY";
    // The tag alone does not tell which kind of definition it holds. In the official driver list,
    // for instance, each DEFINITION is loaded into both the Lua driver library and the Pembra
    // device library.
    inline constexpr const char* kTagDefinition = "DEFINITION";

    // Header attributes read by the user-file type check.
    inline constexpr const char* kAttributeXmlType = "XML_TYPE";
    inline constexpr const char* kAttributeXmlConsoleApp = "XML_CONSOLE_APP";

    // Common attributes of every definition.
    inline constexpr const char* kAttributeID = "ID";
    // KgetDefinitionByName finds a definition by the 64-bit hash of this value, so changing a NAME
    // in a document breaks every lookup that still uses the old one. When two libraries hold the
    // same NAME, the first in the manager's by-name order answers; the same goes for ID in the
    // by-ID order.
    inline constexpr const char* kAttributeName = "NAME";
    inline constexpr const char* kAttributeDescription = "DESC";
    inline constexpr const char* kAttributeCategory1 = "CAT1";
    inline constexpr const char* kAttributeCategory2 = "CAT2";
    inline constexpr const char* kAttributeHidden = "HIDDEN";

    // Mini panel and control definitions.
    inline constexpr const char* kAttributeWidth = "WIDTH";
    inline constexpr const char* kAttributeHeight = "HEIGHT";
    inline constexpr const char* kAttributeTemplate = "TEMPLATE";
    inline constexpr const char* kAttributePembraOnly = "PEMBRA_ONLY";

    // Manufacturer and palette attributes.
    inline constexpr const char* kAttributeManufacturer = "MANUFACTURER";
    inline constexpr const char* kAttributeOEM = "OEM";
    inline constexpr const char* kAttributeRegion = "REGION";
    inline constexpr const char* kAttributeImage = "IMAGE";
    inline constexpr const char* kAttributeDragCursor = "DRAG_CUR";
    inline constexpr const char* kAttributeDragType = "DRAG_TYPE";
    inline constexpr const char* kAttributeDisplayOrder = "DISPLAY_ORDER";
    inline constexpr const char* kAttributeLimitedObject = "LIMITED_OBJ";
    inline constexpr const char* kAttributeTotalLimit = "TOTAL_LIMIT";

    // IO dimension child of connectivity definitions; the point-count and label names are
    // built from their parts ("G_1_T_0_IN", "G_1_T_0_IN_0", "IN_3").
    inline constexpr const char* kTagIO = "IO";
    inline constexpr const char* kAttributeSupportPropagate = "SUPPORT_PROPAGATE";
    inline constexpr const char* kAttributeInputOutputOffset = "INPUTOUTPUT_OFFSET";
    // Fixed names that share their start with the numbered labels: "IN_1_TO_64" and a label such
    // as "IN_3" both begin with "IN_". Ask for each by its full name, as a scan for the "IN_"
    // prefix would take these two for labels.
    inline constexpr const char* kAttributeInputs1To64 = "IN_1_TO_64";
    inline constexpr const char* kAttributeInputs2To64 = "IN_2_TO_64";
    inline constexpr const char* kAttributeOutputs1To64 = "OUT_1_TO_64";
    // A text to compare an attribute with, not an attribute name. It is needed only where an
    // explicit "FALSE" must be told apart from a missing attribute, since a plain flag test looks
    // for kFlagTrue alone.
    inline constexpr const char* kFlagFalse = "FALSE";

    // Card-based device definitions.
    inline constexpr const char* kAttributeBootID = "BOOT_ID";
    inline constexpr const char* kAttributeIOCardConfigurable = "IOCARD_CONFIGURABLE";
    inline constexpr const char* kAttributeIOCardMax = "IOCARD_MAX";
    inline constexpr const char* kAttributeMasterIOCard = "MASTER_IO_CARD";
    // Convert to juce::String before adding the slot. For slot 3 the wanted name is "IOCARD_3",
    // but adding the integer 3 to this pointer skips three letters and gives "ARD_". IOCARD_MAX,
    // IOCARD_CONFIGURABLE and IOCARD_HARDCODE start with the same text, so slots have to be asked
    // for by number and not collected by prefix.
    inline constexpr const char* kAttributeIOCardPrefix = "IOCARD_";          // + slot
    inline constexpr const char* kAttributeSlotType = "SLOT_TYPE";
    // Differs from SLOT_TYPE only by the final underscore. With slot 2 it gives "SLOT_TYPE_2", a
    // separate attribute from the unnumbered one, and neither lookup finds the other.
    inline constexpr const char* kAttributeSlotTypePrefix = "SLOT_TYPE_";     // + slot
    inline constexpr const char* kAttributeDanteOptionAvailable = "DANTE_OPTION_AVAILABLE";
    inline constexpr const char* kAttributeDanteDefaultType = "DANTE_DEFAULT_TYPE";
    inline constexpr const char* kAttributeDanteType = "DANTE_TYPE";
    inline constexpr const char* kAttributeIOCardHardcode = "IOCARD_HARDCODE";
    // KresolveReportedModel accepts a definition when either its NAME or this value is the model a
    // device reports. A definition named "A" with PHYSICAL_MODEL "B" is thus found for both "A"
    // and "B". Changing the value can leave a connected device without a definition, and callers
    // then get null.
    inline constexpr const char* kAttributePhysicalModel = "PHYSICAL_MODEL";
    inline constexpr const char* kAttributeBaseName = "BASE_NAME";
    inline constexpr const char* kAttributeConfigurationMap = "CONF_MAP";
    inline constexpr const char* kAttributeControlMap = "CTL_MAP";
    inline constexpr const char* kAttributeControlDriverType = "CTL_DRIVER_TYPE";
    inline constexpr const char* kAttributeControlProtocol = "CTL_PCOL";
    inline constexpr const char* kAttributeDante = "DANTE";
    // This and the next constant are texts, not attribute names. "None" is in mixed case, unlike
    // the capitals used elsewhere here, so an exact comparison with "NONE" would fail.
    inline constexpr const char* kNoCardDescription = "None";
    inline constexpr const char* kCustomMasterCard = "CARD_CUSTOM_MASTER";

    // Device definitions of both families.
    inline constexpr const char* kAttributeProcessor = "PROCESSOR";
    // A marker text and not an attribute name; passing it to an attribute lookup would find
    // nothing.
    inline constexpr const char* kNoProcessor = "NO_PROCESSOR";
    inline constexpr const char* kAttributeInstallOnly = "INSTALL_ONLY";
    inline constexpr const char* kAttributeNetworkGPIOAvailable = "NETWORK_GPIO_AVAILABLE";
    inline constexpr const char* kAttributeNetworkLogicType = "NETWORK_LOGIC_TYPE";
    inline constexpr const char* kAttributeNetworkVoltageType = "NETWORK_VOLTAGE_TYPE";
    inline constexpr const char* kAttributeSeriesModel = "SERIES_MODEL";
    inline constexpr const char* kAttributeChild = "CHILD";
    inline constexpr const char* kAttributeNumIn = "NUM_IN";
    inline constexpr const char* kAttributeNumOut = "NUM_OUT";
    inline constexpr const char* kAttributeNumNetIn = "NUM_NET_IN";
    inline constexpr const char* kAttributeNumNetOut = "NUM_NET_OUT";
    // LOG stands for logic here, as the identifier shows, and has nothing to do with logarithms or
    // log files.
    inline constexpr const char* kAttributeNumLogicIn = "NUM_LOG_IN";
    inline constexpr const char* kAttributeNumLogicOut = "NUM_LOG_OUT";
    inline constexpr const char* kAttributeMaxHWMicPreChannels = "MAX_HW_MIC_PRE_CHNL";
    inline constexpr const char* kAttributeMaxHWLogicOutChannels = "MAX_HW_LOGIC_OUT_CHNL";
    // HW, SYS and CPU each have the same four names: a channel maximum, a panel name, a module ID
    // and a module definition. The last two of each sit at the end of this section, so a change to
    // one group's scheme has to be followed there as well.
    inline constexpr const char* kAttributeMaxHWChannels = "MAX_HW_CHNL";
    inline constexpr const char* kAttributeHWPanelName = "HW_PANEL_NAME";
    inline constexpr const char* kAttributeMaxSysChannels = "MAX_SYS_CHNL";
    inline constexpr const char* kAttributeSysPanelName = "SYS_PANEL_NAME";
    inline constexpr const char* kAttributeMaxCPUChannels = "MAX_CPU_CHNL";
    inline constexpr const char* kAttributeMaxAnalogIn = "MAX_ANALOG_IN";
    inline constexpr const char* kAttributeMaxAnalogOut = "MAX_ANALOG_OUT";
    inline constexpr const char* kAttributeMaxPhantom = "MAX_PHANTOM";
    inline constexpr const char* kAttributeCPUPanelName = "CPU_PANEL_NAME";
    inline constexpr const char* kAttributeCheckSchematic = "CHECK_SCHEMATIC";
    inline constexpr const char* kAttributeCheckMini = "CHECK_MINI";
    inline constexpr const char* kAttributeCheckTouch = "CHECK_TOUCH";
    inline constexpr const char* kAttributeCheckClock = "CHECK_CLOCK";
    inline constexpr const char* kAttributeNeedInit = "NEED_INIT";
    inline constexpr const char* kAttributeFixedArchitecture = "FIXED_ARCHI";
    inline constexpr const char* kAttributeFixedModules = "FIXED_MODS";
    inline constexpr const char* kAttributeDeviceChildDragType = "DEVICE_CHILD_DRAG_TYPE";
    inline constexpr const char* kAttributeHideMIPS = "HIDE_MIPS";
    inline constexpr const char* kAttributeClearData = "CLEAR_DATA";
    inline constexpr const char* kAttributeExportDesign = "EXPORT_DSG";
    inline constexpr const char* kAttributeImportDesign = "IMPORT_DSG";
    inline constexpr const char* kAttributeFlash = "FLASH";
    inline constexpr const char* kAttributeMute = "MUTE";
    inline constexpr const char* kAttributeScheduler = "SCHEDULER";
    inline constexpr const char* kAttributeController = "CONTROLLER";
    inline constexpr const char* kAttributeCAN = "CAN";
    inline constexpr const char* kAttributePresetTrigger = "PRESET_TRIGGER";
    // The next two names end with this whole text, so a contains or ends-with test for "FWUPGRADE"
    // would match all three. Only a full-name lookup keeps them apart.
    inline constexpr const char* kAttributeFirmwareUpgrade = "FWUPGRADE";
    inline constexpr const char* kAttributeFrontPanelFirmwareUpgrade = "FPFWUPGRADE";
    inline constexpr const char* kAttributeIOFirmwareUpgrade = "IOFWUPGRADE";
    inline constexpr const char* kAttributeHollinRecovery = "HOLLIN_RECOVERY";
    inline constexpr const char* kAttributeSetNetwork = "SET_NET";
    inline constexpr const char* kAttributeNetworkTest = "NET_TEST";
    inline constexpr const char* kAttributeSetName = "SET_NAME";
    inline constexpr const char* kAttributeSetPassword = "SET_PASS";
    inline constexpr const char* kAttributeRemoteReset = "REMOTE_RST";
    inline constexpr const char* kAttributePembraControl = "PEMBRA_CTL";
    inline constexpr const char* kAttributePresetFile = "PRESET_FILE";
    inline constexpr const char* kAttributeDSPDeviceType = "DSP_D_TYPE";
    inline constexpr const char* kAttributeExcludeProjectType = "EXCLUDE_PROJECT_TYPE";
    inline constexpr const char* kAttributeFirmwareType = "FWTYPE";
    inline constexpr const char* kAttributeCompileType = "COMPILE_TYPE";
    // Data, program and external memory have separate limits under these three names. The device
    // processor definitions use another name, MAX_MEM, so the constants of the two sections cannot
    // stand in for each other.
    inline constexpr const char* kAttributeMaxDataMemory = "MAX_DM";
    inline constexpr const char* kAttributeMaxProgramMemory = "MAX_PM";
    inline constexpr const char* kAttributeMaxExternalMemory = "MAX_EM";
    inline constexpr const char* kAttributeMaxIO = "MAX_IO";
    inline constexpr const char* kAttributeHWModuleID = "HW_MOD_ID";
    inline constexpr const char* kAttributeHWModuleDefinition = "HW_MOD_DEF";
    inline constexpr const char* kAttributeSysModuleID = "SYS_MOD_ID";
    inline constexpr const char* kAttributeSysModuleDefinition = "SYS_MOD_DEF";
    inline constexpr const char* kAttributeCPUModuleID = "CPU_MOD_ID";
    inline constexpr const char* kAttributeCPUModuleDefinition = "CPU_MOD_DEF";

    // Lua driver cache files: the device definitions sit one level deeper.
    inline constexpr const char* kTagDriverDefinition = "DRIVER_DEF";

    // Generic protocol and Lua driver definitions.
    inline constexpr const char* kAttributeCustom = "CUSTOM";
    // SIGN is short for signature, not a plus or minus sign. KgetLuaDriverDeviceID looks a custom
    // driver up by its signature and returns 0 when none matches, so 0 cannot serve as the ID of a
    // real driver.
    inline constexpr const char* kAttributeSignature = "SIGN";
    inline constexpr const char* kAttributeVersion = "VERSION";
    // XML parsers turn raw line breaks inside an attribute value into spaces. A value with several
    // lines must have its breaks written as character references; otherwise a Lua "--" comment
    // would swallow everything after it.
    inline constexpr const char* kAttributeLuaScript = "LUA_SCRIPT";
    inline constexpr const char* kAttributeDownloadURL = "DL_URL";
    inline constexpr const char* kAttributeAuthor = "AUTHOR";
    inline constexpr const char* kAttributeCreationDate = "C_DATE";
    inline constexpr const char* kAttributeModificationDate = "M_DATE";

    // The official Lua driver list.
    inline constexpr const char* kTagLuaDriverList = "LUA_DRIVER_LIST";
    inline constexpr const char* kAttributeDriverFileVersion = "DRIVER_FILE_VERSION";

    // Device model definitions.
    inline constexpr const char* kAttributeCPUFirmware = "CPU_FW";
    inline constexpr const char* kAttributeAnalogFirmware = "ANALOG_FW";
    inline constexpr const char* kAttributePanelFirmware = "PANEL_FW";
    inline constexpr const char* kAttributeProxyID = "PROXY_ID";
    inline constexpr const char* kAttributeNetworkViewGUI = "NV_GUI";
    // Numbering starts at 1, so the sixteen names run from "T_1" to "T_16" and there is no "T_0".
    // An array index needs one added: index 0 belongs to "T_1" and index 15 to "T_16".
    inline constexpr const char* kAttributeTypeNamePrefix = "T_";             // + 1..16
    // Numbering starts at 0 here, unlike the type names above, so 0 to 22 makes 23 names. A loop
    // copied from the other prefix would miss "IO_BOARD_T_0".
    inline constexpr const char* kAttributeIOBoardTypePrefix = "IO_BOARD_T_"; // + 0..22

    // Device processor definitions.
    inline constexpr const char* kAttributeNumberOfDSPCores = "NUM_OF_DSP_CORE";
    inline constexpr const char* kAttributeMaxMIPS = "MAX_MIPS";
    inline constexpr const char* kAttributeMaxMemory = "MAX_MEM";
    inline constexpr const char* kAttributeMaxAudioIO = "MAX_AUDIO_IO";
    inline constexpr const char* kAttributeMaxNetworkIO = "MAX_NETWORK_IO";
    inline constexpr const char* kAttributeMaxReservedIO = "MAX_RESERVED_IO";
    inline constexpr const char* kAttributeMaxLogicIO = "MAX_LOGIC_IO";
    inline constexpr const char* kAttributeMaxControlIO = "MAX_CONTROL_IO";
    inline constexpr const char* kAttributeMaxTriggerIO = "MAX_TRIGGER_IO";
    inline constexpr const char* kAttributeSampleRates = "SAMPLE_RATES";

    // IO board definitions.
    inline constexpr const char* kAttributeIOFixed = "IOFIX";
    inline constexpr const char* kAttributeMaster = "MASTER";
    inline constexpr const char* kAttributeCardModuleID = "CARD_MODULE_ID";
    inline constexpr const char* kAttributeNumberOfPoints = "NUM_OF_POINTS";
    inline constexpr const char* kAttributeMinNumberOfPoints = "MIN_NUM_OF_POINTS";
    inline constexpr const char* kAttributeSupportRate = "SUPPORT_RATE";
    // Attribute names match exactly, so the lookup depends on these letters and not on the
    // identifier's spelling. Keep the text the same as in the documents.
    inline constexpr const char* kAttributeAffiliates = "AFFELIATES";
    inline constexpr const char* kAttributeSKU = "SKU";

    // Parameter definitions.
    inline constexpr const char* kAttributeValueType = "VT";
    inline constexpr const char* kAttributeDefault = "DEFAULT";
    inline constexpr const char* kAttributeRawMaximum = "D_MAX";
    inline constexpr const char* kAttributeRawMinimum = "D_MIN";
    inline constexpr const char* kAttributeRawStep = "D_STEP";
    inline constexpr const char* kAttributeMapStrings = "MAP_STR";
    inline constexpr const char* kAttributeModuleType = "MODTYPE";
    inline constexpr const char* kAttributeUnit = "UNIT";
    inline constexpr const char* kAttributePrecision = "PRECISION";
    inline constexpr const char* kAttributeNoRead = "NOREAD";
    // Both ends count: "STR_0" to "STR_256" are 257 names. An 8-bit unsigned counter stops at 255
    // and wraps to 0, so it can never reach the last one.
    inline constexpr const char* kAttributeMapStringPrefix = "STR_";          // + 0..256
    inline constexpr const char* kAttributeNonCurrentValue = "NON_CURRENT_VALUE_PARAM";
    inline constexpr const char* kAttributeNoPreset = "NO_PRESET";
    inline constexpr const char* kAttributeDuplicatePolicy = "DUPLICATE_POLICY";
    inline constexpr const char* kAttributeMiniControlType = "MINI_CONTROL_TYPE";
    inline constexpr const char* kAttributeMicPreParameter = "MIC_PRE_PARAM";
    inline constexpr const char* kAttributeHWLogicOutParameter = "HW_LOGIC_OUT_PARAM";
    inline constexpr const char* kAttributeUSBControlParameter = "USB_CTL_PARAM";
    inline constexpr const char* kAttributeLimit = "LIMIT";
    inline constexpr const char* kAttributeThirdToggle = "THIRD_TOGGLE";
    inline constexpr const char* kAttributeThirdIncrement = "THIRD_INC";
    inline constexpr const char* kAttributeThirdType = "THIRD_TYPE";
    inline constexpr const char* kAttributeThirdStringType = "THIRD_STRING_TYPE";
    inline constexpr const char* kAttributeHandle = "HANDLE";

    // DSP and control-logic module definitions.
    inline constexpr const char* kTagDSPParameter = "DSP_PARAMETER";
    inline constexpr const char* kTagCTLParameter = "CTL_PARAMETER";
    inline constexpr const char* kTagCalvoriaCost = "DSP_CALVORIA_MIPS";
    inline constexpr const char* kTagPembraCost = "DSP_PEMBRA_MIPS";
    inline constexpr const char* kTagFrequency = "DSP_FREQUENCY";
    inline constexpr const char* kTagDelay = "DSP_DELAY";
    // Counted from 1, so a zero-based index i belongs to the name with i + 1: index 0 gives
    // "FRQ_1" and index 31 gives "FRQ_32". The delay names below follow the same rule up to
    // "DELAY_8".
    inline constexpr const char* kAttributeFrequencyPrefix = "FRQ_";          // + 1..32
    inline constexpr const char* kAttributeDelayPrefix = "DELAY_";            // + 1..8
    inline constexpr const char* kAttributeSupportedProcessor = "SUPPORTED_PROCESSOR";
    inline constexpr const char* kAttributeExcludedProcessor = "EXCLUDED_PROCESSOR";
    inline constexpr const char* kAttributeExcludedSamplingRate = "EXCLUDED_SAMPLING_RATE";
    inline constexpr const char* kAttributeExclusiveModuleID = "EXCLUSIVE_MOD_ID";
    inline constexpr const char* kAttributeObsolete = "OBSOLETE";
    inline constexpr const char* kAttributeIsSignalSource = "IS_SIGNAL_SOURCE";
    inline constexpr const char* kAttributeIsSignalOutput = "IS_SIGNAL_OUTPUT";
    inline constexpr const char* kAttributeIsUseAux = "IS_USE_AUX";
    inline constexpr const char* kAttributeIsMultiFrequency = "IS_MULTI_FREQUENCY";
    inline constexpr const char* kAttributeDefinedParameter = "DEFINED_PARAM";
    inline constexpr const char* kAttributeIsPhysicalIO = "IS_PHYSICAL_IO";
    inline constexpr const char* kAttributeIsNetworkIO = "IS_NETWORK_IO";
    inline constexpr const char* kAttributeIsOrvoNetworkIO = "IS_ORVO_NETWORK_IO";
    inline constexpr const char* kAttributeSupportExportConfig = "SUPPORT_EXPORT_CONFIG";
    inline constexpr const char* kAttributePerCoreLimit = "PER_CORE_LIMIT";
    inline constexpr const char* kAttributeChannelOnly = "CH_ONLY";
    inline constexpr const char* kAttributeMIPSHardcode = "MIPS_HARDCODE";
    inline constexpr const char* kAttributeMIPSBase = "MIPS_BASE";
    inline constexpr const char* kAttributeMIPSFirstChannel = "MIPS_1_CH";
    inline constexpr const char* kAttributeMIPSAddChannel = "MIPS_ADD_CH";
    inline constexpr const char* kAttributeDMHardcode = "DM_HARDCODE";
    inline constexpr const char* kAttributeSingleMIPS = "SINGLE_MIPS";
    inline constexpr const char* kAttributeSingleMIPSGroup = "SINGLE_MIPS_GROUP";
    inline constexpr const char* kAttributeSingleDMBase = "SINGLE_DM_BASE";
    inline constexpr const char* kAttributeSingleDMGroup = "SINGLE_DM_GROUP";
    // MEM and DM are separate sets of names. MEM_BASE and SINGLE_DM_BASE are different attributes,
    // and a reader asking for one gets no value from the other.
    inline constexpr const char* kAttributeMemoryBase = "MEM_BASE";
    inline constexpr const char* kAttributeMemoryFirstChannel = "MEM_1_CH";
    inline constexpr const char* kAttributeMemoryAddChannel = "MEM_ADD_CH";

    // AW DSP module definitions.
    inline constexpr const char* kTagAWDSPParameter = "AW_DSP_PARAMETER";
    // The tag AW_DSP_PARAMETER above ends with the complete text of DSP_PARAMETER, so telling the
    // two kinds of parameter element apart takes a comparison of the full tag.
    inline constexpr const char* kAttributeChannelParameter = "CHANNEL_PARAM";

    // The one text a flag attribute is true for.
    inline constexpr const char* kFlagTrue = "TRUE";
}
