#include "proxies/KPembraDeviceProxyManager.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLogger.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraDeviceProxy.h"

namespace
{
    constexpr juce::int64 kPembraHeartbeatSpacingMs = 100;
    constexpr juce::int64 kPembraRefreshIntervalMs = 10000;
    constexpr juce::int32 kPembraStateReadFailed = 2;

    KDeviceProxyManagerBase::KFamilyTraits pembraManagerTraits()
    {
        KDeviceProxyManagerBase::KFamilyTraits traits;
        traits.className = "KPembraDeviceProxyManager";
        traits.removalWord = "Calvoria";
        traits.duplicateNameText = "try to add in duplicate device Name for ID ";
        traits.announceUpdates = true;
        traits.logUnknownModel = false;
        traits.rereadFailedDevice = true;
        return traits;
    }
}

KPembraDeviceProxyManager::KPembraDeviceProxyManager() : KDeviceProxyManagerBase (pembraManagerTraits())
{
}

KPembraDeviceProxyManager::~KPembraDeviceProxyManager() = default;

KPembraDeviceProxyManager* KPembraDeviceProxyManager::KgetInstance()
{
    return KProxyManagerInstance<KPembraDeviceProxyManager>::Kget();
}

void KPembraDeviceProxyManager::KdeleteInstance()
{
    KProxyManagerInstance<KPembraDeviceProxyManager>::Kdelete();
}

void KPembraDeviceProxyManager::kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name,
                                                 std::unique_ptr<KDeviceProxy> proxy, bool& added)
{
    kfileDeviceProxy (deviceID, name, std::move (proxy), added, true);
}

bool KPembraDeviceProxyManager::KgetDSPDeviceProxyList (juce::Array<KPembraDSPDeviceProxy*>& proxies)
{
    kforEachProxy ([&proxies] (KDeviceProxy& proxy)
    {
        if (auto* dsp = dynamic_cast<KPembraDSPDeviceProxy*> (&proxy))
            proxies.add (dsp);
    });
    return ! proxies.isEmpty();
}

std::unique_ptr<KDeviceID> KPembraDeviceProxyManager::kmakeIdentityRecord() const
{
    return std::make_unique<KPembraDeviceID>();
}

void KPembraDeviceProxyManager::kprepareNewRecord (KDeviceID& record, const KPembraDeviceDefinition& definition)
{
    // The card object IDs follow from the card types through the model's IO board table
    // (9999999 each when the definition has no model record).
    auto* pembra = dynamic_cast<KPembraDeviceID*> (&record);
    if (pembra == nullptr)
        return;

    pembra->KsetCardDante (definition.KgetIOBoardDefinitionID (pembra->KgetCardDanteType()));
    for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
        pembra->KsetCard (slot, definition.KgetIOBoardDefinitionID (pembra->KgetCardType (slot)));
}

void KPembraDeviceProxyManager::kforgetProxy (juce::uint64, const KDeviceProxy* proxy)
{
    // The heartbeat time of the device stays: a removed device's next heartbeat is spaced too.
    lastRefreshTimes.erase (proxy);
}

void KPembraDeviceProxyManager::KDeviceHeartBeatReceived (juce::uint64 deviceID, bool& ignore, bool& unknownDevice,
                                                          bool& deviceInfoWanted)
{
    // The clock is read under the lock this takes anyway: every heartbeat of every unit of the
    // family comes here, on several delivery threads at once, and each extra turn of the
    // contended lock costs them a wake-up.
    const juce::ScopedLock sl (lock);
    const auto now = kgetMilliseconds();

    const auto last = heartbeatTimes.find (deviceID);
    if (last != heartbeatTimes.end() && now - last->second < kPembraHeartbeatSpacingMs)
    {
        ignore = true;
        unknownDevice = false;
        deviceInfoWanted = false;
        return;
    }

    ignore = false;
    heartbeatTimes[deviceID] = now;

    auto* proxy = kgetDeviceProxy (deviceID);
    if (proxy == nullptr)
    {
        unknownDevice = true;
        deviceInfoWanted = true;
        return;
    }

    // A proxy never refreshed in this run (one back from the known-device file, which keeps
    // no password) is asked at its first heartbeat, however early in the clock's life.
    unknownDevice = false;
    const auto refreshed = lastRefreshTimes.find (proxy);
    deviceInfoWanted = refreshed == lastRefreshTimes.end() || now - refreshed->second > kPembraRefreshIntervalMs;
    if (deviceInfoWanted)
        lastRefreshTimes[proxy] = now;
}

