#pragma once

#include "project/KControlPanelContainer.h"

/** The page of a wall controller, made from the controller model's compiled-in template:
    element BRASTEL_PANEL, container kind 5, mask bit 9, 800 by 600 with the three standard
    sizes. It has no password and no logout flags; the time-out settings stay. Message
    thread. */
class BrastelPanelContainer : public KControlPanelContainer
{
public:
    BrastelPanelContainer();
    ~BrastelPanelContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** The page's properties without 70, 152 and 153. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrastelPanelContainer)
};
