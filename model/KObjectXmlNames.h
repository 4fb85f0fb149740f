#pragma once

// Element and attribute names of the object model, shared by writers and readers.
namespace KObjectXml
{
    inline constexpr const char* DEF_ID = "DEF_ID";
    inline constexpr const char* COMP_ID = "COMP_ID";
    inline constexpr const char* DISPLAY_ORDER = "DISPLAY_ORDER";
    inline constexpr const char* TRUE_TEXT = "TRUE";

    // Component
    inline constexpr const char* NON_EDITABLE = "NON_EDITABLE";
    inline constexpr const char* O_MODEL = "O_MODEL";
    inline constexpr const char* O_MANUFACTURER = "O_MANUFACTURER";

    // Sizable and named components
    inline constexpr const char* X = "X";
    inline constexpr const char* Y = "Y";
    inline constexpr const char* WIDTH = "WIDTH";
    inline constexpr const char* HEIGHT = "HEIGHT";
    inline constexpr const char* COMP_COLOR = "COMP_COLOR";
    inline constexpr const char* BORDER_COLOR = "BORDER_COLOR";
    inline constexpr const char* TEXT_COLOR = "TEXT_COLOR";
    inline constexpr const char* F_SIZE = "F_SIZE";
    inline constexpr const char* NAME = "NAME";

    // Expandable components
    inline constexpr const char* DYN_MAX_OFFSET = "DYN_MAX_OFFSET";
    inline constexpr const char* DYN_INPUT_MAX = "DYN_INPUT_MAX";
    inline constexpr const char* DYN_OUTPUT_MAX = "DYN_OUTPUT_MAX";
    inline constexpr const char* DYN_FREQ_MAX = "DYN_FREQ_MAX";
    inline constexpr const char* DYN_INPUT_LABEL = "DYN_INPUT_LABEL";
    inline constexpr const char* DYN_OUTPUT_LABEL = "DYN_OUTPUT_LABEL";
    inline constexpr const char* HAS_DYN_NAME = "HAS_DYN_NAME";
    inline constexpr const char* PER_INPUT = "PER_INPUT";
    inline constexpr const char* PER_OUTPUT = "PER_OUTPUT";
    inline constexpr const char* PER_FREQUENCY = "PER_FREQUENCY";
    inline constexpr const char* PER_CARD = "PER_CARD";
    inline constexpr const char* CHANNEL_DIRECTION = "CHANNEL_DIRECTION";
    inline constexpr const char* VERTICAL_TEXT = "Vertical";
    inline constexpr const char* HORIZONTAL_TEXT = "Horizontal";
    inline constexpr const char* MULTI_X_OFFSET = "MULTI_X_OFFSET";
    inline constexpr const char* MULTI_Y_OFFSET = "MULTI_Y_OFFSET";
    inline constexpr const char* DYN_NAME_PREFIX = "DYN_NAME_";

    // Editing attributes
    inline constexpr const char* EDIT_ATTR = "EDIT_ATTR";
    inline constexpr const char* SCALE = "SCALE";

    // Containers
    inline constexpr const char* CONTAINER_WIDTH = "CONTAINER_WIDTH";
    inline constexpr const char* CONTAINER_HEIGHT = "CONTAINER_HEIGHT";
    inline constexpr const char* DEF_NAME = "DEF_NAME";
    inline constexpr const char* DOC_TITLE = "DOC_TITLE";
    inline constexpr const char* DOC_NUMBER = "DOC_NUMBER";
    inline constexpr const char* DOC_DATE = "DOC_DATE";
}
