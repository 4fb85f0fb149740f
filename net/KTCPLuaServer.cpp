/*
 * Turns the events of a TCP server into calls to Lua listeners, each tagged with the server's
 * number. Every new connection gets a number that is stored in its processor and names it until
 * its removal. Data flows one way here: messages go to the listeners, and the handler itself gives
 * no reply.
 */
#include "net/KTCPLuaServer.h"

#include "net/KTCPProcessor.h"

KTCPLuaServer::KTCPLuaServer (int number, int port, bool& ok, const KNetworkContext& context)
    : KTCPServer (port, kController, ok, context),
      serverNumber (number)
{
    // The server listens to itself, so that its connection events reach the handlers below.
    KaddServerListener (this);
}

KTCPLuaServer::~KTCPLuaServer()
{
    // The connections call this object's handlers: stop them before its members go.
    if (KisListening())
        KstopServer();
    // Done whether or not the server was listening, since luaListeners is destroyed after this
    // body.
    stopThread (KgetContext().settings.connectionStopWaitMs);
}

void KTCPLuaServer::KaddListener (KLuaNetworkListener* listener) { luaListeners.Kadd (listener); }
void KTCPLuaServer::KremoveListener (KLuaNetworkListener* listener) { luaListeners.Kremove (listener); }

void KTCPLuaServer::KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port)
{
    // Counts up and never reuses a number on removal: after 4 comes 5, even when connection 4 has
    // already gone.
    const int number = ++lastConnectionNumber;
    // Stored before the listeners hear of the connection, as the removal handler reads the number
    // back from the processor.
    processor->KsetConnectionID (number);
    luaListeners.Kcall ([&] (KLuaNetworkListener& l) { l.KluaTCPConnectionCreated (serverNumber, number, port); });
}

void KTCPLuaServer::KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port)
{
    const int number = processor->KgetConnectionID();
    luaListeners.Kcall ([&] (KLuaNetworkListener& l) { l.KluaTCPConnectionRemoved (serverNumber, number, port); });
}

void KTCPLuaServer::KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                        juce::MemoryBlock&, int& replySize, juce::uint8& result)
{
    // Listeners get a pointer into the caller's block, not a copy, so one that keeps the message
    // has to copy it.
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    luaListeners.Kcall ([&] (KLuaNetworkListener& l) { l.KluaTCPServerMessageReceived (serverNumber, connectionID, bytes, size); });
    replySize = 0;
    result = 0;
}
