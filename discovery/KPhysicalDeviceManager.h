#pragma once

#include "foundation/KListenerList.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "proxies/KProxyListener.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

class KCalvoriaDeviceID;
class KDanteDeviceID;
class KDanteDeviceProxy;
class KDeviceID;
class KDeviceProxy;
class KPembraDeviceID;
class KVarlinkDeviceID;
class KPhysicalDevice;
class KPhysicalDeviceListener;

/** The one process-wide owner of the discovered devices, kept by their 64-bit device ID.

    It listens to the proxy managers: every device proxy they announce becomes a discovered
    device of the class that stands for the proxy's class (made through the object factory),
    and a Dante proxy that is the Dante interface of a processor or of a device named after
    it is attached to that device instead, or waits until that device shows up. Its own
    listeners hear of added devices on the message thread, of updated and removed ones on the
    calling thread. Every device is remembered in the known-device file "Devices.xml" of the
    application data folder, which is read back at the next start into offline proxies.

    The file is marked changed by every change and written at most once per network-timer
    tick and when listening stops, and not at all when its bytes would stay the same.

    Locks: the device lock guards the device map, the announcement queue and the walks of the
    listener lists; the Dante lock the two maps of waiting Dante proxies. Both are re-entrant;
    the device lock is taken first. A device is destroyed under the device lock; a caller on
    another thread than the message thread must hold the message manager's lock first (the
    proxy managers do), since the device's watchers live on the message thread. */
