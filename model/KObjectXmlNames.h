/*
 * Holds the strings that name elements and attributes in the object model's XML as compile-time
 * constants, so that code on both sides of the format can use one spelling. Some constants are
 * whole names, while those ending in PREFIX or SUFFIX are fragments to be joined with an index or
 * type at run time. The namespace is flat and its groups are only headings, so a constant's
 * identifier must be unique across all of them. Changing a string changes the file format: files
 * written with the old spelling would no longer match.
 */
#pragma once

// Element and attribute names of the object model, shared by writers and readers.
namespace KObjectXml
{
    // Carries the object ID by which KObjectIDTable finds a class, so name and number are both
    // fixed by existing files.
    inline constexpr const char* DEF_ID = "DEF_ID";
    inline constexpr const char* COMP_ID = "COMP_ID";
    inline constexpr const char* DISPLAY_ORDER = "DISPLAY_ORDER";
    // These constants are plain char pointers: == between two of them compares addresses, so
    // compare through a string class to compare text.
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
    // Unlike the upper-case strings around them, this text and the next are in mixed case. An
    // exact comparison depends on that, so "VERTICAL" would not match.
    inline constexpr const char* VERTICAL_TEXT = "Vertical";
    inline constexpr const char* HORIZONTAL_TEXT = "Horizontal";
    inline constexpr const char* MULTI_X_OFFSET = "MULTI_X_OFFSET";
    inline constexpr const char* MULTI_Y_OFFSET = "MULTI_Y_OFFSET";
    // Not a complete name: the rest follows the final underscore directly. HAS_DYN_NAME does not
    // begin with this prefix, so a starts-with test does not pick it up.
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

    // IO points
    inline constexpr const char* LBL = "LBL";
    inline constexpr const char* BLBL = "BLBL";
    inline constexpr const char* GT = "GT";
    inline constexpr const char* GI = "GI";
    inline constexpr const char* PT = "PT";
    inline constexpr const char* IO = "IO";
    inline constexpr const char* NU = "NU";
    inline constexpr const char* OLD_LINK_ELEMENT = "LNK";

    // Links (the bend points are "P0X", "P0Y" ... "P5X", "P5Y")
    inline constexpr const char* B = "B";
    inline constexpr const char* SRCID = "SRCID";
    inline constexpr const char* DSTID = "DSTID";
    // SRCID and DSTID are the beginnings of SRCIDX and DSTIDX, so these four must be matched as
    // whole names, not by their start.
    inline constexpr const char* SRCIDX = "SRCIDX";
    inline constexpr const char* DSTIDX = "DSTIDX";
    // The bend-point names have no constants here: indexes 0 to 5, each with X and Y, make twelve
    // names, such as "P3Y".
    inline constexpr const char* SX = "SX";
    inline constexpr const char* SY = "SY";
    inline constexpr const char* EX = "EX";
    inline constexpr const char* EY = "EY";
    inline constexpr const char* T = "T";
    inline constexpr const char* TAG = "TAG";
    inline constexpr const char* TAG_N = "TAG_N";

    // Connectivity components
    inline constexpr const char* NUM_IN_IO = "NUM_IN_IO";
    inline constexpr const char* NUM_OUT_IO = "NUM_OUT_IO";
    inline constexpr const char* CH_OFFSET_DONE = "CH_OFFSET_DONE";
    inline constexpr const char* IN_OFFSET = "IN_OFFSET";
    inline constexpr const char* OUT_OFFSET = "OUT_OFFSET";
    // The identifier differs from its string for this and the next constant. Renaming them to IN
    // and OUT would clash with the empty macros of those names in the Windows headers.
    inline constexpr const char* OLD_INPUT_ELEMENT = "IN";
    inline constexpr const char* OLD_OUTPUT_ELEMENT = "OUT";

    // Module connectivity components (the user counts are "U_IN_<type>" and "U_OUT_<type>")
    inline constexpr const char* NUM_IN = "NUM_IN";
    // NUM_OUT also begins NUM_OUT_IO and NUM_OUT_GROUP, as NUM_IN does their input counterparts,
    // so look these up by exact name.
    inline constexpr const char* NUM_OUT = "NUM_OUT";
    inline constexpr const char* U_IN_PREFIX = "U_IN_";
    inline constexpr const char* U_OUT_PREFIX = "U_OUT_";

    // System view: components, network audio ports and cables
    inline constexpr const char* COMPONENT_ELEMENT = "COMPONENT";
    inline constexpr const char* DANTE_IDX = "DANTE_IDX";
    inline constexpr const char* CABLE = "CABLE";
    inline constexpr const char* CABLE_TYPE = "CABLE_TYPE";
    inline constexpr const char* CABLE_LENGTH = "CABLE_LENGTH";
    inline constexpr const char* CABLE_DESC = "CABLE_DESC";
    inline constexpr const char* CABLE_COLOR = "CABLE_COLOR";

    // IO cards and card-based devices. A card's counts are "TYPE_<i>_IN", "_INOUT<i>_INOUT" and
    // "TYPE_<i>_OUT" (i the card point-type index); slot n's card is "CARD_NAME_<n>".
    inline constexpr const char* DEVICE_IO_CARD = "DEVICE_IO_CARD";
    // The index stands between prefix and suffix: for index 2 the input and output counts are
    // "TYPE_2_IN" and "TYPE_2_OUT".
    inline constexpr const char* CARD_COUNT_PREFIX = "TYPE_";
    // The in/out count takes this prefix instead of "TYPE_", so index 2 gives "_INOUT2_INOUT". The
    // leading underscore is a valid start for an XML name.
    inline constexpr const char* CARD_INOUT_COUNT_PREFIX = "_INOUT";
    // A search for "_IN" anywhere in a name also hits "_INOUT"; only a test of the name's end
    // tells the two apart.
    inline constexpr const char* CARD_INPUT_COUNT_SUFFIX = "_IN";
    inline constexpr const char* CARD_INOUT_COUNT_SUFFIX = "_INOUT";
    inline constexpr const char* CARD_OUTPUT_COUNT_SUFFIX = "_OUT";
    // The slot number is appended as it is, so slot 3 reads "CARD_NAME_3". One element cannot
    // repeat an attribute name, so the number is what keeps the slots apart.
    inline constexpr const char* CARD_NAME_PREFIX = "CARD_NAME_";
    inline constexpr const char* DANTE_OPTION_NAME = "DANTE_OPTION_NAME";
    inline constexpr const char* DANTE_NUM_PTS = "DANTE_NUM_PTS";
    inline constexpr const char* NET_LOGIC_NUM_PTS = "NET_LOGIC_NUM_PTS";
    inline constexpr const char* NET_CONTROL_NUM_PTS = "NET_CONTROL_NUM_PTS";

    // Compilable modules and their presets
    inline constexpr const char* DSP_TYPE = "DSP_TYPE";
    inline constexpr const char* PRESET = "PRESET";
    inline constexpr const char* ID = "ID";
    inline constexpr const char* DSP_V = "DSP_V";
    inline constexpr const char* VT = "VT";
    inline constexpr const char* V = "V";

    // Current-value documents
    inline constexpr const char* DSP_PARAMETER = "DSP_PARAMETER";
    inline constexpr const char* DSP_DEF_NAME = "DSP_DEF_NAME";
    inline constexpr const char* NUM_IN_GROUP = "NUM_IN_GROUP";
    inline constexpr const char* NUM_OUT_GROUP = "NUM_OUT_GROUP";
    inline constexpr const char* NUM_AUX = "NUM_AUX";
}
