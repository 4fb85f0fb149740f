/*
 * Keeps one proxy object per parameter of a device, makes it on first demand and deletes it once
 * nobody holds it. Callers pass through one find-or-make routine that looks in the map under the
 * lock, builds outside it, then looks again before filing. Reports from the services look up the
 * filed proxy by device ID and parameter key, hold it by a reference and apply the value after the
 * lock is left. The timer tick drives the release pass and the countdown to the periodic reads.
 * The proxy map and the subscription map gain and lose a device together under the same lock, and
 * the value-type cache has a lock of its own.
 */
#include "proxies/KDSPProxyManager.h"

#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KProxyProcessorPool.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KGallentaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "services/KCalvoriaService.h"
#include "services/KGenericDSPService.h"
#include "services/KPembraService.h"
#include "thirdparty/KLuaDeviceDriverManager.h"

#include <limits>

namespace
{
    // These numbers go to KBaseObject::KcreateObject, which must build a class derived from
    // KDSPProxy for each of them; with any other result kgetOrMakeDSPProxy answers null.
    constexpr int kDSPProxyManagerKelvanProxyObjectID = 310001;
    constexpr int kDSPProxyManager3rdPartyProxyObjectID = 310002;
    constexpr int kDSPProxyManagerGenericProxyObjectID = 310003;
    constexpr int kDSPProxyManagerGallentaProxyObjectID = 310004;

    // The amount one tick takes off the read countdown. No clock is read, so the interval is right
    // only while the timer calls back once a second.
    constexpr int kDSPProxyManagerTickMs = 1000;
    constexpr int kDSPProxyManagerDefaultReadMs = 5000;

    // How long the release pass lets a processor finish that has just let its proxy go.
    constexpr int kDSPProxyManagerCommandEndWaitMs = 10000;

    // A function-local static is built at the first call, and C++11 makes that thread-safe, so the
    // lock is ready however early another static asks for the manager.
    juce::CriticalSection& dspProxyManagerInstanceLock()
    {
        static juce::CriticalSection instanceLock;
        return instanceLock;
    }

    // Hands out the owning pointer itself, not the manager: whoever reads or changes it must hold
    // dspProxyManagerInstanceLock.
    std::unique_ptr<KDSPProxyManager>& dspProxyManagerInstance()
    {
        static std::unique_ptr<KDSPProxyManager> instance;
        return instance;
    }

    /** The periodic-read interval in milliseconds; 5000 when the setting reads no interval. */
    int dspProxyManagerReadInterval()
    {
        const int seconds = KUtility::KgetSystemSettings().thirdPartyPeriodicRead;
        // The upper bound keeps the product inside int. With a 32-bit int, 2147483 seconds gives
        // 2147483000 ms, while 2147484 would overflow and falls back to 5000 ms, as do 0 and
        // negative settings.
        return seconds >= 1 && seconds <= std::numeric_limits<int>::max() / 1000 ? seconds * 1000 : kDSPProxyManagerDefaultReadMs;
    }

    // Library kind indexes of the definition libraries.
    constexpr int kDSPProxyManagerDSPLibrary = 9;
    constexpr int kDSPProxyManagerCTLLibrary = 10;

    juce::int64 dspProxyManagerTypeKey (const juce::String& moduleDefinitionName, int parameterNumber)
    {
        // The number is appended as decimal text, so the name "Gain" with number 12 hashes
        // "Gain12". The fill and the lookup of the cache must both take their key from here, or no
        // entry would be found again.
        return (moduleDefinitionName + juce::String (parameterNumber)).hashCode64();
    }

    /** Other makers' devices carry a non-zero byte 6 in their 64-bit ID. */
    bool dspProxyManagerIsThirdPartyDevice (juce::uint64 deviceID)
    {
        // Byte 6 is counted from 0 at the low end. 0x0001000000000000 shifts down to 1 and counts
        // as third-party; 0x0000FFFFFFFFFFFF shifts down to 0 and does not. The mask leaves byte 7
        // out of the decision.
        return ((deviceID >> 48) & 0xFF) != 0;
    }

    /** The decimal integer a text begins with, after white space and an optional sign; 0
        when no digit follows. Held at the int range. */
    int dspProxyManagerLeadingInteger (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace (*p))
            ++p;

        bool negative = false;
        // getAndAdvance returns the sign and steps past it, so a plus is consumed too and leaves
        // negative false. Only one sign is taken: "+-5" stops at the minus and gives 0.
        if (*p == '-' || *p == '+')
            negative = p.getAndAdvance() == '-';

