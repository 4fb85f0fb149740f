/*
 * Copies the enabled triggers from the component's current parameter values into a Pembra netlist,
 * taking one channel per input.
 */
#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"

#include "compiler/images/KDSPPembraNetlist.h"

namespace
{
    constexpr juce::uint8 actionTriggerModuleType = 7;
    constexpr juce::uint8 actionTriggerEnableParameter = 7;
    constexpr juce::uint8 actionTriggerValueParameter = 8;
}

KDSPActionTriggerCompilableComponent::KDSPActionTriggerCompilableComponent() = default;
KDSPActionTriggerCompilableComponent::~KDSPActionTriggerCompilableComponent() = default;

bool KDSPActionTriggerCompilableComponent::KwriteActionTriggerParam (KDSPKelvanNetlist* netlist)
{
    // A null netlist fails the cast as well and is refused like one of another type.
    auto* pembra = dynamic_cast<KDSPPembraNetlist*> (netlist);
    if (pembra == nullptr)
        return false;

    for (int channel = 0; channel < KgetNumInputs(); ++channel)
    {
        const auto channelByte = (juce::uint8) channel;
        juce::var enable, value;
        // A missing value skips the channel instead of ending the loop, so later channels are
        // still written. An enable value other than 1, such as 2, counts as off. When the netlist
        // refuses a record, those set before it stay.
        if (! KgetCurrentValueByKeyBytes (actionTriggerModuleType, channelByte, 0, actionTriggerEnableParameter, enable)
            || ! KgetCurrentValueByKeyBytes (actionTriggerModuleType, channelByte, 0, actionTriggerValueParameter, value))
            continue;

        // The table has a record for channels 0 to 63 only; the netlist refuses the others.
        if (KgetValueAsInteger (enable) == 1
            && ! pembra->KsetActionTrigger (channelByte, 1, (juce::uint16) KgetValueAsInteger (value)))
            return false;
    }

    return true;
}
