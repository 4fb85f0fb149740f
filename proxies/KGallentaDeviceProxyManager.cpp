/*
 * Connects the Gallenta service's reports to the general device proxy manager, which does the
 * filing and updating. A heartbeat is first checked against the known proxies; a discovered device
 * is turned into an identity record and goes through the same entry as full device information,
 * marked offline. A status report for a known device also brings it online.
 */
#include "proxies/KGallentaDeviceProxyManager.h"

#include "discovery/KGallentaDeviceID.h"
#include "proxies/KGallentaDeviceProxy.h"

namespace
{
    KDeviceProxyManagerBase::KFamilyTraits gallentaManagerTraits()
    {
        KDeviceProxyManagerBase::KFamilyTraits traits;
        traits.className = "KGallentaDeviceProxyManager";
        traits.removalWord = "Calvoria";
        traits.announceUpdates = true;
        traits.logUnknownModel = true;
        traits.rereadFailedDevice = false;
        return traits;
    }
}

KGallentaDeviceProxyManager::KGallentaDeviceProxyManager() : KDeviceProxyManagerBase (gallentaManagerTraits())
{
}

KGallentaDeviceProxyManager::~KGallentaDeviceProxyManager() = default;

KGallentaDeviceProxyManager* KGallentaDeviceProxyManager::KgetInstance()
{
    return KProxyManagerInstance<KGallentaDeviceProxyManager>::Kget();
}

void KGallentaDeviceProxyManager::KdeleteInstance()
{
    KProxyManagerInstance<KGallentaDeviceProxyManager>::Kdelete();
}

void KGallentaDeviceProxyManager::kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name,
                                                   std::unique_ptr<KDeviceProxy> proxy, bool& added)
{
    kfileDeviceProxy (deviceID, name, std::move (proxy), added, true);
}

std::unique_ptr<KDeviceID> KGallentaDeviceProxyManager::kmakeIdentityRecord() const
{
    return std::make_unique<KGallentaDeviceID>();
}

// A proxy of another type is passed over without a definition. The setter stores the bare address,
// so the definition has to outlive the proxy's use of it.
void KGallentaDeviceProxyManager::kgiveDefinition (KDeviceProxy& proxy, const KPembraDeviceDefinition& definition)
{
    if (auto* gallenta = dynamic_cast<KGallentaDeviceProxy*> (&proxy))
        gallenta->KsetDeviceDefinition (&definition);
}

void KGallentaDeviceProxyManager::KisNewDevice (juce::uint64 deviceID, bool& isNew)
{
    isNew = kgetDeviceProxy (deviceID) == nullptr;
}

void KGallentaDeviceProxyManager::KDeviceDiscovered (juce::uint64 deviceID, const juce::String& model, const juce::String& ipAddress,
                                                     const juce::String& gateway, const juce::String& subnetMask, bool dhcp)
{
    if (model.isEmpty())
        return;

    // The record lives on the stack and ends with this call, so a receiver has to copy what it
    // wants to keep.
    KGallentaDeviceID record;
    kfillFromHeartbeat (record, deviceID, model, ipAddress, gateway, subnetMask, dhcp);

    KDeviceInfoReceived (deviceID, &record, false);
}

void KGallentaDeviceProxyManager::KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status)
{
    // The proxy is held across both calls so that it cannot go away between them. A status report
    // shows that the device answers, so it is set online first; a device without a proxy is
    // ignored.
    if (const auto proxy = kholdDeviceProxy (deviceID))
    {
        proxy->KsetDeviceOnlineStatus (true);
        proxy->KsetDeviceStatus ((juce::uint32) status);
    }
}

void KGallentaDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KGallentaDeviceID* record, bool online)
{
    if (record != nullptr)
        kreceiveDeviceInfo (deviceID, *record, online, false);
}
