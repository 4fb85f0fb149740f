#include "proxies/KDeviceProxyManagerBase.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "model/KObjectFactory.h"
#include "net/KNetworkSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KProxyListener.h"
#include "proxies/KProxyObjectRegistration.h"
#include "proxies/KProxyProcessorPool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace
{
    /** State 2: reading the device failed. */
    constexpr juce::int32 kManagerStateReadFailed = 2;
    constexpr int kManagerRereadCommand = 6;

    juce::int64 managerSteadyMilliseconds()
    {
        // Heartbeat spacing must not follow the wall clock: set back, it would make every
        // heartbeat look too soon for as long as it was set back.
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

    juce::String managerQuotedPair (juce::uint64 deviceID, const juce::String& name)
    {
        return "\"" + juce::String ((juce::int64) deviceID) + "\" device Name \"" + name + "\"";
    }

    /** The proxies that managers going away left to a command that outlasted their wait;
        deleted by KdeleteLeftProxies once the command has ended. Never destroyed itself, so
        that nothing is deleted at exit under a command or off the message thread. */
    struct ManagerLeftProxies
    {
        std::mutex mutex;
        std::vector<std::unique_ptr<KDeviceProxy>> proxies;
    };

    ManagerLeftProxies& managerLeftProxies()
    {
        static auto* left = new ManagerLeftProxies();
        return *left;
    }

    /** Deletes proxies outside every lock, each once its commands have ended; one whose
        command outlasts the wait is left to it rather than deleted under it. */
    void managerDeleteWhenIdle (std::vector<std::unique_ptr<KDeviceProxy>>& proxies, const juce::String& className, int waitMs)
    {
        // Commands that still wait for a place in the pool never run: only running ones are
        // waited for.
        auto* pool = KProxyProcessorPool::KfindInstance();
        for (auto& proxy : proxies)
        {
            if (proxy == nullptr)
                continue;
            proxy->KleaveTimerForRemoval();
            if (pool != nullptr)
                pool->KdropWaitingCommands (proxy.get());
        }

        for (auto& proxy : proxies)
        {
            if (proxy != nullptr && ! proxy->KwaitForCommandsToEnd (waitMs))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, className + "::~" + className + ": A command still runs on device "
                                                          + juce::String (proxy->KgetDeviceID64()) + ", its proxy is left to it");
                auto& left = managerLeftProxies();
                const std::lock_guard<std::mutex> guard (left.mutex);
                left.proxies.push_back (std::move (proxy));
            }
        }
        proxies.clear();
    }
}

int KDeviceProxyManagerBase::KdeleteLeftProxies (int waitMs)
{
    auto& left = managerLeftProxies();
    std::vector<std::unique_ptr<KDeviceProxy>> proxies;
    {
        const std::lock_guard<std::mutex> guard (left.mutex);
        proxies.swap (left.proxies);
    }

    // Waited for and deleted outside the lock; the ones still busy go back.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
    std::vector<std::unique_ptr<KDeviceProxy>> busy;
    for (auto& proxy : proxies)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (proxy->KwaitForCommandsToEnd (now < deadline ? (int) (deadline - now) : 0))
            proxy.reset();
        else
            busy.push_back (std::move (proxy));
    }

    const std::lock_guard<std::mutex> guard (left.mutex);
    for (auto& proxy : busy)
        left.proxies.push_back (std::move (proxy));
    return (int) left.proxies.size();
}

/** Takes the queued announcements to the message thread. */
struct KDeviceProxyManagerBase::KAnnouncer : juce::AsyncUpdater
{
    explicit KAnnouncer (KDeviceProxyManagerBase& m) : manager (m) {}
    void handleAsyncUpdate() override { manager.KannounceQueuedProxies(); }
    KDeviceProxyManagerBase& manager;
};

KDeviceProxyManagerBase::KDeviceProxyManagerBase (KFamilyTraits familyTraits)
    : traits (std::move (familyTraits)),
      announcer (std::make_unique<KAnnouncer> (*this))
{
}

