#include "services/KCalvoriaService.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KTCPClient.h"
#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLocalizedText.h"
#include "services/KCalvoriaDSPMessages.h"
#include "services/KCalvoriaWire.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr juce::uint16 kCalvoriaHeartBeatCommand = 0x8000;
    constexpr juce::uint16 kCalvoriaDeviceInfoCommand = 0x800E;
    constexpr juce::uint16 kCalvoriaDeviceInfoRequestCommand = 0x000E;
    constexpr juce::uint16 kCalvoriaUDPTestCommand = 0x0037;
    constexpr juce::uint16 kCalvoriaUDPTestAnswerCommand = 0x8037;
    constexpr juce::uint16 kCalvoriaPresetInfoChangedCommand = 0x8002;
    constexpr juce::uint16 kCalvoriaOnlineCheckCommand = 0x8035;
    constexpr juce::uint16 kCalvoriaFileLoadBeginCommand = 0x003D;
    constexpr juce::uint16 kCalvoriaFileLoadEndCommand = 0x0041;
    constexpr juce::uint16 kCalvoriaFileSegmentSize = 4096;
    constexpr int kCalvoriaFileLoadTextRow = 281;

    // Results of a handled datagram.
    constexpr juce::uint8 kCalvoriaResultFrameFailed = 0x80;
    constexpr juce::uint8 kCalvoriaResultInfoMismatch = 0x81;
    constexpr juce::uint8 kCalvoriaResultUnknownPayload = 0x82;
    constexpr juce::uint8 kCalvoriaResultUnknownCommand = 0x83;

    // A CPU reply: header, three words and the framing bytes.
    constexpr juce::uint32 kCalvoriaCPUReplySize = 26;
    constexpr juce::uint32 kCalvoriaSegmentHeaderLength = 24;
    constexpr juce::uint32 kCalvoriaMaxSegments = 65535;

    // The destination of a frame meant for every device.
    const KMACBytes kCalvoriaAnyDeviceMAC { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };

    juce::int64 calvoriaSteadyMilliseconds()
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

    void calvoriaInitializeOwnBuffer (KCalvoriaMessage& message)
    {
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
    }

    // The command words of a message being built (its length field is not written yet, so
    // the readers of a received frame do not apply).
    void calvoriaBuiltWords (const KCalvoriaMessage& message, juce::uint16& command, juce::uint16& second)
    {
        command = second = 0;
        const auto* bytes = message.KgetBuffer();
        if (bytes == nullptr || message.KgetBufferSize() < KCalvoriaMessage::kPayloadAt + 4)
            return;
        command = KCalvoriaWire::KreadWord (bytes + KCalvoriaMessage::kPayloadAt);
        second = KCalvoriaWire::KreadWord (bytes + KCalvoriaMessage::kPayloadAt + 2);
    }

    // Stops the server, waits for its thread and deletes it.
    void calvoriaRetireServer (std::unique_ptr<KUDPServer>& server, int waitMs)
    {
        if (server == nullptr)
            return;

        server->stopThread (waitMs);
        server.reset();
    }
}

KCalvoriaService::KCalvoriaService()
    : KDeviceService ("Calvoria Network Service", "KCalvoriaService", &KNetworkSettings::calvoriaServicePeriodMs)
{
}

KCalvoriaService::~KCalvoriaService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopUDPServers();
    KstopClients();
}

KCalvoriaService& KCalvoriaService::KgetInstance()
{
    static KCalvoriaService service;
    return service;
}

//==============================================================================
void KCalvoriaService::KstartClients()
{
    KstopClients();

    // Each in place only once it runs: a call on another thread may take it at once.
    const auto& context = KgetNetworkContext();
    auto tcp = std::make_unique<KTCPClient> (context);
    tcp->KstartClient();
    tcpClient.Kput (std::move (tcp));

    auto udp = std::make_unique<KUDPClient> (0, context);
    udp->KstartClient();
    udpClient.Kput (std::move (udp));
}

bool KCalvoriaService::KstopClients()
{
    kretireClient (tcpClient);
    kretireClient (udpClient);

    return true;
}

bool KCalvoriaService::KstartUDPServers (const KCalvoriaDeviceID* device, juce::Array<int>& failedPorts)
{
    KstopUDPServers();
    failedPorts.clearQuick();

    {
        const juce::ScopedLock sl (preparedSendLock);

        // Its status word is written before any send.
        calvoriaInitializeOwnBuffer (heartBeatMessage);
        heartBeatMessage.KloadCommand (kCalvoriaHeartBeatCommand, 0, 0);
        lastStatus = 0;

        calvoriaInitializeOwnBuffer (deviceInfoMessage);
        if (deviceInfoMessage.KloadCommand (kCalvoriaDeviceInfoCommand, 0, 0) && device != nullptr)
        {
            // Any peer's information request is answered with this block: the console's
            // password never goes out with it.
            KCalvoriaDeviceID withoutPassword;
            withoutPassword.KcopyFrom (*device, false);
            withoutPassword.KsetPassword ({});
            deviceInfoMessage.KsetDeviceInfo (&withoutPassword);
        }
    }

    KsetStopRequest (false);
    serverMode = false;
    started = true;

    {
        const juce::ScopedLock sl (infoRequestLock);
        infoRequests.Kreset (KgetNetworkContext().settings.infoRequestWindowMs);
    }

    const auto& context = KgetNetworkContext();
    const auto& settings = context.settings;

    const auto open = [&] (std::unique_ptr<KUDPServer>& slot, int port, bool filtered)
    {
        bool ok = false;
        auto server = std::make_unique<KUDPCalvoriaServer> (port, ok, context);
        if (! ok)
        {
            failedPorts.add (port);
            return;
        }

        server->KaddServerListener (this);
        if (filtered)
        {
            server->KaddMessageFilterListener (this);
            server->KenableMessageFilter (true);
        }
        server->startThread();
        slot = std::move (server);
    };

    open (infoServer, settings.binaryProtocolInfoPort, false);
    open (valueServer, settings.binaryProtocolValuePort, true);
    open (noticeServer, settings.binaryProtocolNoticePort, false);

    {
        const juce::ScopedLock sl (preparedSendLock);
        systemDevice = device;
    }
    KCalvoriaMessage::KsetConsoleDeviceID (device);
    systemDeviceMode = serverMode && started;

    return failedPorts.isEmpty();
}

