#pragma once

#include "proxies/KDeviceProxyManagerBase.h"

#include <map>
#include <memory>

/** The manager of Dante device proxies kept apart from the families. No service reports to it
    and nothing files a proxy in it (a Dante device that a family's service reports lives in
    that family's manager); it answers lookups and removals like the others.

    Any thread: the maps are guarded by the manager's lock. */
class KDanteDeviceProxyManager : public KDeviceProxyManagerBase
{
public:
    static KDanteDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager; the next KgetInstance makes a new one. */
    static void KdeleteInstance();

    /** An empty manager of its own (tests); the console uses KgetInstance. */
    KDanteDeviceProxyManager();
    ~KDanteDeviceProxyManager() override;

protected:
    std::unique_ptr<KDeviceID> kmakeIdentityRecord() const override;
    void kforgetProxy (juce::uint64 deviceID, const KDeviceProxy* proxy) override;

private:
    /** Proxies by a second 64-bit key; left empty like the ID map. */
    std::map<juce::uint64, KDeviceProxy*> proxiesByKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceProxyManager)
};
