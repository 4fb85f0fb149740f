/*
 * Turns the proxies that the family managers report into physical devices and tells listeners when
 * devices come, change or go. The proxy handlers make a device or pair a Dante interface with its
 * host; KaddDevice queues the new device, and a "P" message brings its announcement to the message
 * thread. deviceLock covers the device map, the queue and the listener lists; danteLock covers the
 * two maps of waiting Dante proxies and comes second where both are held. Changes only set a flag,
 * which the network timer or KstopListening turns into a write of the known-device file.
 */
#include "discovery/KPhysicalDeviceManager.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceListener.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KRegularFile.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KUserFiles.h"
#include "foundation/KXmlEnvelope.h"
#include "model/KObjectFactory.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KDanteDeviceProxyManager.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/KVarlinkDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxyManager.h"

#include <functional>

namespace
{
    juce::CriticalSection& physicalDeviceManagerInstanceLock()
    {
        static juce::CriticalSection instanceLock;
        return instanceLock;
    }

    std::unique_ptr<KPhysicalDeviceManager>& physicalDeviceManagerInstance()
    {
        static std::unique_ptr<KPhysicalDeviceManager> instance;
        return instance;
    }

    constexpr const char* kPhysicalManagerAddedPrefix = "KPhysicalDeviceManager::KproxyAddedHandler: ";
    constexpr const char* kPhysicalManagerDanteProducts[] = { "Pembra Module", "Jov2 Module", "Mirt Device", "Relva Device" };

    /** One row of the proxy classes the manager makes devices for, in matching order. */
    struct PhysicalManagerProxyClass
    {
        std::function<bool (KDeviceProxy&)> matches;
        int objectID;
        const char* definitionName; ///< null: no device definition needed
        bool canCarryDante;
    };

    // True for ProxyClass and for whatever derives from it. As the first matching row wins, a
    // base-class row placed too early would take its subclasses' proxies.
    template <typename ProxyClass>
    bool physicalManagerIs (KDeviceProxy& proxy)
    {
        return dynamic_cast<ProxyClass*> (&proxy) != nullptr;
    }

    /** Subclasses come before the classes they derive from. */
    const std::vector<PhysicalManagerProxyClass>& physicalManagerProxyClasses()
    {
        static const std::vector<PhysicalManagerProxyClass> classes {
            { physicalManagerIs<KVarlinkDeviceProxy>, 320010, nullptr, false },
            { physicalManagerIs<KCalvoriaDSPDeviceProxy>, 320002, "Calvoria DSP", true },
            { physicalManagerIs<KCalvoriaMiniDeviceProxy>, 320003, "Calvoria Mini", false },
            { physicalManagerIs<KCalvoriaTouchDeviceProxy>, 320004, "Calvoria Touch", false },
            { physicalManagerIs<KCalvoriaPCDeviceProxy>, 320005, "Calvoria PC", false },
            { physicalManagerIs<KCalvoriaSMDeviceProxy>, 320006, "Calvoria SM", false },
            { physicalManagerIs<KPembraJovIODeviceProxy>, 320013, "Pembra Jov_IO", true },
            { physicalManagerIs<KPembraDSPDeviceProxy>, 320008, "Pembra DSP", true },
            { physicalManagerIs<KPembraControlDeviceProxy>, 320009, "Pembra Control", false },
            { physicalManagerIs<KTapviewDeviceProxy>, 320011, "Tapview", false },
            { physicalManagerIs<KJovFennaDeviceProxy>, 320014, "Jov Fenna", false },
            { physicalManagerIs<KBrastelDeviceProxy>, 320012, "Brastel", false },
            { physicalManagerIs<KGallentaDSPDeviceProxy>, 320015, "Gallenta DSP", true },
        };
        return classes;
    }

    /** The definition of the model the proxy's record reports, as the proxy managers resolve
        it; null without a record or a definition. */
    const KPembraDeviceDefinition* physicalManagerResolvedDefinition (KDeviceProxy& proxy)
    {
        const auto* record = proxy.KgetDeviceIDRecord();
        return record != nullptr ? KDefinitionLibraryManager::KgetInstance().KresolveReportedModel (record->KgetModelName())
                                 : nullptr;
    }

