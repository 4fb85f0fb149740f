/*
 * Keeps a point's links consistent while they are made, removed, restored, pasted and looked up.
 * Owned links sit in outputLinks or inOutSourceLinks, while inputLink and inOutDestLinks only
 * refer to links that other code owns. Adding and removing run through kaddLinkAt and
 * kremoveLinkAt, which check the point's behaviour, record undo entries for owned links and tell
 * the link about the change at its destination. A created or restored link is connected at its
 * destination first, then added to its owner, and only then announced to the listeners. Before a
 * held link is deleted it must have left the owning list, or the OwnedArray would delete it a
 * second time.
 */
#include "model/io/KIO.h"

#include "model/KObjectFactory.h"

#include "foundation/KLogger.h"
#include "model/KContainerAccess.h"
#include "model/io/KIOListener.h"
#include "model/io/KLink.h"

// Owned links go first, incoming ones after them. The links that end here are released in the same
// way, so they too are deleted unless the undo stack keeps them.
void KIO::KdisconnectLinks()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Snapshots: each link takes itself out of the lists as it is detached.
    const juce::Array<KLink*> outputs (outputLinks.begin(), outputLinks.size());
    for (auto* link : outputs)
        kreleaseLink (link);

    const juce::Array<KLink*> inOutSources (inOutSourceLinks.begin(), inOutSourceLinks.size());
    for (auto* link : inOutSources)
        kreleaseLink (link);

    if (inputLink != nullptr)
        kreleaseLink (inputLink);

    // Copied only now, after the owned links are released: a link from this point to itself has
    // been dropped from inOutDestLinks by then, so it is not released twice.
    const auto inOutDestinations = inOutDestLinks;
    for (auto* link : inOutDestinations)
        kreleaseLink (link);

    jassert (outputLinks.isEmpty() && inOutSourceLinks.isEmpty() && inputLink == nullptr && inOutDestLinks.isEmpty());
    krecomputeConnected();
}

// Ownership is read before the link detaches, since detaching ends it. The keep flag is read
// after, since recording the removal is what sets it. Swapping either read would leak the link or
// delete one that the undo stack holds.
void KIO::kreleaseLink (KLink* link)
{
    // Only a link that a point owned is deleted here; one that nobody held (the undo stack's)
    // is only detached.
    const bool wasOwned = link->kisHeldBySourcePoint();
    link->KdisconnectLinks();
    // Both calls do nothing when the detaching already took the link off. They matter when
    // kremoveLinkAt refused it, for example because the point's behaviour no longer fits the
    // place, as a deleted link must not stay in a list.
    kforgetOwnedLink (link);
    kdropIncomingLink (link);

    if (wasOwned && ! link->KgetKeepFlag())
        delete link;
}

//==============================================================================
KUndoRecorder* KIO::kgetUndoContainer()
{
    // Null when there is no owner or the owner does not record undo; callers then change the links
    // without an entry.
    return dynamic_cast<KUndoRecorder*> (KgetOwnerComponent());
}

// The flag is derived from the four places, so whatever empties one of them has to call this
// afterwards. Setting it to false directly would be wrong while another place still holds a link.
void KIO::krecomputeConnected()
{
    connected = ! outputLinks.isEmpty() || inputLink != nullptr || ! inOutSourceLinks.isEmpty() || ! inOutDestLinks.isEmpty();
}

void KIO::krecordRemoval (KUndoRecorder* undo, KLink* link)
{
    // The stack sets the keep flag when it takes the link; while recording is suppressed it
    // takes nothing and the caller decides the link's fate.
    if (undo == nullptr)
        return;

    undo->KpushUndoStart();
    undo->KpushUndoBuffer (KUndoRecorder::kChildRemoved, link);
}

// Clears the link from both incoming places, whichever holds it, and is harmless when neither
// does. Unlike kremoveLinkAt it checks no behaviour and does not call kunregisteredFrom on the
// link.
void KIO::kdropIncomingLink (KLink* link)
{
    if (inputLink == link)
        inputLink = nullptr;

    inOutDestLinks.removeAllInstancesOf (link);
    krecomputeConnected();
}

