/*
 * Turns adapter announcements into live proxies, leaving the filing and the online tracking to the
 * base manager. An announcement enters at KDeviceInfoReceived; for a new adapter, kmakeProxy
 * copies the record and has a proxy created around the copy. The traits given to the base at
 * construction switch its optional steps off.
 */
#include "proxies/KVarlinkDeviceProxyManager.h"

#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kVarlinkProxyObjectID = 300010;

    KDeviceProxyManagerBase::KFamilyTraits varlinkManagerTraits()
    {
        // All six switches are off. fileByName must agree with kaddDeviceProxy, which passes an
        // empty name.
        KDeviceProxyManagerBase::KFamilyTraits traits;
        traits.className = "KVarlinkDeviceProxyManager";
        traits.removalWord = "Varlink";
        traits.announceUpdates = false;
        traits.logUnknownModel = false;
        traits.rereadFailedDevice = false;
        traits.replaceChangedModel = false;
        traits.fileByName = false;
        traits.clearDSPRecords = false;
        return traits;
    }
}

KVarlinkDeviceProxyManager::KVarlinkDeviceProxyManager() : KDeviceProxyManagerBase (varlinkManagerTraits())
{
}

KVarlinkDeviceProxyManager::~KVarlinkDeviceProxyManager() = default;

KVarlinkDeviceProxyManager* KVarlinkDeviceProxyManager::KgetInstance()
{
    return KProxyManagerInstance<KVarlinkDeviceProxyManager>::Kget();
}

void KVarlinkDeviceProxyManager::KdeleteInstance()
{
    KProxyManagerInstance<KVarlinkDeviceProxyManager>::Kdelete();
}

void KVarlinkDeviceProxyManager::kaddDeviceProxy (juce::uint64 deviceID, std::unique_ptr<KDeviceProxy> proxy, bool& added)
{
    kfileDeviceProxy (deviceID, {}, std::move (proxy), added, false);
}

std::unique_ptr<KDeviceID> KVarlinkDeviceProxyManager::kmakeIdentityRecord() const
{
    // Adapter records are shared, never owned alone: kmakeProxy makes them.
    return nullptr;
}

std::unique_ptr<KDeviceProxy> KVarlinkDeviceProxyManager::kmakeProxy (const KDeviceID& record)
{
    // Every adapter has the same proxy class; no definition is looked up.
    KVarlinkDeviceID::Ptr copy (new KVarlinkDeviceID());
    // A copy, so the new proxy does not depend on the announced record, which belongs to the
    // caller.
    copy->KcopyFrom (record, false);
    // Passes the address of the local pointer, which dies on return: the proxy has to take its own
    // share of the record during this call.
    return kcreateProxy (kVarlinkProxyObjectID, &copy);
}

// The name is ignored because adapters are filed by ID alone.
void KVarlinkDeviceProxyManager::klogDuplicateID (juce::uint64 deviceID, const juce::String&)
{
    KUtility::KwriteLogText (K_LOG_WARNING, "KVarlinkDeviceProxyManager::kaddDeviceProxy: try to add in duplicate device ID \""
                                                + juce::String ((juce::int64) deviceID));
}

void KVarlinkDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KVarlinkDeviceID* record, bool online)
{
    if (record == nullptr)
        return;

    // The state is set last, after the base has handled the record and the online status, and only
    // if the base answers with a proxy. An announcement with online false gives state 0.
    if (const auto proxy = kreceiveDeviceInfo (deviceID, *record, online, false))
        proxy->KsetProxyState (online ? KDeviceProxy::kStateOnline : 0);
}
