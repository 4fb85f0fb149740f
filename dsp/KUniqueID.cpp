/*
 * Keeps track of which IDs are held, by whom, and which can be reused. Both registries delegate to
 * the same table template and add the logging of refusals where they report one. Registration goes
 * through kregister, which keeps the held and released sets disjoint and raises the point where
 * the search for new IDs starts.
 */
#include "dsp/KUniqueID.h"

#include "foundation/KLogger.h"

#include <limits>

template <typename IDType>
bool KUniqueIDTable<IDType>::kadd (IDType id, const void* owner)
{
    const auto found = usedIDs.find (id);
    if (found != usedIDs.end())
        return found->second == owner;

    // Covers both a new ID and one taken back from the released set.
    kregister (id, owner);
    return true;
}

template <typename IDType>
bool KUniqueIDTable<IDType>::kremove (IDType id, const void* owner)
{
    const auto found = usedIDs.find (id);
    if (found != usedIDs.end())
    {
        if (found->second != owner)
            return false;

        usedIDs.erase (found);
    }

    // Runs after the erase, so an ID is never both held and released. Being a set, it keeps a
    // single entry when the same ID is released twice.
    releasedIDs.insert (id);
    return true;
}

template <typename IDType>
IDType KUniqueIDTable<IDType>::knext (const void* owner)
{
    // A released ID is never in use: registering an ID always takes it out of this set.
    const auto released = releasedIDs.upper_bound (0);
    if (released != releasedIDs.end())
    {
        const auto id = *released;
        releasedIDs.erase (released);
        kregister (id, owner);
        return id;
    }

    // The search starts at the largest ID itself, since that one may have been released and
    // taken back, and stops before the highest value rather than wrapping to 0.
    constexpr auto limit = std::numeric_limits<IDType>::max();
    // IDs below the largest that were neither registered nor released are not searched: after
    // registering only 10, the next ID is 11, not 1. On a new table the first ID is 1.
    auto candidate = largestID;

    for (;;)
    {
        if (candidate == limit)
            return 0;

        if (usedIDs.find (candidate) == usedIDs.end())
            break;

        ++candidate;
    }

    kregister (candidate, owner);
    return candidate;
}

template <typename IDType>
bool KUniqueIDTable<IDType>::kisInUse (IDType id, const void* owner) const
{
    // 0 is what knext returns on failure, so it counts as taken for every owner.
    if (id == 0)
        return true;

    const auto found = usedIDs.find (id);
    return found != usedIDs.end() && found->second != owner;
}

// Overwrites any previous owner, so callers must first make sure that nobody else holds the ID.
template <typename IDType>
void KUniqueIDTable<IDType>::kregister (IDType id, const void* owner)
{
    usedIDs[id] = owner;
    releasedIDs.erase (id);

    // The largest ID never goes down on release; lower IDs come back through the released set
    // instead.
    if (id > largestID)
        largestID = id;
}

// The member templates are defined in this source file, so other sources can link against them
// only for the types instantiated here.
template class KUniqueIDTable<juce::uint16>;
template class KUniqueIDTable<juce::uint32>;

namespace
{
    juce::String quotedID (juce::uint32 id)
    {
        return "\"" + juce::String (id) + "\"";
    }
}

//==============================================================================
void KUnique16BitID::KaddID (juce::uint16 id, const void* owner)
{
    if (! table.kadd (id, owner))
        KUtility::KwriteLogText (K_LOG_ERROR, "KUnique16BitID::KaddID: Duplicate ID already exists ID=" + quotedID (id));
}

bool KUnique16BitID::KremoveID (juce::uint16 id, const void* owner)
{
    if (table.kremove (id, owner))
        return true;

    KUtility::KwriteLogText (K_LOG_WARNING, "KUnique16BitID::KremoveID: ID is held by another owner. Not released ID=" + quotedID (id));
    return false;
}

// The search stops short of the type's maximum, so 65534 is the highest new ID it can give.
juce::uint16 KUnique16BitID::KgetNextID (const void* owner)
{
    return table.knext (owner);
}

bool KUnique16BitID::KisIDInUse (juce::uint16 id, const void* owner) const
{
    return table.kisInUse (id, owner);
}

//==============================================================================
bool KUnique32BitID::KremoveID (juce::uint32 id, const void* owner)
{
    if (table.kremove (id, owner))
        return true;

    KUtility::KwriteLogText (K_LOG_WARNING, "KUnique32BitID::KremoveID: ID is held by another owner. Not released ID=" + quotedID (id));
    return false;
}

juce::uint32 KUnique32BitID::KgetNextID (const void* owner)
{
    return table.knext (owner);
}

bool KUnique32BitID::KisIDInUse (juce::uint32 id, const void* owner) const
{
    return table.kisInUse (id, owner);
}
