/*
 * Checks a single proxy's own bookkeeping: what it caches, what it queues for sending, and who
 * holds it. A recording proxy replaces the sending side, so a test plays the processor by hand. A
 * write goes through three steps: KupdateNetwork queues it, taking the pending value puts it on
 * its way, and kfinishTransfer ends it; until then values from the network are ignored. Change
 * messages are delivered by hand too. The release flag is shared by the process, so a test lowers
 * it before relying on it.
 */
#include "KDSPRecordingProxy.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPKelvanProxy.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    /** One recording proxy, as the manager makes it, for the value tests. */
    class DSPProxyValues : public ::testing::Test
    {
    protected:
        DSPProxyValues()
        {
            identifier.KsetModuleDefinitionName ("Level__0");
            identifier.KsetModuleID (21);
            identifier.KupdateParameterKey();
            proxy = proxies.KgetProxy (7, identifier);
        }

        /** What a proxy processor would send now; void when nothing is queued. */
        juce::var takeQueued()
        {
            juce::var pending;
            // Taking the value also starts the write: from here until kfinishTransfer the proxy
            // counts as sending and ignores values from the network.
            return proxy->ktakePendingValue (pending) ? pending : juce::var();
        }

        KTest::KScopedDSPRecordingProxies proxies;
        KDSPKelvanParameterID identifier;
        KTest::KDSPRecordingProxy* proxy = nullptr;
    };

    // Compares the kind as well as the amount, so a cached int 5 does not pass for a double 5.0.
    bool holds (const KDSPProxy& proxy, const juce::var& expected)
    {
        return proxy.KgetCachedValueData().equalsWithSameType (expected);
    }
}

