/*
 * Records changes to the children of a container on a stack and takes back the latest group of
 * them on request. Adding or removing a child is recorded automatically; a modification must be
 * pushed by the caller before it happens. Group start markers separate the steps, and
 * KundoLastAction works back to the nearest marker below the newest entries. Removed objects and
 * copies of modified ones are owned by their entry, while added objects stay with their owner and
 * are only referred to. While loading or undoing is set nothing is recorded, which keeps an undo
 * from filling the stack it is emptying.
 */
#include "project/KUndoableContainer.h"

#include "foundation/KLogger.h"
#include "model/io/KConnectionAccess.h"

#include <vector>

namespace
{
    const char* const kEmptyObjectMessage = "KUndoableContainer::KpushUndoBuffer: Trying to push in empty object. Ignored!";

    // A copy on the stack is a different object from the live link, so links are compared by both
    // component IDs and both point indices.
    bool sameEnds (const KLinkAccess& a, const KLinkAccess& b)
    {
        return a.KgetSourceComponentID() == b.KgetSourceComponentID() && a.KgetSourceIndex() == b.KgetSourceIndex()
            && a.KgetDestinationComponentID() == b.KgetDestinationComponentID()
            && a.KgetDestinationIndex() == b.KgetDestinationIndex();
    }

    void logInvalidAction (int action)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Invalid Action:" + juce::String (action));
    }
}

// An entry either owns its object through held or just refers to it through followed; a group
// marker has neither. The keep flag marks an owned object for as long as the entry has it.
KUndoEntry::KUndoEntry (int a, std::unique_ptr<KComponent> h, KComponent* f)
    : action (a), held (std::move (h)), followed (f)
{
    if (held != nullptr)
        held->KsetKeepFlag (true);
}

KUndoEntry::~KUndoEntry() = default;

KComponent* KUndoEntry::KgetObject() const noexcept
{
    return held != nullptr ? held.get() : followed.get();
}

// Passes the ownership on and clears the keep flag. Afterwards held is empty, so KgetObject
// returns null for an entry that follows nothing; the second undo pass relies on this.
std::unique_ptr<KComponent> KUndoEntry::KreleaseHeld()
{
    if (held != nullptr)
        held->KsetKeepFlag (false);
    return std::move (held);
}

KUndoableContainer::KUndoableContainer() = default;

KUndoableContainer::~KUndoableContainer()
{
    KclearUndoBuffer();
    undoing = false;
}

//==============================================================================
void KUndoableContainer::KaddChild (KBaseObject* child)
{
    // The child is added first and recorded last, with the marker in between, so that the marker
    // lies below the entry on the stack. The entry does not own the child.
    KNamedContainer::KaddChild (child);
    KpushUndoStart();

    if (! (loading || undoing))
        KpushUndoBuffer (kChildAdded, dynamic_cast<KComponent*> (child));
}

// Decides who owns the child after its removal. In the recorded case the stack keeps it, so that
// an undo can put the same object back.
void KUndoableContainer::KremoveChild (KBaseObject* child)
{
    // An object that is not a child must not be taken by the stack: the base refuses it.
    if (child != nullptr && ! KisChild (child))
    {
        KNamedContainer::KremoveChild (child);
        return;
    }

    // A child handed out by KtakeChild belongs to its taker, not to the stack.
    if (loading || undoing || child == nullptr || kisChildBeingTaken (child))
    {
        KNamedContainer::KremoveChild (child);
        KpushUndoStart();
        return;
    }

    // Runs the base removal but gets the object back instead of losing it. The lambda names the
    // base class explicitly, since a plain call would come back to this method.
    auto removed = ktakeChildThrough (child, [this, child] { KNamedContainer::KremoveChild (child); });
    KpushUndoStart();

    if (removed == nullptr)
        return;

    // Returning here destroys the object, because removed still owns it.
    if (dynamic_cast<KComponent*> (removed.get()) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, kEmptyObjectMessage);
        return; // nothing could put it back, so it goes now
    }

    kpush (kChildRemoved, std::unique_ptr<KComponent> (static_cast<KComponent*> (removed.release())), nullptr);
}

