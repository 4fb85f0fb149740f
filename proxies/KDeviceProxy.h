#pragma once

#include "model/KBaseObject.h"

#include <atomic>
#include <memory>

class KDeviceID;

/** The live counterpart of one device found on the network: it owns the device's identity
    record and knows whether the device answers. The proxy managers make one per device and
    own it; discovered devices and views hold plain pointers.

    So far the online flag and the identity questions that project devices and discovered
    devices ask; the online countdown, the proxy state, progress and remote commands come
    with the proxy managers. The flag is read and written whole from any thread; the record
    is replaced only by the constructor. */
class KDeviceProxy : public KBaseObject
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

    /** Starts remote command `code` with its arguments (images as object vars, which hold
        their references until the command ends); mode 0 runs it on a pooled processor
        thread. True when the command was started. The processor pool comes with the proxy
        managers: until then no processor can be made, which is logged, and the answer is
        false. */
    virtual bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& arguments);

    /** The proxy's state: 0 after construction; remote work sets 1 to 3. */
    juce::int32 KgetState() const noexcept { return state.load(); }

    /** Stores the state; true when it changed. */
    bool KsetState (juce::int32 newState) { return state.exchange (newState) != newState; }

private:
    std::unique_ptr<KDeviceID> identity;
    std::atomic<bool> online { false };
    std::atomic<juce::int32> state { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceProxy)
};
