/*
 * Sets the card size for the whole device level in the constructor, and answers the manufacturer
 * from the definition or else from the device tables.
 */
#include "devices/KCalvoriaDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceTables.h"

KCalvoriaDevice::KCalvoriaDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (kDeviceLevelWidth, kDeviceLevelHeight);
}

KCalvoriaDevice::~KCalvoriaDevice() = default;

const juce::String& KCalvoriaDevice::KgetManufacturer()
{
    // The answer goes out by reference, so both sources must keep their string alive after this
    // call.
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetManufacturer() : KDeviceTables::KgetMakerName();
}
