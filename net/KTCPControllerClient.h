#pragma once

#include "net/KGenericProtocolListener.h"
#include "net/KTCPControllerClientConnection.h"
#include "net/KTCPThreadedClient.h"

#include <juce_core/juce_core.h>

/** Carries the plain byte messages of the control-logic TCP output block: one
    KTCPControllerClientConnection per remote, keyed by the full text "address:port"; every
    read of a connection is one message, handed to the client's listeners.

    The table, the tick (idle limit 2000 ms) and the refused remotes work as in KTCPClient; a
    connection the client no longer keeps goes to the thread clean-up manager. The owner makes
    the client, adds its listeners, calls KstartClient, and at the end KstopClient, removes
    its listeners and deletes it. Requests come from any thread; the tick runs on the message
    thread. */
class KTCPControllerClient : public KTCPThreadedClient<KTCPControllerClientConnection, KGenericProtocolListener>
{
public:
    explicit KTCPControllerClient (const KNetworkContext& context = {});

    /** Stops the client if it still runs. */
    ~KTCPControllerClient() override;

    /** Registers for the tick and starts taking requests. */
    void KstartClient();

    /** The connection to address:port with its user count raised, made (and its thread
        started) when there is none, create is set and the remote is not in its back-off;
        created tells whether this call made it. Null when the client does not run (with a
        level-2 line), the remote is in its back-off, the connect failed, there is none and
        create is not set, or it is inactive. The caller's closeWhenIdle becomes the
        connection's. Give it back with kreturnConnection. */
    KTCPControllerClientConnection* kgetConnection (const juce::String& address, int port, bool closeWhenIdle, bool create,
                                                    bool& created);

    /** Writes one message; created tells whether this call made the connection. */
    bool KsendMessage (const juce::String& address, int port, bool closeWhenIdle, const void* data, int size, bool& created);

    /** Whether a connection to address:port is there and connected; nothing is made. The
        caller's closeWhenIdle becomes the connection's. */
    bool KisConnected (const juce::String& address, int port, bool closeWhenIdle);

    /** Hands a message of a connection on to every listener, the last added first. */
    void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                 const juce::uint8* data, int size) override;

protected:
    /** For variants that write their own class name in the client's lines. */
    KTCPControllerClient (const KNetworkContext& context, const char* className);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPControllerClient)
};
