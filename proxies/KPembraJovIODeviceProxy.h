#pragma once

#include "proxies/KPembraDSPDeviceProxy.h"

/** The proxy of a wall-panel I/O unit: a processor of the Pembra family that also reports
    its USB and amplifier information. Until it reads them itself, the two commands reach the
    processor proxy, which does not know them (logged, false). */
class KPembraJovIODeviceProxy : public KPembraDSPDeviceProxy
{
public:
    /** Remote commands that read the unit's USB and amplifier information. */
    static constexpr int kUSBInfoCommand = 42;
    static constexpr int kAmpInfoCommand = 44;

    using KPembraDSPDeviceProxy::KPembraDSPDeviceProxy;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraJovIODeviceProxy)
};