        juce::int64 magnitude = 0;
        // One above the int maximum, so that the magnitude of the int minimum, 2147483648, can
        // still be reached before the sign is applied.
        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
        while (*p >= '0' && *p <= '9')
        {
            // Capping after each digit keeps the next multiplication by ten far inside 64 bits,
            // however long the number is. "9999999999" stays at 2147483648 and is brought down to
            // 2147483647 at the end; "  -12dB" stops at the letter and gives -12.
            magnitude = juce::jmin (limit, magnitude * 10 + (juce::int64) (p.getAndAdvance() - '0'));
        }

        const auto signedValue = negative ? -magnitude : magnitude;
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(),
                                   signedValue);
    }

    /** The identifier's key. Identifiers compute their key on first demand and cache it,
        which is why the getter is not const; asking through a const view only fills that
        cache (no identifier is made as a const object). */
    juce::uint64 dspProxyManagerKeyOf (const KDSPParameterID& identifier)
    {
        return const_cast<KDSPParameterID&> (identifier).KgetParameterKey();
    }

    /** Whether the identifier names a text-protocol parameter whose changes the device
        reports once subscribed. */
    bool dspProxyManagerIsSubscriptionCapable (const KDSPParameterID& identifier)
    {
        // kgetOrMakeDSPProxy uses this test to decide whether the manager listens to the
        // subscription changes of a new proxy.
        const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (&identifier);
        if (vendor == nullptr || vendor->KgetDSPType() != KDSPKelvanParameterID::kDSPTypeTargetPath)
            return false;
        const auto moduleType = vendor->KgetModuleType();
        return moduleType == 1 || moduleType == 9;
    }

    /** The online flag of the device proxy that a family's manager holds for the device;
        unknown when that manager does not exist or does not know the device. */
    template <typename Manager>
    bool dspProxyManagerDeviceOnline (juce::uint64 deviceID, bool& online)
    {
        // The return value says whether this family knows the device, and online carries the
        // answer. On false, online keeps its value, so a caller can ask one family after another
        // with the same variable.
        auto* manager = KProxyManagerInstance<Manager>::Kfind();
        if (manager == nullptr)
            return false;
        const auto device = manager->kholdDeviceProxy (deviceID);
        if (! device)
            return false;
        online = device->KisOnline();
        return true;
    }
}

KDSPProxyManager::KDSPProxyManager()
{
    // Replaces the default of the declaration by the interval of the settings.
    readCountdown = dspProxyManagerReadInterval();
}

KDSPProxyManager::~KDSPProxyManager()
{
    const juce::ScopedLock sl (lock);
    // A processor may still write or read on a proxy: let its command end first. A command
    // still waiting for a place in the pool never runs.
    auto* pool = KProxyProcessorPool::KfindInstance();
    for (auto& device : proxyMap)
        for (auto& entry : device.second)
            if (entry.second != nullptr)
            {
                // The waiting commands are dropped before the wait; in the reverse order one of
                // them could still start on the proxy after the wait had ended.
                if (pool != nullptr)
                    pool->KdropWaitingCommands (entry.second.get());
                entry.second->KwaitForCommandsToEnd (kDSPProxyManagerCommandEndWaitMs);
            }
    // Held proxies go too: whatever still holds one (a control of a page, a panel or an
    // undo stack, deleted after the manager at shutdown) holds it through a reference, which
    // learns here that it is gone.
    proxyMap.clear();
    subscriptionMap.clear();
}

KDSPProxyManager* KDSPProxyManager::KgetInstance()
{
    // Held across the test and the creation, so that two threads asking at once cannot each make a
    // manager.
    const juce::ScopedLock sl (dspProxyManagerInstanceLock());
    auto& instance = dspProxyManagerInstance();
    // The constructor is private, which std::make_unique could not reach, so the object is made
    // with new.
    if (instance == nullptr)
        instance.reset (new KDSPProxyManager());
    return instance.get();
}

KDSPProxyManager* KDSPProxyManager::KfindInstance()
{
    const juce::ScopedLock sl (dspProxyManagerInstanceLock());
    return dspProxyManagerInstance().get();
}

