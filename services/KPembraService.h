#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "foundation/KNetworkAddress.h"
#include "net/KPembraProtocolListener.h"
#include "net/KServerListener.h"
#include "services/KDeviceService.h"
#include "services/KPembraMessage.h"
#include "services/KPembraReplyReader.h"
#include "services/KPembraServiceListeners.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class KDeviceID;
class KDSPParameterID;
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
    void KarmReset (KConcurrentListenerList<KPembraControlCommandListener>* listeners, int delayMs);

    void run() override;

private:
    std::atomic<KConcurrentListenerList<KPembraControlCommandListener>*> listenerList { nullptr };
    std::atomic<int> delay { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraResetProcessor)
};

/** The device service of the Pembra family and its text protocol: discovery from the
    devices' heartbeats on the text protocol's UDP port, commands over the command client, the
    update client for subscriptions and updates. One object for the whole run, made on first
    use; its thread is "Pembra Network Service".

    The console starts it with KstartTCPClients, then KstartUDPServer with its own identity
    record, then sets the started flag and starts the thread; it stops it with
    KstopUDPServer, KstopServiceThread and KstopTCPClients. Start and stop calls belong to the
    message thread; the listener lists may change on any thread while messages are
    delivered (the proxy managers join them once the services run).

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
        them; the devices whose information was not read are forgotten with the connections.
        Always true. */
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
    // Listener lists (any thread, also while messages are delivered)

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

    bool KhasTCPClients() const { return commandClient.KisSet(); }
    bool KhasUDPClient() const { return udpClient.KisSet(); }
    bool KhasUDPServer() const noexcept { return udpServer != nullptr; }

    /** The client held for the caller until the handle goes; empty when none runs. */
    KRetirableSlot<KTCPPembraClient>::Handle KgetCommandClient() const { return commandClient.Kget(); }
    KRetirableSlot<KTCPPembraClient>::Handle KgetUpdateClient() const { return updateClient.Kget(); }
    KRetirableSlot<KUDPClient>::Handle KgetUDPClient() const { return udpClient.Kget(); }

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

    /** A "Reset" frame without segments, with reply; logs "KPembraService->KsendSimpleTCPStringCommand:
        Error sending message" on failure. */
    bool KsendSimpleTCPStringCommand (KDeviceID* device);

    //==============================================================================
    // DSP and control-logic values. Reads wait for the device's "Ok" reply on the command
    // connection; the values of multiple reads go to the DSP listeners (last added first) on
    // the caller's thread. Subscriptions go on the update connection without a reply.

    bool KsendDSPSubscriptionMessage (KDeviceID* device, const juce::StringArray& targets);
    bool KsendDSPUnsubscriptionMessage (KDeviceID* device, const juce::StringArray& targets);

    /** One value by "Get": the reply's first segment must carry the parameter key's target;
        its data read as a signed decimal number. value is left alone on failure. */
    bool KsendDSPRead (KDeviceID* device, const juce::String& target, juce::uint64 parameterKey, int& value);

    /** One value by "GetStr", as Latin-1 text up to its zero byte. */
    bool KsendCTLRead (KDeviceID* device, const juce::String& target, juce::uint64 parameterKey, juce::String& value);

    /** "Get" of the target-path parameters, 20 entries per request with the batch pause after
        each; entries of other kinds count toward the 20 but add nothing. */
    bool KsendDeviceDSPMultipleRead (KDeviceID* device, const juce::Array<KDSPParameterID*>& parameters);

    /** One "GetStr" of every target-path parameter. */
    bool KsendDeviceCTLMultipleRead (KDeviceID* device, const juce::Array<KDSPParameterID*>& parameters);

    /** The read ("Get target:") and write ("Set target:value") frames as text, without their
        first and last byte; empty, and false, when no frame could be built. */
    static bool KgetDSPReadCommandString (const juce::String& target, juce::String& result);
    static bool KgetDSPWriteCommandString (const juce::String& target, const juce::String& value, juce::String& result);

    bool KsendStringValueCommand (KDeviceID* device, const juce::String& target, const juce::String& text);
    bool KsendNumericValueCommand (KDeviceID* device, const juce::String& target, int number);

    //==============================================================================
    // Files on a device, moved in chunks of kFileChunkSize; the transfers report their
    // progress to the device-service listeners.

    static constexpr int kFileChunkSize = 1048576;

    /** Reads size bytes of the file into destination (room for size bytes). A chunk that
        fails ends the read; the chunks before it stay copied. */
    bool KreadDeviceFile (KDeviceID* device, const juce::String& path, juce::uint8* destination, int size);

    /** The file's size and the device's hash text; true when the reply held both. */
    bool KreadDeviceFileInfo (KDeviceID* device, const juce::String& path, juce::int32& size, juce::String& hash);

    /** What an information request tells of a file of the device. */
    enum class KDeviceFileState
    {
        held,    ///< the device gave the file's information
        absent,  ///< the device answered with an error (not "busy"): it holds no such file
        unknown  ///< no answer, a failed exchange, or a reply that cannot be read
    };

    /** Asks the device for the file's information (as KreadDeviceFileInfo) and tells an
        answer that the file is absent from an exchange that failed. Logs as
        KreadDeviceFileInfo does. */
    KDeviceFileState KqueryDeviceFile (KDeviceID* device, const juce::String& path);

    bool KdeleteDeviceFile (KDeviceID* device, const juce::String& path);

    /** Writes size bytes of source to the file. */
    bool KloadDeviceFile (KDeviceID* device, const juce::String& path, const juce::uint8* source, int size);

    //==============================================================================
    // Information readers. Each clears its outputs first, then asks with "Get" and/or
    // "GetStr" (every segment with the data "0") and stores the reply values whose targets it
    // asked for; true when every request was answered "Ok". A failing first request stops
    // the reader before its second.

    /** 5 names (microphone, channels 1 to 4); 12 numbers (input status, output 1 to 4
        status, channel 1 to 4 test, test tone, test volume, start test). */
    bool KreadDeviceAmpInfo (KDeviceID* device, std::array<juce::String, 5>& names, std::array<juce::int32, 12>& numbers);
    bool KreadDeviceUSBInfo (KDeviceID* device, bool& enabled, juce::String& name, juce::int32& id);
    bool KreadDeviceBluetoothInfo (KDeviceID* device, bool& enabled, juce::String& broadcastName, bool& pairing, bool& led,
                                   juce::int32& connectionMode, juce::int32& supportedProfile, bool& pin, juce::String& pinCode);

    /** Temperature, PMDA used 1, DMDA used 1, external memory used 1, PMDA used 2, DMDA used
        2, external memory used 2, DSP write errors. */
    bool KreadDeviceResourceInfo (KDeviceID* device, std::array<juce::int32, 8>& values);
    bool KreadDeviceConfigInfo (KDeviceID* device, juce::String& projectID, juce::String& netlistHash, juce::int32& netlistSize,
                                juce::String& schematicHash, juce::int32& schematicSize);

    bool KloadNTPEnableToDevice (KDeviceID* device, bool enabled);
    bool KloadTimeZoneToDevice (KDeviceID* device, const juce::String& timeZone);

    /** A null address sends the empty text. */
    bool KloadDNSIPToDevice (KDeviceID* device, const KIPv4Bytes* address);
    bool KloadRTClockToDevice (KDeviceID* device, const juce::String& clock);

    //==============================================================================
    // Queries, image reads and uploads of a processor. The image reads and uploads report
    // their progress to the device-service listeners: a start notice before the request and
    // an end notice only on success.

    /** Whether the device runs its control-logic program ("/Dev/Controller/Enable") and, when
        it does, the hash of the program file at path. enabled false and hash empty first. */
    bool KreadDeviceControllerInfo (KDeviceID* device, const juce::String& path, bool& enabled, juce::String& hash);

    /** The same for the schedule ("/Dev/Scheduler/Enable"). */
    bool KreadDeviceSchedulerInfo (KDeviceID* device, const juce::String& path, bool& enabled, juce::String& hash);

    /** The device's real-time clock text ("/Sys/Clock"). */
    bool KreadDeviceRTClock (KDeviceID* device, juce::String& clock);

    using KPresetStates = std::array<juce::uint8, KPembraReplyReader::kPresetCount>;
    using KPresetSizes = std::array<juce::uint32, KPembraReplyReader::kPresetCount>;
    using KPresetTexts = std::array<juce::String, KPembraReplyReader::kPresetCount>;

    /** The table of stored presets, indexed by preset number (state 0 present, 0xFF
        absent). True on every "Ok" answer; a preset it does not describe stays absent. */
    bool KreadDevicePresetInfo (KDeviceID* device, KPresetStates& state, KPresetSizes& size, KPresetTexts& name,
                                KPresetTexts& hash);

    /** The device's images, into buffer (room for maximumSize bytes); a reply with more data
        than that fails. */
    bool KreadDeviceNetlist (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize);
    bool KreadDeviceSchematic (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize);
    bool KreadDevice3rdPartyConfig (KDeviceID* device, juce::uint8* buffer, juce::uint32 maximumSize);

    /** Preset number 0 to 199, addressed on the wire as "/Dev/Preset/" + (number + 1). */
    bool KreadDevicePresetData (KDeviceID* device, juce::uint16 presetNumber, juce::uint8* buffer, juce::uint32 maximumSize);

    /** size: in, the buffer's size; out, the bytes read (0 on every failure). Empty data fails. */
    bool KreadDeviceCurrentDSPValue (KDeviceID* device, juce::uint8* buffer, juce::uint32& size);

    bool KuploadDeviceNetlist (KDeviceID* device, const juce::uint8* data, int length);
    bool KuploadDeviceSchematic (KDeviceID* device, const juce::uint8* data, int length);
    bool KuploadDevicePreset (KDeviceID* device, juce::uint16 presetNumber, const juce::uint8* data, int length);
    bool KuploadDeviceCardConfig (KDeviceID* device, const juce::uint8* data, int length);
    bool KuploadDevice3rdPartyConfig (KDeviceID* device, const juce::uint8* data, int length);
    bool KsendDeviceGroupList (KDeviceID* device, const juce::uint8* data, int length);

    /** Asks the device to answer a broadcast ("Run" of "/Int/UdpTest"), sent on every local
        interface or from the one given (the empty interface when it is not a local one). True
        once there was a device, whatever the send gave; the answer comes on the UDP server. */
    bool KperformUdpTest (KDeviceID* device);
    bool KperformUdpTestOnInterface (KDeviceID* device, const juce::String& interfaceAddress);

    /** "Run" of "/Int/TcpTest" with the data "1". */
    bool KperformTcpTest (KDeviceID* device);

    //==============================================================================
    // Command calls

    bool KsendRunCommand (KDeviceID* device);
    bool KsendNetlistInitCommand (KDeviceID* device);

    /** One "Set" frame with a "/Dev/PresetDelete" segment per preset number, with reply. */
    bool KremoveDevicePreset (KDeviceID* device, const juce::Array<juce::uint16>& presets);

    bool KsendDeviceMultiSegmentCommand (KDeviceID* device, const juce::String& projectID, const juce::String& netlistHash,
                                         juce::uint32 netlistSize, const juce::String& schematicHash, juce::uint32 schematicSize);

    /** Upgrade types 0 to 8; any other is refused without traffic. */
    bool KsendDeviceFirmwareUpgradeSetRequest (KDeviceID* device, int upgradeType);
    bool KsendDeviceFirmwareUpgradeRunRequest (KDeviceID* device);
    bool KsendDeviceNameChangeRequest (KDeviceID* device, const juce::String& name);

    /** "SetStr" of the bytes as lower-case hex pairs separated by blanks. */
    bool KsendSetStringCommand (KDeviceID* device, const juce::String& target, const juce::MemoryBlock& bytes);

    /** The 17-byte network block by "Upload" of "/Sys/NetworkConfig"; when that fails, one
        "SetEthernet" broadcast addressed by MAC. */
    bool KsendDeviceEthernetSetupRequest (KDeviceID* device, const KIPv4Bytes& ipAddress, const KIPv4Bytes& gateway,
                                          const KIPv4Bytes& subnetMask, bool dhcp, const KIPv4Bytes& dnsServer);

    /** "Reset" on the command connection; when that fails, one "Reset" broadcast by MAC. */
    bool KsendRemoteResetRequest (KDeviceID* device);

    /** Asks for the device's information and hands a parsed reply on as a heartbeat's would be. */
    bool KsendDeviceInfoRequest (KDeviceID* device);

    /** The same question to the record's IP address at the wide-area control port (19150),
        the reply read into the record itself. */
    static constexpr int kWanControlPort = 19150;
    bool KsendWanDeviceInfoQueryRequest (KDeviceID* device);

    bool KopenDeviceUpdateConnection (KDeviceID* device);

    /** Releases the update connection (after unsubscribing all) and, when asked, the command
        connection. False only for a record of another family. */
    bool KreleaseDeviceConnections (KDeviceID* device, bool releaseCommandConnection);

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
        information (unless a command connection to it is held, which one whose last request
        failed does not stop) and reports its status. True unless the information request
        failed: no reply, or one that is not a parsed "Ok". */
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

    /** The request and reply of the reads: false, with the operation's null-device line or
        its send-failure line, when the record is not a KPembraDeviceID, there is no command
        client, nothing came back or the reply is not "Ok". replyLength is the reply frame's.
        When given, answeredError tells whether the device did answer, with an "Error" reply
        that is not "busy". */
    bool kexchangeRequest (KDeviceID* device, const KPembraMessage& request, juce::MemoryBlock& reply, int& replyLength,
                           const char* nullDeviceLine, const char* sendFailureLine, bool* answeredError = nullptr);

    /** KreadDeviceFileInfo, telling also whether the device answered with an error. */
    bool kreadFileInfo (KDeviceID* device, const juce::String& path, juce::int32& size, juce::String& hash, bool& answeredError);

    /** The reader procedure: "Get" of the numeric fields' targets, then "GetStr" of the text
        request's fields' targets; either may be empty and is then not sent. */
    bool kreadInformation (KDeviceID* device, const char* operation, const std::vector<KPembraReplyReader::KReadField>& numericFields,
                           const std::vector<KPembraReplyReader::KReadField>& textFields);

    /** Appends the segment target:value, both as UTF-8 text; 0 when it did not fit. */
    static juce::uint8 kaddSegment (KPembraMessage& message, KPembraCommandType command, const juce::String& target,
                                    const juce::String& value);

    /** One image read: the start notice, a binary "Download" of target, the reply's data
        into buffer; the end notice on success. lines: null device, send failure, read-back. */
    bool kreadImage (KDeviceID* device, const juce::String& target, int textRow, juce::uint8* buffer, juce::uint32 maximumSize,
                     juce::uint32 replyBlockSize, juce::uint32& dataLength, const char* const (&lines)[3]);

    /** One upload: the start notice, the binary command, the end notice on success. */
    bool kuploadImage (KDeviceID* device, KPembraCommandType command, const juce::String& target, int textRow,
                       const juce::uint8* data, int length);

    bool kreadEnableAndHash (KDeviceID* device, const char* enableTarget, const juce::String& path, bool& enabled, juce::String& hash,
                             const char* const (&lines)[3]);

    /** The UDP test's "Run" frame: the console's MAC, the device's MAC, "/Int/UdpTest:1". */
    bool kbuildUdpTestMessage (const KDeviceID& device, KPembraMessage& message) const;

    bool ksendSubscription (KDeviceID* device, const juce::StringArray& targets, KPembraCommandType command, const char* operation);

    /** Hands every value of a multiple read's reply to the DSP listeners. */
    bool kdeliverValues (juce::uint64 deviceID, const juce::MemoryBlock& reply, int replyLength, bool textValues);

    void kreportProgress (const KDeviceID& device, bool started, bool finished, const juce::String& text, double progress);

    /** A text frame of the command with the console's and the device's MAC first, broadcast. */
    bool kbroadcastByMAC (const KDeviceID& device, KPembraCommandType command, const juce::StringArray& targets,
                          const juce::StringArray& values);

    /** The source check of received messages: another device's valid MAC text gives its ID. */
    bool kcheckSource (const juce::String& macText, juce::uint64& deviceID) const;

    /** The destination check: the console's own MAC text or "00-00-00-00-00-00". */
    bool kcheckDestination (const juce::String& macText) const;

    bool kfillDeviceInfo (KPembraMessage& message, KPembraDeviceID& record, juce::uint64& deviceID) const;
    /** The bytes of the "DevInfo" request, which a start of the service rebuilds while
        requests run on other threads. */
    juce::MemoryBlock kcopyDeviceInfoRequest();

    /** The console's own MAC text while the service keeps its record, else empty: a start
        rewrites it and a stop lets the record go while requests run on other threads. */
    juce::String kgetOwnMACText() const;

    /** Whether the device's last information request failed; it counts as asked from now on. */
    bool ktakeUnreadDevice (juce::uint64 deviceID);
    void kmarkDeviceUnread (juce::uint64 deviceID, bool unread);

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
    // The clients are reached by proxy commands and delivery threads while the message
    // thread stops or restarts the service: through handles, never bare pointers.
    KRetirableSlot<KTCPPembraClient> commandClient;
    KRetirableSlot<KTCPPembraClient> updateClient;
    KRetirableSlot<KTCPPembraClient> thirdClient;
    std::unique_ptr<KUDPServer> udpServer;
    KRetirableSlot<KUDPClient> udpClient;

    // 11: update connections of devices to the console in server mode, with their last ID;
    // the accept thread adds and the network timer's tick removes them, under their lock.
    juce::CriticalSection updateConnectionLock;
    std::map<juce::uint32, KTCPProcessor*> updateConnections;

    // 12: device filter
    bool deviceFilterOn = false;
    std::vector<juce::uint64> deviceFilter;

    // 13: started flag and listener lists
    std::atomic<bool> started { false };
    KConcurrentListenerList<KPembraDeviceServiceListener> deviceListeners;
    KConcurrentListenerList<KPembraDSPServiceListener> dspListeners;
    KConcurrentListenerList<KPembraControlCommandListener> controlListeners;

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

    // Devices whose information request after a heartbeat got no information (no reply, a
    // reply that does not parse, an answer other than "Ok"): asked again at the next heartbeat
    // that wants their information, also on a command connection held since. A device is
    // taken out while it is asked and put back when that fails too.
    juce::CriticalSection unreadLock;
    std::set<juce::uint64> unreadDevices;

    // Guards the heartbeat between the service thread and the start and stop calls: the
    // heartbeat flag's changes with their last heartbeat, the frames it rebuilds and the
    // system device and own MAC text they read; requests on other threads read them under it.
    mutable juce::CriticalSection heartBeatLock;

    // Server mode: the last update-connection ID handed out (guarded by updateConnectionLock).
    juce::uint32 lastConnectionID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraService)
};
