#pragma once

#include "proxies/KBaseProxy.h"
#include "proxies/KDSPProxyReference.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

class KDeviceID;
class KDSPParameterID;

/** Commands that a DSP proxy queues for itself (it accepts no other remote command). */
enum KDSPProxyCommand : int
{
    K_DSP_PROXY_WRITE = 100,
    K_DSP_PROXY_READ = 101
};

/** Where the waits of DSP proxies (write spacing, the pause after a write) take their time
    from: a steady clock in milliseconds and a sleep. Tests replace both. */
struct KDSPProxyTiming
{
    std::function<juce::int64()> now;
    std::function<void (int milliseconds)> sleep;

    /** The steady clock and a real sleep. */
    static KDSPProxyTiming KgetSystemTiming();
};

/** The live counterpart of one DSP parameter of one device: the value as the console knows
    it, the user's values on their way out and the device's values on their way in.

    Made through the object factory and owned by KDSPProxyManager. Whatever keeps a proxy
    beyond the call that found it keeps a KDSPProxyReference, which counts it as a holder and
    learns when the manager deleted it first; a plain pointer serves only within one call on
    the message thread, where proxies are deleted. The value and the transfer state are guarded by the proxy's value lock, which is
    never held across a call into anything else; the online and value-received flags and the
    reference count are atomics, changed whole from any thread. Writes (command 100) and reads
    (command 101) run on pooled "Proxy_Processor" threads; a queued command holds a reference
    from the moment it is queued until KendRemoteCommand, so that the release pass never
    deletes a proxy a processor is about to work on. Change messages reach listeners on the
    message thread. */
class KDSPProxy : public KBaseProxy
{
public:
    KDSPProxy();
    ~KDSPProxy() override;

    /** Idle, value the integer 0, no value received, no identifier, offline; then the object
        defaults. */
    void KobjectInitialize() override;

    /** Binds the proxy to a parameter; the proxy keeps its own copy, so the caller may delete
        the identifier afterwards. The base binds nothing. */
    virtual void KinitializeDSPProxyObject (const KDSPParameterID* identifier);

    /** Hands a value the user set to the device. Unless force is set, a value of the same kind
        and equal to the stored one (KisSameValue) is not sent again. While a write is queued a new value only
        replaces the stored one (the queued write sends the newest); while a device value is
        being applied the new value is dropped. True unless the write could not be queued;
        the proxy then keeps the value and transfer state it had, so that the same value set
        again is sent and device values are taken as before. */
    virtual bool KupdateNetwork (const juce::var& newValue, bool force);

    /** Keeps the interval as the least time between two writes when it lies from 100 to 2000
        milliseconds, else none (-1, the default spacing), then KupdateNetwork. */
    bool KupdateNetworkWithInterval (const juce::var& newValue, bool force, int interval);

    /** The write interval last kept; -1 for none. */
    int KgetWriteInterval() const noexcept { return writeInterval.load(); }

    /** Asks the device for the parameter's value on a pooled processor thread (command 101).
        With no processor: logged ("KDSPProxy->KreadProxyDSPValueFromNetwork: Cannot get
        processor.") and false. */
    bool KreadProxyDSPValueFromNetwork();

    /** The reference a queued command took is let go once the command has run; the command
        took it when it was queued, not here, so nothing happens on begin. */
    void KbeginRemoteCommand() override;
    void KendRemoteCommand() override;

    /** DSP proxies queue only their own writes and reads: logged, false. */
    bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override;
    bool KprocessRemoteCommandsInOrder (int mode, const std::vector<KRemoteCommand>& commands) override;

    /** Without values, 100 runs kDSPWrite and 101 kDSPRead, and both answer true whatever the
        transfer did; any other code is logged and false. With values, the base answers. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** The device's command texts; the base has none: logged, empty. */
    virtual void KobtainDSPWriteCommandString (juce::var newValue, juce::String& commandString);
    virtual void KobtainDSPReadCommandString (juce::String& commandString);

    /** The write spacing and pause of every DSP proxy come from here. Replace it only while
        no proxy command runs; KgetTiming answers a copy. */
    static void KsetTiming (KDSPProxyTiming timing);
    static KDSPProxyTiming KgetTiming();

    /** A holder takes the proxy. Holders take it through a KDSPProxyReference, which also
        gives it back; the processors of the proxy's own commands count themselves. */
    void KaddReference() noexcept { ++referenceCount; }

