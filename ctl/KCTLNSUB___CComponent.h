#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric subtract (object type 800305, "NSUB___C"): its "Value" input minus every
    per-channel "Subtract" input on its "Result" output, emitted in every pass in which an
    input was written, as long as every input has a value. Changes are reported under
    parameter 0 (the value), 1 (the subtrahend of a channel) and 2 (the result). */
class KCTLNSUB___CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNSUB___CComponent();

    /** Releases the run-time state. */
    ~KCTLNSUB___CComponent() override;

    /** Remembered value and subtrahends from the current-value list, paths built, value
        updated set. */
    void KinitializeProcessControl() override;

    /** Paths and remembered values dropped. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    KRemembered value;
    KRememberedList subtrahends;
    juce::String resultPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNSUB___CComponent)
};
