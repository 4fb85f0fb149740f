#pragma once

/** Element and attribute names of the definition documents and the definition user files,
    shared by every reader and writer of this folder. Tags are compared without regard to
    case, attribute names exactly. */
namespace KDefinitionXmlNames
{
    // Document envelope and structure.
    inline constexpr const char* kTagKelvan = "KELVAN";
    inline constexpr const char* kTagKelvanHeader = "KELVAN_HEADER";
    inline constexpr const char* kTagLibrary = "LIBRARY";
    inline constexpr const char* kTagDefinition = "DEFINITION";

    // Header attributes read by the user-file type check.
    inline constexpr const char* kAttributeXmlType = "XML_TYPE";
    inline constexpr const char* kAttributeXmlConsoleApp = "XML_CONSOLE_APP";

    // Common attributes of every definition.
    inline constexpr const char* kAttributeID = "ID";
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

    // The one text a flag attribute is true for.
    inline constexpr const char* kFlagTrue = "TRUE";
}
