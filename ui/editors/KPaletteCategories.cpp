#include "ui/editors/KPaletteCategories.h"

const KPaletteCategory gPaletteCategories[kNumPaletteCategories] = {
    // The maker's own product families; its processors stand under the maker's name.
    { "PEMBRA", "Kelvan", 10 },
    { "CALVORIA", "Calvoria", 100 },
    { "ZEL", "Zel", 101 },
    { "CALPANEL", "Calvoria Panels", 102 },
    { "GALLENTA", "Gallenta", 103 },
    { "TAPVIEW", "Tapview", 104 },
    { "MINI_PANEL", "Mini Panels", 105 },
    { "JOV", "JOV I/O", 106 },
    { "PROCESSOR", "Processors", 107 },
    { "AUDIO_PROCESSOR", "Audio Processors", 108 },
    { "VIDEO_PROCESSOR", "Video Processors", 109 },
    { "DANTE_INTERFACE", "Dante Interface Devices", 110 },
    { "NETWORK_ENDPOINT", "Network Endpoints", 111 },
    { "MIXING_DEVICE", "Mixers", 112 },
    { "AMPLIFIER", "Amplifiers", 113 },
    { "MIC", "Microphones", 114 },
    { "SPEAKER", "Speakers", 115 },
    { "MEDIA_CENTER", "Media Center", 116 },
    { "CONTROL", "Control Devices", 117 },
    { "USER_INTERFACE", "User Interfaces", 118 },
    { "NETWORK", "Network Equipment", 119 },
    { "CONFERENCING", "Conferencing Equipment", 120 },
    { "SPECIAL_PURPOSE", "Special Purpose Devices", 121 },
    { "LEGACY", "Legacy Devices", 201 },
    { "SIGNALS", "Signals", 202 },
    { "AUDIO_METERS", "Meters", 203 },
    { "DELAYS", "Delays", 204 },
    { "EQUALIZERS", "Equalizers", 205 },
    { "FILTERS", "Filters", 206 },
    { "MIXERS", "Mixers", 207 },
    { "DYNAMICS", "Dynamics", 208 },
    { "GENERATORS", "Generators", 209 },
    { "CONFERENCING", "Conferencing", 210 },
    { "LOGICS", "Logic", 211 },
    { "CONTROLS", "Control", 300 },
    { "SLIDERS", "Sliders", 301 },
    { "TOGGLES", "Toggles", 302 },
    { "METERS", "Meters", 303 },
    { "DIALS", "Dials", 304 },
    { "3RD_PARTY_CONTROL", "3rd Party Device Control Elements", 400 },
    { "CTL_NETWORKIO", "Network IO", 401 },
    { "CTL_LOGICS", "Logic Processing Modules", 402 },
    { "CTL_PERCENTS", "Percentage Value Processing Modules", 403 },
    { "CTL_NUMERICS", "Numeric Value Processing Modules", 404 },
    { "CTL_BINARYS", "Byte Stream Processing Modules", 405 },
    { "CTL_CONVERTORS", "Value Conversion Modules", 406 },
    { "CTL_FEEDBACK", "Data Feedback Modules", 407 },
    { "CTL_UI", "User Interface Modules", 408 },
    { "CTL_SCRIPT", "Lua Script", 1000 },
    { "USER_DEFINED", "User Defined Devices", 1001 },
    { "DRAWING_ELEMENTS", "Drawing Elements", 1002 },
    { "IMAGE_ELEMENTS", "Image Elements", 1003 },
    { "OTHERS", "Others", 1004 },
    { "HIDDEN", "Unknown", 0 },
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
            firstResult = { juce::String (row.text), row.order };
            firstFound = true;
        }
        if (second == row.key)
        {
            secondResult = { juce::String (row.text), row.order };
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
