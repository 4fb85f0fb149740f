/*
 * Adds a second group of listeners, for Lua, to the controller client and tags each message with
 * the client's number. Messages arrive on connection threads and reach the generic listeners
 * first, then the Lua ones.
 */
#include "net/KTCPLuaClient.h"

KTCPLuaClient::KTCPLuaClient (int number, const KNetworkContext& c)
    : KTCPControllerClient (c, "KTCPLuaClient"),
      clientNumber (number)
{
}

KTCPLuaClient::~KTCPLuaClient()
{
    // Stopped here, before the Lua listeners go, since the connection threads call them.
    KstopClient();
}

// The pointer's type picks the list: Lua listeners go into this class's own, while generic
// listeners still register through the base class.
void KTCPLuaClient::KaddListener (KLuaNetworkListener* listener) { luaListeners.Kadd (listener); }
void KTCPLuaClient::KremoveListener (KLuaNetworkListener* listener) { luaListeners.Kremove (listener); }

void KTCPLuaClient::KstopConnections()
{
    kforEachConnection ([] (KTCPControllerClientConnection& connection)
    {
        // Sets the exit flag, then wakes the thread from its rest between rounds. Nothing here
        // waits for the thread to end, so a message may still be delivered until KstopClient has
        // run.
        connection.signalThreadShouldExit();
        connection.notify();
    });
}

void KTCPLuaClient::KprocessGenericMessage (int transport, const juce::String& address, int port,
                                            const juce::uint8* data, int size)
{
    KTCPControllerClient::KprocessGenericMessage (transport, address, port, data, size);
    luaListeners.Kcall ([&] (KLuaNetworkListener& l) { l.KluaTCPClientMessageReceived (clientNumber, port, data, size); });
}
