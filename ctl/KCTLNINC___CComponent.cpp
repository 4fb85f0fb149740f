/*
 * Counts up and down on the falling edges of its logic inputs, within limits that are applied at
 * the step itself. A pass compares each input with its remembered state through ktakeFall, changes
 * the counter on a fall and emits it at once. Initialisation restores the states and the counter
 * from stored values, so counting can go on where it stopped. Parameter changes alter only the
 * settings, not the counter.
 */
#include "ctl/KCTLNINC___CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 incResetParameter = 0;
    constexpr juce::uint8 incIncrementParameter = 1;
    constexpr juce::uint8 incDecrementParameter = 2;
    constexpr juce::uint8 incResultParameter = 3;
    constexpr juce::uint8 incStepParameter = 4;
    constexpr juce::uint8 incLowerLimitParameter = 5;
    constexpr juce::uint8 incUpperLimitParameter = 6;
    constexpr juce::uint8 incInitialValueParameter = 7;

    constexpr int incResetInput = 0;
    constexpr int incIncrementInput = 1;
    constexpr int incDecrementInput = 2;
    constexpr int incOutput = 0;
}

KCTLNINC___CComponent::KCTLNINC___CComponent() = default;

KCTLNINC___CComponent::~KCTLNINC___CComponent()
{
    KCTLNINC___CComponent::KreleaseProcessControl();
}

// Leaves the paths alone, which is why release clears those itself.
void KCTLNINC___CComponent::kresetValues()
{
    reset.state = increment.state = decrement.state = false;
    counter = 0.0;
    step = 1.0;
    lowerLimit = 0.0;
    upperLimit = 1.0;
    initialValue = 0.0;
}

void KCTLNINC___CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    const auto channel = KCTLValue::kModuleChannel;
    const auto runTime = KCTLValue::kReportModuleType;

    // The stored state is the reference for the first pass: if it is true and the input then reads
    // false, that counts as a fall.
    reset = { KgetStoredLogic (runTime, channel, incResetParameter), KmakeModulePath (runTime, incResetParameter) };
    increment = { KgetStoredLogic (runTime, channel, incIncrementParameter), KmakeModulePath (runTime, incIncrementParameter) };
    decrement = { KgetStoredLogic (runTime, channel, incDecrementParameter), KmakeModulePath (runTime, incDecrementParameter) };
    resultPath = KmakeModulePath (runTime, incResultParameter);

    // The restored counter lasts only if the output still has a value; otherwise the first pass
    // replaces it with the initial value.
    counter = KgetStoredNumber (runTime, channel, incResultParameter);
    step = KgetStoredNumber (kConfigModuleType, channel, incStepParameter);
    lowerLimit = KgetStoredNumber (kConfigModuleType, channel, incLowerLimitParameter);
    upperLimit = KgetStoredNumber (kConfigModuleType, channel, incUpperLimitParameter);
    initialValue = KgetStoredNumber (kConfigModuleType, channel, incInitialValueParameter);

    KsetValueUpdated (true);
}

void KCTLNINC___CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    reset.path.clear();
    increment.path.clear();
    decrement.path.clear();
    resultPath.clear();
    kresetValues();
}

// Going from false to true is remembered and reported but returns false; going back returns true,
// once per press. An input that loses its value while its state is true therefore counts as
// released.
bool KCTLNINC___CComponent::ktakeFall (const KPass& pass, int input, KEdge& edge) const
{
    // The state is read whether or not the input holds a value: no value reads as false.
    const bool state = KreadInput (pass, input).KgetLogic();
    if (state == edge.state)
        return false;

    edge.state = state;
    KreportText (pass, edge.path, KCTLValue::KlogicText (state));
    return ! state;
}

void KCTLNINC___CComponent::kemitCounter (const KPass& pass) const
{
    KemitNumber (pass, incOutput, counter, resultPath);
}

void KCTLNINC___CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    // The initial value goes out before the inputs are looked at, so a fall in the same pass works
    // on it and emits again.
    if (! KisOutputPresent (pass, incOutput))
    {
        counter = initialValue;
        kemitCounter (pass);
    }

    // The order decides the result when several inputs fall together: with initial value 0, step
    // 2, limits 0 and 5 and counter 4, the pass emits 0, then 2, then 0.
    if (ktakeFall (pass, incResetInput, reset))
    {
        counter = initialValue;
        kemitCounter (pass);
    }

    if (ktakeFall (pass, incIncrementInput, increment))
    {
        const double sum = counter + step;
        // With counter 4, step 2 and upper limit 5 the sum 6 becomes 5. A counter left above a
        // lowered limit comes down to it here: 8 + 1 with limit 5 gives 5.
        counter = sum > upperLimit ? upperLimit : sum;
        kemitCounter (pass);
    }

    if (ktakeFall (pass, incDecrementInput, decrement))
    {
        const double difference = counter - step;
        // With counter 1, step 2 and lower limit 0 the difference -1 becomes 0.
        counter = lowerLimit > difference ? lowerLimit : difference;
        kemitCounter (pass);
    }

    KsetValueUpdated (false);
}

void KCTLNINC___CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    if (! KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    const double number = KCTLValue::KparseNumber (value);

    switch (parameter)
    {
        case incStepParameter:         step = number; break;
        case incLowerLimitParameter:   lowerLimit = number; break;
        case incUpperLimitParameter:   upperLimit = number; break;
        case incInitialValueParameter: initialValue = number; break;
        // Returning here keeps the reported parameters 0 to 3 from setting value updated.
        default:                       return;
    }

    // A new initial value reaches the counter only at the next reset or when the output has no
    // value.
    KsetValueUpdated (true);
}
