/*
 * Carries out a module's share of compiling a schematic: the loop check of a new link, the
 * hop-count pass from the sources onward, and the hand-out and return of IO buffers. Counts and
 * buffers leave through the output points and reach the receiving module by input index.
 * KresetCompileState has to run before the hop-count pass, because the passes return early on
 * flags that are still set. Buffers come after the counts, since KassignIOBuffer acts only at the
 * module's own hop level and only once the module is marked ready.
 */
#include "model/modules/KCompilableComponent.h"

#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"
#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KLink.h"

// The module's side of the compile passes. Every pass follows the links from point to point
// and never searches the schematic, so that a compile stays linear in the number of links.

namespace
{
    KCompilableIO* compileInputAt (const KCompilableComponent& module, int index)
    {
        // The cast gives null for a null point as well as for a point of another class, so the
        // callers need a single test for both.
        return dynamic_cast<KCompilableIO*> (module.KgetInputPoint (index));
    }

    KCompilableIO* compileOutputAt (const KCompilableComponent& module, int index)
    {
        return dynamic_cast<KCompilableIO*> (module.KgetOutputPoint (index));
    }

    KCompilableIO* compileConnectedInputAt (const KCompilableComponent& module, int index)
    {
        auto* point = compileInputAt (module, index);
        return point != nullptr && point->KisConnected() ? point : nullptr;
    }

    /** The connected input that a link hands something to; null, logged under the operation's
        name, when there is none at that index. */
    KCompilableIO* compileInputForLink (const KCompilableComponent& module, int index, const char* operation)
    {
        // The index is tested on its own so that the log tells a bad index from an unconnected
        // point. With 4 inputs, 0 to 3 pass and 4 is refused.
        if (index < 0 || index >= module.KgetNumInputIO())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": Invalid Input point index!");
            return nullptr;
        }

        auto* point = compileConnectedInputAt (module, index);
        if (point == nullptr)
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": Invalid Input point or non connected input point!");

        return point;
    }
}

//==============================================================================
void KCompilableComponent::KsetIOBufferAllocators (KUniqueAudioIOBufferID* audio, KUniqueLogicIOBufferID* logic)
{
    gActiveAudioIOBufferID = audio;
    gActiveLogicIOBufferID = logic;
}

void KCompilableComponent::KclearIOBufferAllocators()
{
    // Both pointers go to null together, so that no buffer slot can go on drawing from an
    // allocator whose compile has ended.
    KsetIOBufferAllocators (nullptr, nullptr);
}

void KCompilableComponent::KresetCompileState() noexcept
{
    hopCount = -1;
    largestInputHopCount = 0;
    // A module without inputs has nothing to wait for: the hop-count pass then skips its input
    // loop and arrives at 0 + 1 = 1.
    inputHopCountsGathered = KgetNumInputIO() == 0;
    hopCountAssigned = false;
    readyForIOBufferAssignment = false;
    allOutputLinksReleased = false;
}

//==============================================================================
bool KCompilableComponent::KisLoopFree (KComponent* origin, int value, int marker)
{
    // This test comes before the origin test, so each walk needs a marker not used before: a
    // repeated one would answer true without looking at anything.
    if (walkMarker == marker)
        return true;

    // Marked before any link is followed, so that a circle which does not contain the origin ends
    // at its second visit instead of recursing without end.
    walkMarker = marker;

    // For a new link from A to B the walk starts at B with A as origin. If B feeds C and C feeds
    // A, the call at A returns false and every caller hands that up.
    if (origin == this)
        return false;

    const auto& outputs = kgetOutputArray();
    for (int i = 0; i < outputs.size(); ++i)
    {
        auto* point = outputs[i];
        if (point == nullptr)
            continue;

        // A point that is not a plain output is followed through its parent, not through its
        // links. Should the parent be this module, the marker ends that branch with true.
        if (point->KgetBehaviour() != K_IO_OUTPUT)
        {
            if (auto* parent = dynamic_cast<KConnectivityComponent*> (point->KgetParent()))
                if (! parent->KisLoopFree (origin, value, marker))
                    return false;

            continue;
        }

        for (auto* link : point->KgetOutputLinks())
            if (auto* destination = link->KgetDestinationComponent())
                if (! destination->KisLoopFree (origin, value, marker))
                    return false;
    }

    return true;
}

