#include "services/K3rdPartyService.h"

#include "net/KTCPClient.h"
#include "net/KUDPClient.h"

K3rdPartyService::K3rdPartyService()
    : KDeviceService ("3rd Party Network Service", "K3rdPartyService", &KNetworkSettings::thirdPartyServicePeriodMs)
{
}

K3rdPartyService::~K3rdPartyService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopClients();
}

K3rdPartyService& K3rdPartyService::KgetInstance()
{
    static K3rdPartyService service;
    return service;
}

void K3rdPartyService::KstartClients()
{
    KstopClients();

    const auto& context = KgetNetworkContext();
    tcpClient = std::make_unique<KTCPClient> (context);
    tcpClient->KsetIdleLimit (context.settings.thirdPartyClientIdleLimitMs);
    tcpClient->KstartClient();

    udpClient = std::make_unique<KUDPClient> (0, context);
    udpClient->KstartClient();
}

bool K3rdPartyService::KstopClients()
{
    kretireClient (tcpClient);
    kretireClient (udpClient);

    return true;
}
