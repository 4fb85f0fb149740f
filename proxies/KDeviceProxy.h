#pragma once

#include "proxies/KBaseProxy.h"

#include <atomic>
#include <memory>

class KDeviceID;

/** The live counterpart of one device found on the network: it owns the device's identity
    record and knows whether the device answers. The proxy managers make one per device and
    own it; discovered devices and views hold plain pointers.

    So far the online flag, the proxy state and the identity questions that project devices
    and discovered devices ask; the online countdown and progress come with the proxy
    managers. Flag and state are read and written whole from any thread; the record is
    replaced only by the constructor. */
class KDeviceProxy : public KBaseProxy
{
public:
    /** Takes ownership of the record, which may be null. Offline. */
    explicit KDeviceProxy (std::unique_ptr<KDeviceID> identity);
    ~KDeviceProxy() override;

    /** Stores the flag; true when it changed. */
    virtual bool KsetOnlineFlag (bool isOnline);

    bool KisOnline() const noexcept { return online.load(); }

    /** The identity record, or null. */
    KDeviceID* KgetDeviceIDRecord() const noexcept { return identity.get(); }

    /** The resource name of the device's picture: the shared default here. */
    virtual const juce::String& KgetImageName() const;

    /** The number of IO points of a kind and direction (0 in, 1 out): none here; the families
        answer from their device definition. */
    virtual int KgetIOCount (int kind, int direction) const;

    /** The record's NAME; empty without a record. */
    juce::String KgetDeviceName() const;

    /** The record's 64-bit device ID; 0 without a record. */
    juce::uint64 KgetDeviceID64() const noexcept;

    /** Proxy states: 1 online and usable, 3 offline (the device is being loaded or holds no
        program); 0 for a new proxy. */
    static constexpr juce::int32 kStateOnline = 1;
    static constexpr juce::int32 kStateOffline = 3;

    /** Stores the state; true when it changed. */
    bool KsetProxyState (juce::int32 state) { return proxyState.exchange (state) != state; }
    juce::int32 KgetProxyState() const noexcept { return proxyState.load(); }

private:
    std::unique_ptr<KDeviceID> identity;
    std::atomic<bool> online { false };
    std::atomic<juce::int32> proxyState { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProxy)
};
