/*
 * Subtracts a row of inputs from the first one. A pass takes input 0 as the start value and folds
 * the further inputs into it, while one KInputsSeen record gathers over both calls whether an
 * input is missing and whether one was written. That record, not a change in the number, decides
 * whether the result is emitted.
 */
#include "ctl/KCTLNSUB___CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 subValueParameter = 0;
    constexpr juce::uint8 subSubtractParameter = 1;
    constexpr juce::uint8 subResultParameter = 2;
}

KCTLNSUB___CComponent::KCTLNSUB___CComponent() = default;

KCTLNSUB___CComponent::~KCTLNSUB___CComponent()
{
    KCTLNSUB___CComponent::KreleaseProcessControl();
}

void KCTLNSUB___CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    // Input 0 is the value, inputs 1.. the subtrahends of channels 0..
    value = KmakeRemembered (KCTLValue::kReportModuleType, subValueParameter);
    // One input is the value itself: 4 inputs give 3 subtrahends, fed by inputs 1 to 3. A count of
    // 0 or -1 gives an empty list.
    subtrahends = KmakeRememberedChannels (KCTLValue::kReportModuleType, subSubtractParameter, KgetNumInputIO() - 1);
    resultPath = KmakeModulePath (KCTLValue::kReportModuleType, subResultParameter);
    KsetValueUpdated (true);
}

void KCTLNSUB___CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    value = {};
    subtrahends.clear();
    resultPath.clear();
}

void KCTLNSUB___CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    KInputsSeen seen;
    // The 0.0 only lets the fold run on when the value is missing, so that changed subtrahends are
    // still remembered and reported; seen records the gap.
    const double minuend = KtakeRequiredInput (pass, 0, value, seen).value_or (0.0);
    // A value of 10 with subtrahends 3 and 2 goes 10 - 3 = 7, then 7 - 2 = 5.
    const double result = KfoldRequiredInputs (pass, 1, subtrahends, minuend,
                                               [] (double difference, double subtrahend) { return difference - subtrahend; }, seen);

    if (seen.KisResultDue())
        KemitNumber (pass, 0, result, resultPath);

    KsetValueUpdated (false);
}
