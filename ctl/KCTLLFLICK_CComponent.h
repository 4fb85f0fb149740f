#pragma once

#include "ctl/KCTLCompilableComponent.h"

#include <vector>

/** The logic flickering filter (object type 800107, "LFLICK_C"): one logic input and output
    per channel; a channel's output takes a new input value only once the input has stayed at
    it for the filter delay (parameter 2, milliseconds). Every change restarts the wait, and
    when the wait runs out the pending value is emitted even when it equals the output; with
    a delay of 0 the output follows in the same pass. Reports: "In State" (9, channel, 0, 0)
    when an input changes, "Out State" (9, channel, 0, 1) with every emitted value.

    Run-time state under the block's lock; the paths handed out in reports stay valid until
    the next release. */
class KCTLLFLICK_CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kInStateParameter = 0;
    static constexpr juce::uint8 kOutStateParameter = 1;
    static constexpr juce::uint8 kFilterDelayParameter = 2;

    KCTLLFLICK_CComponent();
    ~KCTLLFLICK_CComponent() override;

    /** Releases, then per input channel the paths, the stored last input and output (false
        when absent) and nothing pending; the filter delay (0 when absent); sets value
        updated. */
    void KinitializeProcessControl() override;

    /** Forgets the channels and their paths; filter delay 0. */
    void KreleaseProcessControl() override;

    /** While any channel waits; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Per channel in order: a present input is remembered (reported when it changed); a
        value that differs from the one waiting, or from the output when none waits, starts
        the wait anew; a wait that has run out is emitted. Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or a channel below the input count; 2 sets the filter delay (integer text)
        and value updated. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    juce::int32 KgetFilterDelay() const;

    /** The output of a channel; false outside the initialised channels. */
    bool KgetOutput (int channel) const;

private:
    struct Channel
    {
        juce::String inputPath;
        juce::String outputPath;
        bool lastInput = false;
        bool output = false;
        bool pendingValue = false;
        juce::int64 dueTime = 0; // 0 when nothing waits
    };

    std::vector<Channel> channels;
    juce::int32 filterDelay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLFLICK_CComponent)
};
