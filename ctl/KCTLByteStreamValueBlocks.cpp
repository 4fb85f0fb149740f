/*
 * Produces, cuts, joins and compares byte streams. Initialisation loads the stored settings into
 * per-channel lists, a parameter change replaces one entry, and both raise the value-updated flag,
 * which makes the constant, splitting and comparing blocks emit again on their next pass. The two
 * splitting blocks share a base class that reads the input and emits the fields, while their own
 * KsplitInput fills those fields. Their initialisation has to call KstartSplit before it loads the
 * lists, because that call empties them. Passes run under the process lock and clear the flag at
 * their end.
 */
#include "ctl/KCTLByteStreamValueBlocks.h"

#include "ctl/KCTLValues.h"

namespace
{
    // The roles differ by block: parameter 3 is the To position in one splitter, the width in the
    // other and the constant to compare with in the condition block.
    constexpr juce::uint8 byteValueParameter0 = 0;
    constexpr juce::uint8 byteValueParameter1 = 1;
    constexpr juce::uint8 byteValueParameter2 = 2;
    constexpr juce::uint8 byteValueParameter3 = 3;
    constexpr juce::uint8 byteValueParameter4 = 4;

    /** The bytes from a position for a length, both already inside the input. */
    juce::MemoryBlock byteValueSlice (const juce::MemoryBlock& input, juce::int64 from, juce::int64 length)
    {
        // Callers rely on this for cuts that start behind the input's end, where the length comes
        // out negative. Cast to size_t it would become a huge size.
        if (length <= 0)
            return {};

        return juce::MemoryBlock (static_cast<const char*> (input.getData()) + from, (size_t) length);
    }
}

//==============================================================================
KCTLBCONST_CComponent::KCTLBCONST_CComponent() = default;

KCTLBCONST_CComponent::~KCTLBCONST_CComponent()
{
    KCTLBCONST_CComponent::KreleaseProcessControl();
}

void KCTLBCONST_CComponent::KinitializeProcessControl()
{
    // The constants are appended below, so without this release a second initialisation would put
    // the new ones behind the old and the channels would go on using the old.
    KreleaseProcessControl();

    const int count = KgetNumOutputIO();
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, byteValueParameter0, count);
    for (int c = 0; c < count; ++c)
        constants.push_back (KgetStoredBytes (KCTLValue::kReportModuleType, (juce::uint8) c, byteValueParameter0));

    KsetValueUpdated (true);
}

void KCTLBCONST_CComponent::KreleaseProcessControl()
{
    outputPaths.clear();
    constants.clear();
}

void KCTLBCONST_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    // Read once before the loop, so the flag applies to all outputs of the pass.
    const bool forced = KisValueUpdated();

    // Apart from forced passes, a constant is emitted only where its output is missing from the
    // tables, which refills such an output without rewriting the others.
    for (int c = 0; c < (int) constants.size(); ++c)
        if (forced || ! KisOutputPresent (pass, c))
            KemitBytes (pass, c, constants[(size_t) c], KpathAt (outputPaths, c));

    KsetValueUpdated (false);
}

// Only one constant changes, but the flag belongs to the whole module, so the next pass emits all
// of them again.
void KCTLBCONST_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != byteValueParameter0 || ! KisRealChannel (channel, (int) constants.size()))
        return;

    // The channel check above bounds this index, because it is made against the size of the same
    // list.
    constants[channel] = KCTLValue::KparseBytes (value);
    KsetValueUpdated (true);
}

//==============================================================================
KCTLByteStreamSplitComponent::KCTLByteStreamSplitComponent() = default;

KCTLByteStreamSplitComponent::~KCTLByteStreamSplitComponent()
{
    // Derived destructors have run their own release by now, which already called this one.
    // Clearing empty members again has no effect.
    KCTLByteStreamSplitComponent::KreleaseProcessControl();
}

void KCTLByteStreamSplitComponent::KstartSplit()
{
    // A virtual call: during a derived block's initialisation it reaches that block's release, so
    // its parameter lists are emptied along with the members here.
    KreleaseProcessControl();

    const int count = KgetNumOutputIO();
    fields.resize ((size_t) count);
    inputPath = KmakeModulePath (KCTLValue::kReportModuleType, byteValueParameter0);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, byteValueParameter1, count);
}

