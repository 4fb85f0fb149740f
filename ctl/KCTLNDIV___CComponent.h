#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric division (object type 800307, "NDIV___C"): its "Dividend" input divided by the
    product of its per-channel "Divisor" inputs, as a signed 32-bit integer quotient on
    "Result" (a NaN quotient or one beyond 32 bits gives -2147483648) and the remainder of
    that quotient, a double, on "Remainder". Both are emitted in every pass in which an input
    was written, as long as every input has a value and the product is not zero; a zero
    product emits nothing and does not clear value updated. Changes are reported under parameter
    0 (the dividend), 1 (the divisor of a channel), 2 (the result) and 3 (the remainder). */
class KCTLNDIV___CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNDIV___CComponent();

    /** Releases the run-time state. */
    ~KCTLNDIV___CComponent() override;

    /** Remembered dividend and divisors from the current-value list, paths built, value
        updated set. */
    void KinitializeProcessControl() override;

    /** Paths and remembered values dropped. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    KRemembered dividend;
    KRememberedList divisors;
    juce::String resultPath;
    juce::String remainderPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNDIV___CComponent)
};