void KIO::kforgetOwnedLink (KLink* link)
{
    // The false argument stops the OwnedArray from deleting the link. The loop is needed because
    // removeObject takes out one entry per call.
    while (outputLinks.contains (link))
        outputLinks.removeObject (link, false);

    while (inOutSourceLinks.contains (link))
        inOutSourceLinks.removeObject (link, false);

    krecomputeConnected();
}

bool KIO::kisOwnedLink (const KLink* link) const
{
    return outputLinks.contains (link) || inOutSourceLinks.contains (link);
}

namespace
{
    /** What the add and remove operations of one link place write to the log. A null text is
        a case that place answers silently. */
    struct KIOLinkPlaceTexts
    {
        // The add operation reads occupied for the input place only, and heldElsewhere for the
        // owning places only, so these may be null elsewhere. The two wrongPoint texts and notHeld
        // are used without a null check and must be set for each place.
        const char* wrongPointOnAdd;
        const char* alreadyHeld;
        const char* occupied;
        const char* heldElsewhere;
        const char* wrongPointOnRemove;
        const char* notHeld;
        int notHeldLevel;
    };

    const KIOLinkPlaceTexts& kioLinkPlaceTexts (KIO::KLinkPlace place)
    {
        static const KIOLinkPlaceTexts output {
            "KIO::KaddOutputLink: Wrong point type cannot add output to input point: ",
            "KIO::KaddOutputLink: IO point already has the link added to point: ",
            nullptr,
            "KIO::KaddOutputLink: Link is owned by another point, cannot add link to point: ",
            "KIO::KremoveOutputLink: Wrong point type cannot remote output to input point: ",
            "KIO::KremoveOutputLink: Cannot remove output link for point: ",
            K_LOG_ERROR };

        // Adding the same input link again succeeds silently here, and removing one that is not
        // held is logged as a warning, where the other places log an error.
        static const KIOLinkPlaceTexts input {
            "KIO::KaddInputLink: Wrong point type cannot add input link pointer to point: ",
            nullptr,
            "KIO::KaddInputLink: Input alrady connected, cannot add link: ",
            nullptr,
            "KIO::KremoveInputLink: Wrong point type cannot remove input to output point: ",
            "KIO::KremoveInputLink: Cannot remove input link for point : ",
            K_LOG_WARNING };

        static const KIOLinkPlaceTexts inOutSource {
            "KIO::KaddInOutSourceLink: Wrong point type cannot add INOUT link to point: ",
            "KIO::KaddInOutSourceLink: IO point already has the link added to point: ",
            nullptr,
            "KIO::KaddInOutSourceLink: Link is owned by another point, cannot add link to point: ",
            "KIO::KremoveInOutSourceLink: Wrong point type cannot remote output to input point: ",
            "KIO::KremoveInOutSourceLink: Cannot remove output link for point: ",
            K_LOG_ERROR };

        static const KIOLinkPlaceTexts inOutDestination {
            "KIO::KaddInOutDestLink: Wrong point type cannot add INOUT link to point: ",
            "KIO::KaddInOutDestLink: IO point already has the link added to point: ",
            nullptr,
            nullptr,
            "KIO::KremoveInOutDestLink: Wrong point type cannot remote output to input point: ",
            "KIO::KremoveInOutDestLink: Cannot remove output link for point: ",
            K_LOG_ERROR };

        switch (place)
        {
            case KIO::KLinkPlace::output:           return output;
            case KIO::KLinkPlace::input:            return input;
            case KIO::KLinkPlace::inOutSource:      return inOutSource;
            case KIO::KLinkPlace::inOutDestination: break;
        }

        return inOutDestination;
    }

    // The places a point owns its links in; the other two only refer to links of other points.
    bool kioIsOwningPlace (KIO::KLinkPlace place) noexcept
    {
        return place == KIO::KLinkPlace::output || place == KIO::KLinkPlace::inOutSource;
    }
}

