#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KServerListener.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaServiceListeners.h"
#include "services/KDeviceService.h"
#include "services/KInfoRequestCoalescer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <set>

class KCalvoriaDeviceID;
class KDeviceID;
class KDSPParameterID;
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
    it with KstopUDPServers, KstopServiceThread and KstopClients. Start and stop calls belong to the
    message thread; the listener lists may change on any thread while messages are
    delivered. */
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

    /** Stops both clients and deletes each once the calls that hold it have let go (calls
        in progress end at once, new ones find no client). Always true. */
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

    /** The request a unit's heartbeat calls for (the proxy manager's 1st, 2nd, 4th ...
        request of that unit), coalesced with those of the other units: a unit's first
        request shares one broadcast per window (infoRequestWindowMs) with every other unit
        that asks within it, sent at once or, for the rest of the window, by the service
        thread at its end; a later request of the unit, whose broadcast answer did not come,
        goes to the address its heartbeat came from alone (destination its MAC). The bytes of
        each request are those of KsendDeviceInfoRequest. False without a UDP client. */
    bool KsendDeviceInfoRequest (juce::uint64 deviceID);

    /** The address the unit's last heartbeat came from; empty when none was heard since its
        information last arrived. Any thread. */
    juce::String KgetHeartBeatAddress (juce::uint64 deviceID) const;

    /** Answers a device's UDP test (0x8037) to the broadcast address or the target. */
    bool KsendDeviceUDPTestResponse (const KDeviceID* target);

    /** Sends the console's own device information (0x800E) everywhere; false without a UDP
        client or an own identity. */
    bool ksendSystemDeviceInfo();

    /** Sends the console's heartbeat (0x8000, the third word the own identity's status, 0
        without one) once to every device; false without a UDP client. */
    bool ksendSystemHeartBeat();

    /** The console announcing itself as a device of the family: while on and an own
        identity is set, the service thread sends its heartbeat every period, and a thread
        started with it on first sends the console's device information. The start of the
        servers leaves it off and their stop turns it off; nothing in the console turns it
        on. Any thread. */
    void KsetSystemDeviceMode (bool on) noexcept { systemDeviceMode = on; }
    bool KisSystemDeviceMode() const noexcept { return systemDeviceMode; }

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

    /** Reads the values of every KDSPKelvanParameterID of the list (other identifiers are
        passed over) in requests of up to 70 entries; each value read goes to the DSP
        listeners with a working identifier holding the reply's address. False, nothing sent,
        for an empty list; false at the first failed request. */
    bool KsendDSPReadCommand (const KDeviceID* target, const juce::Array<KDSPParameterID*>& identifiers);

    //==============================================================================
    // Device requests, one call each: every call builds its request, exchanges it on the
    // device's command port (the reply checked, a busy device asked once more) and answers
    // false after one line naming the request. Queries copy the reply's fields out.

    static constexpr int kPresetSlots = 70;
    static constexpr int kPalidoTextCount = KCalvoriaCPUDevicePalidoInfoPayload::kInfoTextCount;

    /** Device tests over UDP (0x0037) from every local interface, or from the one named;
        false only without a UDP client. */
    bool KperformUdpTest (const KDeviceID* target);
    bool KperformUdpTest (const KDeviceID* target, const juce::String& interfaceAddress);

    /** 0x0036; the exchange's result, no line of its own. */
    bool KsendCPUCommandWithReplyRequest (const KDeviceID* target);

    /** 0x000C: the device's own interface, then its two audio-network interfaces; an address
        not given (null) leaves its four bytes zero. */
    bool KsendDeviceEthernetSetupRequest (const KDeviceID* target, const juce::uint8* address, const juce::uint8* gateway,
                                          const juce::uint8* mask, bool dhcp, const juce::uint8* address1,
                                          const juce::uint8* gateway1, const juce::uint8* mask1, bool dhcp1,
                                          const juce::uint8* address2, const juce::uint8* gateway2, const juce::uint8* mask2,
                                          bool dhcp2);

    bool KsendDevicePresetRecallRequest (const KDeviceID* target, int preset);
    bool KsendDevicePasswordChangeRequest (const KDeviceID* target, const juce::String& password);
    bool KsendDeviceNameChangeRequest (const KDeviceID* target, const juce::String& name);

    /** 0x0029, written without waiting for a reply. */
    bool KsendDeviceFirmwareUpgradeRunRequest (const KDeviceID* target);
    bool KsendDeviceSiteManagerConfigReloadRequest (const KDeviceID* target);
    bool KsendDeviceSiteManagerClearConfigRequest (const KDeviceID* target);
    bool KsendDeviceNetlistRunRequest (const KDeviceID* target);

    /** 0x0001 over TCP, then with alsoOverUDP the same frame over UDP from every local
        interface; false when either failed. */
    bool KsendRemoteResetRequest (const KDeviceID* target, bool alsoOverUDP);

    bool KloadTimeZoneToDevice (const KDeviceID* target, const juce::String& timeZone, bool ntp);
    /** Four address bytes, first dotted number first; null sends zeros. */
    bool KloadDNSIPToDevice (const KDeviceID* target, const juce::uint8* address);
    bool KloadRTClockToDevice (const KDeviceID* target, const juce::String& clock);
    /** 70 bytes, 0 for a preset that exists and 255 for one that does not; null sends zeros. */
    bool KloadPresetMaskToDevice (const KDeviceID* target, const juce::uint8* mask);
    bool KloadSchematicInfoToDevice (const KDeviceID* target, juce::uint32 size, const juce::String& hash);
    bool KloadNetlistInfoToDevice (const KDeviceID* target, juce::uint32 size, const juce::String& hash);

    bool KsendSchematicInfoRequest (const KDeviceID* target, juce::uint32& size, juce::String& hash);
    bool KsendNetlistInfoRequest (const KDeviceID* target, juce::uint32& size, juce::String& hash);
    bool KreadDeviceRTClock (const KDeviceID* target, juce::String& clock);
    bool KreadDevicePalidoInfo (const KDeviceID* target, KIPv4Bytes& dnsAddress, juce::String& timeZone, bool& ntp,
                                std::array<juce::String, kPalidoTextCount>& texts);
    bool KreadFileInfoFromDevice (const KDeviceID* target, const juce::String& filePath, juce::String& fileHash,
                                  juce::uint32& fileSize);

    /** The information of all 70 presets in seven requests of ten (first 0, 10 ... 60), record k
        of a reply at index first + k. The first failed request ends the call; what the
        earlier ones stored is kept. */
    bool KsendPresetInfoRequest (const KDeviceID* target, std::array<juce::uint8, kPresetSlots>& states,
                                 std::array<juce::String, kPresetSlots>& names, std::array<juce::String, kPresetSlots>& hashes);

    /** One extended frame each (0x8200, 0x8202, 0x8204) carrying the name and the data. */
    bool KloadPCPanelConfigToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data, juce::uint32 size);
    bool KloadPCImageFileToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data, juce::uint32 size);
    bool KloadPanelPackageToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data, juce::uint32 size);

    //==============================================================================
    // Segment transfers of each kind (netlist 1024-byte segments, schematic and preset 512,
    // mini panel 1024, 3rd-party configuration 512, firmware as the caller says).

    bool KloadNetlistToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size);
    bool KreadNetlistFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size);
    bool KloadSchematicToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size);
    bool KreadSchematicFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size);
    bool KloadPresetToDevice (const KDeviceID* target, int preset, const juce::uint8* data, juce::uint32 size);
    bool KreadPresetFromDevice (const KDeviceID* target, int preset, juce::uint8* buffer, juce::uint32 size);

    /** The current values: one block of 20992 bytes, asked for as preset 70. */
    static constexpr juce::uint32 kCurrentValuesSize = 20992;
    bool KreadPresetBlockFromDevice (const KDeviceID* target, juce::uint8* buffer);

    bool KloadMiniPanelConfigToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size);
    bool KreadMiniPanelConfigFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size);
    bool Kload3rdPartyConfigToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size);
    bool Kread3rdPartyConfigFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size);

    /** Firmware in the 512-byte message class, or (Zip) the 4096-byte one whose read-back
        sizes each reply; segmentSize must not exceed the class's. */
    bool KloadFirmwareToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size, juce::uint16 segmentSize);
    bool KreadFirmwareFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size, juce::uint16 segmentSize);
    bool KloadZipFirmwareToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size, juce::uint16 segmentSize);
    bool KreadZipFirmwareFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size, juce::uint16 segmentSize);

    bool KloadFileToDevice (const KDeviceID* target, const juce::String& filePath, const juce::String& fileHash,
                            const juce::uint8* data, juce::uint32 size);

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

    /** The same, noting the address a heartbeat came from for a later request of its unit
        alone. */
    void KudpMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender, juce::uint8& result) override;

    //==============================================================================
    // Requests addressed to the console, as a device of the family answers them. Only a
    // binary-protocol stream server given the service as its listener delivers them; the
    // console opens none.

    /** One request: DSP values, CPU requests (name, action flag, bulk loads into the receive
        slots) or a PC file in an extended frame. The reply (replySize 0 for none) is the
        request's kind with the reply command, its words and the result. */
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size, juce::MemoryBlock& reply, int& replySize,
                             juce::uint8& result) override;

    /** The receive slots of bulk loads, each with its temp file in the application data
        folder and its begin, data and end commands. */
    static constexpr int kReceiveSlotCount = 6;

    //==============================================================================
    // Listener lists (any thread, also while messages are delivered)

    void KaddDeviceServiceListener (KCalvoriaDeviceServiceListener* listener) { deviceListeners.Kadd (listener); }
    void KremoveDeviceServiceListener (KCalvoriaDeviceServiceListener* listener) { deviceListeners.Kremove (listener); }
    void KaddDSPServiceListener (KCalvoriaDSPServiceListener* listener) { dspListeners.Kadd (listener); }
    void KremoveDSPServiceListener (KCalvoriaDSPServiceListener* listener) { dspListeners.Kremove (listener); }

    //==============================================================================
    // What is running, for the shutdown and for tests

    bool KhasClients() const { return tcpClient.KisSet() || udpClient.KisSet(); }
    bool KhasTCPClient() const { return tcpClient.KisSet(); }
    bool KhasUDPClient() const { return udpClient.KisSet(); }
    int KgetUDPServerCount() const noexcept;

    /** The client held for the caller until the handle goes; empty when none runs. */
    KRetirableSlot<KTCPClient>::Handle KgetTCPClient() const { return tcpClient.Kget(); }
    KRetirableSlot<KUDPClient>::Handle KgetUDPClient() const { return udpClient.Kget(); }

