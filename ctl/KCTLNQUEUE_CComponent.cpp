/*
 * Gathers numbers from the input channels into one queue and lets one out per pass. A pass first
 * scans the channels in order and appends what was written or changed, then emits the front, so a
 * value that meets an empty queue leaves in the same pass. KisProcessRequired keeps asking for
 * passes until the queue has drained, even though each pass clears value updated.
 */
#include "ctl/KCTLNQUEUE_CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 queueInputParameter = 0;
    constexpr juce::uint8 queueOutputParameter = 1;

    constexpr int queueOutput = 0;
}

KCTLNQUEUE_CComponent::KCTLNQUEUE_CComponent() = default;

KCTLNQUEUE_CComponent::~KCTLNQUEUE_CComponent()
{
    KCTLNQUEUE_CComponent::KreleaseProcessControl();
}

void KCTLNQUEUE_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    inputs = KmakeRememberedChannels (KCTLValue::kReportModuleType, queueInputParameter, KgetNumInputIO());
    outputPath = KmakeModulePath (KCTLValue::kReportModuleType, queueOutputParameter);
    KsetValueUpdated (true);
}

void KCTLNQUEUE_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.clear();
}

bool KCTLNQUEUE_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    const juce::ScopedLock sl (KgetProcessLock());
    // If two values arrive in one pass, one stays behind; without the queue test it could wait
    // until some input is written again.
    return ! queue.empty() || KCTLNumericBlockComponent::KisProcessRequired (updatedFlags);
}

void KCTLNQUEUE_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    for (size_t channel = 0; channel < inputs.size(); ++channel)
    {
        const auto input = KreadInput (pass, (int) channel);
        if (! input.present)
            continue;

        // A value written again is queued again, and reported again.
        const double value = input.KgetNumber();
        // The comparison also catches a value whose updated flag is not set, such as a present 5
        // against a remembered 0.
        if (input.updated || KisChanged (inputs[channel], value))
        {
            Kremember (pass, inputs[channel], value);
            queue.push_back (value);
        }
    }

    // front and pop_front need a queue that is not empty. If 4 and 7 arrive together on channels 0
    // and 1 of an idle block, this pass emits 4 and the next one 7.
    if (! queue.empty())
    {
        KemitNumber (pass, queueOutput, queue.front(), outputPath);
        queue.pop_front();
    }

    KsetValueUpdated (false);
}
