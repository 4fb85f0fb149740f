#pragma once

#include <juce_core/juce_core.h>

class KBaseDevice;

/** A Dante channel screen or the Dante connection detail container: told when a receive
    (input) or transmit (output) channel of a device changed. The event type names what
    changed; the value is the channel. The Dante connection-detail device keeps the list and
    calls it on the message thread. */
class KDanteConnectionListener
{
public:
    virtual ~KDanteConnectionListener() = default;

    virtual void KdanteConnectionInputModifiedHandler (juce::int32 eventType, KBaseDevice* device, juce::int32 value) = 0;
    virtual void KdanteConnectionOutputModifiedHandler (juce::int32 eventType, KBaseDevice* device, juce::int32 value) = 0;
};
