#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

class KNetworkTimerManager;
class KNetworkThreadCleanupManager;

/** What a socket object of the transport leans on: its times and sizes, the manager that
    gives it the housekeeping tick and the manager that takes over its finished threads.

    Every server and client takes one at construction and keeps a copy. The default context
    is the console's: default settings and the process-wide managers, looked up each time
    they are needed, so that an object that starts after shutdown simply goes without a tick.
    Tests make managers of their own and point a context at them; the managers are not owned
    and must outlive every object made with the context. */
struct KNetworkContext
{
    KNetworkSettings settings;

    /** Null: the process-wide timer manager. */
    KNetworkTimerManager* timerManager = nullptr;

    /** Null: the process-wide clean-up manager. */
    KNetworkThreadCleanupManager* cleanupManager = nullptr;

    /** The timer manager to register with; makes the process-wide one on first use, and is
        null once it has been shut down. */
    KNetworkTimerManager* KgetTimerManager() const;

    /** The timer manager to unregister from; never makes the process-wide one. */
    KNetworkTimerManager* KfindTimerManager() const;

    /** Hands a finished socket thread to the clean-up manager, which stops and deletes it.
        The caller forgets the thread; null is ignored. */
    void KhandOverThread (std::unique_ptr<juce::Thread> thread) const;
};
