#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric if statement (object type 800302, "NIF____C"): tests its "In Value" input against
    a chain of per-channel conditions (an operator and a constant each), in thousandths
    truncated toward zero. Condition c drives logic output c + 1: true for the first condition
    that holds, false for all others; output 0 ("Condition #") tells the number of that
    condition, counted from 1, or 0 when none holds. Evaluated in a pass in which the input
    has a value and is written or value updated is set.

    Operators: 0 equal, 1 not equal, 2 greater than, 3 greater than or equal, 4 less than,
    5 less than or equal; any other never holds. Parameters: 0 the input, 1 the condition
    number, 2 the state of a channel (reported), 3 the operator and 4 the constant of a
    channel (set). */
class KCTLNIF____CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNIF____CComponent();

    /** Releases the run-time state. */
    ~KCTLNIF____CComponent() override;

    /** Operators and constants from the current-value list (one per output point), paths
        built, value updated set; the remembered input starts at 0. */
    void KinitializeProcessControl() override;

    /** Paths emptied, operators and constants dropped, the remembered input 0. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or below the output count. Parameter 0 sets the remembered input (a
        double), 1 and 2 nothing of their own, 3 a channel's operator (a decimal integer) and
        4 a channel's constant (a double); each then sets value updated. Parameters 2 to 4 only
        with a channel; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    KRemembered input;
    juce::String conditionPath;
    juce::StringArray statePaths;
    juce::Array<int> operators;
    juce::Array<double> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNIF____CComponent)
};