void KCTLByteStreamSplitComponent::KreleaseProcessControl()
{
    inputPath.clear();
    outputPaths.clear();
    lastInput.reset();
    fields.clear();
}

// Common pass of both splitters. The fields are cut again only when the input was written, its
// bytes differ or a setting changed; an absent input leaves the outputs as they are.
void KCTLByteStreamSplitComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                          KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                          juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    juce::MemoryBlock input;
    if (KreadPresentBytes (pass, 0, input))
    {
        // A written input counts as changed even with the same bytes.
        const bool changed = KisInputUpdated (pass, 0) || ! KUtility::KsameBytes (lastInput, input);
        if (changed)
        {
            KUtility::KcopyBytes (lastInput, input);
            KreportText (pass, &inputPath, KCTLValue::KbytesText (input));
        }

        if (changed || KisValueUpdated())
        {
            // The fields persist between passes, so an implementation has to set each of them,
            // empty ones included, or an old field would be emitted again.
            KsplitInput (input);
            for (int c = 0; c < KgetChannelCount(); ++c)
                KemitBytes (pass, c, fields[(size_t) c], KpathAt (outputPaths, c));
        }
    }

    KsetValueUpdated (false);
}

//==============================================================================
KCTLBEXTRA_CComponent::KCTLBEXTRA_CComponent() = default;

KCTLBEXTRA_CComponent::~KCTLBEXTRA_CComponent()
{
    KCTLBEXTRA_CComponent::KreleaseProcessControl();
}

// Positions are appended in channel order, so that index c in both lists belongs to field c.
void KCTLBEXTRA_CComponent::KinitializeProcessControl()
{
    KstartSplit();

    for (int c = 0; c < KgetChannelCount(); ++c)
    {
        fromPositions.push_back (KgetStoredInteger (kConfigModuleType, (juce::uint8) c, byteValueParameter2));
        toPositions.push_back (KgetStoredInteger (kConfigModuleType, (juce::uint8) c, byteValueParameter3));
    }

    KsetValueUpdated (true);
}

void KCTLBEXTRA_CComponent::KreleaseProcessControl()
{
    // The base part must be released explicitly, as this override replaces it.
    KCTLByteStreamSplitComponent::KreleaseProcessControl();
    fromPositions.clear();
    toPositions.clear();
}

// Positions count from 0 and To is included. With 10 input bytes, From 2 and To 4 give 3 bytes,
// From 2 and To 20 give the 8 bytes up to the end, and From 12 with To 20 gives a length of -2,
// hence an empty field. Fields are independent and may overlap.
void KCTLBEXTRA_CComponent::KsplitInput (const juce::MemoryBlock& input)
{
    const auto n = (juce::int64) input.getSize();

    for (size_t c = 0; c < fields.size(); ++c)
    {
        // Held in 64 bits, so that the length calculation below cannot overflow for extreme
        // settings.
        const juce::int64 from = fromPositions[c];
        const juce::int64 to = toPositions[c];

        // A negative From comes only from a parameter text; it would read before the input.
        if (from < 0 || to < from)
            fields[c].reset();
        else
            fields[c] = byteValueSlice (input, from, to < n ? to - from + 1 : n - from);
    }
}

// A parameter other than the two positions returns before the flag is raised, so it causes no new
// cut.
void KCTLBEXTRA_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (! KisRealChannel (channel, KgetChannelCount()))
        return;

    if (parameter == byteValueParameter2)
        fromPositions[channel] = KCTLValue::KparseInteger (value);
    else if (parameter == byteValueParameter3)
        toPositions[channel] = KCTLValue::KparseInteger (value);
    else
        return;

    KsetValueUpdated (true);
}

//==============================================================================
KCTLBEXVAR_CComponent::KCTLBEXVAR_CComponent() = default;

KCTLBEXVAR_CComponent::~KCTLBEXVAR_CComponent()
{
    KCTLBEXVAR_CComponent::KreleaseProcessControl();
}

void KCTLBEXVAR_CComponent::KinitializeProcessControl()
{
    KstartSplit();

    for (int c = 0; c < KgetChannelCount(); ++c)
    {
        variableFlags.push_back (KgetStoredLogic (kConfigModuleType, (juce::uint8) c, byteValueParameter2));
        widths.push_back (KgetStoredInteger (kConfigModuleType, (juce::uint8) c, byteValueParameter3));
        // Only the low eight bits count, as the terminator is compared with single bytes: 269
        // becomes 13, and -1 becomes 255.
        terminators.push_back ((juce::uint8) (KgetStoredInteger (kConfigModuleType, (juce::uint8) c, byteValueParameter4) & 0xff));
    }

    KsetValueUpdated (true);
}

