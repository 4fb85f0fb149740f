#pragma once

#include "pages/KControlBaseComponent.h"

/** The button that stands for one project preset. Its vendor parameter is shown in the
    inspector as one device, module, channel and aux rather than as a control list. Message
    thread. */
class KControlPresetButtonComponent : public KControlBaseComponent
{
public:
    KControlPresetButtonComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlPresetButtonComponent)
};
