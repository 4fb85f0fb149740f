#include "services/KVarlinkService.h"

#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"

KVarlinkService::KVarlinkService()
    : KDeviceService ("Varlink Network Service", "KVarlinkService", &KNetworkSettings::varlinkServicePeriodMs)
{
}

KVarlinkService::~KVarlinkService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopUDPServer();
    KstopUDPClient();
}

KVarlinkService& KVarlinkService::KgetInstance()
{
    static KVarlinkService service;
    return service;
}

void KVarlinkService::KstartUDPClient()
{
    KstopUDPClient();

    const auto& context = KgetNetworkContext();
    udpClient = std::make_unique<KUDPClient> (context.settings.adapterPort, context);
    udpClient->KstartClient();
}

void KVarlinkService::KstopUDPClient()
{
    kretireClient (udpClient);
}

bool KVarlinkService::KstartUDPServer (const KDeviceID* device)
{
    KstopUDPServer();

    const auto& context = KgetNetworkContext();
    KsetStopRequest (false);
    discoveryCountdown = context.settings.adapterDiscoveryPeriodMs;

    bool ok = false;
    auto server = std::make_unique<KUDPVarlinkServer> (0, ok, context);
    if (! ok)
        return false;

    server->KaddServerListener (this);
    server->startThread();
    udpServer = std::move (server);
    systemDevice = device;
    return true;
}

void KVarlinkService::KstopUDPServer()
{
    if (udpServer == nullptr)
        return;

    udpServer->KstopServer();
    udpServer->stopThread (KgetNetworkContext().settings.serviceServerStopWaitMs);
    udpServer.reset();
    systemDevice = nullptr;
}
