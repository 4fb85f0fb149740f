/*
 * Finds the Gallenta devices among the advertised network services and exchanges DSP values with
 * them over HTTP. A scan, run at the wakes of the service thread or called directly, filters the
 * advertised entries and announces the matching devices to the device listeners; a request
 * completed with status 200 announces a device that was waiting at that address. Reads and writes
 * of values bypass these tables and go synchronously through one shared connection. Separate locks
 * guard the device tables, the advertised-service list and the connection, so that a slow use of
 * one does not hold up the others.
 */
#include "services/KGallentaService.h"

#include "discovery/KGallentaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KOutsideJson.h"
#include "foundation/KTextConversions.h"
#include "net/KURLClientConnection.h"

#include <cmath>

namespace
{
    // An advertised entry counts as present for this long after it was last seen.
    constexpr juce::int64 gallentaFreshnessMs = 2000;

    // The key of the pending devices: the IPv4 address with its first number in the top byte.
    bool gallentaAddressKey (const juce::String& ipAddress, juce::uint32& key)
    {
        juce::uint8 bytes[4] = {};
        if (! KUtility::KconvertIPTextToBytes (ipAddress, bytes))
            return false;

        // The key is written only on success. First numbers 192 and 168, for instance, give 0xC0A8
        // in the upper half.
        key = KUtility::KconvertIPBytesToInt (bytes);
        return true;
    }
}

KGallentaService::KGallentaService()
    : KDeviceService ("Gallenta Network Service", "KGallentaService", &KNetworkSettings::gallentaServicePeriodMs)
{
}

KGallentaService::~KGallentaService()
{
    // The thread goes first: its scan uses the advertised-service list that is released below.
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KreleaseHTTPConnection();
    KreleaseAdvertisedServiceList();
}

KGallentaService& KGallentaService::KgetInstance()
{
    static KGallentaService service;
    return service;
}

void KGallentaService::kannounceDevice (juce::uint64 deviceID, const juce::String& name, const juce::String& ipAddress)
{
    // Each listener is asked for itself, since one may know the device while another does not. The
    // flag starts false, so a listener that leaves it alone gets the status but no discovery.
    deviceListeners.Kcall ([&] (KGallentaDeviceServiceListener& listener)
    {
        bool isNew = false;
        listener.KisNewDevice (deviceID, isNew);

        if (isNew)
            listener.KDeviceDiscovered (deviceID, name, ipAddress, {}, {}, kDiscoveredDHCP);

        // Comes after the discovery, so that a listener has heard of a new device before its
        // status arrives.
        listener.KDeviceStatusReceived (deviceID, 0);
    });
}

void KGallentaService::KscanAdvertisedDevices (const std::vector<juce::NetworkServiceDiscovery::Service>& advertised,
                                               juce::Time now)
{
    // Listeners run under this lock. It is re-entrant, so they may call back into the service on
    // the same thread, but other threads wait for them.
    const juce::ScopedLock guard (lock);
    lastAdvertised = advertised;

    const juce::String prefix (kDescriptionPrefix);

    for (const auto& entry : lastAdvertised)
    {
        // With now at 10000 ms, an entry last seen at 8000 is dropped and one seen at 8001 is
        // kept.
        if (entry.lastSeen + juce::RelativeTime::milliseconds (gallentaFreshnessMs) <= now)
            continue;

        const auto ipAddress = entry.address.toString();
        if (! ipAddress.startsWith (KgetNetworkContext().settings.gallentaAddressPrefix))
            continue;

        // Other services advertise on the same list: only this platform's devices count.
        if (! entry.description.startsWith (prefix))
            continue;

        juce::uint8 mac[6] = {};
        juce::uint64 deviceID = 0;
        // A text that does not convert leaves the ID at 0, and the device is still announced.
        if (KUtility::KconvertMACTextToBytes (entry.description.substring (prefix.length()), mac))
            deviceID = KUtility::KconvertMACBytesToInt64 (mac);

        const auto name = entry.description.upToFirstOccurrenceOf ("-", false, false);
        kannounceDevice (deviceID, name, ipAddress);
    }
}

void KGallentaService::KscanAdvertisedDevices (juce::Time now)
{
    std::vector<juce::NetworkServiceDiscovery::Service> advertised;
    {
        // Held just long enough to make the list and copy its entries; the listener calls below
        // run without it.
        const juce::ScopedLock guard (advertisedLock);
        if (advertisedServices == nullptr)
        {
            const auto& settings = KgetNetworkContext().settings;
            advertisedServices = std::make_unique<juce::NetworkServiceDiscovery::AvailableServiceList> (settings.gallentaServiceType,
                                                                                                       settings.gallentaAdvertisedPort);
        }
        // A list made a moment ago may not have heard a device yet; a later scan picks it up.
        advertised = advertisedServices->getServices();
    }

    KscanAdvertisedDevices (advertised, now);
}

void KGallentaService::KrequestScan()
{
    // The thread scans after every wake of its wait.
    if (isThreadRunning())
        notify();
}

void KGallentaService::kperformPeriodicWork()
{
    KscanAdvertisedDevices();
}

bool KGallentaService::KhasAdvertisedServiceList() const
{
    const juce::ScopedLock guard (advertisedLock);
    return advertisedServices != nullptr;
}

void KGallentaService::KreleaseAdvertisedServiceList()
{
    const juce::ScopedLock guard (advertisedLock);
    advertisedServices.reset();
}

std::vector<juce::NetworkServiceDiscovery::Service> KGallentaService::KgetLastAdvertisedDevices() const
{
    const juce::ScopedLock guard (lock);
    return lastAdvertised;
}

