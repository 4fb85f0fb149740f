#pragma once

#include "project/KNamedContainer.h"

#include <deque>

/** One record of an undo stack. Actions: 1 child added (the live object, not owned), 2 object
    modified (a copy of its state before, owned), 3 child removed (the removed object, owned),
    4 group start (no object). An owned object carries its keep flag so that no container
    deletes it meanwhile. */
struct KUndoEntry
{
    int action = 0;
    KComponent* object = nullptr;
    bool owned = false;

    /** Follows a not-owned object, so that an entry whose object was deleted elsewhere is
        seen as empty rather than used. */
    juce::WeakReference<KComponent> watch;

    JUCE_LEAK_DETECTOR (KUndoEntry)
};

/** A named container that records the edits made to it on an undo stack, so that an editor
    can take back the last user action. The entries of one action are bracketed by a group
    start; undo takes the newest group off and reverses it: modified objects get their recorded
    state back, removed ones are put back, added ones are removed, and links are reversed in
    between so that they always join existing components. One level per group, no redo, no
    depth limit.

    Recording is off while an undo runs, while the container reads its XML and while it is
    suspended. Links and IO points are reached through KLinkAccess and KIOPointAccess.

    Message thread only. */
class KUndoableContainer : public KNamedContainer,
                           public KUndoRecorder
{
public:
    KUndoableContainer();

    /** Clears the stack, deleting what it holds. */
    ~KUndoableContainer() override;

    /** Adds the child, then records its addition as an action of its own unless a group is
        held open. */
    void KaddChild (KBaseObject* child) override;

    /** Removes the child keeping it for undo (its keep flag set), then records the removal.
        An object that is not a child is refused and left alone. */
    void KremoveChild (KBaseObject* child) override;

    /** Removes every child, then clears the stack: the removed children are deleted. */
    void KremoveAllChildren() override;

    /** Pushes a group start unless recording is off, a group is held open or the top entry
        already is one. */
    void KpushUndoStart() override;

    /** Records one entry: 1 added, 2 modified (a copy of the object's present state is kept,
        except when the top entry already holds the state of the same object or link), 3
        removed (the stack takes the object). Nothing while recording is off. */
    void KpushUndoBuffer (int action, KComponent* object) override;

    /** Takes back the newest group; the container listeners see KbeginUpdate and KendUpdate
        around it. */
    void KundoLastAction();

    /** Takes every entry off, deleting the objects the stack owns. */
    void KclearUndoBuffer();

    /** Takes the top entry off unless it is a group start: its action and object (null when a
        not-owned object is gone); the object's keep flag is cleared. False on an empty stack,
        a group start or a null entry. */
    bool KpopUndoBuffer (int& action, KComponent*& object);

    /** True when there is nothing to undo (a lone group start is dropped). */
    bool KisUndoBufferEmpty();

    /** Bracket the operations of one editor gesture on several objects. */
    void KbeginUndoGroup();
    void KendUndoGroup();

    /** Loading: no recording meanwhile. */
    void KsuspendUndoRecording() noexcept override { loading = true; }
    void KresumeUndoRecording() noexcept override { loading = false; }
    bool KisUndoRecordingSuspended() const noexcept override { return loading; }

    /** The actions on the stack, bottom to top. */
    juce::Array<int> KgetUndoActions() const;

protected:
    /** Takes group starts off the top. */
    void kpopUndoStart();

private:
    bool krecording() const noexcept { return ! (undoing || groupHeld || loading); }
    void kpush (int action, KComponent* object, bool owned);
    void kundoComponent (int action, KComponent* object, bool firstPass);
    void kundoLink (int action, KComponent* object);

    std::deque<std::unique_ptr<KUndoEntry>> undoStack;
    bool undoing = false;
    bool groupHeld = false;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUndoableContainer)
};
