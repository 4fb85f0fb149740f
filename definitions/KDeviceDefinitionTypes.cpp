/*
 * Turns definition texts into the header's enum values by their position in a list, so each list
 * must keep the order of its enum, leaving out the zero entry.
 */
#include "definitions/KDeviceDefinitionTypes.h"

namespace
{
    // Position i + 1 in the table is the value of the text at i.
    int indexOf (const juce::String& text, std::initializer_list<const char*> names)
    {
        int value = 1;
        for (const auto* name : names)
        {
            if (text == name)
                return value;
            ++value;
        }
        return 0;
    }
}

namespace KDefinitionXml
{
    int KparseFirmwareType (const juce::String& text)
    {
        // "Android_zip" stands third and so gives 3, which is K_FIRMWARE_ANDROID_ZIP.
        return indexOf (text, { "Calvoria_img", "Calvoria_zip", "Android_zip", "Pembra_zfw" });
    }

    int KparseCompileType (const juce::String& text)
    {
        return indexOf (text, { "CALVORIA_DSP", "CALVORIA_TOUCH", "CALVORIA_MINI", "CALVORIA_PC", "CALVORIA_SITE_MANAGER",
                                "PEMBRA_CONTROL", "PEMBRA_DSP" });
    }
}
