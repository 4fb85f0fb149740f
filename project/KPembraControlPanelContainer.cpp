/*
 * Builds the Pembra kind of control panel page and adds the background properties to what the
 * panel base lists and accepts.
 */
#include "project/KPembraControlPanelContainer.h"

#include "project/KProjectXmlNames.h"

KPembraControlPanelContainer::KPembraControlPanelContainer()
    : KControlPanelContainer (KProjectXml::PEMBRA_PANEL, "KPembraControlPanelContainer", 4, 7)
{
    ksetTouchPanelSizes (699, 395);
}

KPembraControlPanelContainer::~KPembraControlPanelContainer() = default;

bool KPembraControlPanelContainer::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlPanelContainer::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    kofferBackgroundProperties (list, editFlag, editableFlag);
    return true;
}

bool KPembraControlPanelContainer::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The base is asked first; ktakeBackgroundProperty sees a number just when the base returned
    // false for it.
    return KControlPanelContainer::KsetPropertyData (propertyNumber, value) || ktakeBackgroundProperty (propertyNumber, value);
}
