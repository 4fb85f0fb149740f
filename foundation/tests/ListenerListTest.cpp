/*
 * Checks the plain and the concurrent listener list against the same promises, then the scoped
 * registration and the guarantees between threads that only the concurrent list is tested for.
 * Most tests register probes A to D and compare the letters a walk collects, so a string such as
 * "DCBA" shows both who was called and in which order. A probe can carry a function that changes
 * the list in the middle of a walk. The last two tests let threads walk the list while another
 * removes listeners, and check that a removal returns only when the listener is no longer in use.
 */
#include "foundation/KConcurrentListenerList.h"
#include "foundation/KListenerList.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct ListProbe
    {
        char name = '?';
        std::function<void()> onCall;
    };

    using ProbeList = KListenerList<ListProbe>;

    // Calls the list once and returns the letters in the order of the calls. The letter is noted
    // before onCall runs, so a probe that removes itself still shows up in that walk.
    template <typename List>
    std::string walk (List& list)
    {
        std::string called;
        list.Kcall ([&] (ListProbe& p)
        {
            called += p.name;
            if (p.onCall)
                p.onCall();
        });
        return called;
    }

    /** Probes A to E; A to D registered in that order, E spare. */
    template <typename List = ProbeList>
    struct ProbeSet
    {
        // The map gets all five probes before any is registered. Its elements keep their
        // addresses, so the pointers in the list stay valid.
        ProbeSet()
        {
            for (char c = 'A'; c <= 'E'; ++c)
                probes[c].name = c;
            for (char c = 'A'; c <= 'D'; ++c)
                list.Kadd (&probes[c]);
        }

        ListProbe* operator[] (char c) { return &probes[c]; }

        // Declared before the list, so the list is destroyed first, while its probes still exist.
        std::map<char, ListProbe> probes;
        List list;
    };

    // What both lists promise on one thread.
    template <typename List>
    class ListenerLists : public ::testing::Test
    {
    };

    using ListTypes = ::testing::Types<KListenerList<ListProbe>, KConcurrentListenerList<ListProbe>>;
    // Runs each TYPED_TEST below once for either list, so a promise added there has to hold for
    // both.
    TYPED_TEST_SUITE (ListenerLists, ListTypes);
}

TYPED_TEST (ListenerLists, IgnoresNullAndDuplicatesAndRemovesOnlyWhatItHolds)
{
    ProbeSet<TypeParam> set;
    EXPECT_FALSE (set.list.Kadd (nullptr));
    EXPECT_FALSE (set.list.Kadd (set['B']));
    EXPECT_FALSE (set.list.Kremove (set['E']));
    EXPECT_EQ (4, set.list.Ksize());

    EXPECT_TRUE (set.list.Kremove (set['B']));
    EXPECT_FALSE (set.list.Kremove (set['B']));
    EXPECT_EQ ("DCA", walk (set.list)) << "the order of the others is kept";
}

TYPED_TEST (ListenerLists, CallsFromTheLastAddedToTheFirst)
{
    ProbeSet<TypeParam> set;
    EXPECT_EQ ("DCBA", walk (set.list));

    TypeParam empty;
    EXPECT_EQ ("", walk (empty));
}