KDeviceProxyManagerBase::~KDeviceProxyManagerBase()
{
    // Nothing more is announced, and the queue's holds must not keep the proxies below.
    announcer->cancelPendingUpdate();
    {
        const juce::ScopedLock sl (announcementLock);
        pendingAnnouncements.clear();
    }

    if (auto* timer = networkContext.KfindTimerManager())
        timer->KremoveTimerListener (this);

    std::vector<std::unique_ptr<KDeviceProxy>> proxies;
    {
        const juce::ScopedLock sl (lock);
        proxiesByName.clear();
        proxiesByID.clear();
        proxies.swap (ownedProxies);
    }
    {
        const juce::ScopedLock sl (retiredLock);
        for (auto& retired : retiredProxies)
            proxies.push_back (std::move (retired));
        retiredProxies.clear();
    }

    // Nothing is announced: the listeners have left before the managers go.
    managerDeleteWhenIdle (proxies, traits.className, networkContext.settings.proxyPoolStopWaitMs);
}

KDeviceProxy* KDeviceProxyManagerBase::kgetDeviceProxy (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    const auto found = proxiesByID.find (deviceID);
    return found != proxiesByID.end() ? found->second : nullptr;
}

KDeviceProxyManagerBase::KHeldDeviceProxy::KHeldDeviceProxy (KDeviceProxy* heldProxy)
    : proxy (heldProxy),
      hold (heldProxy)
{
}

KDeviceProxyManagerBase::KHeldDeviceProxy KDeviceProxyManagerBase::kholdDeviceProxy (juce::uint64 deviceID)
{
    // Held under the lock, so a removal either took the proxy out of the map first or finds
    // it held and sets it aside.
    const juce::ScopedLock sl (lock);
    return KHeldDeviceProxy (kgetDeviceProxy (deviceID));
}

KDeviceID* KDeviceProxyManagerBase::KgetDeviceID (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    auto* proxy = kgetDeviceProxy (deviceID);
    return proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
}

void KDeviceProxyManagerBase::klogDuplicateID (juce::uint64 deviceID, const juce::String& name)
{
    KUtility::KwriteLogText (K_LOG_ERROR, traits.className + "::kaddDeviceProxy: try to add in duplicate device ID "
                                              + managerQuotedPair (deviceID, name));
}

void KDeviceProxyManagerBase::kfileDeviceProxy (juce::uint64 deviceID, const juce::String& name,
                                                std::unique_ptr<KDeviceProxy> proxy, bool& added, bool byName)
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
        else if (slot->second != filed)
        {
            klogDuplicateID (deviceID, name);
            slot->second = filed;
        }
    }

    if (byName && name.isNotEmpty())
    {
        const auto [slot, isNew] = proxiesByName.insert ({ name.hashCode(), filed });
        if (! isNew && slot->second != filed)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, traits.className + "::kaddDeviceProxy: " + traits.duplicateNameText
                                                      + managerQuotedPair (deviceID, name));
            slot->second = filed;
        }
    }
}

void KDeviceProxyManagerBase::kremoveDeviceProxy (juce::uint64 deviceID)
{
    KDeviceProxy* proxy = nullptr;
    {
        const juce::ScopedLock sl (lock);
        const auto found = proxiesByID.find (deviceID);
        if (found == proxiesByID.end() || found->second == nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, traits.className + "::kremoveDeviceProxy: Cannot find " + traits.removalWord
                                                      + " Device Proxy to delete");
            return;
        }

        proxy = found->second;
        proxiesByID.erase (found);
        for (auto it = proxiesByName.begin(); it != proxiesByName.end();)
            it = it->second == proxy ? proxiesByName.erase (it) : std::next (it);
        kforgetProxy (deviceID, proxy);
    }

    removalListeners.Kcall ([proxy] (KProxyListener& l) { l.KproxyRemovedHandler (proxy); });

    // No DSP proxy may keep the record of the proxy about to go. Without a DSP proxy manager
    // there is no DSP proxy, so none is made for this.
    if (traits.clearDSPRecords)
        if (auto* dspManager = KDSPProxyManager::KfindInstance())
            dspManager->KclearDeviceIDObjects (deviceID);

    kretireProxy (proxy);
}

