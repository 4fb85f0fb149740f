#include "proxies/KDSPProxyManager.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPProxy.h"

namespace
{
    constexpr int kDSPProxyManagerKelvanProxyObjectID = 310001;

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

    // No device proxy reports this device yet, so the new proxy starts offline.
    proxy->KinitializeDSPProxyObject (identifier);

    const juce::ScopedLock sl (lock);
    auto& slot = proxyMap[deviceID][key];
    // Two callers may have made a proxy for the same parameter at once; the first one filed
    // stays, so that nobody holds a proxy that the map does not own.
    if (slot == nullptr)
        slot = std::move (proxy);
    return slot.get();
}
