#pragma once

#include <juce_core/juce_core.h>

#include <unordered_set>

/** Registry of names that must not collide, compared without regard to letter case (Gain and
    GAIN are the same name). Only a 64-bit hash of each upper-cased name is kept, not the
    name. Containers give every child a unique name with it; lists and libraries keep their
    entries apart. Message thread only. */
class KUniqueName
{
public:
    KUniqueName() = default;

    /** Registers the name; logs at level 1 and changes nothing when it is registered already. */
    void KaddName (const juce::String& name);

    /** Forgets the name; nothing when it is not registered. */
    void KremoveName (const juce::String& name);

    bool KhasName (const juce::String& name) const;

    /** Forgets every name. */
    void KclearNames() noexcept { nameHashes.clear(); }

    /** One step towards a free name, registering nothing: the name itself when it is free,
        else the name with its trailing number (after "_", "-" or a blank) raised by one, or
        with "-1" appended. Gain gives Gain-1, Gain-1 gives Gain-2, Gain_9 gives Gain_10,
        Gain3 gives Gain3-1. Callers repeat it until KhasName is false, then KaddName. */
    juce::String KgetUniqueName (const juce::String& name) const;

private:
    static juce::uint64 kgetNameHash (const juce::String& name);

    std::unordered_set<juce::uint64> nameHashes;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueName)
};
