#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric constant (object type 800300, "NCONST_C"): one constant per channel on its
    outputs. The first pass after initialisation or after a constant is set emits every
    constant; later passes emit only the outputs that lost their value. The constants are
    parameter 0 of each channel, reported under it when emitted. */
class KCTLNCONST_CComponent : public KCTLNumericBlockComponent
{
public:
    KCTLNCONST_CComponent();

    /** Releases the run-time state. */
    ~KCTLNCONST_CComponent() override;

    /** Constants from the current-value list, paths built, value updated set. */
    void KinitializeProcessControl() override;

    /** Constants dropped; the paths stay until the next initialisation. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 0 of a channel below the output count sets its constant (read as a double),
        then value updated; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    juce::StringArray outputPaths;
    juce::Array<double> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNCONST_CComponent)
};
