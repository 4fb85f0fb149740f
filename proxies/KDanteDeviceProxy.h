#pragma once

#include "proxies/KDeviceProxy.h"

/** The proxy of a device's Dante interface. A discovered device that carries one, or that is
    a Dante device, counts as Dante-capable. The Dante status, channels and settings come with
    the Dante proxy manager. */
class KDanteDeviceProxy : public KDeviceProxy
{
public:
    using KDeviceProxy::KDeviceProxy;

    /** A byte the Dante setup screens hand on (0 after a network setup). */
    void KsetProxyFlag (juce::uint8 flag) noexcept { proxyFlag = flag; }
    juce::uint8 KgetProxyFlag() const noexcept { return proxyFlag; }

private:
    juce::uint8 proxyFlag = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceProxy)
};
