#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

#include <deque>

/** Numeric value queue (object type 800314, "NQUEUE_C"): collects the values written to or
    changed on its per-channel inputs, channel by channel, and passes one on per pass, first
    in first out, on its "Output". The queue grows without limit while values come faster
    than they leave; it outlives a new initialisation and goes only with the block.

    Parameters: 0 the input of a channel and 1 the output (reported). */
class KCTLNQUEUE_CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNQUEUE_CComponent();

    /** Releases the run-time state and frees the queue. */
    ~KCTLNQUEUE_CComponent() override;

    /** Remembered inputs from the current-value list, paths built, value updated set; the
        queue is kept. */
    void KinitializeProcessControl() override;

    /** Input paths and remembered inputs dropped; the queue and the output path stay. */
    void KreleaseProcessControl() override;

    /** True while the queue holds a value; otherwise the frame's test. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    KRememberedList inputs;
    juce::String outputPath;
    std::deque<double> queue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNQUEUE_CComponent)
};
