#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** The numeric blocks that fold all their per-channel "Value" inputs into one "Result"
    output (add, multiply). The result is emitted in every pass in which an input was written,
    changed or not, as long as every input has a value; changed inputs are reported under
    parameter 0 of their channel, the result under parameter 1 (per module). */
class KCTLNumericFoldComponent : public KCTLNumericBlockComponent
{
public:
    /** Releases the run-time state. */
    ~KCTLNumericFoldComponent() override;

    /** Remembered inputs from the current-value list and paths built; value updated set. */
    void KinitializeProcessControl() override;

    /** Paths and remembered inputs dropped. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

protected:
    using KStep = double (*) (double, double);

    /** The fold starts at start and takes each input with step. */
    KCTLNumericFoldComponent (double start, KStep step);

private:
    const double start;
    const KStep step;
    KRememberedList inputs;
    juce::String resultPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNumericFoldComponent)
};