// This cannot be undone: the history goes too, as its entries would refer to children that no
// longer exist. Clearing comes last, so that entries made during the removal are dropped as well.
void KUndoableContainer::KremoveAllChildren()
{
    KNamedContainer::KremoveAllChildren();
    KclearUndoBuffer();
}

//==============================================================================
void KUndoableContainer::KpushUndoStart()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (undoing || groupHeld || loading)
        return;

    // Two markers in a row would make an empty step, so a marker on top is reused. Two separate
    // additions leave start, added, start, added; inside a held group they leave start, added,
    // added.
    if (! undoStack.empty() && undoStack.back() != nullptr && undoStack.back()->KgetAction() == kGroupStart)
        return;

    kpush (kGroupStart, nullptr, nullptr);
}

// Records one change. For kObjectModified the object must still be in its old state, because the
// copy made here is what an undo restores.
void KUndoableContainer::KpushUndoBuffer (int action, KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (loading || undoing)
        return;

    if (object == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, kEmptyObjectMessage);
        return;
    }

    switch (action)
    {
        case kObjectModified:
        {
            // A run of modifications to one object keeps only the first copy, which holds the
            // state before the whole run. If x goes from 10 to 20 to 30, the stack holds 10. A
            // marker or another entry on top ends the run.
            const auto* top = undoStack.empty() ? nullptr : undoStack.back().get();
            if (top != nullptr && top->KgetAction() == kObjectModified && top->KgetObject() != nullptr)
            {
                auto* sizable = dynamic_cast<KSizableComponent*> (object);
                auto* link = dynamic_cast<KLinkAccess*> (object);

                if (sizable != nullptr)
                {
                    auto* topSizable = dynamic_cast<KSizableComponent*> (top->KgetObject());
                    if (topSizable != nullptr && topSizable->KgetComponentID() == sizable->KgetComponentID())
                        return;
                }
                else if (link != nullptr)
                {
                    auto* topLink = dynamic_cast<KLinkAccess*> (top->KgetObject());
                    if (topLink != nullptr && sameEnds (*topLink, *link))
                        return;
                }
                else
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Unhandled object type! Abort push!");
                    return;
                }
            }

            auto copy = KObjectFactory::KcreateObjectAs<KComponent> (object->KgetObjectID(), object->KgetParent(), nullptr);
            if (copy == nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Error creating a copy of the object! Abort push!");
                return;
            }

            // Copies the live state into the stack's object; the undo later clones in the opposite
            // direction.
            object->KobjectClone (copy.get(), false);
            kpush (kObjectModified, std::move (copy), nullptr);
            break;
        }

        // The object already belongs to its container or source point, so it is followed and not
        // held.
        case kChildAdded:
            kpush (kChildAdded, nullptr, object);
            break;

        case kChildRemoved:
            // Whoever removed the object hands it over here; its keep flag then tells the
            // remover not to delete it.
            kpush (kChildRemoved, std::unique_ptr<KComponent> (object), nullptr);
            break;

        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Invalid Type :" + juce::String (action));
            break;
    }
}

void KUndoableContainer::kpush (int action, std::unique_ptr<KComponent> held, KComponent* followed)
{
    undoStack.push_back (std::make_unique<KUndoEntry> (action, std::move (held), followed));
}