// An output point takes output links only and an input point the input link only. An in-out point
// takes three places: the input link, in-out source links and in-out destination links.
bool KIO::kacceptsPlace (KLinkPlace place) const noexcept
{
    switch (place)
    {
        case KLinkPlace::output:           return info.behaviour == K_IO_OUTPUT;
        case KLinkPlace::input:            return info.behaviour == K_IO_INPUT || info.behaviour == K_IO_INOUT;
        case KLinkPlace::inOutSource:
        case KLinkPlace::inOutDestination: break;
    }

    return info.behaviour == K_IO_INOUT;
}

bool KIO::kholdsAt (KLinkPlace place, KLink* link) const
{
    switch (place)
    {
        case KLinkPlace::output:           return outputLinks.contains (link);
        // An empty place is a null inputLink, so without the null test a null link would count as
        // held.
        case KLinkPlace::input:            return link != nullptr && inputLink == link;
        case KLinkPlace::inOutSource:      return inOutSourceLinks.contains (link);
        case KLinkPlace::inOutDestination: break;
    }

    return inOutDestLinks.contains (link);
}

// The checks run from behaviour through link type, already held and occupied to owned elsewhere,
// and nothing is changed before the last has passed. A refused link therefore still belongs to the
// caller. True means that the point holds the link, also when it did before the call.
bool KIO::kaddLinkAt (KLinkPlace place, KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto& texts = kioLinkPlaceTexts (place);
    const bool owning = kioIsOwningPlace (place);
    // Only the owning end records. The same link also registers at its destination, and recording
    // there too would give one link two entries.
    auto* undo = owning ? kgetUndoContainer() : nullptr;

    if (! kacceptsPlace (place))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, texts.wrongPointOnAdd + juce::String (info.number));
        return false;
    }

    // The cast gives null both for a null object and for a component that is no link.
    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr)
    {
        if (undo != nullptr)
            undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, nullptr); // logs the empty object
        return false;
    }

    // Must come before the occupied and ownership tests: a link that is already here would
    // otherwise be refused because of its own presence.
    if (kholdsAt (place, link))
    {
        if (texts.alreadyHeld != nullptr)
            KUtility::KwriteLogText (K_LOG_WARNING, texts.alreadyHeld + juce::String (info.number));
        return true;
    }

    if (place == KLinkPlace::input && inputLink != nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, texts.occupied + juce::String (info.number));
        return false;
    }

    if (owning)
    {
        // A link has one owner: one held by another point (or in the other list) is refused.
        if (link->kisHeldBySourcePoint())
        {
            KUtility::KwriteLogText (K_LOG_ERROR, texts.heldElsewhere + juce::String (info.number));
            return false;
        }

        // The step is opened and the link recorded before the list changes, as krecordRemoval does
        // for a removal.
        if (undo != nullptr)
        {
            undo->KpushUndoStart();
            undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, link);
        }

        (place == KLinkPlace::output ? outputLinks : inOutSourceLinks).add (link);
        link->ksetSourcePoint (this);
    }
    else
    {
        if (place == KLinkPlace::input)
            inputLink = link;
        else
            inOutDestLinks.add (link);

        // The link has to know where it is registered so that it can take itself off there when it
        // is detached or deleted.
        link->kregisteredAt (this);
    }

    connected = true;
    return true;
}

// Never deletes the link: after a true answer for an owning place, the undo stack or the caller
// has to take care of it. The place is checked against the present behaviour, so a point whose
// behaviour changed while it held links refuses to remove them; kforgetOwnedLink and
// kdropIncomingLink cover that case.
bool KIO::kremoveLinkAt (KLinkPlace place, KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto& texts = kioLinkPlaceTexts (place);
    const bool owning = kioIsOwningPlace (place);
    auto* undo = owning ? kgetUndoContainer() : nullptr;

    if (! kacceptsPlace (place))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, texts.wrongPointOnRemove + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    // The held test also keeps a link of another point from being recorded for undo here.
    if (link == nullptr || ! kholdsAt (place, link))
    {
        KUtility::KwriteLogText (texts.notHeldLevel, texts.notHeld + juce::String (info.number));
        return false;
    }

    if (owning)
    {
        // The removal is recorded while the link is still in its list. The list then lets go of it
        // without deleting it, as the undo entry may refer to it.
        krecordRemoval (undo, link);
        (place == KLinkPlace::output ? outputLinks : inOutSourceLinks).removeObject (link, false);
    }
    else
    {
        if (place == KLinkPlace::input)
            inputLink = nullptr;
        else
            inOutDestLinks.removeAllInstancesOf (link);

        link->kunregisteredFrom (this);
    }

    // Recomputed, not set to false: an output point with three links is still connected after
    // losing one.
    krecomputeConnected();
    return true;
}

