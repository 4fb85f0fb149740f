#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "proxies/KBaseProxy.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class KDeviceID;
class KDeviceProxy;
class KPembraDeviceDefinition;
class KProxyListener;

/** What every family's proxy manager shares: the proxies it owns, filed by 64-bit device ID
    and by the hash code of the device name, the two listener lists through which it announces
    them, removal, and the road of a device information record to a new or updated proxy.

    Ownership: every proxy handed to the manager stays owned until it is removed or the
    manager goes, also one that a duplicate device ID pushed out of the ID map. A removed
    proxy on which a queued command still runs is kept aside and deleted at a later network
    tick once its commands have ended, never under a running command.

    Announcements of added and updated proxies reach the proxy listeners on the message thread:
    a receive thread queues them, and the message thread takes every one queued so far in one
    call, so that hundreds of devices found at once cost it a few calls rather than one wait
    of a receive thread each. A proxy that has left the maps by then is not announced.

    Locks: one re-entrant lock guards the maps. It is never held while the message manager's
    lock is awaited or while listeners are called. The listener lists are changed on the
    message thread only. */
class KDeviceProxyManagerBase : public KNetworkTimerListener
{
public:
    /** A source of milliseconds that never goes back (tests give their own). */
    using KMillisecondClock = std::function<juce::int64()>;

    ~KDeviceProxyManagerBase() override;

    /** A proxy of the manager held while the handle lives (see KBaseProxy::KScopedHold):
        what a receive thread uses once the manager's lock is let go, where a removal on
        another thread could otherwise delete the proxy under it. */
    class KHeldDeviceProxy
    {
    public:
        explicit KHeldDeviceProxy (KDeviceProxy* heldProxy);

        KDeviceProxy* get() const noexcept { return proxy; }
        KDeviceProxy* operator->() const noexcept { return proxy; }
        explicit operator bool() const noexcept { return proxy != nullptr; }

        template <typename ProxyClass>
        ProxyClass* as() const { return dynamic_cast<ProxyClass*> (proxy); }

    private:
        KDeviceProxy* proxy = nullptr;
        KBaseProxy::KScopedHold hold;
    };

    /** The proxy with that device ID, or null. Only under the manager's lock, or on the
        thread that alone removes proxies (the message thread): elsewhere take
        kholdDeviceProxy. */
    KDeviceProxy* kgetDeviceProxy (juce::uint64 deviceID);

    /** The proxy with that device ID, held until the handle goes; holds null when unknown. */
    KHeldDeviceProxy kholdDeviceProxy (juce::uint64 deviceID);

    /** The identity record of the proxy with that device ID, or null; the record belongs to
        the proxy. */
    KDeviceID* KgetDeviceID (juce::uint64 deviceID);

    /** Takes the proxy out of the maps, tells the removal listeners, has the device's DSP
        proxies forget its record (as the traits say) and deletes it (at once, or once its
        commands have ended). An unknown ID is logged. */
    void kremoveDeviceProxy (juce::uint64 deviceID);

    /** Removes the proxy of an offline device: true then. An online or unknown device is
        logged (level WARNING) and kept: false. */
    bool KremoveOfflineProxy (juce::uint64 deviceID);

    /** The listeners told of added and updated proxies, and those told of removed ones; null
        and listeners already present are ignored. Message thread. */
    void KaddProxyListener (KProxyListener* listener);
    void KremoveProxyListener (KProxyListener* listener);
    void KaddProxyRemovalListener (KProxyListener* listener);
    void KremoveProxyRemovalListener (KProxyListener* listener);

    /** Deletes the removed proxies whose commands have ended; leaves the timer when none is
        left. Message thread. */
    void KnetworkTimerCallback() override;

    /** Removed proxies still waiting for their commands to end. */
    int KgetRetiredProxyCount() const;

    /** Deletes the proxies that managers, as they were deleted, left to a command that
        outlasted their wait, each once that command has ended; waits up to waitMs in all.
        Answers how many are still left. Message thread, never from a command. */
    static int KdeleteLeftProxies (int waitMs);

