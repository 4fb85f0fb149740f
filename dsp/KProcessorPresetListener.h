#pragma once

#include <juce_core/juce_core.h>

/** Told by the processor preset manager when a preset slot of a device was stored or deleted
    (slot -1: the device's current state). Called on the message thread. */
class KProcessorPresetListener
{
public:
    virtual ~KProcessorPresetListener() = default;

    virtual void KpresetChanged (juce::uint64 devicePhysicalID, int slotIndex) = 0;
};