bool KCalvoriaService::KstopUDPServers()
{
    systemDeviceMode = false;

    if (infoServer != nullptr)
        infoServer->KstopServer();

    if (valueServer != nullptr)
        valueServer->KstopServer();

    if (noticeServer != nullptr)
        noticeServer->KstopServer();

    const int waitMs = KgetNetworkContext().settings.serviceServerStopWaitMs;
    calvoriaRetireServer (infoServer, waitMs);

    // The value server's receive thread walks its filter list without a lock: the service
    // leaves that list only once the thread has ended.
    if (valueServer != nullptr)
    {
        valueServer->stopThread (waitMs);
        valueServer->KremoveMessageFilterListener (this);
    }
    calvoriaRetireServer (valueServer, waitMs);
    calvoriaRetireServer (noticeServer, waitMs);

    // Frames must not name an identity the console may delete after the stop.
    {
        const juce::ScopedLock sl (preparedSendLock);
        if (systemDevice != nullptr && KCalvoriaMessage::KgetConsoleDeviceID() == systemDevice)
            KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
        systemDevice = nullptr;
    }

    started = false;
    KsetStopRequest (true);
    return true;
}

int KCalvoriaService::KgetUDPServerCount() const noexcept
{
    return (infoServer != nullptr ? 1 : 0) + (valueServer != nullptr ? 1 : 0) + (noticeServer != nullptr ? 1 : 0);
}

//==============================================================================
bool KCalvoriaService::KsendDeviceInfoRequest()
{
    KCalvoriaCPUCommandMessage message;
    calvoriaInitializeOwnBuffer (message);
    message.KloadCommand (kCalvoriaDeviceInfoRequestCommand, 0, 0);

    if (! udpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: UDP Client not available. Send Aborted!");
        return false;
    }

    if (! kudpSendCommandToAllInterfaces (nullptr, message))
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: Error writing UDP message to remote");

    // The units that ask within its window share it.
    {
        const juce::ScopedLock sl (infoRequestLock);
        infoRequests.KnoteBroadcast (calvoriaSteadyMilliseconds());
    }
    return true;
}

bool KCalvoriaService::KsendDeviceInfoRequest (juce::uint64 deviceID)
{
    if (! udpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: UDP Client not available. Send Aborted!");
        return false;
    }

    KInfoRequestCoalescer::KDecision decision;
    {
        const juce::ScopedLock sl (infoRequestLock);
        decision = infoRequests.KrequestFor (deviceID, calvoriaSteadyMilliseconds());
    }

    if (decision.broadcast)
        return KsendDeviceInfoRequest();

    if (decision.unicastAddress.isNotEmpty())
        return ksendDeviceInfoRequestTo (deviceID, decision.unicastAddress);

    // The service thread sends the trailing broadcast: it wakes to look when it is due.
    if (decision.trailing)
        notify();
    return true;
}

juce::String KCalvoriaService::KgetHeartBeatAddress (juce::uint64 deviceID) const
{
    const juce::ScopedLock sl (infoRequestLock);
    return infoRequests.KgetSender (deviceID);
}

bool KCalvoriaService::ksendDeviceInfoRequestTo (juce::uint64 deviceID, const juce::String& address)
{
    KIPv4Bytes ip {};
    if (! KUtility::KconvertIPTextToBytes (address, ip.data()))
        return false;

    KCalvoriaDeviceID unit;
    KMACBytes mac {};
    KUtility::KconvertMACInt64ToBytes (deviceID, mac.data());
    unit.KsetDeviceID (deviceID);
    unit.KsetMAC (mac);
    unit.KsetIPAddress (ip);

    KCalvoriaCPUCommandMessage message;
    calvoriaInitializeOwnBuffer (message);
    message.KloadCommand (kCalvoriaDeviceInfoRequestCommand, 0, 0);

    if (! kudpSendCommand (&unit, message))
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: Error writing UDP message to remote");
    return true;
}

int KCalvoriaService::kgetNextWaitMs (int periodMs)
{
    const auto now = calvoriaSteadyMilliseconds();

    // A trailing broadcast's early wake must not put the next heartbeat off.
    auto waitMs = (juce::int64) periodMs;
    if (systemDeviceMode)
        waitMs = juce::jmin (waitMs, nextHeartBeatAt - now);

    {
        const juce::ScopedLock sl (infoRequestLock);
        if (infoRequests.KhasTrailingBroadcast())
            waitMs = juce::jmin (waitMs, infoRequests.KgetDueTime() - now);
    }

    return (int) juce::jlimit<juce::int64> (1, periodMs, waitMs);
}

