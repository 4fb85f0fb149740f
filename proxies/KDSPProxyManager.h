#pragma once

#include "net/KNetworkTimerListener.h"
#include "proxies/KDSPKelvanProxy.h"
#include "services/KCalvoriaServiceListeners.h"
#include "services/KOtherServiceListeners.h"
#include "services/KPembraServiceListeners.h"
#include "thirdparty/KLuaDeviceDriverListener.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class KDeviceID;
class KDSPParameterID;
class KDSPProxy;

/** The one registry of DSP parameter proxies: every caller that asks for the same parameter
    of the same device gets the same proxy. Proxies are filed by the 64-bit device ID and then
    by the identifier's parameter key, made on first demand through the object factory (by the
    identifier's kind) and owned here until the release pass finds nobody holding them, or the
    manager is deleted. Holders keep them through KDSPProxyReference (KholdDSPProxy), which
    counts them and learns when the manager deleted them first.

    It routes the values that the device services report to the proxies, keeps per device the
    targets that are subscribed on the device, and on every network tick deletes the proxies
    that were let go (cancelling their subscriptions) and, while the project is online, reads
    the proxies of other makers' devices at the interval of the settings.

    Any thread: the maps are guarded by the manager's lock, which is taken before a proxy's
    value lock and never after it, and before the lock that a proxy's deletion shares with the
    references to it. A proxy found under the lock for a report is held until the
    report is applied, so that the release pass cannot delete it meanwhile. */
class KDSPProxyManager : public KPembraDSPServiceListener,
                         public KCalvoriaDSPServiceListener,
                         public K3rdPartyDSPServiceListener,
                         public KGenericDSPServiceListener,
                         public KLuaDeviceDriverListener,
                         public KDSPKelvanProxyListener,
                         public KNetworkTimerListener
{
public:
    /** The process-wide manager, made on first use. */
    static KDSPProxyManager* KgetInstance();

    /** The process-wide manager if it exists; never makes one. */
    static KDSPProxyManager* KfindInstance();

    /** Deletes the process-wide manager and every proxy it holds, held or not: the references
        still held learn that their proxies are gone and give nothing back. The next
        KgetInstance makes a new, empty one. No thread but the caller's may still use a proxy
        of the old manager. Message thread. */
    static void KdeleteInstance();

    /** Periodic reads off and the value-type cache filled; then the manager joins the DSP
        listeners of the text-protocol, binary-protocol and generic services, the listeners of
        the Lua driver manager and those of the process-wide network timer, when that exists
        (each once). Message thread. */
    void KstartManager();

    /** Leaves the lists that KstartManager joined; the manager must leave them before it is
        deleted. Message thread. */
    void KstopManager();

    /** The project went online (true) or offline: stores the flag and starts the countdown to
        the next periodic read afresh, DSP_3RD_PARTY_PERIODIC_READ seconds (5 s when that is
        below 1). */
    void KsetPeriodicReadEnabled (bool enabled);
    bool KisPeriodicReadEnabled() const;

    /** The proxy of the identifier's parameter on that device, made when missing. The manager
        keeps its own copy of what it needs, so the caller may delete the identifier afterwards.
        Null for a null identifier, for an identifier of a kind that has no proxy class, and
        when the object factory builds no proxy. A device's first proxy files the device; a
        binary-protocol parameter (DSP_TYPE 0) also makes the binary-protocol service watch
        the device's values. A native proxy starts online when the device proxy of its device
        is online; 3rd-party and generic proxies start online. Not held: for use within the
        calling function on the message thread, where the release pass runs; whatever keeps
        the proxy takes it with KholdDSPProxy. */
    KDSPProxy* KgetDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier);

    /** KgetDSPProxy with the proxy held by the reference answered, taken before the manager's
        lock is left so that the release pass cannot delete the proxy first; an empty
        reference when there is no proxy. Any thread. */
    KDSPProxyReference KholdDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier);

    /** A copy of the current value of the identifier's proxy on that device (made when
        missing), taken while the proxy is held so that the release pass cannot delete it
        during the copy. False when there is no proxy for it. */
    bool KcopyDSPProxyValue (juce::uint64 deviceID, const KDSPParameterID* identifier, juce::var& value);

    /** Lookup only: the proxy filed for the device and the identifier's key, or null. */
    KDSPProxy* KfindDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier);
    bool KhasDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier);

    /** Every proxy of the device forgets its identity record (its device proxy goes). */
    void KclearDeviceIDObjects (juce::uint64 deviceID);

    /** Every proxy of the device goes online or offline. */
    void KsetDeviceDSPProxiesOnline (juce::uint64 deviceID, bool isOnline);

    /** Appends the identifier of every held proxy of the device whose parameter is not of
        module type 1; the identifiers belong to the proxies, which the release pass may
        delete once nobody holds them: on another thread than the message thread, copy them
        with KforEachDeviceDSPParameterID instead. */
    void KgetDeviceDSPParameterIDs (juce::uint64 deviceID, juce::Array<KDSPParameterID*>& identifiers);

    /** Calls visit with each of those identifiers under the manager's lock, so
        that the visit may copy them; it must call nothing that takes a lock. */
    void KforEachDeviceDSPParameterID (juce::uint64 deviceID, const std::function<void (const KDSPParameterID&)>& visit);

    /** A value read from the device for the identifier's parameter (proxy made when missing):
        stored unless a user value is on its way, the proxy online and marked as having its
        value. */
    void KsetDSPProxyValue (const KDSPParameterID* identifier, int value);

    /** As KsetDSPProxyValue, the value made from the text: by the value type for a native
        proxy, else the decimal integer the text begins with (0 when none). */
    void KsetDSPProxyValueFromText (const KDSPParameterID* identifier, const juce::String& text);

    /** Fills the value-type cache afresh from the control-logic modules (every parameter)
        and then the DSP modules (parameters of a value type other than 0); a parameter seen
        before keeps its first type and the duplicate is logged. */
    void KconstructParamDataTypeCache();

    /** The cached value type of that module's parameter; 0 when not cached. */
    int KgetParamDataType (const juce::String& moduleDefinitionName, int parameterNumber) const;

    /** The targets subscribed on the device; unchanged when the device has no proxies. */
    void KgetDeviceSubscriptionList (juce::uint64 deviceID, juce::StringArray& targets) override;

    // Reports of the device services. A report for a device or parameter without a proxy is
    // dropped without a line; a null identifier is logged.
    void KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 targetKey, const juce::String& value) override;
    void KDSPCalvoriaDataUpdated (juce::uint64 deviceID, const KDSPKelvanParameterID* parameter, juce::int32 value) override;
    void KhasDeviceDSPProxies (juce::uint64 deviceID, bool& hasProxies) override;
    void KDSP3rdPartyDataUpdated (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply) override;

    /** A generic protocol's value: applied to the parameter's proxy; with create set, a
        missing proxy is made, takes the value and counts as having it. */
    void KDSPGenericDataUpdated (const KDSPGenericParameterID* parameter, const juce::var& value, bool create) override;

    /** The same for a Lua driver's value; an identifier that is not of a generic parameter
        counts as none. */
    void KLuaDeviceDriverDataUpdated (KDSPParameterID* parameter, const juce::var& value, bool create) override;

    /** A copy of the value of the parameter's proxy once it has one from the device; else the
        empty text. A null identifier (or one not of a generic parameter) is logged and leaves
        value unchanged. */
    void KLuaDeviceDriverDataGetState (KDSPParameterID* parameter, juce::var& value) override;

    /** The driver editor's lines are not the manager's. */
    void KLuaDeviceDriverConsoleLog (const juce::String&) override {}

    /** Keeps the device's list of subscribed targets. */
    void KDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String& target, bool subscribed) override;

    /** The tick (message thread): once a proxy was let go, deletes every proxy that nobody
        holds, cancels their subscriptions (one message per run of proxies of one device, sent
        after the lock is left) and forgets devices left without proxies; then the periodic
        read of 3rd-party devices' proxies while the project is online. */
    void KnetworkTimerCallback() override;

    /** Time left to the next periodic read, in milliseconds. */
    int KgetReadCountdown() const;

    ~KDSPProxyManager() override;

