/*
 * Runs the pass that the conversion blocks have in common and leaves the conversion itself to
 * virtual hooks. Initialisation builds the paths and starts the channels, a pass hands each due
 * channel to KprocessChannel, and release drops it all. The value-updated flag links the parts:
 * initialisation and accepted parameters set it, and the next pass reads it once and clears it at
 * the end.
 */
#include "ctl/KCTLConverterBlockComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 converterInputParameter = 0;
    constexpr juce::uint8 converterOutputParameter = 1;
}

KCTLConverterBlockComponent::KCTLConverterBlockComponent() = default;
KCTLConverterBlockComponent::~KCTLConverterBlockComponent() = default;

void KCTLConverterBlockComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    channelCount = KgetNumInputIO();
    // Input and output paths are both sized by the input count, since a channel is one input
    // paired with one output.
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, converterInputParameter, channelCount);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, converterOutputParameter, channelCount);
    KstartChannels (channelCount);

    KsetValueUpdated (true);
}

void KCTLConverterBlockComponent::KreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    channelCount = 0;
    KreleaseChannels();
}

void KCTLConverterBlockComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                         KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                         juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    const bool forced = KisValueUpdated();

    KbeginPass();

    for (int c = 0; c < channelCount; ++c)
    {
        // Forcing replaces the updated test but not the present test. With channel 0 present and
        // updated, 1 only present and 2 absent, a normal pass handles 0 and a forced pass handles
        // 0 and 1.
        if (! KisInputPresent (pass, c) || ! (forced || KisInputUpdated (pass, c)))
            continue;

        // Leaving the loop early still reaches the line that clears the value-updated flag.
        if (! KprocessChannel (pass, c))
            break;
    }

    KsetValueUpdated (false);
}

void KCTLConverterBlockComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (! KisChannelAccepted (channel, channelCount))
        return;

    if (parameter == converterInputParameter || parameter == converterOutputParameter)
    {
        // The first test also lets the block-wide channel 255 through, but inputs and outputs
        // belong to one channel, so it is turned away here.
        if (! KisRealChannel (channel, channelCount))
            return;

        if (parameter == converterInputParameter)
            KsetRememberedInput (channel, value);
    }
    else if (! KsetConfiguration (parameter, value))
    {
        return;
    }

    // Parameter 1 gets here too: it stores nothing, yet the next pass is forced. An unknown
    // setting has returned earlier and forces nothing.
    KsetValueUpdated (true);
}
