#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a mini panel (a fixed panel of keys and one knob), made from the panel model's
    compiled-in template: element MINI_PANEL, container mask bit 5, 800 by 600 with the three
    standard sizes. It has no password. Message thread. */
class KControlPanelMiniContainer : public KControlPanelContainer
{
public:
    KControlPanelMiniContainer();
    ~KControlPanelMiniContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

    /** The page's properties without 70. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelMiniContainer)
};
