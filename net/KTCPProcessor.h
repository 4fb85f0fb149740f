#pragma once

#include "net/KFraming.h"
#include "net/KNetworkSettings.h"
#include "net/KServerListener.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** The thread of one accepted stream connection ("TCP Processor Thread"): reads the stream,
    cuts it into messages by its kind's framing, hands each message with a reply block to
    its server (the owner, a KServerProcessListener, which calls the server's listeners on
    this thread) and writes back the reply they leave.

    The server makes the processor, announces it, starts its thread, ages it on the tick and
    removes it when it has stopped (peer closed, idle too long) or when the server stops.
    Each kind supplies run(), normally by calling krunStream with its framing. */
class KTCPProcessor : public juce::Thread
{
public:
    /** port: the server's listening port. Owns the socket. */
    KTCPProcessor (std::unique_ptr<juce::StreamingSocket> socket, KServerProcessListener* owner, int port,
                   const KNetworkSettings& settings);

    /** Stops the thread if it still runs, closes the connection and deletes the socket. */
    ~KTCPProcessor() override;

    /** Writes all the bytes to the peer, waiting at most the write wait (3000 ms) for the
        socket before each write. False without a connected socket, on a time-out or a write
        error; true at once for size 0. Any thread; not serialised with the reply writer. */
    bool KsendMessage (const void* data, int size);

    /** Marks the processor stopped and wakes its thread. Returns once no message is being
        handed to the owner; the owner is never called again after that. */
    void KstopProcessor();

    /** One tick of ageing: true when the processor has stopped or, not busy, has now been
        idle for longer than limit (then the server stops and removes it). */
    bool KcheckIdle (int limit);

    bool KisStopped() const;
    bool KisBusy() const;

    /** The server's listening port. */
    int KgetPort() const noexcept { return port; }

    /** -1 until a listener gives the connection an ID (when the server announces it); the
        ID comes with every message of the connection. */
    void KsetConnectionID (int id) noexcept { connectionID = id; }
    int KgetConnectionID() const noexcept { return connectionID; }

protected:
    /** How a kind cuts its stream and sizes its blocks. */
    struct KStreamFraming
    {
        /** Begins every log line: the kind's class name. */
        const char* className;

        /** The input and reply blocks start with this size; a block that grew returns to it
            ten frames later. */
        int blockSize;

        /** Cuts the buffered bytes; the bytes a cut drops are lost, its frame is handled. */
        KFraming::Cutter cut;

        /** The largest frame the kind takes (for the log line of a refused one). */
        int maxFrame;

        /** After a frame, writes "Still has data in buffer size <n>" when bytes remain. */
        bool reportLeftOver;
    };

    /** The loop every kind shares: log lines "<className>->run: ...", reading, cutting,
        growing and shrinking the blocks, handing frames on and writing replies. */
    void krunStream (const KStreamFraming& framing);

    const KNetworkSettings& KgetSettings() const noexcept { return settings; }

private:
    const KNetworkSettings settings;
    std::unique_ptr<juce::StreamingSocket> socket;
    const int port;
    std::atomic<int> connectionID { -1 };

    // Cleared by the peer's close: JUCE's flag stays set when the peer goes.
    std::atomic<bool> connected { true };

    // Guards stopped, busy and the idle time.
    mutable juce::CriticalSection lock;
    bool stopped = false;
    bool busy = false;
    int idleTime = 0;

    // Held while the owner is called, so that stopping can wait for a hand-over to end.
    // Re-entrant: a listener that stops this processor on its own thread does not block.
    juce::CriticalSection deliveryLock;
    KServerProcessListener* owner;

    bool kshouldRun() const;
    void ksetStopped();
    void kdeliver (const char* className, juce::MemoryBlock& input, int length, juce::MemoryBlock& reply);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KTCPProcessor)
};
