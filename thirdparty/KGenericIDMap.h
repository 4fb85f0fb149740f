#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** A map from signed 32-bit IDs to values whose iteration order is that of the framework's
    HashMap with its default hash: the protocol files list tables, entries and messages in
    this order, so written files keep their element order only if it never changes.

    It starts with 101 slots; an ID lives in slot (ID as unsigned) modulo the slot count; a
    new entry goes to the front of its slot's chain; when an insertion makes the entries
    more than one and a half times the slots (integer division), the slots double and the
    entries move over, old slots from the last to the first, each chain from its front, each
    entry to the front of its new chain. Iteration visits slot 0 first and each chain from
    its front. Emptying keeps the slot count, as the framework's map does.

    Copying gives the same slots and chains, so a copy iterates in the same order. One thread
    at a time. */
template <typename Value>
class KGenericIDMap
{
public:
    static constexpr int kInitialSlots = 101;

    KGenericIDMap() : slots ((size_t) kInitialSlots) {}

    int Ksize() const noexcept { return count; }
    bool KisEmpty() const noexcept { return count == 0; }
    int KgetSlotCount() const noexcept { return (int) slots.size(); }

    bool Kcontains (int id) const { return Kfind (id) != nullptr; }

    /** The value of the ID, or null. */
    const Value* Kfind (int id) const
    {
        for (const auto& entry : slots[kslotOf (id, slots.size())])
            if (entry.first == id)
                return &entry.second;
        return nullptr;
    }

    Value* Kfind (int id)
    {
        return const_cast<Value*> (std::as_const (*this).Kfind (id));
    }

    /** Adds an entry for an ID that the map does not hold yet (check with Kcontains); the
        caller keeps the first of two entries by not adding the second. */
    void Kadd (int id, Value value)
    {
        jassert (! Kcontains (id)); // a second entry would hide behind the first for ever
        kputAtFront (slots, id, std::move (value));
        ++count;

        if (count > (int) (slots.size() * 3 / 2))
            kremap (slots.size() * 2);
    }

    /** Removes every entry; the slot count stays. */
    void Kclear()
    {
        for (auto& chain : slots)
            chain.clear();
        count = 0;
    }

    /** Calls visit (id, value) for every entry in iteration order while it answers true;
        true when every entry was visited. */
    template <typename Visitor>
    bool KvisitInOrder (Visitor&& visit) const
    {
        for (const auto& chain : slots)
            for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry)
                if (! visit (entry->first, std::as_const (entry->second)))
                    return false;
        return true;
    }

    /** The IDs in iteration order. */
    juce::Array<int> KgetIDsInOrder() const
    {
        juce::Array<int> ids;
        KvisitInOrder ([&ids] (int id, const Value&) { ids.add (id); return true; });
        return ids;
    }

private:
    // A chain is kept back to front, so that putting an entry at its front is a push_back.
    using Chain = std::vector<std::pair<int, Value>>;

    static size_t kslotOf (int id, size_t slotCount) noexcept
    {
        return (size_t) ((juce::uint32) id % (juce::uint32) slotCount);
    }

    static void kputAtFront (std::vector<Chain>& target, int id, Value value)
    {
        target[kslotOf (id, target.size())].emplace_back (id, std::move (value));
    }

    void kremap (size_t newSlotCount)
    {
        std::vector<Chain> remapped (newSlotCount);
        for (auto chain = slots.rbegin(); chain != slots.rend(); ++chain)
            for (auto entry = chain->rbegin(); entry != chain->rend(); ++entry)
                kputAtFront (remapped, entry->first, std::move (entry->second));
        slots = std::move (remapped);
    }

    std::vector<Chain> slots;
    int count = 0;
};
