#include "proxies/KPembraDeviceProxyManager.h"

#include "foundation/KLogger.h"
#include "net/KNetworkSettings.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    juce::CriticalSection& pembraManagerInstanceLock()
    {
        static juce::CriticalSection instanceLock;
        return instanceLock;
    }

    std::unique_ptr<KPembraDeviceProxyManager>& pembraManagerInstance()
    {
        static std::unique_ptr<KPembraDeviceProxyManager> instance;
        return instance;
    }

    juce::String pembraManagerQuotedPair (juce::uint64 deviceID, const juce::String& name)
    {
        return "\"" + juce::String ((juce::int64) deviceID) + "\" device Name \"" + name + "\"";
    }
}

KPembraDeviceProxyManager::KPembraDeviceProxyManager() = default;

KPembraDeviceProxyManager::~KPembraDeviceProxyManager()
{
    std::vector<std::unique_ptr<KDeviceProxy>> proxies;
    {
        const juce::ScopedLock sl (lock);
        proxiesByName.clear();
        proxiesByID.clear();
        proxies.swap (ownedProxies);
    }

    // Outside the lock, which a running command may need. A proxy whose command outlasts the
    // wait is left to it rather than deleted under it.
    const auto waitMs = KNetworkSettings().proxyPoolStopWaitMs;
    for (auto& proxy : proxies)
    {
        if (! proxy->KwaitForCommandsToEnd (waitMs))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceProxyManager::~KPembraDeviceProxyManager: A command still runs on device "
                                                      + juce::String (proxy->KgetDeviceID64()) + ", its proxy is left to it");
            proxy.release();
        }
    }
}

KPembraDeviceProxyManager* KPembraDeviceProxyManager::KgetInstance()
{
    const juce::ScopedLock sl (pembraManagerInstanceLock());
    auto& instance = pembraManagerInstance();
    if (instance == nullptr)
        instance.reset (new KPembraDeviceProxyManager());
    return instance.get();
}

void KPembraDeviceProxyManager::KdeleteInstance()
{
    std::unique_ptr<KPembraDeviceProxyManager> deleted;
    {
        const juce::ScopedLock sl (pembraManagerInstanceLock());
        deleted = std::move (pembraManagerInstance());
    }
}

KDeviceProxy* KPembraDeviceProxyManager::kgetDeviceProxy (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    const auto found = proxiesByID.find (deviceID);
    return found != proxiesByID.end() ? found->second : nullptr;
}

KDeviceID* KPembraDeviceProxyManager::KgetDeviceID (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    auto* proxy = kgetDeviceProxy (deviceID);
    return proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
}

void KPembraDeviceProxyManager::kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name,
                                                 std::unique_ptr<KDeviceProxy> proxy, bool& added)
{
    added = false;
    if (proxy == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    auto* filed = proxy.get();
    ownedProxies.push_back (std::move (proxy));

    if ((juce::int64) deviceID >= 0)
    {
        const auto [slot, isNew] = proxiesByID.insert ({ deviceID, filed });
        if (isNew)
        {
            added = true;
        }
        else
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device ID "
                                                      + pembraManagerQuotedPair (deviceID, name));
            slot->second = filed;
        }
    }

    if (name.isNotEmpty())
    {
        const auto [slot, isNew] = proxiesByName.insert ({ name.hashCode(), filed });
        if (! isNew)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device Name for ID "
                                                      + pembraManagerQuotedPair (deviceID, name));
            slot->second = filed;
        }
    }
}
