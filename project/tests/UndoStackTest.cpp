/*
 * Checks how a page records changes on its undo stack and plays them back. The recorded actions
 * form groups, each opened by a start marker, and an undo works from the newest entry back to that
 * marker. Tests make changes through the fixture's helpers, compare the recorded actions, undo,
 * and then look at the page, at the events its listener wrote and at the number of destroyed
 * objects. That number shows who owned what: a removed child belongs to the stack until it is
 * restored, and a modification is held as a copy.
 */
#include "foundation/KLogger.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

using namespace KProjectTest;

namespace
{
    constexpr int kStart = KUndoableContainer::kGroupStart;
    constexpr int kAdded = KUndoableContainer::kChildAdded;
    constexpr int kModified = KUndoableContainer::kObjectModified;
    constexpr int kRemoved = KUndoableContainer::kChildRemoved;

    class UndoStackTest : public ::testing::Test
    {
    protected:
        // The page is a plain member and does not come from the factory, so its object ID and
        // initialisation are done by hand, the ID first. One listener is registered for both kinds
        // of event, which puts them into a single log in the order they happen.
        void SetUp() override
        {
            page.KBaseObject::KsetObjectID (kPageObjectID);
            page.KobjectInitialize();
            page.KaddContainerListener (&listener);
            page.KaddRemovalListener (&listener);
        }

        // Unhooks the listener before the members are destroyed, so that nothing the page does
        // while it is torn down reaches the listener.
        void TearDown() override
        {
            page.KremoveContainerListener (&listener);
            page.KremoveRemovalListener (&listener);
        }

        // The add is itself recorded, as a group start and an added entry. Tests that need an
        // empty stack call startClean() afterwards. The events name children by component ID,
        // which counts from 1 on the fresh page.
        Item* addItem (const juce::String& name)
        {
            auto item = Registrations::make<Item> (kItemObjectID, &page);
            item->KsetName (name);
            auto* raw = item.get();
            page.KaddChild (std::move (item));
            return raw;
        }

        Module* addModule()
        {
            auto module = Registrations::make<Module> (kModuleObjectID, &page);
            auto* raw = module.get();
            page.KaddChild (std::move (module));
            return raw;
        }

        /** Forgets what setting up recorded, as a freshly loaded page would have nothing. */
        void startClean()
        {
            page.KclearUndoBuffer();
            events.clear();
        }

        // Lists the recorded kinds with the oldest first, so a group start stands in front of its
        // entries.
        juce::Array<int> actions() const { return page.KgetUndoActions(); }

        KTest::KLogCapture log { K_LOG_ERROR };
        // The registrations and the listener are built with this log and so have to be declared
        // below it. The page comes last and is destroyed first, while all that it may still use is
        // alive.
        EventLog events;
        Registrations registrations { events };
        RecordingListener listener { events, "page" };
        Page page;
    };
}

TEST_F (UndoStackTest, UndoOfAnAddRemovesAndDeletesTheChild)
{
    auto* item = addItem ("Gain");
    EXPECT_EQ (juce::Array<int> ({ kStart, kAdded }), actions());
    EXPECT_FALSE (page.KisUndoBufferEmpty());

    // The counter runs on across tests, so only the difference is meaningful.
    const int before = destroyedCount();
    page.KundoLastAction();
    EXPECT_EQ (0, page.KgetNumChildren());
    EXPECT_EQ (before + 1, destroyedCount());
    EXPECT_EQ ((EventLog { "page: added 1", "page: begin", "page: removed 1", "page: end" }), events);

    // The group start stays until the next undo; an editor then sees nothing to undo.
    EXPECT_EQ (juce::Array<int> ({ kStart }), actions());
    // This call does more than answer: it drops the lone group start it finds, which is why the
    // list is empty on the next line. Swapping the two checks would make the second one fail.
    EXPECT_TRUE (page.KisUndoBufferEmpty());
    EXPECT_TRUE (actions().isEmpty());
    // The pointer dangles by now, because the undo deleted the child. It is named here only to
    // keep the compiler quiet.
    juce::ignoreUnused (item);
}

