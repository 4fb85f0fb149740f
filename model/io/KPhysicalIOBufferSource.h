#pragma once

#include <juce_core/juce_core.h>

/** A component whose points stand for physical connectors and whose IO buffers are fixed by
    the device, not handed out along the links: the physical IO card modules of a processor
    schematic implement it, so that compilable links can ask for the buffer at their ends
    without knowing the card classes. Message thread. */
class KPhysicalIOBufferSource
{
public:
    virtual ~KPhysicalIOBufferSource() = default;

    /** The IO buffer number of the physical point at that index; 65535 when it has none. */
    virtual juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) = 0;
};
