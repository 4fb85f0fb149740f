#include "services/KGallentaService.h"

KGallentaService::KGallentaService()
    : KDeviceService ("Gallenta Network Service", "KGallentaService", &KNetworkSettings::gallentaServicePeriodMs)
{
}

KGallentaService::~KGallentaService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
}

KGallentaService& KGallentaService::KgetInstance()
{
    static KGallentaService service;
    return service;
}

void KGallentaService::KURLCompleted (int, const juce::String&, bool, int, bool&, const juce::String&)
{
}
