/*
 * Compares one number with a chain of conditions and tells which of them holds first.
 * Initialisation loads an operator and a constant per entry, and parameter changes replace them
 * singly. A pass walks the chain in order, emits a logic state for each condition and then the
 * number of the match. Value updated lets a changed condition take effect without a new write to
 * the input.
 */
#include "ctl/KCTLNIF____CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 ifInputParameter = 0;
    constexpr juce::uint8 ifConditionParameter = 1;
    constexpr juce::uint8 ifStateParameter = 2;
    constexpr juce::uint8 ifOperatorParameter = 3;
    constexpr juce::uint8 ifConstantParameter = 4;

    constexpr int ifInput = 0;
    constexpr int ifConditionOutput = 0;

    // Both numbers arrive as whole thousandths, so equality is exact at that resolution: 1.0004
    // and 1.0002 both become 1000 and are equal. An unknown operator gives false, and the chain
    // moves on to the next condition.
    bool ifHolds (int comparison, juce::int32 value, juce::int32 constant)
    {
        switch (comparison)
        {
            case 0:  return value == constant;
            case 1:  return value != constant;
            case 2:  return value > constant;
            case 3:  return value >= constant;
            case 4:  return value < constant;
            case 5:  return value <= constant;
            default: return false;
        }
    }
}

KCTLNIF____CComponent::KCTLNIF____CComponent() = default;

KCTLNIF____CComponent::~KCTLNIF____CComponent()
{
    KCTLNIF____CComponent::KreleaseProcessControl();
}

void KCTLNIF____CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    const auto runTime = KCTLValue::kReportModuleType;
    input.path = KmakeModulePath (runTime, ifInputParameter);
    conditionPath = KmakeModulePath (runTime, ifConditionParameter);

    // One entry per output point, one more than there are conditions: condition c uses
    // entry c and drives output c + 1.
    const int outputs = KgetNumOutputIO();
    statePaths = KmakeChannelPaths (runTime, ifStateParameter, outputs);
    // Operators and constants are added in step, so one index serves both lists.
    for (int channel = 0; channel < outputs; ++channel)
    {
        operators.add (KgetStoredInteger (kConfigModuleType, (juce::uint8) channel, ifOperatorParameter));
        constants.add (KgetStoredNumber (kConfigModuleType, (juce::uint8) channel, ifConstantParameter));
    }

    KsetValueUpdated (true);
}

void KCTLNIF____CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    input = {};
    conditionPath.clear();
    statePaths.clear();
    operators.clear();
    constants.clear();
}

void KCTLNIF____CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const auto read = KreadInput (pass, ifInput);
    if (read.present)
    {
        const double value = read.KgetNumber();
        KtakeIfChanged (pass, input, value);

        if (read.updated || KisValueUpdated())
        {
            const juce::int32 scaled = KCTLValue::KtoScaledInteger (value);
            // The last entry has no condition output of its own, hence the - 1. With empty lists
            // the limit is -1 and the loop does not run.
            const int conditions = juce::jmin (KgetNumOutputIO(), statePaths.size(), operators.size()) - 1;
            int matched = 0;

            for (int c = 0; c < conditions; ++c)
            {
                // Once a condition has matched, the later ones are not tested but are still
                // emitted as false, which clears a state left from an earlier pass. With "greater
                // than 10", "greater than 5" and input 7, output 1 gets false, output 2 true and
                // output 0 the number 2.
                const bool holds = matched == 0 && ifHolds (operators[c], scaled, KCTLValue::KtoScaledInteger (constants[c]));
                if (holds)
                    matched = c + 1;

                Kemit (pass, c + 1, holds, statePaths[c], KCTLValue::KlogicText (holds));
            }

            KemitNumber (pass, ifConditionOutput, (double) matched, conditionPath);
        }
    }

    // Also cleared when the input has no value, so evaluation then waits for a write or another
    // parameter change.
    KsetValueUpdated (false);
}

void KCTLNIF____CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const int points = operators.size();
    if (! KisChannelAccepted (channel, points))
        return;

    // The first test also lets the module channel 255 through, which is no index into the lists,
    // so parameters of a single channel need this stricter one.
    const bool perChannel = parameter == ifStateParameter || parameter == ifOperatorParameter || parameter == ifConstantParameter;
    if (perChannel && ! KisRealChannel (channel, points))
        return;

    switch (parameter)
    {
        // A pass evaluates what it reads from the input, not this value, which serves as the
        // reference for detecting a change.
        case ifInputParameter:     input.value = KCTLValue::KparseNumber (value); break;
        // Nothing is stored, yet leaving by break still sets value updated, unlike the return for
        // unknown parameters.
        case ifConditionParameter: break;
        case ifStateParameter:     break;
        case ifOperatorParameter:  operators.set (channel, KCTLValue::KparseInteger (value)); break;
        case ifConstantParameter:  constants.set (channel, KCTLValue::KparseNumber (value)); break;
        default:                   return;
    }

    KsetValueUpdated (true);
}