// These eight only choose the place. kcreateLink and kreConnectRemovedLink add through the virtual
// methods and not through kaddLinkAt, so an override in a point kind takes effect there as well.
bool KIO::KaddOutputLink (KComponent* link)         { return kaddLinkAt (KLinkPlace::output, link); }
bool KIO::KaddInputLink (KComponent* link)          { return kaddLinkAt (KLinkPlace::input, link); }
bool KIO::KaddInOutSourceLink (KComponent* link)    { return kaddLinkAt (KLinkPlace::inOutSource, link); }
bool KIO::KaddInOutDestLink (KComponent* link)      { return kaddLinkAt (KLinkPlace::inOutDestination, link); }
bool KIO::KremoveOutputLink (KComponent* link)      { return kremoveLinkAt (KLinkPlace::output, link); }
bool KIO::KremoveInputLink (KComponent* link)       { return kremoveLinkAt (KLinkPlace::input, link); }
bool KIO::KremoveInOutSourceLink (KComponent* link) { return kremoveLinkAt (KLinkPlace::inOutSource, link); }
bool KIO::KremoveInOutDestLink (KComponent* link)   { return kremoveLinkAt (KLinkPlace::inOutDestination, link); }

//==============================================================================
KLink* KIO::kcreateLink (const char* caller, bool inOut, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                         int destinationIndex, bool withExisting, KComponent* existing, int dx, int dy)
{
    // The caller passes its own name with a closing colon and space, so that a log line shows
    // which of the four public methods was called.
    const juce::String prefix (caller);
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    // The source end must be this point's component. A link with another source ID would be owned
    // here while its stored address named a different component.
    if (parent == nullptr || parent->KBaseObject::KgetComponentID() != sourceID)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot Add link. Expected Comp ID : " + juce::String (sourceID));
        return nullptr;
    }

    // Checked before anything is made, so a wrong object to copy from leaves nothing to take back.
    auto* existingLink = dynamic_cast<KLink*> (existing);
    if (withExisting && existingLink == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot create link object");
        return nullptr;
    }

    // The smart pointer owns the new link until the point does, so each early return below deletes
    // it.
    auto made = KObjectFactory::KcreateObjectAs<KLink> (KgetLinkObjectID(), this, nullptr);
    auto* link = made.get();
    if (link == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot create link object");
        return nullptr;
    }

    // A link that its destination refuses is not kept: a wire that cannot be connected would
    // be saved and then make the file fail to connect when it is loaded again.
    if (! link->KinitializeNewLink (inOut ? 1 : 0, sourceID, sourceIndex, destinationID, destinationIndex))
        return nullptr;

    // The drawing is copied before the link is added and announced, so listeners get it with its
    // final position.
    if (existingLink != nullptr)
        existingLink->KcopyGeometryWithOffset (link, dx, dy);

    if (! (inOut ? KaddInOutSourceLink (link) : KaddOutputLink (link)))
        return nullptr; // deleted, and so taken off its destination

    // The list owns the link from the successful add on. Without this release it would be deleted
    // on return while still in the list.
    made.release();

    // Called after the add, so a listener that looks the link up on the point finds it.
    listeners.Kcall ([=] (KIOListener& l)
    {
        if (inOut)
            l.KIONewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
        else
            l.KIONewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
    });

    KsetModifiedAndNotifyParent (true);
    return link;
}

KLink* KIO::KcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    // With the existing flag false, the null link and the zero offsets are not used.
    return kcreateLink ("KIO::KcreateNewOutputLink: ", false, sourceID, sourceIndex, destinationID, destinationIndex, false, nullptr, 0, 0);
}

