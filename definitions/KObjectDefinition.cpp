/*
 * Holds the fields that definition records share and carries them between XML elements, output
 * streams and other records. KloadXML reads the ID first, because its value decides whether the
 * rest is read, and returns it as the mark of success. Derived kinds call these methods before
 * doing their own part.
 */
#include "definitions/KObjectDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KLogger.h"

KObjectDefinition::KObjectDefinition() = default;
KObjectDefinition::~KObjectDefinition() = default;

int KObjectDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    if (element == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KObjectDeifnition->KloadXML: XML element is null. Definition Skipped!");
        return 0;
    }

    // Stored before it is judged: a refused record holds ID 0, while its other fields keep their
    // former values.
    id = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeID, 0);

    // With zeroIDAccepted set, an ID of 0 passes and the 0 returned at the end stands for a filled
    // record. A kind that sets the flag must therefore test the element, not the result.
    if (id == 0 && ! zeroIDAccepted)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KObjectDeifnition->KloadXML: Cannot find definition ID. Definition Skipped!");
        return 0;
    }

    hidden = KDefinitionXml::KgetFlagAttribute (*element, kAttributeHidden);
    name = KDefinitionXml::KgetTextAttribute (*element, kAttributeName);
    description = KDefinitionXml::KgetTextAttribute (*element, kAttributeDescription);
    category1 = KDefinitionXml::KgetTextAttribute (*element, kAttributeCategory1);
    category2 = KDefinitionXml::KgetTextAttribute (*element, kAttributeCategory2);
    return id;
}

bool KObjectDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    using namespace KDefinitionXmlNames;

    return KDefinitionXml::KwriteAttribute (stream, kAttributeID, juce::String (id))
        && KDefinitionXml::KwriteAttribute (stream, kAttributeName, name)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeDescription, description)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeCategory1, category1)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeCategory2, category2);
}

void KObjectDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    if (target == nullptr || target == this)
        return;

    target->id = id;
    target->name = name;
    target->description = description;
    // The flag travels with the ID, so a copy carrying ID 0 can be loaded again under the same
    // rule.
    target->zeroIDAccepted = zeroIDAccepted;
    target->hidden = hidden;
    target->category1 = category1;
    target->category2 = category2;
}

void KObjectDefinition::KresetDefinition()
{
    category1 = "Custom Defined";
    category2 = "Others";
    hidden = false;
}

void KObjectDefinition::KupdateDerivedSettings()
{
}
