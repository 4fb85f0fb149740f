/*
 * Reads an IO board's attributes on top of the connectivity layer and derives the selectable point
 * counts from the minimum and the full count.
 */
#include "definitions/KIOBoardDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

KIOBoardDefinition::KIOBoardDefinition() = default;
KIOBoardDefinition::~KIOBoardDefinition() = default;

int KIOBoardDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    ioFixed = KDefinitionXml::KgetFlagAttribute (*element, kAttributeIOFixed);
    master = KDefinitionXml::KgetFlagAttribute (*element, kAttributeMaster);
    cardModuleID = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeCardModuleID, 9999999);
    numberOfPoints = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeNumberOfPoints, 0);
    // The full count must be read first because it is the default here; without a minimum the two
    // are equal and no choices are built.
    minNumberOfPoints = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeMinNumberOfPoints, numberOfPoints);
    supportRate = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeSupportRate, kEveryRate);
    affiliates.addArray (KDefinitionXml::KsplitIntegerList (element->getStringAttribute (kAttributeAffiliates)));
    sku = KDefinitionXml::KgetTextAttribute (*element, kAttributeSKU);

    if (minNumberOfPoints != 0 && numberOfPoints > minNumberOfPoints)
    {
        // A minimum of 4 and a count of 6 give 4, 5 and 6 in both lists, at matching positions.
        // The 64-bit counter lets the loop end even when the count is the largest int, where an
        // int counter would overflow.
        for (auto count = (juce::int64) minNumberOfPoints; count <= numberOfPoints; ++count)
        {
            pointCountChoices.add ((int) count);
            pointCountTexts.add (juce::String (count));
        }
    }

    return result;
}

const juce::String& KIOBoardDefinition::KgetOrderText() const noexcept
{
    return sku.isNotEmpty() ? sku : KgetDescription();
}