TEST_F (UndoStackTest, TwoChangesInAHeldGroupRecordTheStateBeforeTheFirst)
{
    auto* item = addItem ("Gain");
    startClean();

    page.KbeginUndoGroup();
    // The first push copies the item while its X is still 0. The second push, in the same group
    // and for the same item, is ignored; if it were recorded too, the list would show two
    // modifications instead of one.
    page.KpushUndoBuffer (kModified, item);
    item->KsetPropertyData (3, 100);
    page.KpushUndoStart(); // held open: no new group
    page.KpushUndoBuffer (kModified, item);
    item->KsetPropertyData (3, 200);
    page.KendUndoGroup();
    EXPECT_EQ (juce::Array<int> ({ kStart, kModified }), actions());

    KTest::KChangeCounter counter (*item);
    const int before = destroyedCount();
    page.KundoLastAction();
    EXPECT_EQ (0, item->KgetX());
    // Undo writes the copied state back into the live item and does not swap objects, so pointers
    // that others hold to the item stay valid.
    EXPECT_EQ (item, page.KgetChildByID (1));
    EXPECT_EQ (before + 1, destroyedCount()); // the copy
    // Change notifications arrive through the message queue and have to be delivered before the
    // counter is read. Only a minimum is checked, since the number of notifications is not part of
    // the contract.
    KTest::KdeliverMessages();
    EXPECT_GE (counter.count, 1);
}

TEST_F (UndoStackTest, TheSameChangesAsTwoActionsRecordTwoGroups)
{
    auto* item = addItem ("Gain");
    startClean();

    for (int x : { 100, 200 })
    {
        // No group is held open here, so each start opens a new group and the item is copied
        // again. The copies hold X as 0 and 100, which is why the undos go from 200 to 100 and
        // then to 0.
        page.KpushUndoStart();
        page.KpushUndoBuffer (kModified, item);
        item->KsetPropertyData (3, x);
    }
    EXPECT_EQ (juce::Array<int> ({ kStart, kModified, kStart, kModified }), actions());

    page.KundoLastAction();
    EXPECT_EQ (100, item->KgetX());
    page.KundoLastAction();
    EXPECT_EQ (0, item->KgetX());
    EXPECT_TRUE (page.KisUndoBufferEmpty());
}

TEST_F (UndoStackTest, ModificationOfADifferentComponentIsRecordedToo)
{
    auto* a = addItem ("A");
    auto* b = addItem ("B");
    startClean();

    page.KbeginUndoGroup();
    page.KpushUndoBuffer (kModified, a);
    page.KpushUndoBuffer (kModified, b);
    // Only this repeat is dropped. Three pushes leave two entries, because the first push of b
    // concerns another component than the one before it.
    page.KpushUndoBuffer (kModified, b);
    page.KendUndoGroup();
    EXPECT_EQ (juce::Array<int> ({ kStart, kModified, kModified }), actions());
}

TEST_F (UndoStackTest, UndoOfARemovedModuleRestoresItFirstThenItsLinks)
{
    auto* a = addModule();
    auto* b = addModule();
    auto* c = addModule();
    // The first argument picks the point of the module whose list receives the link, the second is
    // the component ID at the other end. This gives the links 1>2 and 2>3, with b at one end of
    // each.
    a->connect (0, b->KgetComponentID(), 0);
    b->connect (1, c->KgetComponentID(), 0);
    startClean();

    // An editor deletes a selection as one group, so the links go with the module.
    page.KbeginUndoGroup();
    page.KremoveChild (b);
    page.KendUndoGroup();
    // One removal leaves three entries, for both links and the module. The module is recorded last
    // and is thus restored first, so that both links find their two ends present when they
    // reconnect.
    EXPECT_EQ (juce::Array<int> ({ kStart, kRemoved, kRemoved, kRemoved }), actions());
    EXPECT_TRUE (a->points[0]->links.isEmpty());
    EXPECT_EQ (2, page.KgetNumChildren());

    events.clear();
    const int before = destroyedCount();
    page.KundoLastAction();

    EXPECT_EQ (b, page.KgetChildByID (2));
    EXPECT_EQ (3, page.KgetNumChildren());
    EXPECT_EQ ((EventLog { "page: begin", "page: added 2", "reconnect output 1>2", "reconnect output 2>3", "page: end" }), events);
    EXPECT_EQ (1, a->points[0]->links.size());
    EXPECT_EQ (1, b->points[1]->links.size());
    // Nothing was destroyed: the module and the links that came back are the very objects removed
    // before, and their keep flags are cleared because the page side owns them again.
    EXPECT_EQ (before, destroyedCount());
    EXPECT_FALSE (b->KgetKeepFlag());
    EXPECT_FALSE (a->points[0]->links[0]->KgetKeepFlag());
}

