#pragma once

#include "ctl/KCTLCompilableComponent.h"

#include <vector>

/** The logic delay (object type 800104, "LDELAY_C"): one logic input and output per channel;
    each channel's output follows its input with rising edges delayed by the on time and
    falling edges by the off time (module parameters 2 and 3, milliseconds).

    Every input update schedules its own event, even one that repeats the value, and no event
    is cancelled by a later one: with an on time longer than the off time a pulse shorter
    than the difference ends with the output true. Of the events due in one pass the latest
    decides, an on event winning a tie. Reports: "In State" (9, channel, 0, 0) when an input
    changes, "Out State" (9, channel, 0, 1) once per channel and pass that applied an event.

    Run-time state under the block's lock; the paths handed out in reports stay valid until
    the next release. */
class KCTLLDELAY_CComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kInStateParameter = 0;
    static constexpr juce::uint8 kOutStateParameter = 1;
    static constexpr juce::uint8 kOnTimeParameter = 2;
    static constexpr juce::uint8 kOffTimeParameter = 3;

    KCTLLDELAY_CComponent();
    ~KCTLLDELAY_CComponent() override;

    /** Releases, then per input channel the paths and the last input and output stored under
        their keys (false when absent), the on and off time (0 when absent), no pending
        event; sets value updated. */
    void KinitializeProcessControl() override;

    /** Forgets the channels, their paths and pending events; both times 0. */
    void KreleaseProcessControl() override;

    /** While any event is pending; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    /** Per channel in order: a present input is remembered (reported when it changed) and,
        when its buffer was updated or value updated is set, schedules an on or off event;
        then the due events are applied as described above. Clears value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or a channel below the input count. 0 / 1: the channel's last input /
        last output ("1" true; a channel, not 255); 2 / 3: the on / off time (integer text).
        Value updated is set after a taken change; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    juce::int32 KgetOnTime() const;
    juce::int32 KgetOffTime() const;

    /** The remembered input / output of a channel; false outside the initialised channels. */
    bool KgetLastInput (int channel) const;
    bool KgetLastOutput (int channel) const;

private:
    struct Channel
    {
        juce::String inputPath;
        juce::String outputPath;
        bool lastInput = false;
        bool lastOutput = false;
        std::vector<juce::int64> pendingOn;
        std::vector<juce::int64> pendingOff;
    };

    std::vector<Channel> channels;
    juce::int32 onTime = 0;
    juce::int32 offTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLDELAY_CComponent)
};
