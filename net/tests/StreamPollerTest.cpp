#include "net/KStreamPoller.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The poller that serves many stream connections with one watching thread and a few workers:
// a connection is served when its socket is readable or its timed work is due, never by two
// workers at once, and never while nothing happened.

namespace
{
    /** A connection stand-in: a pipe whose reading end is watched, an optional due time, and
        work that drains the pipe (taking a while when told to) and counts itself. */
    class PollerPipe : public KStreamPoller::KWatched
    {
    public:
        PollerPipe()
        {
            int ends[2] { -1, -1 };
            if (::pipe (ends) == 0)
            {
                readEnd = ends[0];
                writeEnd = ends[1];
            }
        }

        ~PollerPipe() override
        {
            ::close (readEnd);
            ::close (writeEnd);
        }

        void Kpoke() { [[maybe_unused]] const auto written = ::write (writeEnd, "x", 1); }

        int kgetWatchedHandle() override { return readEnd; }
        double kgetDueTime() override { return due.load(); }

        void kserve (bool readable, bool isDue) override
        {
            const int inside = ++serving;
            mostAtOnce = std::max (mostAtOnce.load(), inside);
            if (readable)
            {
                char drained[64];
                [[maybe_unused]] const auto n = ::read (readEnd, drained, sizeof (drained));
                ++reads;
            }
            if (isDue)
            {
                due = -1.0;
                ++dues;
            }
            if (workMs > 0)
                juce::Thread::sleep (workMs);
            if (whileServing)
                whileServing();
            --serving;
            ++served;
        }

        int readEnd = -1, writeEnd = -1;
        std::atomic<double> due { -1.0 };
        std::atomic<int> serving { 0 }, mostAtOnce { 0 }, reads { 0 }, dues { 0 }, served { 0 };
        int workMs = 0;
        std::function<void()> whileServing;
    };
}

TEST (StreamPoller, ServesAConnectionWhenItsSocketIsReadableOrItsWorkIsDueAndOtherwiseNot)
{
    KStreamPoller poller ("Poller test", 2, 5000);
    PollerPipe pipe;
    poller.Kwatch (pipe);

    juce::Thread::sleep (100);
    EXPECT_EQ (0, pipe.served.load()) << "nothing happened: nothing is served";

    pipe.Kpoke();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return pipe.reads == 1; }));

    const auto dueAt = juce::Time::getMillisecondCounterHiRes() + 150.0;
    pipe.due = dueAt;
    poller.Kwake();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return pipe.dues == 1; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes(), dueAt - 1.0) << "not before it is due";
    EXPECT_EQ (1, pipe.reads.load());

    juce::Thread::sleep (100);
    EXPECT_EQ (2, pipe.served.load());
    poller.Kunwatch (pipe);
}

// However many connections have work at once, the workers stay within their limit, each
// connection is served by one of them at a time, and every one is served.
TEST (StreamPoller, ManyBusyConnectionsShareTheFewWorkersOneWorkerPerConnectionAtATime)
{
    constexpr int connections = 30;
    KStreamPoller poller ("Poller test", 3, 5000);
    std::vector<std::unique_ptr<PollerPipe>> pipes;
    for (int i = 0; i < connections; ++i)
    {
        pipes.push_back (std::make_unique<PollerPipe>());
        pipes.back()->workMs = 5;
        poller.Kwatch (*pipes.back());
    }

    for (int round = 0; round < 3; ++round)
        for (auto& pipe : pipes)
            pipe->Kpoke();

    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        for (auto& pipe : pipes)
            if (pipe->reads == 0)
                return false;
        return true;
    }, 20000));

    EXPECT_LE (poller.KgetWorkerCount(), 3);
    for (auto& pipe : pipes)
        EXPECT_EQ (1, pipe->mostAtOnce.load());

    for (auto& pipe : pipes)
        poller.Kunwatch (*pipe);
}

// Letting a connection go waits for the work that serves it, so that its owner may delete it
// afterwards; work that lets its own connection go does not wait for itself.
TEST (StreamPoller, UnwatchingWaitsForTheWorkServingTheConnectionButNotFromWithinIt)
{
    KStreamPoller poller ("Poller test", 2, 5000);
    PollerPipe slow, self;
    slow.workMs = 200;
    self.whileServing = [&] { poller.Kunwatch (self); };
    poller.Kwatch (slow);
    poller.Kwatch (self);

    slow.Kpoke();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return slow.serving == 1; }));
    poller.Kunwatch (slow);
    EXPECT_EQ (1, slow.served.load()) << "returned only once the work had ended";
    EXPECT_FALSE (poller.KisWatching (slow));

    self.Kpoke();
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return self.served == 1; }));
    EXPECT_FALSE (poller.KisWatching (self));

    // Neither is served again.
    slow.Kpoke();
    self.Kpoke();
    juce::Thread::sleep (100);
    EXPECT_EQ (1, slow.served.load());
    EXPECT_EQ (1, self.served.load());
}

// A stop ends the watching thread and the idle workers at once, and a busy worker as soon as
// its work returns.
TEST (StreamPoller, AStopEndsItsThreadsPromptly)
{
    KStreamPoller poller ("Poller test", 4, 5000);
    std::vector<std::unique_ptr<PollerPipe>> pipes;
    for (int i = 0; i < 6; ++i)
    {
        pipes.push_back (std::make_unique<PollerPipe>());
        pipes.back()->workMs = 50;
        poller.Kwatch (*pipes.back());
        pipes.back()->Kpoke();
    }
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return poller.KgetWorkerCount() > 0; }));

    const auto before = juce::Time::getMillisecondCounterHiRes();
    poller.Kstop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0);
    EXPECT_EQ (0, poller.KgetWorkerCount());

    int served = 0;
    for (auto& pipe : pipes)
    {
        served += pipe->served;
        EXPECT_EQ (0, pipe->serving.load());
    }
    pipes.front()->Kpoke();
    juce::Thread::sleep (50);
    int servedAfter = 0;
    for (auto& pipe : pipes)
        servedAfter += pipe->served;
    EXPECT_EQ (served, servedAfter) << "nothing is served after the stop";
}
