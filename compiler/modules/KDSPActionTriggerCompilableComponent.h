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

    /** Writes the record of every channel whose enable value (module type 7, parameter 7) is
        1 into the netlist's action-trigger table, with its trigger value (parameter 8);
        channels without both values, or not enabled, leave their records as they are. False
        for a netlist that is not a Pembra one, or an enabled channel the table has no record
        for. */
    bool KwriteActionTriggerParam (KDSPKelvanNetlist* netlist);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPActionTriggerCompilableComponent)
};
