#pragma once

#include "foundation/KListenerList.h"
#include "net/KGenericProtocolListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class KDeviceGenericParameterID;
class KGenericProtocolDescription;
class KTCPGenericClient;
class KUDPClient;

/** The device service of devices that a user-defined generic protocol controls. One object
    for the whole run, made on first use; its thread is "Generic Control Network Service".

    The console starts it with KstartClients, clears the protocol processing and starts the
    thread; it stops it with KstopAllGenericProtocolProcessing, KstopServiceThread and
    KstopClients. So far it keeps the protocol registrations that project devices make for
    their control addresses when they are pushed; the message lists that would carry the
    protocol's messages read them from here once they exist. Any thread may register: the
    registrations are guarded by the service's lock. Start and stop calls and the listener
    list belong to the message thread. */
class KGenericDSPService : public KGenericProtocolListener,
                           public KDeviceService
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

    /** Marks every connection of the TCP client inactive and forgets every registration.
        Always true. */
    bool KstopAllGenericProtocolProcessing();

    /** Stops the clients, then makes the generic-protocol TCP client (idle limit 500 ms, the
        service as its listener) and the UDP client, each registered with the network timer
        and running. */
    void KstartClients();

    /** Stops the TCP client, takes the service off its listeners, stops the UDP client and
        deletes both. Always true. */
    bool KstopClients();

    bool KhasClients() const noexcept { return tcpClient != nullptr || udpClient != nullptr; }
    KTCPGenericClient* KgetTCPClient() const noexcept { return tcpClient.get(); }

    void KaddDSPServiceListener (KGenericDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KGenericDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    /** Messages of the protocols are read once their message lists exist; until then they
        are dropped. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

    /** Copies of the registrations, in the order they were made. */
    std::vector<KRegistration> KgetRegistrations() const;

    ~KGenericDSPService() override;

private:
    KGenericDSPService();

    juce::CriticalSection registrationLock;
    std::vector<KRegistration> registrations;

    std::unique_ptr<KTCPGenericClient> tcpClient;
    std::unique_ptr<KUDPClient> udpClient;
    KListenerList<KGenericDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericDSPService)
};
