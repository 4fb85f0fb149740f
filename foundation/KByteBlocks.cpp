/*
 * Copies and compares byte blocks, settling the empty case by size first, so data pointers are
 * used only when there are bytes behind them.
 */
#include "foundation/KByteBlocks.h"

#include <cstring>

namespace KUtility
{
    void KcopyBytes (juce::MemoryBlock& target, const juce::MemoryBlock& source)
    {
        if (source.isEmpty())
            target.reset();
        else
            target.replaceAll (source.getData(), source.getSize());
    }

    bool KsameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }
}