TEST_F (UndoStackTest, UndoOfAnAddedModuleWithALinkTakesTheLinkFirst)
{
    auto* a = addModule();
    startClean();

    page.KbeginUndoGroup();
    // The group is already open, so this add brings no start of its own. Undo runs newest first
    // and takes the link out before the module it leads to disappears.
    auto* b = addModule();
    a->connect (1, b->KgetComponentID(), 0);
    page.KendUndoGroup();
    EXPECT_EQ (juce::Array<int> ({ kStart, kAdded, kAdded }), actions());

    events.clear();
    page.KundoLastAction();
    EXPECT_EQ ((EventLog { "page: begin", "removed 1>2", "page: removed 2", "page: end" }), events);
    EXPECT_EQ (1, page.KgetNumChildren());
    EXPECT_TRUE (a->points[1]->links.isEmpty());
}

TEST_F (UndoStackTest, UndoOfAModifiedLinkRestoresTheLiveLink)
{
    auto* a = addModule();
    auto* b = addModule();
    auto* link = a->connect (0, b->KgetComponentID(), 1);
    startClean();

    page.KbeginUndoGroup();
    page.KpushUndoBuffer (kModified, link);
    link->gain = 5;
    // The copy from the first push, with gain 0, is the one that counts. If this push replaced it,
    // the undo would stop at 5.
    page.KpushUndoBuffer (kModified, link);
    link->gain = 9;
    page.KendUndoGroup();
    EXPECT_EQ (juce::Array<int> ({ kStart, kModified }), actions());

    const int before = destroyedCount();
    page.KundoLastAction();
    EXPECT_EQ (0, link->gain);
    EXPECT_EQ (link, a->points[0]->links[0]);
    EXPECT_EQ (before + 1, destroyedCount()); // the copy only
}

TEST_F (UndoStackTest, AddedLinkWhoseSourceIsGoneStaysWithItsPoint)
{
    auto* a = addModule();
    auto* b = addModule();
    startClean();

    page.KpushUndoStart();
    auto* link = a->connect (0, b->KgetComponentID(), 0);
    // Set after the link was recorded, so recording runs normally and only the undo fails to reach
    // the source.
    link->sourceMissing = true;
    // Becomes null when the link is deleted, so the test can ask whether the link still lives
    // without touching freed memory.
    juce::WeakReference<KComponent> watch (link);

    page.KundoLastAction();
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KperformUndoAction: Error delete link object. Abort undo"));
    ASSERT_NE (nullptr, watch.get());
    EXPECT_EQ (link, a->points[0]->links[0]);
    EXPECT_TRUE (page.KisUndoBufferEmpty()); // the entry was consumed
}

TEST_F (UndoStackTest, RemovedLinkThatCannotComeBackIsDeleted)
{
    auto* a = addModule();
    auto* b = addModule();
    auto* kept = a->connect (0, b->KgetComponentID(), 0);
    auto* refused = a->connect (1, b->KgetComponentID(), 1);
    startClean();

    // The two links fail in different ways: this one has lost its source, the other meets a point
    // that refuses it. Once removed, both belong to the stack, so the undo has to delete whatever
    // it cannot put back. The first failure does not keep the second link from being handled, as
    // the count of 2 shows.
    kept->sourceMissing = true;
    page.KpushUndoStart();
    a->points[0]->removeLink (kept, "removed");
    a->points[1]->removeLink (refused, "removed");
    a->points[1]->refuseReconnect = true;

    const int before = destroyedCount();
    page.KundoLastAction();
    EXPECT_EQ (before + 2, destroyedCount());
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KperformUndoAction: Error add link object. Abort undo"));
    EXPECT_TRUE (a->points[0]->links.isEmpty());
}

TEST_F (UndoStackTest, AddedLinkDeletedElsewhereIsSkipped)
{
    auto* a = addModule();
    auto* b = addModule();
    startClean();

    page.KpushUndoStart();
    auto* link = a->connect (0, b->KgetComponentID(), 0);

    // Deleted while nothing records (as while a file is read): the entry's object is gone.
    page.KsuspendUndoRecording();
    // With recording suspended the stack does not take the link over, so it is deleted at once.
    // The added entry outlives its object, and the undo has to pass over it, leaving just the
    // begin and end events.
    a->points[0]->removeLink (link, "removed");
    page.KresumeUndoRecording();

    events.clear();
    page.KundoLastAction();
    EXPECT_EQ ((EventLog { "page: begin", "page: end" }), events);
    EXPECT_EQ (2, page.KgetNumChildren());
}

