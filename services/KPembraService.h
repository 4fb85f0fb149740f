#pragma once

#include "foundation/KListenerList.h"
#include "net/KPembraProtocolListener.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KPembraMessage.h"
#include "services/KPembraServiceListeners.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class KDeviceID;
class KPembraDeviceID;
class KTCPPembraClient;
class KTCPProcessor;
class KTCPServer;
class KUDPClient;
class KUDPServer;

/** Calls KResetRequested on every listener of a list a while after it is armed (the reset
    delay, 5000 ms): the reset that a peer asks for on the command connection. Armed at most
    once per run, by the service that holds it. */
class KPembraResetProcessor : public juce::Thread
{
public:
    KPembraResetProcessor();
    ~KPembraResetProcessor() override;

    /** Hands the list over and starts the thread, which waits delayMs, calls the list's
        listeners (last added first) and forgets the list. */
    void KarmReset (KListenerList<KPembraControlCommandListener>* listeners, int delayMs);

    void run() override;

private:
    std::atomic<KListenerList<KPembraControlCommandListener>*> listenerList { nullptr };
    std::atomic<int> delay { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraResetProcessor)
};

/** The device service of the Pembra family and its text protocol: discovery from the
    devices' heartbeats on the text protocol's UDP port, commands over the command client, the
    update client for subscriptions and updates. One object for the whole run, made on first
    use; its thread is "Pembra Network Service".

    The console starts it with KstartTCPClients, then KstartUDPServer with its own identity
    record, then sets the started flag and starts the thread; it stops it with
    KstopUDPServer, KstopServiceThread and KstopTCPClients. Start and stop calls and the
    listener lists belong to the message thread; the lists are changed only while no message
    is delivered (at start-up and shutdown).

    Commands go to a device's control port through the command client, subscriptions and
    other unasked messages to its update port through the update client; both read the
    device's KPembraDeviceID and refuse records of other families. */
