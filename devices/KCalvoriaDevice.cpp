#include "devices/KCalvoriaDevice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KDeviceTables.h"

namespace
{
    constexpr int kCalvoriaDeviceWidth = 250;
    constexpr int kCalvoriaDeviceHeight = 120;
}

KCalvoriaDevice::KCalvoriaDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (kCalvoriaDeviceWidth, kCalvoriaDeviceHeight);
}

KCalvoriaDevice::~KCalvoriaDevice() = default;

const juce::String& KCalvoriaDevice::KgetManufacturer()
{
    auto* definition = KgetPembraDefinition();
    return definition != nullptr ? definition->KgetManufacturer() : KDeviceTables::KgetMakerName();
}