TEST_F (UndoStackTest, RemoveAllChildrenEmptiesTheStackAndDeletesWhatItKept)
{
    addItem ("A");
    auto* b = addItem ("B");
    addItem ("C");
    page.KpushUndoStart();
    page.KremoveChild (b);
    EXPECT_TRUE (b->KgetKeepFlag());

    const int before = destroyedCount();
    page.KremoveAllChildren();
    EXPECT_EQ (0, page.KgetNumChildren());
    EXPECT_TRUE (actions().isEmpty());
    // Three objects go: A and C as children of the page, and B, which only the stack still held.
    EXPECT_EQ (before + 3, destroyedCount());
}

TEST_F (UndoStackTest, ALoneGroupStartIsDroppedAndListenersStillHear)
{
    addItem ("A");
    startClean();
    page.KpushUndoStart();
    // A start on top of a start adds nothing, so an action that changes nothing leaves no empty
    // groups behind.
    page.KpushUndoStart();
    EXPECT_EQ (juce::Array<int> ({ kStart }), actions());

    page.KundoLastAction();
    EXPECT_TRUE (actions().isEmpty());
    EXPECT_EQ ((EventLog { "page: begin", "page: end" }), events);
    EXPECT_EQ (1, page.KgetNumChildren());
}

TEST_F (UndoStackTest, ReadingXMLRecordsNothing)
{
    auto element = KTest::KparseXML ("<PAGE DEF_ID=\"130003\"><COMPONENT DEF_ID=\"70000\" NAME=\"A\"/>"
                                     "<COMPONENT DEF_ID=\"1\" NAME=\"M\"/></PAGE>");
    ASSERT_TRUE (page.KloadXML (*element));
    EXPECT_EQ (2, page.KgetNumChildren());
    EXPECT_TRUE (actions().isEmpty());
    // Loading suspends the recording for its own duration and has to lift that again, or later
    // edits could not be undone.
    EXPECT_FALSE (page.KisUndoRecordingSuspended());

    page.KsuspendUndoRecording();
    addItem ("B");
    // Starts and entries that arrive while recording is suspended are thrown away, not kept for
    // later. After resuming, only the group for C is on the stack.
    page.KpushUndoStart();
    EXPECT_TRUE (actions().isEmpty());
    page.KresumeUndoRecording();
    addItem ("C");
    EXPECT_EQ (juce::Array<int> ({ kStart, kAdded }), actions());
}

TEST_F (UndoStackTest, RefusedEntriesAreLogged)
{
    auto* item = addItem ("A");
    startClean();

    page.KpushUndoBuffer (kModified, nullptr);
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KpushUndoBuffer: Trying to push in empty object. Ignored!"));

    page.KpushUndoBuffer (7, item);
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KpushUndoBuffer: Invalid Type :7"));

    // Carries the object ID of an item without being one, so the ID alone must not decide how the
    // object is recorded.
    KComponent plain;
    plain.KBaseObject::KsetObjectID (kItemObjectID);
    page.KpushUndoBuffer (kModified, item);
    page.KpushUndoBuffer (kModified, &plain);
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KpushUndoBuffer: Unhandled object type! Abort push!"));

    page.KpushUndoStart();
    auto unbuilt = std::make_unique<Item>();
    unbuilt->KBaseObject::KsetObjectID (400013); // no class registered for it
    page.KpushUndoBuffer (kModified, unbuilt.get());
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KpushUndoBuffer: Error creating a copy of the object! Abort push!"));

    // Only the valid push and the explicit start are left; a refused push leaves no partial entry.
    // The modification stands first without a start, because pushing it directly opens no group.
    EXPECT_EQ (juce::Array<int> ({ kModified, kStart }), actions());
}

