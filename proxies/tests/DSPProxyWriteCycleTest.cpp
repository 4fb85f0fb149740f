/*
 * Runs the write and read cycle of KDSPProxy without a network or real waiting. Values set with
 * KupdateNetwork queue a command, and the command ends in the overridden kDSPWrite or kDSPRead,
 * which record what would have been sent or read. The replaced clock and sleep turn the pacing
 * between writes into a list of sleep lengths to compare. The `go` event holds a queued write
 * until the test has arranged its case; runQueued opens it, waits for the commands to end and
 * closes it again.
 */
#include "proxies/KDSPProxy.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace
{
    /** Replaces the proxies' clock and sleep for one test: the clock reads a number the test
        sets, and sleeps are recorded instead of waited. The real timing comes back after. */
    class WriteCycleTiming
    {
    public:
        // Both functions capture this object and are installed for KDSPProxy as a whole, so it has
        // to outlive the commands that may still ask for the time or sleep.
        WriteCycleTiming()
        {
            KDSPProxy::KsetTiming ({ [this]
                                     {
                                         const std::lock_guard<std::mutex> guard (mutex);
                                         return now;
                                     },
                                     [this] (int milliseconds)
                                     {
                                         const std::lock_guard<std::mutex> guard (mutex);
                                         sleeps.push_back (milliseconds);
                                     } });
        }

        ~WriteCycleTiming() { KDSPProxy::KsetTiming (KDSPProxyTiming::KgetSystemTiming()); }

        void setNow (juce::int64 milliseconds)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            now = milliseconds;
        }

        // Hands over the recorded sleeps and leaves the list empty, so a call returns just what
        // was added since the previous one.
        std::vector<int> takeSleeps()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return std::exchange (sleeps, {});
        }

    private:
        std::mutex mutex;
        juce::int64 now = 0;
        std::vector<int> sleeps;
    };

    /** A proxy whose network step records the values it sends and fails on request; its
        write runs the whole write cycle. A write waits for `go` before it starts, so that the
        test decides what happens while it is queued. */
    class WriteCycleProxy : public KDSPProxy
    {
    public:
        WriteCycleProxy() { KobjectInitialize(); }

        // Returns true without sending when no value is pending. A failed send returns before
        // kcompleteWrite, so the write stays unfinished, which the test on failed sends relies on.
        bool kDSPWrite() override
        {
            // The limit of five seconds keeps a test that never signals from hanging.
            go.wait (5000);
            // Pacing comes before the value is taken, so a value set during the pause still
            // replaces the older one and is the one that goes out.
            kpaceWrite();

            juce::var pending;
            if (! ktakePendingValue (pending))
                return true;

            {
                const std::lock_guard<std::mutex> guard (mutex);
                if (failSends)
                    return false;
                sent.push_back (pending);
            }

            kcompleteWrite();
            return true;
        }

        bool kDSPRead() override
        {
            // Sampled inside the read because the count drops again once the command has ended.
            referencesWhileReading = KgetReferenceCount();
            KsetValueFromNetwork (41);
            kmarkValueReceived();
            return kfinishTransfer();
        }

        std::vector<juce::var> takeSent()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return std::exchange (sent, {});
        }

        void setFailSends (bool fail)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            failSends = fail;
        }

        using KDSPProxy::kpaceWrite;

        // `true` makes the event stay signalled until reset, so one signal lets through every
        // write that reaches the wait, not just the first.
        juce::WaitableEvent go { true };
        // -1 means that no read has run yet.
        std::atomic<int> referencesWhileReading { -1 };

    private:
        std::mutex mutex;
        bool failSends = false;
        std::vector<juce::var> sent;
    };

    /** A write-cycle proxy and the fake timing; the proxy's commands end before it goes. */
    class DSPProxyWriteCycle : public ::testing::Test
    {
    protected:
        ~DSPProxyWriteCycle() override
        {
            // Signalled first, as a queued write would otherwise sit in its wait. The commands
            // must end here because they use the proxy, which is destroyed next.
            proxy.go.signal();
            EXPECT_TRUE (proxy.KwaitForCommandsToEnd (5000));
            KDSPProxy::KclearReleasePending();
        }

        /** Lets the queued commands run and waits until they ended. */
        void runQueued()
        {
            proxy.go.signal();
            ASSERT_TRUE (proxy.KwaitForCommandsToEnd (5000));
            // The event stays signalled by itself; left open, a write queued later would start
            // before the test is ready for it.
            proxy.go.reset();
        }

        // Declared before the proxy, so it is built first and destroyed last, and the proxy lives
        // its whole life on the fake clock.
        WriteCycleTiming timing;
        WriteCycleProxy proxy;
    };
}

// The first value queues the command, which stops at `go`. 2 and 3 then replace the pending value
// without queueing another, so one send of 3 remains.
TEST_F (DSPProxyWriteCycle, ValuesSetWhileAWriteIsQueuedGoOutAsOneWriteOfTheLast)
{
    for (int value : { 1, 2, 3 })
        EXPECT_TRUE (proxy.KupdateNetwork (value, false));

    EXPECT_EQ (1, proxy.KgetCommandCount()) << "one processor for the three values";
    EXPECT_EQ (1, proxy.KgetReferenceCount()) << "the queued write holds the proxy";

    runQueued();
    const auto sent = proxy.takeSent();
    ASSERT_EQ (1u, sent.size());
    EXPECT_TRUE (sent.front().equalsWithSameType (3));
    // A single entry shows that pacing added no sleep of its own before the pause of 200.
    EXPECT_EQ (std::vector<int> { 200 }, timing.takeSleeps()) << "the first write waits for nothing, then pauses";
    EXPECT_EQ (0, proxy.KgetReferenceCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending()) << "the end of the command lets the proxy go";
}

