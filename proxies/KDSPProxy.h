#pragma once

#include "model/KBaseObject.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class KDSPParameterID;

/** Commands that a DSP proxy queues for itself (it accepts no other remote command). */
enum KDSPProxyCommand : int
{
    K_DSP_PROXY_WRITE = 100,
    K_DSP_PROXY_READ = 101
};

/** The live counterpart of one DSP parameter of one device: the value as the console knows
    it, the user's values on their way out and the device's values on their way in.

    Made through the object factory and owned by KDSPProxyManager; callers keep plain
    pointers. The value and the transfer state are guarded by the proxy's value lock, which is
    never held across a call into anything else; the online and value-received flags are read
    and written whole from any thread. Change messages reach listeners on the message thread. */
class KDSPProxy : public KBaseObject, public juce::ChangeBroadcaster, public juce::ActionBroadcaster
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
        being applied the new value is dropped. True unless the write could not be queued. */
    virtual bool KupdateNetwork (const juce::var& newValue, bool force);

    /** Keeps the interval as the least time between two writes when it lies from 100 to 2000
        milliseconds, else none (-1, the default spacing), then KupdateNetwork. */
    bool KupdateNetworkWithInterval (const juce::var& newValue, bool force, int interval);

    /** The write interval last kept; -1 for none. */
    int KgetWriteInterval() const noexcept { return writeInterval.load(); }

    /** Asks the device for the parameter's value on a pooled processor thread. The pool's
        processors carry device proxies only, so a DSP proxy gets none yet: the request is
        logged ("KDSPProxy->KreadProxyDSPValueFromNetwork: Cannot get processor.") and
        answered false. */
    bool KreadProxyDSPValueFromNetwork();

    /** A holder (a bound control) takes the proxy. */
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
        change message when the flag changed. */
    virtual bool KsetOnlineFlag (bool isOnline);

    bool KisOnline() const noexcept { return online.load(); }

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

protected:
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
    std::atomic<bool> online { false };
    std::atomic<bool> valueReceived { false };
    std::atomic<int> referenceCount { 0 };
    std::atomic<int> writeInterval { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPProxy)
};