KLink* KIO::KcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    return kcreateLink ("KIO::KcreateNewInputAndOutputSourceLink: ", true, sourceID, sourceIndex, destinationID, destinationIndex,
                        false, nullptr, 0, 0);
}

KLink* KIO::KcreateNewOutputLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                      int destinationIndex, KComponent* existing, int dx, int dy)
{
    // With the existing flag true, the object to copy from has to be a KLink; null or any other
    // component gives a log line and a null result.
    return kcreateLink ("KIO::KcreateNewOutputLinkWithExistingPosition: ", false, sourceID, sourceIndex, destinationID,
                        destinationIndex, true, existing, dx, dy);
}

KLink* KIO::KcreateNewInputAndOutputSourceLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                                    int destinationIndex, KComponent* existing, int dx, int dy)
{
    return kcreateLink ("KIO::KcreateNewInputAndOutputSourceLinkWithExistingPosition: ", true, sourceID, sourceIndex, destinationID,
                        destinationIndex, true, existing, dx, dy);
}

// Works from the owning side only, so a link is connected once, by the point where it starts. An
// input point owns none and answers true at once.
bool KIO::KreConnectIOLinks()
{
    if (info.behaviour == K_IO_INPUT)
        return true;

    bool allConnected = true;
    auto reconnect = [&allConnected] (const juce::OwnedArray<KLink>& links)
    {
        for (int i = 0; i < links.size(); ++i)
        {
            if (links[i]->KreConnectLinks())
                continue;

            // The logged number is the index within one list, so it starts again at 0 for the
            // in-out source links.
            KUtility::KwriteLogText (K_LOG_ERROR, "KIO::KreConnectIOLinks: Error reconnecting output link number:" + juce::String (i));
            allConnected = false;
        }
    };

    reconnect (outputLinks);
    reconnect (inOutSourceLinks);
    return allConnected;
}

// Only the links that the copied point owns are made again. A link that ends there is left to the
// pasted copy of its source point; treating both ends would make it twice.
bool KIO::KreConnectIOLinksFromPastedObjects (KIO* copiedPoint, const juce::Array<juce::uint16>& oldIDs,
                                              const juce::Array<juce::uint16>& newIDs, int dx, int dy)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    if (copiedPoint == nullptr || parent == nullptr)
        return false;

    if (info.behaviour == K_IO_INPUT)
    {
        // No link has been made for this point yet, but a cloned point takes over the connected
        // flag of its original, so the flag is worked out afresh.
        krecomputeConnected();
        return true;
    }

    // The new links start at the pasted component, so its ID replaces the old source ID and passes
    // the source check in kcreateLink.
    const auto ownID = parent->KBaseObject::KgetComponentID();
    bool allMade = true;

    auto recreate = [&] (const juce::OwnedArray<KLink>& links, bool inOut)
    {
        // A snapshot: the copied point may be this one, whose list grows meanwhile.
        const juce::Array<KLink*> originals (links.begin(), links.size());
        for (int i = 0; i < originals.size(); ++i)
        {
            auto* old = originals.getUnchecked (i);
            // With old IDs 10, 11 and new IDs 42, 43, a link from 10 to input 2 of 11 becomes one
            // from 42 to input 2 of 43. A link to component 30 is not in the list and is skipped
            // without counting as a failure. The size test guards against a shorter list of new
            // IDs.
            const int j = oldIDs.indexOf (old->KgetDestinationComponentID());
            if (j < 0 || j >= newIDs.size())
                continue; // its destination was not copied

            auto* made = inOut ? KcreateNewInputAndOutputSourceLinkWithExistingPosition (ownID, old->KgetSourceIndex(), newIDs[j],
                                                                                         old->KgetDestinationIndex(), old, dx, dy)
                               : KcreateNewOutputLinkWithExistingPosition (ownID, old->KgetSourceIndex(), newIDs[j],
                                                                           old->KgetDestinationIndex(), old, dx, dy);
            if (made == nullptr || ! made->KreConnectLinks())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KIO::KreConnectIOLinksFromPastedObjects: Error reconnecting output link number:" + juce::String (i));
                allMade = false;
            }
        }
    };

    recreate (copiedPoint->outputLinks, false);
    recreate (copiedPoint->inOutSourceLinks, true);
    krecomputeConnected();
    return allMade;
}

