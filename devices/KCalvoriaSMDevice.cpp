#include "devices/KCalvoriaSMDevice.h"

KCalvoriaSMDevice::KCalvoriaSMDevice (KPhysicalDevice* physicalDevice) : KCalvoriaDevice (physicalDevice) {}

KCalvoriaSMDevice::~KCalvoriaSMDevice() = default;

bool KCalvoriaSMDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, "CALVORIA_SITE_MASTER_DEVICE", a, b, c);
}
