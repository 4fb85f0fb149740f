#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KFraming.h"
#include "net/KGenericProtocolListener.h"
#include "net/KTCPStreamLink.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One stream connection of a generic-protocol or control-logic client to one remote, with a
    thread of its own that reads the messages the remote sends and hands each one to its
    listeners (in practice its client) as KprocessGenericMessage (0, address, port, ...).

    The bytes are cut into messages by the connection's framing (start and stop bytes, stop
    bytes, or whatever one read gives) in a receive buffer of a fixed size (1024 bytes) that
    never grows. A message not yet complete stays buffered between reads, however long the
    pause; buffered bytes are dropped when the connection closes, when they come before the
    start bytes, or when a begun message fills the buffer (with a level-1 line). A framing
    with another frame type reads nothing: its reads answer -1 at once.

    The thread reads once per round (one poll of 10 ms) while the connection is active and
    rests 50 ms after every round, so a connection delivers at most about twenty messages a
    second; it ends when it is told to exit or the connection is stopped. A read that finds
    the peer gone closes the connection, which its client then removes on the tick.

    Made, retired and stopped only by its client; deleted by the thread clean-up manager or by
    the client's stop, never while its thread runs. Writing (KsendMessage, which closes the
    connection when all three attempts fail) and the state its client looks at come from the
    stream link. Lock order: the socket lock is held for one read or one exchange at a time;
    listeners are called after it is released. */
class KTCPFramedConnection : public juce::Thread,
                             public KTCPStreamLink
{
public:
    /** Stops the thread if it still runs and closes the socket. */
    ~KTCPFramedConnection() override;

    /** The next message into message (grown to the message's length when smaller), waiting
        at most timeoutMs of silence (a connection that polls once waits one poll whatever
        the time-out): the message's length, or -1 when none came, when the framing frames
        nothing, when the peer closed the connection, when the connection is stopped or its
        thread is told to exit. Takes the socket lock. */
    int kreadNextMessage (juce::MemoryBlock& message, int timeoutMs);

    /** Under the socket lock: stopped, inactive, the socket closed and deleted, the buffered
        bytes dropped. */
    void kcloseConnection();

    /** The client adds itself before the thread starts and removes itself once the connection
        is retired or its thread has stopped; once a removal has returned, the listener is not
        called again. */
    void KaddListener (KGenericProtocolListener* listener);
    void KremoveListener (KGenericProtocolListener* listener);

    /** The thread's loop. */
    void run() override;

protected:
    /** className begins the log lines, threadName names the thread; singlePoll makes every
        read one poll whatever its time-out. Does not connect and does not start the thread. */
    KTCPFramedConnection (const char* className, const juce::String& threadName, const juce::String& address, int port,
                          const KFramingParameters& framing, bool singlePoll, const KNetworkSettings& settings);

    /** Whether the framing can cut a message at all. */
    bool KframesAnything() const noexcept;

private:
    const juce::String className;
    const KFramingParameters framing;
    const bool singlePoll;
    KConcurrentListenerList<KGenericProtocolListener> listeners;

    // Bytes received and not yet handed out; guarded by the socket lock.
    std::vector<juce::uint8> receive;
    int buffered = 0;

    void kdropFront (int count);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPFramedConnection)
};
