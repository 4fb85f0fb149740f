#include "services/KPembra3rdPartyControlService.h"

KPembra3rdPartyControlService::KPembra3rdPartyControlService()
    : KDeviceService ("Pembra 3rd Party Control Service", "KPembra3rdPartyControlService",
                      &KNetworkSettings::thirdPartyControlServicePeriodMs)
{
}

KPembra3rdPartyControlService::~KPembra3rdPartyControlService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
}

KPembra3rdPartyControlService& KPembra3rdPartyControlService::KgetInstance()
{
    static KPembra3rdPartyControlService service;
    return service;
}
