/*
 * Feeds stored numbers to the block's outputs without reading an input. Initialisation loads the
 * constants and builds the matching paths, a parameter change replaces one constant, and a pass
 * emits them. Value updated links these steps: setting it makes the next pass emit the whole list,
 * and that pass clears it.
 */
#include "ctl/KCTLNCONST_CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 constValueParameter = 0;
}

KCTLNCONST_CComponent::KCTLNCONST_CComponent() = default;

KCTLNCONST_CComponent::~KCTLNCONST_CComponent()
{
    KCTLNCONST_CComponent::KreleaseProcessControl();
}

void KCTLNCONST_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    const int outputs = KgetNumOutputIO();

    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, constValueParameter, outputs);
    // Initialisation does not go through release here, so the old constants must go first or the
    // new ones would be appended behind them.
    constants.clearQuick();
    for (int channel = 0; channel < outputs; ++channel)
        constants.add (KgetStoredNumber (KCTLValue::kReportModuleType, (juce::uint8) channel, constValueParameter));

    KsetValueUpdated (true);
}

void KCTLNCONST_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    constants.clear();
}

void KCTLNCONST_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    const bool emitAll = KisValueUpdated();

    // Release empties the constants but not the paths, so the smaller size stops a pass after
    // release from emitting.
    for (int channel = 0; channel < juce::jmin (constants.size(), outputPaths.size()); ++channel)
        if (emitAll || ! KisOutputPresent (pass, channel))
            KemitNumber (pass, channel, constants[channel], outputPaths[channel]);

    KsetValueUpdated (false);
}

void KCTLNCONST_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The size of the list is the channel limit, which keeps the set below within existing
    // entries.
    if (parameter != constValueParameter || ! KisRealChannel (channel, constants.size()))
        return;

    constants.set (channel, KCTLValue::KparseNumber (value));
    KsetValueUpdated (true);
}
