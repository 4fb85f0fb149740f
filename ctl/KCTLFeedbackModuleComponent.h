#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** The base of the feedback blocks (LFB, NFB, BFB), which carry a value from one processing
    pass to the next and so may close a loop in the control schematic: the loop test never
    reports a loop through them, and they never ask for a pass of their own. */
class KCTLFeedbackModuleComponent : public KCTLCompilableComponent
{
public:
    KCTLFeedbackModuleComponent();
    ~KCTLFeedbackModuleComponent() override;

    /** True: a path through a feedback block is no loop. */
    bool KisLoopFree (KComponent* origin, int value, int marker) override;

    /** False: a feedback block runs through its feedback pass only. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Carries the captured inputs over to the next pass; the arguments are those of
        KprocessControlModule. Each feedback block defines it. */
    virtual void KprocessFeedback (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                   juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLFeedbackModuleComponent)
};
