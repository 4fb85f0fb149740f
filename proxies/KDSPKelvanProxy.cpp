#include "proxies/KDSPKelvanProxy.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "proxies/KCalvoriaDeviceProxyManager.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "services/KPembraService.h"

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

KDeviceID* KDSPKelvanProxy::KgetDeviceIDObject()
{
    const auto* bound = KgetDSPParameterID();
    if (bound == nullptr)
        return nullptr;

    // Only managers that exist are asked: a lookup must not make a family's manager.
    const auto deviceID = bound->KgetDevicePhysicalID();
    if (auto* calvoria = KProxyManagerInstance<KCalvoriaDeviceProxyManager>::Kfind())
        if (auto* record = calvoria->KgetDeviceID (deviceID))
            return record;

    if (auto* pembra = KProxyManagerInstance<KPembraDeviceProxyManager>::Kfind())
        return pembra->KgetDeviceID (deviceID);

    return nullptr;
}

juce::String KDSPKelvanProxy::KgetTargetText() const
{
    const auto* bound = dynamic_cast<const KDSPKelvanParameterID*> (parameterID.get());
    return bound != nullptr ? bound->KgetTargetPath() : juce::String();
}

void KDSPKelvanProxy::KaddListener (KDSPKelvanProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KDSPKelvanProxy::KremoveListener (KDSPKelvanProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

bool KDSPKelvanProxy::KhasListener (KDSPKelvanProxyListener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.contains (listener);
}

void KDSPKelvanProxy::KsetSubscription (bool subscribe)
{
    if (! KisSubscriptionCapable())
        return;

    if (subscribe)
    {
        if (subscriptionCount > 0)
        {
            ++subscriptionCount;
            return;
        }
        subscriptionCount = 1;
    }
    else
    {
        if (subscriptionCount != 1)
        {
            --subscriptionCount;
            return;
        }
        subscriptionCount = 0;
    }

    const auto target = KgetTargetText();
    const auto deviceID = KgetDSPParameterID()->KgetDevicePhysicalID();
    if (auto* record = KgetDeviceIDObject())
    {
        auto& service = KPembraService::KgetInstance();
        if (subscribe)
            service.KsendDSPSubscriptionMessage (record, { target });
        else
            service.KsendDSPUnsubscriptionMessage (record, { target });
    }

    // A copy: a listener may leave the list while it is told.
    juce::Array<KDSPKelvanProxyListener*> toTell;
    {
        const juce::ScopedLock sl (listenerLock);
        toTell = listeners;
    }
    for (int i = toTell.size(); --i >= 0;)
        toTell.getUnchecked (i)->KDSPSubscriptionStateChangedHandler (deviceID, target, subscribe);
}
