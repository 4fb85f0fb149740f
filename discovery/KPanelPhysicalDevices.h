#pragma once

#include "discovery/KCalvoriaPhysicalDevice.h"

// The discovered control units of the first family that take a panel configuration (remote
// command 19): the project devices tell them apart by class. Their proxies are those of
// proxies/KPanelDeviceProxies.h.

/** A discovered wall controller. */
class KBrastelPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBrastelPhysicalDevice)
};

/** A discovered wall-panel I/O panel: a wall controller to the project devices. */
class KJovFennaPhysicalDevice : public KBrastelPhysicalDevice
{
public:
    using KBrastelPhysicalDevice::KBrastelPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KJovFennaPhysicalDevice)
};

/** A discovered control processor. */
class KPembraControlPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlPhysicalDevice)
};

/** A discovered Tapview touch panel. */
class KTapviewPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTapviewPhysicalDevice)
};
