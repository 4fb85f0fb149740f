/*
 * Carries a two-state value between a logic input, a logic output and a parameter that can be
 * written from outside. KparameterUpdated only stores the written state; the next
 * KprocessControlModule compares it with lastOutput and sends it on, so currentState is the
 * hand-over between the two. An updated input overrules a state still waiting there.
 * KinitializeProcessControl must have built the three paths before a pass reports under them.
 */
#include "ctl/KCTLUIBTN__CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 buttonConfigurationType = 0;
}

KCTLUIBTN__CComponent::KCTLUIBTN__CComponent() = default;
KCTLUIBTN__CComponent::~KCTLUIBTN__CComponent() = default;

void KCTLUIBTN__CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The fallback false serves the integer parameters too: as a juce::var it converts to 0.
    const auto stored = [this] (juce::uint8 moduleType, juce::uint8 parameter)
    {
        return KgetStoredValue (moduleType, KCTLValue::kModuleChannel, 0, parameter, false);
    };

    inputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kInStateParameter);
    outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter);
    currentPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kCurrentStateParameter);

    lastInput = KCTLValue::KtoLogic (stored (KCTLValue::kReportModuleType, kInStateParameter));
    lastOutput = KCTLValue::KtoLogic (stored (KCTLValue::kReportModuleType, kOutStateParameter));
    buttonType = (int) stored (buttonConfigurationType, kButtonTypeParameter);
    currentState = KCTLValue::KtoLogic (stored (KCTLValue::kReportModuleType, kCurrentStateParameter));
    uiOnly = (int) stored (buttonConfigurationType, kPassThroughParameter) == 1;

    KsetValueUpdated (true);
}

void KCTLUIBTN__CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const auto input = KgetInputBuffer (0);
    const auto output = KgetOutputBuffer (0);

    // Emits on each call but reports only a change, so a UI-only control that emits true on pass
    // after pass reports its output once.
    const auto emit = [&] (bool state)
    {
        KemitValue (values, presentFlags, updatedFlags, output, state);
        if (state != lastOutput)
        {
            lastOutput = state;
            Kreport (targets, texts, &outputPath, KCTLValue::KlogicText (state));
        }
    };

    if (KisFlagSet (presentFlags, input) && KisFlagSet (updatedFlags, input))
    {
        const auto* slot = KgetValue (values, input);
        const bool value = slot != nullptr && KCTLValue::KtoLogic (*slot);
        lastInput = value;
        Kreport (targets, texts, &inputPath, KCTLValue::KlogicText (value));

        // In UI-only mode this pass emits nothing and lastOutput stays; after an input of true,
        // the next pass without an updated input emits true.
        if (! uiOnly)
            emit (value);

        // Overwrites a state set by parameter since the last pass: pressed to true, then input
        // false, leaves false. In pass-through mode it now equals lastOutput, so the next pass has
        // nothing to send by itself.
        currentState = value;
        Kreport (targets, texts, &currentPath, KCTLValue::KlogicText (value));
    }
    else if (uiOnly || currentState != lastOutput)
    {
        emit (currentState);
    }

    KsetValueUpdated (false);
}

void KCTLUIBTN__CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel)
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    switch (parameter)
    {
        case kInStateParameter:      lastInput = KCTLValue::KparseLogic (value); break;
        // Writing the last output also steers the next pass: with currentState true and lastOutput
        // set to false, pass-through mode emits true.
        case kOutStateParameter:     lastOutput = KCTLValue::KparseLogic (value); break;
        case kButtonTypeParameter:   buttonType = KCTLValue::KparseInteger (value); break;
        case kCurrentStateParameter: currentState = KCTLValue::KparseLogic (value); break;
        case kPassThroughParameter:  uiOnly = KCTLValue::KparseLogic (value); break;
        default:                     return;
    }

    KsetValueUpdated (true);
}

bool KCTLUIBTN__CComponent::KgetCurrentState() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return currentState;
}

bool KCTLUIBTN__CComponent::KisUIOnly() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return uiOnly;
}

juce::int32 KCTLUIBTN__CComponent::KgetButtonType() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return buttonType;
}
