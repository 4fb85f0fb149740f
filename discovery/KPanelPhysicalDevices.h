#pragma once

#include "discovery/KPembraPhysicalDevice.h"

// The discovered control units of the Pembra family that take a panel configuration (remote
// command 19): the project devices tell them apart by class. Their proxies are those of
// proxies/KPanelDeviceProxies.h and the control processor's.

/** A discovered wall controller. */
class KBrastelPhysicalDevice : public KPembraPhysicalDevice
{
public:
    using KPembraPhysicalDevice::KPembraPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBrastelPhysicalDevice)
};

/** A discovered wall-panel I/O panel: a wall controller to the project devices, which takes
    firmware packages. */
class KJovFennaPhysicalDevice : public KBrastelPhysicalDevice
{
public:
    using KBrastelPhysicalDevice::KBrastelPhysicalDevice;

    /** The package form, on a KJovFennaDeviceProxy. */
    bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KJovFennaPhysicalDevice)
};

/** A discovered control processor; its firmware work is the Calvoria base's. */
class KPembraControlPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;
    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlPhysicalDevice)
};

/** A discovered Tapview touch panel; it takes panel application packages (kind 3) only
    (another kind: message 327). */
class KTapviewPhysicalDevice : public KPembraPhysicalDevice
{
public:
    using KPembraPhysicalDevice::KPembraPhysicalDevice;
    int KgetViewObjectID() override;
    bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTapviewPhysicalDevice)
};
