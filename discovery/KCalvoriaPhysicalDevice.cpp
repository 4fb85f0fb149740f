#include "discovery/KCalvoriaPhysicalDevice.h"

namespace
{
    constexpr int kCalvoriaPhysicalDeviceWidth = 250;
    constexpr int kCalvoriaPhysicalDeviceHeight = 120;
}

KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice (KDeviceProxy* deviceProxy) : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kCalvoriaPhysicalDeviceWidth, kCalvoriaPhysicalDeviceHeight);
}
