#include "proxies/KProxyProcessorPool.h"

#include "foundation/KLogger.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KProxyProcessor.h"

#include <algorithm>
#include <mutex>

namespace
{
    // The process-wide pool: made at most once, so that a command queued during shutdown
    // finds no pool rather than a new one that nobody releases. Threads other than the
    // message thread hand out its processors through a hold, which its release waits for.
    struct ProxyPoolSlot
    {
        std::mutex mutex;
        bool made = false; ///< made, or released before its first use
        KRetirableSlot<KProxyProcessorPool> pool;
    };

    ProxyPoolSlot& proxyPoolSlot()
    {
        static ProxyPoolSlot slot;
        return slot;
    }

    // Processors whose command outlasted their pool. They are never deleted (their thread
    // still uses them) and stay reachable, so that they are not reported as leaks.
    void proxyPoolAbandon (std::vector<std::unique_ptr<KProxyProcessor>>& processors)
    {
        static std::mutex abandonedMutex;
        static auto* abandoned = new std::vector<std::unique_ptr<KProxyProcessor>>();

        const std::lock_guard<std::mutex> guard (abandonedMutex);
        for (auto& processor : processors)
            abandoned->push_back (std::move (processor));
        processors.clear();
    }
}

KProxyProcessorPool::KProxyProcessorPool (const KNetworkContext& networkContext)
    : context (networkContext),
      gate (std::make_shared<KProxyProcessorGate> (networkContext.settings.proxyProcessorLimit))
{
}

KProxyProcessorPool::~KProxyProcessorPool()
{
    if (timerJoinState == timerJoined)
        if (auto* timer = context.KfindTimerManager())
            timer->KremoveTimerListener (this);

    // The commands still waiting for their turn never start: the console releases the pool
    // before the proxies go, and each would only lengthen the wait for the running ones.
    KdropWaitingCommands (nullptr);

    const bool released = KreleaseProcessors (context.settings.proxyPoolStopWaitMs);

    // A processor left running must start nothing more when it ends.
    {
        const std::lock_guard<std::mutex> guard (gate->mutex);
        gate->closed = true;
        gate->waiting.clear();
    }

    if (released)
        return;

    const juce::ScopedLock sl (lock);
    KUtility::KwriteLogText (K_LOG_ERROR, "KProxyProcessorPool->~KProxyProcessorPool: Processors still running a command are left running: "
                                              + juce::String ((int) (busyList.size() + freeList.size())));
    proxyPoolAbandon (busyList);
    proxyPoolAbandon (freeList);
}

KProxyProcessorPool* KProxyProcessorPool::KgetInstance()
{
    return KholdInstance().get();
}

KRetirableSlot<KProxyProcessorPool>::Handle KProxyProcessorPool::KholdInstance()
{
    auto& slot = proxyPoolSlot();
    if (auto held = slot.pool.Kget())
        return held;

    const std::lock_guard<std::mutex> guard (slot.mutex);
    if (! slot.made)
    {
        slot.made = true;
        slot.pool.Kput (std::make_unique<KProxyProcessorPool>());
    }
    return slot.pool.Kget();
}

KProxyProcessorPool* KProxyProcessorPool::KfindInstance()
{
    return proxyPoolSlot().pool.Kget().get();
}

void KProxyProcessorPool::KreleaseInstance()
{
    auto& slot = proxyPoolSlot();
    {
        // A pool released before its first use is never made afterwards either.
        const std::lock_guard<std::mutex> guard (slot.mutex);
        slot.made = true;
    }

    // A hold lasts one hand-out, far shorter than the wait; the pool's own deletion then
    // waits for the commands that run.
    if (! slot.pool.Kretire ([] (KProxyProcessorPool&) {}, KNetworkSettings().proxyPoolStopWaitMs))
        KUtility::KwriteLog (K_LOG_ERROR, "KProxyProcessorPool->KreleaseInstance: A hand-out still holds the pool. It is left to it!");
}

void KProxyProcessorPool::KresetReleasedInstanceForTests()
{
    auto& slot = proxyPoolSlot();
    const std::lock_guard<std::mutex> guard (slot.mutex);
    if (! slot.pool.KisSet())
        slot.made = false;
}

void KProxyProcessorPool::kjoinTimer()
{
    // One caller joins; the others go on without waiting for it. Adding a listener waits for
    // a tick in progress, and a tick may itself ask for a processor (a device proxy that goes
    // offline queues its command): waiting here for the joining caller would deadlock.
    int expected = timerNotJoined;
    if (! timerJoinState.compare_exchange_strong (expected, timerJoining))
        return;

    auto* timer = context.KfindTimerManager();
    if (timer != nullptr)
        timer->KaddTimerListener (this);

    timerJoinState = timer != nullptr ? timerJoined : timerNotJoined;
}

