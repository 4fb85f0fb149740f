#pragma once

#include "net/KNetworkSettings.h"
#include "net/KServerListener.h"

#include <juce_core/juce_core.h>

/** One pooled delivery thread of a datagram server: takes one message at a time from the
    receive thread and hands it to its server (the owner, a KServerProcessListener), which
    calls the server's listeners on this thread. The buffer starts at the settings' size
    and grows to the largest message, never shrinking. After more than the idle limit
    without a message the processor stops taking messages and its server retires it. */
class KUDPProcessor : public juce::Thread
{
public:
    KUDPProcessor (KServerProcessListener* owner, const KNetworkSettings& settings);

    /** Stops the thread if it still runs. */
    ~KUDPProcessor() override;

    /** Takes a copy of the message and wakes the thread, if the processor is alive and not
        busy; false otherwise. Called by the server's receive thread. */
    bool KprocessMessage (const void* data, int size);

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

    // Guards the flags, the idle time, the size and the buffer.
    mutable juce::CriticalSection lock;
    bool alive = true;
    bool stopRequested = false;
    bool busy = false;
    int idleTime = 0;
    int size = 0;
    juce::MemoryBlock data;

    // Held while the owner is called, so that stopping can wait for a delivery to end.
    // Re-entrant: a listener that stops its own server on this thread does not block.
    juce::CriticalSection deliveryLock;
    KServerProcessListener* owner;

    bool kisStopRequested();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPProcessor)
};