void KDeviceProxyManagerBase::kretireProxy (KDeviceProxy* proxy)
{
    std::unique_ptr<KDeviceProxy> owned;
    {
        const juce::ScopedLock sl (lock);
        const auto found = std::find_if (ownedProxies.begin(), ownedProxies.end(),
                                         [proxy] (const std::unique_ptr<KDeviceProxy>& p) { return p.get() == proxy; });
        if (found == ownedProxies.end())
            return;

        owned = std::move (*found);
        ownedProxies.erase (found);
    }

    // Off the timer first, so that no tick queues a command after the count below is read.
    // Pooled commands may still run on the proxy: it goes only once they have ended.
    owned->KleaveTimerForRemoval();
    if (owned->KgetCommandCount() == 0)
        return;

    {
        const juce::ScopedLock sl (retiredLock);
        retiredProxies.push_back (std::move (owned));
    }

    if (auto* timer = kgetContext().KfindTimerManager())
        timer->KaddTimerListener (this);
}

void KDeviceProxyManagerBase::KnetworkTimerCallback()
{
    std::vector<std::unique_ptr<KDeviceProxy>> idle;
    bool noneLeft = false;
    {
        const juce::ScopedLock sl (retiredLock);
        for (auto it = retiredProxies.begin(); it != retiredProxies.end();)
        {
            if ((*it)->KgetCommandCount() == 0)
            {
                idle.push_back (std::move (*it));
                it = retiredProxies.erase (it);
            }
            else
            {
                ++it;
            }
        }
        noneLeft = retiredProxies.empty();
    }

    idle.clear();

    if (noneLeft)
        if (auto* timer = kgetContext().KfindTimerManager())
            timer->KremoveTimerListener (this);
}

void KDeviceProxyManagerBase::KsetNetworkContext (const KNetworkContext& context)
{
    const juce::ScopedLock sl (lock);
    networkContext = context;
}

KNetworkContext KDeviceProxyManagerBase::kgetContext() const
{
    const juce::ScopedLock sl (lock);
    return networkContext;
}

std::unique_ptr<KDeviceProxy> KDeviceProxyManagerBase::kcreateProxy (int proxyObjectID, void* extra)
{
    const auto proxyContext = kgetContext();
    const KObjectFactory::KScopedProxyContext scope (proxyContext);
    return KObjectFactory::KcreateObjectAs<KDeviceProxy> (proxyObjectID, nullptr, extra);
}

int KDeviceProxyManagerBase::KgetRetiredProxyCount() const
{
    const juce::ScopedLock sl (retiredLock);
    return (int) retiredProxies.size();
}

bool KDeviceProxyManagerBase::KremoveOfflineProxy (juce::uint64 deviceID)
{
    KDeviceProxy* proxy = kgetDeviceProxy (deviceID);
    if (proxy == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_WARNING, traits.className + "::KremoveOfflineProxy: Device Not found! Device ID:" + juce::String (deviceID));
        return false;
    }

    if (proxy->KisOnline())
    {
        KUtility::KwriteLogText (K_LOG_WARNING, traits.className + "::KremoveOfflineProxy: Device is ONLINE! Device ID:" + juce::String (deviceID));
        return false;
    }

    kremoveDeviceProxy (deviceID);
    return true;
}

void KDeviceProxyManagerBase::KaddProxyListener (KProxyListener* listener)
{
    proxyListeners.Kadd (listener);
}

void KDeviceProxyManagerBase::KremoveProxyListener (KProxyListener* listener)
{
    proxyListeners.Kremove (listener);
}

void KDeviceProxyManagerBase::KaddProxyRemovalListener (KProxyListener* listener)
{
    removalListeners.Kadd (listener);
}

void KDeviceProxyManagerBase::KremoveProxyRemovalListener (KProxyListener* listener)
{
    removalListeners.Kremove (listener);
}

void KDeviceProxyManagerBase::kforEachProxy (const std::function<void (KDeviceProxy&)>& function)
{
    const juce::ScopedLock sl (lock);
    for (const auto& entry : proxiesByID)
        function (*entry.second);
}

void KDeviceProxyManagerBase::KsetMillisecondClock (KMillisecondClock newClock)
{
    const juce::ScopedLock sl (lock);
    clock = std::move (newClock);
}

