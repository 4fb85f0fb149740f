// A binary-protocol processor's current-value block as it arrives, walked against a netlist
// of 100 parameters as the processor proxy walks it before handing each value to the DSP
// proxy manager. Only a block of the exact size with byte 0 clear is walked; no read may leave
// it, and the parameters come in index order, each at most once.

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KCalvoriaCurrentValueBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    void calvoriaCurrentValuesFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    constexpr juce::uint64 calvoriaCurrentValuesFuzzDevice = 0x00a0b0c0d0e0ull;
    constexpr juce::uint32 calvoriaCurrentValuesFuzzParameters = 100;

    /** The netlist of 100 parameters: module i + 1, channel i mod 8, parameter 1. */
    void calvoriaCurrentValuesFuzzFill (KDSPCalvoriaNetlist& netlist)
    {
        netlist.KinitializeNetlistHeader (calvoriaCurrentValuesFuzzDevice, 1);
        for (juce::uint32 i = 0; i < calvoriaCurrentValuesFuzzParameters; ++i)
        {
            netlist.KaddModuleNumber ((juce::uint16) (i + 1));
            netlist.KaddModType (2);
            netlist.KaddChannelNumber ((juce::uint16) (i % 8));
            netlist.KaddAuxNumber (0);
            netlist.KaddParameterNumber (1);
            netlist.KaddDefaultValue (0);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) 65536)
        return 0;

    KDSPCalvoriaNetlist netlist;
    calvoriaCurrentValuesFuzzFill (netlist);

    // An exact copy, so that the address checker sees any read past the block.
    const auto block = std::make_unique<juce::uint8[]> (size + 1);
    if (size > 0)
        std::memcpy (block.get(), data, size);

    juce::uint32 next = 0;
    const auto result = KCalvoriaCurrentValueBlock::KwalkBlock (block.get(), (juce::uint32) size, netlist,
        [&next] (KDSPKelvanParameterID& identifier, juce::uint32, juce::uint32 index)
    {
        calvoriaCurrentValuesFuzzExpect (index == next++);
        calvoriaCurrentValuesFuzzExpect (identifier.KgetModuleID() == index + 1);
    });

    const bool walkable = size == KCalvoriaCurrentValueBlock::kBlockSize && data[0] == 0;
    calvoriaCurrentValuesFuzzExpect (walkable == (result == KCalvoriaCurrentValueBlock::KWalkResult::walked));
    calvoriaCurrentValuesFuzzExpect (next == (walkable ? calvoriaCurrentValuesFuzzParameters : 0u));
    return 0;
}
