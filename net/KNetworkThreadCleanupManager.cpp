/*
 * Stops and deletes finished threads on a thread of its own, so that whoever hands one over need
 * not wait for it to end. KaddThread queues the thread and wakes run, which takes the queue in
 * order of arrival, one thread at a time. One lock guards the queue; a separate one guards the
 * making and deleting of the process-wide instance.
 */
#include "net/KNetworkThreadCleanupManager.h"

#include "foundation/KLogger.h"

namespace
{
    // The process-wide instance; a plain pointer for the same reason as the timer
    // manager's: it is deleted by the console, never by static destruction.
    struct CleanupManagerSlot
    {
        juce::CriticalSection creationLock;
        KNetworkThreadCleanupManager* instance = nullptr;
    };

    CleanupManagerSlot& cleanupManagerSlot()
    {
        static CleanupManagerSlot slot;
        return slot;
    }
}

KNetworkThreadCleanupManager::KNetworkThreadCleanupManager (const KNetworkSettings& s)
    : juce::Thread ("KNetworkCleanupThrad"),
      settings (s)
{
}

KNetworkThreadCleanupManager::~KNetworkThreadCleanupManager()
{
    stopThread (settings.cleanupStopWaitMs);

    // Once asked to stop, run leaves after the thread in hand, so those still queued are stopped
    // and deleted here.
    while (auto thread = ktakeNextThread())
        thread->stopThread (settings.cleanupStopWaitMs);
}

KNetworkThreadCleanupManager* KNetworkThreadCleanupManager::KgetInstance()
{
    auto& slot = cleanupManagerSlot();
    const juce::ScopedLock creation (slot.creationLock);

    if (slot.instance == nullptr)
    {
        slot.instance = new KNetworkThreadCleanupManager();
        slot.instance->KstartManager();
    }

    return slot.instance;
}

void KNetworkThreadCleanupManager::KdeleteInstance()
{
    auto& slot = cleanupManagerSlot();
    const juce::ScopedLock creation (slot.creationLock);

    // Declared after the lock, so the manager is deleted while the lock is still held: a
    // concurrent KgetInstance waits for that and then makes a new one.
    std::unique_ptr<KNetworkThreadCleanupManager> doomed (slot.instance);
    slot.instance = nullptr;
}

void KNetworkThreadCleanupManager::KstartManager()
{
    startThread();
}

void KNetworkThreadCleanupManager::KaddThread (std::unique_ptr<juce::Thread> thread)
{
    if (thread == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        queue.push_back (std::move (thread));
    }

    notify();
}

std::unique_ptr<juce::Thread> KNetworkThreadCleanupManager::ktakeNextThread()
{
    const juce::ScopedLock sl (lock);

    if (queue.empty())
        return nullptr;

    auto thread = std::move (queue.front());
    queue.pop_front();
    return thread;
}

void KNetworkThreadCleanupManager::run()
{
    if (threadShouldExit())
        return;

    for (;;)
    {
        bool empty = false;
        {
            const juce::ScopedLock sl (lock);
            empty = queue.empty();
        }

        // A hand-over between the check and this wait is not missed: notify leaves the event
        // signalled, and wait returns at once.
        if (empty)
            wait (settings.cleanupIdleWakeMs);

        auto thread = ktakeNextThread();

        if (thread == nullptr)
        {
            if (threadShouldExit())
                return;
            continue;
        }

        // Stopping and deleting happen outside the lock, so a hand-over never waits for a
        // thread to wind down.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        thread->stopThread (settings.cleanupStopWaitMs);
        const auto elapsed = (juce::int64) (juce::Time::getMillisecondCounterHiRes() - started);

        // The elapsed time is cut to whole milliseconds: with a limit of 200, a stop of 200.9 ms
        // goes unreported and one of 201 ms is logged.
        if (elapsed > settings.slowStopReportMs)
            KUtility::KwriteLogText (K_LOG_ERROR, "KNetworkThreadCleanupManager::run: **** Thread stopped using more than "
                                                      + juce::String (settings.slowStopReportMs) + "ms : " + juce::String (elapsed));

        thread.reset();

        if (threadShouldExit())
            return;
    }
}
