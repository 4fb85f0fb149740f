#pragma once

/** Element and attribute names that the card, IO and AW modules of a DSP schematic read and
    write, shared by writers and readers. They are part of the project and schematic files. */
namespace KCardModuleXml
{
    inline constexpr const char* COMPONENT = "COMPONENT";

    // Physical IO card modules.
    inline constexpr const char* SLOT = "Slot";
    inline constexpr const char* POINTS_PER_CARD = "PointsPerCard";
    inline constexpr const char* NAME_OVERRIDE = "NameOverride";
    inline constexpr const char* TYPE_ORDER = "TypeOrder";

    // AW modules.
    inline constexpr const char* NUM_CH = "NUM_CH";
}
