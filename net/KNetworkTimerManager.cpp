#include "net/KNetworkTimerManager.h"

#include "foundation/KLogger.h"

namespace
{
    // The process-wide instance. It is deliberately a plain pointer: the console deletes it
    // on the message thread before exit, and a manager must never be destroyed by static
    // destruction after the message manager is gone.
    struct TimerManagerSlot
    {
        juce::CriticalSection creationLock;
        KNetworkTimerManager* instance = nullptr;
        std::atomic<bool> shutDown { false };
    };

    TimerManagerSlot& timerManagerSlot()
    {
        static TimerManagerSlot slot;
        return slot;
    }
}

KNetworkTimerManager::KNetworkTimerManager (const KNetworkSettings& s)
    : juce::Thread ("KNetworkTimerThrad"),
      settings (s)
{
}

KNetworkTimerManager::~KNetworkTimerManager()
{
    watchdogStopped = true;
    stopThread (settings.watchdogStopWaitMs);
    stopTimer();
}

KNetworkTimerManager* KNetworkTimerManager::KgetInstance()
{
    auto& slot = timerManagerSlot();
    const juce::ScopedLock creation (slot.creationLock);

    if (slot.shutDown)
        return nullptr;

    if (slot.instance == nullptr)
    {
        slot.instance = new KNetworkTimerManager();
        slot.instance->processWide = true;
        slot.instance->KstartManager();
    }

    return slot.instance;
}

KNetworkTimerManager* KNetworkTimerManager::KfindInstance()
{
    auto& slot = timerManagerSlot();
    const juce::ScopedLock creation (slot.creationLock);
    return slot.instance;
}

void KNetworkTimerManager::KdeleteInstance()
{
    auto& slot = timerManagerSlot();
    const juce::ScopedLock creation (slot.creationLock);

    if (slot.instance == nullptr)
        return;

    // Set here as well as by the ending watchdog: a watchdog stopped before its thread got
    // to run would never set it, and no manager may come back after shutdown.
    slot.shutDown = true;

    std::unique_ptr<KNetworkTimerManager> doomed (slot.instance);
    slot.instance = nullptr;
    doomed->watchdogStopped = true;
    doomed->stopThread (doomed->settings.watchdogStopWaitMs);
}

void KNetworkTimerManager::KstartManager()
{
    startTimer (settings.tickPeriodMs);
    startThread();
    countdown = settings.watchdogLimitMs;
}

void KNetworkTimerManager::KaddTimerListener (KNetworkTimerListener* listener)
{
    listeners.Kadd (listener);
}

void KNetworkTimerManager::KremoveTimerListener (KNetworkTimerListener* listener)
{
    listeners.Kremove (listener);
}

void KNetworkTimerManager::timerCallback()
{
    countdown = settings.watchdogLimitMs;

    if (! watchdogStopped)
        listeners.Kcall ([] (KNetworkTimerListener& l) { l.KnetworkTimerCallback(); });
}

void KNetworkTimerManager::run()
{
    watchdogStopped = false;

    while (! threadShouldExit())
    {
        wait (settings.watchdogWakeMs);
        countdown -= settings.watchdogWakeMs;

        if (countdown < 0)
        {
            if (watchdogStopped)
                break;

            KUtility::KwriteLog (K_LOG_ERROR, "***** Detected failed timer, need to restart timer");
            stopTimer();
            startTimer (settings.tickPeriodMs);
            countdown = settings.watchdogLimitMs;
        }

        if (watchdogStopped)
            break;
    }

    stopTimer();
    watchdogStopped = true;

    if (processWide)
        timerManagerSlot().shutDown = true;
}
