#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a touch panel: element TOUCH_PANEL, container mask bit 3, one size, "800 x 430",
    which a new page has. Message thread. */
class KControlPanelTouchContainer : public KControlPanelContainer
{
public:
    KControlPanelTouchContainer();
    ~KControlPanelTouchContainer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelTouchContainer)
};
