#include "ui/editors/KPaletteCategories.h"

#include "foundation/KLocalizedText.h"

const KPaletteCategory gPaletteCategories[kNumPaletteCategories] = {
    // The maker's own product families; its processors stand under the maker's name.
    { "PEMBRA", 583, 10 }, // "Kelvan"
    { "CALVORIA", 1008, 100 }, // "Calvoria"
    { "ZEL", 1009, 101 }, // "Zel"
    { "CALPANEL", 1010, 102 }, // "Calvoria Panels"
    { "GALLENTA", 1011, 103 }, // "Gallenta"
    { "TAPVIEW", 1012, 104 }, // "Tapview"
    { "MINI_PANEL", 1013, 105 }, // "Mini Panels"
    { "JOV", 1014, 106 }, // "JOV I/O"
    { "PROCESSOR", 575, 107 }, // "Processors"
    { "AUDIO_PROCESSOR", 724, 108 }, // "Audio Processors"
    { "VIDEO_PROCESSOR", 725, 109 }, // "Video Processors"
    { "DANTE_INTERFACE", 576, 110 }, // "Dante Interface Devices"
    { "NETWORK_ENDPOINT", 982, 111 }, // "Network Endpoints"
    { "MIXING_DEVICE", 64, 112 }, // "Mixers"
    { "AMPLIFIER", 577, 113 }, // "Amplifiers"
    { "MIC", 578, 114 }, // "Microphones"
    { "SPEAKER", 579, 115 }, // "Speakers"
    { "MEDIA_CENTER", 582, 116 }, // "Media Center"
    { "CONTROL", 50, 117 }, // "Control Devices"
    { "USER_INTERFACE", 981, 118 }, // "User Interfaces"
    { "NETWORK", 580, 119 }, // "Network Equipment"
    { "CONFERENCING", 872, 120 }, // "Conferencing Equipment"
    { "SPECIAL_PURPOSE", 581, 121 }, // "Special Purpose Devices"
    { "LEGACY", 983, 201 }, // "Legacy Devices"
    { "SIGNALS", 63, 202 }, // "Signals"
    { "AUDIO_METERS", 65, 203 }, // "Meters"
    { "DELAYS", 62, 204 }, // "Delays"
    { "EQUALIZERS", 66, 205 }, // "Equalizers"
    { "FILTERS", 67, 206 }, // "Filters"
    { "MIXERS", 64, 207 }, // "Mixers"
    { "DYNAMICS", 68, 208 }, // "Dynamics"
    { "GENERATORS", 69, 209 }, // "Generators"
    { "CONFERENCING", 960, 210 }, // "Conferencing"
    { "LOGICS", 70, 211 }, // "Logic"
    { "CONTROLS", 73, 300 }, // "Control"
    { "SLIDERS", 74, 301 }, // "Sliders"
    { "TOGGLES", 75, 302 }, // "Toggles"
    { "METERS", 76, 303 }, // "Meters"
    { "DIALS", 77, 304 }, // "Dials"
    { "3RD_PARTY_CONTROL", 426, 400 }, // "3rd Party Device Control Elements"
    { "CTL_NETWORKIO", 103, 401 }, // "Network IO"
    { "CTL_LOGICS", 789, 402 }, // "Logic Processing Modules"
    { "CTL_PERCENTS", 790, 403 }, // "Percentage Value Processing Modules"
    { "CTL_NUMERICS", 791, 404 }, // "Numeric Value Processing Modules"
    { "CTL_BINARYS", 792, 405 }, // "Byte Stream Processing Modules"
    { "CTL_CONVERTORS", 793, 406 }, // "Value Conversion Modules"
    { "CTL_FEEDBACK", 795, 407 }, // "Data Feedback Modules"
    { "CTL_UI", 794, 408 }, // "User Interface Modules"
    { "CTL_SCRIPT", 874, 1000 }, // "Lua Script"
    { "USER_DEFINED", 173, 1001 }, // "User Defined Devices"
    { "DRAWING_ELEMENTS", 207, 1002 }, // "Drawing Elements"
    { "IMAGE_ELEMENTS", 871, 1003 }, // "Image Elements"
    { "OTHERS", 72, 1004 }, // "Others"
    { "HIDDEN", 60, 0 }, // "Unknown"
};

void KlookUpPaletteCategories (const juce::String& first, const juce::String& second,
                               KPaletteCategoryLookup& firstResult, KPaletteCategoryLookup& secondResult)
{
    bool firstFound = false;
    bool secondFound = false;
    for (const auto& row : gPaletteCategories)
    {
        if (first == row.key)
        {
            firstResult = { KUtility::KgetLocalizedText (row.textRow), row.order };
            firstFound = true;
        }
        if (second == row.key)
        {
            secondResult = { KUtility::KgetLocalizedText (row.textRow), row.order };
            secondFound = true;
        }
        if (firstFound && secondFound)
            return;
    }
    if (! firstFound)
        firstResult = { first, kUnknownCategoryOrder };
    if (! secondFound)
        secondResult = { second, kUnknownCategoryOrder };
}