    /** The device definition is held by the proxies of the first family and by the Gallenta
        ones; a proxy class that does not hold one has nothing to miss. A proxy made without
        one gets the definition of its reported model, when there is one, as its manager
        would have given it. */
    bool physicalManagerLacksDefinition (KDeviceProxy& proxy)
    {
        if (auto* family = dynamic_cast<KCalvoriaDeviceProxy*> (&proxy))
        {
            // The library is asked only when the definition is missing, and the answer is read
            // again afterwards because the lookup may just have supplied it.
            if (family->KgetDeviceDefinition() == nullptr)
                if (const auto* definition = physicalManagerResolvedDefinition (proxy))
                    family->KsetDeviceDefinitionCache (definition);
            return family->KgetDeviceDefinition() == nullptr;
        }

        if (auto* gallenta = dynamic_cast<KGallentaDeviceProxy*> (&proxy))
        {
            if (gallenta->KgetDeviceDefinition() == nullptr)
                gallenta->KsetDeviceDefinition (physicalManagerResolvedDefinition (proxy));
            return gallenta->KgetDeviceDefinition() == nullptr;
        }
        return false;
    }

    // Upper case lets a key made from bytes meet one taken from a device name, which
    // khandleDanteProxy raises too: a name with "0a" then agrees with bytes that give "0A".
    juce::String physicalManagerMACText (const std::optional<KMACBytes>& mac)
    {
        return KUtility::KconvertMACBytesToText (mac.has_value() ? mac->data() : nullptr).toUpperCase();
    }

    /** The Dante MAC a family proxy reports (a Pembra proxy's is its record's DANTE_MAC_1);
        null for other proxies. */
    std::optional<KMACBytes> physicalManagerDanteMAC (KDeviceProxy& proxy)
    {
        if (auto* family = dynamic_cast<KCalvoriaDeviceProxy*> (&proxy))
            return family->KgetDanteMAC1();
        return std::nullopt;
    }

    // Decides which key khandleDanteProxy uses. The product type has to equal a listed one
    // exactly, case included; a proxy whose record is of another class counts as no module and is
    // judged by its name.
    bool physicalManagerIsProcessorModule (KDanteDeviceProxy& proxy)
    {
        const auto* record = dynamic_cast<const KDanteDeviceID*> (proxy.KgetDeviceIDRecord());
        if (record == nullptr)
            return false;

        for (const auto* product : kPhysicalManagerDanteProducts)
            if (record->KgetProductType() == product)
                return true;

        return false;
    }

    /** Removes every entry that names the proxy. */
    void physicalManagerForgetWaiting (std::unordered_map<juce::uint64, KDanteDeviceProxy*>& waiting, const KBaseProxy* proxy)
    {
        for (auto it = waiting.begin(); it != waiting.end();)
        {
            // erase already yields the next entry, so the iterator is advanced only in the other
            // branch; doing both would skip entries.
            if (it->second == proxy)
                it = waiting.erase (it);
            else
                ++it;
        }
    }

    /** Hands what the file remembers to the families' proxy managers as offline devices. */
    class PhysicalManagerOfflineDevices : public KPhysicalDeviceManager::KKnownDeviceHandler
    {
    public:
        void KcalvoriaRecord (KCalvoriaDeviceID& record) override
        {
            KCalvoriaDeviceProxyManager::KgetInstance()->KDeviceInfoReceived (record.KgetDeviceID(), &record);
        }

        void KpembraRecord (KPembraDeviceID& record) override
        {
            KPembraDeviceProxyManager::KgetInstance()->KDeviceInfoReceived (record.KgetDeviceID(), &record);
        }

        void KdanteRecord (KDanteDeviceID&) override
        {
            // Dante devices are found afresh; their manager is only made ready.
            KDanteDeviceProxyManager::KgetInstance();
        }

        void KvarlinkRecord (KVarlinkDeviceID& record) override
        {
            KVarlinkDeviceProxyManager::KgetInstance()->KDeviceInfoReceived (record.KgetDeviceID(), &record, false);
        }
    };

    /** The four proxy managers the manager listens to, and the Gallenta one. */
    std::vector<KDeviceProxyManagerBase*> physicalManagerProxyManagers()
    {
        return { KDanteDeviceProxyManager::KgetInstance(), KCalvoriaDeviceProxyManager::KgetInstance(),
                 KPembraDeviceProxyManager::KgetInstance(), KVarlinkDeviceProxyManager::KgetInstance(),
                 KGallentaDeviceProxyManager::KgetInstance() };
    }
}

//==============================================================================
KPhysicalDeviceManager* KPhysicalDeviceManager::KgetInstance()
{
    // The lock covers construction too, so two threads asking at once get the same object. The
    // constructor must not ask for the instance: the pointer is still empty then, and the
    // re-entrant lock would let it build another.
    const juce::ScopedLock sl (physicalDeviceManagerInstanceLock());
    auto& instance = physicalDeviceManagerInstance();
    if (instance == nullptr)
        instance.reset (new KPhysicalDeviceManager());

    return instance.get();
}