    /** The context the proxies made from now on take, and whose timer manager deletes
        retired proxies; the console's default one until the services start. */
    void KsetNetworkContext (const KNetworkContext& context);

    /** Replaces the clock of heartbeat spacing and refresh (null: the steady default). */
    void KsetMillisecondClock (KMillisecondClock clock);

    /** How a family's manager differs in what the shared road does. */
    struct KFamilyTraits
    {
        /** Class name at the head of log lines. */
        juce::String className;

        /** The family word of the removal line ("Cannot find <word> Device Proxy to delete"). */
        juce::String removalWord;

        /** The text after "kaddDeviceProxy: " of a duplicate name. */
        juce::String duplicateNameText = "try to add in duplicate device Name ";

        /** Known proxies are announced as updated after device information. */
        bool announceUpdates = true;

        /** A model without definition is logged. */
        bool logUnknownModel = true;

        /** An online proxy whose reading failed is read again (remote command 6). */
        bool rereadFailedDevice = false;

        /** Proxies are filed by name as well as by ID. */
        bool fileByName = true;

        /** The proxy of an offline device that reports another model is replaced. */
        bool replaceChangedModel = true;

        /** The DSP proxies of a removed device are told to forget its identity record. */
        bool clearDSPRecords = true;
    };

protected:
    explicit KDeviceProxyManagerBase (KFamilyTraits traits);

    /** Files a proxy, which the manager owns from now on, under the device ID (unless it is
        negative as a signed number) and under the hash code of a non-empty name; duplicates
        are logged and then map to the new proxy. added tells whether the ID was new. */
    void kfileDeviceProxy (juce::uint64 deviceID, const juce::String& name, std::unique_ptr<KDeviceProxy> proxy, bool& added,
                           bool byName);

    /** The line of a device ID filed for another proxy; level ERROR with ID and name here. */
    virtual void klogDuplicateID (juce::uint64 deviceID, const juce::String& name);

    /** Device information of one device: finds or makes its proxy (a new one by the model's
        definition and proxy object ID), announces it, and sets its online status. A proxy
        of an offline device whose model changed is replaced. The record belongs to the
        caller. Returns the proxy held, or holding null when none was made. */
    KHeldDeviceProxy kreceiveDeviceInfo (juce::uint64 deviceID, const KDeviceID& record, bool online, bool fresh);

    /** Fills a record from a heartbeat's fields: device ID, model, the MAC from the low 48
        bits of the ID, and each address whose text parses (the others are left as they are;
        the broadcast address follows a parsed mask). */
    static void kfillFromHeartbeat (KDeviceID& record, juce::uint64 deviceID, const juce::String& model, const juce::String& ipAddress,
                                    const juce::String& gateway, const juce::String& subnetMask, bool dhcp);

    /** The proxy of a device that has none yet: by the model's definition, through the object
        factory with the definition's proxy object ID, holding a family record copied from
        what arrived. Null when none can be made (logged as the traits say). Outside the lock:
        it may take long. */
    virtual std::unique_ptr<KDeviceProxy> kmakeProxy (const KDeviceID& record);

    /** The proxy of the object ID through the object factory (extra as the factory's
        argument), made with the manager's network context. */
    std::unique_ptr<KDeviceProxy> kcreateProxy (int proxyObjectID, void* extra);

    /** A new, empty identity record of the family (a copy of what arrives is filed). */
    virtual std::unique_ptr<KDeviceID> kmakeIdentityRecord() const = 0;

    /** Fills what the family's new record takes from its definition; nothing here. */
    virtual void kprepareNewRecord (KDeviceID& record, const KPembraDeviceDefinition& definition);

    /** Gives a new proxy its device definition. */
    virtual void kgiveDefinition (KDeviceProxy& proxy, const KPembraDeviceDefinition& definition);

