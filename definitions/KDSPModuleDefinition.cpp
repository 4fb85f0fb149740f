/*
 * Turns one XML element into the in-memory description of a placeable module, and answers lookups
 * on it afterwards. The connectivity layer reads its part first, and only if that succeeds are the
 * module's own attributes, costs, count choices and parameters taken from the element and its
 * children. Each kind of child is read in its own pass, which makes parameter precedence
 * independent of document order. Parameters are held twice, in a slot table for lookup by number
 * and in a list that keeps load order, and both are filled together.
 */
#include "definitions/KDSPModuleDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int kMaxDelays = 8;

    // Shifts a signed byte into the range of the 256-slot table: -128 gives 0, 0 gives 128, 3
    // gives 131 and 127 gives 255. Every possible number therefore has a slot, so callers need no
    // bounds check.
    size_t dspSlotOf (juce::int8 number)
    {
        return (size_t) ((int) number + 128);
    }

    // Stores piece i of the text into kind i where the text has a piece i; the rest stay.
    void readMemoryTable (const juce::XmlElement& element, const char* name, KDSPModuleCost::MemoryTable& table)
    {
        const auto pieces = KDefinitionXml::KsplitIntegerList (element.getStringAttribute (name));
        // The shorter of the two lengths ends the copy: three pieces fill kinds 0 to 2, and pieces
        // beyond the seventh are ignored.
        for (int kind = 0; kind < juce::jmin ((int) table.size(), pieces.size()); ++kind)
            table[(size_t) kind] = pieces[kind];
    }

    // Probes the numbered attributes prefix1 to prefix<last> and keeps each number whose value is
    // exactly the true flag. With attributes 1 and 4 set, values gains 1 and 4 and texts gains "1"
    // and "4". Both lists grow in step, so one index serves both; a further element of the same
    // tag appends to them again.
    void appendChoices (const juce::XmlElement& element, const char* prefix, int last,
                        juce::Array<int>& values, juce::StringArray& texts)
    {
        for (int n = 1; n <= last; ++n)
        {
            if (element.getStringAttribute (prefix + juce::String (n)) == KDefinitionXmlNames::kFlagTrue)
            {
                values.add (n);
                texts.add (juce::String (n));
            }
        }
    }
}

// Constructor and destructor are defined here because the header only forward-declares
// KParameterDefinition, and destroying the owned parameters needs the complete type.
KDSPModuleDefinition::KDSPModuleDefinition() = default;
KDSPModuleDefinition::~KDSPModuleDefinition() = default;

// The element is dereferenced only after the connectivity layer has answered non-zero; on 0
// nothing of the module layer is touched.
int KDSPModuleDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    supportedProcessors = KDefinitionXml::KgetTextAttribute (*element, kAttributeSupportedProcessor);
    excludedProcessors = KDefinitionXml::KgetTextAttribute (*element, kAttributeExcludedProcessor);
    excludedSamplingRates = KDefinitionXml::KgetTextAttribute (*element, kAttributeExcludedSamplingRate);
    // Appended to what is held, unlike the texts above, which are replaced; a second load of the
    // same object would add the IDs again.
    exclusiveModuleIDs.addArray (KDefinitionXml::KsplitIntegerList (element->getStringAttribute (kAttributeExclusiveModuleID)));

    obsolete = KDefinitionXml::KgetFlagAttribute (*element, kAttributeObsolete);
    signalSource = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsSignalSource);
    signalOutput = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsSignalOutput);
    useAux = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsUseAux);
    multiFrequency = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsMultiFrequency);
    definedParameter = KDefinitionXml::KgetFlagAttribute (*element, kAttributeDefinedParameter);
    physicalIO = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsPhysicalIO);
    networkIO = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsNetworkIO);
    orvoNetworkIO = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIsOrvoNetworkIO);
    noPreset = KDefinitionXml::KgetFlagAttribute (*element, kAttributeNoPreset);
    exportConfigSupported = KDefinitionXml::KgetFlagAttribute (*element, kAttributeSupportExportConfig);

    // A family without a cost child keeps the zeros its entry was initialised with.
    for (auto* child : element->getChildIterator())
    {
        if (KDefinitionXml::KhasTagName (child, kTagCalvoriaCost))
            kreadCost (*child, costs[K_FAMILY_CALVORIA]);
        else if (KDefinitionXml::KhasTagName (child, kTagPembraCost))
            kreadCost (*child, costs[K_FAMILY_PEMBRA]);
    }

    for (auto* child : element->getChildIterator())
        if (KDefinitionXml::KhasTagName (child, kTagFrequency))
            appendChoices (*child, kAttributeFrequencyPrefix, KDSPModuleDefinition::kMaxFrequencyBands, frequencyBands, frequencyBandTexts);

    for (auto* child : element->getChildIterator())
        if (KDefinitionXml::KhasTagName (child, kTagDelay))
            appendChoices (*child, kAttributeDelayPrefix, kMaxDelays, delays, delayTexts);

    // Every DSP parameter before any CTL parameter, so a DSP parameter wins a shared number
    // whatever the document order.
    for (auto* child : element->getChildIterator())
        if (KDefinitionXml::KhasTagName (child, kTagDSPParameter))
            kaddParameter (std::make_unique<KDSPParameterDefinition>(), *child);

    for (auto* child : element->getChildIterator())
        if (KDefinitionXml::KhasTagName (child, kTagCTLParameter))
            kaddParameter (std::make_unique<KCTLParameterDefinition>(), *child);

    // Still the connectivity layer's value: a parameter dropped above is logged but does not make
    // the load fail.
    return result;
}