// Creates nothing, so null means there is no manager. KdeleteInstance empties the pointer before
// it destroys the object, so a watcher asking here during the teardown gets null, whereas
// KgetInstance would build a new manager.
KPhysicalDeviceManager* KPhysicalDeviceManager::KfindInstance()
{
    const juce::ScopedLock sl (physicalDeviceManagerInstanceLock());
    return physicalDeviceManagerInstance().get();
}

void KPhysicalDeviceManager::KdeleteInstance()
{
    std::unique_ptr<KPhysicalDeviceManager> deleted;
    {
        const juce::ScopedLock sl (physicalDeviceManagerInstanceLock());
        deleted = std::move (physicalDeviceManagerInstance());
    }
    // Destroyed outside the instance lock: the devices' watchers may ask for the instance.
}

KPhysicalDeviceManager::KPhysicalDeviceManager()
{
    // The manager listens to itself: KaddDevice posts "P", and JUCE delivers it later on the
    // message thread, where kannounceQueuedDevices runs.
    addActionListener (this);
}

// Leaving the proxy managers is the work of KstopListening, so that call belongs before the
// destruction. Removal listeners are not told of the devices that go here, unlike in
// kremoveDevice.
KPhysicalDeviceManager::~KPhysicalDeviceManager()
{
    if (listening)
        if (auto* timer = timerContext.KfindTimerManager())
            timer->KremoveTimerListener (this);

    const juce::ScopedLock sl (deviceLock);
    announcementQueue.clear();

    // One at a time, each out of the map first, so that a watcher told of one device's
    // destruction never finds a half-destroyed device by its ID. The proxies outlive the
    // devices and stop sending to this manager.
    while (! devices.empty())
    {
        auto device = std::move (devices.begin()->second);
        devices.erase (devices.begin());
        if (auto* proxy = device->KgetProxy())
            proxy->removeActionListener (this);
        if (auto* dante = device->KgetDanteProxy())
            dante->removeActionListener (this);
        device.reset();
    }

    removeActionListener (this);
}

//==============================================================================
void KPhysicalDeviceManager::KstartListening (const KNetworkContext& context)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* manager : physicalManagerProxyManagers())
    {
        manager->KaddProxyListener (this);
        manager->KaddProxyRemovalListener (this);
    }

    // Remembered before the flag changes: a second call moves the timer listener from the old
    // context to the new one but does not read the file again.
    const bool wasListening = listening;
    if (wasListening)
        if (auto* timer = timerContext.KfindTimerManager())
            timer->KremoveTimerListener (this);

    timerContext = context;
    if (auto* timer = timerContext.KgetTimerManager())
        timer->KaddTimerListener (this);
    listening = true;

    // Comes last, so that this manager is already registered when the file's records go to the
    // proxy managers, and a proxy they announce meanwhile reaches KproxyAddedHandler.
    if (! wasListening)
        KreadDeviceListXML();
}

void KPhysicalDeviceManager::KstopListening()
{
    {
        const juce::ScopedLock sl (deviceLock);
        // A "P" still on its way then finds an empty queue and announces nothing.
        announcementQueue.clear();
    }

    for (auto* manager : physicalManagerProxyManagers())
    {
        manager->KremoveProxyListener (this);
        manager->KremoveProxyRemovalListener (this);
    }

    if (auto* timer = timerContext.KfindTimerManager())
        timer->KremoveTimerListener (this);
    listening = false;

    // The timer no longer calls, so a change it has not yet saved is written here; without one the
    // file is not touched.
    if (deviceListChanged.exchange (false))
        kupdateDeviceListXML();
}