void KCTLBEXVAR_CComponent::KreleaseProcessControl()
{
    KCTLByteStreamSplitComponent::KreleaseProcessControl();
    variableFlags.clear();
    widths.clear();
    terminators.clear();
}

// Cuts the fields one after another, each starting where the previous one stopped. For the six
// characters AB,CDE a variable field ending at the comma takes AB and moves the position to 3, a
// field of width 2 takes CD and moves it to 5, and a field of width 4 gets only the remaining E.
void KCTLBEXVAR_CComponent::KsplitInput (const juce::MemoryBlock& input)
{
    const auto* bytes = static_cast<const juce::uint8*> (input.getData());
    const auto n = (juce::int64) input.getSize();
    // Stays between 0 and the input size throughout; the length calculations below depend on that.
    juce::int64 position = 0;

    for (size_t c = 0; c < fields.size(); ++c)
    {
        juce::int64 length = 0;
        juce::int64 skip = 0;

        if (variableFlags[c])
        {
            auto end = position;
            // The bound is tested first, so no byte is read behind the end, nor any at all from an
            // empty input.
            while (end < n && bytes[end] != terminators[c])
                ++end;

            // The terminator is not part of the field. If it stands right at the position, the
            // field is empty but the terminator is still consumed.
            length = end - position;
            // With no terminator found the field has taken the whole rest, and there is nothing to
            // step over.
            skip = end < n ? 1 : 0;
        }
        else if (widths[c] >= 1)
        {
            // Once the input is used up this gives 0, so the remaining fields become empty.
            length = juce::jmin ((juce::int64) widths[c], n - position);
        }
        // A width below 1 comes only from a parameter text: an empty field, the position kept.

        fields[c] = byteValueSlice (input, position, length);
        // The skip moves past the terminator, so the next field does not begin with it.
        position = juce::jmin (n, position + juce::jmax ((juce::int64) 0, length) + skip);
    }
}

void KCTLBEXVAR_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (! KisRealChannel (channel, KgetChannelCount()))
        return;

    // Only the value 1 selects the variable mode; any other number selects the fixed width.
    if (parameter == byteValueParameter2)
        variableFlags[channel] = KCTLValue::KparseInteger (value) == 1;
    else if (parameter == byteValueParameter3)
        widths[channel] = KCTLValue::KparseInteger (value);
    else if (parameter == byteValueParameter4)
        terminators[channel] = (juce::uint8) (KCTLValue::KparseInteger (value) & 0xff);
    else
        return;

    KsetValueUpdated (true);
}

//==============================================================================
KCTLBCOMB__CComponent::KCTLBCOMB__CComponent() = default;

KCTLBCOMB__CComponent::~KCTLBCOMB__CComponent()
{
    KCTLBCOMB__CComponent::KreleaseProcessControl();
}

void KCTLBCOMB__CComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    const int count = KgetNumInputIO();
    lastInputs.resize ((size_t) count);
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, byteValueParameter0, count);
    outputPath = KmakeModulePath (KCTLValue::kReportModuleType, byteValueParameter1);

    KsetValueUpdated (true);
}

void KCTLBCOMB__CComponent::KreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    lastInputs.clear();
    combined.reset();
}

