#pragma once

#include "proxies/KDeviceProxy.h"

/** The proxy of a device's Dante interface. A discovered device that carries one, or that is
    a Dante device, counts as Dante-capable. The Dante status, channels and settings come with
    the Dante proxy manager. */
class KDanteDeviceProxy : public KDeviceProxy
{
public:
    using KDeviceProxy::KDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceProxy)
};
