#pragma once

#include "proxies/KDeviceProxyManagerBase.h"
#include "services/KOtherServiceListeners.h"

#include <memory>

/** Keeps the live proxy (a KVarlinkDeviceProxy) of every IP-to-serial adapter that answers
    the adapters' discovery. A proxy's state follows its online flag (1 online, 0 offline).

    Any thread: the ID map is guarded by the manager's lock. */
class KVarlinkDeviceProxyManager : public KDeviceProxyManagerBase,
                                   public KVarlinkDeviceServiceListener
{
public:
    static KVarlinkDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager with its proxies; the next KgetInstance makes a new
        one. */
    static void KdeleteInstance();

    /** An empty manager of its own (tests); the console uses KgetInstance. */
    KVarlinkDeviceProxyManager();
    ~KVarlinkDeviceProxyManager() override;

    /** Files a proxy, owned from now on, by device ID only; a device ID filed for another
        proxy is logged (level WARNING) and then maps to the new one. */
    void kaddDeviceProxy (juce::uint64 deviceID, std::unique_ptr<KDeviceProxy> proxy, bool& added);

    /** An adapter's announcement: a new adapter gets a proxy (announced as added), a known
        one takes the record over; then the online status and the state follow online. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KVarlinkDeviceID* record, bool online) override;

protected:
    std::unique_ptr<KDeviceID> kmakeIdentityRecord() const override;
    std::unique_ptr<KDeviceProxy> kmakeProxy (const KDeviceID& record) override;
    void klogDuplicateID (juce::uint64 deviceID, const juce::String& name) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceProxyManager)
};
