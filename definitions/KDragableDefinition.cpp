/*
 * Adds the palette's texts, order and limits to what the manufacturer layer loads, and reads them
 * only after that layer has accepted the element.
 */
#include "definitions/KDragableDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

KDragableDefinition::KDragableDefinition() = default;
KDragableDefinition::~KDragableDefinition() = default;

int KDragableDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    // Returning here also keeps element from being dereferenced after a refused load; the fields
    // then keep the values they had.
    if (result == 0)
        return 0;

    image = KDefinitionXml::KgetTextAttribute (*element, kAttributeImage);
    dragCursor = KDefinitionXml::KgetTextAttribute (*element, kAttributeDragCursor);
    dragType = KDefinitionXml::KgetTextAttribute (*element, kAttributeDragType);
    displayOrder = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeDisplayOrder, 0);
    limitedObject = KDefinitionXml::KgetFlagAttribute (*element, kAttributeLimitedObject);
    totalLimit = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeTotalLimit, 0);
    return result;
}
