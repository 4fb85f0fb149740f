/*
 * Produces a repeating pulse from the clock, one processing pass long. A pass moves the block from
 * idle to armed, from armed to high, and from high back to low and, if still started, to armed
 * again. Parameter writes emit nothing themselves; the next pass acts on them. KisProcessRequired
 * asks for passes during all these steps, because the progress depends on time and not on a new
 * value.
 */
#include "ctl/KCTLLTIMER_CComponent.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLLogicTiming.h"
#include "ctl/KCTLValues.h"

namespace
{
    // The start flag and trigger time are stored under this type, while the output state is stored
    // under the report type.
    constexpr juce::uint8 timerConfigurationType = 0;
}

KCTLLTIMER_CComponent::KCTLLTIMER_CComponent() = default;

KCTLLTIMER_CComponent::~KCTLLTIMER_CComponent()
{
    KCTLLTIMER_CComponent::KreleaseProcessControl();
}

void KCTLLTIMER_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter);
    outputState = (int) KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutStateParameter, 0) == 1;
    started = (int) KgetStoredValue (timerConfigurationType, KCTLValue::kModuleChannel, 0, kStartParameter, 0) == 1;
    triggerTime = (int) KgetStoredValue (timerConfigurationType, KCTLValue::kModuleChannel, 0, kTriggerTimeParameter, 0);
    dueTime = 0;
    pulseHigh = false;

    KsetValueUpdated (true);
}

void KCTLLTIMER_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    outputPath.clear();
    outputState = false;
    started = false;
    pulseHigh = false;
    triggerTime = 0;
    dueTime = 0;
}

bool KCTLLTIMER_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        const juce::ScopedLock sl (KgetProcessLock());
        // A high pulse or an armed time counts even after a stop, so that one more pass comes to
        // lower the output or disarm.
        if (started || pulseHigh || dueTime != 0)
            return true;
    }

    return KCTLCompilableComponent::KisProcessRequired (updatedFlags);
}

void KCTLLTIMER_CComponent::kemit (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                   KCTLTargetList& targets, juce::StringArray& texts, bool state)
{
    outputState = state;
    KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (0), state);
    Kreport (targets, texts, &outputPath, KCTLValue::KlogicText (state));
}

void KCTLLTIMER_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const auto now = KCTLClock::KgetCurrentTimeMillis();
    const juce::ScopedLock sl (KgetProcessLock());

    // This comes before the start check so that a stopped timer still lowers its output. The due
    // time is 0 afterwards, so this pass can arm but not fire, and the output stays low until a
    // later pass.
    if (pulseHigh)
    {
        pulseHigh = false;
        dueTime = 0;
        kemit (values, presentFlags, updatedFlags, targets, texts, false);
    }

    if (started)
    {
        if (dueTime != 0)
        {
            // The comparison is strict: with a due time of 1100, a pass at 1100 still waits and
            // one at 1101 fires.
            if (dueTime < now)
            {
                pulseHigh = true;
                dueTime = 0;
                kemit (values, presentFlags, updatedFlags, targets, texts, true);
            }
        }
        else if (triggerTime > 0)
        {
            // The wait counts from this pass, not from the last due time, so late passes stretch
            // the period and are not caught up.
            dueTime = KCTLLogicTiming::Kafter (now, triggerTime);
        }
    }
    else
    {
        // With the due time dropped here, a start after this pass waits the full trigger time.
        dueTime = 0;
    }

    KsetValueUpdated (false);
}

void KCTLLTIMER_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel)
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    switch (parameter)
    {
        case kOutStateParameter:    outputState = KCTLValue::KparseLogic (value); break;
        case kStartParameter:       started = KCTLValue::KparseLogic (value); break;
        // An armed due time is left as it is, so a new trigger time counts from the next arming.
        case kTriggerTimeParameter: triggerTime = KCTLValue::KparseInteger (value); break;
        default:                    return;
    }

    KsetValueUpdated (true);
}

bool KCTLLTIMER_CComponent::KisStarted() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return started;
}

juce::int32 KCTLLTIMER_CComponent::KgetTriggerTime() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return triggerTime;
}

juce::int64 KCTLLTIMER_CComponent::KgetDueTime() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return dueTime;
}