//==============================================================================
void KPhysicalDeviceManager::KproxyAddedHandler (KBaseProxy* baseProxy)
{
    auto* proxy = dynamic_cast<KDeviceProxy*> (baseProxy);
    if (proxy == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kPhysicalManagerAddedPrefix) + "Null Device Proxy object to add. Abort Adding Device!");
        return;
    }

    if (auto* dante = dynamic_cast<KDanteDeviceProxy*> (proxy))
    {
        // True means the Dante proxy was joined to a host or put aside to wait, and needs no
        // device of its own. False sends it on to kmakeDevice as a standalone Dante device.
        if (khandleDanteProxy (*dante))
        {
            KmarkDeviceListChanged();
            return;
        }
    }

    bool canCarryDante = false;
    auto device = kmakeDevice (*proxy, canCarryDante);
    if (device == nullptr)
        return;

    auto* made = device.get();
    // Done while the device is still outside the map, where no other thread can reach it. The
    // result is kept, since listeners are told only after the map owns the device.
    const bool attached = canCarryDante && KattachPendingDanteProxy (proxy, made);
    proxy->addActionListener (this);

    {
        const juce::ScopedLock sl (deviceLock);
        // deviceLock is held across both steps, so no other thread can remove the device before
        // the update is told. If KaddDevice refuses the ID, the device dies with the argument, and
        // && keeps made from being used. Listeners hear this update before KphysicalDeviceAdded,
        // which waits for the "P" message.
        if (KaddDevice (proxy->KgetDeviceID64(), std::move (device)) && attached)
            ktellUpdated (made);
    }

    KmarkDeviceListChanged();
}

// The first matching row gives the object ID, and the factory builds the device from it. A missing
// definition, an unknown proxy class and a factory that yields nothing each log and return null.
// canCarryDante is written only when a row matches, so the caller has to start it at false.
std::unique_ptr<KPhysicalDevice> KPhysicalDeviceManager::kmakeDevice (KDeviceProxy& proxy, bool& canCarryDante)
{
    int objectID = 0;
    if (dynamic_cast<KDanteDeviceProxy*> (&proxy) != nullptr)
    {
        objectID = 320007;
    }
    else
    {
        for (const auto& row : physicalManagerProxyClasses())
        {
            if (! row.matches (proxy))
                continue;

            if (row.definitionName != nullptr && physicalManagerLacksDefinition (proxy))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kPhysicalManagerAddedPrefix) + row.definitionName
                                                      + " Device Definition is null. Abort Adding Device!");
                return nullptr;
            }

            objectID = row.objectID;
            canCarryDante = row.canCarryDante;
            break;
        }
    }

    if (objectID == 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kPhysicalManagerAddedPrefix) + "Unexpected Proxy Type \""
                                              + juce::String (proxy.KgetObjectID()) + "\". Abort Adding Device!");
        return nullptr;
    }

    // The factory hands its extra argument on as the device's KDeviceProxy*.
    auto device = KObjectFactory::KcreateObjectAs<KPhysicalDevice> (objectID, nullptr, static_cast<void*> (&proxy));
    if (device == nullptr)
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (kPhysicalManagerAddedPrefix) + "No device class for object ID "
                                              + juce::String (objectID) + ". Abort Adding Device!");
    return device;
}

// Pairs by one of two keys. A processor module's own MAC is compared with the Dante MAC a host
// reports; for another Dante device the name must itself be a valid MAC text, which is compared
// with a host's own MAC. Without a host the proxy waits for KattachPendingDanteProxy. False means
// the name is no MAC, and nothing has changed.
bool KPhysicalDeviceManager::khandleDanteProxy (KDanteDeviceProxy& danteProxy)
{
    const bool module = physicalManagerIsProcessorModule (danteProxy);
    juce::String key;
    if (module)
    {
        key = physicalManagerMACText (danteProxy.KgetMACAddress());
    }
    else
    {
        key = danteProxy.KgetDeviceName().toUpperCase();
        if (! KUtility::KisValidMACAddressText (key))
            return false;
    }

    // The host search takes the device lock and gives it back before the Dante lock.
    auto* host = module ? KfindDeviceByDanteMAC (key) : KfindDeviceByMAC (key);
    if (host != nullptr)
    {
        const juce::ScopedLock sl (deviceLock);
        host->KsetDanteProxy (&danteProxy);
        danteProxy.addActionListener (this);
        ktellUpdated (host);
        return true;
    }

    const juce::ScopedLock dl (danteLock);
    auto& waiting = module ? waitingModules : waitingMACNamed;
    // KattachPendingDanteProxy has to hash the same upper-case text to find this entry. The proxy
    // gets no action listener while it waits; that follows when it is attached.
    waiting.emplace ((juce::uint64) key.hashCode64(), &danteProxy); // an earlier proxy under the key stays
    return true;
}