void KDSPProxyManager::KdeleteInstance()
{
    // Declared outside the inner block so that the manager is destroyed after the instance lock is
    // left. The destructor may wait for processors, and meanwhile KfindInstance answers null at
    // once instead of blocking.
    std::unique_ptr<KDSPProxyManager> deleted;
    {
        const juce::ScopedLock sl (dspProxyManagerInstanceLock());
        deleted = std::move (dspProxyManagerInstance());
    }
}

//==============================================================================
void KDSPProxyManager::KstartManager()
{
    // Both steps come before the listener lists are joined: a report can make a proxy, and proxies
    // being made read the value types from the cache.
    KsetPeriodicReadEnabled (false);
    KconstructParamDataTypeCache();

    // The listener lists ignore a listener that is already there.
    KPembraService::KgetInstance().KaddDSPServiceListener (this);
    KCalvoriaService::KgetInstance().KaddDSPServiceListener (this);
    KGenericDSPService::KgetInstance().KaddDSPServiceListener (this);
    KLuaDeviceDriverManager::KgetInstance().KaddListener (this);
    // The services' sockets made the process-wide timer by now; the manager does not make
    // one of its own, which nobody would delete.
    if (auto* timer = KNetworkTimerManager::KfindInstance())
        timer->KaddTimerListener (this);
}

void KDSPProxyManager::KstopManager()
{
    KPembraService::KgetInstance().KremoveDSPServiceListener (this);
    KCalvoriaService::KgetInstance().KremoveDSPServiceListener (this);
    KGenericDSPService::KgetInstance().KremoveDSPServiceListener (this);
    KLuaDeviceDriverManager::KgetInstance().KremoveListener (this);
    if (auto* timer = KNetworkTimerManager::KfindInstance())
        timer->KremoveTimerListener (this);
}

void KDSPProxyManager::KsetPeriodicReadEnabled (bool enabled)
{
    const juce::ScopedLock sl (lock);
    periodicReadEnabled = enabled;
    // Restarted for true as well as false, so after going online a full interval passes before the
    // first read.
    readCountdown = dspProxyManagerReadInterval();
}

bool KDSPProxyManager::KisPeriodicReadEnabled() const
{
    const juce::ScopedLock sl (lock);
    return periodicReadEnabled;
}

int KDSPProxyManager::KgetReadCountdown() const
{
    const juce::ScopedLock sl (lock);
    return readCountdown;
}

//==============================================================================
void KDSPProxyManager::KconstructParamDataTypeCache()
{
    // Built in a local map and moved in at the end. Lookups on other threads see either the old
    // cache or the complete new one, and wait no longer than the move takes.
    std::map<juce::int64, int> cache;
    auto& definitions = KDefinitionLibraryManager::KgetInstance();

    const auto addLibrary = [&] (int libraryKind, bool controlLogic)
    {
        for (const int id : definitions.KgetDefinitionIDList (libraryKind))
        {
            const auto* module = dynamic_cast<const KDSPModuleDefinition*> (definitions.KgetDefinition (id));
            if (module == nullptr)
                continue;

            for (const auto number : module->KgetParameterNumberList())
            {
                const auto* parameter = module->KgetParameterDefinition (number);
                // A failed or null cast makes wanted false, so parameter is dereferenced only once
                // it is known to exist. The test for value type 0 applies to DSP parameters alone;
                // control-logic parameters are stored with any type.
                const bool wanted = controlLogic ? dynamic_cast<const KCTLParameterDefinition*> (parameter) != nullptr
                                                 : dynamic_cast<const KDSPParameterDefinition*> (parameter) != nullptr
                                                       && parameter->KgetValueType() != 0;
                if (! wanted)
                    continue;

                // emplace leaves an existing entry as it is and reports false in second, which is
                // how a duplicate shows.
                if (! cache.emplace (dspProxyManagerTypeKey (module->KgetName(), number), parameter->KgetValueType()).second)
                    KUtility::KwriteLogText (K_LOG_ERROR, "KDSPProxyManager->KconstructParamDataTypeCache: duplicate parameter ID "
                                                              + module->KgetName() + " : " + juce::String (number));
            }
        }
    };
    // The order of the two calls decides conflicts: when both libraries define the same module
    // name and number, the control-logic type is filed first and stays.
    addLibrary (kDSPProxyManagerCTLLibrary, true);
    addLibrary (kDSPProxyManagerDSPLibrary, false);

    const juce::ScopedLock sl (cacheLock);
    dataTypeCache = std::move (cache);
}

