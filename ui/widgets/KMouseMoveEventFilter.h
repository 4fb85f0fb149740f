#pragma once

#include "foundation/KListenerList.h"

#include <juce_events/juce_events.h>

/** A receiver of the drags that the mouse-move filter hands on. Kinds in use: 1 move or resize
    the selection (dx, dy, dw, dh), 2 rubber band (x, y, width, height), 3 a thumb's drag offset
    (dx, dy, 0, 0); a receiver ignores the kinds it does not handle. */
class KMouseFilterEventListener
{
public:
    virtual ~KMouseFilterEventListener() = default;

    virtual void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) = 0;
};

/** Coalesces mouse drags: a handler posts its newest drag instead of acting on it, and at most
    once per 40 ms the newest one is handed to every registered listener, the last registered
    first. One instance serves the process; the console deletes it at exit.

    The listener list belongs to the message thread; the pending event is guarded by a lock, so
    that a post may come from any thread. A listener may post, cancel, register or remove
    listeners (itself included) while it is called. */
class KMouseMoveEventFilter : private juce::Timer
{
public:
    /** The wait between the first post and the delivery. */
    static constexpr int kDeliveryIntervalMs = 40;

    /** The process-wide filter, made on the first call. Never null. */
    static KMouseMoveEventFilter* KgetInstance();

    /** Deletes the process-wide filter, if any (its listeners are not touched). */
    static void KdeleteInstance();

    /** The process-wide filter, or null before the first KgetInstance. */
    static KMouseMoveEventFilter* KgetInstanceWithoutCreating() noexcept;

    ~KMouseMoveEventFilter() override;

    /** Replaces any pending event with this one; the first post after a delivery or a cancel
        starts the 40 ms wait, later ones leave its deadline alone. */
    void KpostMouseMove (int kind, int a, int b, int c, int d);

    /** Drops the pending event (kind 0, values 0) and stops the wait. */
    void KcancelMouseMove();

    /** Appends the listener; null and one already registered are ignored. Message thread. */
    void KaddListener (KMouseFilterEventListener* listener);

    /** Removes the listener if registered; a pending event stays. Message thread. */
    void KremoveListener (KMouseFilterEventListener* listener);

    /** The pending event as it stands: a release applies the move it would otherwise drop. */
    struct KPendingEvent
    {
        bool pending = false;
        int kind = 0;
        int values[4] {};
    };
    KPendingEvent KgetPendingEvent() const;

    int KgetNumListeners() const noexcept { return listeners.Ksize(); }

    bool KisWaiting() const noexcept { return isTimerRunning(); }

private:
    KMouseMoveEventFilter() = default;

    void timerCallback() override;

    KListenerList<KMouseFilterEventListener> listeners;

    juce::CriticalSection lock;
    KPendingEvent event;
    double waitStartedMs = 0.0;   // when the first post after idle started the wait

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMouseMoveEventFilter)
};
