#include "proxies/KDSPKelvanProxy.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"

KDSPKelvanProxy::KDSPKelvanProxy() = default;
KDSPKelvanProxy::~KDSPKelvanProxy() = default;

void KDSPKelvanProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    if (dynamic_cast<const KDSPKelvanParameterID*> (identifier) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanProxy->KinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPKelvanParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);
}
