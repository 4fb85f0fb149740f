#pragma once

#include "ctl/KCTLChannelBlockComponent.h"

#include <vector>

/** The byte-stream blocks that make, cut, join and compare streams: constants, the fixed and
    variable extractors, the combiner and the if-chain. A stream is held as a binary variant,
    reported in lower-case hexadecimal and set from hexadecimal text; every emitted stream is
    a copy. Each block keeps its run-time state from initialisation to release under its
    process lock; none logs. */

/** BCONST_C (800400): one constant stream per channel, emitted where its output has no value
    yet and again after every initialisation or parameter change. */
class KCTLBCONST_CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBCONST_CComponent();
    ~KCTLBCONST_CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 0 of a channel: its constant from hexadecimal text. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    juce::StringArray outputPaths;
    std::vector<juce::MemoryBlock> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBCONST_CComponent)
};

/** What both extractors share: one stream input whose change (a written buffer or other
    bytes) is reported, and one field per channel, all emitted on a pass in which the input
    changed or a setting did. */
class KCTLByteStreamSplitComponent : public KCTLChannelBlockComponent
{
public:
    ~KCTLByteStreamSplitComponent() override;

    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

protected:
    KCTLByteStreamSplitComponent();

    /** Release, input path, one empty field and one output path per channel. */
    void KstartSplit();

    /** Fills every channel's field from the input. */
    virtual void KsplitInput (const juce::MemoryBlock& input) = 0;

    int KgetChannelCount() const noexcept { return (int) fields.size(); }

    std::vector<juce::MemoryBlock> fields;

private:
    juce::String inputPath;
    juce::StringArray outputPaths;
    juce::MemoryBlock lastInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLByteStreamSplitComponent)
};

/** BEXTRA_C (800401): each channel cuts the bytes from its From to its To position (zero
    based, both inclusive) out of the input; a range past the end is cut at the end, and a
    range outside the input, or a negative From, gives an empty stream. */
class KCTLBEXTRA_CComponent : public KCTLByteStreamSplitComponent
{
public:
    KCTLBEXTRA_CComponent();
    ~KCTLBEXTRA_CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;

    /** Parameters 2 (From) and 3 (To) of a channel, read as decimal integers. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

protected:
    void KsplitInput (const juce::MemoryBlock& input) override;

private:
    std::vector<int> fromPositions;
    std::vector<int> toPositions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBEXTRA_CComponent)
};

/** BEXVAR_C (800408): splits the input into consecutive fields, one per channel in order,
    each running up to the channel's terminating byte (which is skipped) or of the channel's
    fixed width; fields past the end are empty. A width below 1 gives an empty field and
    leaves the read position where it is. */
class KCTLBEXVAR_CComponent : public KCTLByteStreamSplitComponent
{
public:
    KCTLBEXVAR_CComponent();
    ~KCTLBEXVAR_CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;

    /** Parameters of a channel: 2 variable length (the integer 1), 3 width, 4 terminating
        byte (low 8 bits). */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

protected:
    void KsplitInput (const juce::MemoryBlock& input) override;

private:
    std::vector<bool> variableFlags;
    std::vector<int> widths;
    std::vector<juce::uint8> terminators;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBEXVAR_CComponent)
};

/** BCOMB__C (800402): joins its inputs in order into one stream, emitted when every input
    has a value and one of them changed (written, or other bytes); an input of another kind
    adds nothing. Keeps the frame's parameter set. */
class KCTLBCOMB__CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBCOMB__CComponent();
    ~KCTLBCOMB__CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    const juce::MemoryBlock& KgetCombined() const noexcept { return combined; }

private:
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<juce::MemoryBlock> lastInputs;
    juce::MemoryBlock combined;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBCOMB__CComponent)
};

/** BIF____C (800403): compares its input with one constant per channel; the first equal
    constant in channel order sets its logic output and its number (from 1; 0 for none) goes
    to "Condition #". The input is reported on every pass that sees a stream. */
class KCTLBIF____CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBIF____CComponent();
    ~KCTLBIF____CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameters 0 and 1 (and 2 of a channel) only ask for an evaluation; 3 of a channel
        sets its constant from hexadecimal text. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

private:
    juce::String inputPath;
    juce::String conditionPath;
    juce::StringArray statePaths;
    std::vector<juce::MemoryBlock> constants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBIF____CComponent)
};
