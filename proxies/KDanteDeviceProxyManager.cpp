/*
 * Gives the shared manager base its Dante parts: log wording, a blank identity record and the
 * clean-up of an extra proxy map.
 */
#include "proxies/KDanteDeviceProxyManager.h"

#include "discovery/KDanteDeviceID.h"

namespace
{
    KDeviceProxyManagerBase::KFamilyTraits danteManagerTraits()
    {
        KDeviceProxyManagerBase::KFamilyTraits traits;
        traits.className = "KDanteDeviceProxyManager";
        traits.removalWord = "Dante";
        return traits;
    }
}

KDanteDeviceProxyManager::KDanteDeviceProxyManager() : KDeviceProxyManagerBase (danteManagerTraits())
{
}

KDanteDeviceProxyManager::~KDanteDeviceProxyManager() = default;

KDanteDeviceProxyManager* KDanteDeviceProxyManager::KgetInstance()
{
    return KProxyManagerInstance<KDanteDeviceProxyManager>::Kget();
}

void KDanteDeviceProxyManager::KdeleteInstance()
{
    KProxyManagerInstance<KDanteDeviceProxyManager>::Kdelete();
}

// kmakeProxy copies the reported fields into this blank record before the proxy takes it over.
std::unique_ptr<KDeviceID> KDanteDeviceProxyManager::kmakeIdentityRecord() const
{
    return std::make_unique<KDanteDeviceID>();
}

// kremoveDeviceProxy calls this under the manager's lock, before it retires the proxy, so no entry
// outlives it.
void KDanteDeviceProxyManager::kforgetProxy (juce::uint64, const KDeviceProxy* proxy)
{
    // Searched by pointer, so a proxy filed under several keys loses them all.
    for (auto it = proxiesByKey.begin(); it != proxiesByKey.end();)
        it = it->second == proxy ? proxiesByKey.erase (it) : std::next (it);
}
