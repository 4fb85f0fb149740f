#pragma once

#include "net/KNetworkSettings.h"
#include "net/KServerListener.h"

#include <juce_core/juce_core.h>

#include <functional>

/** One delivery thread of a datagram server: takes one message at a time from the receive
    thread and hands it to its server (the owner, a KServerProcessListener), which calls the
    server's listeners on this thread. The buffer starts at the settings' size and grows to
    the largest message, never shrinking. After more than the idle limit without a message
    the processor stops taking messages and its server retires it.

    A server keeps only a few of them; when it holds more messages than processors, the ones
    left wait in the server's queue. Each processor that finishes a message asks its server
    for the next one (the whenIdle call) while it still counts as busy, and goes on with it
    without sleeping; only when none waits does the server let it go idle. So a stream of
    messages costs the processor no sleep and no wake-up per message. */
class KUDPProcessor : public juce::Thread
{
public:
    /** whenIdle, when given, is called on the processor's thread each time it has finished a
        message, while its owner still delivers to it and the processor is still busy: it
        either hands the processor its next message (KtakeNextMessage) or lets it go idle
        (KbecomeIdle). Without it, or once the owner has let the processor go, the processor
        goes idle by itself. */
    KUDPProcessor (KServerProcessListener* owner, const KNetworkSettings& settings,
                   std::function<void (KUDPProcessor&)> whenIdle = {});

    /** Stops the thread if it still runs. */
    ~KUDPProcessor() override;

    /** Takes a copy of the message (with the sender's dotted address) and wakes the thread,
        if the processor is alive and not busy; false otherwise. */
    bool KprocessMessage (const void* data, int size, const juce::String& sender = {});

    /** From whenIdle: the next message in place of the one just delivered, taken without a
        wake-up (the processor goes on with it at once). */
    void KtakeNextMessage (const void* data, int size, const juce::String& sender);

    /** From whenIdle: no message is left for the processor; it becomes idle, so that
        KprocessMessage gives it one again. */
    void KbecomeIdle();

    /** True while it holds a message. */
    bool KisBusy() const;

    /** One tick of ageing; true when the processor must be retired. A busy processor never
        is. */
    bool KcheckIdle();

    /** Asks the thread to stop and wakes it. Returns once no delivery to the owner is in
        progress; the owner is never called again after that. */
    void KstopProcessor();

    /** The delivery loop. */
    void run() override;

private:
    const KNetworkSettings settings;
    const std::function<void (KUDPProcessor&)> whenIdle;

    // Guards the flags, the idle time, the size, the sender and the buffer.
    mutable juce::CriticalSection lock;
    bool alive = true;
    bool stopRequested = false;
    bool busy = false;
    int idleTime = 0;
    int size = 0;
    juce::String sender;
    juce::MemoryBlock data;

    // Held while the owner is called, so that stopping can wait for a delivery to end.
    // Re-entrant: a listener that stops its own server on this thread does not block.
    juce::CriticalSection deliveryLock;
    KServerProcessListener* owner;

    bool kisStopRequested();

    /** Under the lock: the message into the buffer. */
    void kholdMessage (const void* message, int messageSize, const juce::String& from);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPProcessor)
};
