#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KNetworkSettings.h"
#include "net/KNetworkTimerListener.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** Gives every registered listener one call per tick (1000 ms) on the message thread, and
    keeps the tick alive: a watchdog thread restarts the timer when no tick has come for
    longer than the watchdog limit (4000 ms).

    The console uses the process-wide instance (KgetInstance, made on first use, deleted by
    KdeleteInstance at shutdown, after which none is made again). Tests make instances of
    their own with shortened settings; an instance ticks once KstartManager has run. Delete
    an instance on the message thread. */
class KNetworkTimerManager : public juce::Timer,
                             public juce::Thread
{
public:
    explicit KNetworkTimerManager (const KNetworkSettings& settings = {});
    ~KNetworkTimerManager() override;

    /** The process-wide instance, made and started on the first call; null once
        KdeleteInstance has run. Callers test for null and then do without the tick. */
    static KNetworkTimerManager* KgetInstance();

    /** The process-wide instance if it exists; never makes one. */
    static KNetworkTimerManager* KfindInstance();

    /** Shuts the process-wide instance down and deletes it; from then on KgetInstance
        answers null. Called once by the console's destructor, on the message thread. */
    static void KdeleteInstance();

    /** Starts the timer and the watchdog thread. */
    void KstartManager();

    /** Appends the listener unless it is null or already registered. Any thread, also from
        inside a tick; never waits for a tick. */
    void KaddTimerListener (KNetworkTimerListener* listener);

    /** Removes the listener if it is registered. Any thread, also from inside a tick. Once it
        returns the listener gets no tick, and none of its ticks runs on another thread (it
        waits for one that does): its owner may delete it. So never call it holding a lock
        that the listener's tick takes, or from a thread its tick waits for. */
    void KremoveTimerListener (KNetworkTimerListener* listener);

    /** The tick: calls every listener, the last registered first, once the watchdog runs.
        No lock of the manager is held while a listener runs, so that a listener's tick may
        stop threads that are signing other listeners on or off at that moment. */
    void timerCallback() override;

    /** The watchdog. */
    void run() override;

private:
    const KNetworkSettings settings;

    KConcurrentListenerList<KNetworkTimerListener> listeners;

    // True until the watchdog runs, and again once it has ended or shutdown has begun.
    std::atomic<bool> watchdogStopped { true };

    // Milliseconds left before the watchdog takes the tick for lost.
    std::atomic<int> countdown { 0 };

    // Only the process-wide instance ends the process-wide run of managers.
    bool processWide = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkTimerManager)
};
