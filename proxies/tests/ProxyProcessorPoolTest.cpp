#include "foundation/KLogger.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KProxyProcessor.h"
#include "proxies/KProxyProcessorPool.h"
#include "proxies/tests/KProxyTestSupport.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    /** Carries out every command and keeps nothing of it. */
    class PoolSilentProxy : public KBaseProxy
    {
    public:
        ~PoolSilentProxy() override { KwaitForCommandsToEnd (10000); }

        bool KperformRemoteCommand (int, const juce::Array<juce::var>&) override
        {
            ++performed;
            return true;
        }

        std::atomic<int> performed { 0 };
    };

    /** Holds each command until the test lets its code go; notes the order in which the
        commands began and the most that ran at once. */
    class PoolGatedProxy : public KBaseProxy
    {
    public:
        ~PoolGatedProxy() override
        {
            for (auto& gate : gates)
                gate.signal();
            KwaitForCommandsToEnd (10000);
        }

        bool KperformRemoteCommand (int code, const juce::Array<juce::var>&) override
        {
            {
                const std::lock_guard<std::mutex> guard (mutex);
                begun.push_back (code);
                mostAtOnce = juce::jmax (mostAtOnce, ++running);
            }
            gates[(size_t) code % gates.size()].wait (10000);
            const std::lock_guard<std::mutex> guard (mutex);
            --running;
            return true;
        }

        void Klet (int code) { gates[(size_t) code % gates.size()].signal(); }

        std::vector<int> Kbegun() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return begun;
        }

        int KmostAtOnce() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return mostAtOnce;
        }

    private:
        mutable std::mutex mutex;
        std::vector<int> begun;
        int running = 0, mostAtOnce = 0;
        std::array<juce::WaitableEvent, 8> gates;
    };

    /** A pool of its own with short settings, whose ticks the test calls. */
    class ProxyProcessorPoolTest : public ::testing::Test
    {
    protected:
        KNetworkContext poolContext()
        {
            KNetworkContext context;
            context.settings = KTest::KshortNetworkSettings();
            return context;
        }

        /** Gets a processor, gives it the command and starts it. */
        KProxyProcessor* startCommand (KBaseProxy& target, int code, const juce::Array<juce::var>& values = {})
        {
            auto* processor = pool->KgetProxyProcessor();
            processor->KsetRemoteCommand (&target, code, values);
            EXPECT_TRUE (processor->KstartRemoteCommand());
            return processor;
        }

        void ticks (int count)
        {
            for (int i = 0; i < count; ++i)
                pool->KnetworkTimerCallback();
        }

        const int idleLimit = KTest::KshortNetworkSettings().proxyProcessorIdleLimitMs;
        KTest::KCommandRecordingProxy proxy;
        std::unique_ptr<KProxyProcessorPool> pool = std::make_unique<KProxyProcessorPool> (poolContext());
    };

    /** Runs in a process of its own: the processor left behind is never deleted. */
    bool poolLeavesACommandThatOutlastsItsStopWait()
    {
        KTest::KOwnProcessChecks checks;
        KTest::KLogCapture log (K_LOG_ERROR);
        KTest::KCommandRecordingProxy proxy;
        proxy.KholdCommands();

        KNetworkContext context;
        context.settings = KTest::KshortNetworkSettings();
        context.settings.proxyPoolStopWaitMs = 100;
        auto pool = std::make_unique<KProxyProcessorPool> (context);

        auto* processor = pool->KgetProxyProcessor();
        processor->KsetRemoteCommand (&proxy, 17, {});
        checks.Kcheck (processor->KstartRemoteCommand() && proxy.KwaitForCommandStart(), "the command runs");

        pool.reset();
        checks.Kcheck (log.Kcontains ("KProxyProcessorPool->~KProxyProcessorPool: Processors still running a command are left running: 1"),
                       "the pool logs the processor it leaves");
        checks.Kcheck (proxy.KgetCommandCount() == 1, "the command still runs");

        proxy.KreleaseCommands();
        checks.Kcheck (proxy.KwaitForCommandsToEnd (5000) && proxy.ends == 1, "and ends normally on the processor left behind");
        return checks.KallPassed();
    }

    /** Asks the pool for a processor on its first tick, after another thread has begun to
        join the pool to the timer and waits for the tick to end. */
    class PoolAskingTimerListener : public KNetworkTimerListener
    {
    public:
        explicit PoolAskingTimerListener (KProxyProcessorPool& poolToAsk) : pool (poolToAsk) {}

        void KnetworkTimerCallback() override
        {
            if (asked.exchange (true))
                return;

            inTick.signal();
            if (joinerStarted.wait (5000))
                juce::Thread::sleep (100); // the joiner now waits for this tick to end

            processor = pool.KgetProxyProcessor();
            tickDone.signal();
        }

        KProxyProcessorPool& pool;
        std::atomic<bool> asked { false };
        std::atomic<KProxyProcessor*> processor { nullptr };
        juce::WaitableEvent inTick, joinerStarted, tickDone;
    };

    /** Runs in a process of its own: threads that deadlock never end, and are left to the end
        of the process with everything they use. */
    bool poolHandsOutInsideATickWhileAnotherThreadJoinsTheTimer()
    {
        KTest::KOwnProcessChecks checks;

        auto timer = std::make_unique<KNetworkTimerManager> (KTest::KshortNetworkSettings());
        KNetworkContext context;
        context.settings = KTest::KshortNetworkSettings();
        context.timerManager = timer.get();
        auto pool = std::make_unique<KProxyProcessorPool> (context);
        auto listener = std::make_unique<PoolAskingTimerListener> (*pool);

        // The watchdog must run for a tick to reach the listeners; the ticks come from the
        // ticker thread, as on a message thread.
        timer->KstartManager();
        timer->KaddTimerListener (listener.get());

        std::thread ticker ([&timer, &listener] {
            for (int i = 0; i < 400 && ! listener->asked; ++i)
            {
                timer->timerCallback();
                juce::Thread::sleep (5);
            }
        });

        std::atomic<KProxyProcessor*> joinerProcessor { nullptr };
        juce::WaitableEvent joinerDone;
        std::thread joiner ([&] {
            if (! listener->inTick.wait (5000))
                return;
            listener->joinerStarted.signal();
            joinerProcessor = pool->KgetProxyProcessor();
            joinerDone.signal();
        });

        const bool ended = listener->tickDone.wait (5000) && joinerDone.wait (5000);
        checks.Kcheck (ended, "neither the tick nor the joining thread waits for the other");
        if (! ended)
        {
            ticker.detach();
            joiner.detach();
            timer.release();
            pool.release();
            listener.release();
            return false;
        }

        ticker.join();
        joiner.join();
        checks.Kcheck (listener->processor != nullptr && joinerProcessor != nullptr && listener->processor != joinerProcessor,
                       "both got a processor of their own");
        checks.Kcheck (pool->KgetBusyCount() == 2, "both are listed as handed out");

        timer->KremoveTimerListener (listener.get());
        return checks.KallPassed();
    }
}

