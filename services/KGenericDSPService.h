#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KGenericProtocolListener.h"
#include "services/KDeviceService.h"
#include "services/KOtherServiceListeners.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

class KDSPGenericParameterID;
class KDeviceGenericParameterID;
class KGenericMessage;
class KGenericMessageDescription;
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

    /** Forgets every registration, stops and deletes the devices' UDP reply servers, retires
        the message lists (the clean-up deletes each once no thread uses it), marks every
        connection of the TCP client inactive and stops periodic sending. Always true. */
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

    bool KhasClients() const { return tcpClient.KisSet() || udpClient.KisSet(); }

    /** The client held for the caller until the handle goes; empty when none runs. */
    KRetirableSlot<KTCPGenericClient>::Handle KgetTCPClient() const { return tcpClient.Kget(); }

    void KaddDSPServiceListener (KGenericDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KGenericDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    /** A message from a device's TCP connection (port: the device's) or from its UDP reply
        server (port: the server's): matched against the protocol's received messages, or
        decoded as a packed message for a protocol marked for special handling, and every
        value read reported to the DSP listeners with the sender's address. Dropped when no
        protocol is registered for "address:port", when its list is in use by another
        thread, or when the service is asked to stop. Called on the receiving thread. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

    /** Sends one parameter's message over UDP to the parameter's IP and REMOTE_PORT: from the
        device's reply server when the protocol's LOCAL_UDP_PORT (or, for a protocol that needs
        a server and names no ports, the server's port) has one, otherwise through the UDP
        client. fieldValues (null: none) fill the fields that name other parameters. False,
        with a level-1 line, without an identifier, when the message cannot be built, or when
        the send fails. Any thread; blocks it for the send. */
    bool KsendDSPUDPCommand (const KGenericProtocolDescription* description, const KGenericMessageDescription* message,
                             KDSPGenericParameterID* parameter, const juce::Array<juce::var>* fieldValues, const juce::var& value);

    /** Sends one parameter's message over TCP to the parameter's IP and REMOTE_PORT, which
        must have the protocol registered; its start-up messages go first on a new
        connection. With a reply description the reply is read and its values reported to
        the DSP listeners (for a copy of the identifier). The connection closes afterwards
        unless TCP_KEEP is set. False, with a level-1 line, without an identifier or client,
        for an unregistered address, a message that cannot be built, a failed send, or a
        reply that is empty or not the expected one. Any thread; blocks it until the reply. */
    bool KsendDSPTCPCommand (const KGenericProtocolDescription* description, const KGenericMessageDescription* message,
                             const KGenericMessageDescription* reply, KDSPGenericParameterID* parameter,
                             const juce::Array<juce::var>* fieldValues, const juce::var& value);

    /** The registered protocols, TCP ones first, each in key order. */
    std::vector<KRegisteredProtocol> KgetRegisteredProtocols() const;

    /** The message lists the service holds, retired ones not yet deleted included. */
    int KgetMessageListCount() const;

    ~KGenericDSPService() override;

protected:
    /** Sends the due periodic messages and, about once a minute, deletes retired lists. */
    void kperformPeriodicWork() override;
    void kserviceThreadEnding() override;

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

    /** The sequence counters of outgoing messages, per device key. */
    using kSequenceTable = std::map<juce::String, juce::uint32>;

    static juce::String kmakeKey (const juce::String& ipAddress, int port);

    /** Records the protocol under the key and builds its lists for the transport. Table lock
        held by the caller. */
    kProtocolEntry& kaddProtocol (kProtocolTable& table, const juce::String& key, const juce::String& ipAddress, int port,
                                  int transport, int localPort, const KGenericProtocolDescription* description,
                                  const KDeviceGenericParameterID* deviceData);
    /** Records the received messages of the protocol for the device's reply server, keyed by
        "IP:bound port" as the server reports them, unless the key has them. Table lock held
        by the caller. */
    void kaddReceiver (const juce::String& ipAddress, int boundPort, const KGenericProtocolDescription* description,
                       const KDeviceGenericParameterID* deviceData);
    /** The generated bytes of a message for the parameter, with the key's sequence counter;
        false when the engine cannot build it. */
    bool kprepareMessage (const KGenericMessageDescription* description, KDSPGenericParameterID* parameter,
                          const juce::Array<juce::var>* fieldValues, const juce::var& value, const juce::var& udpPort,
                          kSequenceTable& sequences, const juce::String& key, juce::MemoryBlock& bytes);
    /** The start-up messages and their gaps of the TCP protocol under the key; false when it
        has no start-up list. */
    bool kcollectStartMessages (const juce::String& key, std::vector<juce::MemoryBlock>& messages, std::vector<int>& gaps) const;
    /** Reads every processing proxy's value of the matched message into the identifier and
        reports it. */
    void kreportMessageValues (const KGenericMessage& message, KDSPGenericParameterID& parameter);
    void kreportValue (KDSPGenericParameterID& parameter, const juce::var& value);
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
    kProtocolTable udpReceivers;
    kSequenceTable tcpSequences;
    kSequenceTable udpSequences;
    std::vector<std::unique_ptr<KGenericPeriodicMessageList>> allLists;
    std::map<juce::String, std::unique_ptr<KUDPGenericServer>> udpServers;
    std::map<juce::String, int> udpBoundPorts;
    std::map<int, KUDPGenericServer*> udpServersByPort;
    std::atomic<bool> processing { false };
    int cleanupCounterMs = 0;

    // Proxy commands and the service thread reach the clients while the message thread stops
    // or restarts the service: through handles, never bare pointers.
    KRetirableSlot<KTCPGenericClient> tcpClient;
    KRetirableSlot<KUDPClient> udpClient;
    KConcurrentListenerList<KGenericDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericDSPService)
};
