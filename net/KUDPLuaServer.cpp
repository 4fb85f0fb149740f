/*
 * Registers itself as a listener of its own base server and passes each message on to the Lua
 * listeners.
 */
#include "net/KUDPLuaServer.h"

// The port is read once, after the base has tried to bind; it is -1 if that failed.
KUDPLuaServer::KUDPLuaServer (int number, int port, bool& ok, const KNetworkContext& context)
    : KUDPControllerServer (port, ok, context),
      serverNumber (number),
      localPort (KgetBoundPort())
{
    KaddServerListener (this);
}

KUDPLuaServer::~KUDPLuaServer()
{
    // The delivery threads call this object's handler: stop them before its members go.
    stopThread (KgetContext().settings.connectionStopWaitMs);
    // Without a socket, as after a failed bind, KstopServer would only log an error.
    if (KgetSocket() != nullptr)
        KstopServer();
}

void KUDPLuaServer::KaddListener (KLuaNetworkListener* listener) { luaListeners.Kadd (listener); }
void KUDPLuaServer::KremoveListener (KLuaNetworkListener* listener) { luaListeners.Kremove (listener); }

// The block can be larger than the message, as a processor's buffer never shrinks: size alone
// tells how many bytes count.
void KUDPLuaServer::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result)
{
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    luaListeners.Kcall ([&] (KLuaNetworkListener& l) { l.KluaUDPServerMessageReceived (serverNumber, localPort, bytes, size); });
    result = 0;
}