TEST_F (DSPProxyWriteCycle, AFailedSendKeepsDeviceValuesOutUntilTheNextWriteEnds)
{
    proxy.setFailSends (true);
    ASSERT_TRUE (proxy.KupdateNetwork (5, false));
    runQueued();
    EXPECT_TRUE (proxy.takeSent().empty());

    // The cache already holds 5 although the send failed, and 9 must not overwrite it until a
    // write reaches kcompleteWrite.
    proxy.KsetValueFromNetwork (9);
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (5)) << "the device value loses while the write is unfinished";

    proxy.setFailSends (false);
    ASSERT_TRUE (proxy.KupdateNetwork (6, false));
    runQueued();
    const auto sent = proxy.takeSent();
    ASSERT_EQ (1u, sent.size());
    EXPECT_TRUE (sent.front().equalsWithSameType (6));

    proxy.KsetValueFromNetwork (9);
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (9)) << "the finished write lets device values in again";
}

TEST_F (DSPProxyWriteCycle, WritesAreSpacedByTheIntervalOrAHundredMilliseconds)
{
    // interval asked for, time since the last write started, the sleep expected (0: none)
    struct Case { int interval; juce::int64 since; int sleep; };
    // Intervals from 100 to 2000 are used as given; -1, 99 and 2001 count as 100. The sleep is the
    // whole interval, not the rest of it: 1999 after a start with interval 2000 still sleeps 2000.
    // With 2001, 150 is already long enough because 100 applies.
    const Case cases[] = {
        { -1, 50, 100 },     { -1, 100, 0 },      { 99, 99, 100 },      { 100, 99, 100 },   { 100, 100, 0 },
        { 2000, 1999, 2000 }, { 2000, 2000, 0 },   { 101, 100, 101 },    { 2001, 150, 0 },   { 2001, 99, 100 },
    };

    juce::int64 now = 10000;
    int value = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.interval) + " after " + juce::String (c.since));
        // Sets the interval under test. The write it queues stays held at `go`, so the pacing can
        // be called directly below.
        proxy.KupdateNetworkWithInterval (++value, false, c.interval);
        timing.setNow (now);
        // Marks `now` as the start of the last write. Any sleep it causes is thrown away, so only
        // the second call is judged.
        proxy.kpaceWrite();
        timing.takeSleeps();

        now += c.since;
        timing.setNow (now);
        proxy.kpaceWrite();
        EXPECT_EQ (c.sleep == 0 ? std::vector<int>() : std::vector<int> { c.sleep }, timing.takeSleeps());
        // Ten seconds exceed the longest interval, 2000, so this case's last start does not reach
        // into the next one.
        now += 10000;
    }

    // Queued, not run: the fixture lets the command end.
}

TEST_F (DSPProxyWriteCycle, AReadHoldsTheProxyWhileItRuns)
{
    ASSERT_TRUE (proxy.KreadProxyDSPValueFromNetwork());
    runQueued();
    EXPECT_EQ (1, proxy.referencesWhileReading.load());
    EXPECT_EQ (0, proxy.KgetReferenceCount());
    EXPECT_TRUE (KDSPProxy::KisReleasePending());
    EXPECT_TRUE (proxy.KhasValueReceived());
    EXPECT_TRUE (proxy.KgetCachedValueData().equalsWithSameType (41));
}

TEST_F (DSPProxyWriteCycle, OnlyItsOwnWritesAndReadsAreAccepted)
{
    KTest::KLogCapture log;
    proxy.setFailSends (true);
    proxy.KupdateNetwork (3, false);
    // Opened for good, since the table below calls the write directly and would otherwise wait out
    // the five seconds.
    proxy.go.signal();

    struct Case { const char* what; int code; juce::Array<juce::var> values; bool result; const char* line; };
    // The write is expected to return true while sends are set to fail, so the result says that
    // the code is supported, not that a value went out.
    const Case cases[] = {
        { "write that fails", K_DSP_PROXY_WRITE, {}, true, nullptr },
        { "read", K_DSP_PROXY_READ, {}, true, nullptr },
        { "other code", 7, {}, false, "KDSPProxy->KperformRemoteCommand: DSPProxy does not support this calling method!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.result, proxy.KperformRemoteCommand (c.code, c.values));
        if (c.line != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.line));
        }
    }

    // Even the write code is refused on this path. The logged line names KprocessRemoteCommand, so
    // it cannot be mistaken for the one from the table.
    EXPECT_FALSE (proxy.KprocessRemoteCommand (KBaseProxy::kQueuedMode, K_DSP_PROXY_WRITE, {}));
    EXPECT_TRUE (log.Kcontains ("KDSPProxy->KprocessRemoteCommand: DSPProxy does not support this calling method!"));
}