bool KGallentaService::KaddPendingDevice (const juce::String& ipAddress, juce::uint64 deviceID, const juce::String& name)
{
    juce::uint32 key = 0;
    if (! gallentaAddressKey (ipAddress, key))
        return false;

    const juce::ScopedLock guard (lock);
    // Both tables change under one lock and so hold the same keys. A second device at the same
    // address replaces the first.
    pendingIDs[key] = deviceID;
    pendingNames[key] = name;
    return true;
}

int KGallentaService::KgetPendingDeviceCount() const
{
    const juce::ScopedLock guard (lock);
    return (int) pendingIDs.size();
}

void KGallentaService::KURLCompleted (int, const juce::String& url, bool, int statusCode, bool&, const juce::String&)
{
    // The device keeps waiting, so a later request that succeeds can still announce it.
    if (statusCode != 200)
        return;

    // KgetDeviceURL puts the port right behind the host, so the cut at the first colon after the
    // scheme leaves the host alone. A URL without the scheme gives an empty text.
    const auto host = url.fromFirstOccurrenceOf ("http://", false, false).upToFirstOccurrenceOf (":", false, false);

    juce::uint32 key = 0;
    if (! gallentaAddressKey (host, key))
        key = 0;

    juce::uint64 deviceID = 0;
    juce::String name;

    {
        // The device is taken out before it is announced, so a second completion for the same host
        // finds nothing and is logged.
        const juce::ScopedLock guard (lock);
        const auto id = pendingIDs.find (key);
        const auto foundName = pendingNames.find (key);

        if (id == pendingIDs.end() || foundName == pendingNames.end())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGallentaService::KURLCompleted Detected unexpected IP address :" + host);
            return;
        }

        deviceID = id->second;
        name = foundName->second;
        pendingIDs.erase (id);
        pendingNames.erase (foundName);
    }

    kannounceDevice (deviceID, name, host);
}

KURLClientConnection& KGallentaService::KgetHTTPConnection()
{
    // Two threads asking at once get the same connection. The reference returned is good until
    // KreleaseHTTPConnection deletes the object.
    const juce::ScopedLock guard (connectionLock);

    if (httpConnection == nullptr)
    {
        httpConnection = std::make_unique<KURLClientConnection> (0, KgetNetworkContext().settings);
        httpConnection->KaddListener (this);
    }

    return *httpConnection;
}

void KGallentaService::KreleaseHTTPConnection()
{
    const juce::ScopedLock guard (connectionLock);

    if (httpConnection == nullptr)
        return;

    // Stopped before the service leaves its listeners, and deleted last.
    httpConnection->KstopConnection();
    httpConnection->KremoveListener (this);
    httpConnection.reset();
}

juce::String KGallentaService::KgetDeviceURL (const juce::String& ipAddress, const juce::String& path) const
{
    return "http://" + ipAddress + ":" + juce::String (KgetNetworkContext().settings.gallentaHTTPPort) + path;
}

bool KGallentaService::KsendDSPWriteRequest (const KDeviceID* record, const juce::String& path, juce::int32 value)
{
    // A null record also gives null here, so neither it nor a record of another platform causes
    // network traffic.
    const auto* device = dynamic_cast<const KGallentaDeviceID*> (record);
    if (device == nullptr)
        return false;

    int statusCode = 0;
    bool isJSON = false;
    KgetHTTPConnection().KsendSynchronousRequest (KgetDeviceURL (device->KgetIPText(), path), "PUT", 0,
                                                  "[" + juce::String (value) + "]", statusCode, isJSON);

    // A device that refused the value, or never answered, has not taken it.
    return statusCode == 200;
}

bool KGallentaService::KsendDSPControlRequest (const KDeviceID* record, const juce::String& path, juce::String& value)
{
    const auto* device = dynamic_cast<const KGallentaDeviceID*> (record);
    if (device == nullptr)
        return false;

    int statusCode = 0;
    bool isJSON = false;
    const auto reply = KgetHTTPConnection().KsendSynchronousRequest (KgetDeviceURL (device->KgetIPText(), path), "GET", 0, {},
                                                                     statusCode, isJSON);
    const auto parsed = KUtility::KparseOutsideJSON (reply);
    // The emptiness check protects the access to the first element below.
    if (! parsed.isArray() || parsed.getArray()->isEmpty())
        return false;

    // A number whatever the element was; whole numbers without a fraction.
    const auto number = (double) parsed.getArray()->getReference (0);
    // 3.0 becomes "3" and 0.25 stays "0.25"; a text element that is no number becomes "0". The
    // limit keeps the cast within the 64-bit range, and larger numbers are written as floating
    // point.
    value = number == std::floor (number) && std::abs (number) < 1.0e15 ? juce::String ((juce::int64) number) : juce::String (number);
    return true;
}

bool KGallentaService::KreadDSPControlList (const KDeviceID* record, juce::String& reply, juce::var& parsed)
{
    const auto* device = dynamic_cast<const KGallentaDeviceID*> (record);
    if (device == nullptr)
        return false;

    int statusCode = 0;
    bool isJSON = false;
    // Cleared before the request, so that a failed one does not leave the document of an earlier
    // call.
    parsed = juce::var();
    reply = KgetHTTPConnection().KsendSynchronousRequest (KgetDeviceURL (device->KgetIPText(), kModuleControlListPath), "GET", 0, {},
                                                          statusCode, isJSON);
    // reply already holds the answer's text here, even though the call fails.
    if (statusCode != 200 || ! isJSON)
        return false;

    // This request's own document: the connection's last result belongs to whichever request
    // ended last on any thread, and an empty answer leaves the one before in place.
    return KUtility::KparseOutsideJSON (KUtility::KunquoteText (reply), parsed).wasOk() && ! parsed.isVoid();
}
