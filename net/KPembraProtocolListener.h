#pragma once

#include <juce_core/juce_core.h>

/** Receives the text-protocol frames that a connection of a KTCPPembraClient reads outside a
    request: updates and keep-alive replies. Called on the connection's thread. */
class KPembraProtocolListener
{
public:
    virtual ~KPembraProtocolListener() = default;

    /** One whole frame, ESC to CR, in the first length bytes of message; the block belongs
        to the connection and is valid only during the call. */
    virtual void KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                        juce::MemoryBlock& message, int length) = 0;
};
