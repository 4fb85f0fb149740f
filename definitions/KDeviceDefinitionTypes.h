#pragma once

#include <juce_core/juce_core.h>

/** Firmware file type of a device definition (FWTYPE). */
enum KFirmwareType : int
{
    K_FIRMWARE_UNKNOWN = 0,
    K_FIRMWARE_CALVORIA_IMG,  // "Calvoria_img"
    K_FIRMWARE_CALVORIA_ZIP,  // "Calvoria_zip"
    K_FIRMWARE_ANDROID_ZIP,   // "Android_zip"
    K_FIRMWARE_PEMBRA_ZFW     // "Pembra_zfw"
};

/** How a Calvoria device definition's device is compiled (COMPILE_TYPE). */
enum KCompileType : int
{
    K_COMPILE_NONE = 0,
    K_COMPILE_CALVORIA_DSP,            // "CALVORIA_DSP"
    K_COMPILE_CALVORIA_TOUCH,          // "CALVORIA_TOUCH"
    K_COMPILE_CALVORIA_MINI,           // "CALVORIA_MINI"
    K_COMPILE_CALVORIA_PC,             // "CALVORIA_PC"
    K_COMPILE_CALVORIA_SITE_MANAGER,   // "CALVORIA_SITE_MANAGER"
    K_COMPILE_PEMBRA_CONTROL,          // "PEMBRA_CONTROL"
    K_COMPILE_PEMBRA_DSP               // "PEMBRA_DSP"
};

namespace KDefinitionXml
{
    /** The firmware type of an FWTYPE text, compared exactly; 0 for any other text. */
    int KparseFirmwareType (const juce::String& text);

    /** The compile type of a COMPILE_TYPE text, compared exactly; 0 for any other text. */
    int KparseCompileType (const juce::String& text);
}