// A listener changes the list while it is called: whatever it removes is not called any
// more, what it adds waits for the next walk, and nobody is called twice.
TYPED_TEST (ListenerLists, ToleratesChangesDuringAWalk)
{
    // The letters in removes and adds name the probes that the actor takes out and puts in during
    // its own call, removals first. For actor B with "BA" the walk reaches D, C and B, skips A and
    // gives "DCB"; the next one gives "DC".
    struct Case
    {
        const char* label;
        char actor;
        const char* removes;
        const char* adds;
        const char* firstWalk;
        const char* secondWalk;
    };

    const Case cases[] = {
        { "removes itself", 'C', "C", "", "DCBA", "DBA" },
        { "the first called removes one still to come", 'D', "B", "", "DCA", "DCA" },
        { "the first called removes two still to come", 'D', "AB", "", "DC", "DC" },
        { "removes one already called", 'B', "D", "", "DCBA", "CBA" },
        { "removes itself and one already called", 'C', "CD", "", "DCBA", "BA" },
        { "removes itself and the next", 'B', "BA", "", "DCB", "DC" },
        { "the first called removes everyone", 'D', "ABCD", "", "D", "" },
        { "the last called removes everyone", 'A', "ABCD", "", "DCBA", "" },
        { "adds one", 'C', "", "E", "DCBA", "EDCBA" },
        { "removes the rest and adds one", 'D', "ABC", "E", "D", "ED" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProbeSet<TypeParam> set;
        // Limits the change to the first call of the actor, so the second walk shows the list as
        // that change left it.
        bool done = false;

        set[c.actor]->onCall = [&]
        {
            if (done)
                return;
            done = true;
            for (const char* r = c.removes; *r != 0; ++r)
                set.list.Kremove (set[*r]);
            for (const char* a = c.adds; *a != 0; ++a)
                set.list.Kadd (set[*a]);
        };

        EXPECT_EQ (c.firstWalk, walk (set.list));
        EXPECT_EQ (c.secondWalk, walk (set.list));
    }
}

TYPED_TEST (ListenerLists, AWalkInsideAWalkSeesTheSameChanges)
{
    ProbeSet<TypeParam> set;
    std::string inner;
    bool entered = false;
    set['C']->onCall = [&]
    {
        // The inner walk calls C again; without this return it would start yet another walk,
        // without end.
        if (entered)
            return;
        entered = true;
        set.list.Kremove (set['B']);
        inner = walk (set.list);
    };

    // The inner walk passes D, C and A, and the outer one then goes on from C to A without B. On
    // the concurrent list this also shows that neither a removal nor a walk inside a call blocks
    // its own thread.
    EXPECT_EQ ("DCA", walk (set.list));
    EXPECT_EQ ("DCA", inner);
}

TYPED_TEST (ListenerLists, UnchangingListCanBeWalkedFromSeveralThreads)
{
    ProbeSet<TypeParam> set;
    // Counted in an atomic and checked once after the joins, instead of an expectation in each of
    // the 8000 walks.
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> walkers;

    for (int t = 0; t < 4; ++t)
        walkers.emplace_back ([&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                std::string called;
                set.list.Kcall ([&] (ListProbe& p) { called += p.name; });
                if (called != "DCBA")
                    ++wrong;
            }
        });

    for (auto& w : walkers)
        w.join();

    EXPECT_EQ (0, wrong.load());
}

TYPED_TEST (ListenerLists, ClearingDuringAWalkEndsIt)
{
    ProbeSet<TypeParam> set;
    set['C']->onCall = [&] { set.list.Kclear(); };

    EXPECT_EQ ("DC", walk (set.list));
    EXPECT_TRUE (set.list.KisEmpty());
    EXPECT_EQ ("", walk (set.list));
}

TEST (ListenerList, ScopedListenerHoldsItsPlaceForItsLifetime)
{
    ProbeSet<> set;
    {
        const KScopedListener<ListProbe> guard (set.list, *set['E']);
        EXPECT_EQ ("EDCBA", walk (set.list));
    }
    EXPECT_EQ ("DCBA", walk (set.list));

    // One that was registered before the guard keeps its place after it.
    {
        // B is on the list already, so the guard adds nothing and must not take B away when it
        // ends.
        const KScopedListener<ListProbe> guard (set.list, *set['B']);
    }
    EXPECT_EQ ("DCBA", walk (set.list));
}

TEST (ListenerList, ScopedListenerMayOutliveItsList)
{
    ListProbe probe;
    // Both are held by pointers, so that the list can be destroyed before the guard, against the
    // usual order of locals.
    auto list = std::make_unique<ProbeList>();
    auto guard = std::make_unique<KScopedListener<ListProbe>> (*list, probe);
    EXPECT_TRUE (list->Kcontains (&probe));

    list.reset();
    guard.reset(); // must not touch the deleted list
    SUCCEED();
}