void KCalvoriaService::kserviceThreadStarting()
{
    nextHeartBeatAt = calvoriaSteadyMilliseconds() + KgetNetworkContext().settings.calvoriaServicePeriodMs;
    if (systemDeviceMode)
        ksendSystemDeviceInfo();
}

void KCalvoriaService::kperformPeriodicWork()
{
    bool due = false;
    {
        const juce::ScopedLock sl (infoRequestLock);
        due = infoRequests.KtakeDueBroadcast (calvoriaSteadyMilliseconds());
    }

    if (due)
        KsendDeviceInfoRequest();

    const auto now = calvoriaSteadyMilliseconds();
    if (! systemDeviceMode || now < nextHeartBeatAt)
        return;

    nextHeartBeatAt = now + KgetNetworkContext().settings.calvoriaServicePeriodMs;

    // The stop lets the record go under this lock: checked here, it stays for the send.
    const juce::ScopedLock sl (preparedSendLock);
    if (systemDevice != nullptr)
        ksendSystemHeartBeat();
}

bool KCalvoriaService::kudpSendCommandToAllInterfaces (const KDeviceID* target, KCalvoriaMessage& message)
{
    // Held for the whole send; the context is read only while a client is held, so that a
    // restart of the services, which changes it between its clients, never meets the read.
    const auto client = udpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService::kudpSendCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    }

    const auto& settings = KgetNetworkContext().settings;
    const auto address = target != nullptr ? target->KgetIPText() : settings.broadcastAddress;
    const int port = settings.binaryProtocolDeviceUDPPort;

    message.KloadDeviceIDs (target != nullptr ? target->KgetMAC().data() : kCalvoriaAnyDeviceMAC.data());
    message.KsetTransportMarker (KCalvoriaMessage::kTransportUDP);
    message.KupdateMessageLengthAndCRC();

    juce::uint32 size = 0;
    const auto* bytes = message.KgetSendBuffer (size);
    if (bytes == nullptr || size == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService::kudpSendCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    const auto sendOnOwnRoute = [&]
    {
        if (client->KsendMessage (address, port, bytes, (int) size))
            return true;

        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService::kudpSendCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    };

    if (target == nullptr && ! sendOnOwnRoute())
        return false;

    const auto interfaces = KUtility::KgetSystemSettings().localIPAddresses.Kget();
    if (interfaces.isEmpty())
        return sendOnOwnRoute();

    for (const auto& interfaceAddress : interfaces)
        if (! client->KsendMessageToInterface (address, interfaceAddress, port, bytes, (int) size))
            KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService::kudpSendCommandToAllInterfaces: *** Error writing UDP message to interface :"
                                                      + interfaceAddress);
    return true;
}

//==============================================================================
void KCalvoriaService::KaddMonitoredDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (monitorLock);
    monitoredDevices.insert (deviceID);
}

void KCalvoriaService::KremoveMonitoredDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (monitorLock);
    monitoredDevices.erase (deviceID);
}

void KCalvoriaService::KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject)
{
    if (reject == nullptr)
        return;

    if (kind != 0 || data == nullptr || size < 0)
    {
        *reject = true;
        return;
    }

    const auto deviceID = KCalvoriaMessage::KgetDeviceID (data, (juce::uint32) size, (juce::uint32) size);
    const juce::ScopedLock sl (monitorLock);
    *reject = monitoredDevices.count (deviceID) == 0;
}

//==============================================================================
// Datagrams from devices

void KCalvoriaService::KudpMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender, juce::uint8& result)
{
    const auto n = (juce::uint32) juce::jlimit (0, size, (int) data.getSize());
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    // Only a unit's heartbeat is asked about; its address serves a later request of the unit.
    if (sender.isNotEmpty() && n >= KCalvoriaMessage::kPayloadAt + 2
        && KCalvoriaMessage::KgetPayloadType (bytes, n, n) == KCalvoriaMessage::kPayloadTypeCPU
        && KCalvoriaCPUMessage::KgetCPUCommand (bytes, n, n) == kCalvoriaHeartBeatCommand)
    {
        const juce::ScopedLock sl (infoRequestLock);
        infoRequests.KnoteSender (KCalvoriaMessage::KgetDeviceID (bytes, n, n), sender);
    }

    KudpMessageHandler (data, size, result);
}

void KCalvoriaService::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result)
{
    const int held = juce::jmin (size, (int) data.getSize());
    if (held <= 0)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    if (const auto* own = KCalvoriaMessage::KgetConsoleDeviceID())
        if (held >= (int) (KCalvoriaMessage::kSourceAt + 6)
            && std::memcmp (bytes + KCalvoriaMessage::kSourceAt, own->KgetMAC().data(), 6) == 0)
            return;

    switch (KCalvoriaMessage::KgetPayloadType (bytes, (juce::uint32) held, (juce::uint32) held))
    {
        case KCalvoriaMessage::kPayloadTypeDSP:      result = khandleUDPDSPWriteMessage (bytes, held); break;
        case KCalvoriaMessage::kPayloadTypeCPU:      result = khandleUDPCPUMessage (bytes, held); break;
        case KCalvoriaMessage::kPayloadTypeDSPMulti: result = khandleUDPDSPMultiWriteMessage (bytes, held); break;
        case KCalvoriaMessage::kPayloadTypeCPUData:  result = 0; break;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService->KudpMessageHandler: Unknown payload type "
                                                      + juce::String (held > (int) KCalvoriaMessage::kPayloadTypeAt
                                                                          ? bytes[KCalvoriaMessage::kPayloadTypeAt] : 0));
            result = kCalvoriaResultUnknownPayload;
            break;
    }
}

