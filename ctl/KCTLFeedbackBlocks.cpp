#include "ctl/KCTLFeedbackBlocks.h"

namespace
{
    constexpr juce::uint8 feedbackInputParameter = 0;
    constexpr juce::uint8 feedbackInitialParameter = 2;

    // The initial value is configuration, passed on to the device as it is.
    constexpr juce::uint8 feedbackConfigurationModuleType = 0;
}

template <typename Kind>
KCTLFeedbackComponent<Kind>::KCTLFeedbackComponent() = default;

template <typename Kind>
KCTLFeedbackComponent<Kind>::~KCTLFeedbackComponent()
{
    kreleaseChannels();
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::kreleaseChannels()
{
    const juce::ScopedLock lock (KgetProcessLock());
    inputPaths.clear();
    KCTLValueKind::Kfree<Kind> (lastInputs);
    KCTLValueKind::Kfree<Kind> (initialValues);
    std::vector<juce::uint8>().swap (pending);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KreleaseProcessControl()
{
    kreleaseChannels();
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KinitializeProcessControl()
{
    KreleaseProcessControl();

    {
        const juce::ScopedLock lock (KgetProcessLock());
        const int channels = juce::jmax (0, KgetNumInputIO());
        const auto zero = Kind::KtoVar (Kind::Kzero());

        for (int c = 0; c < channels; ++c)
        {
            const auto channel = (juce::uint8) c;
            inputPaths.add (new juce::String (KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, feedbackInputParameter)));
            lastInputs.push_back (Kind::KfromStored (KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, feedbackInputParameter, zero)));
            initialValues.push_back (
                Kind::KfromStored (KgetStoredValue (feedbackConfigurationModuleType, channel, 0, feedbackInitialParameter, zero)));
        }

        pending.assign ((size_t) channels, 0);
    }

    KCTLFeedbackModuleComponent::KinitializeProcessControl();
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KprocessFeedback (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                    KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                    juce::StringArray& texts)
{
    const juce::ScopedLock lock (KgetProcessLock());

    const int channels = juce::jmin (KgetNumInputIO(), (int) pending.size());
    for (int c = 0; c < channels; ++c)
    {
        const auto buffer = KgetInputBuffer (c);
        const auto* input = KgetValue (values, buffer);
        if (input == nullptr || ! KisFlagSet (presentFlags, buffer) || ! KisFlagSet (updatedFlags, buffer))
            continue;

        Value value {};
        if (! Kind::KtakeInput (*input, value))
            continue;

        if (Kind::Kdiffers (value, lastInputs[(size_t) c]))
        {
            Kind::Kassign (lastInputs[(size_t) c], value);
            Kreport (targets, texts, inputPaths[c], Kind::Ktext (value));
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
    const juce::ScopedLock lock (KgetProcessLock());

    const int channels = juce::jmin (KgetNumInputIO(), (int) pending.size());
    for (int c = 0; c < channels; ++c)
    {
        const auto buffer = KgetOutputBuffer (c);

        if (pending[(size_t) c] != 0)
        {
            KemitValue (values, presentFlags, updatedFlags, buffer, Kind::KtoVar (lastInputs[(size_t) c]));
            pending[(size_t) c] = 0;
        }
        else if (! KisFlagSet (presentFlags, buffer))
        {
            // Until a first value has passed, the loop starts from the initial value.
            KemitValue (values, presentFlags, updatedFlags, buffer, Kind::KtoVar (initialValues[(size_t) c]));
        }
    }

    KsetValueUpdated (false);
}

template <typename Kind>
void KCTLFeedbackComponent<Kind>::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    // Both parameters are per channel, so the module channel 255 addresses neither.
    if (parameter != feedbackInitialParameter || (int) channel >= KgetNumOutputIO())
        return;

    const juce::ScopedLock lock (KgetProcessLock());
    KCTLValueKind::KsetFromText<Kind> (initialValues, channel, value);
    KsetValueUpdated (true);
}

template <typename Kind>
typename KCTLFeedbackComponent<Kind>::Value KCTLFeedbackComponent<Kind>::KgetInitialValue (int channel) const
{
    const juce::ScopedLock lock (KgetProcessLock());
    return KCTLValueKind::KvalueAt<Kind> (initialValues, channel);
}

template class KCTLFeedbackComponent<KCTLValueKind::KLogic>;
template class KCTLFeedbackComponent<KCTLValueKind::KNumber>;
template class KCTLFeedbackComponent<KCTLValueKind::KBytes>;

//==============================================================================
KCTLLFB____CComponent::KCTLLFB____CComponent() = default;
KCTLNFB____CComponent::KCTLNFB____CComponent() = default;
KCTLBFB____CComponent::KCTLBFB____CComponent() = default;