// The other half of khandleDanteProxy, for a host that turns up after its Dante interface. A
// KPembraDSPDeviceProxy looks in waitingModules under the Dante MAC it reports, another family
// proxy in waitingMACNamed under its own MAC. Listeners are left to the caller, because the device
// may not be in the map yet.
bool KPhysicalDeviceManager::KattachPendingDanteProxy (KBaseProxy* proxy, KPhysicalDevice* device)
{
    if (device == nullptr)
        return false;

    // KproxyUpdatedHandler comes here with deviceLock held, so the order is deviceLock, then
    // danteLock. Code under danteLock must not go for deviceLock, or two threads could each wait
    // for the other.
    const juce::ScopedLock dl (danteLock);

    juce::String key;
    std::unordered_map<juce::uint64, KDanteDeviceProxy*>* waiting = nullptr;
    // Asked before the family class: a proxy that is both would otherwise be looked up by its own
    // MAC in the wrong map.
    if (auto* pembra = dynamic_cast<KPembraDSPDeviceProxy*> (proxy))
    {
        key = physicalManagerMACText (physicalManagerDanteMAC (*pembra));
        waiting = &waitingModules;
    }
    else if (auto* family = dynamic_cast<KCalvoriaDeviceProxy*> (proxy))
    {
        key = physicalManagerMACText (family->KgetMACAddress());
        waiting = &waitingMACNamed;
    }
    else
    {
        return false;
    }

    const auto found = waiting->find ((juce::uint64) key.hashCode64());
    if (found == waiting->end())
        return false;

    auto* dante = found->second;
    waiting->erase (found);
    device->KsetDanteProxy (dante);
    dante->addActionListener (this);
    return true;
}

// Finds the device by the proxy's present ID and makes none when it is missing. Pairing is tried
// again because an update may bring a MAC that was not known when the device was added.
void KPhysicalDeviceManager::KproxyUpdatedHandler (KBaseProxy* baseProxy)
{
    auto* proxy = dynamic_cast<KDeviceProxy*> (baseProxy);
    auto* device = proxy != nullptr ? KgetPhysicalDevice (proxy->KgetDeviceID64()) : nullptr;
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::KproxyUpdatedHandler: Null Device Proxy object to update. Abort operation!");
        return;
    }

    proxy->addActionListener (this);

    {
        const juce::ScopedLock sl (deviceLock);
        if (KattachPendingDanteProxy (proxy, device))
            ktellUpdated (device);
    }

    KmarkDeviceListChanged();
}

void KPhysicalDeviceManager::KproxyRemovedHandler (KBaseProxy* baseProxy)
{
    {
        // A waiting Dante proxy is not owned here: once its manager deletes it, nothing may
        // attach it any more.
        const juce::ScopedLock dl (danteLock);
        // This block gives danteLock back before deviceLock is taken below; holding both in that
        // order would cross the order used in KproxyUpdatedHandler.
        physicalManagerForgetWaiting (waitingModules, baseProxy);
        physicalManagerForgetWaiting (waitingMACNamed, baseProxy);
    }

    if (auto* proxy = dynamic_cast<KDeviceProxy*> (baseProxy))
    {
        const juce::ScopedLock sl (deviceLock);

        // The map key is the ID the proxy had when its device was added. If that was 5 and the
        // proxy now reports 7, this lookup misses entry 5, and the search by pointer below finds
        // it.
        const auto id = proxy->KgetDeviceID64();
        if (devices.find (id) != devices.end())
            kremoveDevice (id);

        // A device that still holds the proxy under another ID (its ID changed) goes too, and
        // a host lets go of a Dante interface that is going.
        std::vector<juce::uint64> holders;
        for (auto& entry : devices)
        {
            if (entry.second->KgetProxy() == proxy)
                holders.push_back (entry.first);
            else if (entry.second->KgetDanteProxy() == proxy)
                entry.second->KsetDanteProxy (nullptr);
        }
        // The IDs are collected first because kremoveDevice erases from the map, which would
        // invalidate the iteration above.
        for (const auto holder : holders)
            kremoveDevice (holder);

        proxy->removeActionListener (this);
    }

    KmarkDeviceListChanged();
}

// "P" is what KaddDevice posts. The five lower-case messages only mark the list, so a burst of
// them between two timer calls costs one write at most. Other messages are ignored.
void KPhysicalDeviceManager::actionListenerCallback (const juce::String& message)
{
    if (message == "P")
        kannounceQueuedDevices();
    else if (message == "i" || message == "a" || message == "d" || message == "j" || message == "k")
        KmarkDeviceListChanged();
}

void KPhysicalDeviceManager::KnetworkTimerCallback()
{
    // The flag is cleared before the write, so a change marked while the file is being written is
    // kept for the next timer call.
    if (deviceListChanged.exchange (false))
        kupdateDeviceListXML();
}

