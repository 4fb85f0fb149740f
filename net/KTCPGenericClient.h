#pragma once

#include "net/KGenericProtocolListener.h"
#include "net/KTCPGenericClientConnection.h"
#include "net/KTCPThreadedClient.h"

#include <juce_core/juce_core.h>

#include <vector>

class KGenericProtocolDescription;

/** Carries the user-defined protocols of other makers' devices over TCP: one
    KTCPGenericClientConnection per remote, keyed by the full text "address:port", bound to
    the protocol description it was made for, which decides how its bytes are cut into
    messages. One remote serves one protocol at a time: a request naming another description
    fails while the first connection lives. Every message a connection reads outside a request
    is handed to the client's listeners.

    The table, the tick (idle limit 2000 ms; the generic DSP service sets 500) and the refused
    remotes work as in KTCPClient; a connection the client no longer keeps goes to the thread
    clean-up manager. The owning service makes the client, adds its listeners, calls
    KstartClient, and at the end KstopClient, removes its listeners and deletes it. Requests
    come from any thread; the tick runs on the message thread. Descriptions are compared by
    identity and must outlive the requests that name them. */
class KTCPGenericClient : public KTCPThreadedClient<KTCPGenericClientConnection, KGenericProtocolListener>
{
public:
    explicit KTCPGenericClient (const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KTCPGenericClient() override;

    /** Registers for the tick and starts taking requests. */
    void KstartClient();

    /** The connection to address:port with its user count raised, made (and its thread
        started) when there is none, create is set and the remote is not in its back-off;
        created tells whether this call made it. Null when the client does not run (with a
        level-2 line), the connection was made for another description (with the level-1 line
        "KTCPGenericClient->kgetConnection: Detected a different protocol for connection.
        Abort!", leaving that connection untouched), the remote is in its back-off, the
        connect failed, there is none and create is not set, or it is inactive. The caller's
        closeWhenIdle becomes the connection's. Give it back with kreturnConnection. */
    KTCPGenericClientConnection* kgetConnection (const juce::String& address, int port,
                                                 const KGenericProtocolDescription* description, bool closeWhenIdle,
                                                 bool create, bool& created);

    /** Writes one message without waiting for a reply. */
    bool KsendMessage (const juce::String& address, int port, const KGenericProtocolDescription* description,
                       bool closeWhenIdle, const void* data, int size);

    /** One request with its reply (see KTCPGenericClientConnection::KsendMessageAndGetReply);
        -1 when no connection could be had. */
    int KsendMessageAndGetReply (const juce::String& address, int port, const KGenericProtocolDescription* description,
                                 bool closeWhenIdle, const void* data, int size, juce::MemoryBlock& reply);

    /** Writes the start-up messages in order, but only when this call made the connection;
        true as well when the connection was there already. After each message but the last
        the thread sleeps its delay (a missing or non-positive delay: none). On a new
        connection every message is tried, and the answer is false when any failed. */
    bool KsendStartupMessage (const juce::String& address, int port, const KGenericProtocolDescription* description,
                              bool closeWhenIdle, const std::vector<juce::MemoryBlock>& messages,
                              const std::vector<int>& delaysMs);

    /** Marks the connection, if there is one, close-when-idle and inactive; the next tick
        removes it. */
    void KreleaseConnection (const juce::String& address, int port, const KGenericProtocolDescription* description);

    /** Hands a message of a connection on to every listener, the last added first. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

private:
    static juce::String kkey (const juce::String& address, int port);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPGenericClient)
};
