#pragma once

#include "dsp/KIOBufferIDAllocator.h"

class KUniqueAudioIOBufferID;

/** The audio allocator of the compile in progress, or null. Not owned: the schematic compiler
    points it at its allocator before the modules draw buffer numbers and sets it back to null
    on every exit of the compile, so only one compile runs at a time. Message thread only. */
extern KUniqueAudioIOBufferID* gActiveAudioIOBufferID;

/** Numbers the audio buffers of one processor schematic while it is compiled or measured:
    the fixed buffers of the device's inputs and outputs per kind (numbered by the family
    variants), two reserved numbers, and the general buffers that modules draw. Lives for one
    compile or one memory calculation; message thread only.
    @see KUniquePembraAudioIOBufferID, KUniqueCalvoriaAudioIOBufferID */
class KUniqueAudioIOBufferID : public KIOBufferIDAllocator<KUniqueAudioIOBufferID, gActiveAudioIOBufferID>
{
public:
    static constexpr const char* kClassName = "KUniqueAudioIOBufferID";

    /** Kinds of fixed audio buffers, in the order of their ranges. */
    enum KKind : size_t
    {
        kAnalogInput = 0,
        kNetworkInput,
        kAnalogOutput,
        kNetworkOutput,
        kNumKinds
    };

    /** The next number of one kind of fixed buffer; 65535 (with a level-1 log) when the kind's
        range is used up or the family has no such numbers. */
    virtual juce::uint16 KgetNextAnalogInputID() = 0;
    virtual juce::uint16 KgetNextNetworkInputID() = 0;
    virtual juce::uint16 KgetNextAnalogOutputID() = 0;
    virtual juce::uint16 KgetNextNetworkOutputID() = 0;

protected:
    /** kindRanges in KKind order; the reserved numbers are firstReserved and firstReserved + 1,
        and general numbers begin after them. */
    KUniqueAudioIOBufferID (std::vector<KIOBufferRange> kindRanges, int firstReserved)
        : KIOBufferIDAllocator (std::move (kindRanges), firstReserved) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueAudioIOBufferID)
};

