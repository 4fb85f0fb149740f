#pragma once

#include "ctl/KCTLCompilableComponent.h"

#include <array>

/** The persistent set/reset/toggle flip-flop (object type 800108, "LFLIPF_C"): logic inputs
    Set, Reset and Trigger (0, 1, 2) and one logic output. A rising edge (present, updated and
    changed to true) on Set makes the state true, on Reset false, on Trigger inverts it; the
    state is then emitted. Edges in one pass act in the order Set, Reset, Trigger, so Set and
    Reset together leave it false. The state is the persistent parameter "State"
    (5, 255, 0, 4), which the device keeps over a restart; no clock is used. Reports: "State"
    with each new state, then the input's own path (9, 255, 0, input) with every input
    change.

    Run-time state under the block's lock. */
class KCTLLFLIPF_CComponent : public KCTLCompilableComponent
{
public:
    static constexpr int kSetInput = 0;
    static constexpr int kResetInput = 1;
    static constexpr int kTriggerInput = 2;

    /** Parameters 0 to 2 are the states of the three inputs. */
    static constexpr juce::uint8 kStateParameter = 4;
    static constexpr juce::uint8 kStateModuleType = 5;

    KCTLLFLIPF_CComponent();
    ~KCTLLFLIPF_CComponent() override;

    /** Releases, then the four paths and the stored last inputs and state (false when
        absent); sets value updated. Emits nothing. */
    void KinitializeProcessControl() override;

    /** Last inputs and state false; the paths stay until the next initialisation. */
    void KreleaseProcessControl() override;

    /** The inputs in order, as described above. Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or a channel below the input count; 4 sets the state (integer text 1 is
        true) and value updated, emitting nothing until the next edge. Anything else changes
        nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    /** The state, read under the lock. */
    bool KgetState() const;

private:
    struct Input
    {
        juce::String path;
        bool last = false;
    };

    std::array<Input, 3> inputs;
    juce::String statePath;
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLFLIPF_CComponent)
};
