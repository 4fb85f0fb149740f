/*
 * Turns the children of a definition element into block objects, keeps them in one list per block
 * type, and answers lookups by type and index or by parameter identifier. Loading comes first,
 * since the other operations work on the lists it fills. Preset content passes through the same
 * lists both ways: writing walks the blocks and makes a FUNCTION element for each one chosen, and
 * applying walks the FUNCTION elements and looks up the block that each one names.
 */
#include "dsp/KProcessorParameter.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "dsp/KParameterBlocks.h"

#include <memory>

namespace
{
    // Gives the caller ownership of a new, still empty block. KloadXML uses the result without a
    // null check, so a type below K_NUM_SET_BLOCK_TYPES needs a case here.
    std::unique_ptr<KParameterBase> processorParameterMakeBlock (int blockType)
    {
        switch (blockType)
        {
            case K_BLOCK_GAIN:            return std::make_unique<KParameterGain>();
            case K_BLOCK_MUTE:            return std::make_unique<KParameterMute>();
            case K_BLOCK_POLARITY:        return std::make_unique<KParameterPolarity>();
            case K_BLOCK_DELAY:           return std::make_unique<KParameterDelay>();
            case K_BLOCK_LOW_SHELF:
            case K_BLOCK_HIGH_SHELF:      return std::make_unique<KParameterHLShelf>();
            case K_BLOCK_EQ:              return std::make_unique<KParameterPEQ>();
            case K_BLOCK_HPF:
            case K_BLOCK_LPF:             return std::make_unique<KParameterHLPF>();
            case K_BLOCK_COMPRESSOR:      return std::make_unique<KParameterComperssor>();
            case K_BLOCK_METER:           return std::make_unique<KParameterMeter>();
            case K_BLOCK_MIXER:           return std::make_unique<KParameterMixer>();
            case K_BLOCK_FIR:             return std::make_unique<KParameterFIR>();
            case K_BLOCK_DYMEQ:           return std::make_unique<KParameterDymeq>();
            case K_BLOCK_LIMITER:         return std::make_unique<KParameterLimiter>();
            case K_BLOCK_ALLPASS:         return std::make_unique<KParameterAllPassSecond>();
            case K_BLOCK_SPEAKER_CH_NAME: return std::make_unique<KParameterCtlChName>();
            default:                      return {};
        }
    }

    /** The lists searched, in order; meters and channel names are looked at before them. */
    constexpr int kProcessorParameterSearchOrder[] = {
        K_BLOCK_GAIN, K_BLOCK_MUTE, K_BLOCK_POLARITY, K_BLOCK_DELAY, K_BLOCK_LOW_SHELF, K_BLOCK_HIGH_SHELF, K_BLOCK_EQ,
        K_BLOCK_HPF, K_BLOCK_LPF, K_BLOCK_COMPRESSOR, K_BLOCK_MIXER, K_BLOCK_FIR, K_BLOCK_DYMEQ, K_BLOCK_LIMITER,
        K_BLOCK_ALLPASS
    };
}

KProcessorParameter::KProcessorParameter() = default;

KProcessorParameter::~KProcessorParameter()
{
    KclearParameters();
}

void KProcessorParameter::KclearParameters()
{
    for (auto& list : blocks)
        list.clear();
}

bool KProcessorParameter::KloadXML (const juce::XmlElement& element)
{
    // Reloading deletes the old blocks, so pointers handed out earlier by KgetParameter must not
    // be used after this.
    KclearParameters();

    for (const auto* child : element.getChildIterator())
    {
        const int type = KgetProcessorBlockType (child->getTagName());
        if (type < 0 || type >= K_NUM_SET_BLOCK_TYPES)
            continue;

        auto block = processorParameterMakeBlock (type);
        block->KloadXML (*child);
        // The list is chosen by the type of the tag and not by the class, which keeps low and high
        // shelves apart although both are KParameterHLShelf. The list takes over ownership.
        blocks[(size_t) type].add (block.release());
    }
    return true;
}

KParameterBase* KProcessorParameter::KgetParameter (juce::uint32 blockType, juce::uint8 index) const
{
    // The unsigned comparison also refuses a negative type that a caller has cast, because it
    // becomes a very large number.
    if (blockType >= (juce::uint32) K_NUM_SET_BLOCK_TYPES)
        return nullptr;

    // Where two blocks of a type share an index, the one loaded first is returned.
    for (auto* block : blocks[blockType])
        if (block->KgetIndex() == index)
            return block;
    return nullptr;
}

