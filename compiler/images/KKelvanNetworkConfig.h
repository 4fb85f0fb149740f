#pragma once

#include "foundation/KNetworkAddress.h"

#include <juce_core/juce_core.h>

#include <array>

/** A network configuration handed to a device's proxy with a remote command: the device's
    current settings (copied from its identity record) and the new ones for its two
    interfaces. Their meaning is fixed by the producer and the proxy; this record only
    carries them, in this packed order. It names no device and has no cache file.
    Reference counted; message thread. */
class KKelvanNetworkConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KKelvanNetworkConfig>;

    /** Bytes of the packed form. */
    static constexpr size_t kPackedSize = 43;

    KKelvanNetworkConfig() = default;
    ~KKelvanNetworkConfig() override = default;

    /** The fields in order, each as its bytes. */
    KIPv4Bytes currentIPAddress {};
    KIPv4Bytes currentSubnetMask {};
    KIPv4Bytes currentGateway {};
    juce::uint8 currentDHCP = 0;
    std::array<juce::uint8, 4> extraValue {};
    std::array<KIPv4Bytes, 2> newAddressValue1 {};
    std::array<KIPv4Bytes, 2> newAddressValue2 {};
    std::array<KIPv4Bytes, 2> newAddressValue3 {};
    std::array<juce::uint8, 2> newFlags {};

    /** The fields back to back, as the proxy sends them. */
    std::array<juce::uint8, kPackedSize> KgetPackedBytes() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KKelvanNetworkConfig)
};
