#pragma once

#include "dsp/KParameterBase.h"

#include <array>

/** The blocks of one side (inputs or outputs) of the processor parameter model, in one list
    per block type 0 to 16, each in document order. A block is found by its type and index;
    a parameter identifier by a search over the blocks.

    Owns its blocks. Message thread. */
class KProcessorParameter
{
public:
    KProcessorParameter();
    virtual ~KProcessorParameter();

    /** Deletes every block. */
    void KclearParameters();

    /** Replaces the blocks by those of the element's children whose names are block keywords
        (types 0 to 16), each loaded from its element; other children are passed over. True. */
    bool KloadXML (const juce::XmlElement& element);

    /** The first block of that type with that index; null for a type above 16 or when none
        matches. */
    KParameterBase* KgetParameter (juce::uint32 blockType, juce::uint8 index) const;

    /** Which block addresses the identifier's parameter: its type (a shelf or pass filter of
        the high-shelf or high-pass list reports 5 or 7), its index and the entry's channel.
        Meters and channel names are never reported (false, even where an entry matches).
        False with any null argument or when nothing matches. The side is set by the
        subclasses only. */
    virtual bool KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                                 juce::uint8* channel) const;

    // --- preset content ---

    /** Adds to the IO element one FUNCTION child per block of types 0 to 9 and 11 to 16 (the
        meters never), in type and then list order, each with MARK (the type) and the block's
        values on the device for all channels. */
    void KwritePresetFunctions (juce::uint64 deviceID, juce::XmlElement& side) const;

    /** Adds to the CHANNEL element one FUNCTION child per factory block of types 0 to 9 and 12
        to 16 (meters and mixers never), with the values of that channel only. */
    void KwriteChannelFunctions (juce::uint64 deviceID, int channel, juce::XmlElement& channelElement) const;

    /** Sends the values of every FUNCTION child to the block that its MARK and INDEX name, for
        the channels the values name; other children and unknown blocks are passed over.
        False only for a null element. */
    bool KapplyPresetFunctions (juce::uint64 deviceID, const juce::XmlElement* side) const;

    /** The same with every value going to the one channel. */
    bool KapplyChannelFunctions (juce::uint64 deviceID, const juce::XmlElement* channelElement, int channel) const;

private:
    void kwriteFunctions (juce::uint64 deviceID, juce::XmlElement& parent, int channel, bool channelPreset) const;
    bool kapplyFunctions (juce::uint64 deviceID, const juce::XmlElement* parent, int channel) const;

    std::array<juce::OwnedArray<KParameterBase>, K_NUM_SET_BLOCK_TYPES> blocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KProcessorParameter)
};

/** The input side; reports side 0. */
class KProcessorInParameter : public KProcessorParameter
{
public:
    bool KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                         juce::uint8* channel) const override;
};

/** The output side; reports side 1. */
class KProcessorOutParameter : public KProcessorParameter
{
public:
    bool KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                         juce::uint8* channel) const override;
};
