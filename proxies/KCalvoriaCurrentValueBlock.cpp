/*
 * Walks a current-value block in netlist index order, pairing each parameter the netlist names
 * with its four bytes; a refused block is answered with its reason before the sink has seen
 * anything.
 */
#include "proxies/KCalvoriaCurrentValueBlock.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "dsp/KDSPKelvanParameterID.h"

KCalvoriaCurrentValueBlock::KWalkResult KCalvoriaCurrentValueBlock::KwalkBlock (const juce::uint8* block, juce::uint32 size,
                                                                                KDSPCalvoriaNetlist& netlist, const KValueSink& sink)
{
    // The last value starts at 4608 + 4 * 4093 = 20980 and ends before byte 20984, within the
    // 20992.
    static_assert (kValueOffset + 4 * kMaxValues <= kBlockSize, "every value lies inside the block");

    if (block == nullptr || size != kBlockSize)
        return KWalkResult::wrongSize;
    if (block[0] != 0)
        return KWalkResult::notEnabled;

    KDSPKelvanParameterID identifier;
    for (juce::uint32 index = 0; index < kMaxValues && netlist.KobtainParamIDFromIndex (index, identifier); ++index)
    {
        const auto* at = block + kValueOffset + 4 * index;
        const auto value = ((juce::uint32) at[0] << 24) | ((juce::uint32) at[1] << 16) | ((juce::uint32) at[2] << 8) | (juce::uint32) at[3];
        if (sink)
            sink (identifier, value, index);
    }
    return KWalkResult::walked;
}
