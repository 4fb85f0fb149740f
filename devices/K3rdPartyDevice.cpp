/*
 * Sets the default size once the base is built, and saves by handing its own element name to the
 * base's card writer.
 */
#include "devices/K3rdPartyDevice.h"

#include "devices/KDeviceXmlNames.h"

K3rdPartyDevice::K3rdPartyDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (kDeviceLevelWidth, kDeviceLevelHeight);
}

K3rdPartyDevice::~K3rdPartyDevice() = default;

bool K3rdPartyDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KsaveCardDeviceElement (stream, KDeviceXml::THIRD_PARTY_DEVICE, a, b, c);
}