int KDSPProxyManager::KgetParamDataType (const juce::String& moduleDefinitionName, int parameterNumber) const
{
    const juce::ScopedLock sl (cacheLock);
    const auto found = dataTypeCache.find (dspProxyManagerTypeKey (moduleDefinitionName, parameterNumber));
    // 0 also comes back for a control-logic parameter that was cached with value type 0, so a
    // caller cannot tell that case from a miss.
    return found != dataTypeCache.end() ? found->second : 0;
}

//==============================================================================
int KDSPProxyManager::kgetProxyObjectID (const KDSPParameterID& identifier)
{
    // The casts are tried in turn and the first match wins, so an identifier class derived from
    // one of these kinds gets the proxy class of that kind.
    if (dynamic_cast<const KDSPKelvanParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerKelvanProxyObjectID;
    if (dynamic_cast<const KDSPGallentaParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerGallentaProxyObjectID;
    if (dynamic_cast<const KDSP3rdPartyParameterID*> (&identifier) != nullptr)
        return kDSPProxyManager3rdPartyProxyObjectID;
    if (dynamic_cast<const KDSPGenericParameterID*> (&identifier) != nullptr)
        return kDSPProxyManagerGenericProxyObjectID;
    return 0;
}

bool KDSPProxyManager::kfileDevice (juce::uint64 deviceID)
{
    if (proxyMap.count (deviceID) != 0)
        return false;
    // Indexing alone inserts an empty entry. Both maps must get the device here, because
    // KDSPSubscriptionStateChangedHandler treats a device without a list as an error.
    proxyMap[deviceID];
    subscriptionMap[deviceID];
    return true;
}

KDSPProxyReference KDSPProxyManager::kholdFiledDSPProxy (juce::uint64 deviceID, juce::uint64 key)
{
    const juce::ScopedLock sl (lock);
    const auto device = proxyMap.find (deviceID);
    if (device == proxyMap.end())
        return {};
    const auto found = device->second.find (key);
    if (found == device->second.end())
        return {};
    // The reference is built before the lock is left. The release pass needs the same lock, so it
    // then finds the proxy in use and passes over it.
    return KDSPProxyReference (found->second.get());
}

KDSPProxy* KDSPProxyManager::KgetDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier)
{
    // A mere lookup must not announce a release, as giving a hold back would.
    return kgetOrMakeDSPProxy (deviceID, identifier, nullptr);
}

KDSPProxyReference KDSPProxyManager::KholdDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier)
{
    KDSPProxyReference held;
    kgetOrMakeDSPProxy (deviceID, identifier, &held);
    return held;
}

bool KDSPProxyManager::KcopyDSPProxyValue (juce::uint64 deviceID, const KDSPParameterID* identifier, juce::var& value)
{
    KDSPProxyReference held;
    if (kgetOrMakeDSPProxy (deviceID, identifier, &held) == nullptr)
        return false;
    // The manager's lock is already left here; held alone keeps the proxy alive during the copy.
    // When no proxy can be had, value stays as the caller passed it.
    value = held->KgetCachedValueData();
    return true;
}

