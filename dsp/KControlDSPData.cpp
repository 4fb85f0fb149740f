/*
 * Parses a configuration document, by default a named resource, into channel counts, an input and
 * an output parameter set and two name stores, and answers lookups in them. Both constructors
 * allocate the configuration, load it and drop it again if the document cannot be parsed. The
 * lookups then return null, false or 0, so an object without a configuration can still be queried.
 * One shared instance is made on first use and lasts until it is deleted; the pointers that
 * lookups return belong to it.
 */
#include "dsp/KControlDSPData.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "dsp/KParameterBlocks.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"

namespace
{
    // The static inside the function is made at the first call, so it does not depend on the
    // initialisation order of other files. The reference lets callers fill and reset the pointer
    // itself.
    std::unique_ptr<KControlDSPData>& controlDSPDataInstance()
    {
        static std::unique_ptr<KControlDSPData> instance;
        return instance;
    }

    juce::String controlDSPDataResourceText()
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (KControlDSPData::kConfigurationResource, size);
        // A missing resource becomes an empty text, which has no root element, so it takes the
        // same logged failure path as a malformed document.
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }

    juce::uint8 controlDSPDataReadCount (const juce::XmlElement& root, const char* name)
    {
        // A missing attribute counts as 0. Only the low eight bits are kept, so 260 would be read
        // as 4.
        return (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (root, name, 0) & 0xff);
    }

    /** A new set of the side's class, loaded from the element. */
    template <typename Set>
    std::unique_ptr<Set> controlDSPDataLoadSet (const juce::XmlElement& element)
    {
        auto set = std::make_unique<Set>();
        set->KloadXML (element);
        return set;
    }

    std::unique_ptr<KParameterCtlChName> controlDSPDataLoadStore (const juce::XmlElement& element)
    {
        auto store = std::make_unique<KParameterCtlChName>();
        store->KloadXML (element);
        return store;
    }
}

KControlDSPData::KConfiguration::KConfiguration() = default;

KControlDSPData::KConfiguration::~KConfiguration()
{
    // The explicit resets fix the order of release, whatever order the members are declared in.
    inputs.reset();
    outputs.reset();
    imageKey.reset();
    presetName.reset();
}

KControlDSPData::KControlDSPData() : configuration (std::make_unique<KConfiguration>())
{
    // The configuration has to exist before this call, because the load fills it in place and
    // fails without one.
    if (! KloadControlDspXML())
        configuration.reset();
}

// Loads a text given by the caller; the name serves only to identify the document in the log.
KControlDSPData::KControlDSPData (const juce::String& documentText, const juce::String& documentName)
    : configuration (std::make_unique<KConfiguration>())
{
    if (! kloadDocument (documentText, documentName))
        configuration.reset();
}

KControlDSPData::~KControlDSPData() = default;

KControlDSPData* KControlDSPData::KgetInstance()
{
    auto& instance = controlDSPDataInstance();
    // Only the instance is tested, not its configuration. After a failed load the same object is
    // returned each time, and the document is not parsed again until KdeleteInstance has been
    // called.
    if (instance == nullptr)
        instance = std::make_unique<KControlDSPData>();
    return instance.get();
}

void KControlDSPData::KdeleteInstance()
{
    // Ends every pointer obtained from the instance, including those from KgetParameter. The next
    // KgetInstance loads the document anew.
    controlDSPDataInstance().reset();
}

KControlDSPData* KControlDSPData::KfindInstance() noexcept
{
    // Never creates the instance: the result is null before the first KgetInstance and after
    // KdeleteInstance.
    return controlDSPDataInstance().get();
}

bool KControlDSPData::KloadControlDspXML()
{
    return kloadDocument (controlDSPDataResourceText(), kConfigurationResource);
}

bool KControlDSPData::kloadDocument (const juce::String& documentText, const juce::String& documentName)
{
    // Once a failed constructor has dropped the configuration, a later load on the same object is
    // refused here as well.
    if (configuration == nullptr)
        return false;

    juce::XmlDocument parser (documentText);
    const auto root = parser.getDocumentElement();
    if (root == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlDSPData->KloadControlDspXML: Cannot Parse XML from resource:"
                                                  + documentName + " *** Error : " + parser.getLastParseError());
        return false;
    }

    // Nothing is written before the document has parsed, so a malformed text leaves the
    // configuration's contents untouched.
    auto& record = *configuration;
    record.inputCount = controlDSPDataReadCount (*root, KDSPXml::kInputCount);
    record.outputCount = controlDSPDataReadCount (*root, KDSPXml::kOutputCount);
    record.physicalInputCount = controlDSPDataReadCount (*root, KDSPXml::kPhysicalInputCount);
    record.physicalOutputCount = controlDSPDataReadCount (*root, KDSPXml::kPhysicalOutputCount);

    // Children may come in any order and unknown tags are skipped. A repeated element replaces the
    // earlier one, and an absent element leaves its pointer as it was, which is null in a new
    // configuration.
    for (const auto* child : root->getChildIterator())
    {
        if (KDefinitionXml::KhasTagName (child, KDSPXml::kInputs))
            record.inputs = controlDSPDataLoadSet<KProcessorInParameter> (*child);
        else if (KDefinitionXml::KhasTagName (child, KDSPXml::kOutputs))
            record.outputs = controlDSPDataLoadSet<KProcessorOutParameter> (*child);
        else if (KDefinitionXml::KhasTagName (child, KgetProcessorBlockKeyword (K_BLOCK_CURRENT_PRESET_NAME)))
            record.presetName = controlDSPDataLoadStore (*child);
        else if (KDefinitionXml::KhasTagName (child, KgetProcessorBlockKeyword (K_BLOCK_CURRENT_IMAGE_KEY)))
            record.imageKey = controlDSPDataLoadStore (*child);
    }
    return true;
}

KParameterBase* KControlDSPData::KgetParameter (int side, int blockType, juce::uint8 index) const
{
    if (configuration == nullptr)
        return nullptr;

    const KProcessorParameter* set = nullptr;
    // Side 0 is the inputs and side 1 the outputs. Side 2 holds just the two name stores, chosen
    // by block type alone, so the index is ignored there.
    switch (side)
    {
        case 0: set = configuration->inputs.get(); break;
        case 1: set = configuration->outputs.get(); break;
        case 2:
            if (blockType == K_BLOCK_CURRENT_PRESET_NAME)
                return configuration->presetName.get();
            if (blockType == K_BLOCK_CURRENT_IMAGE_KEY)
                return configuration->imageKey.get();
            return nullptr;
        default: return nullptr;
    }

    // The sign is checked before the cast, since -1 would otherwise become 4294967295.
    return set != nullptr && blockType >= 0 ? set->KgetParameter ((juce::uint32) blockType, index) : nullptr;
}

bool KControlDSPData::KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                                      juce::uint8* channel) const
{
    if (configuration == nullptr)
        return false;

    // Inputs are searched before outputs and the first match wins. The casts give both pointers
    // the one type that the braced list needs. The two name stores of side 2 are not searched.
    for (const KProcessorParameter* set : { (const KProcessorParameter*) configuration->inputs.get(),
                                            (const KProcessorParameter*) configuration->outputs.get() })
        if (set != nullptr && set->KfindParameter (identifier, side, blockType, index, channel))
            return true;
    return false;
}

// A result of 0 can mean that no configuration is loaded or that the document gives no count.
juce::uint8 KControlDSPData::KgetInNum() const noexcept { return configuration != nullptr ? configuration->inputCount : 0; }
juce::uint8 KControlDSPData::KgetOutNum() const noexcept { return configuration != nullptr ? configuration->outputCount : 0; }