// Missing integers become 0, whereas a short memory list leaves the remaining kinds of its table
// as they were.
void KDSPModuleDefinition::kreadCost (const juce::XmlElement& costElement, KDSPModuleCost& cost)
{
    using namespace KDefinitionXmlNames;

    cost.perCoreLimit = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributePerCoreLimit, 0);
    cost.channelOnly = KDefinitionXml::KgetFlagAttribute (costElement, kAttributeChannelOnly);
    cost.mipsHardcode = KDefinitionXml::KgetFlagAttribute (costElement, kAttributeMIPSHardcode);
    cost.mipsBase = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributeMIPSBase, 0);
    cost.mipsFirstChannel = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributeMIPSFirstChannel, 0);
    cost.mipsAddChannel = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributeMIPSAddChannel, 0);
    cost.dmHardcode = KDefinitionXml::KgetFlagAttribute (costElement, kAttributeDMHardcode);
    cost.singleMips = KDefinitionXml::KgetFlagAttribute (costElement, kAttributeSingleMIPS);
    cost.singleMipsGroup = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributeSingleMIPSGroup, 0);
    cost.singleDMGroup = KDefinitionXml::KgetIntegerAttribute (costElement, kAttributeSingleDMGroup, 0);
    readMemoryTable (costElement, kAttributeSingleDMBase, cost.singleDMBase);
    readMemoryTable (costElement, kAttributeMemoryBase, cost.memoryBase);
    readMemoryTable (costElement, kAttributeMemoryFirstChannel, cost.memoryFirstChannel);
    readMemoryTable (costElement, kAttributeMemoryAddChannel, cost.memoryAddChannel);
}

void KDSPModuleDefinition::kaddParameter (std::unique_ptr<KParameterDefinition> parameter, const juce::XmlElement& element)
{
    // Numbers are signed bytes: ID 259 is number 3, ID 200 is -56 and refused.
    const auto number = (juce::int8) (juce::uint8) (parameter->KloadXML (&element) & 0xff);

    // Negative numbers never get past this test, so slots 0 to 127 stay null and a lookup with a
    // negative number answers null. Number 0 is accepted. On refusal the parameter is destroyed
    // when this function returns, as it owns it.
    if (number < 0 || parameters[dspSlotOf (number)] != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPModuleDefinition->KloadXML: Duplicate parameter ID :" + juce::String ((int) number));
        return;
    }

    // The slot and the list entry must be written together: the search by name walks only the
    // list, and the lookup by number only the table.
    parameters[dspSlotOf (number)] = std::move (parameter);
    parameterNumbers.add (number);
}

const KParameterDefinition* KDSPModuleDefinition::KgetParameterDefinition (juce::int8 number) const
{
    return parameters[dspSlotOf (number)].get();
}

const KParameterDefinition* KDSPModuleDefinition::KgetParameterDefinitionByName (const juce::String& parameterName) const
{
    // Walking the list rather than the table gives load order, so a DSP parameter is found before
    // a CTL parameter of the same name.
    for (const auto number : parameterNumbers)
        if (const auto* parameter = KgetParameterDefinition (number); parameter != nullptr && parameter->KgetName() == parameterName)
            return parameter;
    return nullptr;
}

bool KDSPModuleDefinition::KisProcessorSupported (const juce::String& processorName) const
{
    if (processorName.isEmpty())
        return false;

    // The brackets make the search match whole names: "(X1)" does not occur in "(X10)", although
    // "X1" alone would.
    const auto key = "(" + processorName + ")";

    // A non-empty supported list decides alone; the excluded list is not consulted then, even if
    // it holds the same name.
    if (supportedProcessors.isNotEmpty())
        return supportedProcessors.contains (key);

    if (excludedProcessors.isNotEmpty())
        return ! excludedProcessors.contains (key);

    return true;
}

bool KDSPModuleDefinition::KisIDNotExcluded (int samplingRateCode) const
{
    return excludedSamplingRates.isEmpty() || ! excludedSamplingRates.contains (juce::String (samplingRateCode));
}

const KDSPModuleCost& KDSPModuleDefinition::KgetCost (int family) const
{
    // Static because a reference to it is returned and has to outlive the call.
    static const KDSPModuleCost none;
    if (family < 0 || family >= K_NUM_PROCESSOR_FAMILIES)
        return none;

    return costs[(size_t) family];
}
