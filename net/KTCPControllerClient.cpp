/*
 * Sends raw byte messages over TCP connections borrowed from a table and passes what they read to
 * listeners. A request finds or makes a connection by address and port, uses it and gives it back;
 * received data runs the other way, from a connection's thread through KprocessGenericMessage.
 * KstartClient has to come before the requests.
 */
#include "net/KTCPControllerClient.h"

KTCPControllerClient::KTCPControllerClient (const KNetworkContext& c)
    : KTCPControllerClient (c, "KTCPControllerClient")
{
}

KTCPControllerClient::KTCPControllerClient (const KNetworkContext& c, const char* className)
    : KTCPThreadedClient (c, className)
{
}

KTCPControllerClient::~KTCPControllerClient()
{
    // Done here, while this class's KprocessGenericMessage still exists for the connection threads
    // to call. For a KTCPLuaClient this is the second stop.
    KstopClient();
}

void KTCPControllerClient::KstartClient()
{
    kstartTaking();
}

KTCPControllerClientConnection* KTCPControllerClient::kgetConnection (const juce::String& address, int port,
                                                                      bool closeWhenIdle, bool create, bool& created)
{
    // The key is plain text: "host" and 4000 give "host:4000", and another spelling of the same
    // host gets a connection of its own.
    return kfindStartedConnection (address + ":" + juce::String (port), closeWhenIdle, create, created,
                                   [&] { return std::make_unique<KTCPControllerClientConnection> (address, port, context.settings); });
}

bool KTCPControllerClient::KsendMessage (const juce::String& address, int port, bool closeWhenIdle, const void* data,
                                         int size, bool& created)
{
    return ksendThrough (kgetConnection (address, port, closeWhenIdle, true, created), data, size);
}

bool KTCPControllerClient::KisConnected (const juce::String& address, int port, bool closeWhenIdle)
{
    bool created = false;
    auto* connection = kgetConnection (address, port, closeWhenIdle, false, created);

    // The table hands out only active connections, and a connection whose peer has gone is
    // closed by its thread.
    const bool connected = connection != nullptr && connection->KisActive() && ! connection->KisBroken();
    // Given back only after its state has been read, since the raised user count keeps the
    // connection from being retired meanwhile.
    kreturnConnection (connection);
    return connected;
}

void KTCPControllerClient::KprocessGenericMessage (int transport, const juce::String& address, int port,
                                                   const juce::uint8* data, int size)
{
    kcallListeners ([&] (KGenericProtocolListener& l) { l.KprocessGenericMessage (transport, address, port, data, size); });
}
