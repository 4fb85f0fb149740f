/*
 * Moves byte streams through five control blocks without altering their contents. Initialisation
 * first releases the old state, then sizes the per-channel stores from the number of input or
 * output points, builds the report paths and raises the value-updated flag. A pass takes the
 * process lock, bundles its tables into a KPass, stores and reports the inputs, and emits the
 * streams that the block's rule lets through. The delay and the queue also ask for passes while
 * they still hold streams, since no input flag announces those. Parameter changes do not emit
 * anything themselves; they store the setting and raise the flag for the next pass.
 */
#include "ctl/KCTLByteStreamFlowBlocks.h"

#include "ctl/KCTLClock.h"
#include "ctl/KCTLValues.h"

namespace
{
    // The same number has a different role in each block: parameter 1 is the output report of the
    // delay, but the input report of the holder and of both selectors.
    constexpr juce::uint8 flowParameter0 = 0;
    constexpr juce::uint8 flowParameter1 = 1;
    constexpr juce::uint8 flowParameter2 = 2;
    constexpr juce::uint8 flowParameter3 = 3;

    /** The blocks whose group-0 input comes first number their channel inputs from 1. */
    constexpr int flowFirstChannelInput = 1;
}

//==============================================================================
KCTLBDELAY_CComponent::KCTLBDELAY_CComponent() = default;

KCTLBDELAY_CComponent::~KCTLBDELAY_CComponent()
{
    // The qualified name states what the language does anyway: during destruction a virtual call
    // goes no further down than this class.
    KCTLBDELAY_CComponent::KreleaseProcessControl();
}

void KCTLBDELAY_CComponent::KinitializeProcessControl()
{
    // Must come before the resizing, because resize keeps existing elements: without the release,
    // streams pending from an earlier run would survive and still be emitted.
    KreleaseProcessControl();

    const int count = KgetNumInputIO();
    lastInputs.resize ((size_t) count);
    pending.resize ((size_t) count);
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter0, count);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter1, count);
    // Read under the module channel, so a single Delay serves all channels.
    delay = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, flowParameter2);

    // Makes the next pass a forced one, which queues the streams already present even if nobody
    // writes them again.
    KsetValueUpdated (true);
}

// The Delay itself stays as it is; initialisation reads it again from the stored configuration.
void KCTLBDELAY_CComponent::KreleaseProcessControl()
{
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();
    pending.clear();
}

// A pending stream comes due by the clock alone, with no updated input to ask for a pass. The
// inner scope gives the lock back before the base class applies its own rule.
bool KCTLBDELAY_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        const juce::ScopedLock sl (KgetProcessLock());
        for (const auto& entries : pending)
            if (! entries.empty())
                return true;
    }

    return KCTLChannelBlockComponent::KisProcessRequired (updatedFlags);
}

void KCTLBDELAY_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    // Read once, so that all channels of a pass share one time. With a Delay of 500, a stream
    // taken at 1000 is due at 1500: a pass at 1490 keeps it and a pass at 1510 emits it. With a
    // Delay of 0 the due time equals now, so the stream can leave in the pass that queued it.
    const auto now = KCTLClock::KgetCurrentTimeMillis();

    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    // Taken before the loop and used for every channel; the flag is cleared only after the last
    // one.
    const bool forced = KisValueUpdated();

    for (int c = 0; c < (int) pending.size(); ++c)
    {
        auto& entries = pending[(size_t) c];

        juce::MemoryBlock input;
        if (KreadPresentBytes (pass, c, input))
        {
            // Serves the stored copy and the report only. Whether the stream is queued depends on
            // the forced flag or the input's updated flag, so writing identical bytes twice queues
            // two entries.
            KtakeChangedBytes (pass, lastInputs[(size_t) c], input, KpathAt (inputPaths, c));

            // Widened before the sum, so that no setting can overflow the due time.
            if (forced || KisInputUpdated (pass, c))
                entries.push_back ({ now + (juce::int64) delay, input });
        }

        // Runs after the queueing above and takes the first due entry from the front. With entries
        // due at 1000 and 1010, a pass at 1020 emits the first and leaves the second to the next
        // pass.
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        {
            if (entry->due <= now)
            {
                // Emitted before the erase, because the stream lives inside the entry.
                KemitBytes (pass, c, entry->stream, KpathAt (outputPaths, c));
                // Erasing invalidates the deque's iterators, so the loop has to end here; this is
                // also what limits a channel to one stream per pass.
                entries.erase (entry);
                break;
            }
        }
    }

    // The forced state lasts for one pass only: a channel whose input was absent during it is
    // queued later only when that input is written.
    KsetValueUpdated (false);
}

