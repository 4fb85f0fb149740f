#include "project/KControlPanelMiniContainer.h"

#include "project/KProjectXmlNames.h"
#include "ui/editors/KObjectPropertyList.h"

KControlPanelMiniContainer::KControlPanelMiniContainer()
    : KControlPanelContainer (KProjectXml::MINI_PANEL, "KControlPanelMiniContainer", 4, 5)
{
}

KControlPanelMiniContainer::~KControlPanelMiniContainer() = default;

bool KControlPanelMiniContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    return kloadTemplateResource (resourceName);
}

bool KControlPanelMiniContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KresetProperty (kPropertyPassword);
    return true;
}