namespace
{
    // The messages lay themselves over a buffer and write their payload type into it, so a
    // received datagram is read from a copy.
    template <typename Message>
    struct KCalvoriaReceivedCopy
    {
        KCalvoriaReceivedCopy (const juce::uint8* data, int size) : bytes (data, data + size)
        {
            juce::uint16 offset = 0;
            message.KinitializeMessage (offset, bytes.data(), (juce::uint32) bytes.size());
        }

        std::vector<juce::uint8> bytes;
        Message message;
    };
}

juce::uint8 KCalvoriaService::khandleUDPDSPWriteMessage (const juce::uint8* data, int size)
{
    KCalvoriaReceivedCopy<KCalvoriaDSPWriteMessage> frame (data, size);
    const auto deviceID = KCalvoriaMessage::KgetDeviceID (data, (juce::uint32) size, (juce::uint32) size);

    KDSPKelvanParameterID parameter;
    juce::uint32 value = 0;
    if (! frame.message.KgetParameterValue (&parameter, value))
        return 0;

    parameter.KupdateParameterKey();
    dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l) { l.KDSPCalvoriaDataUpdated (deviceID, &parameter, (juce::int32) value); });
    return 0;
}

juce::uint8 KCalvoriaService::khandleUDPDSPMultiWriteMessage (const juce::uint8* data, int size)
{
    KCalvoriaReceivedCopy<KCalvoriaDSPMultiWriteMessage> frame (data, size);
    const auto deviceID = KCalvoriaMessage::KgetDeviceID (data, (juce::uint32) size, (juce::uint32) size);

    bool hasProxies = false;
    dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l) { l.KhasDeviceDSPProxies (deviceID, hasProxies); });
    if (! hasProxies)
        return 0;

    // The count is bounded by the entries the frame holds.
    const int count = juce::jmin<int> (frame.message.KgetEntryCount(), KCalvoriaDSPEntryListPayload::kMaxEntries);
    for (int i = 0; i < count; ++i)
    {
        KDSPKelvanParameterID parameter;
        juce::uint32 value = 0;
        if (! frame.message.KgetEntry (i, &parameter, value))
            break;

        parameter.KupdateParameterKey();
        dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l)
                            { l.KDSPCalvoriaDataUpdated (deviceID, &parameter, (juce::int32) value); });
    }
    return 0;
}

juce::uint8 KCalvoriaService::khandleUDPCPUMessage (const juce::uint8* data, int size)
{
    const auto n = (juce::uint32) size;
    const auto command = KCalvoriaCPUMessage::KgetCPUCommand (data, n, n);
    if (KCalvoriaMessage::KgetResultCode (data, n, n) != KCalvoriaMessage::kResultSuccess)
        return kCalvoriaResultFrameFailed;

    const auto deviceID = KCalvoriaMessage::KgetDeviceID (data, n, n);

    switch (command)
    {
        case kCalvoriaDeviceInfoRequestCommand:
            if (started)
                ksendSystemDeviceInfo();
            return 0;

        case kCalvoriaUDPTestCommand:
            KsendDeviceUDPTestResponse (nullptr);
            return 0;

        case kCalvoriaHeartBeatCommand:
        {
            const auto status = KCalvoriaCPUMessage::KgetCPUPayloadSequence (data, n, n);
            deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDeviceHeartBeatReceived (deviceID, status); });
            return 0;
        }

        case kCalvoriaPresetInfoChangedCommand:
            deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDevicePresetInfoChanged (deviceID); });
            return 0;

        case kCalvoriaOnlineCheckCommand:
            deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDeviceOnlineCheckRequested (deviceID); });
            return 0;

        case kCalvoriaUDPTestAnswerCommand:
            deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDeviceUDPTestResponseReceived (deviceID); });
            return 0;

        case kCalvoriaDeviceInfoCommand:
        {
            KCalvoriaReceivedCopy<KCalvoriaCPUDeviceInfoMessage> frame (data, size);
            KCalvoriaDeviceID record;
            if (! frame.message.KgetDeviceInfo (&record))
                return 0;

            if (record.KgetDeviceID() != deviceID)
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService->khandleUDPCPUMessage: Received invalid Device Info Message : id="
                                                          + juce::String::toHexString ((juce::int64) deviceID)
                                                          + " Not match with Device Info Data! Skipping Device Info");
                return kCalvoriaResultInfoMismatch;
            }

            {
                const juce::ScopedLock sl (infoRequestLock);
                infoRequests.KforgetDevice (deviceID);
            }

            deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l) { l.KDeviceInfoReceived (deviceID, &record, true); });
            return 0;
        }

        case 0x0032:
        case 0x8001:
        case 0x8032:
            return 0;

        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService->khandleUDPCPUMessage: Unexpected CPU command received :"
                                                      + juce::String::formatted ("0x%4x", (unsigned) command));
            return kCalvoriaResultUnknownCommand;
    }
}

