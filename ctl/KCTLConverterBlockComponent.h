#pragma once

#include "ctl/KCTLChannelBlockComponent.h"

/** What the conversion blocks share: one input and one output per channel (parameters 0 and
    1 of the channel), channels that do not influence each other, and one pass shape. A
    channel whose input is present and written (or every present channel after an
    initialisation or a parameter set) reports its input when it changed and then emits and
    reports its output, changed or not; other channels keep their outputs.

    A parameter set names channel 255 (the block) or one of its channels; parameter 0 sets a
    channel's remembered input, parameter 1 is taken and changes nothing, the others are the
    block's settings. Process lock as the frame says. */
class KCTLConverterBlockComponent : public KCTLChannelBlockComponent
{
public:
    ~KCTLConverterBlockComponent() override;

    /** Release, the paths of every channel, the block's own start (KstartChannels), then
        value updated. */
    void KinitializeProcessControl() override;

    /** Frees the paths and the block's remembered inputs (KreleaseChannels). */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    /** The channels the last initialisation made; 0 before one and after a release. */
    int KgetChannelCount() const noexcept { return channelCount; }

protected:
    KCTLConverterBlockComponent();

    /** The remembered inputs of count channels and the settings from the current values. */
    virtual void KstartChannels (int count) = 0;

    /** Frees the remembered inputs and the block's own byte blocks. */
    virtual void KreleaseChannels() = 0;

    /** Before the first channel of every pass. */
    virtual void KbeginPass() {}

    /** One processed channel: its input change test and report, then its output; false ends
        the pass without the later channels. */
    virtual bool KprocessChannel (const KPass& pass, int channel) = 0;

    /** Parameter 0 of a channel: its remembered input from text. */
    virtual void KsetRememberedInput (int channel, const juce::String& text) = 0;

    /** A setting (parameter 2 and up) from text; false for a parameter the block lacks. */
    virtual bool KsetConfiguration (juce::uint8 parameter, const juce::String& text) = 0;

    const juce::String* KgetInputPath (int channel) const { return KpathAt (inputPaths, channel); }
    const juce::String* KgetOutputPath (int channel) const { return KpathAt (outputPaths, channel); }

private:
    juce::StringArray inputPaths;
    juce::StringArray outputPaths;
    int channelCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLConverterBlockComponent)
};