bool KProcessorParameter::KfindParameter (const KDSPParameterID* identifier, int*, int* blockType, juce::uint8* index,
                                          juce::uint8* channel) const
{
    if (identifier == nullptr || blockType == nullptr || index == nullptr || channel == nullptr)
        return false;

    // Results are gathered in locals, so the caller's variables stay untouched when the search
    // fails.
    juce::uint32 foundType = 0;
    juce::uint8 foundIndex = 0, foundChannel = 0;

    // These two lists come first because a match in them has to end the whole search. Their blocks
    // answer true without filling the outputs, so treating such a match as a normal one would
    // report type 0, index 0 and channel 0.
    for (const int hidden : { K_BLOCK_METER, K_BLOCK_SPEAKER_CH_NAME })
        for (auto* block : blocks[(size_t) hidden])
            if (block->KfindParameter (identifier, foundType, foundIndex, foundChannel))
                return false;

    for (const int type : kProcessorParameterSearchOrder)
    {
        for (auto* block : blocks[(size_t) type])
        {
            // The class reports 4 for either shelf and 8 for either pass filter. A match in the
            // high-shelf list is therefore changed from 4 to 5 and one in the high-pass list from
            // 8 to 7, while the low shelf and low-pass values already fit.
            if (! block->KfindParameter (identifier, foundType, foundIndex, foundChannel))
                continue;

            // One class serves both shelves and both pass filters; the list tells them apart.
            if (type == K_BLOCK_HIGH_SHELF || type == K_BLOCK_HPF)
                foundType = (juce::uint32) type;

            *blockType = (int) foundType;
            *index = foundIndex;
            *channel = foundChannel;
            return true;
        }
    }
    return false;
}

bool KProcessorInParameter::KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                                            juce::uint8* channel) const
{
    // The base search ignores the side argument, so its null check has to happen here, before the
    // other outputs are written.
    if (side == nullptr || ! KProcessorParameter::KfindParameter (identifier, side, blockType, index, channel))
        return false;
    *side = 0;
    return true;
}

bool KProcessorOutParameter::KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                                             juce::uint8* channel) const
{
    if (side == nullptr || ! KProcessorParameter::KfindParameter (identifier, side, blockType, index, channel))
        return false;
    *side = 1;
    return true;
}

// A channel of -1 asks the blocks for all channels. The channelPreset flag is separate from it and
// decides which blocks take part.
void KProcessorParameter::kwriteFunctions (juce::uint64 deviceID, juce::XmlElement& parent, int channel, bool channelPreset) const
{
    for (int type = 0; type < K_NUM_SET_BLOCK_TYPES; ++type)
    {
        // Meter readings are no settings; a channel preset leaves the routing alone.
        if (type == K_BLOCK_METER || (channelPreset && type == K_BLOCK_MIXER))
            continue;

        for (auto* block : blocks[(size_t) type])
        {
            if (channelPreset && ! block->KisFactory())
                continue;

            // MARK is set here, while the block adds its own content. A block of type 6 with index
            // 3 is found again on applying through MARK 6 and INDEX 3.
            auto* function = parent.createNewChildElement (KDSPXml::kPresetFunction);
            function->setAttribute (KDSPXml::kMark, type);
            block->KsaveValuesXML (deviceID, *function, channel);
        }
    }
}

void KProcessorParameter::KwritePresetFunctions (juce::uint64 deviceID, juce::XmlElement& side) const
{
    kwriteFunctions (deviceID, side, -1, false);
}

void KProcessorParameter::KwriteChannelFunctions (juce::uint64 deviceID, int channel, juce::XmlElement& channelElement) const
{
    kwriteFunctions (deviceID, channelElement, channel, true);
}

bool KProcessorParameter::kapplyFunctions (juce::uint64 deviceID, const juce::XmlElement* parent, int channel) const
{
    if (parent == nullptr)
        return false;

    for (const auto* function : parent->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (function, KDSPXml::kPresetFunction))
            continue;

        // A missing MARK becomes -1 and the element is skipped, whereas a missing INDEX becomes 0
        // and names block 0.
        const int type = KDefinitionXml::KgetIntegerAttribute (*function, KDSPXml::kMark, -1);
        // Only the low byte counts, as block indices are 8 bits wide: 257 becomes 1.
        const auto index = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (*function, KDSPXml::kBlockIndex, 0) & 0xff);
        if (type < 0 || type >= K_NUM_BLOCK_TYPES)
            continue;

        // KgetParameter checks the type against the number of lists itself, so a type without a
        // list gives null here. The result of applying is not collected: true from this method
        // means that the parent element was there.
        if (auto* block = KgetParameter ((juce::uint32) type, index))
            block->KapplyValuesXML (deviceID, *function, channel);
    }
    return true;
}

bool KProcessorParameter::KapplyPresetFunctions (juce::uint64 deviceID, const juce::XmlElement* side) const
{
    return kapplyFunctions (deviceID, side, -1);
}

bool KProcessorParameter::KapplyChannelFunctions (juce::uint64 deviceID, const juce::XmlElement* channelElement, int channel) const
{
    return kapplyFunctions (deviceID, channelElement, channel);
}
