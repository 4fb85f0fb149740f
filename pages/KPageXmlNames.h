/*
 * Holds the attribute texts that control pages use in XML, as constants shared by the code that
 * saves and the code that loads. The texts are part of the saved project format: a constant may be
 * renamed freely, but with a changed text the attribute in existing projects is no longer found.
 * The constants are plain character pointers, so compare them through a juce::String and not with
 * each other, which would compare addresses.
 */
#pragma once

// Attribute names of the control-page controls' COMPONENT element, declared once so that the
// writer and its reader agree.

namespace KPageXml
{
    // --- parameter kind (at most one written; 3RD_PARTY is an older name, read only) ---
    inline constexpr const char* THIRD_PARTY = "THIRD_PARTY";
    // The text starts with a digit, which a C++ name cannot do, hence the different constant name.
    // Without it, projects that carry only the older spelling would lose their parameter kind.
    inline constexpr const char* OLD_THIRD_PARTY = "3RD_PARTY";
    inline constexpr const char* GENERIC = "GENERIC";
    inline constexpr const char* LUA_DRIVER = "LUA_DRIVER";
    inline constexpr const char* GALLENTA = "GALLENTA";

    // --- the control's own limits, texts and flags ---
    inline constexpr const char* SHOW_UNIT = "SHOW_UNIT";
    // The short names stand beside longer ones such as MAX_LABEL, CTL_REMAP_MAX and MAX_ASCII,
    // which are attributes of their own, so a lookup must match the whole name.
    inline constexpr const char* MAX = "MAX";
    inline constexpr const char* MIN = "MIN";
    inline constexpr const char* STEP = "STEP";
    inline constexpr const char* VALUE = "VALUE";
    inline constexpr const char* CTRL_DESC = "CTRL_DESC";
    inline constexpr const char* NON_CONTROLLABLE = "NON_CONTROLLABLE";
    inline constexpr const char* ONLINE_DISABLE = "ONLINE_DISABLE";
    inline constexpr const char* USE_AUX = "USE_AUX";
    inline constexpr const char* ALWAYS_ONLINE = "ALWAYS_ONLINE";
    inline constexpr const char* NET_DELAY = "NET_DELAY";
    inline constexpr const char* TO_ALL_DEVICES = "TO_ALL_DEVICES";
    inline constexpr const char* ALL_DEVICE_ID = "ALL_DEVICE_ID";
    inline constexpr const char* ALL_DSP_TYPE = "ALL_DSP_TYPE";
    // A value, not an attribute name. Its counterpart, TRUE_TEXT, is in KObjectXml, and a flag
    // reader that tests for that text exactly takes no other spelling.
    inline constexpr const char* FALSE_TEXT = "FALSE";

    // --- the button's own ---
    inline constexpr const char* BUTTON_TEXT = "BUTTON_TEXT";
    inline constexpr const char* BUTTON_ON_TEXT = "BUTTON_ON_TEXT";
    inline constexpr const char* BUTTON_OFF_COLOR = "BUTTON_OFF_COLOR";
    inline constexpr const char* BUTTON_IMG_NAME = "BUTTON_IMG_NAME";
    // The attributes of the second picture cannot be built by one prefix rule: ON_ stands after
    // BUTTON_ here and in BUTTON_ON_IMG_DATA, but at the very front in ON_IMG_SYS.
    inline constexpr const char* BUTTON_ON_IMG_NAME = "BUTTON_ON_IMG_NAME";
    inline constexpr const char* BUTTON_IMG_DATA = "BUTTON_IMG_DATA";
    inline constexpr const char* BUTTON_ON_IMG_DATA = "BUTTON_ON_IMG_DATA";
    inline constexpr const char* IMG_SYS = "IMG_SYS";
    inline constexpr const char* ON_IMG_SYS = "ON_IMG_SYS";
    inline constexpr const char* BUTTON_TYPE = "BUTTON_TYPE";
    inline constexpr const char* REVERSE = "REVERSE";
    inline constexpr const char* BUTTON_MIN_HOLD_TIME = "BUTTON_MIN_HOLD_TIME";
    inline constexpr const char* BUTTON_REPEAT_TIME = "BUTTON_REPEAT_TIME";

