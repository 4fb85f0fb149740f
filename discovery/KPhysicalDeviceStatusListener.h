#pragma once

#include <juce_core/juce_core.h>

class KPhysicalDevice;

/** What a discovered device tells the objects that watch it: project devices mapped to it,
    setup screens and tiles. Every operation has an empty body, so a listener overrides only
    what it needs. The device calls them on the message thread, except KdeviceDestroyed,
    which runs on the thread that destroys the device (which then holds the message manager's
    lock). A listener may remove itself from inside any call. */
class KPhysicalDeviceStatusListener
{
public:
    virtual ~KPhysicalDeviceStatusListener() = default;

    virtual void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) {}
    virtual void KdeviceStateChanged (KPhysicalDevice* device, juce::int32 state) {}
    virtual void KdeviceValueChanged (juce::int32 first, juce::int32 second) {}
    virtual void KdeviceDanteProxyChanged (KPhysicalDevice* device) {}
    virtual void KdeviceStatusValueChanged (KPhysicalDevice* device) {}
    virtual void KdeviceFlagsChanged (KPhysicalDevice* device) {}
    virtual void KdeviceOperationProgress (KPhysicalDevice* device) {}
    virtual void KdeviceModeChanged (KPhysicalDevice* device, bool first, bool second) {}

    /** The device is being destroyed: only its KPhysicalDevice part is still alive, and a
        listener that keeps a pointer to it must forget it here. */
    virtual void KdeviceDestroyed (KPhysicalDevice* device) {}
};
