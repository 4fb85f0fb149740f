#pragma once

#include "proxies/KDSPProxy.h"

class KDSPKelvanParameterID;

/** Told when a native DSP proxy subscribes its parameter on the device or cancels the
    subscription; the DSP proxy manager keeps each device's subscribed targets this way. */
class KDSPKelvanProxyListener
{
public:
    virtual ~KDSPKelvanProxyListener() = default;

    virtual void KDSPSubscriptionStateChangedHandler (juce::uint64 deviceID, const juce::String& target, bool subscribed) = 0;
};

/** The DSP proxy of a parameter of the maker's own processors, bound to a
    KDSPKelvanParameterID. Its value type (KValueType) says how the device carries the value:
    type K_VALUE_TYPE_BINARY keeps it as a block of bytes. */
class KDSPKelvanProxy : public KDSPProxy
{
public:
    KDSPKelvanProxy();
    ~KDSPKelvanProxy() override;

    /** Takes a copy of a KDSPKelvanParameterID; any other identifier is refused with a log
        line and the proxy keeps the identifier it had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

    int KgetValueType() const noexcept { return valueType; }

    /** Whether the device reports the parameter's changes by itself once subscribed: a
        text-protocol parameter (DSP_TYPE 1) of module type 1 or 9. */
    bool KisSubscriptionCapable() const;

    /** A holder (a bound control) wants the device's reports of the parameter, or no longer
        does. Counted: only the first subscription (from 0 or below) and the last release
        (from 1) change the device's subscription: the message goes to the device when its
        identity record is known, and the listeners are told, the last added first, in any
        case. A release without a subscription counts below 0. Nothing for a parameter that is
        not subscription-capable. Message thread. */
    void KsetSubscription (bool subscribe);

    /** Outstanding subscriptions; 0 or less means not subscribed. */
    int KgetSubscriptionCount() const noexcept { return subscriptionCount; }

    /** The record that the binary-protocol family's device proxy manager holds for the
        parameter's device, else the text-protocol family's; null when neither knows it or the
        proxy is not bound. Looked up on every call rather than kept, so that the proxy never
        hands out the record of a device proxy that has been deleted. */
    KDeviceID* KgetDeviceIDObject() override;

    /** The parameter's device-side target text; empty when the proxy is not bound. */
    juce::String KgetTargetText() const;

    /** The request a read or a write of the value would send, as text: the binary-protocol
        request as hex pairs (DSP_TYPE 0) or the text-protocol "Get" or "Set" frame (DSP_TYPE
        1). Empty, with a line, without a device or identifier; unchanged for another
        protocol number. */
    void KobtainDSPReadCommandString (juce::String& commandString) override;
    void KobtainDSPWriteCommandString (juce::var newValue, juce::String& commandString) override;

    /** Listeners of subscription changes; null and duplicates are ignored. Any thread. */
    void KaddListener (KDSPKelvanProxyListener* listener);
    void KremoveListener (KDSPKelvanProxyListener* listener);
    bool KhasListener (KDSPKelvanProxyListener* listener) const;

protected:
    /** Sends the pending value on a processor thread through the binary-protocol service
        (DSP_TYPE 0) or the text-protocol service (DSP_TYPE 1: "Set" for the DSP, "SetStr" of
        the value's text for control logic and binary blocks), paced and followed by the
        pause after a write. False, with a line, when the device or the identifier is
        missing, the processor type is unknown or the send failed. */
    bool kDSPWrite() override;

    /** Reads the device's value the same way ("Get", "GetStr") and stores it as a device
        value, the proxy online and marked as having its value. */
    bool kDSPRead() override;

    int valueType = 0;

private:
    int subscriptionCount = 0;

    /** Sends one value; the caller holds the network lock. */
    bool ksendValue (KDeviceID& record, KDSPKelvanParameterID& identifier, const juce::var& value);

    /** Reads one value; the caller holds the network lock. */
    bool kreadValue (KDeviceID& record, KDSPKelvanParameterID& identifier, juce::var& value);

    // Held across every exchange with the device, so that two processors of the proxy never
    // talk to it at once.
    juce::CriticalSection networkLock;

    mutable juce::CriticalSection listenerLock;
    juce::Array<KDSPKelvanProxyListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanProxy)
};