//==============================================================================
bool KPhysicalDeviceManager::KaddDevice (juce::uint64 deviceID, std::unique_ptr<KPhysicalDevice> device)
{
    const juce::ScopedLock sl (deviceLock);

    if (device == nullptr)
        return false;

    // A refused device is destroyed, since its ownership came in with the argument: a caller that
    // kept a raw pointer may use it only after true.
    if (devices.find (deviceID) != devices.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::KaddDevice: try to add in duplicate device");
        return false;
    }

    // One "P" announces every device queued before it comes: devices found together cost
    // the message thread one call.
    if (announcementQueue.empty())
        sendActionMessage ("P");
    // If three devices are added before the message arrives, only the first finds the queue empty;
    // one "P" is sent, and its callback announces all three in order of adding. The callback needs
    // deviceLock, so it cannot look at the queue before this line has run. The raw pointer stays
    // valid because kremoveDevice clears it from the queue before the device is destroyed.
    announcementQueue.push_back (device.get());
    devices.emplace (deviceID, std::move (device));
    KmarkDeviceListChanged();
    return true;
}

// The device leaves the map and the queue, then the removal listeners are told, and only then is
// it destroyed. A listener thus gets a whole object, while KgetPhysicalDevice already returns null
// for its ID.
void KPhysicalDeviceManager::kremoveDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (deviceLock);

    const auto found = devices.find (deviceID);
    if (found == devices.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::kremoveDevice: cannot find device to remove");
        return;
    }

    auto device = std::move (found->second);
    devices.erase (found);

    // Not announced any more: "P" must not name a destroyed device.
    announcementQueue.erase (std::remove (announcementQueue.begin(), announcementQueue.end(), device.get()), announcementQueue.end());

    removalListeners.Kcall ([&] (KPhysicalDeviceListener& l) { l.KphysicalDeviceRemoved (device.get()); });
    device.reset();
    KmarkDeviceListChanged();
}

// The lock covers only the lookup. The map goes on owning the device, so a caller that keeps the
// pointer has to drop it on KphysicalDeviceRemoved.
KPhysicalDevice* KPhysicalDeviceManager::KgetPhysicalDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (deviceLock);

    const auto found = devices.find (deviceID);
    return found != devices.end() ? found->second.get() : nullptr;
}

// Adds to deviceIDs without clearing it; the result tells whether this call found a match. The IDs
// come from the records, not from the map keys.
bool KPhysicalDeviceManager::KgetDeviceIDsOfModel (const juce::String& modelName, juce::Array<juce::int64>& deviceIDs)
{
    const juce::ScopedLock sl (deviceLock);

    bool any = false;
    for (auto& entry : devices)
    {
        const auto* record = entry.second->KgetDeviceIDRecord();
        const auto model = record != nullptr ? record->KgetModelName() : juce::String();
        if (model == modelName)
        {
            deviceIDs.add (record != nullptr ? (juce::int64) record->KgetDeviceID() : 0);
            any = true;
        }
    }
    return any;
}

bool KPhysicalDeviceManager::KgetDanteDeviceIDsWithChannelCounts (juce::int32 inputCount, juce::int32 outputCount,
                                                                 juce::Array<juce::int64>& deviceIDs)
{
    const juce::ScopedLock sl (deviceLock);

    bool any = false;
    for (auto& entry : devices)
    {
        auto* dante = dynamic_cast<KDantePhysicalDevice*> (entry.second.get());
        if (dante != nullptr && dante->KgetDanteInputCount() == inputCount && dante->KgetDanteOutputCount() == outputCount)
        {
            // The unsigned key keeps its bits in the signed array: 0xFFFFFFFFFFFFFFFF appears as
            // -1 and has to be cast back for a lookup.
            deviceIDs.add ((juce::int64) entry.first);
            any = true;
        }
    }
    return any;
}

// True means the name is free: a device with exactly this name, case included, gives false, and an
// empty map gives true.
bool KPhysicalDeviceManager::KcheckAllDevices (const juce::String& name)
{
    const juce::ScopedLock lock (deviceLock);
    for (const auto& entry : devices)
        if (entry.second->KgetDeviceName() == name)
            return false;
    return true;
}

// The managers are asked in turn, and || stops at the first that reports a removal. The device map
// is not touched here; its entry goes through KproxyRemovedHandler.
bool KPhysicalDeviceManager::KremoveOfflineDevice (juce::uint64 deviceID)
{
    return KCalvoriaDeviceProxyManager::KgetInstance()->KremoveOfflineProxy (deviceID)
        || KPembraDeviceProxyManager::KgetInstance()->KremoveOfflineProxy (deviceID)
        || KDanteDeviceProxyManager::KgetInstance()->KremoveOfflineProxy (deviceID)
        || KVarlinkDeviceProxyManager::KgetInstance()->KremoveOfflineProxy (deviceID);
}