//==============================================================================
// Datagram sends

bool KCalvoriaService::ksendSystemDeviceInfo()
{
    const juce::ScopedLock sl (preparedSendLock);
    if (! udpClient.KisSet() || systemDevice == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ksendSystemDeviceInfo: UDP Client not available. Send Aborted!");
        return false;
    }

    if (! kudpSendCommandToAllInterfaces (nullptr, deviceInfoMessage))
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ksendSystemDeviceInfo: Error writing UDP message to remote");
    return true;
}

bool KCalvoriaService::ksendSystemHeartBeat()
{
    const juce::ScopedLock sl (preparedSendLock);
    if (! udpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ksendSystemHeartBeat: UDP Client not available. Send Aborted!");
        return false;
    }

    // The frame is rewritten only when the status changed; the wire carries its low 16 bits.
    const auto status = systemDevice != nullptr ? systemDevice->KgetStatus() : 0u;
    if (status != lastStatus)
    {
        lastStatus = status;
        heartBeatMessage.KloadCommand (kCalvoriaHeartBeatCommand, 0, (juce::uint16) status);
    }

    if (! kudpSendCommand (nullptr, heartBeatMessage))
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ksendSystemHeartBeat: Error writing UDP message to remote");
    return true;
}

bool KCalvoriaService::KsendDeviceUDPTestResponse (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage message;
    calvoriaInitializeOwnBuffer (message);
    message.KloadCommand (kCalvoriaUDPTestAnswerCommand, 0, 0);
    return kudpSendCommand (target, message);
}

bool KCalvoriaService::kudpSendCommand (const KDeviceID* target, KCalvoriaMessage& message)
{
    const auto client = udpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->kudpSendCommand: Error writing UDP message to remote");
        return false;
    }

    const auto& settings = KgetNetworkContext().settings;
    const auto address = target != nullptr ? target->KgetIPText() : settings.broadcastAddress;

    message.KloadDeviceIDs (target != nullptr ? target->KgetMAC().data() : kCalvoriaAnyDeviceMAC.data());
    message.KsetTransportMarker (KCalvoriaMessage::kTransportUDP);
    message.KupdateMessageLengthAndCRC();

    juce::uint32 size = 0;
    const auto* bytes = message.KgetSendBuffer (size);
    if (bytes != nullptr && size > 0 && client->KsendMessage (address, settings.binaryProtocolDeviceUDPPort, bytes, (int) size))
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->kudpSendCommand: Error writing UDP message to remote");
    return false;
}

bool KCalvoriaService::kudpSendBroadcastCommandToSpecificInterfaces (const KDeviceID* target, const juce::String& interfaceAddress,
                                                                     KCalvoriaMessage& message)
{
    const auto client = udpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService::kudpSendBroadcastCommandToSpecificInterfaces: *** Null udp client object :");
        return false;
    }

    const auto& settings = KgetNetworkContext().settings;
    const auto address = target != nullptr ? target->KgetIPText() : settings.broadcastAddress;

    message.KloadDeviceIDs (kCalvoriaAnyDeviceMAC.data());
    message.KsetTransportMarker (KCalvoriaMessage::kTransportUDP);
    message.KupdateMessageLengthAndCRC();

    const bool known = KUtility::KgetSystemSettings().localIPAddresses.Kget().contains (interfaceAddress);
    juce::uint32 size = 0;
    const auto* bytes = message.KgetSendBuffer (size);
    if (bytes != nullptr && size > 0
        && client->KsendMessageToInterface (address, known ? interfaceAddress : juce::String(),
                                            settings.binaryProtocolDeviceUDPPort, bytes, (int) size))
        return true;

    KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService::kudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :"
                                              + interfaceAddress);
    return false;
}

//==============================================================================
// Checked requests

