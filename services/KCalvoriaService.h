#pragma once

#include "foundation/KListenerList.h"
#include "net/KServerListener.h"
#include "services/KCalvoriaCPUDataMessages.h"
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
class KDSPKelvanParameterID;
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

    /** Answers a device's UDP test (0x8037) to the broadcast address or the target. */
    bool KsendDeviceUDPTestResponse (const KDeviceID* target);

    /** Sends the console's own device information (0x800E) everywhere; false without a UDP
        client or an own identity. */
    bool ksendSystemDeviceInfo();

    //==============================================================================
    // Datagram sends to the device port. Each addresses the frame (destination the target's
    // MAC or FF:FF:FF:FF:FF:FF, source the console's own, marker 2) and finishes it.

    /** To the target, or to the broadcast address without one. */
    bool kudpSendCommand (const KDeviceID* target, KCalvoriaMessage& message);

    /** To the target, or without one to the broadcast address: once on the client's own
        route, then from every local interface (or once more on the own route without any). */
    bool kudpSendCommandToAllInterfaces (const KDeviceID* target, KCalvoriaMessage& message);

    /** From the given local interface (the system's choice when it is not one of them), to
        every device. */
    bool kudpSendBroadcastCommandToSpecificInterfaces (const KDeviceID* target, const juce::String& interfaceAddress,
                                                       KCalvoriaMessage& message);

    //==============================================================================
    // Checked requests on the device's command port. The reply message's buffer must have
    // the exact size of the expected frame: the read ends when it is full, or when the reply
    // budget is spent. A busy reply (0x14) is answered by one more attempt after the busy
    // retry wait.

    bool ktcpSendCommandAndGetReply (const KDeviceID* target, KCalvoriaMessage& request, KCalvoriaMessage& reply);
    bool ktcpSendExtendedMessageCommandAndGetReply (const KDeviceID* target, KCalvoriaMessage& request,
                                                    KCalvoriaMessage& reply);

    /** With a CPU reply of its own. */
    bool ktcpSendCommand (const KDeviceID* target, KCalvoriaMessage& request);

    /** Writes the request and reads nothing. */
    bool ktcpSendCommandWithNoReply (const KDeviceID* target, KCalvoriaMessage& request);

    bool ktcpSendSimpleCPUActionCommandMessage (const KDeviceID* target, juce::uint16 command, juce::uint8 action);
    bool ktcpSendSimpleCPUCommandMessage (const KDeviceID* target, juce::uint16 command);

    /** Loads (sequence type 1) the buffer into the device or reads (type 0) the device's data
        into it, in numbered segments between a begin and an end message, each exchange
        checked. The data message carries the data command and its parameter; progress goes to
        the device listeners with the interface text of textRow. Each read waits for exactly
        its segment's frame, with or without exactSizeReads. */
    bool ktcpSendCommandSequenceAndGetReply (const KDeviceID* target, int sequenceType, juce::uint16 beginCommand,
                                             juce::uint16 endCommand, juce::uint16 segmentSize,
                                             KCalvoriaCPUDataLoadMessage& dataMessage, juce::uint8* buffer,
                                             juce::uint32 totalSize, bool exactSizeReads, int textRow);

    /** Loads a file to the given path on the device, announced with its hash and size, in
        segments of 4096 bytes. */
    bool ktcpSendFileLoadCommandSequenceAndGetReply (const KDeviceID* target, const juce::String& filePath,
                                                     const juce::String& fileHash, KCalvoriaCPUDataLoadMessage& dataMessage,
                                                     const juce::uint8* buffer, juce::uint32 totalSize);

    //==============================================================================
    // DSP values

    /** Writes the value of the parameter on the device; a null parameter sends nothing. */
    bool KsendDSPWriteCommand (const KDeviceID* target, const KDSPKelvanParameterID* parameter, juce::uint32 value);

    /** Reads one value: the reply's address is written back into the parameter, its value
        into value, and the DSP listeners hear it. A null parameter sends nothing. */
    bool KsendDSPReadCommand (const KDeviceID* target, KDSPKelvanParameterID* parameter, juce::uint32* value);

    /** The request the read or write above would send, as lowercase hex pairs each followed
        by a space; empty without a target or parameter. Nothing is sent. */
    static bool KobtainDSPReadCommandString (const KDeviceID* target, const KDSPKelvanParameterID* parameter,
                                             juce::String& text);
    static bool KobtainDSPWriteCommandString (const KDeviceID* target, const KDSPKelvanParameterID* parameter,
                                              juce::uint32 value, juce::String& text);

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

    /** One datagram of any of the three ports: the console's own frames are ignored; DSP
        values go to the DSP listeners, CPU notices to the device listeners. The result is 0
        when handled, 0x80 for a frame with a result code, 0x81 for device information that
        does not match its sender, 0x82 for an unknown payload type, 0x83 for an unknown CPU
        command. */
    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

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

    juce::uint8 khandleUDPCPUMessage (const juce::uint8* data, int size);
    juce::uint8 khandleUDPDSPWriteMessage (const juce::uint8* data, int size);
    juce::uint8 khandleUDPDSPMultiWriteMessage (const juce::uint8* data, int size);

    /** The checked exchange behind the request operations; where names the operation in its
        log lines. */
    /** A CPU request with a CPU reply of its own; failure writes the line followed by the
        command. */
    bool ksendSimpleRequest (const KDeviceID* target, KCalvoriaMessage& request, juce::uint16 command, const char* failure);

    bool ksendSequence (const KDeviceID* target, const char* where, int sequenceType, KCalvoriaCPUMessage& beginMessage,
                        juce::uint16 endCommand, juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& dataMessage,
                        juce::uint8* readBuffer, const juce::uint8* loadBuffer, juce::uint32 totalSize, bool exactSizeReads,
                        int textRow);

    bool kexchange (const KDeviceID* target, KCalvoriaMessage& request, KCalvoriaMessage& reply, bool extended,
                    bool checkSizes, const char* where);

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

    // Sends of the prepared frames rewrite their address fields, length and checksum.
    juce::CriticalSection preparedSendLock;

    juce::CriticalSection monitorLock;
    std::set<juce::uint64> monitoredDevices;

    KListenerList<KCalvoriaDeviceServiceListener> deviceListeners;
    KListenerList<KCalvoriaDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaService)
};
