#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** The CPU component of a `Pembra` schematic (object 65517), loaded from the schematic's CPU
    component element: its per-channel values are the netlist's action-trigger table, one
    channel per trigger, and the logic trigger card resets them. It compiles as any DSP
    module. Made by the object factory; message thread only. */
class KDSPActionTriggerCompilableComponent : public KDSPCompilableComponent
{
public:
    KDSPActionTriggerCompilableComponent();
    ~KDSPActionTriggerCompilableComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPActionTriggerCompilableComponent)
};
