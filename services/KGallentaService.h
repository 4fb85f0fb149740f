#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KURLConnectionListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <unordered_map>
#include <vector>

class KDeviceID;
class KURLClientConnection;

/** The HTTP service of the third DSP platform's devices. One object for the whole run, made
    on first use; its thread is "Gallenta Network Service". The console starts it with the
    other device services, which scan once as they start; the thread then scans at each of its
    wakes (the settings' period) and at once when the network view asks for a refresh. The
    family's proxy manager joins its device listeners. The listener lists may change on any
    thread while the service runs.

    Devices are found among the services advertised on the network: an entry seen within the
    last 2000 ms, on an address that starts as the settings say ("192."), whose description is
    "GALLENTA_DSP-" followed by the device's MAC address. Devices may also wait, by IPv4 address, for a request to them to
    complete; the completion then announces them. Requests go to "http://" + IP + ":" + the
    platform's HTTP port (8000) + path through one HTTP connection, made on first use. */
class KGallentaService : public KDeviceService,
                         public KURLConnectionListener
{
public:
    static KGallentaService& KgetInstance();

    ~KGallentaService() override;

    /** The start of a device's description in the advertised-service list. */
    static constexpr const char* kDescriptionPrefix = "GALLENTA_DSP-";

    /** The path of the device's module control list. */
    static constexpr const char* kModuleControlListPath = "/dspmodctrllist/0";

    /** Announces the devices among the advertised entries, in their order: each that is
        fresh (seen less than 2000 ms before now), on an address with the settings' start
        ("192.") and described with the prefix. Its device ID is the MAC address after the prefix (0 when there is none), its
        name the description up to its first "-". A listener that reports the ID new gets
        KDeviceDiscovered; every listener gets KDeviceStatusReceived with 0. The entries are
        kept as the last copy. Holds the service lock throughout, listener calls included. */
    void KscanAdvertisedDevices (const std::vector<juce::NetworkServiceDiscovery::Service>& advertised,
                                 juce::Time now = juce::Time::getCurrentTime());

    /** The same for what the service's own advertised-service list holds now; the list is
        made on first use, listening for the settings' service type on their port. The
        listeners may take the message manager's lock: call it from the message thread only
        while the service thread does not run, else from that thread (KrequestScan). */
    void KscanAdvertisedDevices (juce::Time now = juce::Time::getCurrentTime());

    /** Wakes the service thread, which scans the advertised devices at once (a refresh of
        the network view); nothing happens while the thread does not run. Any thread. */
    void KrequestScan();

    /** Whether the advertised-service list is made. */
    bool KhasAdvertisedServiceList() const;

    /** Deletes the advertised-service list (its thread and socket); the next scan makes a
        new one. Message thread, while no scan runs. */
    void KreleaseAdvertisedServiceList();

    /** The DHCP flag a discovery announces: the advertisements carry no network settings. */
    static constexpr bool kDiscoveredDHCP = false;

    /** The entries of the last scan. */
    std::vector<juce::NetworkServiceDiscovery::Service> KgetLastAdvertisedDevices() const;

    /** Lets a device wait for a completed request to its IPv4 address; false for a text
        that is no IPv4 address. */
    bool KaddPendingDevice (const juce::String& ipAddress, juce::uint64 deviceID, const juce::String& name);

    /** Devices still waiting. */
    int KgetPendingDeviceCount() const;

    /** A request of the HTTP connection's queue completed. With status 200 the device
        waiting at the request's host stops waiting and is announced as by the scan (outside
        the service lock); a host that nobody waits at is logged. Any other status is
        dropped silently. */
    void KURLCompleted (int connectionNumber, const juce::String& url, bool isGet, int statusCode, bool& isJSON,
                        const juce::String& response) override;

    /** The HTTP connection, made on first use, the service listening to it. */
    KURLClientConnection& KgetHTTPConnection();

    /** "http://" + IP text + ":" + the HTTP port + path. */
    juce::String KgetDeviceURL (const juce::String& ipAddress, const juce::String& path) const;

    /** Writes the value as the JSON body "[value]" to the path with a synchronous PUT. True
        only when the record is a device of this platform and the device answered with status
        200; any other record is false without a log line. Caller's thread. */
    bool KsendDSPWriteRequest (const KDeviceID* record, const juce::String& path, juce::int32 value);

    /** Reads one DSP value with a synchronous GET of the path: the first element of the JSON
        array the device answers, as a number, goes as text into value. False for a record of
        another platform or an answer that is not a JSON array. Caller's thread. */
    bool KsendDSPControlRequest (const KDeviceID* record, const juce::String& path, juce::String& value);

    /** Reads the device's module control list with a synchronous GET: the answer's text goes
        into reply, and on status 200 the document that text holds into parsed. False (parsed
        void) for a record of another platform, any other status or an answer that holds no
        JSON document, an empty one included. Caller's thread. */
    bool KreadDSPControlList (const KDeviceID* record, juce::String& reply, juce::var& parsed);

    void KaddDeviceServiceListener (KGallentaDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KGallentaDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }
    void KaddDSPServiceListener (KGallentaDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KGallentaDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    /** Stops and deletes the HTTP connection; the next use makes a new one. Message thread,
        while no request runs. */
    void KreleaseHTTPConnection();

private:
    KGallentaService();

    /** A scan of the advertised devices at every wake. */
    void kperformPeriodicWork() override;

    /** The calls that announce one device. */
    void kannounceDevice (juce::uint64 deviceID, const juce::String& name, const juce::String& ipAddress);

    KConcurrentListenerList<KGallentaDeviceServiceListener> deviceListeners;
    KConcurrentListenerList<KGallentaDSPServiceListener> dspListeners;

    // Guards the pending devices, the last copy and the listener calls of the scan and the
    // completion.
    mutable juce::CriticalSection lock;
    std::unordered_map<juce::uint32, juce::uint64> pendingIDs;
    std::unordered_map<juce::uint32, juce::String> pendingNames;
    std::vector<juce::NetworkServiceDiscovery::Service> lastAdvertised;

    // Guards the making and release of the advertised-service list.
    mutable juce::CriticalSection advertisedLock;
    std::unique_ptr<juce::NetworkServiceDiscovery::AvailableServiceList> advertisedServices;

    // Guards the making of the connection.
    juce::CriticalSection connectionLock;
    std::unique_ptr<KURLClientConnection> httpConnection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaService)
};