// Works in two passes, marking first and deleting afterwards, so that the indexes stay valid
// during the comparison. The first link of each set of equals survives. In-out source links are
// not examined.
bool KIO::KremoveDuplicateOutputLinks()
{
    juce::Array<KLink*> marked;
    for (int i = 0; i < outputLinks.size(); ++i)
    {
        auto* first = outputLinks[i];
        if (marked.contains (first))
            continue;

        // For links A, B, A, A the first round marks the third and fourth, the second finds
        // nothing, and the marked ones are then skipped as a starting point.
        for (int j = i + 1; j < outputLinks.size(); ++j)
        {
            auto* other = outputLinks[j];
            if (! marked.contains (other)
                && other->KisSameLink (first->KgetSourceComponentID(), first->KgetSourceIndex(),
                                       first->KgetDestinationComponentID(), first->KgetDestinationIndex()))
                marked.add (other);
        }
    }

    if (marked.isEmpty())
        return true;

    for (auto* duplicate : marked)
    {
        // The link leaves the list before it is deleted, otherwise the OwnedArray would keep a
        // dangling pointer and delete it again.
        kforgetOwnedLink (duplicate);
        delete duplicate;
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates");
    }

    krecomputeConnected();
    return false;
}

// Looks through both owned lists, so a true answer does not tell whether the match is an output or
// an in-out link.
bool KIO::KcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    if (parent == nullptr || parent->KBaseObject::KgetComponentID() != sourceID)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KIO::KcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : " + juce::String (sourceID));
        return false;
    }

    for (auto* link : outputLinks)
        if (link->KisSameLink (sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    for (auto* link : inOutSourceLinks)
        if (link->KisSameLink (sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    return false;
}

KComponent* KIO::kreConnectRemovedLink (KComponent* object, bool inOut)
{
    const juce::String prefix (inOut ? "KIO::KreConnectRemovedInputAndOutputLink: " : "KIO::KreConnectRemovedOutputLink: ");
    auto* link = dynamic_cast<KLink*> (object);
    auto* parent = dynamic_cast<KComponent*> (KgetParent());

    // The null tests come first because the ID comparison uses both pointers. The link must have
    // started at this component, which keeps the undo stack from putting it back on a point
    // elsewhere.
    if (link == nullptr || parent == nullptr || link->KgetSourceComponentID() != parent->KBaseObject::KgetComponentID())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot Add link. Unexpected Comp ID ");
        return nullptr;
    }

    // The destination is connected first, and the add is not tried when that fails. Ownership
    // passes to the point only with a successful add.
    if (! link->KreConnectLinks() || ! (inOut ? KaddInOutSourceLink (link) : KaddOutputLink (link)))
    {
        // The caller keeps the link; it must not stay registered at a destination.
        link->kdetachFromDestination();
        KUtility::KwriteLogText (K_LOG_ERROR, prefix + "Cannot Add link.");
        return nullptr;
    }

    // Listeners get the same call as for a newly created link, so a restored link needs no
    // handling of its own. The four ends are read from the link, as the caller passes none.
    listeners.Kcall ([link, inOut] (KIOListener& l)
    {
        if (inOut)
            l.KIONewInputAndOutputSourceLinkCreatedHandler (link, link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                                            link->KgetDestinationComponentID(), link->KgetDestinationIndex());
        else
            l.KIONewOutputSourceLinkCreatedHandler (link, link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                                    link->KgetDestinationComponentID(), link->KgetDestinationIndex());
    });

    KsetModifiedAndNotifyParent (true);
    return link;
}

KComponent* KIO::KreConnectRemovedOutputLink (KComponent* link)
{
    return kreConnectRemovedLink (link, false);
}

KComponent* KIO::KreConnectRemovedInputAndOutputLink (KComponent* link)
{
    return kreConnectRemovedLink (link, true);
}

// The flag only selects which listener call is made. Detaching and forgetting work on both owned
// lists, so the wrong flag would still remove the link but tell the listeners about the wrong
// kind.
void KIO::kremoveLinkNotify (KComponent* object, bool inOut)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Only a link this point owns may be deleted here.
    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || ! kisOwnedLink (link))
        return;

    link->KdisconnectLinks(); // at this end records entry 3, and the stack keeps it, when the container records
    kforgetOwnedLink (link);

    // The link is detached by now but not yet deleted, so listeners receive a valid object. They
    // must not keep the pointer, as the link may be deleted right after.
    listeners.Kcall ([link, inOut] (KIOListener& l)
    {
        if (inOut)
            l.KIOInputAndOutputSourceLinkDeletedHandler (link);
        else
            l.KIOOutputSourceLinkDeletedHandler (link);
    });

    KsetModifiedAndNotifyParent (true);

    // Read last, because the flag is set while the link detaches and the removal is recorded.
    if (! link->KgetKeepFlag())
        delete link;
}

