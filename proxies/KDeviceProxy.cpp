#include "proxies/KDeviceProxy.h"

#include "devices/KDeviceTables.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"

#include <utility>

namespace
{
    enum DeviceProxyAction : int
    {
        deviceProxyIDChanged = 0,      // "a"
        deviceProxyStateChanged = 1,   // "b"
        deviceProxyNameChanged = 3,    // "d"
        deviceProxyStatusChanged = 4,  // "e"
        deviceProxyFlagsWritten = 5    // "f"
    };

    constexpr int genericDeviceTileObjectID = 410000;

}

KDeviceProxy::KDeviceProxy (std::unique_ptr<KDeviceID> identityRecord, const KNetworkContext& networkContext)
    : context (networkContext),
      ownedIdentity (std::move (identityRecord)),
      identity (ownedIdentity.get())
{
}

KDeviceProxy::KDeviceProxy (juce::ReferenceCountedObjectPtr<KVarlinkDeviceID> identityRecord, const KNetworkContext& networkContext)
    : context (networkContext),
      sharedIdentity (std::move (identityRecord)),
      identity (sharedIdentity.get())
{
}

KDeviceProxy::KDeviceProxy (std::nullptr_t, const KNetworkContext& networkContext) : context (networkContext)
{
}

KDeviceProxy::~KDeviceProxy()
{
    if (auto* timer = context.KfindTimerManager())
        timer->KremoveTimerListener (this);
}

bool KDeviceProxy::ksetOnlineFlagWithTimer (bool isOnline, int actionMessage)
{
    if (! KDeviceProxy::KsetOnlineFlag (isOnline))
        return false;

    KsendProxyActionMessage (actionMessage);
    if (isOnline)
        kjoinTimer();
    else if (auto* timer = context.KfindTimerManager())
    {
        timer->KremoveTimerListener (this);
    }
    return true;
}

void KDeviceProxy::kjoinTimer()
{
    if (leavingForGood)
        return;

    if (auto* timer = context.KgetTimerManager())
    {
        timer->KaddTimerListener (this);
        // A removal that began between the check and the join has either taken the proxy off
        // already or will; either way it must not stay on.
        if (leavingForGood)
            timer->KremoveTimerListener (this);
    }
}

void KDeviceProxy::KleaveTimerForRemoval()
{
    leavingForGood = true;
    // The removal waits for a tick that runs on the proxy at that moment: none runs on it
    // once it returns.
    if (auto* timer = context.KfindTimerManager())
        timer->KremoveTimerListener (this);
}

void KDeviceProxy::KobjectInitialize()
{
    offlineCountdown = -1;
    proxyState = 0;
    KBaseProxy::KobjectInitialize();
}

bool KDeviceProxy::KupdateDeviceID (const KDeviceID& received)
{
    if (identity == nullptr || identity->KisEqual (received))
        return false;

    const bool idChanged = identity->KgetDeviceID() != received.KgetDeviceID();
    const bool nameChanged = identity->KgetDeviceName() != received.KgetDeviceName();

    // A report carries no local password or stored hashes: what the console keeps for the
    // device survives the refresh.
    identity->KcopyFrom (received, true);

    if (idChanged)
        KsendProxyActionMessage (deviceProxyIDChanged);
    if (nameChanged)
        KsendProxyActionMessage (deviceProxyNameChanged);
    return true;
}

juce::String KDeviceProxy::KgetModelName() const
{
    return identity != nullptr ? identity->KgetModelName() : juce::String();
}

bool KDeviceProxy::KisRemoteDevice() const
{
    return false;
}

std::optional<KMACBytes> KDeviceProxy::KgetMACAddress() const
{
    return identity != nullptr ? std::optional<KMACBytes> (identity->KgetMAC()) : std::nullopt;
}

juce::String KDeviceProxy::KgetIPAddressText() const
{
    return identity != nullptr ? identity->KgetIPText() : juce::String();
}

std::optional<KIPv4Bytes> KDeviceProxy::KgetIPAddress() const
{
    return identity != nullptr ? std::optional<KIPv4Bytes> (identity->KgetIPAddress()) : std::nullopt;
}

std::optional<KIPv4Bytes> KDeviceProxy::KgetSubnetMask() const
{
    return identity != nullptr ? std::optional<KIPv4Bytes> (identity->KgetSubnetMask()) : std::nullopt;
}

