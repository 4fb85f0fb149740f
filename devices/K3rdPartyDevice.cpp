#include "devices/K3rdPartyDevice.h"

#include "devices/KDeviceXmlNames.h"
#include "foundation/KTextConversions.h"

namespace
{
    constexpr int k3rdPartyDeviceWidth = 250;
    constexpr int k3rdPartyDeviceHeight = 120;
}

K3rdPartyDevice::K3rdPartyDevice (KPhysicalDevice* physicalDevice) : KPembraBaseDevice (physicalDevice)
{
    KsetDefaultSize (k3rdPartyDeviceWidth, k3rdPartyDeviceHeight);
}

K3rdPartyDevice::~K3rdPartyDevice() = default;

bool K3rdPartyDevice::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KDeviceXml::THIRD_PARTY_DEVICE)
        && KCardConnectivityComponent::KsaveXML (stream, a, b, c)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KDeviceXml::THIRD_PARTY_DEVICE + ">");
}
