#pragma once

#include "discovery/KCalvoriaPhysicalDevice.h"

/** A discovered DSP processor of the first family, the device a Pembra DSP project device is
    mapped to. Its proxy, when it has one, is a KPembraDSPDeviceProxy. So far it only tells
    its kind apart; the compiled-image loading comes with the proxy managers. Message thread. */
class KPembraDSPPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    explicit KPembraDSPPhysicalDevice (KDeviceProxy* proxy) : KCalvoriaPhysicalDevice (proxy) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPPhysicalDevice)
};
