#include "net/KNetworkTimerManager.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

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

    int countLines (const KTest::KLogCapture& capture, const juce::String& text)
    {
        int n = 0;
        for (const auto& m : capture.KgetMessages())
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

    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return done.load(); }));
    churn.join();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return steady.ticks.load() > ticksBefore; }));
    manager->KremoveTimerListener (&steady);
}

// While the message loop is blocked the tick cannot come; the watchdog restarts the timer
// once per watchdog limit, and the tick resumes when the loop runs again.
TEST_F (NetworkTimerManagerTest, WatchdogRestartsTheTickOnceWhileTheLoopIsBlocked)
{
    KTest::KLogCapture capture;
    settings.watchdogWakeMs = 50;
    settings.watchdogLimitMs = 200;
    auto manager = KmakeRunningManager();

    CountingProbe probe;
    manager->KaddTimerListener (&probe);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return probe.ticks >= 2; }));

    // Blocked: waiting here runs no message.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return capture.Kcontains (kRestartLine); }, 3000));
    juce::Thread::sleep (settings.watchdogLimitMs / 4);

    const int before = probe.ticks;
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return probe.ticks >= before + 3; }));
    EXPECT_EQ (1, countLines (capture, kRestartLine));

    manager->KremoveTimerListener (&probe);
}
