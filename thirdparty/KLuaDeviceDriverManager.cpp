#include "thirdparty/KLuaDeviceDriverManager.h"

#include "foundation/KNetworkAddress.h"

KLuaDeviceDriverProcessor::KLuaDeviceDriverProcessor (const juce::String& address, KLuaDeviceDriverDefinition* driver,
                                                      const KDeviceGenericParameterID* registeringOwner)
    : ipAddress (address), definition (driver), owner (registeringOwner)
{
}

//==============================================================================
KLuaDeviceDriverManager::KLuaDeviceDriverManager() = default;
KLuaDeviceDriverManager::~KLuaDeviceDriverManager() = default;

KLuaDeviceDriverManager& KLuaDeviceDriverManager::KgetInstance()
{
    static KLuaDeviceDriverManager manager;
    return manager;
}

bool KLuaDeviceDriverManager::KregisterDeviceDriver (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                                                     const KDeviceGenericParameterID* owner, juce::String& message)
{
    const auto key = KUtility::KconvertIPTextToInt (ipAddress);

    const juce::ScopedLock lock (managerLock);
    if (key == 0 || processors.count (key) != 0)
    {
        message = "Device Driver already registered for IP address : " + ipAddress;
        return false;
    }

    processors[key] = std::make_unique<KLuaDeviceDriverProcessor> (ipAddress, definition, owner);
    return true;
}

KLuaDeviceDriverProcessor* KLuaDeviceDriverManager::KgetDeviceDriverProcessor (const juce::String& ipAddress) const
{
    const auto key = KUtility::KconvertIPTextToInt (ipAddress);

    const juce::ScopedLock lock (managerLock);
    const auto found = processors.find (key);
    return found != processors.end() ? found->second.get() : nullptr;
}

int KLuaDeviceDriverManager::KgetNumDeviceDrivers() const
{
    const juce::ScopedLock lock (managerLock);
    return (int) processors.size();
}

bool KLuaDeviceDriverManager::KremoveAllDeviceDrivers()
{
    const juce::ScopedLock lock (managerLock);
    processors.clear();
    return true;
}