std::optional<KIPv4Bytes> KDeviceProxy::KgetGateway() const
{
    return identity != nullptr ? std::optional<KIPv4Bytes> (identity->KgetGateway()) : std::nullopt;
}

bool KDeviceProxy::KisDHCP() const
{
    return identity != nullptr && identity->KgetDHCP() != 0;
}

int KDeviceProxy::KgetViewObjectID() const
{
    return genericDeviceTileObjectID;
}

const juce::String& KDeviceProxy::KgetImageName() const
{
    return KDeviceTables::KgetDefaultImageName();
}

juce::String KDeviceProxy::KgetSerialNumber() const
{
    if (const auto* record = dynamic_cast<const KPembraDeviceID*> (identity))
        return record->KgetSerialNumber();
    return {};
}

juce::String KDeviceProxy::KgetFirmwareVersion() const
{
    return identity != nullptr ? identity->KgetVersion() : juce::String();
}

juce::String KDeviceProxy::KgetVersionText() const
{
    return identity != nullptr ? identity->KgetVersion() : juce::String();
}

int KDeviceProxy::KgetIOCount (int, int) const
{
    return 0;
}

int KDeviceProxy::kgetReloadedCountdown() const
{
    return KUtility::KgetSystemSettings().offlineTolerance + extraOfflineTolerance.load();
}

void KDeviceProxy::KsetDeviceOnlineStatus (bool isOnline)
{
    const bool changed = KsetOnlineFlag (isOnline);

    if (! isOnline)
    {
        if (! changed)
            return;

        KUtility::KwriteLogText (K_LOG_DEBUG, "KDeviceProxy->KsetDeviceOnlineStatus: Device " + juce::String (KgetDeviceID64()) + " Go OFFLINE");
        if (auto* timer = context.KfindTimerManager())
            timer->KremoveTimerListener (this);
        offlineCountdown = -1;
        return;
    }

    // Loaded before the proxy joins the timer: a tick in between would find the countdown of
    // an offline proxy and take the device offline again at once.
    offlineCountdown = kgetReloadedCountdown();

    if (changed)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "KDeviceProxy->KsetDeviceOnlineStatus: Device " + juce::String (KgetDeviceID64()) + " Go ONLINE");
        kjoinTimer();
    }
}

void KDeviceProxy::kqueueOnlineWork (bool nowOnline)
{
    constexpr int onlineCommand = 6, offlineCommand = 7;
    if (! ordersOnlineWork)
    {
        KprocessRemoteCommand (kQueuedMode, nowOnline ? onlineCommand : offlineCommand, {});
        return;
    }

    // Queued under the lock: an end of offline work in between must see the count it ends.
    const juce::ScopedLock sl (onlineWorkLock);
    if (nowOnline)
    {
        // The offline work would release the connections and DSP proxies that the online
        // read is using: it runs first, and its end queues the read.
        if (offlineWorkPending > 0)
            onlineWorkHeldBack = true;
        else
            KprocessRemoteCommand (kQueuedMode, onlineCommand, {});
        return;
    }

    if (KprocessRemoteCommand (kQueuedMode, offlineCommand, {}))
        ++offlineWorkPending;
}

void KDeviceProxy::kofflineWorkEnded()
{
    constexpr int onlineCommand = 6;
    const juce::ScopedLock sl (onlineWorkLock);
    if (offlineWorkPending == 0) // a command run directly, not queued by a change
        return;

    if (--offlineWorkPending == 0 && std::exchange (onlineWorkHeldBack, false) && KisOnline())
        KprocessRemoteCommand (kQueuedMode, onlineCommand, {});
}

void KDeviceProxy::KsetRemoteDevice (bool)
{
}

bool KDeviceProxy::KsetDeviceStatus (juce::uint32 status)
{
    if (identity == nullptr || identity->KgetStatus() == status)
        return false;

    identity->KsetStatus (status);
    KsendProxyActionMessage (deviceProxyStatusChanged);
    return true;
}

void KDeviceProxy::KnetworkTimerCallback()
{
    // A tick that was already on its way when the proxy went offline finds nothing to count.
    if (! KisOnline())
        return;

    if (offlineCountdown.fetch_sub (1) <= 0)
        KsetDeviceOnlineStatus (false);
}

bool KDeviceProxy::KsetProxyState (juce::int32 state)
{
    if (proxyState.exchange (state) == state)
        return false;

    KsendProxyActionMessage (deviceProxyStateChanged);
    return true;
}

