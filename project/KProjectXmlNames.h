#pragma once

// Element and attribute names of the project's preset, schedule, 3rd-party control,
// control-schematic and control-page elements and of the files made from them, shared by
// writers and readers.
namespace KProjectXml
{
    // --- project presets ---
    inline constexpr const char* PROJECT_PRESET_LIST = "PROJECT_PRESET_LIST";
    inline constexpr const char* PROJECT_PRESET = "PROJECT_PRESET";
    inline constexpr const char* LAST_ONLINE = "LAST_ONLINE";
    inline constexpr const char* LAST_OFFLINE = "LAST_OFFLINE";
    inline constexpr const char* ID = "ID";
    inline constexpr const char* NAME = "NAME";
    inline constexpr const char* NOMUTE = "NOMUTE";
    inline constexpr const char* TRUE_TEXT = "TRUE";
    inline constexpr const char* FALSE_TEXT = "FALSE";

    // --- schedules ---
    inline constexpr const char* SCHEDULER = "SCHEDULER";
    inline constexpr const char* SCHEDULE_OBJECT = "SCHEDULE_OBJECT";
    inline constexpr const char* PRESET_ID = "PRESET_ID";
    inline constexpr const char* DATETIME = "DATETIME";
    inline constexpr const char* END_DATE = "END_DATE";
    inline constexpr const char* TYPE = "TYPE";

    // --- scheduler file "systemScheduler.conf" ---
    inline constexpr const char* kSchedulerFileName = "systemScheduler.conf";
    inline constexpr const char* kProjectWebConfigFileName = "project.conf";
    inline constexpr const char* SCHEDULE_LIST = "SCHEDULE_LIST";
    inline constexpr const char* SCHEDULE = "SCHEDULE";
    inline constexpr const char* PRESET = "PRESET";
    inline constexpr const char* START_DATE = "START_DATE";
    inline constexpr const char* TIME = "TIME";
    inline constexpr const char* MONTH = "MONTH";
    inline constexpr const char* DAY = "DAY";
    inline constexpr const char* DAY_OF_WEEK = "DAY_OF_WEEK";

    // --- 3rd-party control assignments ---
    inline constexpr const char* THIRD_PARTY_CONTROL = "THIRD_PARTY_CONTROL";
    inline constexpr const char* THIRD_PARTY_CONTROL_OBJECT = "THIRD_PARTY_CONTROL_OBJECT";
    inline constexpr const char* PRECISION = "PRECISION";

    // --- DSP record of the site master's translation file ---
    inline constexpr const char* DSP = "DSP";
    inline constexpr const char* CONTROL_ID = "CONTROL_ID";
    inline constexpr const char* DEV = "DEV";
    inline constexpr const char* MT = "MT";
    inline constexpr const char* MOD = "MOD";
    inline constexpr const char* CH = "CH";
    inline constexpr const char* AUX = "AUX";
    inline constexpr const char* PARAM = "PARAM";

    // --- control schematic ---
    inline constexpr const char* CTL_SCHEMATIC = "CTL_SCHEMATIC";
    inline constexpr const char* COMPONENT = "COMPONENT";
    inline constexpr const char* MAX_IO_BUF = "MAX_IO_BUF";
    inline constexpr const char* INSTALLED_DRIVERS = "INSTALLED_DRIVERS";

    // --- DSP schematic ---
    inline constexpr const char* SCHEMATIC = "SCHEMATIC";
    inline constexpr const char* CPU_COMP = "CPU_COMP";
    inline constexpr const char* HW_COMP = "HW_COMP";
    inline constexpr const char* SYS_COMP = "SYS_COMP";
    inline constexpr const char* SYS_COMP_CORE2 = "SYS_COMP_CORE2";
    inline constexpr const char* DSP_TYPE = "DSP_TYPE";
    inline constexpr const char* NUM_DSP_CORE = "NUM_DSP_CORE";
    inline constexpr const char* SAMPLING_RATE = "SAMPLING_RATE";
    inline constexpr const char* MIPS = "MIPS";
    inline constexpr const char* MEMORY_PREFIX = "Memory";   // Memory1 to Memory7
    inline constexpr const char* AUDIO_IO_BUFFER = "AUDIO_IO_BUFFER";
    inline constexpr const char* LOGIC_IO_BUFFER = "LOGIC_IO_BUFFER";
    inline constexpr const char* PHANTOM = "Phatom";         // spelled so in every schematic file
    inline constexpr const char* MODEL = "MODEL";
    inline constexpr const char* MODEL_GENERIC = "Generic";
    inline constexpr const char* kSchematicFileName = "Schematic.xml";

    // --- control pages ---
    inline constexpr const char* PASSWORD = "PASSWORD";
    inline constexpr const char* AUTO_LOGOUT = "AUTO_LOGOUT";
    inline constexpr const char* TIMEOUT_LOGOUT = "TIMEOUT_LOGOUT";
    inline constexpr const char* TIMEOUT_HOME = "TIMEOUT_HOME";
    inline constexpr const char* TIMEOUT_TIME = "TIMEOUT_TIME";
    inline constexpr const char* BG_COLOR = "BG_COLOR";
    inline constexpr const char* BG_IMAGE = "BG_IMAGE";
    inline constexpr const char* BG_IMAGE_DATA = "BG_IMAGE_DATA";
    inline constexpr const char* SYS = "SYS";
    inline constexpr const char* BUS_ID = "BUS_ID";
    inline constexpr const char* RESOURCE = "RESOURCE";

    // Element names of the page kinds (EXPANABLE_PANEL is spelled so in every file).
    inline constexpr const char* PC_PANEL = "PC_PANEL";
    inline constexpr const char* MINI_PANEL = "MINI_PANEL";
    inline constexpr const char* TOUCH_PANEL = "TOUCH_PANEL";
    inline constexpr const char* WEB_PANEL = "WEB_PANEL";
    inline constexpr const char* CAN_PANEL = "CAN_PANEL";
    inline constexpr const char* LUA_PANEL = "LUA_PANEL";
    inline constexpr const char* BRASTEL_PANEL = "BRASTEL_PANEL";
    inline constexpr const char* EXPANABLE_PANEL = "EXPANABLE_PANEL";
    inline constexpr const char* PEMBRA_PANEL = "PEMBRA_PANEL";

    // Element names of the containers that group pages under a device.
    inline constexpr const char* WEB_SERVER = "WEB_SERVER";
    inline constexpr const char* CAN_CONTROLLER = "CAN_CONTROLLER";

    // The pages of a Lua driver, beside its DRIVER_DEF in a driver file.
    inline constexpr const char* LUA_INTERFACE_DEF = "LUA_INTERFACE_DEF";

    // --- web control pages, in the application data folder ---
    inline constexpr const char* kWebFolderName = "web";
    inline constexpr const char* kWebScriptFolderName = "javascript";
    inline constexpr const char* kWebObjectListPrefix = "KObjectList_";
}