// Entries already queued carry a finished due time, so the new Delay reaches only those queued
// from the next pass on. The flag makes that pass queue the present streams again.
void KCTLBDELAY_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != flowParameter2 || ! KisChannelAccepted (channel, (int) pending.size()))
        return;

    delay = KCTLValue::KparseInteger (value);
    KsetValueUpdated (true);
}

//==============================================================================
KCTLBBUFFERCComponent::KCTLBBUFFERCComponent() = default;

KCTLBBUFFERCComponent::~KCTLBBUFFERCComponent()
{
    KCTLBBUFFERCComponent::KreleaseProcessControl();
}

void KCTLBBUFFERCComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    // Input 0 is the enable, so 4 input points give 3 channels. Without the lower bound, 0 points
    // would give -1, which the cast to size_t turns into an enormous size.
    const int count = juce::jmax (0, KgetNumInputIO() - flowFirstChannelInput);
    lastInputs.resize ((size_t) count);
    held.resize ((size_t) count);
    // Starts from the stored report value, so the first pass reports the enable only if it differs
    // from what was stored.
    enableState = KgetStoredInteger (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, flowParameter0) == 1;
    enablePath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter0);
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter1, count);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter2, count);
    levelTriggered = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, flowParameter3) == 1;

    KsetValueUpdated (true);
}

void KCTLBBUFFERCComponent::KreleaseProcessControl()
{
    enablePath.clear();
    inputPaths.clear();
    outputPaths.clear();
    lastInputs.clear();
    held.clear();
}

// Channel c reads input point c + 1 and writes output c, the shift coming from the enable input at
// point 0.
void KCTLBBUFFERCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const bool enablePresent = KisInputPresent (pass, 0);
    // An absent enable counts as false, so the outputs then keep their values.
    const bool enable = enablePresent && KCTLValue::KtoLogic (KreadInput (pass, 0));
    // The remembered state decides only whether the enable is reported; the decision to pass
    // streams on uses the fresh value.
    if (enable != enableState)
    {
        enableState = enable;
        KreportText (pass, &enablePath, KCTLValue::KlogicText (enable));
    }

    // In rising-edge mode the trigger is the write, not a comparison with the previous level:
    // writing true again while the enable is already true passes the streams once more.
    const bool passing = enable && (levelTriggered || KisInputUpdated (pass, 0));

    for (int c = 0; c < (int) held.size(); ++c)
    {
        juce::MemoryBlock input;
        if (! KreadPresentBytes (pass, c + flowFirstChannelInput, input))
            continue;

        // Done before the passing test, so the input reports stay current while the outputs are
        // held.
        KtakeChangedBytes (pass, lastInputs[(size_t) c], input, KpathAt (inputPaths, c));

        if (passing)
        {
            KUtility::KcopyBytes (held[(size_t) c], input);
            KemitBytes (pass, c, held[(size_t) c], KpathAt (outputPaths, c));
        }
    }

    KsetValueUpdated (false);
}

// Changes the mode for the next pass only; streams are never emitted from here.
void KCTLBBUFFERCComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != flowParameter3 || ! KisChannelAccepted (channel, KgetNumInputIO()))
        return;

    levelTriggered = KCTLValue::KparseLogic (value);
    KsetValueUpdated (true);
}

//==============================================================================
KCTLBQUEUE_CComponent::KCTLBQUEUE_CComponent() = default;

KCTLBQUEUE_CComponent::~KCTLBQUEUE_CComponent()
{
    KCTLBQUEUE_CComponent::KreleaseProcessControl();
}

void KCTLBQUEUE_CComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    const int count = KgetNumInputIO();
    lastInputs.resize ((size_t) count);
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter0, count);
    outputPath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter1);

    KsetValueUpdated (true);
}

// Clearing the last inputs matters for the next start: a present, non-empty stream then differs
// from the empty store and is queued without having been written again.
void KCTLBQUEUE_CComponent::KreleaseProcessControl()
{
    inputPaths.clear();
    outputPath.clear();
    lastInputs.clear();
    queue.clear();
    lastOutput.reset();
}

// One pass may queue several streams but emits only one. If three inputs are written together, the
// first leaves at once and two remain, so this returns true for two more passes without any new
// input.
bool KCTLBQUEUE_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    {
        const juce::ScopedLock sl (KgetProcessLock());
        if (! queue.empty())
            return true;
    }

    return KCTLChannelBlockComponent::KisProcessRequired (updatedFlags);
}

