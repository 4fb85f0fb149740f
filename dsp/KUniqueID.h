#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <unordered_map>

/** The bookkeeping shared by the 16-bit and the 32-bit ID registries: IDs in use with their
    owners, IDs given back, and where the search for a new ID starts. Owners are never
    dereferenced; they only tell holders apart. Use KUnique16BitID or KUnique32BitID. */
template <typename IDType>
class KUniqueIDTable
{
public:
    /** Registers a free ID for the owner. Returns false, changing nothing, when another owner
        holds it; true when the owner holds it now (also when it already did). */
    bool kadd (IDType id, const void* owner);

    /** Gives the ID back unless another owner holds it (then false, nothing changed). An ID
        nobody holds is still put among the released IDs. */
    bool kremove (IDType id, const void* owner);

    /** A released ID (lowest first, never 0), else the first free ID from the largest ID on;
        0 when the search reaches the type's highest value. */
    IDType knext (const void* owner);

    /** True for 0 and for an ID held by another owner. */
    bool kisInUse (IDType id, const void* owner) const;

private:
    void kregister (IDType id, const void* owner);

    std::unordered_map<IDType, const void*> usedIDs;
    std::set<IDType> releasedIDs; // ordered, so reuse is the same on every run
    IDType largestID = 1;
};

/** Registry of the 16-bit component IDs of project objects: a container registers the ID of
    every child it adds and draws new IDs from it. Released IDs are handed out again before
    new ones; ID 0 is never handed out and means "none left". Message thread only. */
class KUnique16BitID
{
public:
    KUnique16BitID() = default;

    /** Registers the ID for the owner. Nothing when the owner already holds it; logs at level 1
        and changes nothing when another owner holds it. */
    void KaddID (juce::uint16 id, const void* owner);

    /** Releases the ID so that it is handed out again. Only the owner that holds it can release
        it: a release by another owner is refused, logged at level 2 and returns false, so a
        duplicate child cannot free the ID its twin still uses. An ID that nobody holds is
        released too (true). */
    bool KremoveID (juce::uint16 id, const void* owner);

    /** Registers and returns the next free ID for the owner; 0 when none is left. */
    juce::uint16 KgetNextID (const void* owner);

    /** True for ID 0 and for an ID held by another owner than the given one. */
    bool KisIDInUse (juce::uint16 id, const void* owner) const;

private:
    KUniqueIDTable<juce::uint16> table;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUnique16BitID)
};

/** Registry of 32-bit IDs for connections and processors (Lua driver processors, services,
    TCP blocks and transports); the same rules as KUnique16BitID, with no way to register a
    chosen ID. Message thread only. */
class KUnique32BitID
{
public:
    KUnique32BitID() = default;

    /** As KUnique16BitID::KremoveID: refused (level-2 log, false) when another owner holds it. */
    bool KremoveID (juce::uint32 id, const void* owner);

    /** Registers and returns the next free ID for the owner; 0 when none is left. */
    juce::uint32 KgetNextID (const void* owner);

    /** True for ID 0 and for an ID held by another owner than the given one. */
    bool KisIDInUse (juce::uint32 id, const void* owner) const;

private:
    KUniqueIDTable<juce::uint32> table;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUnique32BitID)
};