KDSPProxy* KDSPProxyManager::kgetOrMakeDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier, KDSPProxyReference* hold)
{
    if (identifier == nullptr)
        return nullptr;

    const auto key = dspProxyManagerKeyOf (*identifier);
    const auto* vendor = dynamic_cast<const KDSPKelvanParameterID*> (identifier);
    {
        // First look. The device is filed before it is known whether a proxy can be built, so a
        // device may stand in the map without proxies.
        const juce::ScopedLock sl (lock);
        // The binary-protocol service admits the values of watched devices only.
        if (kfileDevice (deviceID) && vendor != nullptr && vendor->KgetDSPType() == KDSPKelvanParameterID::kDSPTypeNumeric)
            KCalvoriaService::KgetInstance().KaddMonitoredDevice (deviceID);

        // No test against end() is needed: kfileDevice has just made sure of the device, and the
        // lock has been held since.
        const auto device = proxyMap.find (deviceID);
        const auto found = device->second.find (key);
        if (found != device->second.end())
        {
            if (hold != nullptr)
                *hold = KDSPProxyReference (found->second.get());
            return found->second.get();
        }
    }

    const int objectID = kgetProxyObjectID (*identifier);
    if (objectID == 0)
        return nullptr;

    // Made outside the lock: the factory may log, and building must not hold up the
    // network threads that report values to other proxies.
    std::unique_ptr<KBaseObject> built (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
    std::unique_ptr<KDSPProxy> proxy (dynamic_cast<KDSPProxy*> (built.get()));
    if (proxy == nullptr)
        return nullptr;
    // Between the cast and this line both pointers own the object; letting go of the base pointer
    // leaves proxy as its one owner. When the cast fails, the return above leaves built to delete
    // the object.
    built.release();

    // A native or Gallenta proxy is as online as its device proxy; offline when no family
    // knows the device. Devices reached by raw bytes or user-defined protocols have no
    // device proxy: their parameters count as online.
    bool online = false;
    if (objectID == kDSPProxyManagerKelvanProxyObjectID)
    {
        // The second family is asked only when the first does not know the device. A device that
        // the first family knows as offline stays offline, whatever the second would say.
        if (! dspProxyManagerDeviceOnline<KCalvoriaDeviceProxyManager> (deviceID, online))
            dspProxyManagerDeviceOnline<KPembraDeviceProxyManager> (deviceID, online);
    }
    else if (objectID == kDSPProxyManagerGallentaProxyObjectID)
    {
        dspProxyManagerDeviceOnline<KGallentaDeviceProxyManager> (deviceID, online);
    }
    else
    {
        online = true;
    }
    if (online)
        proxy->KsetOnlineFlag (true);
    // Done while no other thread can reach the proxy, so that nobody finds a half-initialised one
    // in the map.
    proxy->KinitializeDSPProxyObject (identifier);

    const juce::ScopedLock sl (lock);
    // The lock was left while building, and the release pass may have removed the device as empty.
    // This must come before proxyMap is indexed: otherwise the device would look known already and
    // get no subscription list.
    kfileDevice (deviceID);
    // If threads A and B both built a proxy and A filed first, B finds the slot taken and answers
    // A's proxy. B's own was declared before the lock, so it is deleted on return, after the lock
    // is left.
    auto& slot = proxyMap[deviceID][key];
    // Two callers may have made a proxy for the same parameter at once; the first one filed
    // stays, so that nobody holds a proxy that the map does not own.
    if (slot == nullptr)
    {
        slot = std::move (proxy);
        // Reached only for the proxy that is filed; a surplus one is deleted without ever having
        // had the manager as a listener.
        if (dspProxyManagerIsSubscriptionCapable (*identifier))
            if (auto* native = dynamic_cast<KDSPKelvanProxy*> (slot.get()))
                native->KaddListener (this);
    }
    if (hold != nullptr)
        *hold = KDSPProxyReference (slot.get());
    return slot.get();
}

// Files and makes nothing. The answer is not held: once the lock is left, only somebody else's
// hold or running on the message thread keeps the release pass from deleting the proxy.
KDSPProxy* KDSPProxyManager::KfindDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    const juce::ScopedLock sl (lock);
    const auto device = proxyMap.find (deviceID);
    if (device == proxyMap.end())
        return nullptr;
    const auto found = device->second.find (dspProxyManagerKeyOf (*identifier));
    return found != device->second.end() ? found->second.get() : nullptr;
}

bool KDSPProxyManager::KhasDSPProxy (juce::uint64 deviceID, const KDSPParameterID* identifier)
{
    return KfindDSPProxy (deviceID, identifier) != nullptr;
}

void KDSPProxyManager::KclearDeviceIDObjects (juce::uint64 deviceID)
{
    // Without the record the release pass has nobody to address, so proxies cleared here are later
    // deleted without an unsubscription message.
    const juce::ScopedLock sl (lock);
    const auto device = proxyMap.find (deviceID);
    if (device != proxyMap.end())
        for (auto& entry : device->second)
            entry.second->KclearDeviceIDObject();
}

void KDSPProxyManager::KsetDeviceDSPProxiesOnline (juce::uint64 deviceID, bool isOnline)
{
    const juce::ScopedLock sl (lock);
    const auto device = proxyMap.find (deviceID);
    if (device != proxyMap.end())
        for (auto& entry : device->second)
            entry.second->KsetOnlineFlag (isOnline);
}

void KDSPProxyManager::KgetDeviceDSPParameterIDs (juce::uint64 deviceID, juce::Array<KDSPParameterID*>& identifiers)
{
    const juce::ScopedLock sl (lock);
    kforEachValueInUse (deviceID, [&identifiers] (KDSPParameterID& identifier) { identifiers.add (&identifier); });
}

void KDSPProxyManager::KforEachDeviceDSPParameterID (juce::uint64 deviceID, const std::function<void (const KDSPParameterID&)>& visit)
{
    const juce::ScopedLock sl (lock);
    kforEachValueInUse (deviceID, [&visit] (KDSPParameterID& identifier) { visit (identifier); });
}

