#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** The toggle button (object type 800700, "UIBTN__C"): one logic input and output, bound on a
    control page to its "Current State" (9, 255, 0, 3). A press arrives as a change of that
    parameter and reaches the output on the next pass. An updated input either passes to the
    output and the button (pass-through, "Pass through" 0) or only updates the button
    (UI-only, 1); in UI-only mode the button's state is emitted on every pass without an
    updated input, in pass-through mode only when it differs from the output. "Button Type"
    is kept for the control page; the block does not use it. Reports: "In State"
    (9, 255, 0, 0) and "Current State" with every updated input, "Out State" (9, 255, 0, 1)
    when the output changes.

    Run-time state under the block's lock; its release keeps the state and paths until the
    next initialisation. */
class KCTLUIBTN__CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kInStateParameter = 0;
    static constexpr juce::uint8 kOutStateParameter = 1;
    static constexpr juce::uint8 kButtonTypeParameter = 2;
    static constexpr juce::uint8 kCurrentStateParameter = 3;
    static constexpr juce::uint8 kPassThroughParameter = 4;

    KCTLUIBTN__CComponent();
    ~KCTLUIBTN__CComponent() override;

    /** The three paths and the stored values (false or 0 when absent; UI-only when the
        stored "Pass through" is the integer 1); sets value updated. */
    void KinitializeProcessControl() override;

    /** Takes an updated input or emits the button's state, as described above. Clears value
        updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 only. 0 last input, 1 last output, 3 current state, 4 UI-only ("1" true);
        2 button type (integer text); value updated is set after them. Anything else changes
        nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    bool KgetCurrentState() const;
    bool KisUIOnly() const;
    juce::int32 KgetButtonType() const;

private:
    juce::String inputPath;
    juce::String outputPath;
    juce::String currentPath;
    bool lastInput = false;
    bool lastOutput = false;
    juce::int32 buttonType = 0;
    bool currentState = false;
    bool uiOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLUIBTN__CComponent)
};
