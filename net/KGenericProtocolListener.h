#pragma once

#include <juce_core/juce_core.h>

/** Receives the messages of a user-defined protocol, cut by its framing: from the generic
    datagram server and from the generic and controller stream connections. Called on the
    receiving thread, which reads nothing more until the call returns. */
class KGenericProtocolListener
{
public:
    virtual ~KGenericProtocolListener() = default;

    /** transport: 0 stream, 1 datagram; address: the remote the message belongs to; port: the
        local port of a datagram server, the remote port of a stream connection. */
    virtual void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                         const juce::uint8* data, int size) = 0;
};
