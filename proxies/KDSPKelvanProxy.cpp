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

bool KDSPKelvanProxy::KisSubscriptionCapable() const
{
    const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (parameterID.get());
    if (bound == nullptr || bound->KgetDSPType() != KDSPKelvanParameterID::kDSPTypeTargetPath)
        return false;

    const auto moduleType = bound->KgetModuleType();
    return moduleType == 1 || moduleType == 9;
}

void KDSPKelvanProxy::KsetSubscription (bool subscribe)
{
    if (! KisSubscriptionCapable())
        return;

    // The subscription message itself goes out through the device's identity record, which
    // the device proxy managers hand out; without a record the count is all that changes.
    if (subscribe)
        subscriptionCount = subscriptionCount > 0 ? subscriptionCount + 1 : 1;
    else
        subscriptionCount = subscriptionCount != 1 ? subscriptionCount - 1 : 0;
}
