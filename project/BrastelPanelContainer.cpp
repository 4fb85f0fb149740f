/*
 * Fixes the element, kind and mask bit of one kind of controller page and leaves loading and the
 * property list to KControlPanelContainer.
 */
#include "project/BrastelPanelContainer.h"

#include "project/KProjectXmlNames.h"
#include "model/KObjectPropertyList.h"

BrastelPanelContainer::BrastelPanelContainer()
    : KControlPanelContainer (KProjectXml::BRASTEL_PANEL, "BrastelPanelContainer", 5, 9)
{
}

BrastelPanelContainer::~BrastelPanelContainer() = default;

bool BrastelPanelContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    return kloadTemplateResource (resourceName);
}

bool BrastelPanelContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // The base has filled the list by now; resetting these properties earlier would let it add
    // them again.
    for (int property : { kPropertyPassword, kPropertyAutoLogout, kPropertyTimeoutLogout })
        list.KresetProperty (property);

    return true;
}
