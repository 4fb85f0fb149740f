/*
 * Finds serial adapters by periodic broadcast, sends them configuration requests and passes their
 * announcements to listeners. The service thread counts down to each discovery, while
 * configuration requests run on the caller's thread; both go through one send function. Answers
 * come back through the server's listener callback, which builds a fresh record for the listeners.
 * The send lock guards the client and server pointers, and a send holds it until the transport is
 * done. Sending needs a client even while the server's socket carries the datagram.
 */
#include "services/KVarlinkService.h"

#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KVarlinkConfigPacket.h"

#include <cstring>

KVarlinkService::KVarlinkService()
    : KDeviceService ("Varlink Network Service", "KVarlinkService", &KNetworkSettings::varlinkServicePeriodMs)
{
}

KVarlinkService::~KVarlinkService()
{
    // The thread goes first because its loop sends through the client and server released below.
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopUDPServer();
    KstopUDPClient();
}

KVarlinkService& KVarlinkService::KgetInstance()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race for it.
    static KVarlinkService service;
    return service;
}

void KVarlinkService::KstartUDPClient()
{
    // The old client is retired before a new one is made for the same port. Until the new one is
    // stored below, sends report that there is no client.
    KstopUDPClient();

    const auto& context = KgetNetworkContext();
    auto client = std::make_unique<KUDPClient> (context.settings.adapterPort, context);
    client->KstartClient();

    const juce::ScopedLock guard (sendLock);
    udpClient = std::move (client);
}

void KVarlinkService::KstopUDPClient()
{
    // Only the pointer move needs the lock; the stop and the deletion happen after it is released,
    // so they don't hold up other threads.
    std::unique_ptr<KUDPClient> retired;
    {
        const juce::ScopedLock guard (sendLock);
        retired = std::move (udpClient);
    }

    // Sends hold the send lock across their use of the client: none uses it any more.
    if (retired != nullptr)
        retired->KstopClient();
}

bool KVarlinkService::KstartUDPServer (const KDeviceID* device)
{
    KstopUDPServer();

    const auto& context = KgetNetworkContext();
    KsetStopRequest (false);
    // A full countdown passes the first test in run, so discovery does not wait a whole period
    // after a start.
    discoveryCountdown = context.settings.adapterDiscoveryPeriodMs;

    bool ok = false;
    auto server = std::make_unique<KUDPVarlinkServer> (0, ok, context);
    // On failure the earlier server is already gone and no new one is stored, so sends use the
    // client.
    if (! ok)
        return false;

    // The listener is added before the thread starts, so no early announcement is missed. The
    // handler doesn't use the server pointer, so it may run before that pointer is stored below.
    server->KaddServerListener (this);
    server->startThread();

    const juce::ScopedLock guard (sendLock);
    udpServer = std::move (server);
    systemDevice = device;
    return true;
}

void KVarlinkService::KstopUDPServer()
{
    // Taken out under the lock but stopped outside it: waiting for the server's thread with the
    // lock held would block sends from other threads for up to the whole stop wait.
    std::unique_ptr<KUDPServer> retired;
    {
        const juce::ScopedLock guard (sendLock);
        retired = std::move (udpServer);
        systemDevice = nullptr;
    }

    if (retired == nullptr)
        return;

    retired->KstopServer();
    retired->stopThread (KgetNetworkContext().settings.serviceServerStopWaitMs);
}

KVarlinkService::SendResult KVarlinkService::ksendToAdapters (const juce::uint8* data, int size)
{
    const auto& settings = KgetNetworkContext().settings;
    const juce::ScopedLock guard (sendLock);

    if (udpClient == nullptr)
        return SendResult::noClient;

    // The server's socket holds the adapter port alone: a client connection bound there too
    // would take the adapters' unicast answers and never read them.
    const bool sent = udpServer != nullptr
                          ? udpServer->KsendMessage (settings.broadcastAddress, settings.adapterPort, data, size)
                          : udpClient->KsendMessage (settings.broadcastAddress, settings.adapterPort, data, size);

    return sent ? SendResult::sent : SendResult::failed;
}

