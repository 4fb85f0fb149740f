#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KDSPCalvoriaNetlist;
class KDSPKelvanParameterID;

/** The current-value block a binary-protocol processor answers with when preset number 70 is
    read: byte 0 says whether current values are enabled (0), and the value of netlist
    parameter i is the big-endian u32 at 4608 + 4 i. Device input: the block must have its
    exact size, and every value is read inside it. Pure apart from the netlist's own log line
    for an index past its tables; any thread. */
namespace KCalvoriaCurrentValueBlock
{
    static constexpr juce::uint32 kBlockSize = 20992;
    static constexpr juce::uint32 kValueOffset = 4608;
    static constexpr juce::uint32 kMaxValues = 4094;

    enum class KWalkResult
    {
        walked,     // every parameter the netlist names was handed on
        wrongSize,  // no block, or not exactly kBlockSize bytes
        notEnabled  // byte 0 is not 0
    };

    /** Called for each netlist parameter in index order: its identifier (filled by the
        netlist, reused for the next index), the raw value and the index. */
    using KValueSink = std::function<void (KDSPKelvanParameterID& identifier, juce::uint32 value, juce::uint32 index)>;

    /** Hands on index 0, 1, ... while the index is below 4094 and the netlist names a
        parameter for it; nothing for a refused block. */
    KWalkResult KwalkBlock (const juce::uint8* block, juce::uint32 size, KDSPCalvoriaNetlist& netlist, const KValueSink& sink);
}