bool KCalvoriaService::kexchange (const KDeviceID* target, KCalvoriaMessage& request, KCalvoriaMessage& reply, bool extended,
                                  bool checkSizes, const char* where)
{
    const juce::String prefix = juce::String ("KCalvoriaService->") + where + ": ";
    if (target == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Null device to send to! Operation aborted!");
        return false;
    }

    request.KloadDeviceIDs (target->KgetMAC().data());
    request.KsetTransportMarker (KCalvoriaMessage::kTransportTCP);

    const juce::uint64 length = extended ? (juce::uint64) request.KgetExtendedMessageLength() : request.KgetMessageLength();
    if (checkSizes && length + 2 > request.KgetBufferSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Outgoing message length too large");
        return false;
    }

    if (extended)
        request.KupdateExtendedMessageLengthAndCRC();
    else
        request.KupdateMessageLengthAndCRC();

    const auto count = (int) juce::jmin<juce::uint64> (length + 2, request.KgetBufferSize());
    const auto* bytes = request.KgetBuffer();
    const bool plainSend = juce::String (where) == "ktcpSendCommand";

    for (int retriesLeft = 1;;)
    {
        int received = -1;
        int busyRetryMs = 0;
        {
            // Held for this attempt alone, not across the busy wait below: a stop of the
            // services ends the attempt and then waits for nothing more.
            const auto client = tcpClient.Kget();
            if (client && bytes != nullptr && reply.KgetBuffer() != nullptr)
            {
                const auto& settings = KgetNetworkContext().settings;
                busyRetryMs = settings.binaryBusyRetryMs;
                received = client->KsendMessageAndGetReply (target->KgetIPText(), settings.binaryProtocolCommandPort, true, bytes, count,
                                                            reply.KgetBuffer(), (int) reply.KgetBufferSize(), false, false, 0);
            }
        }

        if (received <= 0)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, prefix + (plainSend ? "Error writing TCP message to remote"
                                                                      : "Error writing TCP message to remote. Checking whether need to retry..."));
            return false;
        }

        // A reply must hold the whole frame its length announces: bytes past the read are
        // left over from an earlier reply.
        const auto bufferSize = reply.KgetBufferSize();
        const juce::uint32 replyLength = received >= 3 ? reply.KgetMessageLengthField() : 0;
        const bool sound = received >= (int) KCalvoriaMessage::kHeaderLength
                           && (! checkSizes || bufferSize >= KCalvoriaMessage::kFrameOverhead)
                           && replyLength + 2 <= bufferSize && (juce::uint32) received >= replyLength + 2
                           && reply.KvalidateMessageCRC();
        if (! sound)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Error in message length:" + juce::String (replyLength)
                                                      + " Larger than available buffer:" + juce::String (bufferSize)
                                                      + " Or wrong CRC code");
            return false;
        }

        const auto code = KCalvoriaMessage::KgetResultCode (reply.KgetBuffer(), replyLength, bufferSize);
        if (code == KCalvoriaMessage::kResultSuccess)
            return true;

        if (code != KCalvoriaMessage::kResultBusy)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Error in reply result code :" + juce::String (code));
            return false;
        }

        KUtility::KwriteLogText (K_LOG_WARNING, prefix + "Device Busy waiting to retry");
        juce::Thread::sleep (busyRetryMs);
        if (--retriesLeft < 0)
        {
            KUtility::KwriteLogText (K_LOG_WARNING, prefix + "Failed after all retry");
            return false;
        }
    }
}

bool KCalvoriaService::ktcpSendCommandAndGetReply (const KDeviceID* target, KCalvoriaMessage& request, KCalvoriaMessage& reply)
{
    return kexchange (target, request, reply, false, true, "ktcpSendCommandAndGetReply");
}

bool KCalvoriaService::ktcpSendExtendedMessageCommandAndGetReply (const KDeviceID* target, KCalvoriaMessage& request,
                                                                  KCalvoriaMessage& reply)
{
    return kexchange (target, request, reply, true, true, "ktcpSendExtendedMessageCommandAndGetReply");
}

bool KCalvoriaService::ktcpSendCommand (const KDeviceID* target, KCalvoriaMessage& request)
{
    KCalvoriaCPUCommandMessage reply;
    calvoriaInitializeOwnBuffer (reply);
    return kexchange (target, request, reply, false, false, "ktcpSendCommand");
}

bool KCalvoriaService::ktcpSendCommandWithNoReply (const KDeviceID* target, KCalvoriaMessage& request)
{
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ktcpSendCommandWithNoReply: Null device to send to! Operation aborted!");
        return false;
    }

    request.KloadDeviceIDs (target->KgetMAC().data());
    request.KsetTransportMarker (KCalvoriaMessage::kTransportTCP);
    request.KupdateMessageLengthAndCRC();

    juce::uint32 size = 0;
    const auto* bytes = request.KgetSendBuffer (size);
    const auto client = tcpClient.Kget();
    if (client && bytes != nullptr && size > 0 && client->KsendMessage (target->KgetIPText(), bytes, (int) size))
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ktcpSendCommand: Error writing TCP message with NO reply to remote");
    return false;
}

bool KCalvoriaService::ktcpSendSimpleCPUActionCommandMessage (const KDeviceID* target, juce::uint16 command, juce::uint8 action)
{
    KCalvoriaCPUActionMessage request;
    calvoriaInitializeOwnBuffer (request);
    request.KloadCommand (command, 0, 0);
    request.KsetActionCode (action);
    return ksendSimpleRequest (target, request, command,
                               "KCalvoriaService->ktcpSendSimpleCPUActionCommandMessage: Error sending TCP action message to device! Command:");
}

bool KCalvoriaService::ktcpSendSimpleCPUCommandMessage (const KDeviceID* target, juce::uint16 command)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaInitializeOwnBuffer (request);
    request.KloadCommand (command, 0, 0);
    return ksendSimpleRequest (target, request, command,
                               "KCalvoriaService->ktcpSendSimpleCPUCommandMessage: Error sending simple command request to device! Command:");
}

bool KCalvoriaService::ksendSimpleRequest (const KDeviceID* target, KCalvoriaMessage& request, juce::uint16 command,
                                           const char* failure)
{
    KCalvoriaCPUCommandMessage reply;
    calvoriaInitializeOwnBuffer (reply);
    if (tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, request, reply))
        return true;

    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (failure) + juce::String::formatted ("0x%4x", (unsigned) command));
    return false;
}

//==============================================================================
// Segment transfers

