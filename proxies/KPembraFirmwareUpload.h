#pragma once

#include "discovery/KPembraDeviceID.h"

#include <vector>

/** One image of a firmware package on its way to a device of the Pembra family: where it
    goes, its bytes (not owned) and the start of the line that reports a byte the device
    gave back differently. */
struct KPembraFirmwareImage
{
    juce::String path;
    const juce::uint8* data = nullptr;
    juce::uint32 size = 0;
    juce::String mismatchText;
};

namespace KPembraFirmwareUpload
{
    /** Writes each image to its path and reads it back, then compares every byte, image by
        image. Empty when the device holds them all; otherwise the line to log: loadErrorText
        for a refused transfer, or the image's mismatch text, the position, " value:", the
        image's byte and " device value:" with the device's (decimal numbers). Blocks the
        calling thread for the transfers; holds one read-back buffer per image. */
    juce::String KuploadAndVerify (KPembraDeviceID& record, const std::vector<KPembraFirmwareImage>& images,
                                   const juce::String& loadErrorText);
}
