#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KPembraProtocolListener.h"
#include "net/KStreamPoller.h"
#include "net/KTCPStreamLink.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** One stream connection of a KTCPPembraClient to one device port. It has no thread of its
    own: its client's poller (KStreamPoller) serves it on a worker when its keep-alive is due
    (the first at once, then every keep-alive period) and, on an asynchronous connection,
    when its socket has something to read, whose every whole frame goes to the listeners.
    Requests with a reply run on the caller's thread and are refused on asynchronous
    connections.

    Frames run from ESC to CR. Bytes before ESC are dropped; a frame not yet complete stays
    buffered between reads, however long the pause, and is dropped only when the connection
    closes or the frame outgrows the text frame maximum (with a level-1 line).

    Made, retired and stopped only by its client, which deletes it once its poller no longer
    watches it. Writing (KsendMessage, which closes the connection when all three attempts
    fail) and the state its client looks at come from the stream link.

    Lock order: the socket lock is held for one read or one exchange at a time; keep-alive
    replies of a connection that is not asynchronous reach the listeners while it is held. */
class KTCPPembraClientConnection : public KTCPStreamLink,
                                   public KStreamPoller::KWatched
{
public:
    /** Connects at once (3000 ms); active when that succeeded. The keep-alive bytes are
        copied; none (or length 0) means no keep-alive. */
    KTCPPembraClientConnection (juce::uint64 deviceID, const juce::String& address, int port, bool asynchronous,
                                const void* keepAlive, int keepAliveLength, const KNetworkSettings& settings);

    ~KTCPPembraClientConnection() override;

    /** Writes the request and reads the next frame into reply (grown to the frame's length
        when smaller), waiting at most timeoutMs of silence. Answers the frame's length, also
        stored in replyLength; -1 (replyLength 0) on an asynchronous connection, when the
        connection is inactive, or when the write or the read failed, the latter two closing
        the connection. Holds the socket lock throughout. */
    int KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply, int& replyLength, int timeoutMs);

    /** The next frame into reply (see KsendMessageAndGetReply), waiting at most timeoutMs of
        silence (0: only what can be read without waiting); -1 when none came, when the peer
        closed the connection, when the connection is stopped or asked to stop. A frame not
        yet complete stays buffered. */
    int kreadNextStartStopFramingMessage (juce::MemoryBlock& reply, int& length, int timeoutMs);

    /** Under the socket lock: stopped, inactive, the socket closed and deleted, the buffered
        bytes dropped. */
    void kcloseConnection();

    /** Ends a read in progress (a request's, within one read wait) and every later one; the
        client's stop. */
    void KrequestStop() noexcept
    {
        stopRequested = true;
        KinterruptReads();
    }

    /** The client adds itself before the connection is watched and removes itself once it no
        longer is; once a removal has returned, the listener is not called again. */
    void KaddListener (KPembraProtocolListener* listener);
    void KremoveListener (KPembraProtocolListener* listener);

    //==============================================================================
    // What its client's poller asks

    /** The socket on an asynchronous, active connection; -1 otherwise. */
    int kgetWatchedHandle() override;

    /** The time of the next keep-alive; none without a keep-alive message or once inactive. */
    double kgetDueTime() override;

    /** Hands on every whole frame that can be read now, and sends the keep-alive when due (on
        a connection that is not asynchronous, an exchange whose reply goes to the listeners;
        while a request's exchange holds the socket, the keep-alive goes shortly after). */
    void kserve (bool readable, bool due) override;

private:
    const juce::uint64 deviceID;
    const bool asynchronous;
    const juce::MemoryBlock keepAlive;
    KConcurrentListenerList<KPembraProtocolListener> listeners;
    std::atomic<bool> stopRequested { false };

    // The first keep-alive goes at once.
    std::atomic<double> nextKeepAlive { 0.0 };

    // Bytes received and not yet handed out; guarded by the socket lock.
    juce::MemoryBlock receive;
    int buffered = 0;
    int receiveCountdown = -1; // frames until a grown buffer shrinks; -1 while it has its first size

    // The block frames are handed out in, by the one worker that serves the connection.
    juce::MemoryBlock message;
    int messageCountdown = -1;

    int kreadFrame (juce::MemoryBlock& reply, int& length, int timeoutMs);
    void kgrowReceive (size_t size);
    void kdropFront (int count);
    void kdeliver (juce::MemoryBlock& block, int length);
    void kreadAvailableFrames();
    void ksendKeepAlive();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPPembraClientConnection)
};
