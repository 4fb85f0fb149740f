#include "services/KDeviceService.h"

#include "foundation/KLogger.h"

KDeviceService::KDeviceService (const juce::String& name, const char* who, int KNetworkSettings::*period)
    : juce::Thread (name), className (who), periodField (period)
{
}

KDeviceService::~KDeviceService()
{
    // The process-wide services are stopped by the console before exit; this only keeps a
    // forgotten thread from running on into a destroyed object.
    stopThread (context.settings.serviceStopWaitMs);
}

void KDeviceService::KsetNetworkContext (const KNetworkContext& newContext)
{
    jassert (! isThreadRunning()); // the loop reads the period while it runs
    context = newContext;
}

void KDeviceService::KstartServiceThread()
{
    startThread();
}

bool KDeviceService::KstopServiceThread()
{
    stopRequest = true;
    const bool stopped = stopThread (context.settings.serviceStopWaitMs);

    // A thread stopped at its work never waited for the stop's wake: left signalled, the wake
    // would end the first wait of the next start at once, a wake nobody asked for.
    if (stopped)
        wait (0);
    return stopped;
}

void KDeviceService::run()
{
    stopRequest = false;
    kserviceThreadStarting();

    while (! threadShouldExit() && ! stopRequest)
    {
        // A stop wakes the wait: stopThread notifies the thread's event.
        wait (kgetNextWaitMs (context.settings.*periodField));

        if (threadShouldExit() || stopRequest)
            break;

        try
        {
            kperformPeriodicWork();
        }
        catch (...)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (className) + "->run: Exception detected! Skipping...");
            break;
        }
    }

    kserviceThreadEnding();
}
