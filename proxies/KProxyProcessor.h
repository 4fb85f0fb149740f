#pragma once

#include "proxies/KBaseProxy.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class KProxyProcessor;

/** How many processors of a pool run their command at once: a processor started while the
    limit is reached waits in the queue, and each that ends starts the next. Shared by the
    pool and its processors, so that a processor left running after its pool has gone finds
    it closed. */
struct KProxyProcessorGate
{
    explicit KProxyProcessorGate (int runningLimit) : limit (runningLimit) {}

    std::mutex mutex;
    const int limit;
    int running = 0;                        // started and not yet ended
    std::deque<KProxyProcessor*> waiting;   // started beyond the limit, in order
    bool closed = false;                    // the pool has gone: nothing more starts
};

/** A "Proxy_Processor" thread that carries one remote command (proxy, code, values), or a run
    of them for one proxy, and runs it once per start. Processors are handed out and taken back by KProxyProcessorPool, which
    owns them; a processor is reused for later commands.

    The caller that got it from the pool sets the command and starts it exactly once; a
    processor handed out and never started stays busy. */
class KProxyProcessor : public juce::Thread
{
public:
    KProxyProcessor();

    /** Releases the command's values; a command that was set but never started gives up its
        hold on the proxy. The pool deletes a processor only once its thread has ended. */
    ~KProxyProcessor() override;

    /** Stores proxy and code and copies the values, replacing the previous command's (a
        command set and never started gives up its hold on its proxy). The proxy counts the
        command from here until it has ended (KBaseProxy::KwaitForCommandsToEnd). Before the
        thread is started, on the thread that got the processor. */
    void KsetRemoteCommand (KBaseProxy* proxy, int code, const juce::Array<juce::var>& values);

    /** As KsetRemoteCommand, for a run of commands that the thread carries out in their order,
        each after the one before has returned. */
    void KsetRemoteCommands (KBaseProxy* proxy, std::vector<KBaseProxy::KRemoteCommand> commands);

    /** Starts the thread for the command set, or, while its pool already runs as many
        commands as it may, queues it to start as soon as one of them ends. False when the
        thread cannot start: the proxy's hold is released and the processor is left for the
        pool to take back. */
    bool KstartRemoteCommand();

    /** The gate of the pool that handed the processor out (none: it starts at once). Set by
        the pool. */
    void ksetGate (std::shared_ptr<KProxyProcessorGate> poolGate) { gate = std::move (poolGate); }

    /** A queued processor that will not start after all (its thread could not start, or the
        pool lets it go): gives up the proxy's hold and is idle. */
    void kgiveUpStart();

    /** The thread: begin, the commands in order (their results are not used), end, on the
        proxy; a command of more than eight values is logged and not run, the others and begin
        and end are still called. */
    void run() override;

    /** The proxy of the command set; null before any. */
    KBaseProxy* KgetProxy() const noexcept { return proxy; }

    /** Set from the moment the pool hands the processor out until its command has returned;
        clear before the proxy's count of commands drops. */
    bool KisBusy() const noexcept { return busy.load(); }
    void KsetBusy() noexcept { busy = true; }

    /** The milliseconds the processor still waits for a command before the pool deletes it;
        -1 for a new processor. Written by the pool under its lock. */
    int KgetIdleTime() const noexcept { return idleTime.load(); }
    void KresetIdleTime (int idleLimitMs) noexcept { idleTime = idleLimitMs; }

    /** Takes the time of one tick off; true when the idle time is then used up. */
    bool KcountDownIdleTime (int elapsedMs) noexcept { return (idleTime -= elapsedMs) <= 0; }

private:
    KBaseProxy* proxy = nullptr;
    std::vector<KBaseProxy::KRemoteCommand> commands;

    // Set with a command and handed to the thread when it runs (or given up when it cannot
    // start), so that the hold is released exactly once.
    bool holdsProxy = false;

    std::atomic<bool> busy { false };
    std::atomic<int> idleTime { -1 };

    std::shared_ptr<KProxyProcessorGate> gate;

    /** Under the gate's lock: starts the waiting processors in order until one runs; false
        when none did. */
    static bool kstartNextWaiting (KProxyProcessorGate& gate);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProxyProcessor)
};
