#include "services/KPembraService.h"

#include "discovery/KDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "net/KTCPPembraClient.h"
#include "net/KTCPServer.h"
#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"

#include <cstring>

namespace
{
    // The destination of messages meant for no particular device.
    constexpr const char* kPembraAnyDeviceMAC = "00-00-00-00-00-00";

    void pembraAddTextSegment (KPembraMessage& message, KPembraCommandType command, const char* target, const juce::String& value)
    {
        message.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target), (int) std::strlen (target),
                             reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8());
    }

    juce::String pembraIPText (const KIPv4Bytes& address) { return KUtility::KconvertIPBytesToText (address.data()); }

    juce::String pembraFlagText (bool on) { return on ? "1" : "0"; }
}

//==============================================================================
KPembraResetProcessor::KPembraResetProcessor() : juce::Thread ("Pembra Device Reset Thread") {}

KPembraResetProcessor::~KPembraResetProcessor() { stopThread (10000); }

void KPembraResetProcessor::KarmReset (KListenerList<KPembraControlCommandListener>* listeners, int delayMs)
{
    listenerList = listeners;
    delay = delayMs;
    startThread();
}

void KPembraResetProcessor::run()
{
    if (wait (delay) || threadShouldExit())
        return; // woken only by a stop

    if (auto* listeners = listenerList.exchange (nullptr))
        listeners->Kcall ([] (KPembraControlCommandListener& l) { l.KResetRequested(); });
}

//==============================================================================
KPembraService::KPembraService()
    : KDeviceService ("Pembra Network Service", "KPembraService", &KNetworkSettings::pembraServicePeriodMs)
{
}

KPembraService::~KPembraService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopUDPServer();
    KstopTCPClients();
}

KPembraService& KPembraService::KgetInstance()
{
    static KPembraService service;
    return service;
}

//==============================================================================
void KPembraService::KstartTCPClients()
{
    KstopTCPClients();

    const auto& context = KgetNetworkContext();
    keepAliveMessage.KsetCommand (KPembraMessage::kCommandKeepAlive);
    const auto* keepAlive = keepAliveMessage.KgetMessageBuffer();
    const int keepAliveLength = keepAliveMessage.KgetMessageLength();

    commandClient = std::make_unique<KTCPPembraClient> (context);
    commandClient->KaddListener (this);
    commandClient->KstartClient (false, keepAlive, keepAliveLength);

    updateClient = std::make_unique<KTCPPembraClient> (context);
    updateClient->KaddListener (this);
    updateClient->KstartClient (true, keepAlive, keepAliveLength);

    // Made, started and stopped with the others; nothing sends through it.
    thirdClient = std::make_unique<KTCPPembraClient> (context);
    thirdClient->KsetIdleLimit (-1);
    thirdClient->KstartClient (false, keepAlive, keepAliveLength);

    udpClient = std::make_unique<KUDPClient> (0, context);
    udpClient->KstartClient();
}

bool KPembraService::KstopTCPClients()
{
    for (auto* client : { &commandClient, &updateClient, &thirdClient })
    {
        if (*client == nullptr)
            continue;

        (*client)->KinactivateAllConnections();
        (*client)->KstopClient();
        (*client)->KremoveListener (this);
        client->reset();
    }

    kretireClient (udpClient);
    return true;
}

bool KPembraService::KstartUDPServer (const KDeviceID* device, juce::Array<int>& failedPorts)
{
    KstopUDPServer();
    failedPorts.clearQuick();

    const juce::ScopedLock sl (heartBeatLock);
    ownMACText = {};

    systemDevice = device;
    if (systemDevice != nullptr)
        ownMACText = KUtility::KconvertMACBytesToText (systemDevice->KgetMAC().data());

    lastStatus = -1;
    kupdateSystemHeartBeatAndKeepAliveMessage();

    deviceInfoRequestMessage.KsetCommand (KPembraMessage::kCommandDevInfo);
    pembraAddTextSegment (deviceInfoRequestMessage, KPembraMessage::kCommandDevInfo, "/Int/SrcMac", ownMACText);
    pembraAddTextSegment (deviceInfoRequestMessage, KPembraMessage::kCommandDevInfo, "/Int/DestMac", kPembraAnyDeviceMAC);
    KupdateSystemDeviceInfoMessage();

    const bool wasEnabled = heartBeatEnabled;
    serverMode = false;
    heartBeatPermitted = false;
    deviceInfoRequestsEnabled = true;
    deviceFilterOn = false;

    bool ok = false;
    auto server = std::make_unique<KUDPPembraServer> (0, ok, KgetNetworkContext());
    if (ok)
    {
        server->KaddServerListener (this);
        server->startThread();
        udpServer = std::move (server);
    }
    else
    {
        failedPorts.add (KgetNetworkContext().settings.textProtocolDiscoveryPort);
    }

    heartBeatEnabled = serverMode && heartBeatPermitted;
    if (wasEnabled && ! heartBeatEnabled)
        ksendHeartBeatNow();

    return ok;
}

