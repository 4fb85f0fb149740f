#pragma once

#include "ctl/KCTLCompilableUserDefinedComponent.h"

#include <vector>

/** The script block (object type 800800, "ULUA___C"): any number of logic, numeric and
    byte-stream inputs and outputs (the user's counts of the base) and a Lua script
    ("Script Body", 0, 255, 0, 0) that computes the outputs on the device. The console runs
    no script: the block keeps the script text, the names under which a script sees each
    value ("1_Logic", "2_Numeric", "3_Binary": numbered from 1 in point order across the
    kinds, inputs and outputs apart) and the latest value of every input; its outputs are
    the script's.

    When any input is updated a pass clears the script-error flag ("Script Error",
    9, 255, 0, 1) and hands out the pending debug log ("Debug Log", 9, 255, 0, 2), reporting
    each only when there is something to clear. Only an engine that runs scripts sets them
    (KsetScriptOutcome); the console has none.

    Scripts arrive with each carriage return written as backslash and "r"; the block turns
    every such pair back into one. Run-time state under the block's lock. */
class KCTLULUA___CComponent : public KCTLCompilableUserDefinedComponent
{
public:
    static constexpr juce::uint8 kScriptParameter = 0;
    static constexpr juce::uint8 kScriptErrorParameter = 1;
    static constexpr juce::uint8 kDebugLogParameter = 2;

    KCTLULUA___CComponent();
    ~KCTLULUA___CComponent() override;

    /** A script text with every backslash-"r" pair (case-sensitive) replaced by a carriage
        return; other backslashes stay. */
    static juce::String KunescapeScript (const juce::String& text);

    /** Releases, then takes the six counts of the base (a negative count as 0, none above
        the points a block can hold), makes the value arrays (false, 0.0, empty) and the
        names, builds the two paths, takes the stored script (empty when absent), unescaped;
        no error, no log; sets value updated. */
    void KinitializeProcessControl() override;

    /** Frees the values and names, counts 0, script and log empty, no error. */
    void KreleaseProcessControl() override;

    /** Stores every updated input (logic, numeric; a byte-stream input only when its value
        holds bytes); when any was stored, reports a set error flag as "0" and clears it and
        hands out a pending log. Reads no present flag, writes no output. Clears value
        updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 and parameter 0 only: the script becomes the unescaped text and value
        updated is set. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    juce::String KgetScript() const;
    bool KisScriptError() const;
    juce::String KgetDebugLog() const;

    juce::StringArray KgetInputNames() const;
    juce::StringArray KgetOutputNames() const;

    /** The latest value of the n-th input of a kind (counted from 0 within the kind); false,
        0.0 or empty outside the kind's inputs. */
    bool KgetLogicInput (int index) const;
    double KgetNumericInput (int index) const;
    juce::MemoryBlock KgetBinaryInput (int index) const;

protected:
    /** For an engine that runs the script: the error flag and the pending debug log, which
        the next pass with an updated input reports and clears. */
    void KsetScriptOutcome (bool error, const juce::String& log);

private:
    /** The values of one direction, by kind, with the names of all of them. */
    struct Values
    {
        std::vector<juce::uint8> logic;
        std::vector<double> numeric;
        std::vector<juce::MemoryBlock> binary;
        juce::StringArray names;

        void Kbuild (int logicCount, int numericCount, int binaryCount);
        void Kclear();
    };

    Values inputs;
    Values outputs; // kept for an engine; the console never writes them

    juce::String scriptErrorPath;
    juce::String debugLogPath;
    juce::String script;
    juce::String debugLog;
    bool scriptError = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLULUA___CComponent)
};
