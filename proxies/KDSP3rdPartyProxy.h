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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSP3rdPartyProxy)
};
