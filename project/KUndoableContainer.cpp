#include "project/KUndoableContainer.h"

#include "foundation/KLogger.h"
#include "model/io/KConnectionAccess.h"

#include <vector>

namespace
{
    const char* const kEmptyObjectMessage = "KUndoableContainer::KpushUndoBuffer: Trying to push in empty object. Ignored!";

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

    /** Deletes an object that the stack owned and that no step handed back. */
    void discard (KComponent* object)
    {
        std::unique_ptr<KComponent> owned (object);
    }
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
    KNamedContainer::KaddChild (child);
    KpushUndoStart();

    if (! (loading || undoing))
        KpushUndoBuffer (kChildAdded, dynamic_cast<KComponent*> (child));
}

void KUndoableContainer::KremoveChild (KBaseObject* child)
{
    // An object that is not a child must not be taken by the stack: the base refuses it.
    if (child != nullptr && ! KisChild (child))
    {
        KNamedContainer::KremoveChild (child);
        return;
    }

    const bool recording = ! (loading || undoing);
    if (recording && child != nullptr)
        child->KsetKeepFlag (true);

    KNamedContainer::KremoveChild (child);
    KpushUndoStart();

    if (recording)
        KpushUndoBuffer (kChildRemoved, dynamic_cast<KComponent*> (child));
}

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

    if (! undoStack.empty() && undoStack.back() != nullptr && undoStack.back()->action == kGroupStart)
        return;

    kpush (kGroupStart, nullptr, false);
}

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
            const auto* top = undoStack.empty() ? nullptr : undoStack.back().get();
            if (top != nullptr && top->action == kObjectModified && top->object != nullptr)
            {
                auto* sizable = dynamic_cast<KSizableComponent*> (object);
                auto* link = dynamic_cast<KLinkAccess*> (object);

                if (sizable != nullptr)
                {
                    auto* topSizable = dynamic_cast<KSizableComponent*> (top->object);
                    if (topSizable != nullptr && topSizable->KgetComponentID() == sizable->KgetComponentID())
                        return;
                }
                else if (link != nullptr)
                {
                    auto* topLink = dynamic_cast<KLinkAccess*> (top->object);
                    if (topLink != nullptr && sameEnds (*topLink, *link))
                        return;
                }
                else
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Unhandled object type! Abort push!");
                    return;
                }
            }

            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (object->KgetObjectID(), object->KgetParent(), nullptr));
            auto* copy = dynamic_cast<KComponent*> (made.get());
            if (copy == nullptr)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Error creating a copy of the object! Abort push!");
                return;
            }

            made.release();
            object->KobjectClone (copy, false);
            copy->KsetKeepFlag (true);
            kpush (kObjectModified, copy, true);
            break;
        }

        case kChildAdded:
            kpush (kChildAdded, object, false);
            break;

        case kChildRemoved:
            object->KsetKeepFlag (true);
            kpush (kChildRemoved, object, true);
            break;

        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KpushUndoBuffer: Invalid Type :" + juce::String (action));
            break;
    }
}

void KUndoableContainer::kpush (int action, KComponent* object, bool owned)
{
    auto entry = std::make_unique<KUndoEntry>();
    entry->action = action;
    entry->object = object;
    entry->owned = owned;
    entry->watch = object;
    undoStack.push_back (std::move (entry));
}

//==============================================================================
void KUndoableContainer::KundoLastAction()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    KgetContainerListeners().Kcall ([] (KContainerListener& l) { l.KbeginUpdate(); });
    undoing = true;

    kpopUndoStart();

    // Newest first, as they come off the stack.
    std::vector<std::pair<int, KComponent*>> components, links;
    int action = 0;
    KComponent* object = nullptr;

    while (KpopUndoBuffer (action, object))
    {
        if (object == nullptr)
            continue;

        if (dynamic_cast<KSizableComponent*> (object) != nullptr)
            components.push_back ({ action, object });
        else if (dynamic_cast<KLinkAccess*> (object) != nullptr)
            links.push_back ({ action, object });
        else
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Undo Pop operation. Unknown object type :"
                                                      + juce::String (object->KgetObjectID()));
            if (action == kObjectModified || action == kChildRemoved)
                discard (object);
        }
    }

    // Components come back before the links between them are restored, and added links go
    // before the components they joined are removed.
    for (const auto& [a, o] : components)
        kundoComponent (a, o, true);

    for (const auto& [a, o] : links)
        kundoLink (a, o);

    for (const auto& [a, o] : components)
        kundoComponent (a, o, false);

    KgetContainerListeners().Kcall ([] (KContainerListener& l) { l.KendUpdate(); });
    undoing = false;
    KcompactChildOrder();
}

