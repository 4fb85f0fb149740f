#include "services/KGenericDSPService.h"

#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "net/KTCPGenericClient.h"
#include "net/KGenericProtocolFraming.h"
#include "net/KUDPClient.h"
#include "net/KUDPGenericServer.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericPeriodicMessageList.h"

#include <algorithm>

namespace
{
    // The kinds of message list a registration builds.
    constexpr int kGenericReceivedList = 0;
    constexpr int kGenericStartList = 1;
    constexpr int kGenericPeriodicList = 2;

    // Rows of the user message table.
    constexpr int kGenericAnotherProtocolRow = 236;
    constexpr int kGenericCannotConnectRow = 237;
    constexpr int kGenericConnectionHeldRow = 238;
    constexpr int kGenericCannotStartServerRow = 239;
}

KGenericDSPService::KGenericDSPService()
    : KDeviceService ("Generic Control Network Service", "KGenericDSPService", &KNetworkSettings::genericServicePeriodMs)
{
}

KGenericDSPService::~KGenericDSPService()
{
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopClients();
    KstopAllGenericProtocolProcessing();
    kremoveRetiredProcessing();
}

KGenericDSPService& KGenericDSPService::KgetInstance()
{
    static KGenericDSPService service;
    return service;
}

juce::String KGenericDSPService::kmakeKey (const juce::String& ipAddress, int port)
{
    // The full text, not a hash of it: two devices must never share a key.
    return ipAddress + ":" + juce::String (port);
}

KGenericPeriodicMessageList* KGenericDSPService::kbuildList (const kProtocolEntry& entry, const juce::String& ipAddress, int port,
                                                             int localPort, int kind, int transport)
{
    const auto* description = entry.description;
    auto list = std::make_unique<KGenericPeriodicMessageList> (description, ipAddress, port, localPort);

    auto parameterID = std::make_unique<KDSPGenericParameterID>();
    description->KfillParameterID (parameterID.get());
    if (entry.deviceData != nullptr)
        static_cast<KDeviceGenericParameterID&> (*parameterID).KcopyFrom (entry.deviceData.get());

    if (kind == kGenericReceivedList)
    {
        for (const auto* messageDescription : description->KgetProcessList())
        {
            auto message = std::make_unique<KGenericMessage>();
            message->KinitializeMessage (messageDescription);
            list->KaddPeriodicMessage (message, -1, -1, -1);
        }
    }
    else
    {
        const auto& outMessages = kind == kGenericStartList ? description->KgetTCPStartMessages()
                                  : transport == KGenericProtocolDescription::kTransportTCP ? description->KgetTCPPeriodicMessages()
                                                                                           : description->KgetUDPPeriodicMessages();
        juce::uint32 sequence = 0;
        for (const auto& outMessage : outMessages)
        {
            if (outMessage == nullptr || outMessage->KgetMessage() == nullptr)
                continue;

            auto message = std::make_unique<KGenericMessage>();
            message->KinitializeMessage (outMessage->KgetMessage());
            juce::uint32 length = 0;
            if (! message->KloadMessageParamID (parameterID.get(), nullptr, {}, {}, sequence)
                || message->KgenerateMessageBuffer (length) == 0)
                continue; // the engine logged why

            // Start-up messages go out once, at connection, in order: no period.
            const int period = kind == kGenericStartList ? -1 : outMessage->KgetPeriodicTime();
            const int offset = kind == kGenericStartList ? -1 : outMessage->KgetStartOffset();
            list->KaddPeriodicMessage (message, period, offset, outMessage->KgetSendGap());
        }
    }

    list->KsetParameterID (std::move (parameterID));
    auto* result = list.get();
    allLists.push_back (std::move (list));
    return result;
}

