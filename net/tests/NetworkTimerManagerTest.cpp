#include "net/KNetworkTimerManager.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    const char* const kRestartLine = "***** Detected failed timer, need to restart timer";

    /** Appends its name to a shared text on every tick, then runs its script. */
    struct TickProbe : KNetworkTimerListener
    {
        TickProbe (char n, std::string& l) : name (n), log (l) {}

        void KnetworkTimerCallback() override
        {
            log += name;
            if (onTick)
                onTick();
        }

        char name;
        std::string& log;
        std::function<void()> onTick;
    };

    struct CountingProbe : KNetworkTimerListener
    {
        void KnetworkTimerCallback() override { ++ticks; }
        std::atomic<int> ticks { 0 };
    };

    /** Notes when each tick came; ticks come on the message thread, where the test reads. */
    struct TimedProbe : KNetworkTimerListener
    {
        void KnetworkTimerCallback() override { times.push_back (juce::Time::getMillisecondCounterHiRes()); }
        std::vector<double> times;
    };

    /** The most restarts a watchdog may make between the start and the end when the tick
        came at the given times: a restart needs a whole limit without a tick, so each gap
        between ticks holds at most one per limit. A millisecond of slack covers the moment
        between the tick starting the countdown over and the probe noting it. */
    int mostRestartsBetween (double start, const std::vector<double>& ticks, double end, int limitMs)
    {
        int most = 0;
        double from = start;
        for (const double t : ticks)
        {
            most += (int) ((t - from + 1.0) / limitMs);
            from = t;
        }
        return most + (int) ((end - from + 1.0) / limitMs);
    }

    int countLines (const KTest::KLogCapture& capture, const juce::String& text)
    {
        int n = 0;
        for (const auto& m : capture.KgetAllMessages())
            if (m == text)
                ++n;
        return n;
    }

    class NetworkTimerManagerTest : public ::testing::Test
    {
    protected:
        /** A started manager whose watchdog runs, so that its ticks reach listeners. */
        std::unique_ptr<KNetworkTimerManager> KmakeRunningManager()
        {
            auto manager = std::make_unique<KNetworkTimerManager> (settings);
            manager->KstartManager();

            CountingProbe first;
            manager->KaddTimerListener (&first);
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return first.ticks > 0; }));
            manager->KremoveTimerListener (&first);
            return manager;
        }

        KNetworkSettings settings = KTest::KshortNetworkSettings();
    };
}

TEST_F (NetworkTimerManagerTest, TicksReachEveryListenerOncePerTickTheLastRegisteredFirst)
{
    auto manager = KmakeRunningManager();
    std::string log;
    TickProbe a ('A', log), b ('B', log);

    manager->KaddTimerListener (&a);
    manager->KaddTimerListener (&b);
    manager->KaddTimerListener (&a);
    manager->KaddTimerListener (nullptr);

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return log.size() >= 6; }));
    EXPECT_EQ (0u, log.size() % 2) << log;
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ (i % 2 == 0 ? 'B' : 'A', log[i]) << log;

    manager->KremoveTimerListener (&a);
    manager->KremoveTimerListener (&a);
    log.clear();
    manager->timerCallback();
    EXPECT_EQ ("B", log);
}

TEST_F (NetworkTimerManagerTest, ListenersRemovedDuringATickAreNotCalledAgain)
{
    auto manager = KmakeRunningManager();
    std::string log;
    TickProbe a ('A', log), b ('B', log), c ('C', log);
    manager->KaddTimerListener (&a);
    manager->KaddTimerListener (&b);
    manager->KaddTimerListener (&c);

    c.onTick = [&] { manager->KremoveTimerListener (&c); };
    b.onTick = [&] { manager->KremoveTimerListener (&a); };

    // Ticks called here, between pumps of the loop, are the only ones that run.
    manager->timerCallback();
    EXPECT_EQ ("CB", log);

    log.clear();
    manager->timerCallback();
    EXPECT_EQ ("B", log);
}

TEST_F (NetworkTimerManagerTest, ManagerWhoseWatchdogDoesNotRunCallsNobody)
{
    KNetworkTimerManager manager (settings);
    std::string log;
    TickProbe a ('A', log);
    manager.KaddTimerListener (&a);

    manager.timerCallback();
    EXPECT_EQ ("", log);
}

