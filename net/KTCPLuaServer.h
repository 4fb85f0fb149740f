#pragma once

#include "net/KLuaNetworkListener.h"
#include "net/KTCPServer.h"

#include <atomic>

/** The stream server of a Lua device driver: a KTCPServer of the control-logic kind (every
    read of up to 1024 bytes one message, no reply) that numbers its connections 1, 2, ... and
    hands them and their messages to its Lua listeners with its own server number. The driver
    releases it with KremoveListener, KstopServer and stopThread, then deletes it. */
class KTCPLuaServer : public KTCPServer,
                      private KServerListener
{
public:
    /** As KTCPServer, of the control-logic kind; serverNumber goes with every notification. */
    KTCPLuaServer (int serverNumber, int port, bool& ok, const KNetworkContext& context = {});
    ~KTCPLuaServer() override;

    /** Null and duplicates are ignored. */
    void KaddListener (KLuaNetworkListener* listener);

    /** Once it has returned the listener is not called again. */
    void KremoveListener (KLuaNetworkListener* listener);

    int KgetServerNumber() const noexcept { return serverNumber; }

private:
    const int serverNumber;
    std::atomic<int> lastConnectionNumber { 0 };
    KLuaNetworkListenerList luaListeners;

    void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override;
    void KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port) override;
    void KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                             juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPLuaServer)
};
