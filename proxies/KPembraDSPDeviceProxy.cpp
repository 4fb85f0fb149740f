#include "proxies/KPembraDSPDeviceProxy.h"

#include "discovery/KPembraDeviceID.h"

KPembraDSPDeviceProxy::KPembraDSPDeviceProxy (std::unique_ptr<KPembraDeviceID> identity) : KDeviceProxy (std::move (identity)) {}

KPembraDSPDeviceProxy::~KPembraDSPDeviceProxy() = default;

KPembraDeviceID* KPembraDSPDeviceProxy::KgetPembraDeviceID() const
{
    return dynamic_cast<KPembraDeviceID*> (KgetDeviceIDRecord());
}

bool KPembraDSPDeviceProxy::KisLocalPasswordValid() const
{
    const auto* record = KgetPembraDeviceID();
    return record != nullptr && record->KisLocalPasswordValid();
}

bool KPembraDSPDeviceProxy::KsetLocalPassword (const juce::String& password, bool force)
{
    auto* record = KgetPembraDeviceID();
    if (record == nullptr)
        return false;

    record->KsetLocalPassword (password);
    return force || record->KisLocalPasswordValid();
}