void KUndoableContainer::kundoComponent (int action, KComponent* object, bool firstPass)
{
    switch (action)
    {
        case kObjectModified:
            if (firstPass)
            {
                const auto id = object->KgetComponentID();
                if (auto* live = dynamic_cast<KSizableComponent*> (KgetChildByID (id)))
                {
                    object->KobjectClone (live, false);
                    live->KsendChangeNotification();
                }
                else
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Cannot obtain object to undo. Object ID:" + juce::String (id));
                }

                discard (object);
            }
            break;

        case kChildRemoved:
            if (firstPass)
                KaddChild (object);
            break;

        case kChildAdded:
            if (! firstPass)
                KremoveChild (object);
            break;

        default:
            logInvalidAction (action);
            break;
    }
}

void KUndoableContainer::kundoLink (int action, KComponent* object)
{
    auto* link = dynamic_cast<KLinkAccess*> (object);
    auto* point = link->KreObtainSourceDestintaionIOObject();
    const int behaviour = point != nullptr ? point->KgetBehaviour() : -1;

    switch (action)
    {
        case kChildRemoved:
        {
            // The stack owns a removed link until a point takes it back.
            KComponent* takenBack = nullptr;
            if (point == nullptr)
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error add link object. Abort undo");
            else if (behaviour == KIOPointAccess::kBehaviourOutput)
                takenBack = point->KreConnectRemovedOutputLink (object);
            else if (behaviour == KIOPointAccess::kBehaviourInOut)
                takenBack = point->KreConnectRemovedInputAndOutputLink (object);
            else
                KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KperformUndoAction: Error add link object. Inavlid IO type. Abort undo");

            if (takenBack == nullptr)
                discard (object);
            break;
        }

        case kObjectModified:
        {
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

            discard (object);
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
            logInvalidAction (action);
            break;
    }
}

//==============================================================================
void KUndoableContainer::KclearUndoBuffer()
{
    while (! undoStack.empty())
    {
        std::unique_ptr<KUndoEntry> entry (std::move (undoStack.back()));
        undoStack.pop_back();

        if (entry != nullptr && entry->owned && entry->object != nullptr && entry->object->KgetKeepFlag())
            discard (entry->object);
    }
}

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

        if (undoStack.back()->action != kGroupStart)
            return;

        undoStack.pop_back();
    }
}

bool KUndoableContainer::KpopUndoBuffer (int& action, KComponent*& object)
{
    if (undoStack.empty())
        return false;

    if (undoStack.back() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KUndoableContainer::KpopUndoBuffer: Null undo entry detected");
        undoStack.pop_back();
        return false;
    }

    if (undoStack.back()->action == kGroupStart)
        return false;

    std::unique_ptr<KUndoEntry> entry (std::move (undoStack.back()));
    undoStack.pop_back();

    action = entry->action;
    object = entry->owned ? entry->object : entry->watch.get();
    if (object != nullptr)
        object->KsetKeepFlag (false);

    return true;
}

bool KUndoableContainer::KisUndoBufferEmpty()
{
    if (undoStack.empty())
        return true;

    if (undoStack.size() == 1 && undoStack.back() != nullptr && undoStack.back()->action == kGroupStart)
    {
        undoStack.pop_back();
        return true;
    }

    return false;
}

void KUndoableContainer::KbeginUndoGroup()
{
    KpushUndoStart();
    groupHeld = true;
}

void KUndoableContainer::KendUndoGroup()
{
    groupHeld = false;
}

juce::Array<int> KUndoableContainer::KgetUndoActions() const
{
    juce::Array<int> actions;
    for (const auto& entry : undoStack)
        actions.add (entry != nullptr ? entry->action : 0);
    return actions;
}
