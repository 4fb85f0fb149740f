#pragma once

#include "project/KControlPanelContainer.h"

/** The control page of one DSP module in the processor editor, made from the module's
    compiled-in template ("Kelvan_" + the module's definition name + "_xml"): element
    EXPANABLE_PANEL (spelled so), no container mask, 800 by 600 with the three standard sizes.
    Its expansion into one copy per channel, output and band is added with the multi-channel
    expansion. Message thread. */
class KExpandableControlPanelContainer : public KControlPanelContainer
{
public:
    KExpandableControlPanelContainer();
    ~KExpandableControlPanelContainer() override;

    /** Loads the page from the compiled-in template of that name (KloadTemplateText). */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KExpandableControlPanelContainer)
};