void KIO::KremoveLinkNotifyRemoved (KComponent* link)
{
    kremoveLinkNotify (link, false);
}

// Does the same removal as KremoveLinkNotifyRemoved, but the listeners get the in-out call. It is
// the one to use for in-out source links, whatever its name suggests.
void KIO::KremoveLinkNotifyReplaced (KComponent* link)
{
    kremoveLinkNotify (link, true);
}

//==============================================================================
bool KIO::KhasLinkTag (juce::String& tagName)
{
    // In-out points are turned away here as well, not just inputs. The caller's tagName stays as
    // it was whenever the answer is false.
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KhasLinkTag: Trying to check name tag for an input point");
        return false;
    }

    for (auto* link : outputLinks)
    {
        if (link->KgetTagFlag())
        {
            tagName = link->KgetTag();
            return true;
        }
    }

    return false;
}

bool KIO::KapplyLinkTagName (const juce::String& tagName)
{
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KapplyLinkTagName: Trying to modify name tag for an input point");
        return false;
    }

    // Untagged links are passed over and stay untagged. The answer is true even when no link
    // carried a tag.
    for (auto* link : outputLinks)
        if (link->KgetTagFlag())
            link->KsetLinkTag (true, tagName);

    return true;
}

bool KIO::KcheckLinkTagName (const juce::String& tagName)
{
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KcheckLinkTagName: Trying to check name tag for an input point");
        return false;
    }

    // The comparison is case-sensitive: with a link tagged "L1", the name "L1" is refused and "l1"
    // is accepted. A caller cannot tell this false from the one for a wrong point type, except by
    // the log.
    for (auto* link : outputLinks)
        if (link->KgetTagFlag() && link->KgetTag() == tagName)
            return false;

    return true;
}

// The source end is not compared, because the links in an owned list start at this point. The
// first match is returned, so duplicates stay unnoticed.
KLink* KIO::kfindLink (const juce::OwnedArray<KLink>& links, juce::uint16 destinationID, int destinationIndex) const
{
    for (auto* link : links)
        if (link->KgetDestinationComponentID() == destinationID && link->KgetDestinationIndex() == destinationIndex)
            return link;

    return nullptr;
}

KLink* KIO::KfindOutputLink (juce::uint16 destinationID, int destinationIndex) const
{
    // The behaviour is tested first, so a point of another kind answers null without looking at
    // its lists.
    return info.behaviour == K_IO_OUTPUT ? kfindLink (outputLinks, destinationID, destinationIndex) : nullptr;
}

KLink* KIO::KfindInOutSourceLink (juce::uint16 destinationID, int destinationIndex) const
{
    return info.behaviour == K_IO_INOUT ? kfindLink (inOutSourceLinks, destinationID, destinationIndex) : nullptr;
}

KLink* KIO::KfindOutputLinkToPoint (const KIO* destinationPoint) const
{
    if (info.behaviour == K_IO_INPUT || destinationPoint == nullptr)
        return nullptr;

    // Compares the destination point itself, not component ID and index as kfindLink does, and
    // searches only outputLinks.
    for (auto* link : outputLinks)
        if (link->KgetDestinationIOPoint() == destinationPoint)
            return link;

    return nullptr;
}
