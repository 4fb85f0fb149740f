#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a Pembra control device shown on its touch panels: element PEMBRA_PANEL,
    container mask bit 7, the ten touch-panel sizes with the smaller panel 699 by 395, which a
    new page has. Its background colour and image are edited in the inspector. Message
    thread. */
class KPembraControlPanelContainer : public KControlPanelContainer
{
public:
    KPembraControlPanelContainer();
    ~KPembraControlPanelContainer() override;

    /** The page's properties, then 154 BG_COLOR and 155 BG_IMAGE. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The page's properties, then 154 and 155 (see ktakeBackgroundProperty). */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlPanelContainer)
};
