/*
 * Passes a logic input on only after it has held its level for the filter delay. Each channel has
 * a single waiting value with a due time, and a different level replaces the value and restarts
 * the wait. Passes do the scheduling and the emitting, and KisProcessRequired requests them while
 * a wait is running. Initialisation creates the channels and must come before the first pass; the
 * process lock guards them and the delay.
 */
#include "ctl/KCTLLFLICK_CComponent.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLLogicTiming.h"
#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 flickerConfigurationType = 0;

    bool flickerLogicOf (const juce::var* value)
    {
        // A missing value slot reads as false.
        return value != nullptr && KCTLValue::KtoLogic (*value);
    }
}

KCTLLFLICK_CComponent::KCTLLFLICK_CComponent() = default;

KCTLLFLICK_CComponent::~KCTLLFLICK_CComponent()
{
    KCTLLFLICK_CComponent::KreleaseProcessControl();
}

void KCTLLFLICK_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Clearing before the resize makes every entry new, so nothing from an earlier run is carried
    // over.
    KreleaseProcessControl();

    channels.resize ((size_t) juce::jmax (0, KgetNumInputIO()));
    for (size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = channels[i];
        const auto number = (juce::uint8) i;
        channel.inputPath = KmakeTargetPath (KCTLValue::kReportModuleType, number, 0, kInStateParameter);
        channel.outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, number, 0, kOutStateParameter);
        channel.lastInput = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, number, 0, kInStateParameter, false));
        // The restored output is the level the first pass compares with; an input that differs
        // from it starts a wait.
        channel.output = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, number, 0, kOutStateParameter, false));
    }

    filterDelay = (int) KgetStoredValue (flickerConfigurationType, KCTLValue::kModuleChannel, 0, kFilterDelayParameter, 0);

    KsetValueUpdated (true);
}

void KCTLLFLICK_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    channels.clear();
    filterDelay = 0;
}

bool KCTLLFLICK_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        const juce::ScopedLock sl (KgetProcessLock());
        // A due time above 0 marks a running wait, which has to end even if no input changes any
        // more.
        for (const auto& channel : channels)
            if (channel.dueTime > 0)
                return true;
    }

    return KCTLCompilableComponent::KisProcessRequired (updatedFlags);
}

void KCTLLFLICK_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const auto now = KCTLClock::KgetCurrentTimeMillis();
    const juce::ScopedLock sl (KgetProcessLock());

    for (size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = channels[i];
        const auto input = KgetInputBuffer ((int) i);

        if (KisFlagSet (presentFlags, input))
        {
            const bool value = flickerLogicOf (KgetValue (values, input));
            if (value != channel.lastInput)
            {
                channel.lastInput = value;
                Kreport (targets, texts, &channel.inputPath, KCTLValue::KlogicText (value));
            }

            const bool waiting = channel.dueTime > 0;
            // Compares levels and ignores the updated flag, so a repeated value does not extend a
            // wait. Example with output false and delay 100: true at 1000 is due at 1100; false at
            // 1050 replaces it, due at 1150. At 1150 false is emitted again, though the output
            // never became true.
            if (waiting ? value != channel.pendingValue : value != channel.output)
            {
                channel.pendingValue = value;
                channel.dueTime = KCTLLogicTiming::Kafter (now, filterDelay);
            }
        }

        // Tested after the scheduling, so a due time not later than now is applied in the same
        // pass.
        if (channel.dueTime > 0 && channel.dueTime <= now)
        {
            channel.output = channel.pendingValue;
            // Ends the wait; the next pass compares the input with the output again.
            channel.dueTime = 0;
            KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer ((int) i), channel.output);
            Kreport (targets, texts, &channel.outputPath, KCTLValue::KlogicText (channel.output));
        }
    }

    // The pass itself never reads this flag, it only clears it.
    KsetValueUpdated (false);
}

void KCTLLFLICK_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != kFilterDelayParameter || ! KCTLLogicTiming::KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    // A running wait keeps its due time; the new delay counts when the next wait starts or
    // restarts.
    filterDelay = KCTLValue::KparseInteger (value);
    KsetValueUpdated (true);
}

juce::int32 KCTLLFLICK_CComponent::KgetFilterDelay() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return filterDelay;
}

bool KCTLLFLICK_CComponent::KgetOutput (int channel) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Channels outside the vector, and so all of them after a release, read as false.
    return juce::isPositiveAndBelow (channel, (int) channels.size()) && channels[(size_t) channel].output;
}
