#include "services/KCalvoriaService.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KTCPClient.h"
#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"

namespace
{
    constexpr juce::uint16 kCalvoriaHeartBeatCommand = 0x8000;
    constexpr juce::uint16 kCalvoriaDeviceInfoCommand = 0x800E;
    constexpr juce::uint16 kCalvoriaDeviceInfoRequestCommand = 0x000E;

    // The destination of a frame meant for every device.
    const KMACBytes kCalvoriaAnyDeviceMAC { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };

    void calvoriaInitializeOwnBuffer (KCalvoriaMessage& message)
    {
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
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

    const auto& context = KgetNetworkContext();
    tcpClient = std::make_unique<KTCPClient> (context);
    tcpClient->KstartClient();

    udpClient = std::make_unique<KUDPClient> (0, context);
    udpClient->KstartClient();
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

    // Its status word is written before any send.
    calvoriaInitializeOwnBuffer (heartBeatMessage);
    heartBeatMessage.KloadCommand (kCalvoriaHeartBeatCommand, 0, 0);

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

    KsetStopRequest (false);
    serverMode = false;
    started = true;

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

    systemDevice = device;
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
    {
        valueServer->KremoveMessageFilterListener (this);
        valueServer->KstopServer();
    }

    if (noticeServer != nullptr)
        noticeServer->KstopServer();

    const int waitMs = KgetNetworkContext().settings.serviceServerStopWaitMs;
    calvoriaRetireServer (infoServer, waitMs);
    calvoriaRetireServer (valueServer, waitMs);
    calvoriaRetireServer (noticeServer, waitMs);

    // Frames must not name an identity the console may delete after the stop.
    if (systemDevice != nullptr && KCalvoriaMessage::KgetConsoleDeviceID() == systemDevice)
        KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
    systemDevice = nullptr;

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

    if (udpClient == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: UDP Client not available. Send Aborted!");
        return false;
    }

    if (! kudpSendCommandToAllInterfaces (nullptr, message))
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KsendDeviceInfoRequest: Error writing UDP message to remote");
    return true;
}

bool KCalvoriaService::kudpSendCommandToAllInterfaces (const KDeviceID* target, KCalvoriaMessage& message)
{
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
        if (udpClient != nullptr && udpClient->KsendMessage (address, port, bytes, (int) size))
            return true;

        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService::kudpSendCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    };

    if (target == nullptr && ! sendOnOwnRoute())
        return false;

    const auto& interfaces = KUtility::KgetSystemSettings().localIPAddresses;
    if (interfaces.isEmpty())
        return sendOnOwnRoute();

    for (const auto& interfaceAddress : interfaces)
        if (udpClient == nullptr || ! udpClient->KsendMessageToInterface (address, interfaceAddress, port, bytes, (int) size))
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