TEST_F (DSPProxyValues, EqualValueOfTheSameKindIsNotSentAgain)
{
    ASSERT_NE (nullptr, proxy);
    struct Case { const char* what; juce::var value; bool force; bool queued; };
    // The cached value is the int 0 at the start of each case. An equal value of the same kind is
    // dropped unless forced; 0.0 and "0" count as new values.
    const Case cases[] = {
        { "equal integer", 0, false, false },
        { "equal integer, forced", 0, true, true },
        { "double of equal amount", 0.0, false, true },
        { "text of equal amount", "0", false, true },
        { "other integer", -12, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        proxy->KsetValueFromNetwork (0);
        // True also when the value is dropped as unchanged: the result tells of a failure to
        // queue, not of a write.
        EXPECT_TRUE (proxy->KupdateNetwork (c.value, c.force));
        const auto sent = takeQueued();
        EXPECT_EQ (c.queued, ! sent.isVoid());
        if (c.queued)
        {
            EXPECT_TRUE (sent.equalsWithSameType (c.value));
        }
        // Without this the proxy would still be sending and would ignore the 0 that the next case
        // begins with.
        proxy->kfinishTransfer();
    }
}

TEST_F (DSPProxyValues, EqualByteBlocksAreNotSentAgainTheEmptyOneIncluded)
{
    ASSERT_NE (nullptr, proxy);
    const juce::MemoryBlock empty, ab ("ab", 2), ac ("ac", 2);

    // stored, offered, whether the offered value goes out
    struct Case { const char* what; juce::var stored; juce::var offered; bool queued; };
    // Blocks are compared by content, ab and ac having the same size, and an empty block equals
    // another empty one but not the number 0 or the empty text.
    const Case cases[] = {
        { "empty onto empty", empty, empty, false },
        { "equal bytes", ab, ab, false },
        { "other bytes of the same size", ab, ac, true },
        { "bytes onto empty", empty, ab, true },
        { "empty onto bytes", ab, empty, true },
        { "empty block onto the number 0", 0, empty, true },
        { "empty block onto the empty text", "", empty, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        proxy->KsetValueFromNetwork (c.stored);
        EXPECT_EQ (! c.queued, KDSPProxy::KisSameValue (c.stored, c.offered));
        EXPECT_TRUE (proxy->KupdateNetwork (c.offered, false));
        EXPECT_EQ (c.queued, ! takeQueued().isVoid());
        proxy->kfinishTransfer();
    }
}

TEST_F (DSPProxyValues, QueuedWriteSendsTheNewestValue)
{
    ASSERT_NE (nullptr, proxy);
    // The queue keeps one value: 2 replaces 1 and 3 replaces 2 before anything is taken.
    proxy->KupdateNetwork (1, false);
    proxy->KupdateNetwork (2, false);
    proxy->KupdateNetwork (3, false);
    EXPECT_TRUE (takeQueued().equalsWithSameType (3));
    EXPECT_TRUE (takeQueued().isVoid()) << "three values, one write";

    // A value that arrives while the write is on its way queues the next one.
    proxy->KupdateNetwork (4, false);
    // The result is false because 4 was queued after 3 had been taken, so there is another value
    // to send.
    EXPECT_FALSE (proxy->kfinishTransfer()) << "the finished write is already stale";
    EXPECT_TRUE (takeQueued().equalsWithSameType (4));
    EXPECT_TRUE (proxy->kfinishTransfer());
}

TEST_F (DSPProxyValues, UserValueOnItsWayWinsOverDeviceValues)
{
    ASSERT_NE (nullptr, proxy);
    proxy->KupdateNetwork (5, false);
    proxy->KsetValueFromNetwork (9);
    EXPECT_TRUE (holds (*proxy, 5)) << "write queued";

    // The taken value is not looked at; the call is here to move the proxy from queued to in
    // progress.
    takeQueued();
    proxy->KsetValueFromNetwork (9);
    EXPECT_TRUE (holds (*proxy, 5)) << "write in progress";

    proxy->kfinishTransfer();
    proxy->KsetValueFromNetwork (9);
    EXPECT_TRUE (holds (*proxy, 9)) << "idle again";
}

TEST_F (DSPProxyValues, AWriteThatCannotBeQueuedLeavesTheProxyAsItWas)
{
    ASSERT_NE (nullptr, proxy);
    KTest::KLogCapture log (K_LOG_ERROR);

    // idle: the proxy held a device value; writing: a write of 5 was on its way
    struct Case { const char* what; bool writing; juce::var held; };
    // Both cases offer 7 and must fall back to what was held: 4 from the device when idle, 5 when
    // its write was on the way.
    for (const auto& c : { Case { "idle", false, 4 }, Case { "writing", true, 5 } })
    {
        SCOPED_TRACE (c.what);
        proxy->KsetValueFromNetwork (4);
        if (c.writing)
        {
            proxy->KupdateNetwork (5, false);
            ASSERT_TRUE (takeQueued().equalsWithSameType (5));
        }

        proxy->queueFails = true;
        EXPECT_FALSE (proxy->KupdateNetwork (7, false));
        EXPECT_TRUE (log.Kcontains ("KDSPProxy->KupdateNetwork: Cannot get processor."));
        EXPECT_TRUE (holds (*proxy, c.held)) << "the value nothing sends is not kept";
        EXPECT_TRUE (takeQueued().isVoid()) << "no write counts as queued";

        // The same value again is sent once a processor can be had.
        proxy->queueFails = false;
        // Had the failed attempt left 7 in the cache, this call would drop it as unchanged and
        // nothing would be sent.
        EXPECT_TRUE (proxy->KupdateNetwork (7, false));
        EXPECT_TRUE (takeQueued().equalsWithSameType (7));
        EXPECT_TRUE (proxy->kfinishTransfer());
    }

    // A device value is taken again after a failed queue.
    proxy->queueFails = true;
    EXPECT_FALSE (proxy->KupdateNetwork (8, false));
    proxy->KsetValueFromNetwork (9);
    EXPECT_TRUE (holds (*proxy, 9));
    proxy->queueFails = false;
}

TEST_F (DSPProxyValues, DeviceValuesAndOnlineChangesAreAnnounced)
{
    ASSERT_NE (nullptr, proxy);
    // Counts delivered change messages, so the checks on it come after KdeliverMessages.
    KTest::KChangeCounter changes (*proxy);

    proxy->KsetValueFromNetwork (juce::String ("Stage left"));
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count);
    EXPECT_TRUE (holds (*proxy, juce::String ("Stage left")));

    proxy->KsetValueFromNetwork (juce::String ("Stage left"));
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count) << "an unchanged value announces nothing";

    // Messages posted before the loop runs are delivered as one, so each step is delivered.
    EXPECT_TRUE (proxy->KsetOnlineFlag (true));
    KTest::KdeliverMessages();
    EXPECT_FALSE (proxy->KsetOnlineFlag (true));
    KTest::KdeliverMessages();
    EXPECT_EQ (2, changes.count) << "online once";

    proxy->kmarkValueReceived();
    KTest::KdeliverMessages();
    proxy->kmarkValueReceived();
    KTest::KdeliverMessages();
    EXPECT_TRUE (proxy->KhasValueReceived());
    EXPECT_EQ (3, changes.count) << "received once";

    EXPECT_TRUE (proxy->KsetOnlineFlag (false));
    EXPECT_FALSE (proxy->KhasValueReceived()) << "an offline proxy's value is no longer the device's";
    EXPECT_FALSE (proxy->KisOnline());
}

TEST_F (DSPProxyValues, CachedValueIsACopy)
{
    ASSERT_NE (nullptr, proxy);
    const char bytes[] = { 'A', 'B' };
    proxy->KsetValueFromNetwork (juce::MemoryBlock (bytes, sizeof (bytes)));

    auto copy = proxy->KgetCachedValueData();
    ASSERT_NE (nullptr, copy.getBinaryData());
    // Zeroes the bytes of the first copy; had it shared its block with the proxy, the second copy
    // would come back as zeros.
    copy.getBinaryData()->fillWith (0);

    const auto again = proxy->KgetCachedValueData();
    ASSERT_NE (nullptr, again.getBinaryData());
    EXPECT_EQ (juce::MemoryBlock (bytes, sizeof (bytes)), *again.getBinaryData());
}