    // --- the dial's own ---
    inline constexpr const char* DIAL_TYPE = "DIAL_TYPE";
    // Shared with the meter and the LED, as is MIN_LABEL, so a change made for the dial changes
    // their saved form too.
    inline constexpr const char* MAX_LABEL = "MAX_LABEL";
    inline constexpr const char* MIN_LABEL = "MIN_LABEL";
    inline constexpr const char* OPTION_LABEL = "OPTION_LABEL";
    inline constexpr const char* RADIO_LABEL = "RADIO_LABEL";
    inline constexpr const char* KNOB_COLOR = "KNOB_COLOR";
    inline constexpr const char* RAIL_COLOR = "RAIL_COLOR";
    inline constexpr const char* NO_TEXT_INPUT = "NO_TEXT_INPUT";
    inline constexpr const char* CTL_REMAP = "CTL_REMAP";
    inline constexpr const char* CTL_REMAP_MAX = "CTL_REMAP_MAX";
    inline constexpr const char* CTL_REMAP_MIN = "CTL_REMAP_MIN";
    inline constexpr const char* CTL_REMAP_DEC = "CTL_REMAP_DEC";
    inline constexpr const char* CTL_REMAP_UNIT = "CTL_REMAP_UNIT";

    // --- the meter's and the LED's own (MAX_LABEL and MIN_LABEL as the dial's) ---
    inline constexpr const char* NUM_LED = "NUM_LED";
    inline constexpr const char* METER_TYPE = "METER_TYPE";
    inline constexpr const char* LED_COLOR = "LED_COLOR";
    inline constexpr const char* LED_OFF_COLOR = "LED_OFF_COLOR";
    inline constexpr const char* THRESHOLD = "THRESHOLD";

    // --- the mini panel's controls ---
    inline constexpr const char* CONTROLLER_ID = "CONTROLLER_ID";
    inline constexpr const char* MINI_LABEL = "MINI_LABEL";
    inline constexpr const char* AS_ACTION = "AS_ACTION";
    inline constexpr const char* CONTROL_ID = "CONTROL_ID";

    // --- the wall controller's menu items ---
    inline constexpr const char* BRASTEL_LABEL = "BRASTEL_LABEL";
    inline constexpr const char* ACTION_TYPE = "ACTION_TYPE";
    inline constexpr const char* TOGGLE_ON_TEXT = "TOGGLE_ON_TEXT";
    inline constexpr const char* TOGGLE_OFF_TEXT = "TOGGLE_OFF_TEXT";
    inline constexpr const char* ADVANCE = "ADVANCE";
    inline constexpr const char* OPT_STR = "OPT_STR";
    inline constexpr const char* LABEL_IMAGE = "LABEL_IMAGE";
    // KItemImage.cpp spells IMAGE and IMAGE_DATA again in constants of its own. A change here does
    // not reach them, so keep the two in step.
    inline constexpr const char* IMAGE = "IMAGE";
    inline constexpr const char* IMAGE_DATA = "IMAGE_DATA";
    inline constexpr const char* SLIDER_TIMEOUT = "SLIDER_TIMEOUT";

    // --- text boxes and preset buttons ---
    inline constexpr const char* TEXT_VT = "TEXT_VT";
    inline constexpr const char* HEX_CONV = "HEX_CONV";
    inline constexpr const char* MAX_ASCII = "MAX_ASCII";
    inline constexpr const char* LOAD_FILE = "LOAD_FILE";
    inline constexpr const char* PRESET_NAME = "PRESET_NAME";
    inline constexpr const char* PRESET_ID = "PRESET_ID";
}
