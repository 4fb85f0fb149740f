#pragma once

#include "dsp/KIOBufferNumbering.h"

/** Numbers the audio buffers of one processor schematic while it is compiled or measured:
    the fixed buffers of the device's inputs and outputs per kind (numbered by the family
    variants), two reserved numbers, and the general buffers that modules draw. Lives for one
    compile or one memory calculation; message thread only.
    @see KUniquePembraAudioIOBufferID, KUniqueCalvoriaAudioIOBufferID */
class KUniqueAudioIOBufferID
{
public:
    /** Kinds of fixed audio buffers, in the order of their ranges. */
    enum KKind : size_t
    {
        kAnalogInput = 0,
        kNetworkInput,
        kAnalogOutput,
        kNetworkOutput,
        kNumKinds
    };

    virtual ~KUniqueAudioIOBufferID() = default;

    /** The next number of one kind of fixed buffer; 65535 (with a level-1 log) when the kind's
        range is used up or the family has no such numbers. */
    virtual juce::uint16 KgetNextAnalogInputID() = 0;
    virtual juce::uint16 KgetNextNetworkInputID() = 0;
    virtual juce::uint16 KgetNextAnalogOutputID() = 0;
    virtual juce::uint16 KgetNextNetworkOutputID() = 0;

    /** Marks and returns the lowest free general number (below 65524) of the active allocator,
        gActiveAudioIOBufferID. 65535 with a level-1 log when none is left or, by mistake, no
        allocator is active. */
    static juce::uint16 KgetNextIOBufferID();

    /** Gives a general number of the active allocator back; nothing when it is not in use. */
    static void KreleaseIOBufferID (juce::uint16 number);

    /** The end of the unbroken run of used general numbers that begins at the first general
        number (first general number - 1 when that one is free); 65535 with a level-1 log when
        the run reaches 65524. */
    juce::uint16 KgetLargestIOBufferID() const       { return numbering.KgetLargestNumber(); }

    juce::uint16 KgetFirstReservedIOBufferID() const  { return numbering.KgetFirstReserved(); }
    juce::uint16 KgetSecondReservedIOBufferID() const { return numbering.KgetSecondReserved(); }

protected:
    /** kindRanges in KKind order; the reserved numbers are firstReserved and firstReserved + 1,
        and general numbers begin after them. */
    KUniqueAudioIOBufferID (std::vector<KIOBufferRange> kindRanges, int firstReserved);

    KIOBufferNumbering numbering;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueAudioIOBufferID)
};

/** The audio allocator of the compile in progress, or null. Not owned: the schematic compiler
    points it at its allocator before the modules draw buffer numbers and sets it back to null
    on every exit of the compile, so only one compile runs at a time. Message thread only. */
extern KUniqueAudioIOBufferID* gActiveAudioIOBufferID;