// Tries the wrong kind twice, on an empty proxy and on one already bound. The first attempt leaves
// it unbound, the second leaves the earlier identifier in place, and both log the same line.
TEST (DSPKelvanProxy, RefusesIdentifiersOfAnotherKind)
{
    KTest::KLogCapture log (K_LOG_ERROR);
    KDSPKelvanProxy proxy;

    KDSPGallentaParameterID otherKind;
    proxy.KinitializeDSPProxyObject (&otherKind);
    EXPECT_EQ (nullptr, proxy.KgetDSPParameterID());

    KDSPKelvanParameterID native;
    native.KsetModuleDefinitionName ("Level__0");
    proxy.KinitializeDSPProxyObject (&native);
    proxy.KinitializeDSPProxyObject (&otherKind);
    ASSERT_NE (nullptr, proxy.KgetDSPParameterID());
    EXPECT_EQ ("Level__0", proxy.KgetDSPParameterID()->KgetModuleDefinitionName()) << "keeps the one it had";

    const juce::StringArray expected { "KDSPKelvanProxy->KinitializeDSPProxyObject: Invalid DSP Parameter.",
                                       "KDSPKelvanProxy->KinitializeDSPProxyObject: Invalid DSP Parameter." };
    EXPECT_EQ (expected, log.KgetMessages());
}

TEST_F (DSPProxyValues, HoldersAreCountedAndTheLastReleaseIsAnnounced)
{
    ASSERT_NE (nullptr, proxy);
    EXPECT_FALSE (proxy->KisInUse());
    // The flag is process-wide: the releases of tests run before this one may have raised it.
    KDSPProxy::KclearReleasePending();
    proxy->KaddReference();
    proxy->KaddReference();
    proxy->KremoveReference();
    EXPECT_TRUE (proxy->KisInUse());
    EXPECT_FALSE (KDSPProxy::KisReleasePending());

    // The count never goes below 0; each fall below 1 raises the flag.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        KDSPProxy::KclearReleasePending();
        // The first round goes from 1 to 0; the second finds 0, stays there and still raises the
        // flag.
        proxy->KremoveReference();
        EXPECT_EQ (0, proxy->KgetReferenceCount());
        EXPECT_TRUE (KDSPProxy::KisReleasePending());
    }
    KDSPProxy::KclearReleasePending();
}

TEST_F (DSPProxyValues, AHoldTakenWhileAnotherHolderLetsGoIsNeverLost)
{
    ASSERT_NE (nullptr, proxy);

    // Holders on several threads (controls, processor threads) take and let go of the proxy
    // at once. Each checks, while it holds the proxy, that the count shows it: a release that
    // falls to 0 and then clamps in a second step would wipe out another's hold in between.
    // The window is a few instructions wide, so the rounds are many; a lost hold ends them.
    constexpr int holders = 3;
    constexpr int rounds = 1000000;
    std::atomic<int> lostHolds { 0 };
    std::atomic<int> ready { 0 };
    const auto holder = [&]
    {
        ++ready;
        // Spins until the holders have started, so that their loops overlap. The test thread is
        // the third of them; with fewer running, this would not end.
        while (ready.load() < holders) {}
        for (int i = 0; i < rounds && lostHolds.load() == 0; ++i)
        {
            proxy->KaddReference();
            // With its own reference taken, a thread must read at least 1, whatever the others do;
            // 0 means its hold was wiped out.
            if (proxy->KgetReferenceCount() < 1)
                ++lostHolds;
            proxy->KremoveReference();
        }
    };

    std::vector<std::thread> others;
    for (int i = 1; i < holders; ++i)
        others.emplace_back (holder);
    holder();
    for (auto& other : others)
        other.join();

    EXPECT_EQ (0, lostHolds.load());
    // Takes and releases are paired, so the count ends where it began, also after an early end of
    // the rounds.
    EXPECT_EQ (0, proxy->KgetReferenceCount());
    KDSPProxy::KclearReleasePending();
}

TEST_F (DSPProxyValues, AWriteIntervalIsKeptOnlyWithinItsBounds)
{
    ASSERT_NE (nullptr, proxy);
    // The range is 100 to 2000 with both ends included. An interval outside it does not leave the
    // previous one in place: 2001 after 2000 gives -1.
    const struct
    {
        int interval, kept;
    } cases[] = { { 99, -1 }, { 100, 100 }, { 2000, 2000 }, { 2001, -1 }, { -1, -1 } };

    // Raised with each call, so that no case offers a value equal to the cached one.
    int value = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.interval);
        EXPECT_TRUE (proxy->KupdateNetworkWithInterval (++value, false, c.interval));
        EXPECT_EQ (c.kept, proxy->KgetWriteInterval());
        EXPECT_TRUE (holds (*proxy, value)) << "the value is handed on either way";
    }
}
