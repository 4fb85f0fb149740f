#pragma once

#include "proxies/KDeviceProxyManagerBase.h"
#include "services/KOtherServiceListeners.h"

#include <memory>

/** Keeps the live proxy of every device of the third DSP platform that its service finds
    among the advertised services. It joins that service's listeners at start-up like the
    other managers, so that the platform's processors get proxies at all. Made on first use
    and kept until the process ends.

    Any thread: the maps are guarded by the manager's lock. */
class KGallentaDeviceProxyManager : public KDeviceProxyManagerBase,
                                    public KGallentaDeviceServiceListener
{
public:
    static KGallentaDeviceProxyManager* KgetInstance();

    /** Deletes the process-wide manager (tests); the next KgetInstance makes a new one. */
    static void KdeleteInstance();

    /** An empty manager of its own (tests); the console uses KgetInstance. */
    KGallentaDeviceProxyManager();
    ~KGallentaDeviceProxyManager() override;

    /** Files a proxy, owned from now on, by device ID and name (see the base). */
    void kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name, std::unique_ptr<KDeviceProxy> proxy, bool& added);

    //==============================================================================
    /** The heartbeat of a device: new when it has no proxy yet. */
    void KisNewDevice (juce::uint64 deviceID, bool& isNew) override;

    /** The addresses of a new device: an identity record is made from them (nothing for an
        empty model) and handed on as offline information. */
    void KDeviceDiscovered (juce::uint64 deviceID, const juce::String& model, const juce::String& ipAddress,
                            const juce::String& gateway, const juce::String& subnetMask, bool dhcp) override;

    void KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status) override;

    /** online: the device answered. */
    void KDeviceInfoReceived (juce::uint64 deviceID, KGallentaDeviceID* record, bool online) override;

protected:
    std::unique_ptr<KDeviceID> kmakeIdentityRecord() const override;

    /** The platform's proxy takes its definition through its own setter. */
    void kgiveDefinition (KDeviceProxy& proxy, const KPembraDeviceDefinition& definition) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDeviceProxyManager)
};
