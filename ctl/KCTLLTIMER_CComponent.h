#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** The logic timer (object type 800105, "LTIMER_C"): no inputs, one logic output "Timer Out".
    While started (parameter 1) it arms itself for the trigger time (parameter 2,
    milliseconds) and, on the first pass after that time has run out, raises its output for
    exactly one pass; the pass after lowers it and re-arms. A trigger time of 0 or less never
    arms. Clearing the start flag disarms the timer but still ends a running pulse. Reports:
    "Out State" (9, 255, 0, 0) with every emitted value.

    Run-time state under the block's lock. */
class KCTLLTIMER_CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kOutStateParameter = 0;
    static constexpr juce::uint8 kStartParameter = 1;
    static constexpr juce::uint8 kTriggerTimeParameter = 2;

    KCTLLTIMER_CComponent();
    ~KCTLLTIMER_CComponent() override;

    /** Releases, then the path, the output state and start flag (stored integer 1 is true),
        the trigger time (0 when absent), nothing armed; sets value updated. */
    void KinitializeProcessControl() override;

    /** Path emptied; every flag false, trigger time 0, nothing armed. */
    void KreleaseProcessControl() override;

    /** While started, a pulse is high or a due time is armed; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Ends a pulse raised by the previous pass; then, while started, fires when the armed
        time lies before now, or arms when nothing is armed; a stopped timer is disarmed.
        Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 only. 0 output state and 1 start flag ("1" true), 2 trigger time (integer
        text); value updated is set after them. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    bool KisStarted() const;
    juce::int32 KgetTriggerTime() const;

    /** The armed due time in milliseconds; 0 when nothing is armed. */
    juce::int64 KgetDueTime() const;

private:
    void kemit (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags, KCTLTargetList& targets,
                juce::StringArray& texts, bool state);

    juce::String outputPath;
    bool outputState = false;
    bool started = false;
    bool pulseHigh = false;
    juce::int32 triggerTime = 0;
    juce::int64 dueTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLTIMER_CComponent)
};
