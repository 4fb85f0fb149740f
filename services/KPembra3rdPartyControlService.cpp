/*
 * Keeps a table of the control server's connections by ID and passes their messages to the command
 * listeners. KstartControlServer registers the service with the server, whose threads then call
 * the three handlers: one enters a connection, one carries a command out and a reply back, one
 * takes the connection out again. Stopping ends the server first and clears the table after it.
 */
#include "services/KPembra3rdPartyControlService.h"

#include "foundation/KLogger.h"
#include "net/KTCPProcessor.h"
#include "net/KTCPServer.h"

KPembra3rdPartyControlService::KPembra3rdPartyControlService()
    : KDeviceService ("Pembra 3rd Party Control Service", "KPembra3rdPartyControlService",
                      &KNetworkSettings::thirdPartyControlServicePeriodMs)
{
}

KPembra3rdPartyControlService::~KPembra3rdPartyControlService()
{
    // The server goes before the members its handlers use. When no server runs this call returns
    // at once, so the thread is stopped separately on the next line.
    KstopControlServer();
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
}

KPembra3rdPartyControlService& KPembra3rdPartyControlService::KgetInstance()
{
    static KPembra3rdPartyControlService service;
    return service;
}

void KPembra3rdPartyControlService::KtcpConnectionCreatedHandler (KTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    // Held from the duplicate check to the announcement, so no listener is told of a closing
    // before the opening of the same ID. The lock is re-entrant: a listener may ask for the
    // connection count from inside its call.
    const juce::ScopedLock guard (lock);

    for (const auto& entry : connections)
    {
        if (entry.second == processor)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembra3rdPartyControlService::KtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
            return;
        }
    }

    const auto id = connectionIDs.KgetNextID (processor);
    if (id == 0 || connections.count (id) != 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembra3rdPartyControlService::KtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
        return;
    }

    processor->KsetConnectionID ((int) id);
    connections[id] = processor;
    commandListeners.Kcall ([id] (KPembra3rdPartyControlCommandListener& listener) { listener.KConnectionOpened ((int) id); });
}

void KPembra3rdPartyControlService::KtcpConnectionRemovedHandler (KTCPProcessor* processor, int)
{
    if (processor == nullptr)
        return;

    const juce::ScopedLock guard (lock);

    // The ID finds the entry and the pointer confirms it, so a processor that was refused at
    // creation cannot take out the entry of another one.
    const auto id = (juce::uint32) processor->KgetConnectionID();
    const auto found = connections.find (id);
    if (found == connections.end() || found->second != processor)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
        return;
    }

    connectionIDs.KremoveID (id, processor);

    commandListeners.Kcall ([id] (KPembra3rdPartyControlCommandListener& listener) { listener.KConnectionClosed ((int) id); });
    connections.erase (found);
}

void KPembra3rdPartyControlService::KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                                        juce::MemoryBlock& reply, int& replySize, juce::uint8&)
{
    // The stated size is held to what the block contains: 300 for a block of 200 bytes becomes
    // 200, and a negative size becomes 0.
    const int messageSize = juce::jlimit (0, (int) data.getSize(), size);
    juce::uint8 buffer[kReplyCapacity] = {};
    int replyLength = 0;

    commandListeners.Kcall ([&] (KPembra3rdPartyControlCommandListener& listener)
    {
        listener.KCommandReceived (connectionID, static_cast<const juce::uint8*> (data.getData()), messageSize,
                                   buffer, kReplyCapacity, replyLength);
    });

    if (replyLength > kReplyCapacity)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembra3rdPartyControlService::KtcpMessageHandler: reply message larger than provided buffer");
        return;
    }

    // A negative length is no reply.
    replyLength = juce::jmax (0, replyLength);

    // The block only grows. A reply of 10 bytes in a block of 64 leaves it at 64, and replySize
    // alone tells how much of it counts.
    if (reply.getSize() < (size_t) replyLength)
        reply.setSize ((size_t) replyLength);

    if (replyLength > 0)
        reply.copyFrom (buffer, 0, (size_t) replyLength);

    replySize = replyLength;
}

int KPembra3rdPartyControlService::KgetConnectionCount() const
{
    const juce::ScopedLock guard (lock);
    return (int) connections.size();
}

void KPembra3rdPartyControlService::KclearConnections()
{
    const juce::ScopedLock guard (lock);

    // The IDs come from the table's keys and not from the processors, which may already be deleted
    // here.
    for (const auto& entry : connections)
        connectionIDs.KremoveID (entry.first, entry.second);

    connections.clear();
}

bool KPembra3rdPartyControlService::KstartControlServer (int port)
{
    KstopControlServer();

    bool listening = false;
    auto server = std::make_unique<KTCPServer> (port, KTCPServer::kTextProtocol3rdPartyControl, listening, KgetNetworkContext());
    if (! listening)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembra3rdPartyControlService::KstartControlServer: cannot listen on port " + juce::String (port));
        return false;
    }

    // Registered before the thread starts, so that the first connection is not missed.
    server->KaddServerListener (this);
    server->startThread();
    controlServer = std::move (server);
    KstartServiceThread();
    return true;
}

void KPembra3rdPartyControlService::KstopControlServer()
{
    if (controlServer == nullptr)
        return;

    // The server deletes its connections without removal notices: the table forgets them.
    controlServer->KstopServer();
    controlServer->stopThread (KgetNetworkContext().settings.serviceServerStopWaitMs);
    controlServer.reset();
    KclearConnections();
    KstopServiceThread();
}
