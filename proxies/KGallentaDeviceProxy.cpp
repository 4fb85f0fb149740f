/*
 * Turns changes of a device's online flag into queued work and carries that work out for the
 * Gallenta processor. Coming online leads through the remote command to a read with retries: fetch
 * the control list, create the missing parameter proxies, cache the list text, then request the
 * values. Going offline marks the same parameter proxies offline. The proxies live in the DSP
 * proxy manager; this class keeps references to those it created, in a list with its own lock,
 * while an atomic flag keeps two value reads from overlapping.
 */
#include "proxies/KGallentaDeviceProxy.h"

#include "discovery/KDeviceID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KGallentaControlList.h"
#include "services/KGallentaService.h"

#include <algorithm>

namespace
{
    constexpr int gallentaOnlineChangedMessage = 2; // "c"
}

//==============================================================================
KGallentaDeviceProxy::KGallentaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KDeviceProxy (std::move (identity), context)
{
}

KGallentaDeviceProxy::~KGallentaDeviceProxy() = default;

bool KGallentaDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    return ksetOnlineFlagWithTimer (isOnline, gallentaOnlineChangedMessage);
}

// The flag is compared before and after the base has handled the call, so the work follows the
// stored result and not the argument. Reporting a device online twice queues one command, not two.
void KGallentaDeviceProxy::KsetDeviceOnlineStatus (bool isOnline)
{
    const bool wasOnline = KisOnline();
    KDeviceProxy::KsetDeviceOnlineStatus (isOnline);
    if (KisOnline() != wasOnline)
        kqueueOnlineWork (KisOnline());
}

//==============================================================================
KGallentaDSPDeviceProxy::KGallentaDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KGallentaDeviceProxy (std::move (identity), context)
{
    // Command 7 takes the parameter proxies offline: run beside a later command 6, it could
    // do so after the online read had brought them online.
    korderOnlineWorkAfterOfflineWork();
}

KGallentaDSPDeviceProxy::~KGallentaDSPDeviceProxy()
{
    kreleaseDSPProxies();
}

bool KGallentaDSPDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        if (code == kOnlineCommand)
            return konlineFullRead();

        if (code == kOfflineCommand)
        {
            // The proxies are marked offline before the end of the work is reported, because the
            // constructor asks for online work to be ordered after offline work.
            KDSPProxyManager::KgetInstance()->KsetDeviceDSPProxiesOnline (KgetDeviceID64(), false);
            kofflineWorkEnded();
            return true;
        }
    }
    // Any other code, and 6 or 7 sent with values, goes straight to KBaseProxy; the classes
    // between are not asked.
    return KBaseProxy::KperformRemoteCommand (code, values);
}

// Blocks the calling thread while it tries and waits. Each attempt starts again from the control
// list, but proxies made by a failed attempt stay held, so the next attempt finds them in the
// manager and adds no second reference.
bool KGallentaDSPDeviceProxy::konlineFullRead()
{
    KDSPProxyManager::KgetInstance()->KsetDeviceDSPProxiesOnline (KgetDeviceID64(), true);

    for (int attempt = 0; attempt < kOnlineAttempts; ++attempt)
    {
        if (kcheckDSPDeviceOnlineAction())
        {
            KsetProxyState (kStateOnline);
            return true;
        }
        kwaitBeforeRetry (kRetryWaitMs);
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDeviceProxy->KperformRemoteCommand: Online Full Read action failed after all retry.");
    return false;
}

void KGallentaDSPDeviceProxy::kwaitBeforeRetry (int milliseconds)
{
    juce::Thread::sleep (milliseconds);
}

// An attempt fails when the list cannot be read or the value pass cannot start. A single parameter
// that gives no answer is logged by the value pass and does not cause a retry.
bool KGallentaDSPDeviceProxy::kcheckDSPDeviceOnlineAction()
{
    juce::String reply;
    juce::var parsed;
    if (! KGallentaService::KgetInstance().KreadDSPControlList (KgetDeviceIDRecord(), reply, parsed))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading control list from device.!");
        return false;
    }

    kcreateDSPProxiesFromControlList (parsed);

    // The list is the platform's schematic: kept as the device's cache file, a failed write
    // costs nothing but the cache.
    schematic.KsetDeviceID (KgetDeviceID64(), {}, 1000);
    // The size is in UTF-8 bytes, not characters, and leaves out the terminating zero, so the
    // cache file holds just the text of the reply.
    const auto size = reply.getNumBytesAsUTF8();
    if (auto* buffer = schematic.KallocateDataBuffer ((juce::uint32) size); buffer != nullptr && size > 0)
        std::memcpy (buffer, reply.toRawUTF8(), size);
    schematic.KwriteToCacheFile();

    if (! KupdateAllDSPValueFromNetwork())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDeviceProxy->kcheckDSPDeviceOnlineAction: error reading or applying Current Value from Device!");
        return false;
    }
    return true;
}