bool KPembraService::KstopUDPServer()
{
    {
        const juce::ScopedLock sl (heartBeatLock);
        if (heartBeatEnabled.exchange (false))
            ksendHeartBeatNow();
    }

    const int waitMs = KgetNetworkContext().settings.serviceServerStopWaitMs;

    if (serverMode)
        for (auto& server : tcpServers)
            if (server != nullptr)
                server->KstopServer();

    if (udpServer != nullptr)
        udpServer->KstopServer();

    for (auto& server : tcpServers)
    {
        if (server != nullptr)
            server->stopThread (waitMs);
        server.reset();
    }

    if (udpServer != nullptr)
    {
        udpServer->stopThread (waitMs);
        udpServer.reset();
    }

    // The record belongs to the settings, which may delete it after the stop.
    {
        const juce::ScopedLock sl (heartBeatLock);
        systemDevice = nullptr;
    }
    KsetStopRequest (true);
    return true;
}

void KPembraService::KsetServerMode (bool mode, bool permitted)
{
    const juce::ScopedLock sl (heartBeatLock);
    serverMode = mode;
    heartBeatPermitted = permitted;

    const bool wasEnabled = heartBeatEnabled.exchange (serverMode && heartBeatPermitted);
    if (wasEnabled && ! heartBeatEnabled)
        ksendHeartBeatNow();
}

void KPembraService::KrequestDelayedReset()
{
    if (resetPending.exchange (true))
        return;

    resetProcessor.KarmReset (&controlListeners, KgetNetworkContext().settings.resetDelayMs);
}

void KPembraService::KclearDelayedReset()
{
    resetProcessor.stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    resetPending = false;
}

//==============================================================================
void KPembraService::kperformPeriodicWork()
{
    // Under the lock, so that a heartbeat of the loop never meets the last one of a stop,
    // nor a record that the stop lets go.
    const juce::ScopedLock sl (heartBeatLock);
    if (heartBeatEnabled && systemDevice != nullptr)
        ksendHeartBeatNow();
}

bool KPembraService::KsendSystemHeartBeat()
{
    const juce::ScopedLock sl (heartBeatLock);
    return ksendHeartBeatNow();
}

bool KPembraService::ksendHeartBeatNow()
{
    if (udpClient == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendSystemHeartBeat: UDP Client not available. Send Aborted!");
        return false;
    }

    kupdateSystemHeartBeatAndKeepAliveMessage();
    if (! kudpSendBroadcastCommand (heartBeatMessage))
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendSystemHeartBeat: Error writing UDP message to remote");
    return true;
}

void KPembraService::kupdateSystemHeartBeatAndKeepAliveMessage()
{
    if (systemDevice == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kupdateSystemHeartBeatAndKeepAliveMessage: cannot create system heartbeat message");
        return;
    }

    const auto status = (juce::int64) systemDevice->KgetStatus();
    if (status == lastStatus)
        return;

    const auto& settings = KgetNetworkContext().settings;
    const auto statusText = juce::String (status);
    constexpr auto heartBeat = KPembraMessage::kCommandHeartBeat;

    heartBeatMessage.KsetCommand (heartBeat);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Int/SrcMac", ownMACText);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Int/DestMac", kPembraAnyDeviceMAC);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/CtrlPort", juce::String (settings.textProtocolControlPort));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Status", statusText);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Ip", pembraIPText (systemDevice->KgetIPAddress()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Dev/Model", systemDevice->KgetModelName());
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Gateway", pembraIPText (systemDevice->KgetGateway()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Subnet", pembraIPText (systemDevice->KgetSubnetMask()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Dhcp", pembraFlagText (systemDevice->KgetDHCP() != 0));

    constexpr auto keepAlive = KPembraMessage::kCommandKeepAlive;
    keepAliveReplyMessage.KsetCommand (keepAlive);
    pembraAddTextSegment (keepAliveReplyMessage, keepAlive, "/Sys/UpdatePort", juce::String (settings.textProtocolUpdatePort));
    pembraAddTextSegment (keepAliveReplyMessage, keepAlive, "/Sys/Status", statusText);

    lastStatus = status;
}