//==============================================================================
void KUndoableContainer::KundoLastAction()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    KgetContainerListeners().Kcall ([] (KContainerListener& l) { l.KbeginUpdate(); });
    // Must be set before the passes below: they call KaddChild and KremoveChild, which would
    // otherwise record the undo as new changes.
    undoing = true;

    // Drops markers on top of the stack, which would otherwise end the loop below at once.
    kpopUndoStart();

    // Newest first, as they come off the stack. What an entry still holds when the undo is
    // over goes with the entry.
    std::vector<std::unique_ptr<KUndoEntry>> components, links;

    // Collects entries down to the next marker, which stays for the following undo. The
    // newest-first order matters when an object was modified twice: with copies of x = 10 and
    // later x = 20, 20 is applied first and 10 last, so the oldest state wins.
    while (auto entry = kpopEntry())
    {
        auto* object = entry->KgetObject();
        // The object is gone or was never there, so the entry has nothing to act on and is
        // dropped.
        if (object == nullptr)
            continue;

        if (dynamic_cast<KSizableComponent*> (object) != nullptr)
            components.push_back (std::move (entry));
        else if (dynamic_cast<KLinkAccess*> (object) != nullptr)
            links.push_back (std::move (entry));
        else
            KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Undo Pop operation. Unknown object type :"
                                                      + juce::String (object->KgetObjectID()));
    }

    // Components come back before the links between them are restored, and added links go
    // before the components they joined are removed.
    for (auto& entry : components)
        kundoComponent (*entry, true);

    for (auto& entry : links)
        kundoLink (*entry);

    for (auto& entry : components)
        kundoComponent (*entry, false);

    KgetContainerListeners().Kcall ([] (KContainerListener& l) { l.KendUpdate(); });
    undoing = false;
    KcompactChildOrder();
}

// Called twice per entry. The first pass restores modified and removed components, the second
// removes added ones.
void KUndoableContainer::kundoComponent (KUndoEntry& entry, bool firstPass)
{
    auto* object = entry.KgetObject();
    if (object == nullptr)
        return;

    switch (entry.KgetAction())
    {
        case kObjectModified:
            if (firstPass)
            {
                const auto id = object->KgetComponentID();
                // The entry holds only a copy, so the live component is looked up by its ID.
                if (auto* live = dynamic_cast<KSizableComponent*> (KgetChildByID (id)))
                {
                    object->KobjectClone (live, false);
                    live->KsendChangeNotification();
                }
                else
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Cannot obtain object to undo. Object ID:" + juce::String (id));
                }

                // The returned pointer is not kept, which destroys the copy. In the second pass
                // KgetObject is then null and the entry is skipped.
                entry.KreleaseHeld();
            }
            break;

        case kChildRemoved:
            if (firstPass)
                KaddChild (std::unique_ptr<KBaseObject> (entry.KreleaseHeld()));
            break;

        case kChildAdded:
            // As undoing is set, this goes straight to the base removal and records nothing.
            if (! firstPass)
                KremoveChild (object);
            break;

        default:
            logInvalidAction (entry.KgetAction());
            break;
    }
}

// Links are handled through their source point, whose behaviour selects the output or the in-out
// variant of each operation. If the point cannot be found, the action is logged and skipped.
void KUndoableContainer::kundoLink (KUndoEntry& entry)
{
    auto* object = entry.KgetObject();
    auto* link = dynamic_cast<KLinkAccess*> (object);
    if (link == nullptr)
        return;

    auto* point = link->KreObtainSourceDestintaionIOObject();
    const int behaviour = point != nullptr ? point->KgetBehaviour() : -1;

    switch (entry.KgetAction())
    {
        case kChildRemoved:
        {
            // The stack holds a removed link until a point takes it back.
            auto removed = entry.KreleaseHeld();
            // Stays null unless a point accepts the link. In that case removed keeps the ownership
            // and deletes the link at the end of this block.
            KComponent* takenBack = nullptr;
            if (point == nullptr)
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error add link object. Abort undo");
            else if (behaviour == KIOPointAccess::kBehaviourOutput)
                takenBack = point->KreConnectRemovedOutputLink (removed.get());
            else if (behaviour == KIOPointAccess::kBehaviourInOut)
                takenBack = point->KreConnectRemovedInputAndOutputLink (removed.get());
            else
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error add link object. Inavlid IO type. Abort undo");

            if (takenBack != nullptr)
                removed.release(); // the point owns it again
            break;
        }

        case kObjectModified:
        {
            // The held link is a copy, so the live one is searched by its ends. If none is found,
            // nothing is changed and the copy is still discarded.
            KLinkAccess* live = nullptr;
            if (point == nullptr)
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error modify link object. Abort undo");
            else if (behaviour == KIOPointAccess::kBehaviourOutput)
                live = KfindOutputLink (link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                        link->KgetDestinationComponentID(), link->KgetDestinationIndex());
            else if (behaviour == KIOPointAccess::kBehaviourInOut)
                live = KfindInOutLink (link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                       link->KgetDestinationComponentID(), link->KgetDestinationIndex());
            else
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error modify link object. Inavlid IO type. Abort undo");

            if (auto* liveComponent = dynamic_cast<KComponent*> (live))
            {
                object->KobjectClone (liveComponent, false);
                liveComponent->KsendChangeNotification();
            }

            entry.KreleaseHeld();
            break;
        }

        case kChildAdded:
            // The link belongs to its source point: it is taken away only through that point,
            // and never deleted here when the point cannot be found.
            if (point == nullptr)
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error delete link object. Abort undo");
            else if (behaviour == KIOPointAccess::kBehaviourOutput)
                point->KremoveLinkNotifyRemoved (object);
            else if (behaviour == KIOPointAccess::kBehaviourInOut)
                point->KremoveLinkNotifyReplaced (object);
            else
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error deleting link object. Inavlid IO type. Abort undo");
            break;

        default:
            logInvalidAction (entry.KgetAction());
            break;
    }
}

