/*
 * Finds compiled-in resources by binary search over a table sorted by name hash; the existence
 * test runs the same search and drops the size.
 */
#include "foundation/KResources.h"

#include "foundation/KResourceTable.h"

#include <algorithm>

const char* KUtility::KgetNamedResource (const char* name, int& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;

    const auto hash = kgetResourceNameHash (name);
    const auto* const end = kResourceTable + kNumResources;
    const auto* const entry = std::lower_bound (kResourceTable, end, hash, [] (const KResourceEntry& e, std::uint32_t h)
                                                { return e.hash < h; });

    // The search gives the first hash not below the wanted one, which may be a larger hash or the
    // end.
    if (entry == end || entry->hash != hash)
        return nullptr;

    size = entry->size;
    return reinterpret_cast<const char*> (entry->data);
}

bool KUtility::KhasNamedResource (const juce::String& name)
{
    int size = 0;
    return KgetNamedResource (name.toRawUTF8(), size) != nullptr;
}

juce::String KUtility::KgetResourceNameFromFileName (const juce::String& fileName)
{
    // Different file names can give one resource name: "a-b.c" and "a.b-c" both become "a_b_c".
    return fileName.replaceCharacter ('-', '_').replaceCharacter ('.', '_');
}
