#include "proxies/KDSPGallentaProxy.h"

#include "dsp/KDSPGallentaParameterID.h"
#include "foundation/KLogger.h"

KDSPGallentaProxy::KDSPGallentaProxy() = default;
KDSPGallentaProxy::~KDSPGallentaProxy() = default;

void KDSPGallentaProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    if (dynamic_cast<const KDSPGallentaParameterID*> (identifier) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGallentaProxy->KinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPGallentaParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);
}
