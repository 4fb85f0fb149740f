#pragma once

// Element and attribute names of the DSP schematic modules, their editing attributes and
// their 3rd-party control lists, shared by writers and readers. Spelt as the project files
// have them (GARPH_MIN included).
namespace KDSPModuleXml
{
    inline constexpr const char* COMPONENT = "COMPONENT";

    // DSP modules
    inline constexpr const char* NUM_FRQ = "NUM_FRQ";
    inline constexpr const char* INVALID = "INVALID";
    inline constexpr const char* CORE = "CORE";
    inline constexpr const char* MIPS = "MIPS";
    inline constexpr const char* MEMORY = "Memory";

    // Editing attributes of a DSP module
    inline constexpr const char* GRAPH_MAX = "GRAPH_MAX";
    inline constexpr const char* GRAPH_MIN = "GARPH_MIN";
    inline constexpr const char* GRAPH_SHOW_MAG = "GRAPH_SHOW_MAG";
    inline constexpr const char* GRAPH_SHOW_PHASE = "GRAPH_SHOW_PHASE";

    // 3rd-party control lists
    inline constexpr const char* DSP_3RDPARTY_LIST = "DSP_3RDPARTY_LIST";
    inline constexpr const char* DSP_3RD_PARTY = "DSP_3RD_PARTY";
    inline constexpr const char* MAX_CONFIG = "MAX_CONFIG";
    inline constexpr const char* N = "N";

    // Physical IO card modules
    inline constexpr const char* SLOT = "Slot";
    inline constexpr const char* POINTS_PER_CARD = "PointsPerCard";
    inline constexpr const char* NAME_OVERRIDE = "NameOverride";
    inline constexpr const char* TYPE_ORDER = "TypeOrder";

    // AW modules
    inline constexpr const char* NUM_CH = "NUM_CH";
}