// Two requests with no free processor make two; once both commands have ended, one tick takes
// both back, and the next requests reuse them.
// However many commands are started at once, at most the processor limit run; the others wait
// in the pool and start in the order they were started, each as a running one ends.
TEST_F (ProxyProcessorPoolTest, BeyondTheLimitCommandsWaitAndStartInOrderAsRunningOnesEnd)
{
    auto context = poolContext();
    context.settings.proxyProcessorLimit = 2;
    pool = std::make_unique<KProxyProcessorPool> (context);
    PoolGatedProxy target;

    for (int code = 1; code <= 5; ++code)
        startCommand (target, code);

    // The first two run side by side, beginning in either order.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return target.Kbegun().size() == 2; }));
    juce::Thread::sleep (50);
    EXPECT_EQ (3, target.Kbegun()[0] + target.Kbegun()[1]);
    EXPECT_EQ (2u, target.Kbegun().size());
    EXPECT_EQ (2, pool->KgetRunningCount());
    EXPECT_EQ (3, pool->KgetWaitingCount());
    EXPECT_EQ (5, target.KgetCommandCount()) << "the proxy counts the waiting commands too";

    // Each end lets exactly the next waiting command begin.
    const std::pair<int, int> endsAndNext[] { { 2, 3 }, { 1, 4 }, { 3, 5 } };
    for (const auto& [ending, next] : endsAndNext)
    {
        const auto before = target.Kbegun().size();
        target.Klet (ending);
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return target.Kbegun().size() == before + 1; }));
        EXPECT_EQ (next, target.Kbegun().back());
    }
    target.Klet (4);
    target.Klet (5);
    ASSERT_TRUE (target.KwaitForCommandsToEnd (10000));
    EXPECT_EQ (2, target.KmostAtOnce());
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetRunningCount() == 0; }));
    EXPECT_EQ (0, pool->KgetWaitingCount());
}

