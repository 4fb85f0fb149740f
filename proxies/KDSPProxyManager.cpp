#include "proxies/KDSPProxyManager.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPProxy.h"

namespace
{
    constexpr int kDSPProxyManagerKelvanProxyObjectID = 310001;
    constexpr int kDSPProxyManager3rdPartyProxyObjectID = 310002;
    constexpr int kDSPProxyManagerGenericProxyObjectID = 310003;
    constexpr int kDSPProxyManagerGallentaProxyObjectID = 310004;

    juce::CriticalSection& dspProxyManagerInstanceLock()
    {
        static juce::CriticalSection instanceLock;
        return instanceLock;
    }

    std::unique_ptr<KDSPProxyManager>& dspProxyManagerInstance()
    {
        static std::unique_ptr<KDSPProxyManager> instance;
        return instance;
    }
}

KDSPProxyManager::KDSPProxyManager() = default;

KDSPProxyManager::~KDSPProxyManager()
{
    const juce::ScopedLock sl (lock);
    // A processor may still write or read on a proxy: let its command end first.
    for (auto& device : proxyMap)
        for (auto& entry : device.second)
            if (entry.second != nullptr)
                entry.second->KwaitForCommandsToEnd (10000);
    proxyMap.clear();
}

KDSPProxyManager* KDSPProxyManager::KgetInstance()
{
    const juce::ScopedLock sl (dspProxyManagerInstanceLock());
    auto& instance = dspProxyManagerInstance();
    if (instance == nullptr)
        instance.reset (new KDSPProxyManager());
    return instance.get();
}

void KDSPProxyManager::KdeleteInstance()
{
    std::unique_ptr<KDSPProxyManager> deleted;
    {
        const juce::ScopedLock sl (dspProxyManagerInstanceLock());
        deleted = std::move (dspProxyManagerInstance());
    }
}

int KDSPProxyManager::kgetProxyObjectID (const KDSPParameterID& identifier)
{
    if (dynamic_cast<const KDSPKelvanParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerKelvanProxyObjectID;
    if (dynamic_cast<const KDSPGallentaParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerGallentaProxyObjectID;
    if (dynamic_cast<const KDSP3rdPartyParameterID*> (&identifier) != nullptr)
        return kDSPProxyManager3rdPartyProxyObjectID;
    if (dynamic_cast<const KDSPGenericParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerGenericProxyObjectID;
    return 0;
}

KDSPProxy* KDSPProxyManager::KgetDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    const auto key = identifier->KgetParameterKey();
    {
        const juce::ScopedLock sl (lock);
        auto& parameters = proxyMap[deviceID];
        const auto found = parameters.find (key);
        if (found != parameters.end())
            return found->second.get();
    }

    const int objectID = kgetProxyObjectID (*identifier);
    if (objectID == 0)
        return nullptr;

    // Made outside the lock: the factory may log, and building must not hold up the
    // network threads that report values to other proxies.
    std::unique_ptr<KBaseObject> built (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
    std::unique_ptr<KDSPProxy> proxy (dynamic_cast<KDSPProxy*> (built.get()));
    if (proxy == nullptr)
        return nullptr;
    built.release();

    // 3rd-party and generic devices have no device proxy to report them: their parameters
    // count as online. No device proxy reports the other kinds' devices yet, so those start
    // offline.
    if (objectID == kDSPProxyManager3rdPartyProxyObjectID || objectID == kDSPProxyManagerGenericProxyObjectID)
        proxy->KsetOnlineFlag (true);
    proxy->KinitializeDSPProxyObject (identifier);

    const juce::ScopedLock sl (lock);
    auto& slot = proxyMap[deviceID][key];
    // Two callers may have made a proxy for the same parameter at once; the first one filed
    // stays, so that nobody holds a proxy that the map does not own.
    if (slot == nullptr)
        slot = std::move (proxy);
    return slot.get();
}
