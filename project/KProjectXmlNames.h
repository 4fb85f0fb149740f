#pragma once

// Element and attribute names of the project's preset, schedule, 3rd-party control and
// control-schematic elements and of the files made from them, shared by writers and readers.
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
}