juce::int64 KDeviceProxyManagerBase::kgetMilliseconds() const
{
    const juce::ScopedLock sl (lock);
    return clock != nullptr ? clock() : managerSteadyMilliseconds();
}

void KDeviceProxyManagerBase::kannounceProxy (juce::uint64 deviceID, KDeviceProxy* proxy, bool added)
{
    {
        const juce::ScopedLock sl (announcementLock);
        pendingAnnouncements.push_back ({ deviceID, added, KHeldDeviceProxy (proxy) });
    }

    // Queued on the message thread too, so that it comes after those queued before it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        KannounceQueuedProxies();
    else
        announcer->triggerAsyncUpdate();
}

bool KDeviceProxyManagerBase::kbeginMaking (juce::uint64 deviceID)
{
    std::unique_lock<std::mutex> guard (makingMutex);
    for (;;)
    {
        if (kgetDeviceProxy (deviceID) != nullptr)
            return false;
        if (making.insert (deviceID).second)
            return true;
        madeOrGivenUp.wait (guard);
    }
}

void KDeviceProxyManagerBase::kendMaking (juce::uint64 deviceID)
{
    {
        const std::lock_guard<std::mutex> guard (makingMutex);
        making.erase (deviceID);
    }
    madeOrGivenUp.notify_all();
}

bool KDeviceProxyManagerBase::kisFiled (juce::uint64 deviceID, const KDeviceProxy* proxy)
{
    const juce::ScopedLock sl (lock);

    // An ID that is negative as a signed number is never filed by ID: the proxy counts as
    // long as the manager owns it.
    if ((juce::int64) deviceID < 0)
        return std::any_of (ownedProxies.begin(), ownedProxies.end(),
                            [proxy] (const std::unique_ptr<KDeviceProxy>& owned) { return owned.get() == proxy; });

    const auto found = proxiesByID.find (deviceID);
    return found != proxiesByID.end() && found->second == proxy;
}

void KDeviceProxyManagerBase::KannounceQueuedProxies()
{
    JUCE_ASSERT_MESSAGE_THREAD

    std::vector<KPendingAnnouncement> taken;
    {
        const juce::ScopedLock sl (announcementLock);
        taken.swap (pendingAnnouncements);
    }

    for (auto& announcement : taken)
    {
        // A proxy removed (or replaced) since it was queued is not announced.
        if (! kisFiled (announcement.deviceID, announcement.proxy.get()))
            continue;

        auto* proxy = announcement.proxy.get();
        if (announcement.added)
            proxyListeners.Kcall ([proxy] (KProxyListener& l) { l.KproxyAddedHandler (proxy); });
        else
            proxyListeners.Kcall ([proxy] (KProxyListener& l) { l.KproxyUpdatedHandler (proxy); });
    }
}

void KDeviceProxyManagerBase::kfillFromHeartbeat (KDeviceID& record, juce::uint64 deviceID, const juce::String& model,
                                                  const juce::String& ipAddress, const juce::String& gateway,
                                                  const juce::String& subnetMask, bool dhcp)
{
    record.KsetDeviceID (deviceID);
    record.KsetModelName (model);

    KMACBytes mac {};
    KUtility::KconvertMACInt64ToBytes (deviceID, mac.data());
    record.KsetMAC (mac);

    KIPv4Bytes bytes {};
    if (KUtility::KconvertIPTextToBytes (ipAddress, bytes.data()))
        record.KsetIPAddress (bytes);
    if (KUtility::KconvertIPTextToBytes (gateway, bytes.data()))
        record.KsetGateway (bytes);
    if (KUtility::KconvertIPTextToBytes (subnetMask, bytes.data()))
        record.KsetSubnetMask (bytes);
    record.KsetDHCP (dhcp ? 1 : 0);
}

void KDeviceProxyManagerBase::kprepareNewRecord (KDeviceID&, const KPembraDeviceDefinition&)
{
}

void KDeviceProxyManagerBase::kgiveDefinition (KDeviceProxy& proxy, const KPembraDeviceDefinition& definition)
{
    if (auto* family = dynamic_cast<KCalvoriaDeviceProxy*> (&proxy))
        family->KsetDeviceDefinitionCache (&definition);
}

