/*
 * Maps block types to element names and back, and gives blocks their common attributes, index and
 * factory flag, which derived classes load and save before their own entries.
 */
#include "dsp/KParameterBase.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"

namespace
{
    // The position in this table is the block type, so its order has to follow
    // KProcessorBlockType.
    constexpr const char* kParameterBaseKeywords[K_NUM_BLOCK_TYPES] = {
        "GAIN", "MUTE", "POLARITY", "DELAY", "LOW_SHELF", "HIGH_SHELF", "EQ", "HPF", "LPF", "COMPRESSOR",
        "METER", "MIXER", "FIR", "DYMEQ", "LIMITER", "ALLPASS", "SPEAKER_CH_NAME", "CURRENT_PRESET_NAME",
        "CURRENT_IMAGE_KEY"
    };

    /** FACTORY: true when the text begins with 1, t, T, y or Y (the documents write "TRUE"). */
    bool parameterBaseReadFactory (const juce::XmlElement& block)
    {
        // A missing or empty attribute yields a null character here and so reads as false.
        const auto first = block.getStringAttribute (KDSPXml::kFactory)[0];
        return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
    }
}

const char* KgetProcessorBlockKeyword (int blockType) noexcept
{
    return blockType >= 0 && blockType < K_NUM_BLOCK_TYPES ? kParameterBaseKeywords[blockType] : nullptr;
}

int KgetProcessorBlockType (const juce::String& keyword) noexcept
{
    for (int type = 0; type < K_NUM_BLOCK_TYPES; ++type)
        if (keyword.equalsIgnoreCase (kParameterBaseKeywords[type]))
            return type;
    return -1;
}

KParameterBase::KParameterBase() = default;
KParameterBase::~KParameterBase() = default;

bool KParameterBase::KloadXML (const juce::XmlElement& block)
{
    // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
    index = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (block, KDSPXml::kBlockIndex, 0) & 0xff);
    factory = parameterBaseReadFactory (block);
    return true;
}

bool KParameterBase::KsaveValuesXML (juce::uint64, juce::XmlElement& function, int)
{
    // FACTORY is written only when set, which suffices because its absence loads as false.
    function.setAttribute (KDSPXml::kBlockIndex, (int) index);
    if (factory)
        function.setAttribute (KDSPXml::kFactory, KDSPXml::kFactoryWritten);
    return true;
}

bool KParameterBase::KapplyValuesXML (juce::uint64, const juce::XmlElement&, int)
{
    return false;
}

