#pragma once

#include "proxies/KDSPProxy.h"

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

protected:
    int valueType = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanProxy)
};
