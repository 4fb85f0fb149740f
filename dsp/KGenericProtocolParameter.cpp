/*
 * Keeps one parameter entry in step between XML and memory: loading fills the fields from
 * attributes, writing puts the same four attributes back in a fixed order, and copying carries
 * them to another entry.
 */
#include "dsp/KGenericProtocolParameter.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"

int KGenericProtocolParameter::KloadXML (const juce::XmlElement& element)
{
    // All four fields are assigned on each load, so reusing an object keeps nothing of its earlier
    // values.
    id = KDefinitionXml::KgetClampedIntegerAttribute (element, KDSPXml::kParameterEntryID, -1);
    dataType = KDefinitionXml::KgetClampedIntegerAttribute (element, KDSPXml::kParameterDataType, 0);
    name = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kParameterName);
    defaultText = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kParameterDefault);
    return id;
}

bool KGenericProtocolParameter::KwriteXML (juce::OutputStream& stream, const char* tagName) const
{
    // The && chain stops at the first failed write, so a false answer can leave an unfinished
    // element in the stream.
    return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen + tagName)
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kParameterEntryID, juce::String (id))
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kParameterDataType, juce::String (dataType))
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kParameterName, name)
        && KDefinitionXml::KwriteAttribute (stream, KDSPXml::kParameterDefault, defaultText)
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kClose) + KXmlText::kOpenEnd + tagName
                                                   + KXmlText::kClose);
}

// The JUCE macro in the class deletes copy construction and assignment, so duplicates are made
// field by field here; a new field has to be added as well.
void KGenericProtocolParameter::KcopyTo (KGenericProtocolParameter* destination) const
{
    if (destination == nullptr)
        return;

    destination->id = id;
    destination->dataType = dataType;
    destination->name = name;
    destination->defaultText = defaultText;
}