KProxyProcessor* KProxyProcessorPool::KgetProxyProcessor()
{
    // Outside the pool's lock: joining the timer takes the timer list's lock.
    if (timerJoinState != timerJoined)
        kjoinTimer();

    const juce::ScopedLock sl (lock);

    std::unique_ptr<KProxyProcessor> processor;
    if (freeList.empty())
    {
        processor = std::make_unique<KProxyProcessor>();
    }
    else
    {
        processor = std::move (freeList.front());
        freeList.erase (freeList.begin());
    }

    processor->KsetBusy();
    processor->KresetIdleTime (context.settings.proxyProcessorIdleLimitMs);
    processor->ksetGate (gate);

    auto* handedOut = processor.get();
    busyList.push_back (std::move (processor));
    return handedOut;
}

bool KProxyProcessorPool::kisFinished (const KProxyProcessor& processor)
{
    // The busy flag clears just before the thread ends; a processor taken back in between
    // would not start again for its next command, which would then be lost.
    return ! processor.KisBusy() && ! processor.isThreadRunning();
}

void KProxyProcessorPool::KnetworkTimerCallback()
{
    const juce::ScopedLock sl (lock);

    std::vector<std::unique_ptr<KProxyProcessor>> finished;
    for (auto it = busyList.begin(); it != busyList.end();)
    {
        if (kisFinished (**it))
        {
            finished.push_back (std::move (*it));
            it = busyList.erase (it);
        }
        else
        {
            ++it;
        }
    }

    const auto tick = context.settings.tickPeriodMs;
    freeList.erase (std::remove_if (freeList.begin(), freeList.end(),
                                    [tick] (const std::unique_ptr<KProxyProcessor>& processor) { return processor->KcountDownIdleTime (tick); }),
                    freeList.end());

    for (auto& processor : finished)
    {
        processor->KresetIdleTime (context.settings.proxyProcessorIdleLimitMs);
        freeList.push_back (std::move (processor));
    }
}

bool KProxyProcessorPool::KreleaseProcessors (int waitMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + waitMs;

    for (;;)
    {
        KProxyProcessor* running = nullptr;
        {
            const juce::ScopedLock sl (lock);
            for (const auto& processor : busyList)
                if (processor->isThreadRunning())
                    running = processor.get();
        }

        const auto remaining = deadline - juce::Time::getMillisecondCounterHiRes();
        if (running == nullptr || remaining <= 0.0)
            break;

        // Without the lock, so that the command may ask for a processor of its own. Only the
        // tick and this release delete processors, and never one whose thread runs.
        running->waitForThreadToExit ((int) remaining);
    }

    const juce::ScopedLock sl (lock);

    // The waiting processors go with the others that run nothing; none starts meanwhile.
    {
        const std::lock_guard<std::mutex> guard (gate->mutex);
        gate->waiting.erase (std::remove_if (gate->waiting.begin(), gate->waiting.end(),
                                             [] (const KProxyProcessor* processor) { return ! processor->isThreadRunning(); }),
                             gate->waiting.end());
    }

    const auto keepRunning = [] (std::vector<std::unique_ptr<KProxyProcessor>>& processors) {
        processors.erase (std::remove_if (processors.begin(), processors.end(),
                                          [] (const std::unique_ptr<KProxyProcessor>& processor) { return ! processor->isThreadRunning(); }),
                          processors.end());
    };
    keepRunning (busyList);
    keepRunning (freeList);
    return busyList.empty() && freeList.empty();
}

int KProxyProcessorPool::KgetBusyCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) busyList.size();
}

int KProxyProcessorPool::KgetFreeCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) freeList.size();
}

int KProxyProcessorPool::KgetActiveCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (busyList.begin(), busyList.end(),
                                [] (const std::unique_ptr<KProxyProcessor>& processor) { return ! kisFinished (*processor); });
}

int KProxyProcessorPool::KgetPendingCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (busyList.begin(), busyList.end(),
                                [] (const std::unique_ptr<KProxyProcessor>& processor) { return processor->KisBusy(); });
}

int KProxyProcessorPool::KgetWaitingCount() const
{
    const std::lock_guard<std::mutex> guard (gate->mutex);
    return (int) gate->waiting.size();
}

int KProxyProcessorPool::KgetRunningCount() const
{
    const std::lock_guard<std::mutex> guard (gate->mutex);
    return gate->running;
}

int KProxyProcessorPool::KdropWaitingCommands (const KBaseProxy* proxy)
{
    const std::lock_guard<std::mutex> guard (gate->mutex);

    int dropped = 0;
    for (auto it = gate->waiting.begin(); it != gate->waiting.end();)
    {
        if (proxy == nullptr || (*it)->KgetProxy() == proxy)
        {
            (*it)->kgiveUpStart();
            it = gate->waiting.erase (it);
            ++dropped;
        }
        else
        {
            ++it;
        }
    }
    return dropped;
}