// A listener signs on and off while other threads walk the list, and is deleted as soon as
// its removal returns: no walk may read the list as it changes, or call the listener once
// the removal has returned.
TEST (ConcurrentListenerList, ListenersComeAndGoWhileOtherThreadsWalk)
{
    // Both fields are atomic because the walkers and the main thread use them at the same time.
    struct Passing
    {
        std::atomic<int> calls { 0 };
        std::atomic<bool> removed { false };
    };

    KConcurrentListenerList<Passing> list;
    // Stays registered throughout, so the walkers have someone to call between the rounds and the
    // list ends with exactly one entry.
    Passing steady;
    list.Kadd (&steady);

    std::atomic<bool> done { false };
    std::atomic<int> lateCalls { 0 };
    std::vector<std::thread> walkers;
    for (int t = 0; t < 3; ++t)
        walkers.emplace_back ([&]
        {
            while (! done)
                list.Kcall ([&] (Passing& p)
                {
                    // The flag is set only after Kremove has returned, so a call that sees it came
                    // too late.
                    if (p.removed)
                        ++lateCalls;
                    ++p.calls;
                });
        });

    int unheard = 0;
    for (int round = 0; round < 300; ++round)
    {
        auto passing = std::make_unique<Passing>();
        list.Kadd (passing.get());
        // Waits for at least one call, so that the removal below meets a listener the walkers
        // really use.
        if (! KTest::KwaitUntil ([&] { return passing->calls.load() > 0; }))
            ++unheard;
        list.Kremove (passing.get());
        // The probe is deleted at the end of this round, right after its removal; a walk that
        // still held the pointer would touch freed memory.
        passing->removed = true;
    }

    // Must come before the joins, as the walkers loop until they see it.
    done = true;
    for (auto& w : walkers)
        w.join();

    EXPECT_EQ (0, unheard) << "every listener signed on was heard";
    EXPECT_EQ (0, lateCalls.load()) << "no listener was called after its removal returned";
    EXPECT_GT (steady.calls.load(), 0);
    EXPECT_EQ (1, list.Ksize());
}

// The removal of a listener that another thread is calling returns only once that call has
// ended; one that a walk has not reached yet is simply not called.
TEST (ConcurrentListenerList, ARemovalWaitsForTheCallInProgressOnAnotherThread)
{
    ProbeSet<KConcurrentListenerList<ListProbe>> set;
    std::atomic<bool> entered { false }, ended { false };
    juce::WaitableEvent release;
    set['C']->onCall = [&]
    {
        entered = true;
        // The time limit keeps a failing test from hanging when the signal never comes.
        release.wait (5000);
        ended = true;
    };

    std::string called;
    std::thread walker ([&] { called = walk (set.list); });
    // The removals may start only once the call of C is under way, otherwise there would be
    // nothing to wait for.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return entered.load(); }));

    std::atomic<bool> removed { false };
    bool endedAtRemoval = false;
    std::thread remover ([&]
    {
        // B goes first, while the walk is held at C and has not reached it; the removal of C then
        // has to wait.
        set.list.Kremove (set['B']);
        set.list.Kremove (set['C']);
        // Read straight after the removal returned; false would mean that it did not wait for the
        // call. The plain bool is read by the main thread only after the join.
        endedAtRemoval = ended.load();
        removed = true;
    });

    // Running out of time is the expected result: C is held until the signal below, so the remover
    // cannot be done within these 100 ms.
    EXPECT_FALSE (KTest::KwaitUntil ([&] { return removed.load(); }, 100)) << "the removal waits for the call of C";
    release.signal();
    remover.join();
    walker.join();

    EXPECT_TRUE (endedAtRemoval);
    EXPECT_EQ ("DCA", called) << "B, removed before the walk reached it, is not called";
    EXPECT_EQ ("DA", walk (set.list));
}
