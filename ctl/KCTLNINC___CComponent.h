#pragma once

#include "ctl/KCTLNumericBlockComponent.h"

/** Numeric increment / decrement (object type 800309, "NINC___C"): a counter on its "Output"
    stepped by its three logic inputs "Reset", "Inc" and "Dec" when one of them falls from
    true to false (the release of a momentary button): Reset sets the initial value, Inc adds
    the step up to the upper limit, Dec subtracts it down to the lower limit. The three are
    taken in that order, each emitting on its own; a first pass on an output without a value
    emits the initial value. The counter is not limited again when the limits change.

    Parameters: 0 to 2 the input states and 3 the result (reported), 4 the step, 5 the lower
    limit, 6 the upper limit, 7 the initial value (set). */
class KCTLNINC___CComponent : public KCTLNumericBlockComponent
{
public:
    /** Counter 0, step 1, limits 0 and 1, initial value 0, states false. */
    KCTLNINC___CComponent();

    /** Releases the run-time state. */
    ~KCTLNINC___CComponent() override;

    /** States, counter, step, limits and initial value from the current-value list, paths
        built, value updated set. */
    void KinitializeProcessControl() override;

    /** Paths emptied, values back to those of construction. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameters 4 to 7 (channel 255 or below the input count), read as doubles, then value
        updated set; anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    /** One logic input with its remembered state and the path the state is reported under. */
    struct KEdge
    {
        bool state = false;
        juce::String path;
    };

    void kresetValues();

    /** Reports a changed state; true when the input fell. */
    bool ktakeFall (const KPass& pass, int input, KEdge& edge) const;

    void kemitCounter (const KPass& pass) const;

    KEdge reset, increment, decrement;
    juce::String resultPath;
    double counter = 0.0;
    double step = 1.0;
    double lowerLimit = 0.0;
    double upperLimit = 1.0;
    double initialValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNINC___CComponent)
};
