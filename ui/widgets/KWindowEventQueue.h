#pragma once

#include <juce_events/juce_events.h>

/** Keeps the display's events from waiting for the next input. The framework handles the
    events of its X11 connection when the connection becomes readable; its own waits for the
    server outside that handling (a window it takes away from a timer or a posted call: a
    closed dialog, a tooltip, a drag image) read the events that arrive meanwhile into the
    connection's queue, where nothing announces them. The window underneath then keeps the
    picture of the window that went away until some input, a mouse move, reaches the display.
    The watcher looks at that queue 25 times a second and, when events wait there, sends the
    connection a message of its own, so that the framework handles them at once.

    The console's main window keeps one for its life. Does nothing without a display
    connection. Message thread. */
class KWindowEventQueueWatcher : private juce::Timer
{
public:
    static constexpr int kCheckIntervalMs = 40;

    KWindowEventQueueWatcher();
    ~KWindowEventQueueWatcher() override;

    /** Looks at the queue once: true when events waited there and the framework was woken. */
    bool KwakeForWaitingEvents();

private:
    void timerCallback() override;

    unsigned long wakeWindow = 0; // the native window the wake-up messages are addressed to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWindowEventQueueWatcher)
};