protected:
    /** Wakes in time for a trailing information broadcast, at the latest after the period. */
    int kgetNextWaitMs (int periodMs) override;

    /** Sends the trailing information broadcast when it is due, and the console's heartbeat
        when the system-device mode is on and a period has passed since the last one. */
    void kperformPeriodicWork() override;

    /** The console's device information when the system-device mode is on. */
    void kserviceThreadStarting() override;

private:
    KCalvoriaService();

    /** One device-information request (0x000E) to the unit at that address alone. */
    bool ksendDeviceInfoRequestTo (juce::uint64 deviceID, const juce::String& address);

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

    /** The segment loop with its begin message built: a load reads loadBuffer, a read fills
        readBuffer. */
    bool kstartSequence (const KDeviceID* target, int sequenceType, juce::uint16 beginCommand, juce::uint16 endCommand,
                         juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& dataMessage, juce::uint8* readBuffer,
                         const juce::uint8* loadBuffer, juce::uint32 totalSize, bool exactSizeReads, int textRow);

    /** A request with a CPU command reply of its own, failure written as "KCalvoriaService->"
        where failure. */
    bool krequest (const KDeviceID* target, KCalvoriaMessage& request, const char* where, const char* failure);

    /** One transfer of the table: the data message gets its data command and parameter. */
    bool ktransfer (const KDeviceID* target, int sequenceType, KCalvoriaCPUDataLoadMessage& dataMessage, juce::uint16 dataCommand,
                    juce::uint16 parameter, juce::uint16 beginCommand, juce::uint16 endCommand, juce::uint16 segmentSize,
                    juce::uint8* readBuffer, const juce::uint8* loadBuffer, juce::uint32 size, bool exactSizeReads, int textRow);

    bool kloadExtended (const KDeviceID* target, juce::uint16 command, const juce::String& name, const juce::uint8* data,
                        juce::uint32 size, const char* where, const char* failure);

    juce::uint8 khandleTCPCPUMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize);
    /** action 0 begin, 1 data (the received segment frame), 2 end. */
    juce::uint8 khandleBulkDataLoadMessage (int slot, int action, const juce::uint8* data, int size);
    juce::uint8 khandleTCPPCConfigMessage (juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize);
    juce::uint8 khandleTCPDSPWriteMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize);
    juce::uint8 khandleTCPDSPMultiWriteMessage (const juce::uint8* data, int size, juce::MemoryBlock& reply, int& replySize);

    /** A bulk load being received: the bytes so far and the segment expected next. */
    struct KReceiveSlot
    {
        bool active = false;
        std::unique_ptr<juce::MemoryOutputStream> stream; ///< the bytes so far; the file is written whole at the end
        juce::uint16 expectedSegment = 0;
    };

    // Used by one connection at a time.
    std::array<KReceiveSlot, kReceiveSlotCount> receiveSlots;

    // Proxy commands, delivery threads and the service thread reach the clients while the
    // message thread stops or restarts the service: through handles, never bare pointers.
    KRetirableSlot<KTCPClient> tcpClient;
    KRetirableSlot<KUDPClient> udpClient;
    std::unique_ptr<KUDPServer> infoServer;
    std::unique_ptr<KUDPServer> valueServer;
    std::unique_ptr<KUDPServer> noticeServer;

    // Guarded by the prepared-send lock: the stop lets the record go while the service thread
    // and the delivery threads send the console's own frames.
    const KCalvoriaDeviceID* systemDevice = nullptr;
    std::atomic<bool> started { false };
    bool serverMode = false;
    std::atomic<bool> systemDeviceMode { false };

    KCalvoriaCPUCommandMessage heartBeatMessage;
    KCalvoriaCPUDeviceInfoMessage deviceInfoMessage;

    /** The status the heartbeat message carries; guarded by the prepared-send lock. */
    juce::uint32 lastStatus = 0;

    /** When the service thread's next heartbeat is due (steady milliseconds); its own. */
    juce::int64 nextHeartBeatAt = 0;

    // Sends of the prepared frames rewrite their address fields, length and checksum.
    juce::CriticalSection preparedSendLock;

    juce::CriticalSection monitorLock;
    std::set<juce::uint64> monitoredDevices;

    // The units' information requests; guarded by its lock.
    mutable juce::CriticalSection infoRequestLock;
    KInfoRequestCoalescer infoRequests { KNetworkSettings().infoRequestWindowMs };

    KConcurrentListenerList<KCalvoriaDeviceServiceListener> deviceListeners;
    KConcurrentListenerList<KCalvoriaDSPServiceListener> dspListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaService)
};
