/*
 * Evaluates logic gates over the values of a pass: one shared class folds its inputs into one
 * output by a rule, and a separate class inverts each channel by itself. Initialisation rebuilds
 * the report paths and the remembered input values; a pass then reads the inputs, reports those
 * that changed and emits the results. The remembered inputs decide only which input changes are
 * reported and never hold back a result. The helpers at the top let a pass run even when the lists
 * are shorter than the current number of inputs.
 */
#include "ctl/KCTLLogicGateBlocks.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 gateInputParameter = 0;
    constexpr juce::uint8 gateOutputParameter = 1;

    /** The path of entry i, or null when the block holds fewer paths (a pass before any
        initialisation, or after the points changed). */
    const juce::String* gatePathAt (const juce::OwnedArray<juce::String>& paths, int index)
    {
        // OwnedArray returns null for an index out of range, so no separate check is needed here.
        return paths[index];
    }

    /** The remembered value of entry i; the list grows with false entries when the block has
        more points than it had at initialisation. */
    juce::uint8& gateRememberedAt (std::vector<juce::uint8>& remembered, int index)
    {
        // Growing may move the list, so a reference returned earlier must not be used after a
        // later call on the same list.
        if ((size_t) index >= remembered.size())
            remembered.resize ((size_t) index + 1, 0);

        return remembered[(size_t) index];
    }

    juce::uint8 gateTruth (const juce::var& value)
    {
        return KCTLValue::KtoLogic (value) ? 1 : 0;
    }
}

//==============================================================================
KCTLLogicGateComponent::KCTLLogicGateComponent (KRule gateRule) : rule (gateRule) {}

KCTLLogicGateComponent::~KCTLLogicGateComponent()
{
    kreleaseGate();
}

void KCTLLogicGateComponent::kreleaseGate()
{
    const juce::ScopedLock lock (KgetProcessLock());
    // This deletes the strings themselves, so path pointers passed to Kreport earlier must no
    // longer be in use. The output path is a plain member and stays.
    inputPaths.clear();
    lastInputs.clear();
    lastInputs.shrink_to_fit();
}

void KCTLLogicGateComponent::KreleaseProcessControl()
{
    kreleaseGate();
}

void KCTLLogicGateComponent::KinitializeProcessControl()
{
    // Release locks and unlocks by itself, so a pass can run before the block below takes the lock
    // again; it then finds empty lists, which the two helpers allow for.
    KreleaseProcessControl();

    {
        const juce::ScopedLock lock (KgetProcessLock());
        const int inputs = KgetNumInputIO();
        lastInputs.assign ((size_t) juce::jmax (0, inputs), 0);

        for (int i = 0; i < inputs; ++i)
        {
            const auto channel = (juce::uint8) i;
            lastInputs[(size_t) i] = gateTruth (KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, gateInputParameter, false));
            // Each path is a heap object of its own, so its address stays the same while the array
            // grows. Position i must belong to input i, as the pass looks paths up by input
            // number.
            inputPaths.add (new juce::String (KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, gateInputParameter)));
        }

        outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, gateOutputParameter);
        lastOutput = gateTruth (KgetStoredValue (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, gateOutputParameter, false));
    }

    KCTLCompilableComponent::KinitializeProcessControl();
}

void KCTLLogicGateComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                    juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock lock (KgetProcessLock());

    // The start value must not sway the rule: true for all, false for any and odd.
    bool result = rule == KRule::all;
    bool allPresent = true;
    bool anyUpdated = false;

    // Every input is read and compared, also once the result is settled, so that each
    // change is reported.
    for (int i = 0; i < KgetNumInputIO(); ++i)
    {
        const auto buffer = KgetInputBuffer (i);
        const auto* input = KgetValue (values, buffer);
        if (! KisFlagSet (presentFlags, buffer) || input == nullptr)
        {
            // One missing input holds back the output of the whole gate, but the loop goes on so
            // that changes on the others are still reported.
            allPresent = false;
            continue;
        }

        // One written input is enough: with one input present and true from before and the other
        // just written false, an all gate emits false.
        anyUpdated = anyUpdated || KisFlagSet (updatedFlags, buffer);

        const bool value = KCTLValue::KtoLogic (*input);
        switch (rule)
        {
            case KRule::all: result = result && value; break;
            case KRule::any: result = result || value; break;
            // Each true input flips the result: three true inputs take it through true, false,
            // true.
            case KRule::odd: result = result != value; break;
        }

        auto& remembered = gateRememberedAt (lastInputs, i);
        if ((remembered != 0) != value)
        {
            remembered = value ? 1 : 0;
            Kreport (targets, texts, gatePathAt (inputPaths, i), KCTLValue::KlogicText (value));
        }
    }

    // The result goes out whenever an input was written, even when it is unchanged.
    if (allPresent && anyUpdated)
    {
        // A gate without inputs does not get here, because nothing marks it as updated.
        KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (0), result);
        lastOutput = result ? 1 : 0;
        Kreport (targets, texts, &outputPath, KCTLValue::KlogicText (result));
    }

    KsetValueUpdated (false);
}

//==============================================================================
KCTLAND____CComponent::KCTLAND____CComponent() : KCTLLogicGateComponent (KRule::all) {}
KCTLOR_____CComponent::KCTLOR_____CComponent() : KCTLLogicGateComponent (KRule::any) {}
KCTLXOR____CComponent::KCTLXOR____CComponent() : KCTLLogicGateComponent (KRule::odd) {}

//==============================================================================
KCTLNOT____CComponent::KCTLNOT____CComponent() = default;

KCTLNOT____CComponent::~KCTLNOT____CComponent()
{
    kreleaseChannels();
}

void KCTLNOT____CComponent::kreleaseChannels()
{
    const juce::ScopedLock lock (KgetProcessLock());
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();
    lastInputs.shrink_to_fit();
    lastOutputs.clear();
    lastOutputs.shrink_to_fit();
}

void KCTLNOT____CComponent::KreleaseProcessControl()
{
    kreleaseChannels();
}

void KCTLNOT____CComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    {
        const juce::ScopedLock lock (KgetProcessLock());
        const int channels = KgetNumInputIO();
        // A negative channel count gives empty lists, and the loop below then does nothing.
        lastInputs.assign ((size_t) juce::jmax (0, channels), 0);
        lastOutputs.assign ((size_t) juce::jmax (0, channels), 0);

        for (int i = 0; i < channels; ++i)
        {
            const auto channel = (juce::uint8) i;
            lastInputs[(size_t) i] = gateTruth (KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, gateInputParameter, false));
            inputPaths.add (new juce::String (KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, gateInputParameter)));
            lastOutputs[(size_t) i] = gateTruth (KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, gateOutputParameter, false));
            outputPaths.add (new juce::String (KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, gateOutputParameter)));
        }
    }

    KCTLCompilableComponent::KinitializeProcessControl();
}

void KCTLNOT____CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock lock (KgetProcessLock());

    for (int i = 0; i < KgetNumInputIO(); ++i)
    {
        // A channel whose input was not written in this cycle is left alone, output included.
        const auto buffer = KgetInputBuffer (i);
        const auto* input = KgetValue (values, buffer);
        // Channels are independent here: a missing input on one does not hold back the others,
        // unlike in the shared gate above.
        if (! KisFlagSet (presentFlags, buffer) || ! KisFlagSet (updatedFlags, buffer) || input == nullptr)
            continue;

        const bool value = KCTLValue::KtoLogic (*input);
        auto& rememberedInput = gateRememberedAt (lastInputs, i);
        // With true remembered and true written again, the input is not reported, but false is
        // still emitted and reported as the output.
        if ((rememberedInput != 0) != value)
        {
            rememberedInput = value ? 1 : 0;
            Kreport (targets, texts, gatePathAt (inputPaths, i), KCTLValue::KlogicText (value));
        }

        const bool inverted = ! value;
        KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (i), inverted);
        gateRememberedAt (lastOutputs, i) = inverted ? 1 : 0;
        Kreport (targets, texts, gatePathAt (outputPaths, i), KCTLValue::KlogicText (inverted));
    }

    KsetValueUpdated (false);
}