//==============================================================================
void KUndoableContainer::KclearUndoBuffer()
{
    // Newest first, as an undo would meet them.
    while (! undoStack.empty())
        undoStack.pop_back();
}

// Removes markers until a real entry or the bottom of the stack is reached. A null entry is
// removed as well, but ends the search.
void KUndoableContainer::kpopUndoStart()
{
    while (! undoStack.empty())
    {
        if (undoStack.back() == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::kpopUndoStart: Null undo entry detected");
            undoStack.pop_back();
            return;
        }

        if (undoStack.back()->KgetAction() != kGroupStart)
            return;

        undoStack.pop_back();
    }
}

// Returns null at the end of a step: on an empty stack, at a null entry or at a marker. The marker
// is left in place, so repeated calls cannot run into the older step; kpopUndoStart has to remove
// it first.
std::unique_ptr<KUndoEntry> KUndoableContainer::kpopEntry()
{
    if (undoStack.empty())
        return nullptr;

    if (undoStack.back() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpopUndoBuffer: Null undo entry detected");
        undoStack.pop_back();
        return nullptr;
    }

    if (undoStack.back()->KgetAction() == kGroupStart)
        return nullptr;

    auto entry = std::move (undoStack.back());
    undoStack.pop_back();
    return entry;
}

// When false is returned, both outputs are left untouched.
bool KUndoableContainer::KpopUndoBuffer (int& action, KComponent*& object)
{
    auto entry = kpopEntry();
    if (entry == nullptr)
        return false;

    action = entry->KgetAction();
    // A held object, that is a removed one or a copy, passes to the caller, who must delete it or
    // give it an owner. An object from a kChildAdded entry still belongs elsewhere and must not be
    // deleted.
    object = entry->KholdsObject() ? entry->KreleaseHeld().release() : entry->KgetObject();
    return true;
}

// Has a side effect: a marker alone on the stack is a step without changes, so it is removed and
// the stack counts as empty.
bool KUndoableContainer::KisUndoBufferEmpty()
{
    if (undoStack.empty())
        return true;

    if (undoStack.size() == 1 && undoStack.back() != nullptr && undoStack.back()->KgetAction() == kGroupStart)
    {
        undoStack.pop_back();
        return true;
    }

    return false;
}

void KUndoableContainer::KbeginUndoGroup()
{
    // The marker must come before the flag, because KpushUndoStart does nothing once groupHeld is
    // set. Changes up to KendUndoGroup then share this marker and are undone together.
    KpushUndoStart();
    groupHeld = true;
}

void KUndoableContainer::KendUndoGroup()
{
    // A flag, not a counter: groups do not nest, and the first end closes the group. The next
    // recorded change starts a new step.
    groupHeld = false;
}

// Lists the actions from oldest to newest, markers included; a null entry shows as 0.
juce::Array<int> KUndoableContainer::KgetUndoActions() const
{
    juce::Array<int> actions;
    for (const auto& entry : undoStack)
        actions.add (entry != nullptr ? entry->KgetAction() : 0);
    return actions;
}
