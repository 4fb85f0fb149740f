#include "proxies/KCalvoriaDeviceProxyManager.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "services/KCalvoriaService.h"

#include <optional>

namespace
{
    constexpr juce::uint16 kCalvoriaAttentionBit = 0x0001;
    constexpr juce::uint32 kCalvoriaLoggedRequestLimit = 128;
    // Heartbeats an offline unit heard from another address waits for its information (four
    // requests) before it goes online where its record says, as it did before.
    constexpr juce::uint32 kCalvoriaHeartBeatsAwaitingInformation = 8;
    constexpr int kCalvoriaOnlineCheckCommand = 8;

    KDeviceProxyManagerBase::KFamilyTraits calvoriaManagerTraits()
    {
        KDeviceProxyManagerBase::KFamilyTraits traits;
        traits.className = "KCalvoriaDeviceProxyManager";
        traits.removalWord = "Calvoria";
        traits.announceUpdates = false;
        traits.logUnknownModel = true;
        traits.rereadFailedDevice = false;
        return traits;
    }
}

KCalvoriaDeviceProxyManager::KCalvoriaDeviceProxyManager() : KDeviceProxyManagerBase (calvoriaManagerTraits())
{
}

KCalvoriaDeviceProxyManager::~KCalvoriaDeviceProxyManager() = default;

KCalvoriaDeviceProxyManager* KCalvoriaDeviceProxyManager::KgetInstance()
{
    return KProxyManagerInstance<KCalvoriaDeviceProxyManager>::Kget();
}

void KCalvoriaDeviceProxyManager::KdeleteInstance()
{
    KProxyManagerInstance<KCalvoriaDeviceProxyManager>::Kdelete();
}

void KCalvoriaDeviceProxyManager::kaddDeviceProxy (juce::uint64 deviceID, const juce::String& name,
                                                   std::unique_ptr<KDeviceProxy> proxy, bool& added)
{
    kfileDeviceProxy (deviceID, name, std::move (proxy), added, true);
}

int KCalvoriaDeviceProxyManager::KgetMissedHeartbeatCount (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    const auto found = missedHeartbeats.find (deviceID);
    return found != missedHeartbeats.end() ? (int) found->second : 0;
}

std::unique_ptr<KDeviceID> KCalvoriaDeviceProxyManager::kmakeIdentityRecord() const
{
    return std::make_unique<KCalvoriaDeviceID>();
}

void KCalvoriaDeviceProxyManager::kforgetProxy (juce::uint64 deviceID, const KDeviceProxy*)
{
    missedHeartbeats.erase (deviceID);
    restoredDevices.erase (deviceID);
}

void KCalvoriaDeviceProxyManager::ksendDeviceInfoRequest (juce::uint64 deviceID)
{
    KCalvoriaService::KgetInstance().KsendDeviceInfoRequest (deviceID);
}

juce::String KCalvoriaDeviceProxyManager::kgetHeartBeatAddress (juce::uint64 deviceID)
{
    return KCalvoriaService::KgetInstance().KgetHeartBeatAddress (deviceID);
}

void KCalvoriaDeviceProxyManager::KDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 status)
{
    KIPv4Bytes sender {};
    const bool senderKnown = KUtility::KconvertIPTextToBytes (kgetHeartBeatAddress (deviceID), sender.data());

    // Every unit's heartbeat comes here, on several delivery threads at once: the proxy is
    // held and the count of missed heartbeats kept in one turn of the family's lock.
    std::optional<KHeldDeviceProxy> proxy;
    bool heard = false;
    bool uninformed = false;
    juce::uint32 count = 0;
    {
        const juce::ScopedLock sl (lock);
        proxy.emplace (kgetDeviceProxy (deviceID));
        heard = *proxy && ((status & kCalvoriaAttentionBit) == 0 || (*proxy)->KisOnline());
        if (*proxy)
        {
            // A record remembered from an earlier run holds no password: the unit's own
            // information tells whether it is locked, as it tells a moved unit's address.
            uninformed = restoredDevices.count (deviceID) != 0;
            if (senderKnown)
            {
                const auto held = (*proxy)->KgetIPAddress();
                uninformed = uninformed || (held.has_value() && *held != sender);
            }
        }

        if (heard && ! uninformed)
            missedHeartbeats.erase (deviceID);
        else
            count = ++missedHeartbeats[deviceID];
    }

    // Brought online at the address it no longer has, a device would meet only that address;
    // brought online from its remembered record, it would show unlocked. A unit whose
    // information names another address than it sends from would wait for good: after a
    // while it goes online with the record it has.
    const bool awaitingInformation = uninformed && ! (*proxy)->KisOnline() && count <= kCalvoriaHeartBeatsAwaitingInformation;
    if (heard && ! awaitingInformation)
    {
        (*proxy)->KsetDeviceStatus (status);
        (*proxy)->KsetDeviceOnlineStatus (true);
    }

    if (heard && ! uninformed)
        return;

    // A device that does not answer is asked eight times in its first 128 heartbeats and
    // then once every 128 heartbeats.
    const bool powerOfTwo = (count & (count - 1)) == 0;
    if (count <= kCalvoriaLoggedRequestLimit && powerOfTwo)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDeviceProxyManager::KDeviceHeartBeatReceived: *** Sending missed device info request!");
        ksendDeviceInfoRequest (deviceID);
    }
    else if (count > kCalvoriaLoggedRequestLimit && count % kCalvoriaLoggedRequestLimit == 0)
    {
        ksendDeviceInfoRequest (deviceID);
    }
}

void KCalvoriaDeviceProxyManager::KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool, bool finished, const juce::String& text,
                                                              double progress)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (! proxy)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaDeviceProxyManager::KDeviceLocalProgressUpdate: Error locating device proxy object");
        return;
    }

    proxy->KupdateProgress (finished, text, progress);
}

void KCalvoriaDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record, bool online)
{
    if (record == nullptr)
        return;

    const auto proxy = kreceiveDeviceInfo (deviceID, *record, online, false);
    if (online && proxy)
    {
        const juce::ScopedLock sl (lock);
        restoredDevices.erase (deviceID);
    }
}

void KCalvoriaDeviceProxyManager::KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record)
{
    if (record == nullptr)
        return;

    // Marked, the unit is asked at its first heartbeat for what the file does not keep.
    if (const auto proxy = kreceiveDeviceInfo (deviceID, *record, false, false))
    {
        const juce::ScopedLock sl (lock);
        if (kgetDeviceProxy (deviceID) == proxy.get())
            restoredDevices.insert (deviceID);
    }
}

void KCalvoriaDeviceProxyManager::KDevicePresetInfoChanged (juce::uint64 deviceID)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (auto* dsp = proxy.as<KCalvoriaDSPDeviceProxy>())
        dsp->kreadDeviceCurrentValue();
}

void KCalvoriaDeviceProxyManager::KDeviceOnlineCheckRequested (juce::uint64 deviceID)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (auto* dsp = proxy.as<KCalvoriaDSPDeviceProxy>())
        dsp->KprocessRemoteCommand (KBaseProxy::kQueuedMode, kCalvoriaOnlineCheckCommand, {});
}

void KCalvoriaDeviceProxyManager::KDeviceUDPTestResponseReceived (juce::uint64 deviceID)
{
    const auto proxy = kholdDeviceProxy (deviceID);
    if (auto* family = proxy.as<KCalvoriaDeviceProxy>())
        family->KUdpTestResponseReceived();
}