bool KGallentaDSPDeviceProxy::kcreateDSPProxiesFromControlList (const juce::var& list)
{
    // One identifier object is reused for the whole walk. Its module, handle and offset have to be
    // set before the key is rebuilt, and the key rebuilt before the manager is asked, or the
    // lookup would run with the previous offset's key. A control of size 3 gives offsets 0, 1 and
    // 2; one of size 0 gives no proxy.
    auto* manager = KDSPProxyManager::KgetInstance();
    const auto deviceID = KgetDeviceID64();
    KDSPGallentaParameterID identifier;
    identifier.KsetDevicePhysicalID (deviceID);

    KGallentaControlList::KforEachControl (list, [&] (const juce::String& module, const juce::String& control, int count)
    {
        identifier.KsetModuleText (module);
        identifier.KsetHandle (control);
        for (int offset = 0; offset < count; ++offset)
        {
            identifier.KsetOffset (offset);
            identifier.KupdateParameterKey();
            if (manager->KhasDSPProxy (deviceID, &identifier))
                continue;

            // Held from the moment it is made, so that the release pass cannot take it.
            auto proxy = manager->KholdDSPProxy (deviceID, &identifier);
            if (! proxy)
                continue;

            // The lock covers the list alone and is taken after the calls into the manager, so
            // this lock is not held while the manager works. The search by pointer keeps the list
            // at one reference per proxy.
            const juce::ScopedLock sl (proxyListLock);
            if (std::none_of (dspProxies.begin(), dspProxies.end(), [&proxy] (const auto& kept) { return kept.Kget() == proxy.Kget(); }))
                dspProxies.push_back (std::move (proxy));
        }
    });
    return true;
}

bool KGallentaDSPDeviceProxy::KupdateAllDSPValueFromNetwork()
{
    auto* manager = KDSPProxyManager::KgetInstance();
    if (manager == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGallentaDSPDeviceProxy->KupdateAllDSPValueFromNetwork: Cannot obtian DSP Proxy manager or Gallenta Service");
        return false;
    }

    // Test and set happen in one atomic step, so of two simultaneous callers one reads and the
    // other returns without waiting for the values. The flag has to be cleared at the end, or
    // later calls would all stop here.
    if (valueUpdateInProgress.exchange (true))
        return true;

    const juce::ScopedLock sl (valueUpdateLock);

    // Copies, made under the manager's lock: the identifiers belong to proxies that a
    // release may delete while the requests run.
    juce::OwnedArray<KDSPGallentaParameterID> toRead;
    manager->KforEachDeviceDSPParameterID (KgetDeviceID64(), [&toRead] (const KDSPParameterID& identifier)
    {
        // Identifiers of another type are left out, since the request below needs the Gallenta
        // path. The array owns each copy and deletes it when the pass ends.
        if (dynamic_cast<const KDSPGallentaParameterID*> (&identifier) != nullptr)
            toRead.add (new KDSPGallentaParameterID())->KcopyFrom (&identifier);
    });

    auto& service = KGallentaService::KgetInstance();
    for (auto* identifier : toRead)
    {
        identifier->KupdateParameterKey();
        juce::String text;
        if (service.KsendDSPControlRequest (KgetDeviceIDRecord(), identifier->KgetPath(), text))
            manager->KsetDSPProxyValueFromText (identifier, text);
        else
            KUtility::KwriteLogText (K_LOG_ERROR, "KGallentaDSPDeviceProxy->KupdateAllDSPValueFromNetwork: error reading or applying Target : "
                                                      + identifier->KgetPath());
    }

    valueUpdateInProgress = false;
    return true;
}

void KGallentaDSPDeviceProxy::kreleaseDSPProxies()
{
    // Declared before the lock, so it is destroyed after the lock is released: the references are
    // dropped outside proxyListLock, and the member list is already empty by then.
    std::vector<KDSPProxyReference> released;
    const juce::ScopedLock sl (proxyListLock);
    released.swap (dspProxies);
}

juce::Array<KDSPProxy*> KGallentaDSPDeviceProxy::KgetDSPProxies() const
{
    // The lock protects the copying, not the result: the returned pointers carry no reference and
    // are good for as long as their proxies live.
    juce::Array<KDSPProxy*> proxies;
    const juce::ScopedLock sl (proxyListLock);
    for (const auto& proxy : dspProxies)
        if (auto* live = proxy.Kget())
            proxies.add (live);
    return proxies;
}
