#include "project/KControlPanelCANContainer.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "project/KProjectXmlNames.h"
#include "model/KObjectPropertyList.h"

KControlPanelCANContainer::KControlPanelCANContainer()
    : KControlPanelContainer (KProjectXml::CAN_PANEL, "KControlPanelCANContainer", 4, 5)
{
}

KControlPanelCANContainer::~KControlPanelCANContainer() = default;

bool KControlPanelCANContainer::KloadContainerXMLFromResource (const juce::String& name)
{
    return kloadTemplateResource (name);
}

bool KControlPanelCANContainer::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlPanelContainer::KloadXMLAttribute (element))
        return false;

    busID = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (element, KProjectXml::BUS_ID, 0) & 0xff);
    resourceName = KDefinitionXml::KgetTextAttribute (element, KProjectXml::RESOURCE);
    return true;
}

bool KControlPanelCANContainer::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    // RESOURCE is escaped although template names need it not: a stored text must never
    // break the file.
    return KControlPanelContainer::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KProjectXml::BUS_ID, juce::String ((int) busID))
        && kwriteAttribute (stream, KProjectXml::RESOURCE, KUtility::KescapeXMLText (resourceName));
}

void KControlPanelCANContainer::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlPanelContainer::KobjectClone (clone, flag);

    // Another page kind was refused and logged by the base.
    if (auto* page = dynamic_cast<KControlPanelCANContainer*> (clone))
    {
        page->busID = busID;
        page->busIDText = busIDText;
        page->resourceName = resourceName;
    }
}

bool KControlPanelCANContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KresetProperty (kPropertyPassword);
    return true;
}

void KControlPanelCANContainer::KsetBusID (juce::uint8 id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // The previous suffix is known from the previous bus ID, also on a page just read from a
    // file, whose bus-ID text is not saved.
    const auto previousText = kmakeBusIDText (busID);

    busID = id;
    KupdateBusIDText();

    KsetName (KgetName().replace (previousText, {}).replace (busIDText, {}) + busIDText);
}

juce::String KControlPanelCANContainer::KgetPanelName() const
{
    // Made from the bus ID: a page read from a file has no bus-ID text until it is set.
    return KgetName().replace (kmakeBusIDText (busID), {});
}

void KControlPanelCANContainer::KupdateBusIDText()
{
    busIDText = kmakeBusIDText (busID);
}

juce::String KControlPanelCANContainer::kmakeBusIDText (juce::uint8 id)
{
    return " (ID:" + juce::String ((int) id) + ")";
}
