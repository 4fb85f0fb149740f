#pragma once

#include <juce_core/juce_core.h>

/** What the network IO points of the system view use of the device that holds them: the
    device class implements it, so the points reach it by dynamic_cast from their parent and
    nothing in the model depends on the device classes. Message thread. */
class KSystemDeviceAccess
{
public:
    virtual ~KSystemDeviceAccess() = default;

    /** The name of the device on the audio network; empty when it is not on it. */
    virtual juce::String KgetDanteDeviceName() = 0;

    /** The ID of the discovered device the device is mapped to; 0 when none. */
    virtual juce::uint64 KgetMappedDeviceID() const noexcept = 0;
};
