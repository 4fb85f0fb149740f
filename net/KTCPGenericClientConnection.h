#pragma once

#include "net/KTCPFramedConnection.h"

class KGenericProtocolDescription;

/** One stream connection of a KTCPGenericClient to one remote, bound to the protocol
    description it was made for ("TCP_Generic_<port>"): the description's frame type, start
    and stop bytes cut what the connection reads (taken at construction; the description is
    afterwards only compared by identity). Requests with a reply run on the caller's thread
    and hold the socket lock, so that the reader thread cannot take the reply away. */
class KTCPGenericClientConnection : public KTCPFramedConnection
{
public:
    /** Connects at once (3000 ms); active when that succeeded. Without a description the
        connection writes "KTCPGenericClientConnection->KTCPClientConnection: Null framing
        type! Abort!" and closes. Does not start the thread. */
    KTCPGenericClientConnection (const juce::String& address, int port, const KGenericProtocolDescription* description,
                                 const KNetworkSettings& settings);

    /** Writes the request and reads the next message into reply (grown when smaller),
        waiting at most the generic reply wait (10000 ms) of silence. The message's length;
        -1 when the connection is inactive, or when the write or the read failed, the latter
        two closing the connection. Holds the socket lock throughout. */
    int KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply);

    /** The description the connection was made for (not owned; may be gone: only compare). */
    const KGenericProtocolDescription* KgetProtocolDescription() const noexcept { return description; }

private:
    const KGenericProtocolDescription* const description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPGenericClientConnection)
};
