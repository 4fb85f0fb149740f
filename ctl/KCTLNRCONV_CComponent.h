#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric range convertor (object type 800301, "NRCONV_C"): maps each channel's input
    linearly from the input range onto the output range, holding the ends: at or below the
    input low value the output low value, at or above the input high value the output high
    value (so an empty or reversed input range divides by nothing), NaN stays NaN. A channel
    is emitted in a pass in which its input is written or value updated is set.

    Parameters: 0 the input and 1 the output of a channel (reported), 2 to 5 the input low,
    input high, output low and output high values (set). */
class KCTLNRCONV_CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNRCONV_CComponent();

    /** Releases the run-time state. */
    ~KCTLNRCONV_CComponent() override;

    /** Remembered inputs and the ranges from the current-value list, paths built, value
        updated set. */
    void KinitializeProcessControl() override;

    /** Paths and remembered inputs dropped, the ranges 0. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 or below the channel count; the value read as a double. Parameter 0 (of a
        channel) sets its remembered input, 1 (of a channel) nothing of its own, 2 to 5 the
        ranges; each of these then sets value updated. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    /** The mapping of one value with the present ranges. */
    double kconvert (double value) const;

    KRememberedList inputs;
    juce::StringArray outputPaths;
    double inputLow = 0.0;
    double inputHigh = 0.0;
    double outputLow = 0.0;
    double outputHigh = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNRCONV_CComponent)
};
