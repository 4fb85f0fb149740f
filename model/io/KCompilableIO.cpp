/*
 * Holds what a compile needs to know about one point, its hop count and its IO buffer, and passes
 * an output's values over its links to the inputs it feeds. KcompileInitialization clears that
 * state and must run before a new pass, or old flags would make the walk stop early.
 * KcompileDestinationObjects carries the compile on from this point to the modules behind its
 * links.
 */
#include "model/io/KCompilableIO.h"

#include "foundation/KLogger.h"
#include "model/io/KCompilableLink.h"
#include "model/modules/KCompilableComponent.h"

KCompilableIO::KCompilableIO() = default;
KCompilableIO::~KCompilableIO() = default;

bool KCompilableIO::KcompileInitialization()
{
    // -1 stands for no hop count yet. The buffer counts as released until KsetIOBuffer assigns
    // one.
    hopCount = -1;
    ioBuffer = kNoIOBuffer;
    bufferReleased = 1;
    destinationsCompiled = 0;

    // A link that is no compilable link has no released flag: the point cannot be compiled.
    for (auto* link : KgetOutputLinks())
    {
        auto* compilable = dynamic_cast<KCompilableLink*> (link);
        if (compilable == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KcompileInitialization: Error initialize link object");
            // The point's own fields are already reset here, but links later in the list have not
            // been marked as released.
            return false;
        }

        compilable->KmarkReleased();
    }

    return true;
}

void KCompilableIO::KsetInputHopCount (int count)
{
    if (KgetBehaviour() != K_IO_INPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KsetInputHopCount: Invalid IO point behaviour!");
        return;
    }

    hopCount = count;
}

int KCompilableIO::KgetInputHopCount()
{
    if (KgetBehaviour() != K_IO_INPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KgetInputHopCount: Invalid IO point behaviour!");
        return -1;
    }

    return hopCount;
}

void KCompilableIO::KsetOutputHopCount (int count)
{
    if (KgetBehaviour() != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KsetOutputHopCount: Invalid IO point behaviour!");
        return;
    }

    // Inputs and outputs share this one field, which is why each accessor checks the behaviour
    // first.
    hopCount = count;
    for (auto* link : KgetOutputLinks())
        if (auto* compilable = dynamic_cast<KCompilableLink*> (link))
            compilable->KsetDestInputHopCount (count);
}

void KCompilableIO::KsetIOBuffer (juce::uint16 buffer)
{
    ioBuffer = buffer;
    bufferReleased = 0;

    // The inputs an output feeds read its buffer.
    if (KgetBehaviour() != K_IO_OUTPUT)
        return;

    for (auto* link : KgetOutputLinks())
        if (auto* compilable = dynamic_cast<KCompilableLink*> (link))
            compilable->KsetLinkIOBuffer (buffer);
}

// True means no link still needs the buffer. An output without links gives true as well, and so
// does a point that is not an output, after logging the error.
bool KCompilableIO::KisAllOutputLinkReleased()
{
    if (KgetBehaviour() != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KisAllOutputLinkReleased: Invalid IO point behaviour!");
        return true;
    }

    for (auto* link : KgetOutputLinks())
        if (auto* compilable = dynamic_cast<KCompilableLink*> (link); compilable != nullptr && ! compilable->KisReleased())
            return false;

    return true;
}

void KCompilableIO::KreleaseConnection()
{
    if (KgetBehaviour() == K_IO_INPUT)
    {
        // The cast gives null for an input without a link, and then there is nothing to release.
        if (auto* link = dynamic_cast<KCompilableLink*> (KgetInputLink()))
            link->KreleaseLink();

        return;
    }

    // Points other than inputs leave the release to the parent module, which handles its IO
    // buffers as a whole.
    if (auto* module = dynamic_cast<KCompilableComponent*> (KgetParent()))
        module->KreleaseIOBuffers();
}

// The caller's list of visited IDs keeps a module from being compiled twice: with two links to
// module 5, the first compiles it and the second is skipped. One module that has to wait does not
// end the loop, so the remaining destinations still get their turn.
bool KCompilableIO::KcompileDestinationObjects (juce::Array<juce::uint16>& visitedComponentIDs)
{
    if (destinationsCompiled != 0)
        return true;

    // Set before the walk, so that a walk coming back here through a loop stops.
    destinationsCompiled = 1;

    for (auto* link : KgetOutputLinks())
    {
        auto* compilable = dynamic_cast<KCompilableLink*> (link);
        if (compilable == nullptr)
            continue;

        const auto destinationID = compilable->KgetDestinationComponentID();
        if (visitedComponentIDs.contains (destinationID))
            continue;

        visitedComponentIDs.add (destinationID);
        if (! compilable->KcompileDestinationObject())
            destinationsCompiled = 0; // that module waits for another source: try again later
    }

    return destinationsCompiled != 0;
}

bool KCompilableIO::KisConnectedToDifferentCore (int dspCore)
{
    if (KgetBehaviour() != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableIO::KisConnectedToDifferentCore: Invalid IO point behaviour!");
        return false;
    }

    // One link is enough: for core 0, destinations on cores 0 and 1 give true. An output without
    // links gives false.
    for (auto* link : KgetOutputLinks())
        if (auto* compilable = dynamic_cast<KCompilableLink*> (link); compilable != nullptr && compilable->KgetDestinationCore() != dspCore)
            return true;

    return false;
}