void KDSPProxyManager::kforEachValueInUse (juce::uint64 deviceID, const std::function<void (KDSPParameterID&)>& visit)
{
    const auto device = proxyMap.find (deviceID);
    if (device == proxyMap.end())
        return;
    for (auto& entry : device->second)
    {
        auto* identifier = entry.second->KgetDSPParameterID();
        // The null test comes first because the module type is read through the identifier.
        // Proxies that nobody holds are passed over even though they stay filed until the release
        // pass runs.
        if (identifier != nullptr && entry.second->KisInUse() && identifier->KgetModuleType() != 1)
            visit (*identifier);
    }
}

//==============================================================================
void KDSPProxyManager::kapplyDeviceValue (KDSPProxy& proxy, const juce::var& value)
{
    proxy.KsetValueFromNetwork (value);
    proxy.KsetOnlineFlag (true);
    proxy.kmarkValueReceived();
}

juce::var KDSPProxyManager::kvalueFromText (const KDSPProxy& proxy, const juce::String& text)
{
    if (const auto* native = dynamic_cast<const KDSPKelvanProxy*> (&proxy))
    {
        juce::var value;
        // The native proxy's own value type decides how the text is read, so the same text can
        // give a different var on another proxy.
        KUtility::KconvertTextToVar (value, native->KgetValueType(), text);
        return value;
    }
    // The rest of the text is ignored: "12.7 dB" gives 12, "-3" gives -3 and "on" gives 0.
    return dspProxyManagerLeadingInteger (text);
}

void KDSPProxyManager::KsetDSPProxyValue (const KDSPParameterID* identifier, int value)
{
    if (identifier == nullptr)
        return;
    KDSPProxyReference held;
    // Unlike the report handlers that only look up, this makes a missing proxy. held keeps it
    // alive while the value is applied outside the manager's lock.
    if (auto* proxy = kgetOrMakeDSPProxy (identifier->KgetDevicePhysicalID(), identifier, &held))
        kapplyDeviceValue (*proxy, value);
}

void KDSPProxyManager::KsetDSPProxyValueFromText (const KDSPParameterID* identifier, const juce::String& text)
{
    if (identifier == nullptr)
        return;
    KDSPProxyReference held;
    if (auto* proxy = kgetOrMakeDSPProxy (identifier->KgetDevicePhysicalID(), identifier, &held))
        kapplyDeviceValue (*proxy, kvalueFromText (*proxy, text));
}

void KDSPProxyManager::KgetDeviceSubscriptionList (juce::uint64 deviceID, juce::StringArray& targets)
{
    const juce::ScopedLock sl (lock);
    const auto found = subscriptionMap.find (deviceID);
    // Assignment replaces whatever the caller's array held, whereas KgetDeviceDSPParameterIDs
    // appends to it.
    if (found != subscriptionMap.end())
        targets = found->second;
}

void KDSPProxyManager::KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 targetKey, const juce::String& value)
{
    // The service passes the key itself. It must equal what KgetParameterKey computes for the
    // identifier, or the lookup finds nothing and the report is dropped.
    const auto held = kholdFiledDSPProxy (deviceID, targetKey);
    if (auto* proxy = held.Kget())
        kapplyDeviceValue (*proxy, kvalueFromText (*proxy, value));
}

void KDSPProxyManager::KDSPCalvoriaDataUpdated (juce::uint64 deviceID, const KDSPKelvanParameterID* parameter, juce::int32 value)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxyManager->KDSPCalvoriaDataUpdated: Parameter ID not valid");
        return;
    }
    const auto held = kholdFiledDSPProxy (deviceID, dspProxyManagerKeyOf (*parameter));
    if (auto* proxy = held.Kget())
        kapplyDeviceValue (*proxy, (int) value);
}

void KDSPProxyManager::KhasDeviceDSPProxies (juce::uint64 deviceID, bool& hasProxies)
{
    const juce::ScopedLock sl (lock);
    const auto device = proxyMap.find (deviceID);
    // Being filed is not enough: kgetOrMakeDSPProxy files a device before it knows whether a proxy
    // can be built, so emptiness is tested as well.
    hasProxies = device != proxyMap.end() && ! device->second.empty();
}

