/*
 * Connects in the constructor, with default framing and single-poll reads; starting the thread is
 * left to whoever makes the connection.
 */
#include "net/KTCPControllerClientConnection.h"

KTCPControllerClientConnection::KTCPControllerClientConnection (const juce::String& address, int port,
                                                                const KNetworkSettings& settings)
    : KTCPFramedConnection ("KTCPControllerClientConnection", "TCP_Controller_" + juce::String (port), address, port,
                            KFramingParameters(), true, settings)
{
    Kconnect();
}
