#pragma once

class KPhysicalDevice;

/** What the discovered-device manager tells its listeners (the network view and others):
    a device added (message thread), updated or removed (the calling thread, which holds the
    message manager's lock when it is a network thread). A listener registered for all three
    adds itself to both of the manager's lists. */
class KPhysicalDeviceListener
{
public:
    virtual ~KPhysicalDeviceListener() = default;

    virtual void KphysicalDeviceAdded (KPhysicalDevice* device) = 0;
    virtual void KphysicalDeviceRemoved (KPhysicalDevice* device) = 0;
    virtual void KphysicalDeviceUpdated (KPhysicalDevice* device) = 0;
};
