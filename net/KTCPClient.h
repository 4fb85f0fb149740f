#pragma once

#include "net/KTCPClientConnection.h"
#include "net/KTCPClientTable.h"

#include <juce_core/juce_core.h>

/** The request/reply stream client of the binary device protocol and of the 3rd-party device
    service: a caller names a remote, hands over one request and, when it wants one, a buffer
    for the reply; the client finds or opens the connection to that remote, writes with
    retries, reads the reply on the caller's thread and gives the connection back.

    One KTCPClientConnection per remote, keyed by the full text "address:port", so that two
    remotes never share a connection. Connections stay open between requests; on the tick the
    client removes inactive ones and closes close-when-idle ones idle for longer than the idle
    limit (2000 ms: the third tick after the last send or reply poll). A remote that refused
    the connect is not tried again for 30 ticks.

    The owning service makes the client, may set the idle limit, calls KstartClient, and at
    the end KstopClient, then deletes it. Requests come from any thread; the tick runs on the
    message thread. An exchange holds only its connection's socket lock, so exchanges with
    different remotes run in parallel. */
class KTCPClient : public KTCPClientTable<KTCPClientConnection>
{
public:
    explicit KTCPClient (const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KTCPClient() override;

    /** Registers for the tick and starts taking requests. */
    void KstartClient();

    /** Unregisters from the tick and refuses further requests, ends every reply read in
        progress at once (its request fails), waits (in steps of the stop retry, 1000 ms)
        until no connection is in use, then closes and deletes them all. The refused remotes
        are kept. */
    void KstopClient();

    /** The connection to address:port with its user count raised, connecting when there is
        none and the remote is not in its back-off; null when the client does not run (with a
        level-2 line), the remote is in its back-off, the connect failed or the connection
        found is inactive. Give it back with kreturnConnection. The caller's closeWhenIdle
        becomes the connection's. */
    KTCPClientConnection* kgetConnection (const juce::String& address, int port, bool closeWhenIdle);

    /** Writes one message to the binary protocol's command port (10001) of the address, with
        close when idle set, without waiting for a reply. */
    bool KsendMessage (const juce::String& address, const void* data, int size);

    /** One exchange (see KTCPClientConnection::KsendMessageAndGetReply) on the connection to
        address:port; -1 when no connection could be had. */
    int KsendMessageAndGetReply (const juce::String& address, int port, bool closeWhenIdle, const void* data, int size,
                                 void* reply, int capacity, bool flushFirst, bool useTerminator, juce::uint8 terminator);

    /** Whether a separate connect to address:port succeeds within connectWaitMs; the socket is
        closed at once and no table is touched. */
    static bool KtestConnection (const juce::String& address, int port, int connectWaitMs = KNetworkSettings().connectWaitMs);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPClient)
};
