#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

/** One bound datagram socket with broadcast permission of a KUDPClient, for one remote
    address, local interface, remote port and local port. Made and owned by its client.

    Lock order: the connection lock, then the user lock. A send holds the connection lock, so
    sends through one connection are serialised. */
class KUDPClientConnection
{
public:
    /** Makes the socket, sets SO_REUSEADDR and binds it to the local port, on the interface
        address when one is given, else on all interfaces. Active when that succeeded;
        otherwise logs and stays inactive. */
    KUDPClientConnection (const juce::String& address, const juce::String& interfaceAddress,
                          int remotePort, int localPort, const KNetworkSettings& settings);

    /** Sends one datagram of at most the size limit (2048 bytes): a larger one is refused
        without touching the connection. A failed write or a writability wait that times out
        closes the connection. A connection with an interface sends out of that interface,
        also to 255.255.255.255. */
    bool KsendMessage (const void* data, int size);

    /** One tick of ageing against the limit; true when the connection is to be removed: it
        is inactive, or it was idle for longer than the limit (it is then closed). Never true
        while a caller holds it. */
    bool KcheckIdle (int limit);

    /** Deletes the socket and makes the connection inactive. */
    void KcloseConnection();

    bool KisActive() const;

    /** Callers holding the connection (the client counts them). */
    void kraiseUserCount();
    void klowerUserCount();

private:
    const juce::String remoteAddress;
    const juce::String interfaceAddress;
    const int remotePort;
    const KNetworkSettings settings;

    // Guards socket, active and idle time.
    mutable juce::CriticalSection connectionLock;
    std::unique_ptr<juce::DatagramSocket> socket;
    bool active = false;
    int idleTime = 0;
    int interfaceIndex = 0;

    juce::CriticalSection userLock;
    int users = 0;

    int kwrite (const char* bytes, int size);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPClientConnection)
};
