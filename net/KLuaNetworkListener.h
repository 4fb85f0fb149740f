#pragma once

#include "foundation/KConcurrentListenerList.h"

#include <juce_core/juce_core.h>

/** What a Lua device driver hears from its network endpoints. Each endpoint carries the
    number its owner gave it, so that one listener can tell its endpoints apart; the address
    is the driver's device and is not repeated. Called on the endpoint's receiving thread. */
class KLuaNetworkListener
{
public:
    virtual ~KLuaNetworkListener() = default;

    /** A message on connection connectionNumber of stream server serverNumber. */
    virtual void KluaTCPServerMessageReceived (int serverNumber, int connectionNumber, const juce::uint8* data, int size) = 0;

    /** A message from remote port remotePort on a connection of stream client clientNumber. */
    virtual void KluaTCPClientMessageReceived (int clientNumber, int remotePort, const juce::uint8* data, int size) = 0;

    /** A datagram on local port localPort of datagram server serverNumber. */
    virtual void KluaUDPServerMessageReceived (int serverNumber, int localPort, const juce::uint8* data, int size) = 0;

    /** Stream server serverNumber, listening on port, accepted connection connectionNumber. */
    virtual void KluaTCPConnectionCreated (int serverNumber, int connectionNumber, int port) = 0;

    /** Connection connectionNumber of stream server serverNumber, listening on port, is gone. */
    virtual void KluaTCPConnectionRemoved (int serverNumber, int connectionNumber, int port) = 0;
};

/** The Lua listeners of one endpoint. A driver removes itself while its endpoint still runs:
    once KremoveListener has returned, the listener is not called again. */
using KLuaNetworkListenerList = KConcurrentListenerList<KLuaNetworkListener>;