class KPhysicalDeviceManager : public KProxyListener,
                               public juce::ActionListener,
                               public juce::ActionBroadcaster,
                               public KNetworkTimerListener
{
public:
    /** The name of the known-device file in the application data folder. */
    static constexpr const char* kKnownDeviceFileName = "Devices.xml";

    /** The XML type of the known-device file's envelope. */
    static constexpr int kKnownDeviceFileType = 4;

    /** The process-wide manager, made on first use. */
    static KPhysicalDeviceManager* KgetInstance();

    /** The process-wide manager if it exists; never makes one. */
    static KPhysicalDeviceManager* KfindInstance();

    /** Destroys the process-wide manager with every device it holds (each tells its status
        listeners); the next KgetInstance makes a new, empty one. */
    static void KdeleteInstance();

    ~KPhysicalDeviceManager() override;

    // --- wiring ---

    /** Joins both listener lists of the Dante (made when missing), Calvoria, Pembra, Varlink
        and Gallenta proxy managers and the context's network timer, then reads the
        known-device file. A manager that listens already (the services started again) only
        moves to the context's timer: its devices stay as they are, and the file is not read
        again, which would mark every remembered device offline. Message thread. */
    void KstartListening (const KNetworkContext& context = {});

    /** Empties the announcement queue, leaves the proxy managers' lists and the timer, and
        writes the known-device file when it changed. Message thread. */
    void KstopListening();

    // --- the proxy managers' announcements (their threads, under the message manager's lock) ---

    void KproxyAddedHandler (KBaseProxy* proxy) override;
    void KproxyRemovedHandler (KBaseProxy* proxy) override;
    void KproxyUpdatedHandler (KBaseProxy* proxy) override;

    /** The proxies' codes "i", "a", "d", "j" and "k" mark the file changed; the manager's own
        "P" announces the queued devices as added. Message thread. */
    void actionListenerCallback (const juce::String& message) override;

    /** Writes the known-device file when it was marked changed. */
    void KnetworkTimerCallback() override;

    // --- devices ---

    /** Takes the device under the ID, queues it for the "added" announcement and sends "P".
        A taken ID: logged, the new device destroyed, false. */
    bool KaddDevice (juce::uint64 deviceID, std::unique_ptr<KPhysicalDevice> device);

    /** Removes the device of the ID from the map and the announcement queue, tells the
        removal listeners and destroys it; an unknown ID is logged. */
    void kremoveDevice (juce::uint64 deviceID);

    /** The device of the ID, or null. */
    KPhysicalDevice* KgetPhysicalDevice (juce::uint64 deviceID);

    /** Appends the ID of every device whose proxy's record has this model name (exact); a
        device without proxy counts with an empty name and ID 0. True when any was appended. */
    bool KgetDeviceIDsOfModel (const juce::String& modelName, juce::Array<juce::int64>& deviceIDs);

    /** Appends the ID of every Dante discovered device with these input and output counts;
        true when any was appended. */
    bool KgetDanteDeviceIDsWithChannelCounts (juce::int32 inputCount, juce::int32 outputCount, juce::Array<juce::int64>& deviceIDs);

    /** True when no discovered device carries this name (NAME of its proxy's record, exact;
        a device without proxy or record counts as unnamed). Under the device lock. */
    bool KcheckAllDevices (const juce::String& name);

    /** Asks the Calvoria, Pembra, Dante and Varlink proxy managers in this order to remove
        their offline proxy of the ID, stopping at the first that did; whether one did. Each
        refuses while its device is online. */
    static bool KremoveOfflineDevice (juce::uint64 deviceID);

    /** The first device whose proxy is of the first family and reports this Dante MAC text
        (upper case, "-" between the bytes); null when none. */
    KPhysicalDevice* KfindDeviceByDanteMAC (const juce::String& macText);

    /** The first device whose proxy reports this MAC text; null when none. */
    KPhysicalDevice* KfindDeviceByMAC (const juce::String& macText);

    /** Attaches the waiting Dante proxy that belongs to the device of this proxy (by the
        processor's Dante MAC, or by the device's MAC for a MAC-named one); true when one was
        attached and taken out of its waiting map. */
    bool KattachPendingDanteProxy (KBaseProxy* proxy, KPhysicalDevice* device);

    /** Dante proxies waiting for their host: modules of processors, and MAC-named ones. */
    int KgetWaitingDanteModuleCount();
    int KgetWaitingMACNamedDanteCount();

    // --- listeners (not owned; no duplicates, no nulls) ---

    /** Told of added and updated devices. */
    void KaddDeviceListener (KPhysicalDeviceListener* listener);
    void KremoveDeviceListener (KPhysicalDeviceListener* listener);

    /** Told of removed devices. */
    void KaddRemovalListener (KPhysicalDeviceListener* listener);
    void KremoveRemovalListener (KPhysicalDeviceListener* listener);

    /** Whether the listener is on either list (it is only compared, never called). */
    bool KisListening (const KPhysicalDeviceListener* listener) const
    {
        return deviceListeners.Kcontains (listener) || removalListeners.Kcontains (listener);
    }

    // --- the known-device file ---

    /** Marks the file changed; the next tick writes it. */
    void KmarkDeviceListChanged();

    /** True while a change is not written yet. */
    bool KisDeviceListChanged() const noexcept { return deviceListChanged.load(); }

    /** Writes the file now unless its bytes would stay the same; logs the step that failed,
        and the old file stays then. */
    void kupdateDeviceListXML();

    /** The file's whole content as it would be written now. */
    juce::MemoryBlock KgetDeviceListXML();

    /** Reads the known-device file and hands every readable record to its family's proxy
        manager as an offline device. A file that does not parse is not read: it is kept
        aside as "Devices.xml.refused" (numbered after the first, never over an earlier kept
        copy) with one log line that says why. Always true. */
    bool KreadDeviceListXML();

    /** What the reader hands on: one call per readable element of a known-device document,
        with the element's family record (one record per family, reused). */
    class KKnownDeviceHandler
    {
    public:
        virtual ~KKnownDeviceHandler() = default;
        virtual void KcalvoriaRecord (KCalvoriaDeviceID& record) = 0;
        virtual void KpembraRecord (KPembraDeviceID& record) = 0;
        virtual void KdanteRecord (KDanteDeviceID& record) = 0;
        virtual void KvarlinkRecord (KVarlinkDeviceID& record) = 0;
    };

    /** Walks the DEVICES children of the root and hands every readable DEVICE_CALVORIA (not of
        the model "PEMBRA_CONTROL"), DEVICE_PEMBRA, DEVICE_DANTE and DEVICE_VARLINK element on;
        other elements are skipped. Nothing for null. */
    static void KreadKnownDeviceElements (const juce::XmlElement* root, KKnownDeviceHandler& handler);

    /** The known-device file in the application data folder. */
    static juce::File KgetDeviceListFile();

private:
    KPhysicalDeviceManager();

    /** Makes the discovered device of a non-Dante device proxy (or a standalone Dante proxy),
        null for an unexpected class or a missing definition (logged). */
    std::unique_ptr<KPhysicalDevice> kmakeDevice (KDeviceProxy& proxy, bool& canCarryDante);

    /** Attaches a Dante proxy to its host, or files it as waiting; false when it is neither a
        processor module nor MAC-named. */
    bool khandleDanteProxy (KDanteDeviceProxy& danteProxy);

    /** The identity records of the devices that have a proxy with one. Under the device lock. */
    std::vector<KDeviceID*> kgetDeviceRecords();

    void ktellUpdated (KPhysicalDevice* device);
    void kannounceQueuedDevices();

    juce::CriticalSection deviceLock;
    juce::CriticalSection danteLock;
    KListenerList<KPhysicalDeviceListener> deviceListeners;
    KListenerList<KPhysicalDeviceListener> removalListeners;
    std::unordered_map<juce::uint64, std::unique_ptr<KPhysicalDevice>> devices;
    std::unordered_map<juce::uint64, KDanteDeviceProxy*> waitingMACNamed;
    std::unordered_map<juce::uint64, KDanteDeviceProxy*> waitingModules;
    std::vector<KPhysicalDevice*> announcementQueue;
    std::atomic<bool> deviceListChanged { false };
    bool listening = false;
    KNetworkContext timerContext;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPhysicalDeviceManager)
};
