#pragma once

#include "foundation/KListenerList.h"
#include "net/KPembraProtocolListener.h"
#include "net/KTCPStreamLink.h"

#include <juce_core/juce_core.h>

/** One stream connection of a KTCPPembraClient to one device port, with a thread of its own
    ("TCP_Pembra_<port>"). The thread sends the keep-alive message (the first at once, then
    every keep-alive period) and, on an asynchronous connection, reads every frame that comes
    and hands it to the listeners. Requests with a reply run on the caller's thread and are
    refused on asynchronous connections.

    Frames run from ESC to CR. Bytes before ESC are dropped; a frame not yet complete stays
    buffered between reads, however long the pause, and is dropped only when the connection
    closes or the frame outgrows the text frame maximum (with a level-1 line).

    Made, retired and stopped only by its client; deleted by the thread clean-up manager or by
    the client's stop, never while its thread runs. Writing (KsendMessage, which closes the
    connection when all three attempts fail) and the state its client looks at come from the
    stream link.

    Lock order: the socket lock is held for one read or one exchange at a time; keep-alive
    replies of a connection that is not asynchronous reach the listeners while it is held. */
class KTCPPembraClientConnection : public juce::Thread,
                                   public KTCPStreamLink
{
public:
    /** Connects at once (3000 ms); active when that succeeded. Does not start the thread.
        The keep-alive bytes are copied; none (or length 0) means no keep-alive. */
    KTCPPembraClientConnection (juce::uint64 deviceID, const juce::String& address, int port, bool asynchronous,
                                const void* keepAlive, int keepAliveLength, const KNetworkSettings& settings);

    /** Stops the thread if it still runs and closes the socket. */
    ~KTCPPembraClientConnection() override;

    /** Writes the request and reads the next frame into reply (grown to the frame's length
        when smaller), waiting at most timeoutMs of silence. Answers the frame's length, also
        stored in replyLength; -1 (replyLength 0) on an asynchronous connection, when the
        connection is inactive, or when the write or the read failed, the latter two closing
        the connection. Holds the socket lock throughout. */
    int KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply, int& replyLength, int timeoutMs);

    /** The next frame into reply (see KsendMessageAndGetReply), waiting at most timeoutMs of
        silence; -1 when none came, when the peer closed the connection, when the connection
        is stopped or its thread is told to exit. A frame not yet complete stays buffered. */
    int kreadNextStartStopFramingMessage (juce::MemoryBlock& reply, int& length, int timeoutMs);

    /** Under the socket lock: stopped, inactive, the socket closed and deleted, the buffered
        bytes dropped. */
    void kcloseConnection();

    /** Listeners take no lock: the client adds itself before the thread starts and removes
        itself once the connection is retired or its thread has stopped. */
    void KaddListener (KPembraProtocolListener* listener);
    void KremoveListener (KPembraProtocolListener* listener);

    /** The thread's loop. */
    void run() override;

private:
    const juce::uint64 deviceID;
    const bool asynchronous;
    const juce::MemoryBlock keepAlive;
    KListenerList<KPembraProtocolListener> listeners;

    // Bytes received and not yet handed out; guarded by the socket lock.
    juce::MemoryBlock receive;
    int buffered = 0;
    int receiveCountdown = -1; // frames until a grown buffer shrinks; -1 while it has its first size

    int kreadFrame (juce::MemoryBlock& reply, int& length, int timeoutMs);
    void kgrowReceive (size_t size);
    void kdropFront (int count);
    void kdeliver (juce::MemoryBlock& message, int length);
    void ksendKeepAlive (juce::MemoryBlock& block);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPPembraClientConnection)
};