bool KCalvoriaService::ktcpSendCommandSequenceAndGetReply (const KDeviceID* target, int sequenceType, juce::uint16 beginCommand,
                                                           juce::uint16 endCommand, juce::uint16 segmentSize,
                                                           KCalvoriaCPUDataLoadMessage& dataMessage, juce::uint8* buffer,
                                                           juce::uint32 totalSize, bool exactSizeReads, int textRow)
{
    return kstartSequence (target, sequenceType, beginCommand, endCommand, segmentSize, dataMessage, buffer, buffer, totalSize,
                           exactSizeReads, textRow);
}

bool KCalvoriaService::kstartSequence (const KDeviceID* target, int sequenceType, juce::uint16 beginCommand, juce::uint16 endCommand,
                                       juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& dataMessage, juce::uint8* readBuffer,
                                       const juce::uint8* loadBuffer, juce::uint32 totalSize, bool exactSizeReads, int textRow)
{
    constexpr auto where = "ktcpSendCommandSequenceAndGetReply";
    if (! tcpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ktcpSendCommandSequenceAndGetReply: cannot obtain TCP client! Message sending abort");
        return false;
    }

    juce::uint16 command = 0, sequenceWord = 0;
    calvoriaBuiltWords (dataMessage, command, sequenceWord);

    KCalvoriaCPULoadBeginMessage begin;
    calvoriaInitializeOwnBuffer (begin);
    begin.KloadCommand (beginCommand, sequenceWord, 0);
    begin.KloadLoadType (0);

    return ksendSequence (target, where, sequenceType, begin, endCommand, segmentSize, dataMessage, readBuffer, loadBuffer, totalSize,
                          exactSizeReads, textRow);
}

bool KCalvoriaService::ktcpSendFileLoadCommandSequenceAndGetReply (const KDeviceID* target, const juce::String& filePath,
                                                                   const juce::String& fileHash,
                                                                   KCalvoriaCPUDataLoadMessage& dataMessage,
                                                                   const juce::uint8* buffer, juce::uint32 totalSize)
{
    constexpr auto where = "ktcpSendFileLoadCommandSequenceAndGetReply";
    if (! tcpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->ktcpSendFileLoadCommandSequenceAndGetReply: cannot obtain TCP client! Message sending abort");
        return false;
    }

    juce::uint16 command = 0, sequenceWord = 0;
    calvoriaBuiltWords (dataMessage, command, sequenceWord);

    KCalvoriaCPUFileLoadBeginMessage begin;
    calvoriaInitializeOwnBuffer (begin);
    begin.KloadCommand (kCalvoriaFileLoadBeginCommand, sequenceWord, 0);
    begin.KsetFileLoadBegin (filePath, totalSize, fileHash);

    return ksendSequence (target, where, 1, begin, kCalvoriaFileLoadEndCommand, kCalvoriaFileSegmentSize, dataMessage, nullptr,
                          buffer, totalSize, false, kCalvoriaFileLoadTextRow);
}

bool KCalvoriaService::ksendSequence (const KDeviceID* target, const char* where, int sequenceType, KCalvoriaCPUMessage& beginMessage,
                                      juce::uint16 endCommand, juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& dataMessage,
                                      juce::uint8* readBuffer, const juce::uint8* loadBuffer, juce::uint32 totalSize,
                                      bool exactSizeReads, int textRow)
{
    const juce::String prefix = juce::String ("KCalvoriaService->") + where + ": ";

    juce::uint16 dataCommand = 0, sequenceWord = 0;
    calvoriaBuiltWords (dataMessage, dataCommand, sequenceWord);
    juce::uint16 beginCommand = 0, unusedWord = 0;
    calvoriaBuiltWords (beginMessage, beginCommand, unusedWord);

    KCalvoriaCPUCommandMessage end;
    calvoriaInitializeOwnBuffer (end);
    end.KloadCommand (endCommand, sequenceWord, 0);

    KCalvoriaCPUCommandMessage readRequest;
    if (sequenceType == 0)
    {
        calvoriaInitializeOwnBuffer (readRequest);
        readRequest.KloadCommand (dataCommand, sequenceWord, 0);
    }
    else if (sequenceType != 1)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Invalid Sequence Type:" + juce::String (sequenceType));
        return false;
    }

    if ((sequenceType == 0 ? readBuffer == nullptr : loadBuffer == nullptr) && totalSize > 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Null data buffer. Message sending abort");
        return false;
    }

    // The message's buffer is made for its own segment size, no more.
    if (segmentSize > dataMessage.KgetSegmentSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Segment size " + juce::String (segmentSize) + " larger than the message's "
                                                  + juce::String (dataMessage.KgetSegmentSize()));
        return false;
    }

    dataMessage.KsetupFullMessageSize (totalSize);
    const juce::uint32 segments = segmentSize > 0 ? (juce::uint32) (((juce::uint64) totalSize + segmentSize - 1) / segmentSize) : 0;
    if (segments == 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Number of segment is less than or equal zero");
        return false;
    }

    // Segment numbers are 16-bit on the wire.
    if (segments > kCalvoriaMaxSegments)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Number of segment " + juce::String (segments) + " larger than "
                                                  + juce::String (kCalvoriaMaxSegments));
        return false;
    }

    if (! ktcpSendCommand (target, beginMessage))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Error sending begin message:" + juce::String (beginCommand));
        return false;
    }

    const auto text = KUtility::KgetLocalizedText (textRow);
    const auto deviceID = target != nullptr ? target->KgetDeviceID() : 0;

    for (juce::uint32 i = 0; i < segments; ++i)
    {
        const auto offset = (juce::uint64) i * segmentSize;
        const auto size = (juce::uint16) (i + 1 < segments ? segmentSize : totalSize - offset);

        if (sequenceType == 1)
        {
            if (! dataMessage.KloadDataSegment ((juce::uint16) i, loadBuffer + offset, size)
                || ! ktcpSendCommand (target, dataMessage))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Failed to send load command at segment:" + juce::String (i));
                return false;
            }
        }
        else
        {
            readRequest.KloadPayloadNubmer ((juce::uint16) i);

            // The reply buffer is always this segment's frame: a longer one (a short last
            // segment, or a segment smaller than the message's) would wait out the reply
            // budget for bytes the device never sends, and the connection that wait closes
            // would refuse the end message. Exact-size reads ask for the same.
            juce::ignoreUnused (exactSizeReads);
            dataMessage.KsetupCurrentDataSize (size);
            dataMessage.KresizeToCurrentLength();

            if (! ktcpSendCommandAndGetReply (target, readRequest, dataMessage))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Failed to send read command at segment:" + juce::String (i));
                return false;
            }

            // The reply must carry this segment and exactly its bytes.
            juce::uint16 number = 0, copied = 0;
            if (dataMessage.KgetMessageLengthField() != kCalvoriaSegmentHeaderLength + size
                || ! dataMessage.KreadDataSegment (number, readBuffer + offset, copied) || number != i || copied != size)
            {
                KUtility::KwriteLogText (K_LOG_ERROR, prefix + "return buffer wrong at segment:" + juce::String (i));
                return false;
            }
        }

        const double fraction = segments > 1 ? (double) i / (double) (segments - 1) : 1.0;
        deviceListeners.Kcall ([&] (KCalvoriaDeviceServiceListener& l)
                               { l.KDeviceLocalProgressUpdate (deviceID, i == 0, i == segments - 1, text, fraction); });
    }

    if (! ktcpSendCommand (target, end))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Error sending end message:" + juce::String (endCommand));
        return false;
    }
    return true;
}