void KPembraService::KupdateSystemDeviceInfoMessage()
{
    if (systemDevice == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KupdateSystemDeviceInfoMessage: cannot create system device info message");
        return;
    }

    const auto& settings = KgetNetworkContext().settings;
    constexpr auto ok = KPembraMessage::kCommandOk;
    auto& m = deviceInfoReplyMessage;

    m.KsetCommand (ok);
    pembraAddTextSegment (m, ok, "/Int/SrcMac", ownMACText);
    pembraAddTextSegment (m, ok, "/Int/DestMac", kPembraAnyDeviceMAC);
    pembraAddTextSegment (m, ok, "/Sys/Ip", pembraIPText (systemDevice->KgetIPAddress()));
    pembraAddTextSegment (m, ok, "/Sys/Gateway", pembraIPText (systemDevice->KgetGateway()));
    pembraAddTextSegment (m, ok, "/Sys/Subnet", pembraIPText (systemDevice->KgetSubnetMask()));
    pembraAddTextSegment (m, ok, "/Sys/Dhcp", pembraFlagText (systemDevice->KgetDHCP() != 0));
    pembraAddTextSegment (m, ok, "/Sys/Mac", ownMACText);
    pembraAddTextSegment (m, ok, "/Dev/Model", systemDevice->KgetModelName());
    pembraAddTextSegment (m, ok, "/Dev/Name", systemDevice->KgetDeviceName());
    pembraAddTextSegment (m, ok, "/Sys/CtrlPort", juce::String (settings.textProtocolControlPort));
    pembraAddTextSegment (m, ok, "/Sys/UpdatePort", juce::String (settings.textProtocolUpdatePort));
    pembraAddTextSegment (m, ok, "/Sys/Version", systemDevice->KgetVersion());

    // Any peer may ask for this reply: the console's password never goes out with it.
    pembraAddTextSegment (m, ok, "/Dev/Password", {});
}

bool KPembraService::kudpSendBroadcastCommand (const KPembraMessage& message)
{
    const auto& settings = KgetNetworkContext().settings;
    const auto address = systemDevice != nullptr ? systemDevice->KgetBroadcastText() : juce::String();
    const int port = settings.textProtocolDiscoveryPort;

    if (message.KgetMessageLength() <= 0 || udpClient == nullptr
        || ! udpClient->KsendMessage (address, port, message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommand: Error writing UDP message to remote");
        return false;
    }

    if (address != settings.broadcastAddress
        && ! udpClient->KsendMessage (settings.broadcastAddress, port, message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommand: Error writing UDP message to "
                                                  + settings.broadcastAddress);
        return false;
    }

    return true;
}

//==============================================================================
void KPembraService::KpembraMessageHandler (juce::uint64, const juce::String&, int, juce::MemoryBlock&, int)
{
    // Keep-alive replies and updates are read once the update connections are opened.
}

void KPembraService::KfilterMessage (int, const juce::uint8*, int, bool*)
{
}

//==============================================================================
KPembraService::KCommandConnection KPembraService::KsetCommandConnection (KCommandConnection connection)
{
    const juce::ScopedLock sl (connectionLock);
    std::swap (commandConnection, connection);
    return connection;
}

bool KPembraService::KsendTCPCommand (KDeviceID* device, const juce::String& target, const juce::String& value)
{
    KPembraNumericMessage message;
    const bool built = message.KsetCommand (KPembraMessage::kCommandSet)
                    && message.KaddSegment (KPembraMessage::kCommandSet,
                                            reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(),
                                            reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8()) != 0;

    if (! built || ! ktcpSendControlCommandAndGetReply (device, message))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendTCPCommand: Error sending message");
        return false;
    }
    return true;
}

bool KPembraService::ktcpSendControlCommandAndGetReply (KDeviceID* device, const KPembraMessage& message)
{
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!");
        return false;
    }

    KCommandConnection connection;
    {
        const juce::ScopedLock sl (connectionLock);
        connection = commandConnection;
    }

    // Called outside the lock: the round trip may take seconds.
    const juce::MemoryBlock frame (message.KgetMessageBuffer(), (size_t) message.KgetMessageLength());
    juce::MemoryBlock reply;
    if (connection == nullptr || ! connection (*device, frame, reply)
        || KPembraMessage::KextractCommandType (static_cast<const juce::uint8*> (reply.getData()), (int) reply.getSize())
               != KPembraMessage::kCommandOk)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote. "
                                          "Checking whether need to retry...");
        return false;
    }
    return true;
}
