#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

class KDeviceID;
class KDeviceProxy;

/** Keeps the live proxy of every device of the Pembra family, found by its 64-bit device ID
    (and by the hash code of its name). The device services address a device's commands with
    the identity record that its proxy holds.

    So far proxies come only through kaddDeviceProxy; nothing announces them yet. Any thread:
    the maps are guarded by the manager's lock, which is re-entrant. */
class KPembraDeviceProxyManager
{
public:
    /** The process-wide manager, made on first use. */
    static KPembraDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager with every proxy it holds, each once the commands
        queued on it have ended; the next KgetInstance makes a new, empty one. Nothing may
        still use a proxy or record of the old manager. */
    static void KdeleteInstance();

    ~KPembraDeviceProxyManager();

    /** The identity record of the proxy with that device ID, or null; the record belongs to
        the proxy. */
    KDeviceID* KgetDeviceID (juce::uint64 deviceID);

    /** The proxy with that device ID, or null. */
    KDeviceProxy* kgetDeviceProxy (juce::uint64 deviceID);

    /** Files a new proxy, which the manager owns from now on, under the device ID (unless it
        is negative as a signed number) and under the hash code of a non-empty name. A device
        ID or name already filed for another proxy is logged (level 1) and then maps to the
        new proxy; the proxy it displaces stays owned, unreachable, until the manager is
        deleted. added tells whether the device ID was new. */
    void kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name, std::unique_ptr<KDeviceProxy> proxy, bool& added);

private:
    KPembraDeviceProxyManager();

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<KDeviceProxy>> ownedProxies;
    std::map<juce::uint64, KDeviceProxy*> proxiesByID;
    std::map<int, KDeviceProxy*> proxiesByName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceProxyManager)
};
