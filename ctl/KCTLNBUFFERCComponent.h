#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric value holder (object type 800311, "NBUFFERC"): holds each channel's value and
    passes it on while its logic "Enable Output" input allows: in rising-edge mode in a pass
    in which the enable input is written with true (again or not), in level mode in every pass
    while it is true. An enable input without a value counts as false.

    Parameters: 0 the enable state, 1 the input and 2 the output of a channel (reported), 3
    the trigger mode, 0 rising edge or 1 level (set). */
class KCTLNBUFFERCComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNBUFFERCComponent();

    /** Releases the run-time state. */
    ~KCTLNBUFFERCComponent() override;

    /** Enable state, remembered inputs and trigger mode from the current-value list, paths
        built, value updated set. */
    void KinitializeProcessControl() override;

    /** Paths and remembered inputs dropped, the enable state false; the trigger mode stays. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 3 (channel 255 or below the input count): level mode exactly for "1", then
        value updated; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    bool enableState = false;
    juce::String enablePath;
    KRememberedList inputs;
    juce::StringArray outputPaths;
    bool levelTriggered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNBUFFERCComponent)
};
