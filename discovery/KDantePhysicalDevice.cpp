#include "discovery/KDantePhysicalDevice.h"

#include "devices/KDeviceTables.h"

#include <cstring>

juce::String KDantePhysicalDevice::KgetManufacturerImageName (juce::uint32 firstWord, juce::uint32 secondWord)
{
    // The words are compared as they lie in memory, so the bytes keep their stored order.
    juce::uint8 id[KDeviceTables::kDanteManufacturerIDSize] = {};
    std::memcpy (id, &firstWord, sizeof (firstWord));
    std::memcpy (id + sizeof (firstWord), &secondWord, sizeof (secondWord));
    return KDeviceTables::KgetDanteMakerImageName (id);
}
