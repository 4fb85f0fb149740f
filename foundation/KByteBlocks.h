#pragma once

#include <juce_core/juce_core.h>

/** Byte blocks copied and compared safely. The framework's block assignment and comparison
    hand memcpy and memcmp a null pointer for an empty block, which is undefined behaviour;
    blocks copy and compare through these instead. */
namespace KUtility
{
    /** The target holds the source's bytes; an empty source empties the target. */
    void KcopyBytes (juce::MemoryBlock& target, const juce::MemoryBlock& source);

    /** The same length and the same bytes; two empty blocks are the same. */
    bool KsameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b);
}
