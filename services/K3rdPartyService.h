#pragma once

#include "foundation/KListenerList.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <memory>

class KTCPClient;
class KUDPClient;

/** The service that writes and reads parameters of 3rd-party devices as raw bytes over TCP
    and UDP. One object for the whole run, made on first use; its thread is "3rd Party Network
    Service".

    The console starts it with KstartClients and KstartServiceThread and stops it with
    KstopServiceThread and KstopClients. Start and stop calls and the listener list belong to
    the message thread. */
class K3rdPartyService : public KDeviceService
{
public:
    static K3rdPartyService& KgetInstance();

    ~K3rdPartyService() override;

    /** Stops the clients, then makes the TCP client (idle limit 100 ms, so that a device's
        connection does not outlive its short exchanges) and the UDP client, each registered
        with the network timer and running. */
    void KstartClients();

    /** Stops and deletes both clients. Always true. */
    bool KstopClients();

    void KaddDSPServiceListener (K3rdPartyDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (K3rdPartyDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    bool KhasClients() const noexcept { return tcpClient != nullptr || udpClient != nullptr; }
    KTCPClient* KgetTCPClient() const noexcept { return tcpClient.get(); }

private:
    K3rdPartyService();

    std::unique_ptr<KTCPClient> tcpClient;
    std::unique_ptr<KUDPClient> udpClient;
    KListenerList<K3rdPartyDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K3rdPartyService)
};
