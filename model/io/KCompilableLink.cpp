/*
 * Carries compile results along one link, from the output point that owns it to the module at its
 * far end. Hop counts and buffer numbers go forward to the destination's input point, while a
 * release goes back to the source module. Both ends are looked up at each call and cast to the
 * module type needed.
 */
#include "model/io/KCompilableLink.h"

#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KPhysicalIOBufferSource.h"
#include "model/modules/KCompilableComponent.h"

namespace
{
    juce::uint16 compilableLinkPhysicalBuffer (KConnectivityComponent* component, int pointIndex)
    {
        // A cross-cast finds out whether the component has physical points; a null component fails
        // the cast too and gives kNoIOBuffer.
        auto* card = dynamic_cast<KPhysicalIOBufferSource*> (component);
        return card != nullptr ? card->KgetIOBufferForPhysicalPoint (pointIndex) : KCompilableIO::kNoIOBuffer;
    }
}

KCompilableLink::KCompilableLink() = default;
KCompilableLink::~KCompilableLink() = default;

bool KCompilableLink::KmarkReleased() noexcept
{
    released = 1;
    return true;
}

void KCompilableLink::KreleaseLink()
{
    // Set before the source module is called, so that this link already counts as released when
    // the module checks its outputs.
    released = 1;

    if (auto* source = dynamic_cast<KCompilableComponent*> (KgetSourceComponent()))
        source->KreleaseIOBuffers();
}

void KCompilableLink::KsetLinkIOBuffer (juce::uint16 buffer)
{
    // Stored before the destination is looked up, so the link keeps the new number even when the
    // lookup fails.
    ioBuffer = buffer;

    auto* destination = kgetCompilableDestination();
    if (destination == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableLink::KsetLinkIOBuffer: Cannot locate destination object");
        return;
    }

    destination->KsetComponentInputIOBuffer (KgetDestinationIndex(), buffer);

    // Taken until the destination releases it, even when it refused the point: the source
    // must not give back a buffer that a module may still read.
    released = 0;
}

void KCompilableLink::KsetDestInputHopCount (int hopCount)
{
    auto* destination = kgetCompilableDestination();
    if (destination == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableLink::KsetDestInputHopCount: Cannot locate destination object");
        return;
    }

    destination->KsetComponentInputHopCount (KgetDestinationIndex(), hopCount);
}

int KCompilableLink::KgetDestinationCore() const
{
    auto* destination = kgetCompilableDestination();
    return destination != nullptr ? destination->KgetDSPCore() : 0;
}

bool KCompilableLink::KcompileDestinationObject()
{
    auto* destination = kgetCompilableDestination();
    if (destination == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCompilableLink::KcompileDestinationObject: Non compilable destionation object");
        return true;
    }

    // False means the destination is not done yet, so the caller has to try again later.
    return destination->KcalculateHopCount();
}

juce::uint16 KCompilableLink::KgetDestinationPhysicalIOBuffer() const
{
    return compilableLinkPhysicalBuffer (KgetDestinationComponent(), KgetDestinationIndex());
}

juce::uint16 KCompilableLink::KgetSourcePhysicalIOBuffer() const
{
    return compilableLinkPhysicalBuffer (KgetSourceComponent(), KgetSourceIndex());
}

KCompilableComponent* KCompilableLink::kgetCompilableDestination() const
{
    // Null both when the destination is missing and when it is another sort of component, so
    // callers need one check for the two cases.
    return dynamic_cast<KCompilableComponent*> (KgetDestinationComponent());
}
