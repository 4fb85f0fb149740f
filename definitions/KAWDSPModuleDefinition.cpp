/*
 * Loads a module's parameters from its XML children and finds them again by number or by handle.
 * The slot array owns the parameters, the handle map holds plain pointers to them and the number
 * list keeps their load order. KloadXML fills all three together for each child it accepts, so
 * they describe the same set.
 */
#include "definitions/KAWDSPModuleDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KParameterDefinition.h"
#include "foundation/KLogger.h"

namespace
{
    // Moves -128..127 to the indexes 0..255, so 5 lands in slot 133 and every int8 value is a
    // valid index.
    size_t awDspSlotOf (juce::int8 number)
    {
        return (size_t) ((int) number + 128);
    }

    // The framework's 64-bit text hash, as the libraries' name maps use.
    juce::uint64 handleHash (const juce::String& handle)
    {
        return (juce::uint64) handle.hashCode64();
    }
}

KAWDSPModuleDefinition::KAWDSPModuleDefinition() = default;

KAWDSPModuleDefinition::~KAWDSPModuleDefinition()
{
    // The handle map points into the parameters; empty it first.
    parametersByHandle.clear();
}

int KAWDSPModuleDefinition::KloadXML (const juce::XmlElement* element)
{
    const int result = Base::KloadXML (element);
    if (element == nullptr)
        return 0;

    if (result != 0)
        channelParameterHandle = KDefinitionXml::KgetTextAttribute (*element, KDefinitionXmlNames::kAttributeChannelParameter);

    for (auto* child : element->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KDefinitionXmlNames::kTagAWDSPParameter))
            continue;

        auto parameter = std::make_unique<KAWDSPParameterDefinition>();
        // Keeps the low byte and reads it as signed: 200 becomes -56 and is dropped below, and 256
        // becomes 0.
        const auto number = (juce::int8) (juce::uint8) (parameter->KloadXML (child) & 0xff);

        if (number < 0 || parameters[awDspSlotOf (number)] != nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KAWDSPModuleDefinition->KloadXML: Duplicate parameter ID :" + juce::String ((int) number));
            continue;
        }

        // Has to come before the move further down, after which parameter is null.
        parametersByHandle.emplace (handleHash (parameter->KgetHandle()), parameter.get()); // keeps the first
        parameterNumbers.add (number);
        parameters[awDspSlotOf (number)] = std::move (parameter);
    }

    return result;
}

bool KAWDSPModuleDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    return Base::KsaveXMLAttribute (stream);
}

void KAWDSPModuleDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    Base::KcopyDefinition (target);
}

const KAWDSPParameterDefinition* KAWDSPModuleDefinition::KgetParameterDefinitionByHandle (const juce::String& handle) const
{
    const auto found = parametersByHandle.find (handleHash (handle));
    return found != parametersByHandle.end() ? found->second : nullptr;
}

const KAWDSPParameterDefinition* KAWDSPModuleDefinition::KgetParameterDefinition (juce::int8 number) const
{
    // Slots below 128 stay empty because loading drops negative numbers, so those give null.
    return parameters[awDspSlotOf (number)].get();
}
