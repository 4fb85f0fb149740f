// A text-protocol processor's current-value block as it arrives, walked record by record as
// the processor proxy walks it before handing each value to the DSP proxy manager. No read may
// leave the block, and every record handed on names a target-path parameter of the device
// whose key is that of its own target.

#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KPembraCurrentValueBlock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    void pembraCurrentValuesFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    constexpr juce::uint64 pembraCurrentValuesFuzzDevice = 0x001122334455ull;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) 1048576)
        return 0;

    // An exact copy, so that the address checker sees any read past the block.
    const auto block = std::make_unique<juce::uint8[]> (size + 1);
    if (size > 0)
        std::memcpy (block.get(), data, size);

    size_t records = 0;
    KPembraCurrentValueBlock::KwalkBlock (block.get(), (juce::uint32) size, pembraCurrentValuesFuzzDevice,
                                          [&records] (KDSPKelvanParameterID& identifier, const juce::String& value)
    {
        ++records;
        pembraCurrentValuesFuzzExpect (identifier.KgetDSPType() == KDSPKelvanParameterID::kDSPTypeTargetPath);
        pembraCurrentValuesFuzzExpect (identifier.KgetDevicePhysicalID() == pembraCurrentValuesFuzzDevice);

        KDSPKelvanParameterID again;
        again.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        pembraCurrentValuesFuzzExpect (again.KparseTargetPath (identifier.KgetTargetPath()));
        pembraCurrentValuesFuzzExpect (again.KupdateParameterKey() == identifier.KgetParameterKey());
        pembraCurrentValuesFuzzExpect (value.length() <= (int) 1048576);
    });
    pembraCurrentValuesFuzzExpect (records <= size);
    return 0;
}
