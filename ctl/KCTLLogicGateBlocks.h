#pragma once

#include "ctl/KCTLCompilableComponent.h"

#include <vector>

/** The shared body of the gates that reduce 2 to 64 logic inputs (one per channel) to one
    logic output: AND, OR and XOR. A pass runs only when every input holds a value and at least
    one was written in the cycle; it then emits the gate's result on output 0 and reports it,
    also when the result did not change. Each input is reported when its value differs from
    the one last seen, whether or not the output is emitted.

    Parameters: the input of channel i at (9, i, 0, 0), the output at (9, 255, 0, 1). The run
    state (paths, remembered values) lives under the block's lock. */
class KCTLLogicGateComponent : public KCTLCompilableComponent
{
public:
    /** How the inputs combine. */
    enum class KRule
    {
        all,  ///< AND
        any,  ///< OR
        odd   ///< XOR: true for an odd number of true inputs
    };

    explicit KCTLLogicGateComponent (KRule rule);

    /** Runs the release. */
    ~KCTLLogicGateComponent() override;

    /** The release, then one remembered value and one path per input and the output path,
        the remembered values from the current values (false when missing); value updated. */
    void KinitializeProcessControl() override;

    /** Frees the input paths and the remembered inputs; the output path and the remembered
        output stay until the next initialisation replaces them. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    void kreleaseGate();

    const KRule rule;
    juce::OwnedArray<juce::String> inputPaths;
    juce::String outputPath;
    std::vector<juce::uint8> lastInputs;
    juce::uint8 lastOutput = 0;

    JUCE_DECLARE_NON_COPYABLE (KCTLLogicGateComponent)
};

/** Logic AND (800100, "AND____C"). */
class KCTLAND____CComponent : public KCTLLogicGateComponent
{
public:
    KCTLAND____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLAND____CComponent)
};

/** Logic OR (800101, "OR_____C"). */
class KCTLOR_____CComponent : public KCTLLogicGateComponent
{
public:
    KCTLOR_____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLOR_____CComponent)
};

/** Logic exclusive OR (800103, "XOR____C"). */
class KCTLXOR____CComponent : public KCTLLogicGateComponent
{
public:
    KCTLXOR____CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLXOR____CComponent)
};

/** Logic NOT (800102, "NOT____C"): 1 to 64 independent channels, output i the inverse of
    input i. A channel is passed only when its input is present and written in the cycle; its
    output is then emitted and reported, also when it did not change, and its input reported
    when it differs from the one last seen.

    Parameters: the input of channel i at (9, i, 0, 0), its output at (9, i, 0, 1). */
class KCTLNOT____CComponent : public KCTLCompilableComponent
{
public:
    KCTLNOT____CComponent();

    /** Runs the release. */
    ~KCTLNOT____CComponent() override;

    /** The release, then per channel the two paths and the two remembered values from the
        current values (false when missing); value updated. */
    void KinitializeProcessControl() override;

    /** Frees the paths and the remembered values. */
    void KreleaseProcessControl() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    void kreleaseChannels();

    juce::OwnedArray<juce::String> inputPaths;
    juce::OwnedArray<juce::String> outputPaths;
    std::vector<juce::uint8> lastInputs;
    std::vector<juce::uint8> lastOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNOT____CComponent)
};
