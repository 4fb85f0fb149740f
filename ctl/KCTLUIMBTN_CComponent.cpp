/*
 * Sends a state written by parameter to a single logic output when a pass finds that it has
 * changed. KparameterUpdated writes currentState, KprocessControlModule compares it with
 * lastOutput, and both work under the process lock. Only the state at the time of the pass counts,
 * not how often it was written in between.
 */
#include "ctl/KCTLUIMBTN_CComponent.h"

#include "ctl/KCTLValues.h"

KCTLUIMBTN_CComponent::KCTLUIMBTN_CComponent() = default;
KCTLUIMBTN_CComponent::~KCTLUIMBTN_CComponent() = default;

void KCTLUIMBTN_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    // The current-state path is never reported by a pass; a control page addresses the
    // button under it.
    outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter);
    currentPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kCurrentStateParameter);
    lastOutput = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter, false));
    currentState = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kCurrentStateParameter, false));

    KsetValueUpdated (true);
}

void KCTLUIMBTN_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    // The comparison also covers the first pass after an initialisation: stored state true and
    // stored output false emit true and report it once, after which the two are equal and later
    // passes stay silent until one of them is written.
    if (currentState != lastOutput)
    {
        lastOutput = currentState;
        KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (0), currentState);
        Kreport (targets, texts, &outputPath, KCTLValue::KlogicText (currentState));
    }

    KsetValueUpdated (false);
}

void KCTLUIMBTN_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel)
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    switch (parameter)
    {
        // Can cause an emission without a press: lastOutput set to false while currentState is
        // true makes the next pass emit true.
        case kOutStateParameter:     lastOutput = KCTLValue::KparseLogic (value); break;
        case kCurrentStateParameter: currentState = KCTLValue::KparseLogic (value); break;
        default:                     return;
    }

    KsetValueUpdated (true);
}

bool KCTLUIMBTN_CComponent::KgetCurrentState() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return currentState;
}