void KDSPProxyManager::KDSP3rdPartyDataUpdated (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock&)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxyManager->KDSP3rdPartyDataUpdated: 3rd Parameter Parameter ID not valid");
        return;
    }
    const auto held = kholdFiledDSPProxy (parameter->KgetDevicePhysicalID(), dspProxyManagerKeyOf (*parameter));
    // Only the arrival is recorded: the bytes of the reply are not read here, and the cached value
    // and the online flag stay as they are.
    if (auto* proxy = held.Kget())
        proxy->kmarkValueReceived();
}

void KDSPProxyManager::KDSPGenericDataUpdated (const KDSPGenericParameterID* parameter, const juce::var& value, bool create)
{
    kapplyGenericValue (parameter, value, create, "KDSPProxyManager->KDSPGenericDataUpdated: Generic Parameter Parameter ID not valid");
}

void KDSPProxyManager::KLuaDeviceDriverDataUpdated (KDSPParameterID* parameter, const juce::var& value, bool create)
{
    // An identifier of another kind becomes null in the cast and takes the same logged exit as a
    // null one.
    kapplyGenericValue (dynamic_cast<const KDSPGenericParameterID*> (parameter), value, create,
                        "KDSPProxyManager->KLuaDeviceDriverDataUpdated: Generic Parameter Parameter ID not valid");
}

void KDSPProxyManager::kapplyGenericValue (const KDSPGenericParameterID* parameter, const juce::var& value, bool create,
                                           const char* nullLine)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, nullLine);
        return;
    }

    const auto deviceID = parameter->KgetDevicePhysicalID();
    auto held = kholdFiledDSPProxy (deviceID, dspProxyManagerKeyOf (*parameter));
    // A proxy made for the report takes the reported value: it is marked as having one.
    if (held.Kget() == nullptr && create)
        kgetOrMakeDSPProxy (deviceID, parameter, &held);
    // Read again because the creation may have filled held. It is still empty when create is false
    // or no proxy could be built, and the report is then dropped.
    auto* proxy = held.Kget();
    if (proxy == nullptr)
        return;

    // The online flag is left alone here, unlike in kapplyDeviceValue. The value goes in before
    // the mark, because KLuaDeviceDriverDataGetState hands out the cached value as soon as it sees
    // the mark.
    proxy->KsetValueFromNetwork (value);
    proxy->kmarkValueReceived();
}

void KDSPProxyManager::KLuaDeviceDriverDataGetState (KDSPParameterID* identifier, juce::var& value)
{
    const auto* parameter = dynamic_cast<const KDSPGenericParameterID*> (identifier);
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxyManager->KLuaDeviceDriverDataGetState: Generic Parameter Parameter ID not valid");
        return;
    }

    const auto held = kholdFiledDSPProxy (parameter->KgetDevicePhysicalID(), dspProxyManagerKeyOf (*parameter));
    auto* proxy = held.Kget();
    // The mark is tested and not just the proxy's existence: a proxy made on demand can be filed
    // before the device has reported anything.
    if (proxy != nullptr && proxy->KhasValueReceived())
        value = proxy->KgetCachedValueData();
    else
        value = juce::String();
}

void KDSPProxyManager::KDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String& target, bool subscribed)
{
    const juce::ScopedLock sl (lock);
    const auto found = subscriptionMap.find (deviceID);
    if (found == subscriptionMap.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxyManager::KDSPSubscriptionStateChangedHandler: Cannot locate device subscription list");
        return;
    }

    auto& targets = found->second;
    if (subscribed)
    {
        // A repeated subscription leaves a single entry, so one unsubscription is enough to take
        // the target off the list.
        targets.addIfNotAlreadyThere (target);
        return;
    }

    const int index = targets.indexOf (target);
    if (index < 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPProxyManager::KDSPSubscriptionStateChangedHandler: Cannot locate target to unsubscribe");
        return;
    }
    targets.remove (index);
}

//==============================================================================
void KDSPProxyManager::KnetworkTimerCallback()
{
    // Releasing comes first, so that a periodic read in the same tick asks nothing for proxies
    // that this tick removes.
    kreleaseUnusedProxies();
    kreadThirdPartyProxies();
}

