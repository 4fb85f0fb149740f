#pragma once

#include "compiler/images/KDSPKelvanSchematic.h"
#include "proxies/KDSPProxyReference.h"
#include "proxies/KDeviceProxy.h"

#include <atomic>
#include <vector>

class KDSPProxy;
class KPembraDeviceDefinition;

/** The proxy of a device of the Gallenta DSP platform, which is driven over HTTP rather than
    the maker's own protocols. Every change of its online flag queues command 6 (went online)
    or 7 (went offline) on a pooled processor thread; the proxy itself understands neither, a
    family member answers them. */
class KGallentaDeviceProxy : public KDeviceProxy
{
public:
    static constexpr int kOnlineCommand = 6;
    static constexpr int kOfflineCommand = 7;

    explicit KGallentaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KGallentaDeviceProxy() override;

    /** Stores the flag; when it changed, action "c" and the timer joined (online) or left. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** The base's handling, then command 6 or 7 queued when the flag changed; a Gallenta
        processor reads the device only after offline work queued before. */
    void KsetDeviceOnlineStatus (bool isOnline) override;

    /** The device definition the manager found for the device (not owned; null until set). */
    void KsetDeviceDefinition (const KPembraDeviceDefinition* definition) noexcept { deviceDefinition = definition; }
    const KPembraDeviceDefinition* KgetDeviceDefinition() const noexcept { return deviceDefinition; }

private:
    const KPembraDeviceDefinition* deviceDefinition = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDeviceProxy)
};

/** A Gallenta processor (object ID 300016). When the device comes online it reads the
    device's module and control list, makes one DSP parameter proxy per control offset,
    keeps the list text as the device's schematic cache file and reads the value of every
    parameter in use; when it goes offline its parameter proxies are marked offline.

    The parameter proxies belong to the DSP proxy manager; this proxy holds one reference on
    each it made, let go when it is deleted, so it must be deleted before that manager. */
class KGallentaDSPDeviceProxy : public KGallentaDeviceProxy
{
public:
    static constexpr int kOnlineAttempts = 3;
    static constexpr int kRetryWaitMs = 5000;

    explicit KGallentaDSPDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KGallentaDSPDeviceProxy() override;

    /** Without values, 6 runs the online full read and 7 marks the parameter proxies offline;
        everything else is the base proxy's. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** One attempt of the online full read: the list, the proxies, the cache file, the
        values. */
    bool kcheckDSPDeviceOnlineAction();

    /** Makes the proxies of every control offset of the parsed list that the manager does
        not hold yet and keeps them; a list or "ctrlList" that is not an array is passed
        over. Always true. */
    bool kcreateDSPProxiesFromControlList (const juce::var& list);

    /** Reads the value of every parameter of the device that is in use and readable; one
        that cannot be read is logged and passed over. True unless one already runs (true at
        once too). */
    bool KupdateAllDSPValueFromNetwork();

    /** Lets go of every parameter proxy this proxy holds. */
    void kreleaseDSPProxies();

    /** The parameter proxies this proxy holds, in the order made (those the manager has not
        deleted). */
    juce::Array<KDSPProxy*> KgetDSPProxies() const;

    /** The device's list text as last read. */
    const KDSPKelvanSchematic& KgetSchematic() const noexcept { return schematic; }

protected:
    /** The wait after a failed attempt; tests shorten it. */
    virtual void kwaitBeforeRetry (int milliseconds);

private:
    bool konlineFullRead();

    std::atomic<bool> valueUpdateInProgress { false };
    juce::CriticalSection valueUpdateLock;
    KDSPKelvanSchematic schematic;
    mutable juce::CriticalSection proxyListLock;
    std::vector<KDSPProxyReference> dspProxies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDSPDeviceProxy)
};
