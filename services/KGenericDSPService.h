#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class KDeviceGenericParameterID;
class KGenericProtocolDescription;

/** The device service of devices that a user-defined generic protocol controls. One object
    for the whole run.

    So far it keeps the protocol registrations that project devices make for their control
    addresses when they are pushed; the transport that would carry the protocol's messages
    reads them from here once it exists. Any thread: the registrations are guarded by the
    service's lock. */
class KGenericDSPService
{
public:
    /** What one registration was given: the address, the description (owned by its protocol
        definition) and the device data as its DEV_ATTR elements, copied at registration. */
    struct KRegistration
    {
        juce::String ipAddress;
        const KGenericProtocolDescription* description = nullptr;
        bool hasDeviceData = false;
        juce::String deviceDataXml;
    };

    /** The one service of the process. */
    static KGenericDSPService& KgetInstance();

    /** Registers the protocol for the address with a copy of the device data (null: none).
        False for a null description; the message is left as it was. */
    bool KregisterGenericProtocolProcessing (const juce::String& ipAddress, const KGenericProtocolDescription* description,
                                             const KDeviceGenericParameterID* deviceData, juce::String& message);

    /** Forgets every registration. */
    void KstopAllGenericProtocolProcessing();

    /** Copies of the registrations, in the order they were made. */
    std::vector<KRegistration> KgetRegistrations() const;

    ~KGenericDSPService();

private:
    KGenericDSPService();

    juce::CriticalSection registrationLock;
    std::vector<KRegistration> registrations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericDSPService)
};