void KDSPProxyManager::kreleaseUnusedProxies()
{
    // Cleared before the pass rather than after it: a proxy let go while the pass runs sets
    // the flag again and is found at the next tick instead of waiting for another release.
    if (! KDSPProxy::KisReleasePending())
        return;
    KDSPProxy::KclearReleasePending();

    // Collects the proxies taken out of the map, so that messages, waits and deletions happen
    // after the lock is left. Waiting for a command under the lock would hold up the network
    // threads that deliver reports.
    std::vector<std::unique_ptr<KDSPProxy>> released;
    {
        const juce::ScopedLock sl (lock);
        for (auto device = proxyMap.begin(); device != proxyMap.end();)
        {
            const auto deviceID = device->first;
            auto& parameters = device->second;
            auto targets = subscriptionMap.find (deviceID);

            for (auto entry = parameters.begin(); entry != parameters.end();)
            {
                // The manager gives out its holds under this lock, so a proxy found unused here
                // cannot be picked up through the map before it is erased.
                if (entry->second->KisInUse())
                {
                    ++entry;
                    continue;
                }

                if (auto* native = dynamic_cast<KDSPKelvanProxy*> (entry->second.get()))
                {
                    if (targets != subscriptionMap.end())
                        targets->second.removeString (native->KgetTargetText());
                    // From here on, a subscription change of this proxy no longer reaches the
                    // handler, which would log an error because the target has just left the list.
                    native->KremoveListener (this);
                }
                released.push_back (std::move (entry->second));
                // The entry is a null pointer after the move, so it must go before the lock is
                // left; other loops over the map dereference entries without a test. erase returns
                // the next entry, which is why the loop header does not advance.
                entry = parameters.erase (entry);
            }

            auto& calvoria = KCalvoriaService::KgetInstance();
            if (parameters.empty())
            {
                calvoria.KremoveMonitoredDevice (deviceID);
                if (targets != subscriptionMap.end())
                    subscriptionMap.erase (targets);
                // The monitoring and the subscription list are ended before this, so the device
                // leaves both maps within one hold of the lock.
                device = proxyMap.erase (device);
            }
            else
            {
                calvoria.KaddMonitoredDevice (deviceID);
                ++device;
            }
        }
    }

    // Unsubscriptions after the lock is left, in the order the proxies were released: one
    // message per run of proxies of the same device.
    KDeviceID* batchRecord = nullptr;
    juce::StringArray batch;
    const auto sendBatch = [&batchRecord, &batch]
    {
        // Sends nothing on the first call, when no record has been seen yet.
        if (batchRecord != nullptr && ! batch.isEmpty())
            KPembraService::KgetInstance().KsendDSPUnsubscriptionMessage (batchRecord, batch);
        batch.clear();
    };

    for (auto& proxy : released)
    {
        auto* native = dynamic_cast<KDSPKelvanProxy*> (proxy.get());
        if (native == nullptr || ! native->KisSubscriptionCapable())
            continue;
        auto* record = native->KgetDeviceIDObject();
        if (record == nullptr)
            continue;
        // Records are compared by address. Released in the order A, A, B, where A and B stand for
        // the records, the proxies give two messages: one with both targets of A, one with the
        // target of B. Proxies skipped above do not end a run.
        if (record != batchRecord)
            sendBatch();
        batchRecord = record;
        batch.add (native->KgetTargetText());
    }
    // The loop sends a run only when the next one begins, so the last run is sent here.
    sendBatch();

    // A processor that has just let its proxy go may still be on its way out of the command.
    for (auto& proxy : released)
        proxy->KwaitForCommandsToEnd (kDSPProxyManagerCommandEndWaitMs);
    // Deletes the proxies, after the records and targets read from them have been used and their
    // commands waited for.
    released.clear();
}

void KDSPProxyManager::kreadThirdPartyProxies()
{
    const juce::ScopedLock sl (lock);
    // A setting below 1 turns the periodic reads off here, although the interval function answers
    // 5000 ms for it. The countdown stands still meanwhile.
    if (! periodicReadEnabled || KUtility::KgetSystemSettings().thirdPartyPeriodicRead < 1)
        return;

    // With a setting of 3 seconds the countdown goes 3000, 2000, 1000, 0, and the read happens on
    // the third tick.
    readCountdown -= kDSPProxyManagerTickMs;
    if (readCountdown > 0)
        return;

    for (auto& device : proxyMap)
        if (dspProxyManagerIsThirdPartyDevice (device.first))
            for (auto& entry : device.second)
                entry.second->KreadProxyDSPValueFromNetwork();

    // The setting is read again at this point, so a changed interval counts from the next round
    // on, unless KsetPeriodicReadEnabled restarts the countdown earlier.
    readCountdown = dspProxyManagerReadInterval();
}
