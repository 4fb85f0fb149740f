#include "discovery/KPhysicalDeviceManager.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"

namespace
{
    juce::CriticalSection& physicalDeviceManagerInstanceLock()
    {
        static juce::CriticalSection instanceLock;
        return instanceLock;
    }

    std::unique_ptr<KPhysicalDeviceManager>& physicalDeviceManagerInstance()
    {
        static std::unique_ptr<KPhysicalDeviceManager> instance;
        return instance;
    }
}

KPhysicalDeviceManager* KPhysicalDeviceManager::KgetInstance()
{
    const juce::ScopedLock sl (physicalDeviceManagerInstanceLock());
    auto& instance = physicalDeviceManagerInstance();
    if (instance == nullptr)
        instance.reset (new KPhysicalDeviceManager());

    return instance.get();
}

void KPhysicalDeviceManager::KdeleteInstance()
{
    std::unique_ptr<KPhysicalDeviceManager> deleted;
    {
        const juce::ScopedLock sl (physicalDeviceManagerInstanceLock());
        deleted = std::move (physicalDeviceManagerInstance());
    }
    // Destroyed outside the instance lock: the devices' watchers may ask for the instance.
}

KPhysicalDeviceManager::KPhysicalDeviceManager() = default;

KPhysicalDeviceManager::~KPhysicalDeviceManager()
{
    const juce::ScopedLock sl (deviceLock);

    // One at a time, each out of the map first, so that a watcher told of one device's
    // destruction never finds a half-destroyed device by its ID.
    while (! devices.empty())
    {
        auto device = std::move (devices.begin()->second);
        devices.erase (devices.begin());
        device.reset();
    }
}

bool KPhysicalDeviceManager::KaddDevice (juce::uint64 deviceID, std::unique_ptr<KPhysicalDevice> device)
{
    const juce::ScopedLock sl (deviceLock);

    if (device == nullptr)
        return false;

    if (devices.find (deviceID) != devices.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::KaddDevice: try to add in duplicate device");
        return false;
    }

    devices.emplace (deviceID, std::move (device));
    return true;
}

void KPhysicalDeviceManager::kremoveDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (deviceLock);

    const auto found = devices.find (deviceID);
    if (found == devices.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::kremoveDevice: cannot find device to remove");
        return;
    }

    auto device = std::move (found->second);
    devices.erase (found);
    device.reset();
}

KPhysicalDevice* KPhysicalDeviceManager::KgetPhysicalDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (deviceLock);

    const auto found = devices.find (deviceID);
    return found != devices.end() ? found->second.get() : nullptr;
}
