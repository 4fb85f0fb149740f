#pragma once

#include "net/KLuaNetworkListener.h"
#include "net/KUDPFamilyServers.h"

/** The datagram server of a Lua device driver: a KUDPControllerServer (every datagram of up
    to 1024 bytes one message) that hands each message to its Lua listeners with its own
    server number and its local port. The driver releases it with KremoveListener,
    KstopServer and stopThread, then deletes it. */
class KUDPLuaServer : public KUDPControllerServer,
                      private KServerListener
{
public:
    /** As KUDPControllerServer; serverNumber goes with every message. */
    KUDPLuaServer (int serverNumber, int port, bool& ok, const KNetworkContext& context = {});
    ~KUDPLuaServer() override;

    /** Null and duplicates are ignored. */
    void KaddListener (KLuaNetworkListener* listener);

    /** Once it has returned the listener is not called again. */
    void KremoveListener (KLuaNetworkListener* listener);

    int KgetServerNumber() const noexcept { return serverNumber; }

private:
    const int serverNumber;
    const int localPort;
    KLuaNetworkListenerList luaListeners;

    void KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPLuaServer)
};