class KPembraService : public KDeviceService,
                       public KServerListener,
                       public KPembraProtocolListener,
                       public KMessageFilterListener
{
public:
    /** The one service of the process. */
    static KPembraService& KgetInstance();

    ~KPembraService() override;

    //==============================================================================
    // Start and stop

    /** Stops the clients, then makes the command client (the service as listener), the
        asynchronous update client (the service as listener), the third client (idle limit -1,
        no listener), each registered with the network timer and sending the bare "KeepAlive"
        when a connection opens, and the UDP client. */
    void KstartTCPClients();

    /** Stops the UDP server, keeps the record (not owned) and its MAC text, builds the
        reusable frames and opens the text protocol's discovery port (19153) with the service
        as listener. Server mode and heartbeat permission are cleared, device-information
        requests enabled and the device filter switched off, so the console sends no
        heartbeat. False, with the port appended to failedPorts (emptied first), when the port
        could not be bound. */
    bool KstartUDPServer (const KDeviceID* systemDevice, juce::Array<int>& failedPorts);

    /** Sends one last heartbeat when the heartbeat was on, stops the servers, waits for their
        threads (up to the server stop wait) and deletes them, forgets the record and sets the
        stop request. Always true; also when nothing was started. */
    bool KstopUDPServer();

    /** Stops the three clients (their connections first) and the UDP client and deletes
        them. Always true. */
    bool KstopTCPClients();

    /** Set by the console just before it starts the thread; the device proxies read it. */
    void KsetStarted (bool isStarted) noexcept { started = isStarted; }
    bool KisStarted() const noexcept { return started; }

    /** Whether the console plays a device itself: with both on, the service broadcasts its
        own heartbeat every period. The console's start-up leaves both off; nothing in the
        console switches them on. A heartbeat that goes off is followed by one last one. */
    void KsetServerMode (bool serverMode, bool heartBeatPermitted);
    bool KisHeartBeatEnabled() const noexcept { return heartBeatEnabled; }

    //==============================================================================
    // Heartbeats and the reusable frames

    /** Rebuilds the heartbeat when the status changed and broadcasts it once. False only
        without a UDP client. */
    bool KsendSystemHeartBeat();

    /** Builds the information reply that describes the console (its password left empty). */
    void KupdateSystemDeviceInfoMessage();

    /** The reusable frames: the bare keep-alive every connection sends first, the keep-alive
        reply, the "DevInfo" request, the information reply and the heartbeat. Read them only
        while the service is not being started or stopped. */
    const KPembraMessage& KgetKeepAliveMessage() const noexcept { return keepAliveMessage; }
    const KPembraMessage& KgetKeepAliveReplyMessage() const noexcept { return keepAliveReplyMessage; }
    const KPembraMessage& KgetDeviceInfoRequestMessage() const noexcept { return deviceInfoRequestMessage; }
    const KPembraMessage& KgetDeviceInfoReplyMessage() const noexcept { return deviceInfoReplyMessage; }
    const KPembraMessage& KgetHeartBeatMessage() const noexcept { return heartBeatMessage; }

    //==============================================================================
    // Listener lists (message thread)

    void KaddDeviceServiceListener (KPembraDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KPembraDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }
    void KaddDSPServiceListener (KPembraDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KPembraDSPServiceListener* listener) { dspListeners.Kremove (listener); }
    void KaddControlCommandListener (KPembraControlCommandListener* listener) { controlListeners.Kadd (listener); }
    void KremoveControlCommandListener (KPembraControlCommandListener* listener) { controlListeners.Kremove (listener); }

    /** Hands the control-command listeners to the reset processor, which calls their
        KResetRequested after the reset delay; only the first call of a run arms it. */
    void KrequestDelayedReset();

    /** Stops a reset still waiting and lets the next request arm one again, as at program
        start. For a start-up that runs again in the same process. */
    void KclearDelayedReset();
    bool KisResetPending() const noexcept { return resetPending; }

    //==============================================================================
    // What is running, for the shutdown and for tests

    bool KhasTCPClients() const noexcept { return commandClient != nullptr; }
    bool KhasUDPClient() const noexcept { return udpClient != nullptr; }
    bool KhasUDPServer() const noexcept { return udpServer != nullptr; }
    KTCPPembraClient* KgetCommandClient() const noexcept { return commandClient.get(); }
    KTCPPembraClient* KgetUpdateClient() const noexcept { return updateClient.get(); }
    KUDPClient* KgetUDPClient() const noexcept { return udpClient.get(); }

    //==============================================================================
    // Commands. Each sends one frame to the device's control port and, where it waits,
    // succeeds only on an "Ok" reply; a record that is not a KPembraDeviceID, no client or a
    // failed send gives false with "KPembraService->" + the operation + ": Error sending
    // message" at level 1 after the sender's own line.

    bool KsendTCPCommand (KDeviceID* device, const juce::String& target, const juce::String& value);
    bool KsendTCPCommandNoReply (KDeviceID* device, const juce::String& target, const juce::String& value);
    bool KsendTCPStringCommand (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                const juce::String& value);
    bool KsendTCPStringCommandNoReply (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                       const juce::String& value);
    bool KsendTCPBinaryCommand (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                const juce::uint8* data, int dataLength);
    bool KsendTCPBinaryCommandNoReply (KDeviceID* device, const juce::String& target, const juce::uint8* data, int dataLength);

    /** One "SetStr" frame of the pairs target[i]:value[i] while both lists have an entry.
        Fails when no pair could be added or the one-byte segment count wraps (256 pairs). */
    bool KsendTCPMultiSegmentStringCommand (KDeviceID* device, const juce::StringArray& targets, const juce::StringArray& values);

    //==============================================================================
    // The update connection of a device

    /** Opens it with one "Subscribe" of every target the DSP listeners list for the device,
        or with a bare "KeepAlive" when they list none. False, without traffic, when the
        update client already holds it; true when this call opened it. */
    bool kcheckAndCreateUpdateTCPConnection (juce::uint64 deviceID, const juce::String& address, int updatePort);

    /** Sends one "Unsubscribe" of every listed target on an open update connection. */
    bool kunscribeAllforUpdateTCPConnection (juce::uint64 deviceID, const juce::String& address, int updatePort);

    //==============================================================================
    // What devices send

    /** A datagram on the discovery port: "HeartBeat", "Run", "Reset", "SetEthernet". */
    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    /** A device's heartbeat: answers the device listeners, asks a new or stale device for its
        information and reports its status. True unless the information request failed. */
    bool khandleHeartBeatMessage (KPembraMessage& message);

    /** Reads a "DevInfo" reply into a new record and, when it names a reachable device,
        reports it and opens its update connection. Always true. */
    bool khandleDeviceInfoMessage (KPembraMessage& message);

    /** The same into the caller's record, which must end up with the expected device ID;
        true when the reply was accepted. */
    bool khandleDeviceInfoMessage (KPembraMessage& message, juce::uint64 expectedDeviceID, KPembraDeviceID& record);

    bool khandleRunMessage (KPembraMessage& message);
    void ksendUDPTestResponse (const juce::String& requesterMAC);
    bool khandleResetMessage (KPembraMessage& message);
    bool khandleEthernetSetupMessage (KPembraMessage& message);

    /** Frames that come unasked on a client connection: keep-alive replies of the command
        connection (status and update port) and "Update" or "UpdateStr" values. */
    void KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                juce::MemoryBlock& message, int length) override;

    /** Server mode, when a test or tool gives a server the service as its listener: update
        connections of peers and their requests. */
    void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override;
    void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) override;
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size, juce::MemoryBlock& reply, int& replySize,
                             juce::uint8& result) override;

    /** Never rejects a message. */
    void KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject) override;

    //==============================================================================
    // The UDP senders

    bool kudpSendBroadcastCommandToAllInterfaces (const KPembraMessage& message);
    bool kudpSendBroadcastCommandToSpecificInterfaces (const KPembraMessage& message, const juce::String& interfaceAddress);