// Goes by the Dante MAC the host's proxy reports, not by an attached Dante proxy, so a host can be
// found before its interface is joined. macText has to be in upper case, as the compared text is.
KPhysicalDevice* KPhysicalDeviceManager::KfindDeviceByDanteMAC (const juce::String& macText)
{
    const juce::ScopedLock sl (deviceLock);

    for (auto& entry : devices)
    {
        auto* proxy = entry.second->KgetProxy();
        const auto mac = proxy != nullptr ? physicalManagerDanteMAC (*proxy) : std::nullopt;
        if (mac.has_value() && physicalManagerMACText (mac) == macText)
            return entry.second.get();
    }
    return nullptr;
}

KPhysicalDevice* KPhysicalDeviceManager::KfindDeviceByMAC (const juce::String& macText)
{
    const juce::ScopedLock sl (deviceLock);

    for (auto& entry : devices)
    {
        auto* proxy = entry.second->KgetProxy();
        const auto mac = proxy != nullptr ? proxy->KgetMACAddress() : std::nullopt;
        // has_value is tested first so that a device without a MAC cannot match through the text
        // made from a null pointer.
        if (mac.has_value() && physicalManagerMACText (mac) == macText)
            return entry.second.get();
    }
    return nullptr;
}

int KPhysicalDeviceManager::KgetWaitingDanteModuleCount()
{
    const juce::ScopedLock dl (danteLock);
    return (int) waitingModules.size();
}

int KPhysicalDeviceManager::KgetWaitingMACNamedDanteCount()
{
    const juce::ScopedLock dl (danteLock);
    return (int) waitingMACNamed.size();
}

//==============================================================================
void KPhysicalDeviceManager::KaddDeviceListener (KPhysicalDeviceListener* listener)
{
    const juce::ScopedLock sl (deviceLock);
    deviceListeners.Kadd (listener);
}

void KPhysicalDeviceManager::KremoveDeviceListener (KPhysicalDeviceListener* listener)
{
    // Waits for deviceLock, which is held while listeners are called: once this returns, no other
    // thread is still inside a call from this list.
    const juce::ScopedLock sl (deviceLock);
    deviceListeners.Kremove (listener);
}

void KPhysicalDeviceManager::KaddRemovalListener (KPhysicalDeviceListener* listener)
{
    const juce::ScopedLock sl (deviceLock);
    removalListeners.Kadd (listener);
}

void KPhysicalDeviceManager::KremoveRemovalListener (KPhysicalDeviceListener* listener)
{
    const juce::ScopedLock sl (deviceLock);
    removalListeners.Kremove (listener);
}

// Runs on the calling thread with deviceLock held through the callbacks. A listener may call back
// into the manager, as the lock is re-entrant, but must not wait for another thread that needs it.
void KPhysicalDeviceManager::ktellUpdated (KPhysicalDevice* device)
{
    const juce::ScopedLock sl (deviceLock);
    deviceListeners.Kcall ([device] (KPhysicalDeviceListener& l) { l.KphysicalDeviceUpdated (device); });
}

void KPhysicalDeviceManager::kannounceQueuedDevices()
{
    const juce::ScopedLock sl (deviceLock);

    // A listener may remove a device while it is told: the queue is read afresh each time.
    while (! announcementQueue.empty())
    {
        auto* device = announcementQueue.front();
        // Erased before the listeners are told: a listener's own removal may shift the queue, and
        // a later erase of the front would then drop a device not yet announced.
        announcementQueue.erase (announcementQueue.begin());
        deviceListeners.Kcall ([device] (KPhysicalDeviceListener& l) { l.KphysicalDeviceAdded (device); });
    }
}

//==============================================================================
void KPhysicalDeviceManager::KmarkDeviceListChanged()
{
    deviceListChanged = true;
}

// An empty File stands for no usable folder, and the reading and writing methods test for it.
// Relative paths are turned away because juce::File expects an absolute one.
juce::File KPhysicalDeviceManager::KgetDeviceListFile()
{
    const auto folder = KUtility::KgetSystemSettings().appDataFolder.Kget();
    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};
    return juce::File (folder).getChildFile (kKnownDeviceFileName);
}

