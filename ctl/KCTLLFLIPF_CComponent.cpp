/*
 * Keeps one bit that rising edges on three logic inputs set, clear or invert. Initialisation loads
 * the bit and the last seen inputs from the stored values, a pass compares the inputs with those
 * and acts on the changes, and a parameter write can replace the bit between passes. They share
 * the process lock, so a pass works on one consistent state. Initialisation has to come first, as
 * it builds the paths that the reports point to.
 */
#include "ctl/KCTLLFLIPF_CComponent.h"

#include "ctl/KCTLLogicTiming.h"
#include "ctl/KCTLValues.h"

KCTLLFLIPF_CComponent::KCTLLFLIPF_CComponent() = default;

KCTLLFLIPF_CComponent::~KCTLLFLIPF_CComponent()
{
    KCTLLFLIPF_CComponent::KreleaseProcessControl();
}

void KCTLLFLIPF_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Release takes the same lock again, which works because a JUCE CriticalSection is re-entrant.
    KreleaseProcessControl();

    // The inputs' parameters carry the input's number.
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto parameter = (juce::uint8) i;
        inputs[i].path = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, parameter);
        // An input stored as true that is still true after a restart makes no edge, so it does not
        // act on the state a second time.
        inputs[i].last = KCTLValue::KtoLogic (KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, parameter, false));
    }

    statePath = KmakeTargetPath (kStateModuleType, KCTLValue::kModuleChannel, 0, kStateParameter);
    state = KCTLValue::KtoLogic (KgetStoredValue (kStateModuleType, KCTLValue::kModuleChannel, 0, kStateParameter, false));

    KsetValueUpdated (true);
}

void KCTLLFLIPF_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    for (auto& input : inputs)
        input.last = false;

    state = false;
}

void KCTLLFLIPF_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto buffer = KgetInputBuffer ((int) i);
        if (! KisFlagSet (presentFlags, buffer) || ! KisFlagSet (updatedFlags, buffer))
            continue;

        const auto* slot = KgetValue (values, buffer);
        const bool value = slot != nullptr && KCTLValue::KtoLogic (*slot);
        auto& input = inputs[i];
        if (value == input.last)
            continue;

        if (value)
        {
            // With the state false, Set and Trigger rising in one pass report true and then false,
            // since each edge works on the result of the one before.
            switch ((int) i)
            {
                case kSetInput:   state = true; break;
                case kResetInput: state = false; break;
                default:          state = ! state; break;
            }

            Kreport (targets, texts, &statePath, KCTLValue::KlogicText (state));
            KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (0), state);
        }

        // Falling edges are remembered too, without touching the state; otherwise the next rise
        // would look unchanged and be lost.
        input.last = value;
        Kreport (targets, texts, &input.path, KCTLValue::KlogicText (value));
    }

    KsetValueUpdated (false);
}

void KCTLLFLIPF_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != kStateParameter || ! KCTLLogicTiming::KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    state = KCTLValue::KparseInteger (value) == 1;
    KsetValueUpdated (true);
}

bool KCTLLFLIPF_CComponent::KgetState() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return state;
}