void KDeviceProxyManagerBase::kforgetProxy (juce::uint64, const KDeviceProxy*)
{
}

std::unique_ptr<KDeviceProxy> KDeviceProxyManagerBase::kmakeProxy (const KDeviceID& record)
{
    const auto* definition = KDefinitionLibraryManager::KgetInstance().KresolveReportedModel (record.KgetModelName());
    if (definition == nullptr)
    {
        if (traits.logUnknownModel)
            KUtility::KwriteLogText (K_LOG_ERROR, traits.className
                                                      + "::KDeviceInfoReceived: Unknown device model proxy object NOT created! Device Name=\""
                                                      + record.KgetDeviceName() + "\" device Model \"" + record.KgetModelName() + "\"");
        return nullptr;
    }

    std::unique_ptr<KDeviceID> copy = kmakeIdentityRecord();
    if (copy == nullptr)
        return nullptr;

    copy->KcopyFrom (record, false);
    kprepareNewRecord (*copy, *definition);

    // The proxy takes the record over; when the factory makes nothing it goes here.
    auto made = kcreateProxy (definition->KgetProxyObjectID(), &copy);
    if (made != nullptr)
        kgiveDefinition (*made, *definition);
    return made;
}

KDeviceProxyManagerBase::KHeldDeviceProxy KDeviceProxyManagerBase::kreceiveDeviceInfo (juce::uint64 deviceID, const KDeviceID& record, bool online, bool fresh)
{
    KDeviceProxy* proxy = nullptr;
    bool replace = false;
    {
        const juce::ScopedLock sl (lock);
        proxy = kgetDeviceProxy (deviceID);
        // The held record's model, not the proxy's shown one (that is the definition's
        // description once a definition is set, which a report never matches).
        const auto* held = proxy != nullptr ? proxy->KgetDeviceIDRecord() : nullptr;
        replace = traits.replaceChangedModel && held != nullptr && ! proxy->KisOnline() && held->KgetModelName() != record.KgetModelName();
    }

    if (replace)
    {
        // A device that came back as another model gets a proxy of that model's class. The
        // removal listeners may touch the user interface, so the message thread waits.
        const juce::MessageManagerLock messageLock (juce::Thread::getCurrentThread());
        if (messageLock.lockWasGained())
            kremoveDeviceProxy (deviceID);
    }

    // A new device's proxy is made outside the lock: making one (with its default design)
    // takes long, and every heartbeat of every device of the family needs the lock. One
    // thread makes it; another that comes for the same device meanwhile waits for it, so
    // that a backlog of one device's heartbeats never makes it many times over.
    struct MakingMark
    {
        KDeviceProxyManagerBase& manager;
        const juce::uint64 deviceID;
        const bool owned;
        ~MakingMark()
        {
            if (owned)
                manager.kendMaking (deviceID);
        }
    } const mark { *this, deviceID, kbeginMaking (deviceID) };

    std::unique_ptr<KDeviceProxy> made;
    if (mark.owned)
        made = kmakeProxy (record);

    bool added = false;
    bool existed = false;
    std::optional<KHeldDeviceProxy> held;
    {
        const juce::ScopedLock sl (lock);
        proxy = kgetDeviceProxy (deviceID);
        existed = proxy != nullptr;

        if (proxy == nullptr)
        {
            if (made == nullptr)
                return KHeldDeviceProxy (nullptr);

            proxy = made.get();
            kfileDeviceProxy (deviceID, record.KgetDeviceName(), std::move (made), added, traits.fileByName);
        }

        // Another receive thread may remove the proxy (a device that came back as another
        // model) as soon as the lock is let go: held, it is only set aside then.
        held.emplace (proxy);
    }

    made.reset();

    if (fresh)
        proxy->KextendOfflineTolerance();

    if (existed)
        proxy->KupdateDeviceID (record);

    if (added || traits.announceUpdates)
        kannounceProxy (deviceID, proxy, added);

    if (traits.rereadFailedDevice && online && proxy->KisOnline() && proxy->KgetProxyState() == kManagerStateReadFailed)
        proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, kManagerRereadCommand, {});

    proxy->KsetDeviceOnlineStatus (online);
    return std::move (*held);
}
