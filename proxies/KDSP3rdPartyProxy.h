#pragma once

#include "proxies/KDSPProxy.h"

/** The DSP proxy of a parameter of another maker's device driven by raw command bytes, bound
    to a KDSP3rdPartyParameterID. It counts as online from the start (the manager sets it so);
    a parameter that is never read counts as having its value. */
class KDSP3rdPartyProxy : public KDSPProxy
{
public:
    KDSP3rdPartyProxy();
    ~KDSP3rdPartyProxy() override;

    /** Takes a copy of a KDSP3rdPartyParameterID, marked as having its value when its
        READ_ENABLE is off; any other identifier is refused with a log line and the proxy keeps
        the identifier it had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

protected:
    /** Sends the write bytes carrying the pending value and a fresh checksum over the
        parameter's transport, paced and followed by the pause after a write; false with a
        line when the identifier is missing or the send failed. */
    bool kDSPWrite() override;

    /** Sends the read bytes over TCP and stores the value taken from the matching reply; a
        parameter that is never read only counts as having its value. False with a line for
        a missing identifier, a transport other than TCP or a failed exchange. */
    bool kDSPRead() override;

private:
    // Held across every exchange with the device.
    juce::CriticalSection networkLock;


    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSP3rdPartyProxy)
};
