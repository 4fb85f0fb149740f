#include "services/KGenericDSPService.h"

#include "dsp/KDeviceGenericParameterID.h"

KGenericDSPService::KGenericDSPService() = default;
KGenericDSPService::~KGenericDSPService() = default;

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

void KGenericDSPService::KstopAllGenericProtocolProcessing()
{
    const juce::ScopedLock lock (registrationLock);
    registrations.clear();
}

std::vector<KGenericDSPService::KRegistration> KGenericDSPService::KgetRegistrations() const
{
    const juce::ScopedLock lock (registrationLock);
    return registrations;
}