private:
    KPembraService();

    void kperformPeriodicWork() override;

    /** Rebuilds the heartbeat and the keep-alive reply when the system device's status
        differs from the one they were built from. */
    void kupdateSystemHeartBeatAndKeepAliveMessage();

    /** Sends the frame to the broadcast address of the system device's subnet and to the
        limited broadcast address, on the discovery port. */
    bool kudpSendBroadcastCommand (const KPembraMessage& message);

    /** The heartbeat of the run loop and of KsendSystemHeartBeat; under the heartbeat lock. */
    bool ksendHeartBeatNow();

    /** The internal senders: with reply (true on an "Ok" reply, its length in replyLength),
        without reply, and on the update connection. */
    bool ktcpSendControlCommandAndGetReply (KDeviceID* device, const KPembraMessage& message, juce::MemoryBlock& reply,
                                            int* replyLength);
    bool ktcpSendControlCommandNoReply (KDeviceID* device, const KPembraMessage& message);
    bool ktcpSendAysncCommand (KDeviceID* device, const KPembraMessage& message);

    /** Sends a built message with or without reply; logs the operation's line on failure. */
    bool ksendBuilt (KDeviceID* device, const KPembraMessage& message, bool built, bool waitForReply, const char* operation);

    /** The source check of received messages: another device's valid MAC text gives its ID. */
    bool kcheckSource (const juce::String& macText, juce::uint64& deviceID) const;

    /** The destination check: the console's own MAC text or "00-00-00-00-00-00". */
    bool kcheckDestination (const juce::String& macText) const;

    bool kfillDeviceInfo (KPembraMessage& message, KPembraDeviceID& record, juce::uint64& deviceID) const;
    void khandleKeepAlive (juce::uint64 deviceID, const juce::String& address, int port, const juce::uint8* data, int length);
    void khandleUpdate (juce::uint64 deviceID, KPembraCommandType command, const juce::uint8* data, int length);

    // 1-2: the console's own identity and its MAC text
    const KDeviceID* systemDevice = nullptr;
    juce::String ownMACText;

    // 3: flags
    std::atomic<bool> heartBeatEnabled { false };
    bool serverMode = false;
    bool deviceInfoRequestsEnabled = false;
    bool heartBeatPermitted = false;

    // 4-9: transport objects, owned
    std::array<std::unique_ptr<KTCPServer>, 3> tcpServers;
    std::unique_ptr<KTCPPembraClient> commandClient;
    std::unique_ptr<KTCPPembraClient> updateClient;
    std::unique_ptr<KTCPPembraClient> thirdClient;
    std::unique_ptr<KUDPServer> udpServer;
    std::unique_ptr<KUDPClient> udpClient;

    // 11: update connections of devices to the console in server mode
    std::map<juce::uint32, KTCPProcessor*> updateConnections;

    // 12: device filter
    bool deviceFilterOn = false;
    std::vector<juce::uint64> deviceFilter;

    // 13: started flag and listener lists
    std::atomic<bool> started { false };
    KListenerList<KPembraDeviceServiceListener> deviceListeners;
    KListenerList<KPembraDSPServiceListener> dspListeners;
    KListenerList<KPembraControlCommandListener> controlListeners;

    // 14: reusable frames
    KPembraNumericMessage keepAliveMessage;
    KPembraNumericMessage keepAliveReplyMessage;
    KPembraStringMessage deviceInfoRequestMessage;
    KPembraStringMessage deviceInfoReplyMessage;
    KPembraStringMessage heartBeatMessage;

    // 15-17
    juce::int64 lastStatus = 0;
    std::atomic<bool> resetPending { false };
    KPembraResetProcessor resetProcessor;

    // 18-19: the devices of the console's project group and their last addresses
    juce::CriticalSection groupLock;
    std::map<juce::uint64, juce::String> groupMembers;

    // Guards the heartbeat between the service thread and the start and stop calls: the
    // heartbeat flag's changes with their last heartbeat, the frames it rebuilds and the
    // system device they read.
    juce::CriticalSection heartBeatLock;

    // Server mode: the next update-connection ID.
    juce::uint32 lastConnectionID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraService)
};