void KPembraDeviceProxyManager::KDeviceHeartBeatInfoReceived (juce::uint64 deviceID, const juce::String& model,
                                                              const juce::String& ipAddress, const juce::String& gateway,
                                                              const juce::String& subnetMask, bool dhcp)
{
    if (model.isEmpty())
        return;

    KPembraDeviceID record;
    kfillFromHeartbeat (record, deviceID, model, ipAddress, gateway, subnetMask, dhcp);

    KDeviceInfoReceived (deviceID, &record, false, false);
}

void KPembraDeviceProxyManager::KDeviceInfoRequestFailed (juce::uint64 deviceID, const juce::String& ip, const juce::String& gateway,
                                                          const juce::String& mask, bool dhcp)
{
    // The heartbeat's addresses are still the device's: the proxy keeps them; the state tells
    // the views that reading the device failed.
    if (const auto proxy = kholdDeviceProxy (deviceID))
    {
        if (auto* pembra = proxy.as<KPembraDeviceProxy>())
            pembra->kupdateNetworkSettings (ip, gateway, mask, dhcp);
        proxy->KsetProxyState (kPembraStateReadFailed);
    }
}

void KPembraDeviceProxyManager::KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status)
{
    if (const auto proxy = kholdDeviceProxy (deviceID))
    {
        proxy->KsetDeviceOnlineStatus (true);
        proxy->KsetDeviceStatus ((juce::uint32) status);
    }
}

void KPembraDeviceProxyManager::KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool, bool finished, const juce::String& text,
                                                            double progress)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (! proxy)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceProxyManager::KDeviceLocalProgressUpdate: Error locating device proxy object");
        return;
    }

    proxy->KupdateProgress (finished, text, progress);
}

void KPembraDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record, bool online, bool fresh)
{
    if (record == nullptr)
        return;

    record->KsetRemote (fresh);
    kreceiveDeviceInfo (deviceID, *record, online, fresh);
}

void KPembraDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record)
{
    if (record != nullptr)
        KDeviceInfoReceived (deviceID, record, false, record->KisRemote());
}

void KPembraDeviceProxyManager::KDeviceUDPTestResponseReceived (juce::uint64 deviceID)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (auto* family = proxy.as<KCalvoriaDeviceProxy>())
        family->KUdpTestResponseReceived();
}

void KPembraDeviceProxyManager::KDevicePortsReceived (juce::uint64 deviceID, int controlPort, int updatePort)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    auto* record = proxy ? dynamic_cast<KPembraDeviceID*> (proxy->KgetDeviceIDRecord()) : nullptr;
    if (record == nullptr)
        return;

    if (controlPort > 0)
        record->KsetControlPort ((juce::uint32) controlPort);
    if (updatePort > 0)
        record->KsetUpdatePort ((juce::uint32) updatePort);
}

void KPembraDeviceProxyManager::KDeviceUpdateReceived (juce::uint64 deviceID)
{
    // A pushed update must not be overtaken by the older values of a current-value read that
    // is still being applied: wait for that read to end (outside the manager's lock, which
    // the read never takes).
    const auto proxy = kholdDeviceProxy (deviceID);
    if (auto* processor = proxy.as<KPembraDSPDeviceProxy>())
        processor->KwaitForCurrentValueRead();
}
