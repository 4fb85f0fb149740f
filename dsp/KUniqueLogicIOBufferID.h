#pragma once

#include "dsp/KIOBufferIDAllocator.h"

class KUniqueLogicIOBufferID;

/** The logic allocator of the compile in progress, or null. Not owned: the schematic compiler
    points it at its allocator before the modules draw buffer numbers and sets it back to null
    on every exit of the compile, so only one compile runs at a time. Message thread only. */
extern KUniqueLogicIOBufferID* gActiveLogicIOBufferID;

/** Numbers the logic and control buffers of one schematic while it is compiled or measured:
    the fixed buffers of the device's logic, control and trigger points per kind (numbered by
    the family variants), two reserved numbers, and the general buffers that modules and
    control-logic blocks draw and give back. Lives for one compile; message thread only.
    @see KUniquePembraLogicIOBufferID, KUniqueCalvoriaLogicIOBufferID */
class KUniqueLogicIOBufferID : public KIOBufferIDAllocator<KUniqueLogicIOBufferID, gActiveLogicIOBufferID>
{
public:
    static constexpr const char* kClassName = "KUniqueLogicIOBufferID";

    /** Kinds of fixed logic buffers, in the order of their ranges. */
    enum KKind : size_t
    {
        kLogicInput = 0,
        kControlInput,
        kLogicOutput,
        kControlOutput,
        kTriggerOutput,
        kNumKinds
    };

    /** The next number of one kind of fixed buffer; 65535 (with a level-1 log) when the kind's
        range is used up or the family has no such numbers. */
    virtual juce::uint16 KgetNextLogicInputID() = 0;
    virtual juce::uint16 KgetNextControlInputID() = 0;
    virtual juce::uint16 KgetNextLogicOutputID() = 0;
    virtual juce::uint16 KgetNextControlOutputID() = 0;
    virtual juce::uint16 KgetNextTriggerOutputID() = 0;

protected:
    /** kindRanges in KKind order; the reserved numbers are firstReserved and firstReserved + 1,
        and general numbers begin after them. */
    KUniqueLogicIOBufferID (std::vector<KIOBufferRange> kindRanges, int firstReserved)
        : KIOBufferIDAllocator (std::move (kindRanges), firstReserved) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueLogicIOBufferID)
};

