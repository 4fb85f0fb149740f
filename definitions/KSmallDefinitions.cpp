/*
 * Holds the loading code of the small record classes. Most of them add nothing and rely entirely
 * on their base's load. The mini panel and the control run the base's load first and read their
 * own attributes only after it has succeeded, handing the base's result back to the caller.
 */
#include "definitions/KSmallDefinitions.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

KIODefinition::KIODefinition() = default;
KIODefinition::~KIODefinition() = default;

KLinkDefinition::KLinkDefinition() = default;
KLinkDefinition::~KLinkDefinition() = default;

KEditorDefinition::KEditorDefinition() = default;
KEditorDefinition::~KEditorDefinition() = default;

KContainerDefinition::KContainerDefinition() = default;
KContainerDefinition::~KContainerDefinition() = default;

KSystemComponentDefinition::KSystemComponentDefinition() = default;
KSystemComponentDefinition::~KSystemComponentDefinition() = default;

KMiniPanelDefinition::KMiniPanelDefinition() = default;
KMiniPanelDefinition::~KMiniPanelDefinition() = default;

int KMiniPanelDefinition::KloadXML (const juce::XmlElement* element)
{
    const int result = Base::KloadXML (element);
    // Returning here keeps a refused element from being dereferenced below, which matters if the
    // base refused it for being null; the size fields keep their earlier values.
    if (result == 0)
        return 0;

    width = KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeWidth, 0);
    height = KDefinitionXml::KgetIntegerAttribute (*element, KDefinitionXmlNames::kAttributeHeight, 0);
    return result;
}

KControlDefinition::KControlDefinition() = default;
KControlDefinition::~KControlDefinition() = default;

int KControlDefinition::KloadXML (const juce::XmlElement* element)
{
    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    // Both fields are overwritten on every successful load, so loading a record again leaves no
    // old template or flag behind.
    templateName = KDefinitionXml::KgetTextAttribute (*element, KDefinitionXmlNames::kAttributeTemplate);
    pembraOnly = KDefinitionXml::KgetFlagAttribute (*element, KDefinitionXmlNames::kAttributePembraOnly);
    return result;
}
