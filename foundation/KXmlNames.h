#pragma once

// Element, attribute and file names of the files the foundation writes and reads, declared
// once so that every writer and its reader spell them the same way.

/** Document kinds written into XML_TYPE of the file header, and the two results of the
    header test that are no kind. */
enum KXmlDocumentType : int
{
    K_XML_TYPE_UNREADABLE = 0,        ///< header test: not an enveloped document
    K_XML_TYPE_SCHEMATIC = 1,         ///< DSP and control-logic schematics
    K_XML_TYPE_CONTROL_PANEL = 3,     ///< control-panel documents
    K_XML_TYPE_SYSTEM = 4,            ///< projects, device lists, settings, system device
    K_XML_TYPE_MINI_PANEL = 6,        ///< mini-panel documents
    K_XML_TYPE_SETTINGS_RESOURCE = 7, ///< the compiled-in settings document only
    K_XML_TYPE_DSP_PARAMETER = 12,    ///< current values of a DSP module
    K_XML_TYPE_WALL_CONTROLLER = 13,  ///< wall controller device
    K_XML_TYPE_LUA_DRIVER = 15,       ///< Lua device driver
    K_XML_TYPE_DEVICE_LINKS = 16,     ///< device links
    K_XML_TYPE_FOREIGN = 99           ///< header test: written by another application
};

namespace KXmlNames
{
    // --- file envelope ---
    inline constexpr const char* kRoot = "KELVAN";
    inline constexpr const char* kHeader = "KELVAN_HEADER";
    inline constexpr const char* kType = "XML_TYPE";
    inline constexpr const char* kConsoleApp = "XML_CONSOLE_APP";
    inline constexpr const char* kAppVersion = "XML_APP_VERSION";
    inline constexpr const char* kOem = "XML_OEM";
    inline constexpr const char* kOemId = "XML_OEM_ID";
    inline constexpr const char* kLuaVersion = "XML_LUA_VERSION";

    /** Application and version that this program writes into every header. */
    inline constexpr const char* kThisApplication = "PembraConsole";
    inline constexpr const char* kThisVersion = "4.6.6";

    /** The earlier name of this application; its files are ours too. */
    inline constexpr const char* kFormerApplication = "CalConsole";

    // --- safe saving ---
    inline constexpr const char* kTemporaryPrefix = "temp_";
    inline constexpr const char* kBackupInfix = "_Backup_";
    inline constexpr int kNumProjectBackups = 3;

    // --- system device file ---
    inline constexpr const char* kSystemDeviceFileName = "SystemDevice.xml";
    inline constexpr const char* kSystemDeviceResource = "SystemDevice_xml";
    inline constexpr const char* kDevice = "DEVICE";
    inline constexpr const char* kModelName = "MODEL_NAME";

    // --- settings file ---
    inline constexpr const char* kSettingsFileName = "Settings.xml";
    /** Added to the name of a file that its reader refused (the settings file, the known-device
        file), to keep it. */
    inline constexpr const char* kRefusedSuffix = ".refused";
    inline constexpr const char* kSystemSettings = "SYSTEM_SETTINGS";
    inline constexpr const char* kLanguage = "LANGUAGE";
    inline constexpr const char* kRegion = "REGION";
    inline constexpr const char* kSuperUser = "SUPER_USER";
    inline constexpr const char* kFactoryMode = "FACTORY_MODE";
    inline constexpr const char* kSupportMode = "SUPPORT_MODE";
    inline constexpr const char* kDisplayStartup = "DISPLAY_STARTUP";
    inline constexpr const char* kSkipDante = "SKIP_DANTE";
    inline constexpr const char* kLogToFile = "LOG_TO_FILE";
    inline constexpr const char* kLogDspDebug = "LOG_DSP_DEBUG";
    inline constexpr const char* kLastUsedIP = "LAST_USED_IP";
    inline constexpr const char* kLastUsedMAC = "LAST_USED_MAC";
    inline constexpr const char* kLastControlWidth = "LAST_CONTROL_WIDTH";
    inline constexpr const char* kLastControlHeight = "LAST_CONTROL_HEIGTH"; // stored files spell it so
    inline constexpr const char* kEditingSimplifyCount = "CONSOLE_EDITING_SIMPLIFY_COUNT";
    inline constexpr const char* kOfflineTolerance = "OFFLINE_TORANCE";     // stored files spell it so
    inline constexpr const char* kFullParamRead = "FULL_PARAM_READ";
    inline constexpr const char* kDspPeriodicRead = "DSP_PERIODIC_READ";
    inline constexpr const char* kThirdPartyPeriodicRead = "DSP_3RD_PARTY_PERIODIC_READ";
    inline constexpr const char* kSelectedFontPrefix = "SELECTED_FONT_";
    inline constexpr const char* kFontSizePrefix = "FONT_SIZE_";
    inline constexpr const char* kRecentPrefix = "RECENT_";
    inline constexpr const char* kAdvanceProperty = "ADVANCE_PROPERTY";
    inline constexpr const char* kCalvoriaBrandTree = "SYSTEM_CALVORIA_BRAND_TREE";
    inline constexpr const char* kCalvoriaTypeTree = "SYSTEM_CALVORIA_TYPE_TREE";
    inline constexpr const char* kDspTree = "DSP_TREE";
    inline constexpr const char* kControlTree = "CONTROL_TREE";
    inline constexpr const char* kCtlTree = "CTL_TREE";

    // --- device-link file ---
    inline constexpr const char* kDeviceLinksFileName = "DeviceLinks.xml";
    inline constexpr const char* kDeviceLinks = "DEVICE_LINKS";
    inline constexpr const char* kDeviceLinkID = "ID";
    inline constexpr const char* kDeviceLinkSide = "IO";
    inline constexpr const char* kDeviceLinkChannel = "CH";
    inline constexpr const char* kDeviceLinkGroup = "LINK_CH";

    /** The text of a true flag attribute; a false flag is not written. */
    inline constexpr const char* kTrue = "TRUE";
}
