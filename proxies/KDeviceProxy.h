#pragma once

#include "foundation/KNetworkAddress.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "proxies/KBaseProxy.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

class KDeviceID;
class KVarlinkDeviceID;

/** The live counterpart of one device found on the network: it holds the device's identity
    record, knows whether the device answers, and carries the proxy state, the progress of
    long operations and the guard of the online check. The proxy managers make one per device
    and own it; discovered devices and views hold plain pointers and listen to its messages.

    Online status: every sign of life (KsetDeviceOnlineStatus with true) reloads a countdown
    of OFFLINE_TORANCE plus the extra tolerance, in network-timer ticks; while online the
    proxy is a listener of its context's timer manager, and when a tick finds the countdown
    run out the proxy goes offline and leaves the timer from inside that tick.

    Action messages sent here: "a" another device ID, "b" proxy state changed, "d" another
    name, "e" status word changed, "f" progress or flag bits written.

    Threads: the service threads report signs of life and records, ticks come on the message
    thread, commands run on processor threads. The online flag, countdown, state and progress
    counters are read and written whole; the online-check flag has its own lock; the record
    is replaced only by the constructor and, like the record itself, has no lock. */
class KDeviceProxy : public KBaseProxy,
                     public KNetworkTimerListener
{
public:
    /** Takes ownership of the record (null: none). Offline and not yet a timer listener. The
        context names the timer manager and the settings; the default is the console's. */
    explicit KDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});

    /** An adapter record is reference-counted (it also travels inside vars): the proxy holds
        one reference. */
    explicit KDeviceProxy (juce::ReferenceCountedObjectPtr<KVarlinkDeviceID> identity, const KNetworkContext& context = {});

    /** Without a record. */
    explicit KDeviceProxy (std::nullptr_t, const KNetworkContext& context = {});

    /** Leaves the timer (when its manager still exists), then lets the record go. */
    ~KDeviceProxy() override;

    /** Offline countdown -1, proxy state 0; then offline and the object defaults. */
    void KobjectInitialize() override;

    /** Takes what the device sent: false when it equals the held record; otherwise copies
        every field, sends "a" when the device ID differed and "d" when the name differed,
        and answers true. False without a record. */
    virtual bool KupdateDeviceID (const KDeviceID& received);

    /** The record's answers, as copies (service threads write the record meanwhile); empty
        texts, no addresses and false without a record. */
    virtual juce::String KgetModelName() const;
    virtual bool KisRemoteDevice() const;
    virtual std::optional<KMACBytes> KgetMACAddress() const;
    virtual juce::String KgetIPAddressText() const;
    virtual std::optional<KIPv4Bytes> KgetIPAddress() const;
    virtual std::optional<KIPv4Bytes> KgetSubnetMask() const;
    virtual std::optional<KIPv4Bytes> KgetGateway() const;
    virtual bool KisDHCP() const;

    /** The object ID of the network-view tile: the generic tile here. */
    virtual int KgetViewObjectID() const;

    /** The resource name of the device's picture: the shared default here. */
    virtual const juce::String& KgetImageName() const;

    /** SERIAL_NO of a Pembra record; empty for any other. */
    virtual juce::String KgetSerialNumber() const;

    /** The record's VERSION; the families build longer version texts. */
    virtual juce::String KgetFirmwareVersion() const;
    virtual juce::String KgetVersionText() const;

    /** The number of IO points of a kind and direction (0 in, 1 out): none here; the families
        answer from their device definition. */
    virtual int KgetIOCount (int kind, int direction) const;

    /** A sign of life (true) or a loss of the device (false). Going online joins the timer
        (DEBUG line "... Go ONLINE"); every true reloads the countdown. Going offline leaves
        the timer (DEBUG line "... Go OFFLINE") and stops the countdown; false on an offline
        proxy does nothing. Any thread, also from inside a tick. */
    virtual void KsetDeviceOnlineStatus (bool isOnline);

    /** Nothing here; the Pembra family keeps it. */
    virtual void KsetRemoteDevice (bool remote);

    /** Stores a status word that differs from the record's and sends "e"; false when it is
        the same or there is no record. */
    virtual bool KsetDeviceStatus (juce::uint32 status);

    /** One tick while online: counts down, and goes offline when the countdown had run out. */
    void KnetworkTimerCallback() override;

    /** Proxy states: 0 new, 1 online and usable, 2 reading the device failed, 3 the device
        holds no program or its data was cleared (while a load runs, too). */
    static constexpr juce::int32 kStateOnline = 1;
    static constexpr juce::int32 kStateOffline = 3;

    /** Stores the state; when it changed sends "b" and answers true. */
    bool KsetProxyState (juce::int32 state);
    juce::int32 KgetProxyState() const noexcept { return proxyState.load(); }

    bool KisLoadingInProgress() const noexcept { return loadingInProgress.load(); }

    /** The steps of the running multi-step operation, and how many are done. */
    int KgetStepCount() const noexcept { return stepCount.load(); }
    int KgetStepsDone() const noexcept { return stepsDone.load(); }

    /** The record's status word and flag bits; 0 without a record. */
    juce::uint32 KgetDeviceStatus() const;
    juce::uint32 KgetDeviceStatusFlags() const;

    /** Sets the mask's bits when none of them is set (set true), or clears them when any is
        (set false), then sends "f" whether or not anything changed; false only without a
        record. */
    bool KsetDeviceStatusFlag (juce::uint32 mask, bool set);

    /** Progress of a multi-step operation. With step, one more step is done: the progress
        shows the text at steps done / step count, and disappears after the last step (at
        once without a step count). Without step, the fraction of the running step:
        (steps done + fraction) / step count, or the fraction itself without a step count.
        Sends "f" each time; nothing without a record. */
    void KupdateProgress (bool step, const juce::String& text, double fraction);

    /** A remote command on a processor thread is work of the proxy (see KProgressWork): the
        end of the last work that runs leaves no progress behind. */
    void KbeginRemoteCommand() override;
    void KendRemoteCommand() override;

    /** Work of the proxy that may report progress, from its start to its end, whatever its
        result. The services report a step's start and, only when it succeeds, its end: the
        progress of a read or load that failed would otherwise stay on the device's tile for
        good. When the last work that runs ends, a progress still shown is cleared (with "f")
        and the step counters go back to none. Remote commands count as work by themselves;
        work that runs on another thread (a service thread that reads the device) holds one of
        these for its length. Any thread; nests. */
    class KProgressWork
    {
    public:
        explicit KProgressWork (KDeviceProxy& proxyAtWork) : proxy (proxyAtWork) { proxy.kbeginWork(); }
        ~KProgressWork() { proxy.kendWork(); }

    private:
        KDeviceProxy& proxy;
        JUCE_DECLARE_NON_COPYABLE (KProgressWork)
    };

    /** Works of the proxy that run now (remote commands and KProgressWork). */
    int KgetRunningWork() const noexcept { return runningWork.load(); }

    /** Starts the online check unless one runs: then the WARNING line and false. */
    bool kstartOnlineCheckProcess();
    void kendOnlineCheckProcess();

    /** Starts the online check once a running one has ended, waiting at most the limit (in
        milliseconds, polled); false, without a line, when one still runs then. For callers
        that need the device read now rather than a skip. */
    bool kwaitAndStartOnlineCheckProcess (int limitMs);

    /** How a read of the device began: started (the caller reads, then ends the check),
        skipped (another check runs: the caller answers true without reading) or failed (a
        running check did not end within the wait: the caller answers false). */
    enum class KOnlineReadStart { started, skipped, failed };

    /** Starts the online check of a read: with waitLimitMs above 0 a running check is waited
        for, since a read-back must read the device itself; otherwise a running check skips
        this read, with the WARNING line. */
    KOnlineReadStart kbeginOnlineRead (int waitLimitMs);

    /** For devices whose signs of life come slowly: extra tolerance from the settings (10
        ticks), and the countdown reloaded with it. */
    void KextendOfflineTolerance();

    /** Whether the other record names the same model; the proxy must hold a record. */
    bool KisSameModel (const KDeviceID& other) const;

    /** Copies every field of the record into the held one; the proxy must hold a record. */
    void KcopyDeviceID (const KDeviceID& from);

    /** The identity record, or null. */
    KDeviceID* KgetDeviceIDRecord() const noexcept { return identity; }

    /** The record's NAME; empty without a record. */
    juce::String KgetDeviceName() const;

    /** The record's 64-bit device ID; 0 without a record. */
    juce::uint64 KgetDeviceID64() const noexcept;

    /** Ticks left before the device counts as lost; -1 while offline. */
    int KgetOfflineCountdown() const noexcept { return offlineCountdown.load(); }

    /** Ticks added to OFFLINE_TORANCE when the countdown is reloaded. */
    int KgetExtraOfflineTolerance() const noexcept { return extraOfflineTolerance.load(); }

    /** Called by the owner before it deletes the proxy: the proxy leaves its timer for good,
        so that no tick reaches it, or queues a command on it, while it is taken apart. Going
        online later no longer joins the timer. */
    void KleaveTimerForRemoval();

