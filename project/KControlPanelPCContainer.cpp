/*
 * Passes the base container the identity of a PC page and inherits all other behaviour.
 */
#include "project/KControlPanelPCContainer.h"

#include "project/KProjectXmlNames.h"

KControlPanelPCContainer::KControlPanelPCContainer()
    : KControlPanelContainer (KProjectXml::PC_PANEL, "KControlPanelPCContainer", 4, 4)
{
}

KControlPanelPCContainer::~KControlPanelPCContainer() = default;
