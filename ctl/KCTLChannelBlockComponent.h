#pragma once

#include "ctl/KCTLCompilableComponent.h"
#include "ctl/KCTLValues.h"

#include <vector>

/** What the byte-stream blocks and the value conversion blocks share at run time: reading
    their inputs out of a pass's tables, emitting an output with its report, starting their
    settings and remembered values from the current-value list, and the target paths of their
    per-module and per-channel parameters.

    It adds no state of its own: each block class derives from it in place of
    KCTLCompilableComponent and overrides the run-time operations. The helpers are called by
    a block under its process lock. */
class KCTLChannelBlockComponent : public KCTLCompilableComponent
{
public:
    ~KCTLChannelBlockComponent() override;

protected:
    KCTLChannelBlockComponent();

    /** The module type of the configuration parameters (the reported run-time values are
        KCTLValue::kReportModuleType). */
    static constexpr juce::uint8 kConfigModuleType = KCTLValue::kConfigModuleType;

    using KPass = KCTLPassTables;

    // --- reading and writing the tables ---

    bool KisInputPresent (const KPass& pass, int input) const;
    bool KisInputUpdated (const KPass& pass, int input) const;
    bool KisOutputPresent (const KPass& pass, int output) const;

    /** The value of input point i; void when its buffer holds no value object. */
    juce::var KreadInput (const KPass& pass, int input) const;

    /** True and the bytes when input point i is present and holds a byte stream. */
    bool KreadPresentBytes (const KPass& pass, int input, juce::MemoryBlock& bytes) const;

    /** Emits a value on output point i (value, present and updated flags) and reports the
        path with the text. */
    void Kemit (const KPass& pass, int output, const juce::var& value, const juce::String* path, const juce::String& text) const;

    /** Kemit of a copy of the bytes, reported in hexadecimal. */
    void KemitBytes (const KPass& pass, int output, const juce::MemoryBlock& bytes, const juce::String* path) const;

    /** Appends one report; the path stays the block's. */
    static void KreportText (const KPass& pass, const juce::String* path, const juce::String& text);

    /** Copies bytes that differ from the remembered ones and reports them under the path in
        hexadecimal; returns whether they differed. */
    static bool KtakeChangedBytes (const KPass& pass, juce::MemoryBlock& remembered, const juce::MemoryBlock& bytes,
                                   const juce::String* path);

    /** What a selector input selects in a pass: the channel counted from 1 (0 for none), and
        whether the selection changed. */
    struct KSelection
    {
        juce::uint32 channel = 0;
        bool changed = false;
    };

    /** The selection of a selector input (KCTLValue::KtoSelection), 0 and unchanged when it
        has no value. A selection other than that of the last selection value takes the new
        value and reports the selection under the path, as an unsigned decimal. */
    KSelection KtakeSelection (const KPass& pass, int input, double& lastSelection, const juce::String* path) const;

    // --- starting from the current-value list (the kind's zero when nothing is stored) ---

    juce::MemoryBlock KgetStoredBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;
    int KgetStoredInteger (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;
    bool KgetStoredLogic (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;
    double KgetStoredNumber (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;

    // --- target paths ---

    /** The target path of a per-module parameter (channel 255). */
    juce::String KmakeModulePath (juce::uint8 moduleType, juce::uint8 parameter);

    /** The target paths of a per-channel parameter for channels 0 to count - 1. */
    juce::StringArray KmakeChannelPaths (juce::uint8 moduleType, juce::uint8 parameter, int count);

    /** The address of path i of a list, handed out in reports; null beyond the list. */
    static const juce::String* KpathAt (const juce::StringArray& paths, int index);

    // --- parameter sets ---

    /** Whether a parameter set reaches the block: channel 255 (the block itself) or a
        channel below the count. */
    static bool KisChannelAccepted (juce::uint8 channel, int count) noexcept;

    /** Whether it names one of the count channels (not 255). */
    static bool KisRealChannel (juce::uint8 channel, int count) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLChannelBlockComponent)
};