protected:
    /** The transport settings this proxy was made with (times of the family proxies' waits). */
    const KNetworkSettings& kgetNetworkSettings() const noexcept { return context.settings; }

    /** Stores the online flag; when it changed, sends the action message and joins the
        context's timer (online) or leaves it (offline). True when it changed. */
    bool ksetOnlineFlagWithTimer (bool isOnline, int actionMessage);

    /** The work of a change of the online flag: command 6 (online) or 7 (offline) queued on
        a processor. A proxy that orders its online work holds command 6 back while offline
        work queued before it still runs; the end of that work queues it when the proxy is
        still online then. */
    void kqueueOnlineWork (bool nowOnline);

    /** From now on command 6 never runs beside a command 7 queued before it: a device heard
        again while its offline work still releases its connections or takes its DSP proxies
        offline is read after that work (set in the constructor of a class whose command 7
        calls kofflineWorkEnded). */
    void korderOnlineWorkAfterOfflineWork() noexcept { ordersOnlineWork = true; }

    /** Command 7 calls this when its work has ended, on every path. */
    void kofflineWorkEnded();

    // Written by the family proxies: the extra tolerance of devices that report slowly, the
    // flag that refuses a second upload or firmware load, and the steps of a multi-step
    // operation that KupdateProgress reports against.
    std::atomic<int> extraOfflineTolerance { 0 };
    std::atomic<bool> loadingInProgress { false };
    std::atomic<int> stepCount { 0 };
    std::atomic<int> stepsDone { 0 };

private:
    /** The countdown a sign of life starts: OFFLINE_TORANCE plus the extra tolerance. */
    int kgetReloadedCountdown() const;

    /** Joins the context's timer unless the proxy is on its way out. */
    void kjoinTimer();

    void kbeginWork() noexcept;
    void kendWork();

    const KNetworkContext context;

    std::unique_ptr<KDeviceID> ownedIdentity;
    juce::ReferenceCountedObjectPtr<KVarlinkDeviceID> sharedIdentity;
    KDeviceID* identity = nullptr;

    std::atomic<int> offlineCountdown { -1 };
    std::atomic<juce::int32> proxyState { 0 };
    std::atomic<bool> leavingForGood { false };
    std::atomic<int> runningWork { 0 };
    juce::CriticalSection workLock; ///< a work's begin and the reset at the last end, one at a time

    juce::CriticalSection onlineCheckLock;
    bool onlineCheckRunning = false;

    // The order of the online and offline work (korderOnlineWorkAfterOfflineWork).
    juce::CriticalSection onlineWorkLock;
    bool ordersOnlineWork = false;
    int offlineWorkPending = 0;
    bool onlineWorkHeldBack = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProxy)
};
