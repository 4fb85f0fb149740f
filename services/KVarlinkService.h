#pragma once

#include "foundation/KListenerList.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class KDeviceID;
class KUDPClient;
class KUDPServer;

/** The service of the IP-to-serial adapters: their discovery broadcast and configuration
    packets on the adapter port (1500). One object for the whole run, made on first use; its
    thread is "Varlink Network Service".

    The console starts it with KstartUDPClient, KstartUDPServer and KstartServiceThread, and
    stops it with KstopUDPServer, KstopServiceThread and KstopUDPClient. A port that cannot be
    bound is not reported: the service then runs without its server. Start and stop calls and
    the listener list belong to the message thread. */
class KVarlinkService : public KDeviceService,
                        public KServerListener
{
public:
    static KVarlinkService& KgetInstance();

    ~KVarlinkService() override;

    /** Makes the UDP client (local port: the adapter port), registered with the network timer
        and running; an earlier one is stopped and deleted first. */
    void KstartUDPClient();

    /** Stops and deletes the UDP client. */
    void KstopUDPClient();

    /** Clears the stop request, sets the discovery countdown so that the first discovery goes
        out at once, and makes the adapter server, replacing an earlier one. When it is bound
        the service listens to it, its thread starts and the record (not owned) is kept.
        False when the port could not be bound. */
    bool KstartUDPServer (const KDeviceID* systemDevice);

    /** Stops the adapter server, waits for its thread (up to the server stop wait) and
        deletes it. */
    void KstopUDPServer();

    void KaddDeviceServiceListener (KVarlinkDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KVarlinkDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }

    bool KhasUDPClient() const noexcept { return udpClient != nullptr; }
    bool KhasUDPServer() const noexcept { return udpServer != nullptr; }
    KUDPClient* KgetUDPClient() const noexcept { return udpClient.get(); }

    /** Milliseconds counted towards the next discovery broadcast. */
    int KgetDiscoveryCountdown() const noexcept { return discoveryCountdown; }

private:
    KVarlinkService();

    std::unique_ptr<KUDPClient> udpClient;
    std::unique_ptr<KUDPServer> udpServer;
    std::atomic<int> discoveryCountdown { 0 };
    const KDeviceID* systemDevice = nullptr;
    KListenerList<KVarlinkDeviceServiceListener> deviceListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkService)
};