    /** A holder lets the proxy go; a count that falls below 1 is held at 0 and raises the
        process-wide release-pending flag, by which the manager learns that proxies may have
        become unused. */
    void KremoveReference() noexcept;

    /** Whether anybody holds the proxy. */
    bool KisInUse() const noexcept { return referenceCount.load() > 0; }
    int KgetReferenceCount() const noexcept { return referenceCount.load(); }

    /** The process-wide release-pending flag; the manager clears it after its release pass. */
    static bool KisReleasePending() noexcept;
    static void KclearReleasePending() noexcept;

    /** Stores a value the device reported, unless a user value is on its way out (which
        wins). Always true. */
    virtual bool KsetValueFromNetwork (const juce::var& newValue);

    /** Stores the online flag; clears the value-received flag when going offline. True and a
        change message when the flag changed. KisOnline is the base's. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** True once a value came from the device. */
    bool KhasValueReceived() const noexcept { return valueReceived.load(); }

    /** A copy of the current value, taken under the value lock (a reference could change under
        the caller while a network thread stores a device value). */
    juce::var KgetCachedValueData() const;

    /** Whether two values are of the same kind and equal, as juce::var::equalsWithSameType
        says, except that two empty byte blocks compare equal without the framework handing
        null pointers to memcmp. */
    static bool KisSameValue (const juce::var& first, const juce::var& second);

    /** The proxy's own identifier; null until bound. */
    KDSPParameterID* KgetDSPParameterID() const noexcept { return parameterID.get(); }

    /** The identity record of the parameter's device, which a device proxy manager holds;
        null when no manager knows the device. The base knows no device. */
    virtual KDeviceID* KgetDeviceIDObject() { return nullptr; }

    /** Forgets whatever the proxy keeps of the device's identity record (its device proxy is
        going away). Nothing in the base. */
    virtual void KclearDeviceIDObject() {}

protected:
    /** Sends the pending value to the device, on the processor thread; the base has no device
        and sends nothing (false). */
    virtual bool kDSPWrite();

    /** Reads the device's value, on the processor thread; the base reads nothing (false). */
    virtual bool kDSPRead();

    /** Hands command 100 or 101 for this proxy to a pooled processor and starts it; the
        command holds a reference from here on. False when no processor could be had or
        started (the reference is then let go again). */
    virtual bool kqueueDSPCommand (int code);

    /** The first step of a write: waits the write interval (above 100 ms) or 100 ms when the
        last write started less than that long ago, then notes the start of this write. */
    void kpaceWrite();

    /** The last step of a successful write: the 200 ms pause, then kfinishTransfer and a
        change message when it ended the transfer. */
    void kcompleteWrite();

    /** The pending user value for a write that is about to be sent: true and the value when a
        write is queued (the transfer then counts as in progress), else false. */
    bool ktakePendingValue (juce::var& pendingValue);

    /** Ends a write or read; false while another user value is queued or a device value is
        being applied, so that the caller does not announce a value that is already stale. */
    bool kfinishTransfer();

    /** Sets the value-received flag, with a change message the first time. */
    void kmarkValueReceived();

    std::unique_ptr<KDSPParameterID> parameterID;

private:
    enum KTransferState : int
    {
        K_TRANSFER_IDLE = 0,
        K_TRANSFER_WRITE_QUEUED = 1,
        K_TRANSFER_APPLYING_DEVICE_VALUE = 2,
        K_TRANSFER_WRITING = 3
    };

    mutable juce::CriticalSection valueLock;
    int transferState = K_TRANSFER_IDLE;
    juce::var value;
    std::atomic<bool> valueReceived { false };
    std::atomic<int> referenceCount { 0 };
    std::atomic<int> writeInterval { -1 };

    // Steady-clock milliseconds at which the last write started; none yet at first.
    static constexpr juce::int64 kNoWriteYet = std::numeric_limits<juce::int64>::min();
    std::atomic<juce::int64> lastWriteTime { kNoWriteYet };

    // Shared with the references to the proxy; cleared when the proxy is deleted.
    const std::shared_ptr<KDSPProxyLifeline> lifeline;

    // The manager applies device reports and marks proxies as having their value.
    friend class KDSPProxyManager;
    friend class KDSPProxyReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPProxy)
};
