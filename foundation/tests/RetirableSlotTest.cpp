#include "foundation/KRetirableSlot.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// The slot through which other threads reach an object that its owner retires: a handle keeps
// the object until it goes, the retirement waits for the handles taken before it and then
// deletes the object on its own thread, and no handle is given after it.

namespace
{
    /** Notes its own deletion and the calls made on it. */
    struct SlotProbe
    {
        explicit SlotProbe (std::atomic<bool>& gone) : deleted (gone) {}
        ~SlotProbe() { deleted = true; }

        void Kuse() { ++uses; }

        std::atomic<bool>& deleted;
        std::atomic<int> uses { 0 };
        std::atomic<int> stops { 0 };
    };

    using ProbeSlot = KRetirableSlot<SlotProbe>;
}

TEST (RetirableSlot, TheRetirementStopsTheObjectWaitsForItsHolderAndThenDeletesIt)
{
    std::atomic<bool> deleted { false };
    ProbeSlot slot;
    slot.Kput (std::make_unique<SlotProbe> (deleted));
    ASSERT_TRUE (slot.KisSet());

    auto held = slot.Kget();
    ASSERT_TRUE (held);

    // The holder goes on with the object once it is stopped, and lets go of it only then.
    std::atomic<bool> stopped { false };
    std::atomic<bool> deletedWhileHeld { false };
    std::thread holder ([&]
    {
        KTest::KwaitUntil ([&] { return stopped.load(); }, 10000);
        held->Kuse();
        deletedWhileHeld = deleted.load();
        held.reset();
    });

    const bool retired = slot.Kretire ([&stopped] (SlotProbe& probe)
    {
        ++probe.stops;
        stopped = true;
    }, 10000);
    holder.join();

    EXPECT_TRUE (retired);
    EXPECT_FALSE (deletedWhileHeld) << "deleted under its holder";
    EXPECT_TRUE (deleted) << "the retirement returned before the object went";
    EXPECT_FALSE (slot.KisSet());
    EXPECT_FALSE (slot.Kget()) << "a handle after the retirement";
}

TEST (RetirableSlot, ANewObjectTakesThePlaceOfTheRetiredOneAndAnEmptySlotRetiresAtOnce)
{
    std::atomic<bool> firstDeleted { false }, secondDeleted { false };
    ProbeSlot slot;

    int stops = 0;
    EXPECT_TRUE (slot.Kretire ([&stops] (SlotProbe&) { ++stops; }, 0)) << "nothing to retire";
    EXPECT_EQ (0, stops);

    slot.Kput (std::make_unique<SlotProbe> (firstDeleted));
    slot.Kget()->Kuse(); // a handle let go before the retirement is not waited for
    EXPECT_TRUE (slot.Kretire ([&stops] (SlotProbe&) { ++stops; }, 0));
    EXPECT_EQ (1, stops);
    EXPECT_TRUE (firstDeleted);

    slot.Kput (std::make_unique<SlotProbe> (secondDeleted));
    const auto second = slot.Kget();
    ASSERT_TRUE (second);
    EXPECT_EQ (0, second->uses.load()) << "the new object, not the retired one";
    EXPECT_FALSE (secondDeleted);
}

TEST (RetirableSlot, AHolderThatOutlastsTheWaitKeepsTheObjectForGood)
{
    std::atomic<bool> deleted { false };
    ProbeSlot slot;
    slot.Kput (std::make_unique<SlotProbe> (deleted));

    auto held = slot.Kget();
    EXPECT_FALSE (slot.Kretire ([] (SlotProbe&) {}, 0));
    EXPECT_FALSE (slot.Kget()) << "retired all the same";

    // Still usable by its holder, and never deleted, not even once the holder lets go.
    held->Kuse();
    EXPECT_EQ (1, held->uses.load());
    held.reset();
    EXPECT_FALSE (deleted);
}

TEST (RetirableSlot, ThreadsTakingHandlesMeetRetirementsAndNewObjects)
{
    // The flags outlive the slot, whose last object notes its deletion as the slot goes.
    std::vector<std::unique_ptr<std::atomic<bool>>> deletions;
    ProbeSlot slot;
    const auto put = [&]
    {
        deletions.push_back (std::make_unique<std::atomic<bool>> (false));
        slot.Kput (std::make_unique<SlotProbe> (*deletions.back()));
    };
    put();

    // Each use must find its object alive: a use of a deleted one is what this guards against.
    std::atomic<bool> stop { false };
    std::atomic<int> usedDeleted { 0 }, used { 0 };
    std::vector<std::thread> users;
    for (int i = 0; i < 4; ++i)
        users.emplace_back ([&]
        {
            while (! stop)
                if (const auto held = slot.Kget())
                {
                    if (held->deleted)
                        ++usedDeleted;
                    held->Kuse();
                    ++used;
                }
        });

    for (int round = 0; round < 50; ++round)
    {
        const int before = used;
        KTest::KwaitUntil ([&] { return used > before; }, 10000);
        EXPECT_TRUE (slot.Kretire ([] (SlotProbe& probe) { ++probe.stops; }, 10000));
        EXPECT_TRUE (deletions.back()->load());
        put();
    }

    stop = true;
    for (auto& user : users)
        user.join();
    EXPECT_EQ (0, usedDeleted.load());
    EXPECT_GT (used.load(), 0);
}
