#pragma once

#include "proxies/KDSPProxy.h"

#include <memory>

class KDSPGenericParameterID;
class KGenericMessageDescription;
class KGenericProtocolDescription;
class KObjectDefinition;

/** The DSP proxy of a parameter of a device controlled through a user-defined protocol or a
    Lua driver, bound to a KDSPGenericParameterID. It counts as online (the manager sets it
    so) and as having a value from the start.

    A write message may carry fields that are other parameters of the same device; the proxy
    keeps one identifier per such field and fills the field from that parameter's proxy
    before every write. */
class KDSPGenericProxy : public KDSPProxy
{
public:
    /** Protocol definition IDs: generic protocols from the first up to (not including) the
        second, Lua device drivers from the second up to the third. */
    static constexpr int kFirstGenericProtocolID = 2000000;
    static constexpr int kFirstLuaDriverID = 4000000;
    static constexpr int kEndOfLuaDriverIDs = 6000000;

    KDSPGenericProxy();
    ~KDSPGenericProxy() override;

    /** Takes a copy of a KDSPGenericParameterID and its PROTOCOL and binds the protocol; any
        other identifier is refused with a log line and the proxy keeps the identifier it
        had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

    /** The PROTOCOL of the bound identifier; 9999999 until bound. */
    int KgetProtocolID() const noexcept { return protocolID; }

    /** The protocol bound; null for a Lua driver or an unknown protocol. */
    const KGenericProtocolDescription* KgetProtocolDescription() const noexcept { return protocolDescription; }

    /** The Lua driver definition bound; null unless the protocol is one. */
    const KObjectDefinition* KgetLuaDriverDefinition() const noexcept { return luaDriverDefinition; }

    /** One identifier per field of the write message that is another parameter; null
        when the write message has none or the protocol is not a generic one. */
    const juce::OwnedArray<KDSPGenericParameterID>* KgetFieldIdentifiers() const noexcept { return fieldIdentifiers.get(); }

    /** The values of those fields as last read from their proxies, same order. */
    const juce::Array<juce::var>* KgetFieldValues() const noexcept { return fieldValues.get(); }

protected:
    /** Sends the pending value with the write message of a generic protocol over its
        transport, the other fields filled from their parameters' proxies, paced and followed
        by the pause after a write. A Lua driver's write counts as sent when the device has a
        driver processor. Every way out ends the transfer, so that device values are stored
        again. */
    bool kDSPWrite() override;

    /** Sends the read message; the answer comes back through the service's report to the
        manager. A Lua driver's parameters are not read (false, logged); no read message: true
        at once. */
    bool kDSPRead() override;

private:
    bool kisGenericProtocol() const noexcept { return protocolID >= kFirstGenericProtocolID && protocolID < kFirstLuaDriverID; }
    bool kisLuaDriver() const noexcept { return protocolID >= kFirstLuaDriverID && protocolID < kEndOfLuaDriverIDs; }

    /** Binds the protocol definition, its messages and the field identifiers of the write
        message (generic protocols) or the driver definition (Lua drivers); then marks the
        proxy as having its value. */
    void ksetupProtocol();

    void kclearProtocol();
    void kclearFieldLists();

    /** Copies the current value of every field's proxy (made when missing) into the field
        values; a field whose proxy cannot be made keeps its value, with a line. */
    void krefreshFieldValues();

    /** The last step of a write that sent nothing: the transfer ends, a change message when
        it did. */
    void kendWriteWithoutSend();

    // Held across every exchange with the device.
    juce::CriticalSection networkLock;

    std::unique_ptr<juce::OwnedArray<KDSPGenericParameterID>> fieldIdentifiers;
    std::unique_ptr<juce::Array<juce::var>> fieldValues;

    int protocolID = 9999999;
    const KObjectDefinition* protocolDefinition = nullptr;
    const KGenericProtocolDescription* protocolDescription = nullptr;
    const KGenericMessageDescription* writeMessage = nullptr;
    const KGenericMessageDescription* writeReply = nullptr;
    const KGenericMessageDescription* readMessage = nullptr;
    const KGenericMessageDescription* readReply = nullptr;
    const KObjectDefinition* luaDriverDefinition = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGenericProxy)
};
