/*
 * Builds a touch page by offering one predefined size and then giving the new page that same size.
 */
#include "project/KControlPanelTouchContainer.h"

#include "project/KProjectXmlNames.h"

KControlPanelTouchContainer::KControlPanelTouchContainer()
    : KControlPanelContainer (KProjectXml::TOUCH_PANEL, "KControlPanelTouchContainer", 4, 3)
{
    KsetPredefinedSizes ({ "800 x 430" }, { 800 }, { 430 }, true);
    KsetContainerSize (800, 430);
}

KControlPanelTouchContainer::~KControlPanelTouchContainer() = default;