juce::uint32 KDeviceProxy::KgetDeviceStatus() const
{
    return identity != nullptr ? identity->KgetStatus() : 0;
}

juce::uint32 KDeviceProxy::KgetDeviceStatusFlags() const
{
    return identity != nullptr ? identity->KgetStatusFlags() : 0;
}

bool KDeviceProxy::KsetDeviceStatusFlag (juce::uint32 mask, bool set)
{
    if (identity == nullptr)
        return false;

    identity->KsetStatusFlags (mask, set);
    KsendProxyActionMessage (deviceProxyFlagsWritten);
    return true;
}

void KDeviceProxy::KupdateProgress (bool step, const juce::String& text, double fraction)
{
    if (identity == nullptr)
        return;

    const int steps = stepCount.load();

    if (step)
    {
        const int done = steps > 0 ? ++stepsDone : stepsDone.load();
        if (steps > 0 && done < steps)
            identity->KsetProgress (text, (double) done / steps);
        else
            identity->KclearProgress();
    }
    else
    {
        identity->KsetProgress (text, steps >= 1 ? (stepsDone.load() + fraction) / steps : fraction);
    }

    KsendProxyActionMessage (deviceProxyFlagsWritten);
}

void KDeviceProxy::KbeginRemoteCommand()
{
    kbeginWork();
}

void KDeviceProxy::KendRemoteCommand()
{
    kendWork();
}

void KDeviceProxy::kbeginWork() noexcept
{
    const juce::ScopedLock sl (workLock);
    ++runningWork;
}

void KDeviceProxy::kendWork()
{
    bool cleared = false;
    {
        // Work that begins meanwhile waits for the reset, so its own steps are not wiped.
        const juce::ScopedLock sl (workLock);
        if (--runningWork != 0)
            return;

        // No work of this proxy runs any more: steps counted now belong to nothing, and a
        // progress still shown is that of a step that failed, which the services never end.
        stepCount = 0;
        stepsDone = 0;
        if (identity != nullptr && (identity->KgetStatusFlags() & KDeviceID::kProgressFlag) != 0)
        {
            identity->KclearProgress();
            cleared = true;
        }
    }

    if (cleared)
        KsendProxyActionMessage (deviceProxyFlagsWritten);
}

bool KDeviceProxy::kstartOnlineCheckProcess()
{
    const juce::ScopedLock sl (onlineCheckLock);
    if (onlineCheckRunning)
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KDeviceProxy->kstartOnlineCheckProcess: --- Online checking already in progress! Skip this one.");
        return false;
    }

    onlineCheckRunning = true;
    return true;
}

void KDeviceProxy::kendOnlineCheckProcess()
{
    const juce::ScopedLock sl (onlineCheckLock);
    onlineCheckRunning = false;
}

bool KDeviceProxy::kwaitAndStartOnlineCheckProcess (int limitMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, limitMs);
    for (;;)
    {
        {
            const juce::ScopedLock sl (onlineCheckLock);
            if (! onlineCheckRunning)
            {
                onlineCheckRunning = true;
                return true;
            }
        }

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        juce::Thread::sleep (5);
    }
}

KDeviceProxy::KOnlineReadStart KDeviceProxy::kbeginOnlineRead (int waitLimitMs)
{
    if (waitLimitMs > 0)
        return kwaitAndStartOnlineCheckProcess (waitLimitMs) ? KOnlineReadStart::started : KOnlineReadStart::failed;
    return kstartOnlineCheckProcess() ? KOnlineReadStart::started : KOnlineReadStart::skipped;
}

void KDeviceProxy::KextendOfflineTolerance()
{
    extraOfflineTolerance = context.settings.extendedOfflineToleranceTicks;
    offlineCountdown = kgetReloadedCountdown();
}

bool KDeviceProxy::KisSameModel (const KDeviceID& other) const
{
    jassert (identity != nullptr); // only a proxy with a record has a model
    return identity != nullptr && identity->KgetModelName() == other.KgetModelName();
}

void KDeviceProxy::KcopyDeviceID (const KDeviceID& from)
{
    jassert (identity != nullptr); // only a proxy with a record can take another's fields
    if (identity != nullptr)
        identity->KcopyFrom (from, false);
}

juce::String KDeviceProxy::KgetDeviceName() const
{
    return identity != nullptr ? identity->KgetDeviceName() : juce::String();
}

juce::uint64 KDeviceProxy::KgetDeviceID64() const noexcept
{
    return identity != nullptr ? identity->KgetDeviceID() : 0;
}
