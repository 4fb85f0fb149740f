#pragma once

#include "net/KTCPStreamLink.h"

#include <juce_core/juce_core.h>

/** One open stream connection of a KTCPClient to one remote (address and port). It has no
    thread: every read happens inside a caller's exchange, which holds the socket lock from
    the request to the end of the reply, so that exchanges with one remote are serialised.
    Made, aged and destroyed only by its client; writing (KsendMessage), the state its client
    looks at and the close come from the stream link.

    A connection that became inactive (failed connect, failed send, reply time-out) never
    comes back; its client removes it on the next tick and the next request connects anew. */
class KTCPClientConnection : public KTCPStreamLink
{
public:
    /** Connects at once (3000 ms); active when that succeeded. */
    KTCPClientConnection (const juce::String& address, int port, const KNetworkSettings& settings);

    /** One exchange under the socket lock. With flushFirst, bytes already waiting are read
        and dropped (100 at a time) before the request is written. The reply is read into
        reply, up to capacity bytes, until the buffer is full or, with useTerminator, the last
        byte received is the terminator; each read sleeps until bytes come, within the reply
        budget (55000 ms) in all.
        Answers the reply's byte count (0 at once for capacity 0); 0 when the connection was
        already inactive; -1 when the request could not be written. When the reply does not
        complete within the budget (or the peer closes first), the bytes received so far, and
        the connection is closed. */
    int KsendMessageAndGetReply (const void* data, int size, void* reply, int capacity, bool flushFirst,
                                 bool useTerminator, juce::uint8 terminator);

    /** Under the socket lock: inactive, the socket closed and deleted. */
    void kcloseConnection() { Kclose(); }

private:
    void kdropWaitingInput();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPClientConnection)
};
