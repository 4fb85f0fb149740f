#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric input selector (object type 800312, "NINSEL_C"): passes the per-channel input that
    its "Select Input" value chooses (KCTLValue::KtoSelection, channels counted from 1) to its
    "Output", in a pass in which the selection changed or the selected input was written. A
    selection of 0 or beyond the channels, or a selected input without a value, emits nothing
    and leaves value updated set, so that the block keeps asking for passes.

    Parameters: 0 the selection, 1 the input of a channel and 2 the output (reported). */
class KCTLNINSEL_CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNINSEL_CComponent();

    /** Releases the run-time state. */
    ~KCTLNINSEL_CComponent() override;

    /** Remembered selector and inputs from the current-value list, paths built, value
        updated set. */
    void KinitializeProcessControl() override;

    /** Input paths and remembered inputs dropped. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    KRemembered selector;
    KRememberedList inputs;
    juce::String outputPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNINSEL_CComponent)
};
