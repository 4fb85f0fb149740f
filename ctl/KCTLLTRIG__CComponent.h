#pragma once

#include "ctl/KCTLCompilableComponent.h"

#include <vector>

/** The logic trigger queue (object type 800106, "LTRIG__C"): one logic input per channel and
    one logic output. Every rising edge on any input (a change to true against the value the
    block remembers for that input) queues one output pulse of the pulse width (parameter 2,
    milliseconds); queued pulses follow each other with at least one pulse width of low
    output between them, and a new edge soon after a pulse waits for that gap as well. A pass
    that comes after both ends of a pulse consumes it without emitting. Reports: "In State"
    (9, channel, 0, 0) when an input changes, "Out State" (9, 255, 0, 1) when the output
    changes.

    Run-time state under the block's lock; the paths handed out in reports stay valid until
    the next release. */
class KCTLLTRIG__CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kInStateParameter = 0;
    static constexpr juce::uint8 kOutStateParameter = 1;
    static constexpr juce::uint8 kPulseWidthParameter = 2;

    KCTLLTRIG__CComponent();
    ~KCTLLTRIG__CComponent() override;

    /** Releases, then per input its path and stored last value, the output path and stored
        last output (false when absent), the pulse width (0 when absent), an empty queue;
        sets value updated. */
    void KinitializeProcessControl() override;

    /** Forgets the inputs and their paths, empties the queue, last fall time 0. */
    void KreleaseProcessControl() override;

    /** While a pulse is queued; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Queues a pulse per rising edge (inputs in order), then applies the due pulse starts
        and ends: the output is emitted and reported when the state they leave differs from
        the last output. Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or a channel below the input count; 2 sets the pulse width (integer text)
        and value updated. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    juce::int32 KgetPulseWidth() const;

    /** The number of queued pulse starts. */
    int KgetQueuedPulseCount() const;

private:
    struct Input
    {
        juce::String path;
        bool last = false;
    };

    void kqueuePulse (juce::int64 now);

    std::vector<Input> inputs;
    juce::String outputPath;
    bool lastOutput = false;
    juce::int32 pulseWidth = 0;
    std::vector<juce::int64> rises;
    std::vector<juce::int64> falls;
    juce::int64 lastFallTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLTRIG__CComponent)
};
