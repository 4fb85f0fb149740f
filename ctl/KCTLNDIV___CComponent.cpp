/*
 * Divides one number by the product of several and emits an integer quotient with its remainder. A
 * pass first takes the dividend and the divisors, which also tells whether a result is due, and
 * only then calculates. The remembered inputs and the paths come from initialisation and are
 * dropped by release. How a pass ends decides whether value updated is cleared.
 */
#include "ctl/KCTLNDIV___CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 divDividendParameter = 0;
    constexpr juce::uint8 divDivisorParameter = 1;
    constexpr juce::uint8 divResultParameter = 2;
    constexpr juce::uint8 divRemainderParameter = 3;

    constexpr int divResultOutput = 0;
    constexpr int divRemainderOutput = 1;
}

KCTLNDIV___CComponent::KCTLNDIV___CComponent() = default;

KCTLNDIV___CComponent::~KCTLNDIV___CComponent()
{
    KCTLNDIV___CComponent::KreleaseProcessControl();
}

void KCTLNDIV___CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    // Input 0 is the dividend, inputs 1.. the divisors of channels 0..
    dividend = KmakeRemembered (KCTLValue::kReportModuleType, divDividendParameter);
    // One input is the dividend, so there is one divisor fewer than there are inputs.
    divisors = KmakeRememberedChannels (KCTLValue::kReportModuleType, divDivisorParameter, KgetNumInputIO() - 1);
    resultPath = KmakeModulePath (KCTLValue::kReportModuleType, divResultParameter);
    remainderPath = KmakeModulePath (KCTLValue::kReportModuleType, divRemainderParameter);
    KsetValueUpdated (true);
}

void KCTLNDIV___CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    dividend = {};
    divisors.clear();
    resultPath.clear();
    remainderPath.clear();
}

void KCTLNDIV___CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    KInputsSeen seen;
    // The 0.0 merely stands in for a missing dividend so that the divisors are still taken; the
    // test below then ends the pass without a result.
    const double numerator = KtakeRequiredInput (pass, 0, dividend, seen).value_or (0.0);
    // The fold starts at 1.0, which leaves a product unchanged.
    const double product = KfoldRequiredInputs (pass, 1, divisors, 1.0,
                                                [] (double partial, double divisor) { return partial * divisor; }, seen);

    if (! seen.KisResultDue())
    {
        KsetValueUpdated (false);
        return;
    }

    // Nothing to divide by: no result, and value updated is not cleared, so a block that
    // was initialised or set keeps asking for a pass until a divisor changes.
    if (product == 0.0)
        return;

    // For 17 with divisors 2 and 4 the product is 8, 17 / 8 is 2.125, the quotient 2 and the
    // remainder 17 - 2 * 8 = 1.
    const juce::int32 quotient = KCTLValue::KtoInteger (numerator / product);
    // Calculated from the converted quotient, so the two outputs belong together even when the
    // quotient was out of range.
    const double remainder = numerator - (double) quotient * product;

    Kemit (pass, divResultOutput, quotient, resultPath, juce::String (quotient));
    KemitNumber (pass, divRemainderOutput, remainder, remainderPath);
    KsetValueUpdated (false);
}
