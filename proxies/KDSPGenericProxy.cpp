#include "proxies/KDSPGenericProxy.h"

#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"

KDSPGenericProxy::KDSPGenericProxy() = default;
KDSPGenericProxy::~KDSPGenericProxy() = default;

void KDSPGenericProxy::KinitializeDSPProxyObject (const KDSPParameterID* identifier)
{
    KDSPProxy::KinitializeDSPProxyObject (identifier);

    const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (identifier);
    if (generic == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPGenericProxy->KinitializeDSPProxyObject: Invalid DSP Generic Parameter.");
        return;
    }

    auto copy = std::make_unique<KDSPGenericParameterID>();
    copy->KcopyFrom (identifier);
    parameterID = std::move (copy);
    protocolID = (int) generic->KgetProtocol();
    ksetupProtocol();
}

void KDSPGenericProxy::ksetupProtocol()
{
    if (dynamic_cast<const KDSPGenericParameterID*> (parameterID.get()) == nullptr)
        return;

    kmarkValueReceived();
}