KGenericDSPService::kProtocolEntry& KGenericDSPService::kaddProtocol (kProtocolTable& table, const juce::String& key,
                                                                      const juce::String& ipAddress, int port, int transport,
                                                                      int localPort, const KGenericProtocolDescription* description,
                                                                      const KDeviceGenericParameterID* deviceData)
{
    auto& entry = table[key];
    entry.description = description;
    if (deviceData != nullptr)
    {
        entry.deviceData = std::make_unique<KDeviceGenericParameterID>();
        entry.deviceData->KcopyFrom (deviceData);
    }

    if (entry.receivedList == nullptr)
        entry.receivedList = kbuildList (entry, ipAddress, port, localPort, kGenericReceivedList, transport);
    if (entry.startList == nullptr && transport == KGenericProtocolDescription::kTransportTCP)
        entry.startList = kbuildList (entry, ipAddress, port, localPort, kGenericStartList, transport);
    if (entry.periodicList == nullptr)
        entry.periodicList = kbuildList (entry, ipAddress, port, localPort, kGenericPeriodicList, transport);
    return entry;
}

bool KGenericDSPService::KregisterGenericProtocolProcessing (const juce::String& ipAddress, const KGenericProtocolDescription* description,
                                                             const KDeviceGenericParameterID* deviceData, juce::String& message)
{
    if (description == nullptr)
        return false;

    // Registrations are serialised by the send lock, so the start-up message of one goes out
    // before the next looks at the tables; the table lock is never held while sending.
    const juce::ScopedLock sendGuard (sendLock);

    // The server that replies come back to; a device that has one already keeps it.
    int serverPort = 0;
    if (description->KisUDPServerNeeded())
    {
        const auto key = kmakeKey (ipAddress, description->KgetUDPServerPort());
        serverPort = KgetUDPServerPort (ipAddress, description->KgetUDPServerPort());
        juce::var bound;
        if (serverPort == 0 && ! kstartUDPServer (ipAddress, description, bound))
        {
            message = KUtility::KgetLocalizedMessageText (kGenericCannotStartServerRow) + key;
            return false;
        }
        if (serverPort == 0)
            serverPort = (int) bound;
    }

    if (description->KgetTransport() == KGenericProtocolDescription::kTransportTCP)
    {
        const int port = description->KgetRemotePort();
        const auto key = kmakeKey (ipAddress, port);
        std::vector<juce::MemoryBlock> startMessages;
        std::vector<int> startGaps;
        {
            const juce::ScopedLock tableGuard (tableLock);
            const auto existing = tcpProtocols.find (key);
            if (existing != tcpProtocols.end())
            {
                if (existing->second.description == description)
                    return true;

                KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService::KregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:" + key);
                message = KUtility::KgetLocalizedMessageText (kGenericAnotherProtocolRow) + ipAddress;
                return false;
            }

            auto& entry = kaddProtocol (tcpProtocols, key, ipAddress, port, KGenericProtocolDescription::kTransportTCP, 0, description, deviceData);
            const auto* startList = entry.startList;
            for (int i = 0; i < startList->KgetNumMessages(); ++i)
            {
                startMessages.emplace_back (startList->KgetMessageBuffers()[(size_t) i], startList->KgetMessageLengths()[(size_t) i]);
                startGaps.push_back (startList->KgetSendGap (i));
            }
            processing = true;
        }

        if (tcpClient != nullptr && ! startMessages.empty()
            && ! tcpClient->KsendStartupMessage (ipAddress, port, description, ! description->KisTCPKeep(), startMessages, startGaps))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService->KregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping");
            message = KUtility::KgetLocalizedMessageText (kGenericCannotConnectRow) + key
                      + KUtility::KgetLocalizedMessageText (kGenericConnectionHeldRow);
            tcpClient->KreleaseConnection (ipAddress, port, description);
            return false;
        }
        return true;
    }

    if (description->KgetTransport() == KGenericProtocolDescription::kTransportUDP)
    {
        const int port = description->KgetRemotePort();
        // Without ports of its own a protocol that needs a server sends from it, so that the
        // replies come back there.
        int localPort = description->KgetLocalUDPPort();
        if (localPort == 0 && description->KisUDPServerNeeded() && description->KgetUDPServerPort() == 0)
            localPort = serverPort;

        const juce::ScopedLock tableGuard (tableLock);
        kaddProtocol (udpProtocols, kmakeKey (ipAddress, port), ipAddress, port, KGenericProtocolDescription::kTransportUDP,
                      localPort, description, deviceData);
        processing = true;
    }
    return true;
}