void KCTLBQUEUE_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    for (int c = 0; c < (int) lastInputs.size(); ++c)
    {
        juce::MemoryBlock input;
        if (! KreadPresentBytes (pass, c, input))
            continue;

        auto& last = lastInputs[(size_t) c];
        // Either condition is enough: a write with the same bytes queues a duplicate, and changed
        // bytes are queued even without the updated flag.
        if (KisInputUpdated (pass, c) || ! KUtility::KsameBytes (last, input))
        {
            KUtility::KcopyBytes (last, input);
            KreportText (pass, KpathAt (inputPaths, c), KCTLValue::KbytesText (input));
            queue.push_back (input);
        }
    }

    // Follows the collecting loop, so a stream that meets an empty queue leaves in the same pass.
    if (! queue.empty())
    {
        // The bytes are moved out first, since the pop destroys the front element.
        lastOutput = std::move (queue.front());
        queue.pop_front();
        KemitBytes (pass, 0, lastOutput, &outputPath);
    }

    KsetValueUpdated (false);
}

//==============================================================================
KCTLBINSEL_CComponent::KCTLBINSEL_CComponent() = default;

KCTLBINSEL_CComponent::~KCTLBINSEL_CComponent()
{
    KCTLBINSEL_CComponent::KreleaseProcessControl();
}

void KCTLBINSEL_CComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    const int count = juce::jmax (0, KgetNumInputIO() - flowFirstChannelInput);
    selectPath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter0);
    outputPath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter2);
    lastInputs.resize ((size_t) count);
    inputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter1, count);

    KsetValueUpdated (true);
}

void KCTLBINSEL_CComponent::KreleaseProcessControl()
{
    selectPath.clear();
    inputPaths.clear();
    outputPath.clear();
    lastInputs.clear();
    lastOutput.reset();
}

// Two early returns skip the final clearing of value updated: a selection out of range and a
// selected input that is absent.
void KCTLBINSEL_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const auto selection = KtakeSelection (pass, 0, lastSelection, &selectPath);

    const int count = (int) lastInputs.size();
    // All inputs are stored, not just the selected one, so that a later change of selection finds
    // the bytes of its channel ready.
    for (int c = 0; c < count; ++c)
    {
        juce::MemoryBlock input;
        if (KreadPresentBytes (pass, c + flowFirstChannelInput, input))
            KtakeChangedBytes (pass, lastInputs[(size_t) c], input, KpathAt (inputPaths, c));
    }

    // The selected channel s is input point s, since "Select Input" comes first.
    if (selection.channel == 0 || selection.channel > (juce::uint32) count)
        return;

    // The range was checked on the unsigned value, so the cast cannot produce a negative index.
    const int selected = (int) selection.channel;
    if (! KisInputPresent (pass, selected))
        return;

    // A changed selection emits even when the newly selected input was not written in this pass.
    if (selection.changed || KisInputUpdated (pass, selected))
    {
        // Stores count from 0 and selections from 1: selection 2 is input point 2 but store 1.
        KUtility::KcopyBytes (lastOutput, lastInputs[(size_t) selected - 1]);
        KemitBytes (pass, 0, lastOutput, &outputPath);
    }

    KsetValueUpdated (false);
}

//==============================================================================
KCTLBOUTSELCComponent::KCTLBOUTSELCComponent() = default;

KCTLBOUTSELCComponent::~KCTLBOUTSELCComponent()
{
    KCTLBOUTSELCComponent::KreleaseProcessControl();
}

void KCTLBOUTSELCComponent::KinitializeProcessControl()
{
    KreleaseProcessControl();

    // The channels are the outputs here, in contrast to the other blocks, which count their
    // inputs.
    const int count = KgetNumOutputIO();
    selectPath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter0);
    inputPath = KmakeModulePath (KCTLValue::kReportModuleType, flowParameter1);
    lastOutputs.resize ((size_t) count);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, flowParameter2, count);

    KsetValueUpdated (true);
}

void KCTLBOUTSELCComponent::KreleaseProcessControl()
{
    selectPath.clear();
    inputPath.clear();
    outputPaths.clear();
    lastInput.reset();
    lastOutputs.clear();
}

void KCTLBOUTSELCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                                   juce::uint32, KCTLTargetList& targets, juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };
    constexpr int streamInput = 1;

    const auto selection = KtakeSelection (pass, 0, lastSelection, &selectPath);

    juce::MemoryBlock input;
    const bool hasStream = KreadPresentBytes (pass, streamInput, input);
    // Comes before the range check, so the input is stored and reported even while no valid output
    // is selected.
    if (hasStream)
        KtakeChangedBytes (pass, lastInput, input, &inputPath);

    if (selection.channel == 0 || selection.channel > (juce::uint32) lastOutputs.size())
        return;

    // Without a present stream a new selection emits nothing. With one, the new output receives
    // the current bytes, and nothing is sent to the output selected before.
    if (hasStream && (selection.changed || KisInputUpdated (pass, streamInput)))
    {
        // Selection 3 goes to output 2, as the outputs count from 0.
        const int output = (int) selection.channel - 1;
        KUtility::KcopyBytes (lastOutputs[(size_t) output], input);
        KemitBytes (pass, output, input, KpathAt (outputPaths, output));
    }

    KsetValueUpdated (false);
}
