/*
 * Compares KGenericIDMap with juce::HashMap, whose iteration order and slot growth it has to
 * reproduce. The first test feeds the same IDs to both maps and compares the resulting key order
 * and slot count; the second covers lookups, move-only values, copying, early exit from a visit,
 * and clearing. The ID sets are chosen around the framework's starting size of 101 slots.
 */
#include "thirdparty/KGenericIDMap.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
    /** The IDs of the framework's own map in its iteration order. */
    juce::Array<int> idMapFrameworkOrder (const std::vector<int>& ids, int& slots)
    {
        // A new HashMap has 101 slots and doubles them once its item count exceeds one and a half
        // times the slots: 151 items stay, since 101 * 3 / 2 is 151, and the 152nd moves it to
        // 202.
        juce::HashMap<int, int> reference;
        for (auto id : ids)
            if (! reference.contains (id))
                reference.set (id, id);

        juce::Array<int> order;
        for (juce::HashMap<int, int>::Iterator it (reference); it.next();)
            order.add (it.getKey());
        slots = reference.getNumSlots();
        return order;
    }

    std::vector<int> idMapRange (int first, int count, int step)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back (first + i * step);
        return ids;
    }
}

TEST (GenericIDMap, IteratesInTheOrderOfTheFrameworksHashMap)
{
    std::vector<int> shuffled;
    juce::Random random (20240517);
    for (int i = 0; i < 700; ++i)
        shuffled.push_back (random.nextInt() % 5000);  // negatives and repeats included

    // The step of 101 puts 7, 108, 209 and so on in slot 7 until the 152nd ID doubles the slots;
    // then 7 and 108 part into slots 7 and 108.
    struct Case { const char* label; std::vector<int> ids; };
    const Case cases[] = {
        { "151 IDs stay in 101 slots", idMapRange (1, 151, 1) },
        { "152 IDs double once", idMapRange (1, 152, 1) },
        { "descending, several doublings", idMapRange (1000, 800, -1) },
        { "all in one slot", idMapRange (7, 200, 101) },
        { "shuffled", shuffled },
        { "the extremes", { 0, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 101, -101 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KGenericIDMap<int> map;
        for (auto id : c.ids)
            if (! map.Kcontains (id))
                map.Kadd (id, id);

        int slots = 0;
        EXPECT_EQ (idMapFrameworkOrder (c.ids, slots), map.KgetIDsInOrder());
        EXPECT_EQ (slots, map.KgetSlotCount());
    }
}

TEST (GenericIDMap, LookupsClearingAndCopies)
{
    KGenericIDMap<std::unique_ptr<int>> owned;
    owned.Kadd (5, std::make_unique<int> (50));
    ASSERT_NE (nullptr, owned.Kfind (5));
    EXPECT_EQ (50, **owned.Kfind (5));
    EXPECT_EQ (nullptr, owned.Kfind (106)) << "same slot, other ID";
    EXPECT_FALSE (owned.Kcontains (-5));

    KGenericIDMap<int> map;
    for (auto id : idMapRange (1, 152, 1))
        map.Kadd (id, -id);
    EXPECT_EQ (152, map.Ksize());

    const auto copy = map;
    EXPECT_EQ (map.KgetIDsInOrder(), copy.KgetIDsInOrder());
    EXPECT_EQ (-7, *copy.Kfind (7));

    int visited = 0;
    // The visitor returns true for the first two items and false for the third, so the visit ends
    // with false after three calls.
    EXPECT_FALSE (map.KvisitInOrder ([&visited] (int, int) { return ++visited < 3; }));
    EXPECT_EQ (3, visited) << "visiting stops at the first false";

    map.Kclear();
    EXPECT_TRUE (map.KisEmpty());
    EXPECT_EQ (202, map.KgetSlotCount()) << "emptying keeps the slots, as the framework's map does";
    map.Kadd (102, 0);
    map.Kadd (1, 0);
    EXPECT_EQ ((juce::Array<int> { 1, 102 }), map.KgetIDsInOrder()) << "202 slots keep 1 and 102 apart";
}
