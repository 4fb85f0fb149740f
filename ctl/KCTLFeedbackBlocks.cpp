/*
 * Carries values round a control loop with a delay of one step. KprocessFeedback takes the written
 * inputs into lastInputs and marks their channels pending; KprocessControlModule later emits the
 * pending values on the outputs, or the initial value while an output has none. Both run under the
 * process lock and share the pending marks, which are sized when the channels are prepared.
 */
#include "ctl/KCTLFeedbackBlocks.h"

namespace
{
    // The initial value is configuration, passed on to the device as it is.
    constexpr juce::uint8 feedbackConfigurationModuleType = 0;
}

template <typename Kind>
KCTLFeedbackComponent<Kind>::KCTLFeedbackComponent()
    : KCTLChannelValueBlock<Kind, KCTLFeedbackModuleComponent> (feedbackConfigurationModuleType)
{
}

template <typename Kind>
KCTLFeedbackComponent<Kind>::~KCTLFeedbackComponent() = default;

template <typename Kind>
typename KCTLFeedbackComponent<Kind>::Value KCTLFeedbackComponent<Kind>::kreadKeptValue (const juce::var& stored) const
{
    return Kind::KfromStored (stored);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::kprepareChannels (int channels)
{
    pending.assign ((size_t) channels, 0);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::kreleaseChannels()
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do. The size
    // of 0 also makes both passes below loop over no channels.
    std::vector<juce::uint8>().swap (pending);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KprocessFeedback (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                    KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                    juce::StringArray& texts)
{
    const juce::ScopedLock lock (this->KgetProcessLock());

    // The smaller of the two counts keeps the index inside pending: with 4 inputs but pending
    // already released, the result is 0.
    const int channels = juce::jmin (this->KgetNumInputIO(), (int) pending.size());
    for (int c = 0; c < channels; ++c)
    {
        Value value {};
        // A channel without a newly taken input keeps the pending mark it had.
        if (! this->ktakeWrittenInput (values, presentFlags, updatedFlags, c, value))
            continue;

        // The comparison decides only whether the value is stored and reported, not whether it is
        // passed on.
        if (Kind::Kdiffers (value, this->lastInputs[(size_t) c]))
        {
            Kind::Kassign (this->lastInputs[(size_t) c], value);
            this->Kreport (targets, texts, this->inputPaths[c], Kind::Ktext (value));
        }

        // Pending also when unchanged: the next pass passes the value on again.
        pending[(size_t) c] = 1;
    }
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                         KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList&,
                                                         juce::StringArray&)
{
    const juce::ScopedLock lock (this->KgetProcessLock());

    const int channels = juce::jmin (this->KgetNumInputIO(), (int) pending.size());
    for (int c = 0; c < channels; ++c)
    {
        const auto buffer = this->KgetOutputBuffer (c);

        // Say the initial value is 5 and the present flag is clear: the first pass emits 5. If
        // KprocessFeedback then takes 7, the next pass emits 7 and clears the mark. A further pass
        // with no new input emits nothing while the present flag stays set.
        if (pending[(size_t) c] != 0)
        {
            this->KemitValue (values, presentFlags, updatedFlags, buffer, Kind::KtoVar (this->lastInputs[(size_t) c]));
            pending[(size_t) c] = 0;
        }
        else if (! this->KisFlagSet (presentFlags, buffer))
        {
            // Until a first value has passed, the loop starts from the initial value.
            this->KemitValue (values, presentFlags, updatedFlags, buffer, Kind::KtoVar (this->keptValues[(size_t) c]));
        }
    }

    // The loop above does not consult this flag; it is cleared because KisProcessRequired would
    // otherwise keep asking for a pass.
    this->KsetValueUpdated (false);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    // Both parameters are per channel, so the module channel 255 addresses neither.
    this->ksetKeptValue (channel, parameter, this->KgetNumOutputIO(), value);
}

template <typename Kind>
typename KCTLFeedbackComponent<Kind>::Value KCTLFeedbackComponent<Kind>::KgetInitialValue (int channel) const
{
    return this->kgetKeptValue (channel);
}

// The member templates are defined in this source file, so other sources can link only to the
// kinds instantiated here. A new kind needs its own line.
template class KCTLFeedbackComponent<KCTLValueKind::KLogic>;
template class KCTLFeedbackComponent<KCTLValueKind::KNumber>;
template class KCTLFeedbackComponent<KCTLValueKind::KBytes>;

//==============================================================================
KCTLLFB____CComponent::KCTLLFB____CComponent() = default;
KCTLNFB____CComponent::KCTLNFB____CComponent() = default;
KCTLBFB____CComponent::KCTLBFB____CComponent() = default;
