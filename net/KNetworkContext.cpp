/*
 * Picks the manager set in the context, or else the process-wide one, anew at each call.
 */
#include "net/KNetworkContext.h"

#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"

KNetworkTimerManager* KNetworkContext::KgetTimerManager() const
{
    return timerManager != nullptr ? timerManager : KNetworkTimerManager::KgetInstance();
}

KNetworkTimerManager* KNetworkContext::KfindTimerManager() const
{
    return timerManager != nullptr ? timerManager : KNetworkTimerManager::KfindInstance();
}

void KNetworkContext::KhandOverThread (std::unique_ptr<juce::Thread> thread) const
{
    if (thread == nullptr)
        return;

    // KgetInstance makes and starts a manager when there is none, so a thread handed over after
    // KdeleteInstance still gets one.
    auto* manager = cleanupManager != nullptr ? cleanupManager : KNetworkThreadCleanupManager::KgetInstance();
    manager->KaddThread (std::move (thread));
}
