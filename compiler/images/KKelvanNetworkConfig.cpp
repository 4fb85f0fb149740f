/*
 * Packs the configuration into 43 bytes by copying its fields in a fixed order.
 */
#include "compiler/images/KKelvanNetworkConfig.h"

#include <algorithm>

std::array<juce::uint8, KKelvanNetworkConfig::kPackedSize> KKelvanNetworkConfig::KgetPackedBytes() const
{
    std::array<juce::uint8, kPackedSize> packed {};
    auto* out = packed.data();
    const auto append = [&out] (const auto& bytes) { out = std::copy (bytes.begin(), bytes.end(), out); };

    append (currentIPAddress);
    append (currentSubnetMask);
    append (currentGateway);
    *out++ = currentDHCP;
    append (extraValue);
    // Both interfaces' entries of one value come before the next value's.
    for (const auto* values : { &newAddressValue1, &newAddressValue2, &newAddressValue3 })
        for (const auto& value : *values)
            append (value);
    append (newFlags);

    // Catches a field added or resized without kPackedSize: 12 + 1 + 4 + 24 + 2 = 43.
    jassert (out == packed.data() + kPackedSize);
    return packed;
}
