#pragma once

#include "foundation/KListenerList.h"
#include "net/KServerListener.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaServiceListeners.h"
#include "services/KDeviceService.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <set>

class KCalvoriaDeviceID;
class KDeviceID;
class KTCPClient;
class KUDPClient;
class KUDPServer;

/** The device service of the Calvoria family and its binary protocol: discovery by the
    device-information broadcast, the datagrams devices send to the console's three ports,
    requests over the TCP client. One object for the whole run, made on first use; its thread
    is "Calvoria Network Service".

    The console starts it with KstartClients, KstartUDPServers with its own identity record
    and KstartServiceThread, sends the first discovery with KsendDeviceInfoRequest, and stops
    it with KstopUDPServers, KstopServiceThread and KstopClients. Start and stop calls and the
    listener lists belong to the message thread. */
class KCalvoriaService : public KDeviceService,
                         public KServerListener,
                         public KMessageFilterListener
{
public:
    /** The one service of the process. */
    static KCalvoriaService& KgetInstance();

    ~KCalvoriaService() override;

    //==============================================================================
    // Start and stop

    /** Stops the clients, then makes the TCP client and the UDP client (system-chosen local
        port), each registered with the network timer and running. */
    void KstartClients();

    /** Stops and deletes both clients. Always true. */
    bool KstopClients();

    /** Stops running servers, prepares the heartbeat (0x8000, words 0) and the device
        information (0x800E, the record's block with the password left empty), opens the
        console's three datagram ports (10002, 10006, 10003) with the service as listener and
        as the filter of the value port, keeps the record (not owned) as the service's and
        the protocol's own identity, and marks the service started. False when any port could
        not be bound; failedPorts (emptied first) lists them, the others run. */
    bool KstartUDPServers (const KCalvoriaDeviceID* systemDevice, juce::Array<int>& failedPorts);

    /** Stops the servers (the filter taken off the value port first), waits for their
        threads (up to the server stop wait), deletes them, forgets the own identity and sets
        the stop request. Always true; also when nothing was started. */
    bool KstopUDPServers();

    bool KisStarted() const noexcept { return started; }

    //==============================================================================
    // Requests

    /** Broadcasts one device-information request (0x000E) on the client's own route and from
        every local interface. False without a UDP client. */
    bool KsendDeviceInfoRequest();

    /** The frames prepared by KstartUDPServers; their address fields, length and checksum
        are written by each send. */
    KCalvoriaCPUCommandMessage& KgetHeartBeatMessage() noexcept { return heartBeatMessage; }
    KCalvoriaCPUDeviceInfoMessage& KgetDeviceInfoMessage() noexcept { return deviceInfoMessage; }

    //==============================================================================
    // Monitored devices: the value port admits datagrams of these devices only.

    void KaddMonitoredDevice (juce::uint64 deviceID);
    void KremoveMonitoredDevice (juce::uint64 deviceID);

    /** Rejects a datagram of the value port whose sender is not monitored, and any message of
        another kind. */
    void KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject) override;

    //==============================================================================
    // Listener lists (message thread)

    void KaddDeviceServiceListener (KCalvoriaDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KCalvoriaDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }
    void KaddDSPServiceListener (KCalvoriaDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KCalvoriaDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    //==============================================================================
    // What is running, for the shutdown and for tests

    bool KhasClients() const noexcept { return tcpClient != nullptr || udpClient != nullptr; }
    int KgetUDPServerCount() const noexcept;
    KTCPClient* KgetTCPClient() const noexcept { return tcpClient.get(); }
    KUDPClient* KgetUDPClient() const noexcept { return udpClient.get(); }

private:
    KCalvoriaService();

    /** Addresses the frame (destination the target's MAC or FF:FF:FF:FF:FF:FF, source the
        console's own, marker 2), finishes it and sends it to the target, or to the broadcast
        address without one: once on the client's own route and, without a target, once
        from every local interface. */
    bool kudpSendCommandToAllInterfaces (const KDeviceID* target, KCalvoriaMessage& message);

    std::unique_ptr<KTCPClient> tcpClient;
    std::unique_ptr<KUDPClient> udpClient;
    std::unique_ptr<KUDPServer> infoServer;
    std::unique_ptr<KUDPServer> valueServer;
    std::unique_ptr<KUDPServer> noticeServer;

    const KCalvoriaDeviceID* systemDevice = nullptr;
    std::atomic<bool> started { false };
    bool serverMode = false;
    bool systemDeviceMode = false;

    KCalvoriaCPUCommandMessage heartBeatMessage;
    KCalvoriaCPUDeviceInfoMessage deviceInfoMessage;

    juce::CriticalSection monitorLock;
    std::set<juce::uint64> monitoredDevices;

    KListenerList<KCalvoriaDeviceServiceListener> deviceListeners;
    KListenerList<KCalvoriaDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaService)
};
