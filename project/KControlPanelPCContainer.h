#pragma once

#include "project/KControlPanelContainer.h"

/** A page of a PC panel, also the page of a custom page and of a Pembra control device: the
    plain page, element PC_PANEL, container mask bit 4, 800 by 600 with the three standard
    sizes. Message thread. */
class KControlPanelPCContainer : public KControlPanelContainer
{
public:
    KControlPanelPCContainer();
    ~KControlPanelPCContainer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPanelPCContainer)
};
