#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

#include <deque>

/** Numeric delay (object type 800303, "NDELAY_C"): passes each channel's values on after the
    delay, in the order they came, at most one per channel and pass. A value is taken when its
    input is written or value updated is set (so a new delay takes every present value once
    more); it leaves on the first pass at or after its due time, also when the input has lost
    its value meanwhile. A new delay leaves the due times of pending values alone. Pending
    values grow without limit while they come faster than they leave; release drops them.

    Parameters: 0 the input and 1 the output of a channel (reported), 2 the delay in
    milliseconds (set). Time is read through KCTLClock. */
class KCTLNDELAY_CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNDELAY_CComponent();

    /** Releases the run-time state. */
    ~KCTLNDELAY_CComponent() override;

    /** Remembered inputs and the delay from the current-value list, empty pending lists,
        paths built, value updated set. */
    void KinitializeProcessControl() override;

    /** Paths, remembered inputs and pending values dropped. */
    void KreleaseProcessControl() override;

    /** True while a value is pending; otherwise the frame's test. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 2 (channel 255 or below the channel count) sets the delay from the text's
        leading decimal integer, then value updated; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    struct KPending
    {
        juce::int64 due;
        double value;
    };

    KRememberedList inputs;
    juce::StringArray outputPaths;
    std::vector<std::deque<KPending>> pending;
    int delay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNDELAY_CComponent)
};
