/*
 * Passes numeric channels through to their outputs while an enable input is on. The mode decides
 * whether an enabled pass always emits or only when the enable input was written in that cycle.
 * Initialisation builds the paths and remembered values that a pass uses for its reports, and the
 * process lock keeps passes, releases and mode changes apart.
 */
#include "ctl/KCTLNBUFFERCComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 bufferEnableParameter = 0;
    constexpr juce::uint8 bufferInputParameter = 1;
    constexpr juce::uint8 bufferOutputParameter = 2;
    constexpr juce::uint8 bufferModeParameter = 3;

    constexpr int bufferEnableInput = 0;
    constexpr int bufferLevelMode = 1;
}

KCTLNBUFFERCComponent::KCTLNBUFFERCComponent() = default;

KCTLNBUFFERCComponent::~KCTLNBUFFERCComponent()
{
    KCTLNBUFFERCComponent::KreleaseProcessControl();
}

void KCTLNBUFFERCComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // Takes the lock a second time, which its re-entrance allows.
    KreleaseProcessControl();

    const auto runTime = KCTLValue::kReportModuleType;
    // The remembered state starts from the stored one, so the first pass reports the enable only
    // if it differs.
    enableState = KgetStoredLogic (runTime, KCTLValue::kModuleChannel, bufferEnableParameter);
    enablePath = KmakeModulePath (runTime, bufferEnableParameter);

    // Input 0 is the enable input, inputs 1.. the values of channels 0..
    const int channels = KgetNumInputIO() - 1;
    // With 4 inputs there are 3 channels, read from inputs 1 to 3.
    inputs = KmakeRememberedChannels (runTime, bufferInputParameter, channels);
    outputPaths = KmakeChannelPaths (runTime, bufferOutputParameter, channels);
    levelTriggered = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, bufferModeParameter) == bufferLevelMode;

    KsetValueUpdated (true);
}

void KCTLNBUFFERCComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    enableState = false;
    enablePath.clear();
    inputs.clear();
    outputPaths.clear();
}

void KCTLNBUFFERCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const auto enableInput = KreadInput (pass, bufferEnableInput);
    // A missing enable input counts as off.
    const bool enable = enableInput.present && enableInput.KgetLogic();

    if (enable != enableState)
    {
        enableState = enable;
        KreportText (pass, enablePath, KCTLValue::KlogicText (enable));
    }

    // If enable stays on without being written, level mode still emits and the other mode does
    // not; writing on again releases in both.
    const bool release = enable && (enableInput.updated || levelTriggered);

    // Bounded by both lists, so a pass after a release finds no channels.
    for (int channel = 0; channel < juce::jmin ((int) inputs.size(), outputPaths.size()); ++channel)
    {
        const auto input = KreadInput (pass, channel + 1);
        if (! input.present)
            continue;

        const double value = input.KgetNumber();
        // Done before the release test, so input changes are also tracked while the buffer is
        // disabled.
        KtakeIfChanged (pass, inputs[(size_t) channel], value);

        if (release)
            KemitNumber (pass, channel, value, outputPaths[channel]);
    }

    KsetValueUpdated (false);
}

void KCTLNBUFFERCComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const juce::ScopedLock sl (KgetProcessLock());
    if (parameter != bufferModeParameter || ! KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    // Nothing is emitted here; the new mode applies from the next pass.
    levelTriggered = KCTLValue::KparseLogic (value);
    KsetValueUpdated (true);
}