TEST_F (UndoStackTest, CopyWhoseChildIsGoneAndUnknownObjectsAreDropped)
{
    auto* item = addItem ("A");
    startClean();

    page.KpushUndoStart();
    page.KpushUndoBuffer (kModified, item);

    // The child goes without a record, so that no child answers to the copy's ID any more.
    page.KsuspendUndoRecording();
    page.KremoveChild (item);
    page.KresumeUndoRecording();

    auto stray = std::make_unique<KComponent>();
    stray->KBaseObject::KsetObjectID (123);
    page.KpushUndoBuffer (kRemoved, stray.release()); // the stack takes it

    const int before = destroyedCount();
    // The newest entry, the stray component, comes up first and is reported as unknown. The undo
    // still goes on to the copy, finds no child with its ID and deletes it, so both errors appear
    // in the log.
    page.KundoLastAction();
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KperformUndoAction: Undo Pop operation. Unknown object type :123"));
    EXPECT_TRUE (log.Kcontains ("KUndoableContainer::KperformUndoAction: Cannot obtain object to undo. Object ID:1"));
    EXPECT_EQ (before + 1, destroyedCount()); // the copy (the stray component is no stand-in)
    EXPECT_TRUE (page.KisUndoBufferEmpty());
}

TEST_F (UndoStackTest, ForeignObjectIsNotTakenByTheStack)
{
    Page other;
    auto foreign = Registrations::make<Item> (kItemObjectID, &other);
    auto* raw = foreign.get();
    other.KaddChild (foreign.release());
    startClean();

    // The item is a child of another page. This page must neither record the call nor set the keep
    // flag, since the stack would then claim an object that it does not own.
    page.KremoveChild (raw);
    EXPECT_TRUE (actions().isEmpty());
    EXPECT_FALSE (raw->KgetKeepFlag());
    EXPECT_TRUE (other.KisChild (raw));
}

TEST_F (UndoStackTest, ThousandsOfGroupsAreLegal)
{
    for (int i = 0; i < 2000; ++i)
        addItem ("Item");
    EXPECT_EQ (4000, actions().size());

    for (int i = 0; i < 2000; ++i)
        page.KundoLastAction();
    EXPECT_EQ (0, page.KgetNumChildren());
    EXPECT_TRUE (page.KisUndoBufferEmpty());
}

TEST_F (UndoStackTest, PopGivesBackTheNewestEntryAndStopsAtAGroupStart)
{
    auto* item = addItem ("A");
    int action = 0;
    KComponent* object = nullptr;
    ASSERT_TRUE (page.KpopUndoBuffer (action, object));
    EXPECT_EQ (kAdded, action);
    EXPECT_EQ (item, object);
    // The start marker ends the popping and stays on the stack, so a further call would stop at it
    // again.
    EXPECT_FALSE (page.KpopUndoBuffer (action, object));
    EXPECT_EQ (juce::Array<int> ({ kStart }), actions());
}

TEST_F (UndoStackTest, TheStackKeepsARemovedChildExactlyWhileItHoldsIt)
{
    auto* item = addItem ("Held");
    startClean();

    // Removed outside any held group, the child gets a group of its own.
    page.KremoveChild (item);
    EXPECT_EQ (juce::Array<int> ({ kStart, kRemoved }), actions());
    EXPECT_TRUE (item->KgetKeepFlag()); // held by the stack

    const int before = destroyedCount();
    page.KundoLastAction();
    EXPECT_TRUE (page.KisChild (item));
    EXPECT_FALSE (item->KgetKeepFlag()); // the page owns it again
    EXPECT_EQ (before, destroyedCount());

    // Popped by hand, the object passes to the caller with its flag cleared.
    page.KremoveChild (item);
    int action = 0;
    KComponent* object = nullptr;
    ASSERT_TRUE (page.KpopUndoBuffer (action, object));
    EXPECT_EQ (kRemoved, action);
    EXPECT_EQ (item, object);
    EXPECT_FALSE (item->KgetKeepFlag());
    // A popped removal has no other owner left, so the caller has to delete the object.
    std::unique_ptr<KComponent> owned (object);
}

TEST_F (UndoStackTest, ATakenChildBelongsToItsTakerAndIsNotRecorded)
{
    auto* item = addItem ("Taken");
    startClean();

    auto owned = page.KtakeChild (item);
    ASSERT_EQ (item, owned.get());
    EXPECT_FALSE (page.KisChild (item));
    EXPECT_FALSE (item->KgetKeepFlag());
    EXPECT_TRUE (page.KisUndoBufferEmpty());
    EXPECT_EQ ((EventLog { "page: removed 1" }), events);

    const int before = destroyedCount();
    page.KremoveAllChildren();
    // KremoveAllChildren has already run by now. A total of exactly one destroyed object means
    // that neither the page nor its stack deleted the taken child as well.
    owned.reset();
    EXPECT_EQ (before + 1, destroyedCount()); // deleted once, by its taker
}
