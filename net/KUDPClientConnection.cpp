/*
 * Owns one bound datagram socket and writes to one fixed remote, either by the normal route or
 * through a chosen interface. A connection goes from active to inactive once and is never opened
 * again: a failed bind, a failed write or too long an idle time ends it, and its client then
 * replaces it. The user count, raised and lowered by the client, stops the ageing while somebody
 * holds the connection.
 */
#include "net/KUDPClientConnection.h"

#include "foundation/KLogger.h"
#include "net/KSocketLayer.h"

KUDPClientConnection::KUDPClientConnection (const juce::String& address, const juce::String& interface,
                                            int remote, int localPort, const KNetworkSettings& s)
    : remoteAddress (address),
      interfaceAddress (interface),
      remotePort (remote),
      settings (s)
{
    const juce::ScopedLock sl (connectionLock);

    socket = std::make_unique<juce::DatagramSocket> (true);
    active = KSocketLayer::KbindReusable (*socket, localPort, interfaceAddress);

    // The unbound socket object stays, but no send reaches it while the connection is inactive,
    // and KcheckIdle reports the connection for removal as soon as nobody holds it.
    if (! active)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KUDPClientConnection::KUDPClientConnection: Error binding to local port : "
                                                  + juce::String (localPort));
        return;
    }

    if (interfaceAddress.isNotEmpty())
        interfaceIndex = KSocketLayer::KgetInterfaceIndex (interfaceAddress);
}

int KUDPClientConnection::kwrite (const char* bytes, int size)
{
    // The interface index is looked up only for a connection with an interface address, so it is
    // used only on the path below.
    if (interfaceAddress.isEmpty())
        return KSocketLayer::KwriteDatagram (*socket, remoteAddress, remotePort, bytes, size);

    return KSocketLayer::KwriteDatagramThroughInterface (*socket, interfaceIndex, interfaceAddress,
                                                         remoteAddress, remotePort, bytes, size);
}

bool KUDPClientConnection::KsendMessage (const void* data, int size)
{
    if (! KSocketLayer::KcheckDatagramSize ("KUDPClientConnection->KsendMessage", size, settings.maxDatagramSize))
        return false;

    const juce::ScopedLock sl (connectionLock);

    // Tested under the lock: another sender may have closed the connection and deleted the socket
    // while this one waited.
    if (! active)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KUDPClientConnection->KsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;

    int lastResult = 0;
    const bool sent = KSocketLayer::KwriteWhole (socket.get(), settings.writeWaitMs, data, size,
                                                 [this] (const char* bytes, int count) { return kwrite (bytes, count); },
                                                 lastResult);
    if (sent)
        return true;

    const auto destination = remoteAddress + ":" + juce::String (remotePort) + " to interface : " + interfaceAddress;
    KUtility::KwriteLogText (K_LOG_ERROR, "KUDPClientConnection->KsendMessage: Error writing UDP message to " + destination
                                              + " : error=" + juce::String (lastResult));
    // Takes the connection lock a second time, which works because juce::CriticalSection is
    // re-entrant.
    KcloseConnection();
    KUtility::KwriteLogText (K_LOG_ERROR, "KUDPClientConnection->KsendMessage: Error sending to UDP port " + destination
                                              + "!! Inactivating the connection.");
    return false;
}

bool KUDPClientConnection::KcheckIdle (int limit)
{
    const juce::ScopedLock sl (connectionLock);
    const juce::ScopedLock ul (userLock);

    // Comes before the ageing, so a connection that is held neither grows older nor gets closed.
    if (users > 0)
        return false;

    if (! active)
        return true;

    idleTime += settings.tickPeriodMs;

    // The limit itself is still allowed. With ticks of 1000 and a limit of 2000, the totals 1000
    // and 2000 keep the connection and 3000 closes it.
    if (idleTime <= limit)
        return false;

    KcloseConnection();
    return true;
}

void KUDPClientConnection::KcloseConnection()
{
    const juce::ScopedLock sl (connectionLock);
    socket.reset();
    active = false;
}

bool KUDPClientConnection::KisActive() const
{
    const juce::ScopedLock sl (connectionLock);
    return active;
}

void KUDPClientConnection::kraiseUserCount()
{
    // Only the user lock is needed, so the count can change while a send holds the connection
    // lock.
    const juce::ScopedLock ul (userLock);
    ++users;
}

void KUDPClientConnection::klowerUserCount()
{
    const juce::ScopedLock ul (userLock);
    --users;
}
