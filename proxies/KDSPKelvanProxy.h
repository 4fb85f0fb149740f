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

    /** Whether the device reports the parameter's changes by itself once subscribed: a
        text-protocol parameter (DSP_TYPE 1) of module type 1 or 9. */
    bool KisSubscriptionCapable() const;

    /** A holder (a bound control) wants the device's reports of the parameter, or no longer
        does. Counted: only the first subscription (from 0 or below) and the last release
        (from 1) change the device's subscription; a release without a subscription counts
        below 0. Nothing for a parameter that is not subscription-capable. Message thread. */
    void KsetSubscription (bool subscribe);

    /** Outstanding subscriptions; 0 or less means not subscribed. */
    int KgetSubscriptionCount() const noexcept { return subscriptionCount; }

protected:
    int valueType = 0;

private:
    int subscriptionCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanProxy)
};
