#pragma once

// Element and attribute names of the object model, shared by writers and readers.
namespace KObjectXml
{
    inline constexpr const char* DEF_ID = "DEF_ID";
    inline constexpr const char* COMP_ID = "COMP_ID";
    inline constexpr const char* DISPLAY_ORDER = "DISPLAY_ORDER";
    inline constexpr const char* TRUE_TEXT = "TRUE";
}
