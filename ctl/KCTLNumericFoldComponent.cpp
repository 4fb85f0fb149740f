/*
 * Folds a block's numeric inputs into one result per pass. Initialisation builds one remembered
 * value with its path per input, plus the result path; each pass runs the inputs through the step
 * function and emits on output 0 once the result is due. The process lock guards this state
 * throughout.
 */
#include "ctl/KCTLNumericFoldComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 foldValueParameter = 0;
    constexpr juce::uint8 foldResultParameter = 1;
}

KCTLNumericFoldComponent::KCTLNumericFoldComponent (double startValue, KStep stepFunction)
    : start (startValue), step (stepFunction)
{
}

KCTLNumericFoldComponent::~KCTLNumericFoldComponent()
{
    KCTLNumericFoldComponent::KreleaseProcessControl();
}

void KCTLNumericFoldComponent::KinitializeProcessControl()
{
    // The lock is re-entrant, so the release called next can take it again.
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();
    inputs = KmakeRememberedChannels (KCTLValue::kReportModuleType, foldValueParameter, KgetNumInputIO());
    resultPath = KmakeModulePath (KCTLValue::kReportModuleType, foldResultParameter);
    KsetValueUpdated (true);
}

void KCTLNumericFoldComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.clear();
    resultPath.clear();
}

void KCTLNumericFoldComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                      KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                      juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    KInputsSeen seen;
    // With an adding step from 0, inputs 2 and 3 give 5. An input without a value makes the fold
    // partial, and the test below then drops it.
    const double result = KfoldRequiredInputs (pass, 0, inputs, start, step, seen);

    if (seen.KisResultDue())
        KemitNumber (pass, 0, result, resultPath);

    KsetValueUpdated (false);
}