    /** What the family keeps about a device besides its proxy is forgotten; called under the
        lock when the proxy leaves the maps. Nothing here. */
    virtual void kforgetProxy (juce::uint64 deviceID, const KDeviceProxy* proxy);

    /** Announces a proxy filed under the device ID to the proxy listeners as added or
        updated: at once on the message thread (after any announcement still queued), queued
        for it on any other thread. Must not be called under the manager's lock. */
    void kannounceProxy (juce::uint64 deviceID, KDeviceProxy* proxy, bool added);

    /** Makes every queued announcement now. Message thread. */
    void KannounceQueuedProxies();

    /** Calls the function on every proxy of the ID map, in device ID order, under the lock. */
    void kforEachProxy (const std::function<void (KDeviceProxy&)>& function);

    /** The current time of the manager's clock. */
    juce::int64 kgetMilliseconds() const;

    const KFamilyTraits traits;

    /** Guards the maps (and what the families keep beside them). Re-entrant. */
    juce::CriticalSection lock;

private:
    /** True when this thread is to make the device's proxy: there is none and no other
        thread makes one; otherwise false once there is one (waiting while another thread
        makes it). A true answer is ended with kendMaking, after the proxy is filed or given
        up. Never under the lock. */
    bool kbeginMaking (juce::uint64 deviceID);
    void kendMaking (juce::uint64 deviceID);

    /** Whether the proxy is still the one filed under the device ID. */
    bool kisFiled (juce::uint64 deviceID, const KDeviceProxy* proxy);

    /** A copy of the network context, taken under the lock. */
    KNetworkContext kgetContext() const;

    /** Hands the proxy from the owners to deletion: at once when no command runs on it. */
    void kretireProxy (KDeviceProxy* proxy);

    std::vector<std::unique_ptr<KDeviceProxy>> ownedProxies;
    std::map<juce::uint64, KDeviceProxy*> proxiesByID;
    std::map<int, KDeviceProxy*> proxiesByName;

    // The devices whose proxy a thread is making now, outside the lock.
    std::mutex makingMutex;
    std::condition_variable madeOrGivenUp;
    std::set<juce::uint64> making;

    juce::CriticalSection retiredLock;
    std::vector<std::unique_ptr<KDeviceProxy>> retiredProxies;

    KMillisecondClock clock;

    /** Guarded by the lock; copied where it is used outside it. */
    KNetworkContext networkContext;

    KConcurrentListenerList<KProxyListener> proxyListeners;
    KConcurrentListenerList<KProxyListener> removalListeners;

    /** An announcement on its way to the message thread; the proxy is held until then. */
    struct KPendingAnnouncement
    {
        juce::uint64 deviceID = 0;
        bool added = false;
        KHeldDeviceProxy proxy;
    };

    juce::CriticalSection announcementLock;
    std::vector<KPendingAnnouncement> pendingAnnouncements;

    struct KAnnouncer;
    std::unique_ptr<KAnnouncer> announcer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProxyManagerBase)
};

/** The one process-wide manager of a class: made on first use, deleted on demand (with every
    proxy it holds), after which the next use makes a new, empty one. */
template <typename Manager>
class KProxyManagerInstance
{
public:
    static Manager* Kget()
    {
        const juce::ScopedLock sl (instanceLock());
        auto& instance = slot();
        if (instance == nullptr)
            instance = std::make_unique<Manager>();
        return instance.get();
    }

    /** The manager if it exists; never makes one. */
    static Manager* Kfind()
    {
        const juce::ScopedLock sl (instanceLock());
        return slot().get();
    }

    static void Kdelete()
    {
        std::unique_ptr<Manager> deleted;
        {
            const juce::ScopedLock sl (instanceLock());
            deleted = std::move (slot());
        }
    }

private:
    static juce::CriticalSection& instanceLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    static std::unique_ptr<Manager>& slot()
    {
        static std::unique_ptr<Manager> instance;
        return instance;
    }
};
