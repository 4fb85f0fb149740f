#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class KDeviceGenericParameterID;
class KLuaDeviceDriverDefinition;

/** The Lua driver put to use for one device address. The console runs no script: the
    processor only records which driver serves the address. */
class KLuaDeviceDriverProcessor
{
public:
    KLuaDeviceDriverProcessor (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                               const KDeviceGenericParameterID* owner);

    const juce::String& KgetIPAddress() const noexcept { return ipAddress; }

    /** The driver (owned by the driver library). */
    KLuaDeviceDriverDefinition* KgetDefinition() const noexcept { return definition; }

    /** What the registering device handed over (its device data); never read here. */
    const KDeviceGenericParameterID* KgetOwner() const noexcept { return owner; }

private:
    juce::String ipAddress;
    KLuaDeviceDriverDefinition* definition;
    const KDeviceGenericParameterID* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverProcessor)
};

/** The process-wide registry of Lua driver processors, at most one per IPv4 address. Any
    thread: the map is guarded by the manager's lock. */
class KLuaDeviceDriverManager
{
public:
    /** The one manager of the process, made on first use. */
    static KLuaDeviceDriverManager& KgetInstance();

    /** Registers a processor for the driver at the address. A text that is no IPv4 address,
        the address 0.0.0.0 or an address that has a processor already: false, with the
        message replaced by "Device Driver already registered for IP address : " and the
        text. */
    bool KregisterDeviceDriver (const juce::String& ipAddress, KLuaDeviceDriverDefinition* definition,
                                const KDeviceGenericParameterID* owner, juce::String& message);

    /** The processor of the address, or null. The manager keeps it; it lives until the
        drivers are removed. */
    KLuaDeviceDriverProcessor* KgetDeviceDriverProcessor (const juce::String& ipAddress) const;

    /** How many addresses have a processor. */
    int KgetNumDeviceDrivers() const;

    /** Deletes every processor. True. */
    bool KremoveAllDeviceDrivers();

    ~KLuaDeviceDriverManager();

private:
    KLuaDeviceDriverManager();

    // Keyed by the address as a number; 0 (no address, or 0.0.0.0) is never registered.
    juce::CriticalSection managerLock;
    std::map<juce::uint32, std::unique_ptr<KLuaDeviceDriverProcessor>> processors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverManager)
};
