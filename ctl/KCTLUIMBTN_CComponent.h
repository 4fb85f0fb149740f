#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** The momentary button (object type 800702, "UIMBTN_C"): no input, one logic output, bound
    on a control page to its "Current State" (9, 255, 0, 1). A pass emits the button's state
    when it differs from the last output and reports "Out State" (9, 255, 0, 0); a press and
    release that both arrive before a pass emit nothing.

    Run-time state under the block's lock; its release keeps the state and paths until the
    next initialisation. */
class KCTLUIMBTN_CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kOutStateParameter = 0;
    static constexpr juce::uint8 kCurrentStateParameter = 1;

    KCTLUIMBTN_CComponent();
    ~KCTLUIMBTN_CComponent() override;

    /** The two paths and the stored last output and current state (false when absent); sets
        value updated. */
    void KinitializeProcessControl() override;

    /** Emits a changed button state, as described above. Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 only. 0 last output, 1 current state ("1" true); value updated is set
        after them. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    /** The button's state, read under the lock. */
    bool KgetCurrentState() const;

private:
    juce::String outputPath;
    juce::String currentPath;
    bool lastOutput = false;
    bool currentState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLUIMBTN_CComponent)
};
