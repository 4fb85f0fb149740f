#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric output selector (object type 800313, "NOUTSELC"): passes its "Input" to the
    per-channel output that its "Select Output" value chooses (KCTLValue::KtoSelection,
    channels counted from 1), in a pass in which the selection changed or the input was
    written; the other outputs keep what they hold. A selection of 0 or beyond the channels
    emits nothing and leaves value updated set, so that the block keeps asking for passes.

    Parameters: 0 the selection, 1 the input and 2 the output of a channel (reported). */
class KCTLNOUTSELCComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNOUTSELCComponent();

    /** Releases the run-time state. */
    ~KCTLNOUTSELCComponent() override;

    /** Remembered selector and input from the current-value list, paths built, value updated
        set. */
    void KinitializeProcessControl() override;

    /** Paths emptied, the remembered values 0. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    KRemembered selector;
    KRemembered input;
    juce::StringArray outputPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNOUTSELCComponent)
};
