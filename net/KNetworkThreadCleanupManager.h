#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>

/** Takes over socket threads that their owners have finished with (idle delivery threads,
    closed connections, the threads of a stopped server), stops each one and deletes it on
    its own thread, one at a time in the order of hand-over, so that neither the tick nor a
    server waits while a thread winds down.

    Every owner of a socket thread hands it over (KNetworkContext::KhandOverThread) and
    forgets it; it never deletes such a thread itself. The console uses the process-wide
    instance (KgetInstance, made on first use; KdeleteInstance at shutdown, after the timer
    manager's). Tests make instances of their own. */
class KNetworkThreadCleanupManager : public juce::Thread
{
public:
    explicit KNetworkThreadCleanupManager (const KNetworkSettings& settings = {});

    /** Stops the manager's thread, then stops and deletes every thread still queued. */
    ~KNetworkThreadCleanupManager() override;

    /** The process-wide instance, made and started on the first call. */
    static KNetworkThreadCleanupManager* KgetInstance();

    /** Deletes the process-wide instance, stopping and deleting what is still queued. */
    static void KdeleteInstance();

    /** Starts the clean-up thread. */
    void KstartManager();

    /** Takes the thread over and wakes the clean-up thread. Any thread; never waits for a
        thread to stop. Null is ignored. */
    void KaddThread (std::unique_ptr<juce::Thread> thread);

    /** The clean-up loop. */
    void run() override;

private:
    const KNetworkSettings settings;

    juce::CriticalSection lock;
    std::deque<std::unique_ptr<juce::Thread>> queue;

    std::unique_ptr<juce::Thread> ktakeNextThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNetworkThreadCleanupManager)
};
