/*
 * Holds numbers back for a set time with one queue per channel. A pass stamps a newly taken input
 * value with an absolute due time, queues it, and then emits at most one due entry of that
 * channel. Because time passes without any input being written, a filled queue itself asks for
 * further passes. Initialisation, passes and parameter changes share the queues and the delay
 * under the process lock.
 */
#include "ctl/KCTLNDELAY_CComponent.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLValues.h"

#include <algorithm>

namespace
{
    constexpr juce::uint8 delayInputParameter = 0;
    constexpr juce::uint8 delayOutputParameter = 1;
    constexpr juce::uint8 delayTimeParameter = 2;
}

KCTLNDELAY_CComponent::KCTLNDELAY_CComponent() = default;

KCTLNDELAY_CComponent::~KCTLNDELAY_CComponent()
{
    KCTLNDELAY_CComponent::KreleaseProcessControl();
}

void KCTLNDELAY_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The lock is re-entrant, so release may take it again. Emptying the queues first matters
    // because resize would keep the entries of existing channels.
    KreleaseProcessControl();

    const int channels = KgetNumInputIO();
    inputs = KmakeRememberedChannels (KCTLValue::kReportModuleType, delayInputParameter, channels);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, delayOutputParameter, channels);
    // A negative count would turn into a huge size in the cast, hence the lower bound of 0.
    pending.resize ((size_t) juce::jmax (0, channels));
    delay = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, delayTimeParameter);

    KsetValueUpdated (true);
}

void KCTLNDELAY_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.clear();
    outputPaths.clear();
    pending.clear();
}

bool KCTLNDELAY_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const bool anyPending = std::any_of (pending.begin(), pending.end(), [] (const auto& list) { return ! list.empty(); });
    return anyPending || KCTLNumericBlockComponent::KisProcessRequired (updatedFlags);
}

void KCTLNDELAY_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    // The clock is read before the lock is taken.
    const juce::int64 now = KCTLClock::KgetCurrentTimeMillis();

    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    const bool forced = KisValueUpdated();
    const size_t channels = std::min ({ inputs.size(), pending.size(), (size_t) outputPaths.size() });

    for (size_t channel = 0; channel < channels; ++channel)
    {
        auto& list = pending[channel];
        const auto input = KreadInput (pass, (int) channel);

        if (input.present)
        {
            const double value = input.KgetNumber();
            // This only keeps the remembered input current; queueing does not depend on it, so an
            // equal value written again is queued again.
            KtakeIfChanged (pass, inputs[channel], value);

            if (input.updated || forced)
                list.push_back ({ now + delay, value });
        }

        // The first due entry in the order added: after a delay change a later entry may be
        // due before an earlier one.
        const auto due = std::find_if (list.begin(), list.end(), [now] (const KPending& entry) { return entry.due <= now; });
        // With a delay of 500, a value taken at 1000 is due at 1500; if the delay then drops to
        // 100, one taken at 1100 is due at 1200 and leaves first.
        if (due != list.end())
        {
            KemitNumber (pass, (int) channel, due->value, outputPaths[(int) channel]);
            // Erasing comes after the emit because it invalidates the iterator. Other due entries
            // wait for later passes.
            list.erase (due);
        }
    }

    KsetValueUpdated (false);
}

void KCTLNDELAY_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    if (parameter != delayTimeParameter || ! KisChannelAccepted (channel, (int) inputs.size()))
        return;

    delay = KCTLValue::KparseInteger (value);
    KsetValueUpdated (true);
}