// Letting the processors go drops the commands still waiting: they never run, and their
// proxy no longer counts them; the running one ends normally.
TEST_F (ProxyProcessorPoolTest, ReleasingTheProcessorsDropsTheWaitingCommands)
{
    auto context = poolContext();
    context.settings.proxyProcessorLimit = 1;
    pool = std::make_unique<KProxyProcessorPool> (context);
    PoolGatedProxy target;

    for (int code = 1; code <= 3; ++code)
        startCommand (target, code);
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return target.Kbegun().size() == 1; }));

    EXPECT_FALSE (pool->KreleaseProcessors (50)) << "the running command outlasts the wait";
    EXPECT_EQ (0, pool->KgetWaitingCount());
    EXPECT_EQ (1, target.KgetCommandCount());

    target.Klet (1);
    ASSERT_TRUE (target.KwaitForCommandsToEnd (10000));
    EXPECT_TRUE (pool->KreleaseProcessors (5000));
    EXPECT_EQ ((std::vector<int> { 1 }), target.Kbegun());
}

// The owner of proxies that go for good lets their waiting commands go: they never run, their
// proxy stops counting them, and the other proxies' commands keep their turn.
TEST_F (ProxyProcessorPoolTest, TheWaitingCommandsOfAProxyCanBeLetGo)
{
    auto context = poolContext();
    context.settings.proxyProcessorLimit = 1;
    pool = std::make_unique<KProxyProcessorPool> (context);
    PoolGatedProxy going, staying;

    startCommand (going, 1);
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return going.Kbegun().size() == 1; }));
    startCommand (going, 2);
    startCommand (staying, 3);
    startCommand (going, 4);
    EXPECT_EQ (3, pool->KgetWaitingCount());
    EXPECT_EQ (3, going.KgetCommandCount());

    EXPECT_EQ (2, pool->KdropWaitingCommands (&going));
    EXPECT_EQ (1, pool->KgetWaitingCount());
    EXPECT_EQ (1, going.KgetCommandCount()) << "only the running command is still counted";

    going.Klet (1);
    staying.Klet (3);
    ASSERT_TRUE (going.KwaitForCommandsToEnd (10000));
    ASSERT_TRUE (staying.KwaitForCommandsToEnd (10000));
    EXPECT_EQ ((std::vector<int> { 1 }), going.Kbegun());
    EXPECT_EQ ((std::vector<int> { 3 }), staying.Kbegun());

    EXPECT_TRUE (KTest::KwaitUntil ([&]
    {
        ticks (1);
        return pool->KgetBusyCount() == 0;
    })) << "the tick takes every processor back";
}

TEST_F (ProxyProcessorPoolTest, EndedProcessorsAreTakenBackAtTheNextTick)
{
    auto* first = startCommand (proxy, 17, { 1 });
    auto* second = startCommand (proxy, 17, { 2 });
    EXPECT_NE (first, second);
    EXPECT_EQ (2, pool->KgetBusyCount());
    EXPECT_EQ (idleLimit, first->KgetIdleTime());

    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetActiveCount() == 0; }));
    EXPECT_EQ (2, pool->KgetBusyCount()) << "taken back only by the tick";

    ticks (1);
    EXPECT_EQ (0, pool->KgetBusyCount());
    EXPECT_EQ (2, pool->KgetFreeCount());
    EXPECT_EQ (idleLimit, first->KgetIdleTime()) << "not counted down in the tick that took it back";

    auto* reused = pool->KgetProxyProcessor();
    EXPECT_TRUE (reused == first || reused == second);
    EXPECT_TRUE (reused->KisBusy());
    reused->KsetRemoteCommand (&proxy, 17, { 3 });
    ASSERT_TRUE (reused->KstartRemoteCommand()) << "a processor taken back starts again";
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    EXPECT_EQ (3u, proxy.KgetCommands().size());
    EXPECT_EQ (3, proxy.ends.load());
}