private:
    KDSPProxyManager();

    /** The class of proxy that stands for the identifier's kind; 0 when there is none. */
    static int kgetProxyObjectID (const KDSPParameterID& identifier);

    /** The proxy filed for the device and key, held; empty when none. */
    KDSPProxyReference kholdFiledDSPProxy (juce::uint64 deviceID, juce::uint64 key);

    /** Finds or makes the proxy; with a reference given, the proxy is held by it from under
        the lock. */
    KDSPProxy* kgetOrMakeDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier, KDSPProxyReference* hold);

    /** Files the device in both maps when it is new; true then. Under the lock. */
    bool kfileDevice (juce::uint64 deviceID);

    /** The generic and Lua report. */
    void kapplyGenericValue (const KDSPGenericParameterID* parameter, const juce::var& value, bool create, const char* nullLine);

    /** Stores a device's value, the proxy online and marked as having its value. */
    static void kapplyDeviceValue (KDSPProxy& proxy, const juce::var& value);

    /** The value a text stands for on that proxy. */
    static juce::var kvalueFromText (const KDSPProxy& proxy, const juce::String& text);

    /** The identifiers of the device's held proxies whose parameter is not of module type 1.
        Under the lock. */
    void kforEachValueInUse (juce::uint64 deviceID, const std::function<void (KDSPParameterID&)>& visit);

    void kreleaseUnusedProxies();
    void kreadThirdPartyProxies();

    using KParameterProxyMap = std::map<juce::uint64, std::unique_ptr<KDSPProxy>>;

    juce::CriticalSection lock;
    std::map<juce::uint64, KParameterProxyMap> proxyMap;
    std::map<juce::uint64, juce::StringArray> subscriptionMap;
    // Filled at start-up, read by proxies being made on any thread.
    mutable juce::CriticalSection cacheLock;
    std::map<juce::int64, int> dataTypeCache;

    bool periodicReadEnabled = false;
    int readCountdown = 5000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPProxyManager)
};
