#include "discovery/KCalvoriaPhysicalDevice.h"

#include "discovery/KDeviceID.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kCalvoriaPhysicalDeviceWidth = 250;
    constexpr int kCalvoriaPhysicalDeviceHeight = 120;

    constexpr juce::uint32 kCalvoriaFirmwareMismatchFlag = 0x8;
    constexpr juce::uint32 kCalvoriaSecondFlagStateFlag = 0x4;
}

KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice (KDeviceProxy* deviceProxy) : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kCalvoriaPhysicalDeviceWidth, kCalvoriaPhysicalDeviceHeight);
}

int KCalvoriaPhysicalDevice::KgetDeviceFlagState() const
{
    if (KgetProxy() == nullptr)
        return 0;

    auto* record = KgetDeviceIDRecord();
    const auto flags = record != nullptr ? record->KgetStatusFlags() : 0u;

    if ((flags & kCalvoriaFirmwareMismatchFlag) != 0)
        return 0;

    return (flags & kCalvoriaSecondFlagStateFlag) != 0 ? 1 : 2;
}