// A free processor waits for thirty ticks after it was taken back: asked for after the
// twenty-ninth it is reused and waits afresh; otherwise the thirtieth deletes it.
TEST_F (ProxyProcessorPoolTest, IdleProcessorsAreReusedUntilTheThirtiethTick)
{
    const int tick = KTest::KshortNetworkSettings().tickPeriodMs;

    for (const bool askAgain : { true, false })
    {
        SCOPED_TRACE (askAgain ? "asked for after the 29th tick" : "left for the 30th tick");
        auto* processor = startCommand (proxy, 17);
        ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetActiveCount() == 0; }));
        ticks (1);
        ASSERT_EQ (1, pool->KgetFreeCount());

        ticks (29);
        EXPECT_EQ (1, pool->KgetFreeCount());
        EXPECT_EQ (idleLimit - 29 * tick, processor->KgetIdleTime());

        if (askAgain)
        {
            EXPECT_EQ (processor, pool->KgetProxyProcessor());
            EXPECT_EQ (idleLimit, processor->KgetIdleTime());
            processor->KsetRemoteCommand (&proxy, 17, {});
            ASSERT_TRUE (processor->KstartRemoteCommand());
            ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
            ASSERT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetActiveCount() == 0; }));
            ticks (2);
            EXPECT_EQ (1, pool->KgetFreeCount());
        }
        else
        {
            ticks (1);
            EXPECT_EQ (0, pool->KgetFreeCount());
        }
        ASSERT_TRUE (pool->KreleaseProcessors (0));
    }
}

// The values of a command stay with its processor, also while it is free, and go when the
// idle processor is deleted.
TEST_F (ProxyProcessorPoolTest, AProcessorLetsItsValuesGoWhenDeleted)
{
    PoolSilentProxy silent;
    std::atomic<bool> valueDeleted { false };
    {
        const juce::Array<juce::var> values { juce::var (new KTest::KDeletionWitness (valueDeleted)) };
        startCommand (silent, 17, values);
    }
    ASSERT_TRUE (silent.KwaitForCommandsToEnd (5000));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetActiveCount() == 0; }));
    EXPECT_EQ (1, silent.performed.load());
    EXPECT_FALSE (valueDeleted);

    ticks (30);
    EXPECT_FALSE (valueDeleted) << "a free processor keeps the values of its last command";
    ticks (1);
    EXPECT_EQ (0, pool->KgetFreeCount());
    EXPECT_TRUE (valueDeleted);
}

// A processor handed out and never started stays busy whatever the ticks; its proxy counts the
// command set on it until the processor is deleted.
TEST_F (ProxyProcessorPoolTest, AProcessorNeverStartedStaysBusy)
{
    auto* processor = pool->KgetProxyProcessor();
    processor->KsetRemoteCommand (&proxy, 17, {});
    ticks (40);
    EXPECT_EQ (1, pool->KgetBusyCount());
    EXPECT_EQ (1, pool->KgetActiveCount());
    EXPECT_TRUE (processor->KisBusy());
    EXPECT_EQ (1, proxy.KgetCommandCount());

    EXPECT_TRUE (pool->KreleaseProcessors (0));
    EXPECT_EQ (0, proxy.KgetCommandCount());
    EXPECT_TRUE (proxy.KgetCommands().empty());
}

// Nine values are more than a command takes: the line is logged, nothing runs, and begin and
// end are still called; the processor is taken back as usual.
TEST_F (ProxyProcessorPoolTest, NineValuesAreLoggedAndSkipped)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    juce::Array<juce::var> values;
    for (int i = 0; i < 9; ++i)
        values.add (i);

    startCommand (proxy, 17, values);
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    EXPECT_EQ ((juce::StringArray { "KProxyProcessor->run: Invalid number of argument :9 Operation Skipped" }), log.KgetMessages());
    EXPECT_TRUE (proxy.KgetCommands().empty());
    EXPECT_EQ (1, proxy.begins.load());
    EXPECT_EQ (1, proxy.ends.load());

    ASSERT_TRUE (KTest::KwaitUntil ([&] { return pool->KgetActiveCount() == 0; }));
    ticks (1);
    EXPECT_EQ (1, pool->KgetFreeCount());
}