void KVarlinkService::ksendDiscoveryMessage()
{
    // Failures are only logged; the periodic discovery in run tries again later.
    switch (ksendToAdapters (KVarlinkConfigPacket::KgetDiscoveryPacket(), KVarlinkConfigPacket::kDiscoverySize))
    {
        case SendResult::noClient:
            KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->ksendDiscoveryMessage: UDP Client not available. Send Aborted!");
            break;
        case SendResult::failed:
            KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->ksendDiscoveryMessage: Error writing UDP message to remote");
            break;
        case SendResult::sent:
            break;
    }
}

bool KVarlinkService::KsendVarlinkConfig (const KVarlinkDeviceID* record)
{
    // An early check only. The lock is released again before the send, so the client can still
    // vanish and the send result is tested for that too.
    if (record == nullptr || ! KhasUDPClient())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->KsendVarlinkConfig: Error sending UDP message to remote");
        return false;
    }

    juce::uint8 request[KVarlinkConfigPacket::kRequestSize] = {};
    KVarlinkConfigPacket packet;
    int offset = 0;
    packet.KbindRequestLayout (offset, request);

    // The refusal has already been logged by the packet, and nothing is sent.
    if (! packet.KloadRequestFromDeviceID (record))
        return false;

    // The size is passed as the constant because offset is now 21, not the length of the request.
    const auto result = ksendToAdapters (request, KVarlinkConfigPacket::kRequestSize);
    if (result == SendResult::noClient)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->KsendVarlinkConfig: Error sending UDP message to remote");
        return false;
    }

    if (result == SendResult::failed)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->KsendVarlinkConfig: Error writing UDP message to remote");
        return false;
    }

    // Blocks the caller, but not other senders, as the send lock is free by now. The request has
    // gone out, so a failed discovery afterwards does not change the true result.
    juce::Thread::sleep (KgetNetworkContext().settings.adapterConfigSettleMs);
    ksendDiscoveryMessage();
    return true;
}

void KVarlinkService::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8&)
{
    // The server hands on only whole announcements; anything else calling here is checked.
    if (size < KVarlinkConfigPacket::kAnnouncementSize || (size_t) size > data.getSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->KudpMessageHandler: Datagram of " + juce::String (size)
                                                  + " bytes is no adapter announcement. Ignored!");
        return;
    }

    // A local copy, since the views need writable bytes and the data is const. Of a 60-byte
    // datagram only the first 35 are taken; one of 34 was turned away above.
    juce::uint8 announcement[KVarlinkConfigPacket::kAnnouncementSize];
    std::memcpy (announcement, data.getData(), sizeof (announcement));

    KVarlinkConfigPacket packet;
    int offset = 0;
    packet.KbindAnnouncementLayout (offset, announcement);

    KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
    packet.KsaveAnnouncementToDeviceID (record.get());

    // Every listener gets the same record object, which the Ptr keeps alive for the length of the
    // call.
    deviceListeners.Kcall ([&] (KVarlinkDeviceServiceListener& listener)
    {
        listener.KDeviceInfoReceived (record->KgetDeviceID(), record.get(), true);
    });
}

void KVarlinkService::KtcpMessageHandler (int, juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
    KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->KtcpMessageHandler: Do not expect TCP message received");
}

void KVarlinkService::run()
{
    KsetStopRequest (false);
    const auto& settings = KgetNetworkContext().settings;

    // The try surrounds the whole loop, so an exception ends run, not just one turn.
    try
    {
        while (! threadShouldExit() && ! KisStopRequested())
        {
            if (discoveryCountdown >= settings.adapterDiscoveryPeriodMs)
            {
                discoveryCountdown = 0;
                ksendDiscoveryMessage();
            }

            // A stop wakes the wait: stopThread notifies the thread's event.
            wait (settings.varlinkServicePeriodMs);
            // Counts a full wake period per turn without measuring time, so the real interval is
            // rounded up to whole turns: with a wake period of 1000 and a discovery period of
            // 2500, a request goes out every third turn.
            discoveryCountdown += settings.varlinkServicePeriodMs;
        }
    }
    catch (...)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KVarlinkService->run: Exception detected! Skipping...");
    }
}