bool KGenericDSPService::KstopAllGenericProtocolProcessing()
{
    processing = false;

    if (tcpClient != nullptr)
        tcpClient->KinactivateAllConnections();

    kstopUDPServers();

    const juce::ScopedLock tableGuard (tableLock);
    for (auto* table : { &tcpProtocols, &udpProtocols })
        table->clear();
    for (auto& list : allLists)
        list->KmarkForRemoval();
    kremoveRetiredProcessing();
    return true;
}

bool KGenericDSPService::kstartUDPServer (const juce::String& ipAddress, const KGenericProtocolDescription* description, juce::var& boundPort)
{
    if (description == nullptr)
        return false;

    const int port = description->KgetUDPServerPort();
    const auto key = kmakeKey (ipAddress, port);
    {
        const juce::ScopedLock tableGuard (tableLock);
        if (udpServers.count (key) > 0 || udpBoundPorts.count (key) > 0)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService::kstartUDPServer: *** UDP port already used" + juce::String (port));
            return false;
        }
    }

    bool ok = false;
    auto server = std::make_unique<KUDPGenericServer> (ipAddress, port, KframingOf (*description), ok, KgetNetworkContext());
    if (! ok)
        return false;

    const int bound = server->KgetBoundPort();
    boundPort = bound;
    server->KaddGenericProtocolListener (this);
    server->startThread();

    const juce::ScopedLock tableGuard (tableLock);
    udpServersByPort.emplace (bound, server.get()); // a port that has a server keeps it
    udpBoundPorts[key] = bound;
    udpServers[key] = std::move (server);
    return true;
}

int KGenericDSPService::KgetUDPServerPort (const juce::String& ipAddress, int port) const
{
    const juce::ScopedLock tableGuard (tableLock);
    const auto found = udpBoundPorts.find (kmakeKey (ipAddress, port));
    return found == udpBoundPorts.end() ? 0 : found->second;
}

void KGenericDSPService::kstopUDPServers()
{
    // Stopped outside the table lock: their threads may be waiting for it.
    std::map<juce::String, std::unique_ptr<KUDPGenericServer>> servers;
    {
        const juce::ScopedLock sendGuard (sendLock);
        const juce::ScopedLock tableGuard (tableLock);
        servers.swap (udpServers);
        udpBoundPorts.clear();
        udpServersByPort.clear();
    }

    for (auto& [key, server] : servers)
    {
        server->KstopServer();
        server->stopThread (KgetNetworkContext().settings.serviceServerStopWaitMs);
    }
}

void KGenericDSPService::KstartClients()
{
    KstopClients();

    const auto& context = KgetNetworkContext();
    tcpClient = std::make_unique<KTCPGenericClient> (context);
    tcpClient->KsetIdleLimit (context.settings.genericClientIdleLimitMs);
    tcpClient->KaddListener (this);
    tcpClient->KstartClient();

    udpClient = std::make_unique<KUDPClient> (0, context);
    udpClient->KstartClient();
}

bool KGenericDSPService::KstopClients()
{
    if (tcpClient != nullptr)
    {
        tcpClient->KstopClient();
        tcpClient->KremoveListener (this);
        tcpClient.reset();
    }

    kretireClient (udpClient);

    return true;
}

void KGenericDSPService::KprocessGenericMessage (int, const juce::String&, int, const juce::uint8*, int)
{
}

