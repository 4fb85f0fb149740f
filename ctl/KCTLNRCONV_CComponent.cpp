/*
 * Maps numbers from one range onto another, channel by channel, and clamps at the ends.
 * Initialisation fills the remembered inputs, the report paths and the four limits from stored
 * values; KparameterUpdated can later replace a limit or a remembered input. Both set value
 * updated, which makes the next pass convert and emit each present channel even if its input was
 * not written. The pass clears the flag at its end, and from then on only written inputs cause
 * output.
 */
#include "ctl/KCTLNRCONV_CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 rconvInputParameter = 0;
    constexpr juce::uint8 rconvOutputParameter = 1;
    constexpr juce::uint8 rconvInputLowParameter = 2;
    constexpr juce::uint8 rconvInputHighParameter = 3;
    constexpr juce::uint8 rconvOutputLowParameter = 4;
    constexpr juce::uint8 rconvOutputHighParameter = 5;
}

KCTLNRCONV_CComponent::KCTLNRCONV_CComponent() = default;

KCTLNRCONV_CComponent::~KCTLNRCONV_CComponent()
{
    KCTLNRCONV_CComponent::KreleaseProcessControl();
}

void KCTLNRCONV_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    const int channels = KgetNumInputIO();
    inputs = KmakeRememberedChannels (KCTLValue::kReportModuleType, rconvInputParameter, channels);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, rconvOutputParameter, channels);

    const auto channel = KCTLValue::kModuleChannel;
    // The limits belong to the module as a whole and are read as configuration, while the inputs
    // above are restored per channel from the reported values.
    inputLow = KgetStoredNumber (kConfigModuleType, channel, rconvInputLowParameter);
    inputHigh = KgetStoredNumber (kConfigModuleType, channel, rconvInputHighParameter);
    outputLow = KgetStoredNumber (kConfigModuleType, channel, rconvOutputLowParameter);
    outputHigh = KgetStoredNumber (kConfigModuleType, channel, rconvOutputHighParameter);

    KsetValueUpdated (true);
}

void KCTLNRCONV_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    inputs.clear();
    outputPaths.clear();
    inputLow = inputHigh = outputLow = outputHigh = 0.0;
}

double KCTLNRCONV_CComponent::kconvert (double value) const
{
    // The ends are tested first, in this order, so that the division only happens inside a
    // range that is not empty.
    if (value <= inputLow)
        return outputLow;

    // Only values above inputLow, or NaN, get here. With a reversed range of low 10 and high 0, a
    // 5 has already stopped at the low test and a 12 stops here.
    if (value >= inputHigh)
        return outputHigh;

    // With input 0 to 10 and output 100 to 200, 2.5 gives 2.5 / 10 * 100 + 100 = 125. An output
    // low above the output high inverts the slope: onto 100 to 0 the same 2.5 gives 75. NaN fails
    // both tests above and passes through the arithmetic as NaN.
    return ((value - inputLow) / (inputHigh - inputLow)) * (outputHigh - outputLow) + outputLow;
}

void KCTLNRCONV_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    const bool forced = KisValueUpdated();

    for (int channel = 0; channel < juce::jmin ((int) inputs.size(), outputPaths.size()); ++channel)
    {
        const auto input = KreadInput (pass, channel);
        if (! input.present)
            continue;

        const double value = input.KgetNumber();
        // Tracking the input is separate from emitting: a number written again unchanged is not
        // reported as an input, but its converted result is still emitted below.
        KtakeIfChanged (pass, inputs[(size_t) channel], value);

        if (input.updated || forced)
            KemitNumber (pass, channel, kconvert (value), outputPaths[channel]);
    }

    KsetValueUpdated (false);
}

void KCTLNRCONV_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const int channels = (int) inputs.size();
    if (! KisChannelAccepted (channel, channels))
        return;

    const double number = KCTLValue::KparseNumber (value);
    // Channel 255 was accepted above for the sake of the limits. Parameters 0 and 1 need a real
    // channel, as 255 must not be used as an index into inputs.
    const bool perChannel = parameter == rconvInputParameter || parameter == rconvOutputParameter;
    if (perChannel && ! KisRealChannel (channel, channels))
        return;

    switch (parameter)
    {
        // The remembered value moves without a report, so a pass that then reads the same number
        // finds it unchanged.
        case rconvInputParameter:      inputs[channel].value = number; break;
        // Nothing is stored for an output; setting value updated below makes the next pass emit
        // the converted input again.
        case rconvOutputParameter:     break;
        case rconvInputLowParameter:   inputLow = number; break;
        case rconvInputHighParameter:  inputHigh = number; break;
        case rconvOutputLowParameter:  outputLow = number; break;
        case rconvOutputHighParameter: outputHigh = number; break;
        default:                       return;
    }

    KsetValueUpdated (true);
}

