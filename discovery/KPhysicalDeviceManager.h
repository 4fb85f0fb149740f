#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>

class KPhysicalDevice;

/** The one process-wide owner of the discovered devices, kept by their 64-bit device ID.

    So far it holds and finds devices; listening to the proxy managers, its own listeners and
    the known-device file come with discovery itself.

    Any thread: the device map is guarded by the device lock. A device is destroyed under that
    lock; a caller on another thread than the message thread must hold the message manager's
    lock first (the proxy managers do), since the device's watchers live on the message thread. */
class KPhysicalDeviceManager
{
public:
    /** The process-wide manager, made on first use. */
    static KPhysicalDeviceManager* KgetInstance();

    /** Destroys the process-wide manager with every device it holds (each tells its status
        listeners); the next KgetInstance makes a new, empty one. */
    static void KdeleteInstance();

    ~KPhysicalDeviceManager();

    /** Takes the device under the ID. A taken ID: logged, the new device destroyed, false. */
    bool KaddDevice (juce::uint64 deviceID, std::unique_ptr<KPhysicalDevice> device);

    /** Removes and destroys the device of the ID; an unknown ID is logged. */
    void kremoveDevice (juce::uint64 deviceID);

    /** The device of the ID, or null. */
    KPhysicalDevice* KgetPhysicalDevice (juce::uint64 deviceID);

private:
    KPhysicalDeviceManager();

    juce::CriticalSection deviceLock;
    std::unordered_map<juce::uint64, std::unique_ptr<KPhysicalDevice>> devices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPhysicalDeviceManager)
};
