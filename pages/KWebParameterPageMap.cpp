/*
 * Remembers on which pages each parameter is used. A parameter is a text made of device and key,
 * and its hash picks a bucket whose entries are then compared by full text, so two texts with the
 * same hash stay apart. KaddPage fills the map, KgetPages reads it, and KtakePages reads and
 * removes an entry in one step.
 */
#include "pages/KWebParameterPageMap.h"

struct KWebParameterPageMap::Entry
{
    juce::String parameter;

    // The framework's own hash map, so that the pages come out in its bucket order.
    juce::HashMap<int, bool> pages;
};

KWebParameterPageMap::KWebParameterPageMap()
    : KWebParameterPageMap ([] (const juce::String& text) { return text.hashCode(); })
{
}

// The hash must give the same value for the same text every time, or entries already stored are no
// longer found.
KWebParameterPageMap::KWebParameterPageMap (HashFunction hashFunction)
    : hash (std::move (hashFunction))
{
}

KWebParameterPageMap::~KWebParameterPageMap() = default;

juce::String KWebParameterPageMap::KgetParameterText (juce::uint64 devicePhysicalID, juce::int64 parameterKey)
{
    // Device 12 with key 5 gives "12:5"; the colon keeps it apart from device 1 with key 25.
    return juce::String (devicePhysicalID) + ":" + juce::String (parameterKey);
}

KWebParameterPageMap::Entry* KWebParameterPageMap::kfind (const juce::String& parameter) const
{
    const auto bucket = buckets.find (hash (parameter));
    if (bucket == buckets.end())
        return nullptr;

    for (const auto& entry : bucket->second)
        if (entry->parameter == parameter)
            return entry.get();

    return nullptr;
}

void KWebParameterPageMap::KaddPage (const juce::String& parameter, int pageIndex)
{
    auto* entry = kfind (parameter);
    if (entry == nullptr)
    {
        auto made = std::make_unique<Entry>();
        made->parameter = parameter;
        // The pointer stays valid after the move below, because only the ownership moves and not
        // the entry.
        entry = made.get();
        buckets[hash (parameter)].push_back (std::move (made));
        ++numParameters;
    }

    if (! entry->pages.contains (pageIndex))
        entry->pages.set (pageIndex, true);
}

juce::Array<int> KWebParameterPageMap::KgetPages (const juce::String& parameter) const
{
    juce::Array<int> pages;
    if (const auto* entry = kfind (parameter))
        for (juce::HashMap<int, bool>::Iterator i (entry->pages); i.next();)
            pages.add (i.getKey());

    return pages;
}

bool KWebParameterPageMap::KtakePages (const juce::String& parameter, juce::Array<int>& pages)
{
    // Copied before the entry is erased; for an unknown parameter this empties the caller's array.
    pages = KgetPages (parameter);

    const auto bucket = buckets.find (hash (parameter));
    if (bucket == buckets.end())
        return false;

    auto& entries = bucket->second;
    for (auto i = entries.begin(); i != entries.end(); ++i)
    {
        if ((*i)->parameter == parameter)
        {
            // Erasing invalidates the iterator, so the loop must end here. An emptied bucket goes
            // too, so none is left behind without entries.
            entries.erase (i);
            if (entries.empty())
                buckets.erase (bucket);

            --numParameters;
            return true;
        }
    }

    return false;
}

bool KWebParameterPageMap::Kcontains (const juce::String& parameter) const
{
    return kfind (parameter) != nullptr;
}

void KWebParameterPageMap::Kclear()
{
    buckets.clear();
    numParameters = 0;
}
