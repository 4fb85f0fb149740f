/*
 * Sends each datagram through a connection looked up in a table, or made there on first use. A
 * send borrows the connection by raising its user count under the client lock, writes without that
 * lock, then lowers the count. The count is what keeps the tick and the stop from deleting a
 * connection in the middle of a send. The running flag shares the lock with the table, so once it
 * is down no new connection can be borrowed.
 */
#include "net/KUDPClient.h"

#include "foundation/KLogger.h"
#include "net/KNetworkTimerManager.h"

KUDPClient::KUDPClient (int port, const KNetworkContext& c)
    : context (c),
      localPort (port),
      idleLimit (c.settings.clientIdleLimitMs)
{
}

KUDPClient::~KUDPClient()
{
    KstopClient();
}

void KUDPClient::KstartClient()
{
    if (auto* timer = context.KgetTimerManager())
        timer->KaddTimerListener (this);

    // A tick may arrive before this point; it finds an empty table, since no connection is handed
    // out until the flag is up.
    const juce::ScopedLock sl (lock);
    running = true;
}

bool KUDPClient::KsendMessage (const juce::String& address, int remotePort, int port, const void* data, int size)
{
    return ksendThrough ("KUDPClient->KsendMessage", address, {}, remotePort, port, data, size);
}

bool KUDPClient::KsendMessage (const juce::String& address, int remotePort, const void* data, int size)
{
    return ksendThrough ("KUDPClient->KsendMessage", address, {}, remotePort, localPort, data, size);
}

bool KUDPClient::KsendMessageToInterface (const juce::String& address, const juce::String& interfaceAddress,
                                          int remotePort, const void* data, int size)
{
    return ksendThrough ("KUDPClient->KsendMessageToInterface", address, interfaceAddress, remotePort, localPort, data, size);
}

bool KUDPClient::ksendThrough (const char* method, const juce::String& address, const juce::String& interfaceAddress,
                               int remotePort, int port, const void* data, int size)
{
    auto* connection = kgetConnection (address, interfaceAddress, remotePort, port);

    if (connection == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (method) + ": Failed to get connection! Aborted!");
        return false;
    }

    // The client lock is not held here; the raised user count alone keeps the connection alive
    // until it is released.
    const bool sent = connection->KsendMessage (data, size);
    kreleaseConnection (connection);
    return sent;
}

void KUDPClient::KstopClient()
{
    if (auto* timer = context.KfindTimerManager())
        timer->KremoveTimerListener (this);

    {
        const juce::ScopedLock sl (lock);
        running = false;
    }

    for (;;)
    {
        bool inUse = false;
        {
            const juce::ScopedLock sl (lock);
            // A limit of 0 makes KcheckIdle close an unused connection on this very call, since
            // one tick period already exceeds 0. False therefore means that a caller still holds
            // it.
            for (auto& entry : table)
                if (! entry.second->KcheckIdle (0))
                    inUse = true;
        }

        if (! inUse)
            break;

        // Sleeps with the client lock free, because kreleaseConnection needs that lock to lower
        // the count being waited for. The wait has no time limit, so whoever calls kgetConnection
        // must give the connection back.
        juce::Thread::sleep (context.settings.clientStopRetryMs);
    }

    const juce::ScopedLock sl (lock);
    table.clear();
}

KUDPClientConnection* KUDPClient::kgetConnection (const juce::String& address, const juce::String& interfaceAddress,
                                                  int remotePort, int port)
{
    const juce::ScopedLock sl (lock);

    if (! running)
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KUDPClient->kgetConnection: UDP client service NOT running or exiting!");
        return nullptr;
    }

    // An empty interface leaves its place empty: remote hostA, port 5000 and local port 0 give
    // "hostA::5000:0".
    const auto key = address + ":" + interfaceAddress + ":" + juce::String (remotePort) + ":" + juce::String (port);
    // For a new key this inserts a null entry, which the next step fills through the reference.
    auto& connection = table[key];

    if (connection == nullptr)
        connection = std::make_unique<KUDPClientConnection> (address, interfaceAddress, remotePort, port, context.settings);

    // Returns before the count is raised, so the next tick is free to remove the inactive entry.
    if (! connection->KisActive())
        return nullptr;

    connection->kraiseUserCount();
    return connection.get();
}

void KUDPClient::kreleaseConnection (KUDPClientConnection* connection)
{
    if (connection == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    connection->klowerUserCount();
}

void KUDPClient::kremoveConnection (KUDPClientConnection* connection)
{
    const juce::ScopedLock sl (lock);

    for (auto i = table.begin(); i != table.end();)
    {
        // Matched by pointer, not by key. Erasing deletes the connection, so the pointer must not
        // be used afterwards; an unknown pointer changes nothing.
        if (i->second.get() == connection)
            i = table.erase (i);
        else
            ++i;
    }
}

void KUDPClient::KnetworkTimerCallback()
{
    const juce::ScopedLock sl (lock);

    for (auto i = table.begin(); i != table.end();)
    {
        // The check itself adds a tick to the idle time, so it must run just once per entry and
        // tick.
        if (i->second->KcheckIdle (idleLimit))
            i = table.erase (i);
        else
            ++i;
    }
}

int KUDPClient::KgetConnectionCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) table.size();
}
