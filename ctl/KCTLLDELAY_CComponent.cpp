/*
 * Delays logic edges by turning input updates into time-stamped events, held in separate on and
 * off lists per channel. A pass compares the inputs, schedules events, then applies those that are
 * due and emits at most once per channel. While events are pending, KisProcessRequired keeps
 * asking for passes, since only a pass can apply them. KinitializeProcessControl must run first,
 * because without it there are no channels to process. Channels and times are shared under the
 * process lock.
 */
#include "ctl/KCTLLDELAY_CComponent.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLLogicTiming.h"
#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 delayConfigurationType = 0;

    bool delayLogicOf (const juce::var* value)
    {
        // A buffer without a value slot counts as false.
        return value != nullptr && KCTLValue::KtoLogic (*value);
    }
}

KCTLLDELAY_CComponent::KCTLLDELAY_CComponent() = default;

KCTLLDELAY_CComponent::~KCTLLDELAY_CComponent()
{
    // The qualified name states that this class's release runs, as virtual dispatch in a
    // destructor goes no further down.
    KCTLLDELAY_CComponent::KreleaseProcessControl();
}

void KCTLLDELAY_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Takes the lock again, which works because a JUCE critical section is re-entrant. Emptying
    // the vector first makes resize build new entries, so no pending event survives.
    KreleaseProcessControl();

    // A negative count would become a huge size in the cast, so it is raised to 0 first.
    const auto count = (size_t) juce::jmax (0, KgetNumInputIO());
    channels.resize (count);

    for (size_t i = 0; i < count; ++i)
    {
        auto& channel = channels[i];
        const auto number = (juce::uint8) i;
        // Built once, since passes hand out the addresses of these strings; resizing the vector
        // while reports are in use would leave them dangling.
        channel.inputPath = KmakeTargetPath (KCTLValue::kReportModuleType, number, 0, kInStateParameter);
        channel.outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, number, 0, kOutStateParameter);
        channel.lastInput = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, number, 0, kInStateParameter, false));
        channel.lastOutput = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, number, 0, kOutStateParameter, false));
    }

    onTime = (int) KgetStoredValue (delayConfigurationType, KCTLValue::kModuleChannel, 0, kOnTimeParameter, 0);
    offTime = (int) KgetStoredValue (delayConfigurationType, KCTLValue::kModuleChannel, 0, kOffTimeParameter, 0);

    // Makes the first pass schedule an event for each present input, even where its buffer is not
    // marked updated.
    KsetValueUpdated (true);
}

void KCTLLDELAY_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    channels.clear();
    onTime = 0;
    offTime = 0;
}

bool KCTLLDELAY_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        // The inner scope gives the lock back before the base rule is asked.
        const juce::ScopedLock sl (KgetProcessLock());
        for (const auto& channel : channels)
            if (! channel.pendingOn.empty() || ! channel.pendingOff.empty())
                return true;
    }

    return KCTLCompilableComponent::KisProcessRequired (updatedFlags);
}

void KCTLLDELAY_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    // One time stamp serves all channels, so inputs handled in the same pass are delayed from the
    // same moment.
    const auto now = KCTLClock::KgetCurrentTimeMillis();
    const juce::ScopedLock sl (KgetProcessLock());
    // Read once before the loop, so that every channel sees the same state; it is cleared after
    // the last one.
    const bool valueUpdated = KisValueUpdated();

    for (size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = channels[i];
        const auto input = KgetInputBuffer ((int) i);

        if (KisFlagSet (presentFlags, input))
        {
            const bool value = delayLogicOf (KgetValue (values, input));
            if (value != channel.lastInput)
            {
                channel.lastInput = value;
                Kreport (targets, texts, &channel.inputPath, KCTLValue::KlogicText (value));
            }

            // Example with on time 500 and off time 100: true at 1000 is due at 1500, false at
            // 1200 is due at 1300. The off event comes first and the on event last, so the output
            // ends true.
            if (KisFlagSet (updatedFlags, input) || valueUpdated)
            {
                if (value)
                    channel.pendingOn.push_back (KCTLLogicTiming::Kafter (now, onTime));
                else
                    channel.pendingOff.push_back (KCTLLogicTiming::Kafter (now, offTime));
            }
        }

        // An off event must be strictly later than everything applied before it in this
        // pass, so an on and an off event due at the same millisecond leave the output true.
        juce::int64 latest = 0;
        bool emitted = false;
        // The inner lambda copies state, because that parameter is gone once apply returns; latest
        // and emitted outlive both calls and are shared by reference.
        const auto apply = [&] (bool state)
        {
            return [&, state] (juce::int64 due)
            {
                // Being strict, this also skips a second event with the same due time.
                if (due > latest)
                {
                    latest = due;
                    channel.lastOutput = state;
                    emitted = true;
                }
            };
        };

        // The on list must go first: with both due at 1500, the off event then fails the strict
        // test.
        KCTLLogicTiming::KconsumeDue (channel.pendingOn, now, apply (true));
        KCTLLogicTiming::KconsumeDue (channel.pendingOff, now, apply (false));

        // Depends on an event having been applied, not on a changed state, so a repeated value is
        // emitted and reported again.
        if (emitted)
        {
            KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer ((int) i), channel.lastOutput);
            Kreport (targets, texts, &channel.outputPath, KCTLValue::KlogicText (channel.lastOutput));
        }
    }

    KsetValueUpdated (false);
}

void KCTLLDELAY_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    if (! KCTLLogicTiming::KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    const bool perChannel = channel != KCTLValue::kModuleChannel;

    switch (parameter)
    {
        case kInStateParameter:
        case kOutStateParameter:
        {
            // Per-channel values: the module channel names no channel.
            if (! perChannel)
                return;

            // Before initialisation or after a release the vector is empty although the channel
            // number was accepted.
            if (channel < channels.size())
            {
                auto& target = channels[channel];
                (parameter == kInStateParameter ? target.lastInput : target.lastOutput) = KCTLValue::KparseLogic (value);
            }
            break;
        }

        // Pending events keep their due times; the new time counts for events scheduled from the
        // next pass on.
        case kOnTimeParameter:  onTime = KCTLValue::KparseInteger (value); break;
        case kOffTimeParameter: offTime = KCTLValue::KparseInteger (value); break;
        default:                return;
    }

    KsetValueUpdated (true);
}

juce::int32 KCTLLDELAY_CComponent::KgetOnTime() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return onTime;
}

juce::int32 KCTLLDELAY_CComponent::KgetOffTime() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return offTime;
}

bool KCTLLDELAY_CComponent::KgetLastInput (int channel) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The range test comes first and keeps the index from being evaluated for a bad channel.
    return juce::isPositiveAndBelow (channel, (int) channels.size()) && channels[(size_t) channel].lastInput;
}

bool KCTLLDELAY_CComponent::KgetLastOutput (int channel) const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return juce::isPositiveAndBelow (channel, (int) channels.size()) && channels[(size_t) channel].lastOutput;
}
