#pragma once

// Element and attribute names of the control-logic blocks, shared by writers and readers.
namespace KCTLXml
{
    inline constexpr const char* COMPONENT = "COMPONENT";
    inline constexpr const char* COMPILED_ID = "COMPILED_ID";
    inline constexpr const char* DYNAMIC_ID = "DYNAMIC_ID";

    // The buffer of point n is "IN_BUF_<n>" / "OUT_BUF_<n>".
    inline constexpr const char* IN_BUF_PREFIX = "IN_BUF_";
    inline constexpr const char* OUT_BUF_PREFIX = "OUT_BUF_";

    // Ranges of the IO modules.
    inline constexpr const char* UI_MAX = "UI_MAX";
    inline constexpr const char* UI_MIN = "UI_MIN";
    inline constexpr const char* UI_STEP = "UI_STEP";
    inline constexpr const char* DSP_MAX = "DSP_MAX";
    inline constexpr const char* DSP_MIN = "DSP_MIN";

    // The older name of the 3rd-party parameter element, still read.
    inline constexpr const char* OLD_THIRD_PARTY_CONTROL = "3RD_PARTY_CONTROL";
}
