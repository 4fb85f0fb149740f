#pragma once

#include "net/KTCPFramedConnection.h"

/** One stream connection of a KTCPControllerClient (or a KTCPLuaClient) to one remote
    ("TCP_Controller_<port>"): whatever one read gives is one message, and every read makes
    one poll of at most 10 ms. */
class KTCPControllerClientConnection : public KTCPFramedConnection
{
public:
    /** Connects at once (3000 ms); active when that succeeded. Does not start the thread. */
    KTCPControllerClientConnection (const juce::String& address, int port, const KNetworkSettings& settings);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPControllerClientConnection)
};
