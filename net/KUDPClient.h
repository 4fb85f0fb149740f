#pragma once

#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "net/KUDPClientConnection.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/** Sends datagrams for the device services and the control-logic blocks; receives nothing
    (replies come to the datagram servers).

    Keeps one KUDPClientConnection per remote address, local interface, remote port and local
    port, keyed by the full text of the four, so that two destinations never share a socket.
    A connection is reused while it is in use and closed on the tick when it has been idle
    for longer than the idle limit (2000 ms: the third tick after its last send); one whose
    bind failed stays in the table, failing every send to it, until the next tick removes it.

    The owning service makes the client, calls KstartClient, and at the end KstopClient and
    deletes it. Sends come from any thread; the tick runs on the message thread.

    Lock order: the client lock, then a connection's locks. A send holds only its
    connection's lock, so sends to different connections run in parallel.

    A local port shared with a server (the adapter service sends from port 1500, where its
    server listens): both sockets set SO_REUSEADDR, and Linux then hands a unicast datagram
    for that port to the socket bound last, which is the client's connection as long as it
    lives, and the connection never reads. So for up to three ticks after every send,
    unicast datagrams to that port do not reach the server; broadcasts reach both sockets. */
class KUDPClient : public KNetworkTimerListener
{
public:
    /** localPort: the port every connection binds to unless a send names another; 0 lets
        the system choose. */
    explicit KUDPClient (int localPort = 0, const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KUDPClient() override;

    /** Registers for the tick and starts taking sends. */
    void KstartClient();

    /** Sends one datagram (at most 2048 bytes) to address:remotePort from localPort, through
        the connection for (address, no interface, remotePort, localPort). False, with a log
        line, when the client does not run, the connection cannot be had or the send fails. */
    bool KsendMessage (const juce::String& address, int remotePort, int localPort, const void* data, int size);

    /** The same from the client's own local port. */
    bool KsendMessage (const juce::String& address, int remotePort, const void* data, int size);

    /** The same through a connection bound to the interface address and the client's local
        port; the datagram leaves by that interface, also when it is sent to
        255.255.255.255. */
    bool KsendMessageToInterface (const juce::String& address, const juce::String& interfaceAddress,
                                  int remotePort, const void* data, int size);

    /** Unregisters from the tick and refuses further sends, waits (in steps of the stop
        retry, 1000 ms) until no connection is in use, then closes and deletes them all. */
    void KstopClient();

    /** The connection for the four values, made on first use, with its user count raised;
        null when the client does not run or the connection is inactive. Give it back with
        kreleaseConnection. */
    KUDPClientConnection* kgetConnection (const juce::String& address, const juce::String& interfaceAddress,
                                          int remotePort, int localPort);

    /** Lowers the connection's user count. */
    void kreleaseConnection (KUDPClientConnection* connection);

    /** Removes the connection from the table and deletes it. */
    void kremoveConnection (KUDPClientConnection* connection);

    /** Idle closing. */
    void KnetworkTimerCallback() override;

    int KgetLocalPort() const noexcept { return localPort; }

    /** Connections in the table, inactive ones included. */
    int KgetConnectionCount() const;

private:
    const KNetworkContext context;
    const int localPort;

    // Guards the table and the running flag.
    mutable juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<KUDPClientConnection>> table;
    const int idleLimit;
    bool running = false;

    bool ksendThrough (const char* method, const juce::String& address, const juce::String& interfaceAddress,
                       int remotePort, int port, const void* data, int size);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPClient)
};