// Joins the inputs in order of their points, without separators. With two inputs, ab arriving
// alone is stored and reported but not emitted; when cd arrives on the second, both are present
// and abcd goes out.
void KCTLBCOMB__CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    // Rebuilt on each pass from all present inputs, because a change in one of them requires the
    // unchanged bytes of the others too.
    juce::MemoryBlock working;
    bool allPresent = true;
    bool anyChanged = false;

    for (int c = 0; c < (int) lastInputs.size(); ++c)
    {
        if (! KisInputPresent (pass, c))
        {
            // The loop goes on instead of returning, so the other inputs are still stored and
            // reported while the output is held back.
            allPresent = false;
            continue;
        }

        juce::MemoryBlock bytes;
        // A present value that does not convert adds no bytes, but does not hold back the output
        // either.
        if (! KCTLValue::KtoBytes (KreadInput (pass, c), bytes))
            continue;

        auto& last = lastInputs[(size_t) c];
        if (KisInputUpdated (pass, c) || ! KUtility::KsameBytes (last, bytes))
        {
            KUtility::KcopyBytes (last, bytes);
            KreportText (pass, KpathAt (inputPaths, c), KCTLValue::KbytesText (bytes));
            anyChanged = true;
        }

        // Outside the change test on purpose of the join: unchanged inputs belong to the result as
        // well.
        working.append (bytes.getData(), bytes.getSize());
    }

    // The value-updated flag is not consulted. After an initialisation the stored inputs are
    // empty, so present non-empty streams count as changed and bring the output back.
    if (allPresent && anyChanged)
    {
        combined = std::move (working);
        KemitBytes (pass, 0, combined, &outputPath);
    }

    KsetValueUpdated (false);
}

//==============================================================================
KCTLBIF____CComponent::KCTLBIF____CComponent() = default;

KCTLBIF____CComponent::~KCTLBIF____CComponent()
{
    KCTLBIF____CComponent::KreleaseProcessControl();
}

void KCTLBIF____CComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    // Output 0 is "Condition #"; the channels' logic outputs follow it.
    const int count = juce::jmax (0, KgetNumOutputIO() - 1);
    inputPath = KmakeModulePath (KCTLValue::kReportModuleType, byteValueParameter0);
    conditionPath = KmakeModulePath (KCTLValue::kReportModuleType, byteValueParameter1);
    statePaths = KmakeChannelPaths (KCTLValue::kReportModuleType, byteValueParameter2, count);
    // One constant per logic output, in the same order, so an index serves both lists.
    for (int c = 0; c < count; ++c)
        constants.push_back (KgetStoredBytes (kConfigModuleType, (juce::uint8) c, byteValueParameter3));

    KsetValueUpdated (true);
}

void KCTLBIF____CComponent::KreleaseProcessControl()
{
    inputPath.clear();
    conditionPath.clear();
    statePaths.clear();
    constants.clear();
}

// Compares the input with the constants in channel order, and the first equal one wins. With the
// constants A, B, B and the input B, the logic outputs become false, true, false and the condition
// number is 2.
void KCTLBIF____CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    juce::MemoryBlock input;
    if (KreadPresentBytes (pass, 0, input))
    {
        // No last input is kept for comparison, so the text is handed on in each pass with a
        // present input, even if nothing is evaluated.
        KreportText (pass, &inputPath, KCTLValue::KbytesText (input));

        if (KisInputUpdated (pass, 0) || KisValueUpdated())
        {
            int matched = 0;
            for (int c = 0; c < (int) constants.size(); ++c)
            {
                // Once a match is found the remaining channels become false, so at most one logic
                // output is true.
                const bool state = matched == 0 && KUtility::KsameBytes (input, constants[(size_t) c]);
                if (state)
                    matched = c + 1;

                // False is emitted too, which resets the output that matched an earlier input. The
                // offset of 1 leaves output 0 to the condition number.
                Kemit (pass, c + 1, state, KpathAt (statePaths, c), KCTLValue::KlogicText (state));
            }

            // Comes after the loop because the number is known only then; it is 0 when no constant
            // equals the input.
            Kemit (pass, 0, (double) matched, &conditionPath, KCTLValue::KnumberText (matched));
        }
    }

    KsetValueUpdated (false);
}

// Parameters 0 to 2 store nothing here; an accepted channel only raises the flag, so that the next
// pass evaluates the present input again. Parameter 3 also replaces the channel's constant.
void KCTLBIF____CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    const int count = (int) constants.size();

    if (parameter == byteValueParameter0 || parameter == byteValueParameter1)
    {
        if (! KisChannelAccepted (channel, count))
            return;
    }
    else if (parameter == byteValueParameter2)
    {
        if (! KisRealChannel (channel, count))
            return;
    }
    else if (parameter == byteValueParameter3)
    {
        if (! KisRealChannel (channel, count))
            return;

        constants[channel] = KCTLValue::KparseBytes (value);
    }
    else
    {
        // Leaves the flag untouched, so an unknown parameter triggers no evaluation.
        return;
    }

    KsetValueUpdated (true);
}
