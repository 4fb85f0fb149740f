#include "services/KGenericDSPService.h"

#include "dsp/KDeviceGenericParameterID.h"
#include "net/KTCPGenericClient.h"
#include "net/KUDPClient.h"

KGenericDSPService::KGenericDSPService()
    : KDeviceService ("Generic Control Network Service", "KGenericDSPService", &KNetworkSettings::genericServicePeriodMs)
{
}

KGenericDSPService::~KGenericDSPService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopClients();
}

KGenericDSPService& KGenericDSPService::KgetInstance()
{
    static KGenericDSPService service;
    return service;
}

bool KGenericDSPService::KregisterGenericProtocolProcessing (const juce::String& ipAddress, const KGenericProtocolDescription* description,
                                                             const KDeviceGenericParameterID* deviceData, juce::String&)
{
    if (description == nullptr)
        return false;

    KRegistration registration;
    registration.ipAddress = ipAddress;
    registration.description = description;

    // A copy in its file form: the device may change or drop its data after the push.
    if (deviceData != nullptr)
    {
        juce::MemoryOutputStream text;
        registration.hasDeviceData = deviceData->KwriteDevAttrXML (text);
        registration.deviceDataXml = text.toString();
    }

    const juce::ScopedLock lock (registrationLock);
    registrations.push_back (std::move (registration));
    return true;
}

bool KGenericDSPService::KstopAllGenericProtocolProcessing()
{
    if (tcpClient != nullptr)
        tcpClient->KinactivateAllConnections();

    const juce::ScopedLock lock (registrationLock);
    registrations.clear();
    return true;
}

void KGenericDSPService::KstartClients()
{
    KstopClients();

    const auto& context = KgetNetworkContext();
    tcpClient = std::make_unique<KTCPGenericClient> (context);
    tcpClient->KsetIdleLimit (context.settings.genericClientIdleLimitMs);
    tcpClient->KaddListener (this);
    tcpClient->KstartClient();

    udpClient = std::make_unique<KUDPClient> (0, context);
    udpClient->KstartClient();
}

bool KGenericDSPService::KstopClients()
{
    if (tcpClient != nullptr)
    {
        tcpClient->KstopClient();
        tcpClient->KremoveListener (this);
        tcpClient.reset();
    }

    kretireClient (udpClient);

    return true;
}

void KGenericDSPService::KprocessGenericMessage (int, const juce::String&, int, const juce::uint8*, int)
{
}

std::vector<KGenericDSPService::KRegistration> KGenericDSPService::KgetRegistrations() const
{
    const juce::ScopedLock lock (registrationLock);
    return registrations;
}