//==============================================================================
// DSP values

bool KCalvoriaService::KsendDSPWriteCommand (const KDeviceID* target, const KDSPKelvanParameterID* parameter, juce::uint32 value)
{
    KCalvoriaDSPWriteMessage request;
    calvoriaInitializeOwnBuffer (request);
    KCalvoriaDSPMessage reply;
    calvoriaInitializeOwnBuffer (reply);

    // Without an address the write would reach module 0.
    if (parameter != nullptr && target != nullptr && tcpClient.KisSet() && request.KsetParameterValue (parameter, value)
        && ktcpSendCommandAndGetReply (target, request, reply))
        return true;

    KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDSPWriteCommand: Error sending DSP write command. Send Aborted!");
    return false;
}

bool KCalvoriaService::KsendDSPReadCommand (const KDeviceID* target, KDSPKelvanParameterID* parameter, juce::uint32* value)
{
    KCalvoriaDSPReadMessage request;
    calvoriaInitializeOwnBuffer (request);
    KCalvoriaDSPWriteMessage reply;
    calvoriaInitializeOwnBuffer (reply);

    juce::uint32 received = 0;
    if (parameter != nullptr && target != nullptr && tcpClient.KisSet() && request.KsetParameterID (parameter)
        && ktcpSendCommandAndGetReply (target, request, reply) && reply.KgetParameterValue (parameter, received))
    {
        parameter->KupdateParameterKey();
        if (value != nullptr)
            *value = received;

        const auto deviceID = target->KgetDeviceID();
        dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l)
                            { l.KDSPCalvoriaDataUpdated (deviceID, parameter, (juce::int32) received); });
        return true;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
    return false;
}

namespace
{
    juce::String calvoriaRequestText (const KDeviceID& target, KCalvoriaMessage& request)
    {
        request.KloadDeviceIDs (target.KgetMAC().data());
        request.KsetTransportMarker (KCalvoriaMessage::kTransportTCP);
        request.KupdateMessageLengthAndCRC();

        juce::uint32 count = 0;
        const auto* bytes = request.KgetSendBuffer (count);
        juce::String text;
        for (juce::uint32 i = 0; bytes != nullptr && i < count; ++i)
            text << juce::String::formatted ("%02x ", (unsigned) bytes[i]);
        return text;
    }
}

bool KCalvoriaService::KobtainDSPReadCommandString (const KDeviceID* target, const KDSPKelvanParameterID* parameter, juce::String& text)
{
    text.clear();
    KCalvoriaDSPReadMessage request;
    calvoriaInitializeOwnBuffer (request);
    if (target == nullptr || ! request.KsetParameterID (parameter))
        return false;

    text = calvoriaRequestText (*target, request);
    return true;
}

bool KCalvoriaService::KobtainDSPWriteCommandString (const KDeviceID* target, const KDSPKelvanParameterID* parameter, juce::uint32 value,
                                                     juce::String& text)
{
    text.clear();
    KCalvoriaDSPWriteMessage request;
    calvoriaInitializeOwnBuffer (request);
    if (target == nullptr || ! request.KsetParameterValue (parameter, value))
        return false;

    text = calvoriaRequestText (*target, request);
    return true;
}