// A processor whose thread still runs is never taken back, even with its busy flag clear: its
// thread would not start again, and the next command on it would be lost while its caller was
// told it runs. Starting a running processor again is refused instead.
TEST_F (ProxyProcessorPoolTest, AProcessorIsTakenBackOnlyOnceItsThreadHasEnded)
{
    proxy.KholdCommands();
    auto* processor = startCommand (proxy, 17);
    ASSERT_TRUE (proxy.KwaitForCommandStart());

    EXPECT_FALSE (processor->KstartRemoteCommand()) << "its thread still runs";
    EXPECT_FALSE (processor->KisBusy());
    EXPECT_EQ (1, proxy.KgetCommandCount()) << "the running command keeps its hold";

    ticks (1);
    EXPECT_EQ (1, pool->KgetBusyCount());
    EXPECT_EQ (0, pool->KgetFreeCount());

    proxy.KreleaseCommands();
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    ASSERT_TRUE (processor->waitForThreadToExit (5000));
    ticks (1);
    EXPECT_EQ (0, pool->KgetBusyCount());
    EXPECT_EQ (1, pool->KgetFreeCount());
}

// Deleting the pool waits for the command that runs before it deletes the processors.
TEST_F (ProxyProcessorPoolTest, DeletingThePoolWaitsForARunningCommand)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    proxy.KholdCommands();
    startCommand (proxy, 17);
    startCommand (proxy, 17);
    ASSERT_TRUE (proxy.KwaitForCommandStart());

    std::thread releaser ([this] {
        juce::Thread::sleep (50);
        proxy.KreleaseCommands();
    });
    pool.reset();
    EXPECT_EQ (2, proxy.ends.load());
    EXPECT_EQ (0, proxy.KgetCommandCount());
    releaser.join();
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

// Deleting the pool lets the commands that wait for their turn go before it waits for the
// running one: they never run, and their proxy no longer counts them.
TEST_F (ProxyProcessorPoolTest, DeletingThePoolDropsTheWaitingCommands)
{
    auto context = poolContext();
    context.settings.proxyProcessorLimit = 1;
    pool = std::make_unique<KProxyProcessorPool> (context);
    PoolGatedProxy target;

    for (int code = 1; code <= 3; ++code)
        startCommand (target, code);
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return target.Kbegun().size() == 1; }));

    std::thread releaser ([&target] {
        KTest::KwaitUntil ([&target] { return target.KgetCommandCount() == 1; }, 10000);
        target.Klet (1);
    });
    pool.reset();
    releaser.join();

    EXPECT_EQ ((std::vector<int> { 1 }), target.Kbegun());
    EXPECT_EQ (0, target.KgetCommandCount());
}

// A command that outlasts the stop wait is left running on its processor, with a line.
TEST_F (ProxyProcessorPoolTest, DeletingThePoolLeavesACommandThatOutlastsTheWait)
{
    KTest::KexpectTrueInOwnProcess (poolLeavesACommandThatOutlastsItsStopWait);
}

// The pool joins the timer manager of its context with its first processor, is taken back by
// the real ticks on the message loop, and leaves the timer when deleted.
TEST_F (ProxyProcessorPoolTest, JoinsTheTimerOfItsContext)
{
    KNetworkTimerManager timer (KTest::KshortNetworkSettings());
    timer.KstartManager();

    KNetworkContext context = poolContext();
    context.timerManager = &timer;
    pool = std::make_unique<KProxyProcessorPool> (context);

    startCommand (proxy, 17);
    ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return pool->KgetFreeCount() == 1; }));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return pool->KgetFreeCount() == 0; })) << "and deleted thirty ticks later";

    pool.reset();
    KTest::KpumpMessagesUntil ([] { return false; }, 100);
}

// A tick that asks for a processor while another thread is joining the pool to the timer (and
// so waits for that tick to end) does not wait for that thread: both get their processor.
TEST_F (ProxyProcessorPoolTest, ATickAsksForAProcessorWhileAnotherThreadJoinsTheTimer)
{
    KTest::KexpectTrueInOwnProcess (poolHandsOutInsideATickWhileAnotherThreadJoinsTheTimer);
}
