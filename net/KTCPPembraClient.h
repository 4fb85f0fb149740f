#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KPembraProtocolListener.h"
#include "net/KStreamPoller.h"
#include "net/KTCPClientTable.h"
#include "net/KTCPPembraClientConnection.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Carries the device text protocol over TCP: one KTCPPembraClientConnection per device and
    remote port, keyed by the full text "deviceID:address:port" so that two remotes never
    share a connection; framed requests with their framed replies, recognising a busy device
    and asking it once more; a keep-alive message on every connection; and every frame a
    connection receives outside a request handed to the client's listeners.

    Its connections have no threads of their own: the client's poller watches all of them
    with one thread and serves them on a few workers (the stream worker limit), whatever the
    number of devices. An asynchronous client (the update client) reads every frame as it
    comes and refuses requests with a reply. The table, the tick and the refused remotes work
    as in KTCPClient; a connection it no longer keeps is closed, left by the poller and
    deleted once the table's lock is let go.

    The owning service makes the client, adds its listeners, may set the idle limit, calls
    KstartClient, and at the end KinactivateAllConnections, KstopClient, removes its listeners
    and deletes it. Listener lists may change on any thread; once a removal has returned,
    the listener is not called again. Requests come from any thread; the tick runs on the message thread. */
class KTCPPembraClient : public KTCPClientTable<KTCPPembraClientConnection>,
                         public KPembraProtocolListener
{
public:
    explicit KTCPPembraClient (const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KTCPPembraClient() override;

    /** Null and duplicates are ignored. Change them while the client has no connection. */
    void KaddListener (KPembraProtocolListener* listener) { listeners.Kadd (listener); }
    void KremoveListener (KPembraProtocolListener* listener) { listeners.Kremove (listener); }

    /** Starts the poller, registers for the tick and starts taking requests. The keep-alive
        bytes are copied (null or length 0: no keep-alive). */
    void KstartClient (bool asynchronous, const void* keepAlive, int keepAliveLength);

    /** Unregisters from the tick and refuses further requests; ends every read in progress
        (a request's within one read wait) and the poller with its workers; then waits, in
        steps of the stop retry (1000 ms), until no connection is in use, and deletes them. */
    void KstopClient();

    /** The connection for the key with its user count raised, made (and watched by the
        poller) when there is none, create is set and the remote is not in its back-off; created tells
        whether this call made it. Null when the client does not run (with a level-2 line),
        the remote is in its back-off, the connect failed, there is none and create is not set,
        or the connection is inactive. The caller's closeWhenIdle becomes the connection's.
        Give it back with kreturnConnection. */
    KTCPPembraClientConnection* kgetConnection (juce::uint64 deviceID, const juce::String& address, int port,
                                                bool closeWhenIdle, bool create, bool& created);

    /** Whether the client runs and holds a connection for the key; nothing is made. */
    bool KhasConnection (juce::uint64 deviceID, const juce::String& address, int port) const;

    /** Writes one frame without waiting for a reply. */
    bool KsendMessage (juce::uint64 deviceID, const juce::String& address, int port, bool closeWhenIdle,
                       const void* data, int size);

    /** Writes the message only when this call made the connection; true as well when the
        connection was there already. */
    bool KsendStartupMessage (juce::uint64 deviceID, const juce::String& address, int port, const void* data, int size);

    /** One request with its reply (at most the reply budget, 55000 ms, of silence). A reply
        "Error" whose first segment is "/Int/Error:10" means the device is busy: after the busy
        back-off (5000 ms, on the caller's thread) the request is sent once more on the same
        connection and that second result, whatever it is, is the answer. Answers the reply's
        length, also in replyLength; -1 (replyLength 0) when no connection could be had or the
        exchange failed. */
    int KsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& address, int port, const void* data, int size,
                                 juce::MemoryBlock& reply, int& replyLength);

    /** True when the reply is "Error" with the first segment "/Int/Error:10": the device is
        busy and did not take the request. */
    static bool KisBusyReply (const juce::MemoryBlock& reply, int length);

    /** Marks the connection, if there is one, close-when-idle and inactive; the next tick
        removes it. */
    void KreleaseConnection (juce::uint64 deviceID, const juce::String& address, int port);

    /** Hands a frame of a connection on to every listener, the last added first. */
    void KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                juce::MemoryBlock& message, int length) override;

    /** The table's tick, then the deletion of the connections it let go. */
    void KnetworkTimerCallback() override;

    /** The poller's workers started so far; 0 before the client starts. */
    int KgetWorkerCount() const;

protected:
    /** Under the table's lock: the connection leaves the listeners and is closed; it is
        left by the poller and deleted outside the lock (kdeleteRetired). */
    void kdiscardConnection (std::unique_ptr<KTCPPembraClientConnection> connection) override;

private:
    // Set by KstartClient before the first connection is made.
    bool asynchronous = false;
    juce::MemoryBlock keepAlive;

    KConcurrentListenerList<KPembraProtocolListener> listeners;
    std::unique_ptr<KStreamPoller> poller;

    // Connections the table let go, to be deleted outside its lock.
    juce::CriticalSection retiredLock;
    std::vector<std::unique_ptr<KTCPPembraClientConnection>> retired;

    /** Leaves and deletes the connections the table let go. Never under the table's lock. */
    void kdeleteRetired();

    static juce::String kkey (juce::uint64 deviceID, const juce::String& address, int port);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPPembraClient)
};
