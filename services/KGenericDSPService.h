#pragma once

#include "foundation/KListenerList.h"
#include "net/KGenericProtocolListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

class KDeviceGenericParameterID;
class KGenericPeriodicMessageList;
class KGenericProtocolDescription;
class KTCPGenericClient;
class KUDPClient;
class KUDPGenericServer;

/** The device service of devices that a user-defined generic protocol controls. One object
    for the whole run, made on first use; its thread is "Generic Control Network Service".

    The console starts it with KstartClients, clears the protocol processing and starts the
    thread; it stops it with KstopAllGenericProtocolProcessing, KstopServiceThread and
    KstopClients. A project device registers its protocol for its control address when it is
    pushed: the service then keeps, per device "IP:port", the protocol description, a copy of
    the device data and the protocol's message lists (received, start-up, periodic), and its
    thread sends the periodic messages every 200 ms tick while processing is on.

    Locks: the send lock (held while registering and during UDP sends) is taken before the
    table lock, which guards the tables and the retired lists and is never held while
    sending. A message list in use by one thread (its in-use flag) is skipped by the others. */
class KGenericDSPService : public KGenericProtocolListener,
                           public KDeviceService
{
public:
    /** One registered protocol, as a read-only copy: the device's "IP:port", its transport
        (0 TCP, 1 UDP), the description and the device data it was given (DEV_ATTR elements). */
    struct KRegisteredProtocol
    {
        juce::String key;
        int transport = 0;
        const KGenericProtocolDescription* description = nullptr;
        bool hasDeviceData = false;
        juce::String deviceDataXml;
    };

    /** The one service of the process. */
    static KGenericDSPService& KgetInstance();

    /** Attaches the protocol to the device address: at most one TCP protocol per IP and
        REMOTE_PORT, its message lists, and its start-up message sent on a new connection.
        False for a null description, a second different TCP protocol on the same address, or
        a failed start-up message, with the user's text in message; what was registered
        before the failure stays. The device data (null: none) is copied. */
    bool KregisterGenericProtocolProcessing (const juce::String& ipAddress, const KGenericProtocolDescription* description,
                                             const KDeviceGenericParameterID* deviceData, juce::String& message);

    /** Forgets every registration, retires their message lists (deleted once not in use),
        marks every connection of the TCP client inactive and stops periodic sending. Always
        true. */
    bool KstopAllGenericProtocolProcessing();

    /** Starts the UDP server of the device "IP:UDP_SERVER_PORT" that replies come back to,
        with the service as its listener; boundPort receives the port its socket bound (-1
        when not bound). False for a null description, a device that has a server already
        (with a level-1 line naming the port) or a server that cannot be made. */
    bool kstartUDPServer (const juce::String& ipAddress, const KGenericProtocolDescription* description, juce::var& boundPort);

    /** The port the UDP server of the device "IP:port" is bound to; 0 without one. */
    int KgetUDPServerPort (const juce::String& ipAddress, int port) const;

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

    /** Received messages are not interpreted yet; they are dropped. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

    /** The registered protocols, TCP ones first, each in key order. */
    std::vector<KRegisteredProtocol> KgetRegisteredProtocols() const;

    /** The message lists the service holds, retired ones not yet deleted included. */
    int KgetMessageListCount() const;

    ~KGenericDSPService() override;

protected:
    /** Sends the due periodic messages and, about once a minute, deletes retired lists. */
    void kperformPeriodicWork() override;

private:
    KGenericDSPService();

    /** What the service keeps for one device "IP:port" of one transport. The lists are owned
        by allLists. */
    struct kProtocolEntry
    {
        const KGenericProtocolDescription* description = nullptr;
        std::unique_ptr<KDeviceGenericParameterID> deviceData;
        KGenericPeriodicMessageList* receivedList = nullptr;
        KGenericPeriodicMessageList* startList = nullptr;
        KGenericPeriodicMessageList* periodicList = nullptr;
    };

    using kProtocolTable = std::map<juce::String, kProtocolEntry>;

    static juce::String kmakeKey (const juce::String& ipAddress, int port);

    /** Records the protocol under the key and builds its lists for the transport. Table lock
        held by the caller. */
    kProtocolEntry& kaddProtocol (kProtocolTable& table, const juce::String& key, const juce::String& ipAddress, int port,
                                  int transport, int localPort, const KGenericProtocolDescription* description,
                                  const KDeviceGenericParameterID* deviceData);
    /** Takes every UDP server out of the tables, then stops and deletes them. */
    void kstopUDPServers();
    KGenericPeriodicMessageList* kbuildList (const kProtocolEntry& entry, const juce::String& ipAddress, int port,
                                             int localPort, int kind, int transport);
    void ksendPeriodicMessages (int transport);
    void kremoveRetiredProcessing();

    juce::CriticalSection sendLock;
    mutable juce::CriticalSection tableLock;
    kProtocolTable tcpProtocols;
    kProtocolTable udpProtocols;
    std::vector<std::unique_ptr<KGenericPeriodicMessageList>> allLists;
    std::map<juce::String, std::unique_ptr<KUDPGenericServer>> udpServers;
    std::map<juce::String, int> udpBoundPorts;
    std::map<int, KUDPGenericServer*> udpServersByPort;
    std::atomic<bool> processing { false };
    int cleanupCounterMs = 0;

    std::unique_ptr<KTCPGenericClient> tcpClient;
    std::unique_ptr<KUDPClient> udpClient;
    KListenerList<KGenericDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericDSPService)
};
