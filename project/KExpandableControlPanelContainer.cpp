#include "project/KExpandableControlPanelContainer.h"

#include "project/KProjectXmlNames.h"

KExpandableControlPanelContainer::KExpandableControlPanelContainer()
    : KControlPanelContainer (KProjectXml::EXPANABLE_PANEL, "KExpandableControlPanelContainer", 4, -1)
{
}

KExpandableControlPanelContainer::~KExpandableControlPanelContainer() = default;

bool KExpandableControlPanelContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    return kloadTemplateResource (resourceName);
}
