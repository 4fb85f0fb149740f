#include "devices/KCalConsoleDevice.h"

#include "definitions/KCalvoriaDeviceDefinition.h"

KCalConsoleDevice::KCalConsoleDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice) {}

KCalConsoleDevice::~KCalConsoleDevice() = default;

bool KCalConsoleDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, "CALCONSOLE_DEVICE", a, b, c);
}

bool KCalConsoleDevice::KisDSPDevice()
{
    const auto* definition = dynamic_cast<const KCalvoriaDeviceDefinition*> (KgetDefinition());
    return definition != nullptr && definition->KgetCompileType() == 1;
}