//==============================================================================
bool KCompilableComponent::KcalculateHopCount()
{
    if (hopCountAssigned)
        return true;

    if (KisSignalSource())
    {
        // A source does not read its inputs, even connected ones: the 0 makes its hop count 1.
        largestInputHopCount = 0;
        inputHopCountsGathered = true;
    }
    else if (! inputHopCountsGathered)
    {
        inputHopCountsGathered = true;
        largestInputHopCount = 0;

        for (int i = 0; i < KgetNumInputIO(); ++i)
        {
            auto* point = compileConnectedInputAt (*this, i);
            if (point == nullptr)
                continue;

            // An in-out point logs its behaviour and answers -1: the module is not ready.
            const int inputHopCount = point->KgetInputHopCount();
            // Clearing the flag makes the next call gather again from input 0, with the maximum
            // back at 0.
            if (inputHopCount < 0)
            {
                inputHopCountsGathered = false;
                return false;
            }

            largestInputHopCount = juce::jmax (largestInputHopCount, inputHopCount);
        }
    }

    // Connected inputs with counts 1 and 3 give 3 + 1 = 4, which places the module behind
    // everything that feeds it.
    hopCount = largestInputHopCount + 1;

    // Every output passes its count on before any destination runs. Otherwise a module fed by two
    // of these outputs could find its second input still without a count.
    for (int i = 0; i < KgetNumOutputIO(); ++i)
        if (auto* point = compileOutputAt (*this, i); point != nullptr && point->KisConnected())
            point->KsetOutputHopCount (hopCount);

    // Set before the destinations run, so that a walk that comes back here stops at once.
    hopCountAssigned = true;

    juce::Array<juce::uint16> visitedComponentIDs;
    // A false from one output does not keep the others from running. It takes the flag back, so a
    // later call passes here again; the gathered inputs are kept, and the hop count comes out the
    // same.
    for (int i = 0; i < KgetNumOutputIO(); ++i)
        if (auto* point = compileOutputAt (*this, i); point != nullptr && point->KisConnected())
            if (! point->KcompileDestinationObjects (visitedComponentIDs))
                hopCountAssigned = false;

    return hopCountAssigned;
}

void KCompilableComponent::KsetComponentInputHopCount (int index, int count)
{
    if (auto* point = compileInputForLink (*this, index, "KCompilableComponent::KsetComponentInputHopCount"))
        point->KsetInputHopCount (count);
}

//==============================================================================
void KCompilableComponent::KassignIOBuffer (int hopLevel, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
{
    if (hopCount != hopLevel)
        return;

    if (! readyForIOBufferAssignment)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableComponent::KassignIOBuffer: Module not ready for assignment");
        return;
    }

    // Connected inputs already hold the buffers of the outputs that feed them.
    for (int i = 0; i < KgetNumInputIO(); ++i)
        if (auto* point = compileInputAt (*this, i); point != nullptr && ! point->KisConnected())
            point->KsetIOBuffer (KgetEmptyInputIOBuffer (point->KgetPointInfo().pointType, largestAudioBuffer, largestLogicBuffer));

    for (int i = 0; i < KgetNumOutputIO(); ++i)
    {
        auto* point = compileOutputAt (*this, i);
        if (point == nullptr)
            continue;

        const int type = point->KgetPointInfo().pointType;
        point->KsetIOBuffer (point->KisConnected() ? KgetNextIOBuffer (type, largestAudioBuffer, largestLogicBuffer)
                                                   : KgetEmptyOutputIOBuffer (type, largestAudioBuffer, largestLogicBuffer));
        // Reopens the release pass for the new buffers; with the flag still set, KreleaseIOBuffers
        // would return at once.
        allOutputLinksReleased = false;
    }

    // The inputs are released only after the outputs have their buffers, so that no output is
    // given a buffer this module still has to read.
    KreleaseIOBuffers();
}

void KCompilableComponent::KsetComponentInputIOBuffer (int index, juce::uint16 buffer)
{
    if (auto* point = compileInputForLink (*this, index, "KCompilableComponent::KsetComponentInputIOBuffer"))
        point->KsetIOBuffer (buffer);
}

void KCompilableComponent::KreleaseIOBuffers()
{
    if (allOutputLinksReleased)
        return;

    allOutputLinksReleased = true;

    for (int i = 0; i < KgetNumOutputIO(); ++i)
    {
        auto* point = compileOutputAt (*this, i);
        // Unconnected outputs hold an empty buffer, not one from KgetNextIOBuffer, so there is
        // nothing to give back for them.
        if (point == nullptr || ! point->KisConnected() || point->KisIOBufferReleased())
            continue;

        // One remaining reader is enough to hold the buffer: with three links and two released, it
        // stays taken until a later call.
        if (! point->KisAllOutputLinkReleased())
        {
            allOutputLinksReleased = false;
            continue;
        }

        KreleaseIOBuffer (point->KgetPointInfo().pointType, point->KgetIOBuffer());
        // Without this mark a later call, made while another output is still held, would give the
        // same buffer back twice.
        point->KsetIOBufferReleased();
    }

    // An input is released once: its source has been told then, and hears of every later
    // change from its other consumers. Walking it again would only walk the sources again on
    // every call (and an in-out point would call this module again without end).
    for (int i = 0; i < KgetNumInputIO(); ++i)
    {
        auto* point = compileConnectedInputAt (*this, i);
        if (point == nullptr || point->KisIOBufferReleased())
            continue;

        // Marked before the connection is released, so that a call coming back to this module from
        // the source finds the input already done.
        point->KsetIOBufferReleased();
        point->KreleaseConnection();
    }
}