void KGenericDSPService::kperformPeriodicWork()
{
    if (processing)
    {
        ksendPeriodicMessages (KGenericProtocolDescription::kTransportTCP);
        ksendPeriodicMessages (KGenericProtocolDescription::kTransportUDP);
    }

    cleanupCounterMs += KgetNetworkContext().settings.genericServicePeriodMs;
    if (cleanupCounterMs > KgetNetworkContext().settings.genericCleanupPeriodMs)
    {
        cleanupCounterMs = 0;
        kremoveRetiredProcessing();
    }
}

void KGenericDSPService::ksendPeriodicMessages (int transport)
{
    const bool isTCP = transport == KGenericProtocolDescription::kTransportTCP;
    if ((isTCP && tcpClient == nullptr) || (! isTCP && udpClient == nullptr))
        return;

    // The lists are taken under the table lock and sent from without it; the in-use flag
    // keeps them from being deleted meanwhile.
    std::vector<KGenericPeriodicMessageList*> lists;
    {
        const juce::ScopedLock tableGuard (tableLock);
        for (auto& [key, entry] : isTCP ? tcpProtocols : udpProtocols)
        {
            if (entry.periodicList != nullptr && entry.periodicList->KgetNumMessages() > 0 && entry.periodicList->KsetInUse (true))
                lists.push_back (entry.periodicList);
        }
    }

    for (auto* list : lists)
    {
        const int count = list->KgetNumMessages();
        for (int i = 0; i < count && ! threadShouldExit(); ++i)
        {
            if (list->KisMessageDue (i))
            {
                const auto* bytes = list->KgetMessageBuffers()[(size_t) i];
                const int size = (int) list->KgetMessageLengths()[(size_t) i];
                if (isTCP)
                {
                    tcpClient->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), list->KgetProtocolDescription(),
                                             false, bytes, size);
                }
                else
                {
                    const juce::ScopedLock sendGuard (sendLock);
                    KUDPGenericServer* server = nullptr;
                    if (list->KgetLocalPort() > 0)
                    {
                        const juce::ScopedLock tableGuard (tableLock);
                        const auto found = udpServersByPort.find (list->KgetLocalPort());
                        server = found == udpServersByPort.end() ? nullptr : found->second;
                    }

                    if (server != nullptr)
                        server->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), bytes, size);
                    else
                        udpClient->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), juce::jmax (0, list->KgetLocalPort()),
                                                 bytes, size);
                }
            }

            const int gap = list->KgetSendGap (i);
            if (gap > 0 && i < count - 1)
                juce::Thread::sleep (gap);
        }
        list->KsetInUse (false);
    }
}

void KGenericDSPService::kremoveRetiredProcessing()
{
    const juce::ScopedLock tableGuard (tableLock);
    allLists.erase (std::remove_if (allLists.begin(), allLists.end(),
                                    [] (const std::unique_ptr<KGenericPeriodicMessageList>& list) { return list->KisRemovable(); }),
                    allLists.end());
}

int KGenericDSPService::KgetMessageListCount() const
{
    const juce::ScopedLock tableGuard (tableLock);
    return (int) allLists.size();
}

std::vector<KGenericDSPService::KRegisteredProtocol> KGenericDSPService::KgetRegisteredProtocols() const
{
    std::vector<KRegisteredProtocol> rows;
    const juce::ScopedLock tableGuard (tableLock);
    for (const auto* table : { &tcpProtocols, &udpProtocols })
    {
        for (const auto& [key, entry] : *table)
        {
            KRegisteredProtocol row;
            row.key = key;
            row.transport = table == &tcpProtocols ? KGenericProtocolDescription::kTransportTCP : KGenericProtocolDescription::kTransportUDP;
            row.description = entry.description;
            if (entry.deviceData != nullptr)
            {
                juce::MemoryOutputStream text;
                row.hasDeviceData = entry.deviceData->KwriteDevAttrXML (text);
                row.deviceDataXml = text.toString();
            }
            rows.push_back (std::move (row));
        }
    }
    return rows;
}
