#pragma once

#include "proxies/KDSPProxy.h"

/** The DSP proxy of a parameter of a Gallenta processor, bound to a KDSPGallentaParameterID
    (the device names the value by the identifier's path). */
class KDSPGallentaProxy : public KDSPProxy
{
public:
    KDSPGallentaProxy();
    ~KDSPGallentaProxy() override;

    /** Takes a copy of a KDSPGallentaParameterID; any other identifier is refused with a log
        line and the proxy keeps the identifier it had. */
    void KinitializeDSPProxyObject (const KDSPParameterID* identifier) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGallentaProxy)
};