TEST_F (NetworkTimerManagerTest, ListenersMayComeAndGoFromOtherThreadsWhileItTicks)
{
    settings.tickPeriodMs = 1;
    auto manager = KmakeRunningManager();
    CountingProbe steady;
    manager->KaddTimerListener (&steady);

    // The churn must meet a ticking manager: ticks begin only once the watchdog runs.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return steady.ticks.load() > 0; }));
    const int ticksBefore = steady.ticks.load();

    std::atomic<bool> done { false };
    std::thread churn ([&]
    {
        CountingProbe passing;
        for (int i = 0; i < 300; ++i)
        {
            manager->KaddTimerListener (&passing);
            juce::Thread::yield();
            manager->KremoveTimerListener (&passing);
        }
        done = true;
    });

    // Each yield may give the core away for a whole time slice on a loaded machine: the churn
    // gets as long as it needs, and the wait ends as soon as it is done.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return done.load(); }, 30000));
    churn.join();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return steady.ticks.load() > ticksBefore; }));
    manager->KremoveTimerListener (&steady);
}

// While the message loop is blocked the tick cannot come; the watchdog restarts the timer
// once per watchdog limit, and the tick resumes when the loop runs again. A loaded machine may
// hold up any tick for a limit or more, so the restarts are held to the gaps the ticks left.
TEST_F (NetworkTimerManagerTest, WatchdogRestartsTheTickOnceWhileTheLoopIsBlocked)
{
    KTest::KLogCapture capture;
    settings.watchdogWakeMs = 50;
    settings.watchdogLimitMs = 200;
    const double start = juce::Time::getMillisecondCounterHiRes();
    auto manager = KmakeRunningManager();

    TimedProbe probe;
    manager->KaddTimerListener (&probe);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return probe.times.size() >= 2; }));

    // Blocked: waiting here runs no message.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return capture.Kcontains (kRestartLine); }));
    juce::Thread::sleep (settings.watchdogLimitMs / 4);

    const auto before = probe.times.size();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return probe.times.size() >= before + 3; }));
    const int restarts = countLines (capture, kRestartLine);
    const double end = juce::Time::getMillisecondCounterHiRes();
    manager->KremoveTimerListener (&probe);

    EXPECT_GE (restarts, 1);
    EXPECT_LE (restarts, mostRestartsBetween (start, probe.times, end, settings.watchdogLimitMs)) << capture.KgetText();
}

// The tick holds no lock while it calls a listener: a listener's tick may wait for another
// thread that signs a listener on or off (a delivery thread that takes a device online,
// whose proxy joins the tick), where a tick holding the list's lock would wait for ever.
TEST_F (NetworkTimerManagerTest, ATickMayWaitForAThreadThatSignsOtherListenersOnAndOff)
{
    auto manager = KmakeRunningManager();
    std::string log;
    TickProbe waiting ('W', log), joining ('J', log), leaving ('L', log);
    manager->KaddTimerListener (&leaving);
    manager->KaddTimerListener (&waiting);

    std::thread other;
    std::atomic<bool> otherDone { false };
    bool started = false, finished = false;
    waiting.onTick = [&]
    {
        if (std::exchange (started, true))
            return;
        other = std::thread ([&]
        {
            manager->KaddTimerListener (&joining);
            manager->KremoveTimerListener (&leaving);
            otherDone = true;
        });
        finished = KTest::KwaitUntil ([&] { return otherDone.load(); });
    };

    manager->timerCallback();
    other.join();
    EXPECT_TRUE (finished) << "the other thread was held up by the tick";
    EXPECT_EQ ("W", log) << "the listener that left during the tick was not called in it, the one that joined waits";

    log.clear();
    manager->timerCallback();
    EXPECT_EQ ("JW", log);
    manager->KremoveTimerListener (&joining);
    manager->KremoveTimerListener (&waiting);
}

// A listener that another thread takes off while its tick runs is deleted by its owner as
// soon as the removal returns: the removal waits for that tick to end.
TEST_F (NetworkTimerManagerTest, ARemovalOnAnotherThreadReturnsOnlyOnceTheListenersTickHasEnded)
{
    auto manager = KmakeRunningManager();
    std::string log;
    auto slow = std::make_unique<TickProbe> ('S', log);
    std::atomic<bool> entered { false }, ended { false }, removed { false };
    bool removedDuringTheTick = false;
    slow->onTick = [&]
    {
        entered = true;
        removedDuringTheTick = KTest::KwaitUntil ([&] { return removed.load(); }, 100);
        ended = true;
    };
    manager->KaddTimerListener (slow.get());

    bool endedAtRemoval = false;
    std::thread owner ([&]
    {
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return entered.load(); }));
        manager->KremoveTimerListener (slow.get());
        endedAtRemoval = ended.load();
        removed = true;
        slow.reset();
    });

    manager->timerCallback();
    owner.join();
    EXPECT_FALSE (removedDuringTheTick);
    EXPECT_TRUE (endedAtRemoval);

    log.clear();
    manager->timerCallback();
    EXPECT_EQ ("", log);
}
