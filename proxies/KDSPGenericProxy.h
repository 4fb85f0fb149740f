#pragma once

#include "proxies/KDSPProxy.h"

/** The DSP proxy of a parameter of a device controlled through a user-defined protocol or a
    Lua driver, bound to a KDSPGenericParameterID. It counts as online (the manager sets it
    so) and as having a value from the start. */
class KDSPGenericProxy : public KDSPProxy
{
public:
    KDSPGenericProxy();
    ~KDSPGenericProxy() override;

    /** Takes a copy of a KDSPGenericParameterID and its PROTOCOL; any other identifier is
        refused with a log line and the proxy keeps the identifier it had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

    /** The PROTOCOL of the bound identifier; 9999999 until bound. */
    int KgetProtocolID() const noexcept { return protocolID; }

private:
    /** Binds the protocol of the identifier; for now it only marks the proxy as having its
        value, as a generic proxy does whatever its protocol. */
    void ksetupProtocol();

    int protocolID = 9999999;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGenericProxy)
};
