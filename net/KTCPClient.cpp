/*
 * Sends requests to remotes over connections that are shared and stay open between calls. Each
 * request borrows a connection from the table, which raises its user count, does its work outside
 * the table's lock and gives it back. The stop relies on that count: it waits until the borrowed
 * connections are returned before it empties the table.
 */
#include "net/KTCPClient.h"

#include "foundation/KLogger.h"
#include "net/KSocketLayer.h"

KTCPClient::KTCPClient (const KNetworkContext& c)
    : KTCPClientTable (c, "KTCPClient")
{
}

KTCPClient::~KTCPClient()
{
    // Must run before the base class destroys the table, as callers may still hold plain pointers
    // into it.
    KstopClient();
}

void KTCPClient::KstartClient()
{
    kstartTaking();
}

void KTCPClient::KstopClient()
{
    // Comes first, so that no connection can enter the table after the interrupt below has passed
    // over it.
    kstopTaking();

    // A reply still awaited is not waited for to the end of its budget.
    kforEachConnection ([] (KTCPClientConnection& connection) { connection.KinterruptReads(); });
    // Nothing needs settling, so only user counts hold up the stop; the returned map is dropped
    // here, which deletes the connections outside the table's lock.
    kwaitAndTakeAll ([] (KTCPClientConnection&) { return false; });
}

KTCPClientConnection* KTCPClient::kgetConnection (const juce::String& address, int port, bool closeWhenIdle)
{
    bool created = false;
    return kfindConnection (address + ":" + juce::String (port), closeWhenIdle, true, created,
                            [&] { return std::make_unique<KTCPClientConnection> (address, port, context.settings); },
                            [] (KTCPClientConnection&) {});
}

bool KTCPClient::KsendMessage (const juce::String& address, const void* data, int size)
{
    auto* connection = kgetConnection (address, context.settings.binaryProtocolCommandPort, true);

    if (connection == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPClient->KsendMessage: Failed to get connection! Aborted!");
        return false;
    }

    const bool sent = connection->KsendMessage (data, size);
    kreturnConnection (connection);
    return sent;
}

int KTCPClient::KsendMessageAndGetReply (const juce::String& address, int port, bool closeWhenIdle, const void* data,
                                         int size, void* reply, int capacity, bool flushFirst, bool useTerminator,
                                         juce::uint8 terminator)
{
    auto* connection = kgetConnection (address, port, closeWhenIdle);

    if (connection == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPClient->KsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    // An exchange that fails leaves its closed connection in the table, so further requests to
    // this remote get -1 until a tick removes it.
    const int result = connection->KsendMessageAndGetReply (data, size, reply, capacity, flushFirst, useTerminator, terminator);
    kreturnConnection (connection);
    return result;
}

bool KTCPClient::KtestConnection (const juce::String& address, int port, int connectWaitMs)
{
    if (! KSocketLayer::KisValidPort (port))
        return false;

    juce::StreamingSocket socket;
    const bool connected = socket.connect (address, port, connectWaitMs);
    socket.close();
    return connected;
}
