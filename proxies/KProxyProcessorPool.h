#pragma once

#include "foundation/KRetirableSlot.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "proxies/KProxyProcessor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** Hands out KProxyProcessor threads for remote commands and recycles them: on every tick of
    the network timer it takes back the processors whose command has ended and deletes those
    that waited for a new command for the idle limit (30 ticks in the console). A new
    processor is made whenever none is free, but at most the processor limit of them run a
    command at once (32 in the console): a command started beyond it waits in the pool's
    queue and starts, in order, as soon as a running one ends. So the pool's threads stay
    bounded however many devices ask at once.

    The console uses the process-wide pool (KgetInstance, made once on first use, deleted by
    KreleaseInstance at shutdown, after which none is made again). It joins the network timer
    of its context once one exists and never makes one, so a program without the tick keeps
    its processors until the pool is released. Tests make pools of their own with shortened
    settings and call the tick themselves.

    Any thread may ask for a processor; the tick runs on the message thread. The pool's lock
    guards both lists and is never held while the pool joins or leaves the timer. */
class KProxyProcessorPool : public KNetworkTimerListener
{
public:
    explicit KProxyProcessorPool (const KNetworkContext& context = {});

    /** Leaves the timer, lets the commands that wait for their turn go (they never run),
        waits up to the settings' stop wait for the commands still running, then deletes every
        processor; a processor still running a command after that is left running, and
        logged, rather than deleted under it. */
    ~KProxyProcessorPool() override;

    /** The process-wide pool, made on the first call; null once KreleaseInstance has run.
        For the message thread, which releases it; other threads hold it (KholdInstance). */
    static KProxyProcessorPool* KgetInstance();

    /** The process-wide pool held for one hand-out: take a processor, set its command and
        start it, then let the handle go. Made on the first call; empty once KreleaseInstance
        has begun. Any thread: the release waits for the holds taken before it. */
    static KRetirableSlot<KProxyProcessorPool>::Handle KholdInstance();

    /** The process-wide pool if it exists; never makes one. */
    static KProxyProcessorPool* KfindInstance();

    /** Deletes the process-wide pool once the hand-outs in progress on other threads have
        let it go; from then on KgetInstance answers null and queued commands are refused.
        Called once by the console as it closes, on the message thread, before the proxies
        go. */
    static void KreleaseInstance();

    /** Lets the next KgetInstance make a pool again after KreleaseInstance: for a test
        process, whose next test starts a console of its own after an earlier one closed.
        Nothing when a pool exists. */
    static void KresetReleasedInstanceForTests();

    /** A processor from the free list, or a new one, marked busy and listed as handed out.
        The caller sets its command and starts it exactly once. Never null. */
    KProxyProcessor* KgetProxyProcessor();

    /** The tick: takes back the processors whose command has ended and whose thread has
        ended with it, counts the idle time of the free ones down and deletes those whose
        idle time is used up. */
    void KnetworkTimerCallback() override;

    /** Waits up to the time for the commands that run, then deletes every processor that
        runs none (handed-out processors that were never started among them); true when none
        is left. For shutdown and for tests that must leave no thread behind; nothing may ask
        for a processor meanwhile. */
    bool KreleaseProcessors (int waitMs);

    /** Processors handed out and not yet taken back. */
    int KgetBusyCount() const;

    /** Processors waiting in the free list. */
    int KgetFreeCount() const;

    /** Handed-out processors whose command has not ended yet or whose thread still runs
        (never started ones among them): those the tick cannot take back yet. */
    int KgetActiveCount() const;

    /** Handed-out processors whose command has not returned yet (never started ones among
        them). A command that a proxy no longer counts (KBaseProxy::KwaitForCommandsToEnd) is
        not counted here either, even while its thread is still ending. */
    int KgetPendingCount() const;

    /** Commands started beyond the processor limit that wait for a running one to end. */
    int KgetWaitingCount() const;

    /** Lets the waiting commands of the proxy (of every proxy for null) go: they never run,
        and their proxy no longer counts them; the tick takes their processors back. For the
        owners of proxies that are going for good (the managers at shutdown), which would
        otherwise wait for each command to get its turn. Answers how many went. */
    int KdropWaitingCommands (const KBaseProxy* proxy);

    /** Commands running now, at most the processor limit. */
    int KgetRunningCount() const;

private:
    /** Joins the context's timer once one exists; never waits for another caller that is
        joining it. */
    void kjoinTimer();

    /** Whether the processor's command has ended and its thread with it. */
    static bool kisFinished (const KProxyProcessor& processor);

    const KNetworkContext context;

    // Shared with the processors handed out; closed when the pool goes.
    const std::shared_ptr<KProxyProcessorGate> gate;

    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<KProxyProcessor>> busyList;
    std::vector<std::unique_ptr<KProxyProcessor>> freeList;

    enum : int
    {
        timerNotJoined,
        timerJoining,
        timerJoined
    };
    std::atomic<int> timerJoinState { timerNotJoined };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProxyProcessorPool)
};
