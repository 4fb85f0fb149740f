#pragma once

#include "ctl/KCTLCompilableComponent.h"
#include "ctl/KCTLValues.h"

#include <optional>
#include <vector>

/** What the numeric blocks (constants, range conversion, comparison, arithmetic, delay, hold,
    selectors, queue) share at run time: reading their inputs out of a pass's tables, the
    change test of a remembered input with its report, emitting an output with its report,
    and starting remembered values and target paths from the current-value list.

    It adds no state and no operation of its own to a block: each numeric block class derives
    from it in place of KCTLCompilableComponent and overrides the run-time operations itself.
    The helpers are called by a block under its process lock. */
class KCTLNumericBlockComponent : public KCTLCompilableComponent
{
public:
    ~KCTLNumericBlockComponent() override;

protected:
    KCTLNumericBlockComponent();

    /** The module type of the configuration parameters (the run-time values are
        KCTLValue::kReportModuleType). */
    static constexpr juce::uint8 kConfigModuleType = KCTLValue::kConfigModuleType;

    using KPass = KCTLPassTables;

    /** One input as a pass finds it: its buffer's flags and its value (void without one). */
    struct KInput
    {
        bool present = false;
        bool updated = false;
        juce::var value;

        double KgetNumber() const;
        bool KgetLogic() const;
    };

    /** A value the block remembers from pass to pass, with the target path it is reported
        under. The path is handed out by address: a list of these is built whole at
        initialisation and left alone until release. */
    struct KRemembered
    {
        double value = 0.0;
        juce::String path;
    };

    using KRememberedList = std::vector<KRemembered>;

    /** What the inputs of a block that needs all of them showed in a pass. */
    struct KInputsSeen
    {
        bool allPresent = true;
        bool anyUpdated = false;

        /** A result is due: every input has a value and one of them was written. */
        bool KisResultDue() const noexcept { return allPresent && anyUpdated; }
    };

    // --- reading and writing the tables ---

    /** Input point i (its buffer number; none beyond the 64th point). */
    KInput KreadInput (const KPass& pass, int input) const;

    /** Whether the buffer of output point i holds a value. */
    bool KisOutputPresent (const KPass& pass, int output) const;

    /** Emits a value on output point i (value, present and updated flags) and reports the
        path with the text. */
    void Kemit (const KPass& pass, int output, const juce::var& value, const juce::String& path, const juce::String& text) const;

    /** Kemit of a double in its report text. */
    void KemitNumber (const KPass& pass, int output, double value, const juce::String& path) const;

    /** Appends one report; the path stays the block's. */
    static void KreportText (const KPass& pass, const juce::String& path, const juce::String& text);

    /** The change test of an input: a value counts as changed unless it compares equal to
        the remembered one, so a NaN always does. */
    static bool KisChanged (const KRemembered& remembered, double value) noexcept;

    /** Remembers a value and reports it under the remembered value's path. */
    static void Kremember (const KPass& pass, KRemembered& remembered, double value);

    /** Kremember when the value counts as changed; returns whether it did. */
    static bool KtakeIfChanged (const KPass& pass, KRemembered& remembered, double value);

    /** The selection of a selector input (KCTLValue::KtoSelection), 0 when it has no value.
        A selection other than that of the remembered selector value remembers the value and
        reports the selection under the remembered value's path, in decimal. */
    struct KSelection
    {
        juce::uint32 channel = 0;
        bool changed = false;
    };

    KSelection KtakeSelection (const KPass& pass, int input, KRemembered& selector) const;

    /** A numeric input of a block that needs every input: without a value it clears
        allPresent and gives nothing; marked updated it sets anyUpdated; its value passes the
        change test against the remembered one and is returned. */
    std::optional<double> KtakeRequiredInput (const KPass& pass, int input, KRemembered& remembered, KInputsSeen& seen) const;

    /** KtakeRequiredInput for the inputs from firstInput on, one per entry of the list in
        order, each value that has one folded into the accumulator with step. */
    double KfoldRequiredInputs (const KPass& pass, int firstInput, KRememberedList& inputs, double start,
                                double (*step) (double, double), KInputsSeen& seen) const;

    // --- starting from the current-value list ---

    /** The stored value of a parameter as a double, truth value or integer; the kind's zero
        when nothing is stored. */
    double KgetStoredNumber (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;
    bool KgetStoredLogic (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;
    int KgetStoredInteger (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const;

    /** The target path of a per-module parameter (channel 255). */
    juce::String KmakeModulePath (juce::uint8 moduleType, juce::uint8 parameter);

    /** The target paths of a per-channel parameter for channels 0 to count - 1. */
    juce::StringArray KmakeChannelPaths (juce::uint8 moduleType, juce::uint8 parameter, int count);

    /** A per-module parameter's stored value (as a double) with its path. */
    KRemembered KmakeRemembered (juce::uint8 moduleType, juce::uint8 parameter);

    /** A per-channel parameter's stored values (as doubles) with their paths, channels 0 to
        count - 1. */
    KRememberedList KmakeRememberedChannels (juce::uint8 moduleType, juce::uint8 parameter, int count);

    // --- parameter sets ---

    /** Whether a parameter set addressed to a channel reaches the block: 255 (the block
        itself) or a channel below the count. */
    static bool KisChannelAccepted (juce::uint8 channel, int count) noexcept;

    /** Whether it addresses one of the count channels (not 255). */
    static bool KisRealChannel (juce::uint8 channel, int count) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNumericBlockComponent)
};