namespace
{
    // Serves both the content used for comparison and the saved file. If the two were written
    // differently, the equality test in kupdateDeviceListXML would fail and each marked change
    // would rewrite the file.
    bool physicalManagerWriteDevices (juce::OutputStream& stream, const std::vector<KDeviceID*>& records)
    {
        if (! stream.writeText ("\n<DEVICES>", false, false, nullptr))
            return false;

        // A record's own write result is not looked at: the next record still gets its turn.
        for (auto* record : records)
            record->KsaveXML (stream);

        return stream.writeText ("\n</DEVICES>", false, false, nullptr);
    }
}

// The pointers belong to the devices and hold only while the caller itself keeps deviceLock, since
// the lock taken here ends on return. Devices without a record are left out of the saved list.
std::vector<KDeviceID*> KPhysicalDeviceManager::kgetDeviceRecords()
{
    const juce::ScopedLock sl (deviceLock);

    std::vector<KDeviceID*> records;
    for (auto& entry : devices)
        if (auto* record = entry.second->KgetDeviceIDRecord())
            records.push_back (record);
    return records;
}

juce::MemoryBlock KPhysicalDeviceManager::KgetDeviceListXML()
{
    const juce::ScopedLock sl (deviceLock);
    const auto records = kgetDeviceRecords();

    juce::MemoryOutputStream stream;
    KUtility::KwriteXMLFileHeader (stream, kKnownDeviceFileType);
    physicalManagerWriteDevices (stream, records);
    KUtility::KwriteXMLFileFooter (stream);
    return stream.getMemoryBlock();
}

void KPhysicalDeviceManager::kupdateDeviceListXML()
{
    const auto target = KgetDeviceListFile();
    if (target == juce::File() || target.isDirectory())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager->kupdateDeviceListXML: Cannot open device list file");
        return;
    }

    // Held until the save is over: the save callback uses records that point into the devices, and
    // the list must not change between the comparison and the write.
    const juce::ScopedLock sl (deviceLock);
    const auto content = KgetDeviceListXML();

    // Read without waiting: a pipe in the file's place must not hold the device lock.
    juce::MemoryBlock existing;
    KFileRefusal refusal = KFileRefusal::none;
    // A file that already holds these bytes is left alone. A failed read counts as a difference,
    // so a file that is not there yet gets written.
    if (KUtility::KreadRegularFile (target, existing, (juce::int64) content.getSize(), refusal) && existing == content)
        return;

    const auto records = kgetDeviceRecords();
    const auto result = KUtility::KsaveEnvelopedXMLFile (target, kKnownDeviceFileName, kKnownDeviceFileType,
                                                         [&records] (juce::OutputStream& stream) { return physicalManagerWriteDevices (stream, records); });

    switch (result)
    {
        case K_SAVE_OK:
            break;
        case K_SAVE_HEADER_FAILED:
            KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::kupdateDeviceListXML: Error writing header");
            break;
        // Both results log the footer's text, so that log line can also stand for a device list
        // that failed to write.
        case K_SAVE_FOOTER_FAILED:
        case K_SAVE_CONTENT_FAILED:
            KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::kupdateDeviceListXML: Error writing footer");
            break;
        case K_SAVE_TEMPORARY_FILE_FAILED:
            KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager->kupdateDeviceListXML: Cannot open device list file");
            break;
        case K_SAVE_FLUSH_FAILED:
        case K_SAVE_MOVE_FAILED:
        default:
            KUtility::KwriteLog (K_LOG_ERROR, "KPhysicalDeviceManager::kupdateDeviceListXML: Error copying temp file to device file");
            break;
    }
}

//==============================================================================
bool KPhysicalDeviceManager::KreadDeviceListXML()
{
    const auto file = KgetDeviceListFile();
    // Each path returns true: with a missing, empty or refused file there is simply no remembered
    // device to hand over.
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() == 0)
        return true;

    // The framework's own file parser would follow a document type declaration elsewhere and
    // loops on some processing instructions: the file is read through the outside-XML road. A
    // refused file is kept for a look, and out of the way of the next write.
    static constexpr KUserFileKind knownDeviceFileKind { "KPhysicalDeviceManager::KreadDeviceListXML", "known-device file",
                                                         "DEVICES", "no device is read from it" };
    const auto root = KUtility::KreadUserFile (file, knownDeviceFileKind);
    if (root == nullptr)
        return true;

    // Covers the whole hand-over. Proxies announced on this thread can still be added, because the
    // lock is re-entrant; other threads wait until the file is through.
    const juce::ScopedLock sl (deviceLock);
    PhysicalManagerOfflineDevices offline;
    KreadKnownDeviceElements (root.get(), offline);
    return true;
}
