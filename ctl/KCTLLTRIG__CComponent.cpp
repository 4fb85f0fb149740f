/*
 * Turns rising edges on several inputs into a single train of separated pulses. A pass first
 * compares the present inputs with their remembered values and queues a start and an end time per
 * rise, then takes the due times out of both lists and emits the state they leave if it is new.
 * The lists are filled in step but drained separately, so a pulse that is already high has an
 * entry only in falls. Pulse times are planned when the edge is seen; a late pass only delays when
 * they show.
 */
#include "ctl/KCTLLTRIG__CComponent.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLLogicTiming.h"
#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 triggerConfigurationType = 0;

    bool triggerLogicOf (const juce::var* value)
    {
        return value != nullptr && KCTLValue::KtoLogic (*value);
    }
}

KCTLLTRIG__CComponent::KCTLLTRIG__CComponent() = default;

KCTLLTRIG__CComponent::~KCTLLTRIG__CComponent()
{
    KCTLLTRIG__CComponent::KreleaseProcessControl();
}

void KCTLLTRIG__CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    inputs.resize ((size_t) juce::jmax (0, KgetNumInputIO()));
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto number = (juce::uint8) i;
        inputs[i].path = KmakeTargetPath (KCTLValue::kReportModuleType, number, 0, kInStateParameter);
        inputs[i].last = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, number, 0, kInStateParameter, false));
    }

    outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter);
    lastOutput = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter, false));
    pulseWidth = (int) KgetStoredValue (triggerConfigurationType, KCTLValue::kModuleChannel, 0, kPulseWidthParameter, 0);

    KsetValueUpdated (true);
}

void KCTLLTRIG__CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.clear();
    rises.clear();
    falls.clear();
    lastFallTime = 0;
}

bool KCTLLTRIG__CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        const juce::ScopedLock sl (KgetProcessLock());
        // A running pulse has already lost its start, so its entry in falls keeps the passes
        // coming until the output is lowered.
        if (! rises.empty() || ! falls.empty())
            return true;
    }

    return KCTLCompilableComponent::KisProcessRequired (updatedFlags);
}

// Call with the lock held. Taking Kafter as plain addition, width 100 and a last queued end of
// 1100 give a pulse from 1200 to 1300; an empty queue with the last fall at 1100 and now at 1150
// gives the same.
void KCTLLTRIG__CComponent::kqueuePulse (juce::int64 now)
{
    // A pulse starts one width after the end of the last queued pulse, or now when the output
    // has been low for at least one width.
    juce::int64 start = now;
    if (! falls.empty())
        start = KCTLLogicTiming::Kafter (falls.back(), pulseWidth);
    else if (now < KCTLLogicTiming::Kafter (lastFallTime, pulseWidth))
        start = KCTLLogicTiming::Kafter (lastFallTime, pulseWidth);

    rises.push_back (start);
    falls.push_back (KCTLLogicTiming::Kafter (start, pulseWidth));
}

void KCTLLTRIG__CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const auto now = KCTLClock::KgetCurrentTimeMillis();
    const juce::ScopedLock sl (KgetProcessLock());

    // An edge is a change against the remembered value; updated flags play no part.
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto buffer = KgetInputBuffer ((int) i);
        if (! KisFlagSet (presentFlags, buffer))
            continue;

        const bool value = triggerLogicOf (KgetValue (values, buffer));
        if (value == inputs[i].last)
            continue;

        inputs[i].last = value;
        Kreport (targets, texts, &inputs[i].path, KCTLValue::KlogicText (value));

        // Inputs that rise in the same pass each queue a pulse, so two rises give two pulses one
        // after the other.
        if (value)
            kqueuePulse (now);
    }

    bool found = false;
    bool state = false;
    juce::int64 latest = 0;

    // Starts are taken first, because the ends below are weighed against the latest of them.
    KCTLLogicTiming::KconsumeDue (rises, now, [&] (juce::int64 due)
    {
        latest = due;
        state = true;
        found = true;
    });

    KCTLLogicTiming::KconsumeDue (falls, now, [&] (juce::int64 due)
    {
        // An end counts only when it is later than the last due start. If a late pass finds starts
        // 1000 and 1200 and end 1100, the output is left high; if end 1300 is due as well, it is
        // left low.
        if (due > latest)
        {
            latest = due;
            state = false;
            found = true;
        }
    });

    if (found)
    {
        // The planned end is kept, not the time of this pass, and also when nothing is emitted, so
        // late passes do not widen the gap before the next pulse.
        if (! state)
            lastFallTime = latest;

        if (state != lastOutput)
        {
            lastOutput = state;
            KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (0), state);
            Kreport (targets, texts, &outputPath, KCTLValue::KlogicText (state));
        }
    }

    KsetValueUpdated (false);
}

void KCTLLTRIG__CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != kPulseWidthParameter || ! KCTLLogicTiming::KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    // Queued pulses keep their times; the new width applies to later pulses and to the gap before
    // them.
    pulseWidth = KCTLValue::KparseInteger (value);
    KsetValueUpdated (true);
}

juce::int32 KCTLLTRIG__CComponent::KgetPulseWidth() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return pulseWidth;
}

int KCTLLTRIG__CComponent::KgetQueuedPulseCount() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    // A pulse that is already high is not counted, as its start has been consumed.
    return (int) rises.size();
}
