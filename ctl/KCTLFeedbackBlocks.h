#pragma once

#include "ctl/KCTLChannelValueBlock.h"
#include "ctl/KCTLFeedbackModuleComponent.h"

#include <vector>

/** The shared body of the feedback blocks: 1 to 64 channels that carry the value written to
    input c over to output c one pass later, so that a loop of the control schematic can
    close through them. The feedback pass (KprocessFeedback) takes each input written in the
    cycle and holds it pending, reporting it when it differs from the last one taken; the
    next processing pass emits the pending value. Until a first value has passed, an output
    that holds no value gets the channel's initial value.

    Parameters: the input of channel c at (9, c, 0, 0) (reported), the initial value at
    (0, c, 0, 2) (set through KparameterUpdated): the channel state the store blocks share,
    with the initial value as the kept value. Kind is one of the value kinds of
    KCTLValueKind. The run state lives under the block's lock. */
template <typename Kind>
class KCTLFeedbackComponent : public KCTLChannelValueBlock<Kind, KCTLFeedbackModuleComponent>
{
public:
    using Value = typename Kind::Value;

    KCTLFeedbackComponent();
    ~KCTLFeedbackComponent() override;

    /** Emits each pending value, or the initial value on an output that holds none yet;
        clears value updated. Reports nothing. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Takes every input written in the cycle as pending (a later capture before the pass
        replaces it); writes no output and leaves value updated alone. */
    void KprocessFeedback (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                           juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 2 of a channel below the output count replaces that channel's initial value
        and sets value updated; anything else (channel 255 included) changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    /** The initial value of a channel; the kind's zero outside the channels. */
    Value KgetInitialValue (int channel) const;

protected:
    /** The initial value is read as the kind stores it; nothing is pending at first. */
    Value kreadKeptValue (const juce::var& stored) const override;
    void kprepareChannels (int channels) override;
    void kreleaseChannels() override;

private:
    std::vector<juce::uint8> pending;

    JUCE_DECLARE_NON_COPYABLE (KCTLFeedbackComponent)
};

/** Logic data feedback (800600, "LFB____C"). */
class KCTLLFB____CComponent : public KCTLFeedbackComponent<KCTLValueKind::KLogic>
{
public:
    KCTLLFB____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLFB____CComponent)
};

/** Numeric data feedback (800601, "NFB____C"). */
class KCTLNFB____CComponent : public KCTLFeedbackComponent<KCTLValueKind::KNumber>
{
public:
    KCTLNFB____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNFB____CComponent)
};

/** Binary data feedback (800602, "BFB____C"). */
class KCTLBFB____CComponent : public KCTLFeedbackComponent<KCTLValueKind::KBytes>
{
public:
    KCTLBFB____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBFB____CComponent)
};

extern template class KCTLFeedbackComponent<KCTLValueKind::KLogic>;
extern template class KCTLFeedbackComponent<KCTLValueKind::KNumber>;
extern template class KCTLFeedbackComponent<KCTLValueKind::KBytes>;
