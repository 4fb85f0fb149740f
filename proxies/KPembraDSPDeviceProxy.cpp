#include "proxies/KPembraDSPDeviceProxy.h"

#include "discovery/KPembraDeviceID.h"

KPembraDSPDeviceProxy::KPembraDSPDeviceProxy (std::unique_ptr<KPembraDeviceID> identity) : KDeviceProxy (std::move (identity)) {}

KPembraDSPDeviceProxy::~KPembraDSPDeviceProxy() = default;

KPembraDeviceID* KPembraDSPDeviceProxy::KgetPembraDeviceID() const
{
    return dynamic_cast<KPembraDeviceID*> (KgetDeviceIDRecord());
}
