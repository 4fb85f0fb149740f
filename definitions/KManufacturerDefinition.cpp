/*
 * Extends the base record with three texts, the manufacturer, the OEM and the region. Each
 * override runs the base version first and then handles its own texts. Loading goes no further
 * when the base returns 0, saving ends at the first failed write, and copying reaches the three
 * texts only in a target of this kind.
 */
#include "definitions/KManufacturerDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"

KManufacturerDefinition::KManufacturerDefinition() = default;
KManufacturerDefinition::~KManufacturerDefinition() = default;

int KManufacturerDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int result = Base::KloadXML (element);
    if (result == 0)
        return 0;

    manufacturer = KDefinitionXml::KgetTextAttribute (*element, kAttributeManufacturer);
    oem = KDefinitionXml::KgetTextAttribute (*element, kAttributeOEM);
    region = KDefinitionXml::KgetTextAttribute (*element, kAttributeRegion);
    return result;
}

bool KManufacturerDefinition::KsaveXMLAttribute (juce::OutputStream& stream) const
{
    using namespace KDefinitionXmlNames;

    return Base::KsaveXMLAttribute (stream)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeManufacturer, manufacturer)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeOEM, oem)
        && KDefinitionXml::KwriteAttribute (stream, kAttributeRegion, region);
}

void KManufacturerDefinition::KcopyDefinition (KObjectDefinition* target) const
{
    Base::KcopyDefinition (target);

    auto* other = dynamic_cast<KManufacturerDefinition*> (target);
    // The base has already copied its own fields, so a target of another kind keeps those and gets
    // no more.
    if (other == nullptr || other == this)
        return;

    other->manufacturer = manufacturer;
    other->oem = oem;
    other->region = region;
}

void KManufacturerDefinition::KresetDefinition()
{
    Base::KresetDefinition();
    // Only this text gets a default; oem and region keep what they held.
    manufacturer = "User Defined";
}
