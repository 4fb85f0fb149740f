#pragma once

#include "project/KNamedContainer.h"

#include <deque>

/** One record of an undo stack. Actions: 1 child added (the live object, followed), 2 object
    modified (a copy of its state before, held), 3 child removed (the removed object, held),
    4 group start (no object). A held object's keep flag is set for exactly as long as the
    entry holds it, so that no container or point deletes it meanwhile. */
class KUndoEntry
{
public:
    KUndoEntry (int action, std::unique_ptr<KComponent> held, KComponent* followed);
    ~KUndoEntry();

    int KgetAction() const noexcept { return action; }

    /** The held object, else the followed one while it lives; null for a group start or a
        followed object deleted elsewhere. */
    KComponent* KgetObject() const noexcept;

    bool KholdsObject() const noexcept { return held != nullptr; }

    /** Hands the held object over with its keep flag cleared; null when nothing is held. */
    std::unique_ptr<KComponent> KreleaseHeld();

private:
    int action = 0;
    std::unique_ptr<KComponent> held;
    juce::WeakReference<KComponent> followed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUndoEntry)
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

    using KBaseContainer::KaddChild;
    /** Adds the child, then records its addition as an action of its own unless a group is
        held open. */
    void KaddChild (KBaseObject* child) override;

    /** Removes the child and hands it to the stack, which records the removal and holds the
        object for undo. An object that is not a child is refused and left alone. */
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
        followed object is gone). A held object passes to the caller with its keep flag
        cleared. False on an empty stack, a group start or a null entry. */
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
    void kpush (int action, std::unique_ptr<KComponent> held, KComponent* followed);
    std::unique_ptr<KUndoEntry> kpopEntry();
    void kundoComponent (KUndoEntry& entry, bool firstPass);
    void kundoLink (KUndoEntry& entry);

    std::deque<std::unique_ptr<KUndoEntry>> undoStack;
    bool undoing = false;
    bool groupHeld = false;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUndoableContainer)
};
