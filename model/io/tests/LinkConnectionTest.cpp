/*
 * Tests how a link between two module points is made, refused, found, tagged, pasted, moved and
 * removed. A link is owned by its source point and registered at its destination point, so the
 * tests check both ends after each change. The undo stack decides the fate of a removed link:
 * while recording it is kept for undo, and with recording suspended it is deleted. Tests therefore
 * clear the stack once their setting up is done and then compare the whole list of recorded
 * actions. Weak references show whether a link still exists without touching a deleted one.
 */
#include "model/io/tests/KIOTestWorld.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>

using namespace KIOTest;

namespace
{
    // One undoable step shows up in undoActions() as a group start followed by its changes, so a
    // single new link reads as kStart, kAdded.
    constexpr int kStart = KUndoableContainer::kGroupStart;
    constexpr int kAdded = KUndoableContainer::kChildAdded;
    constexpr int kRemoved = KUndoableContainer::kChildRemoved;

    /** Three pass-through modules a, b and c with two inputs and two outputs each. */
    class LinkConnectionTest : public ::testing::Test
    {
    protected:
        // Adding modules is itself recorded, so the stack is cleared last; otherwise the exact
        // comparisons of undo actions below would include it.
        void SetUp() override
        {
            a = world.addModule (kPassThrough, 2);
            b = world.addModule (kPassThrough, 2);
            c = world.addModule (kPassThrough, 2);
            world.startClean();
        }

        // Component IDs are read from the modules at run time, so the expected texts and maps are
        // built from them and not from fixed numbers.
        juce::uint16 id (TestModule* module) const { return module->KBaseObject::KgetComponentID(); }

        // Each test gets a fresh fixture and with it a fresh world. The modules belong to its
        // schematic; the three pointers only refer to them and must not be deleted here.
        World world;
        TestModule* a = nullptr;
        TestModule* b = nullptr;
        TestModule* c = nullptr;
    };
}

// Creates the link directly on the source point and follows one call through all its effects:
// ownership by the source, registration at the destination, the connected flags, the undo entry,
// the listener event and the modified flags up to the schematic.
TEST_F (LinkConnectionTest, NewLinkIsConnectedRecordedAndTold)
{
    auto* source = a->KgetOutputPoint (1);
    RecordingIOListener listener;
    source->KaddIOListener (&listener);

    auto* link = source->KcreateNewOutputLink (id (a), 1, id (b), 0);
    ASSERT_NE (nullptr, link);
    EXPECT_EQ (source, link->KgetParent());
    EXPECT_EQ (290000, link->KgetObjectID());
    EXPECT_EQ (link, b->KgetInputPoint (0)->KgetInputLink());
    EXPECT_EQ (b->KgetInputPoint (0), link->KgetRegisteredDestinationPoint());
    EXPECT_EQ (b, link->KgetDestinationComponent());
    EXPECT_EQ (a, link->KgetSourceComponent());
    EXPECT_TRUE (source->KisConnected());
    EXPECT_TRUE (b->KgetInputPoint (0)->KisConnected());
    EXPECT_TRUE (link->KisOutputToInputLink());
    EXPECT_EQ (juce::Array<int> ({ kStart, kAdded }), world.undoActions());
    EXPECT_EQ (juce::StringArray ("output " + juce::String (id (a)) + ".1>" + juce::String (id (b)) + ".0"), listener.events);
    EXPECT_TRUE (a->KisModified());
    EXPECT_TRUE (world.schematic.KisModified());
    // The match takes all four numbers: the same source and destination component with input 1 in
    // place of 0 is a different link.
    EXPECT_TRUE (source->KcheckLinkAlreadyExists (id (a), 1, id (b), 0));
    EXPECT_FALSE (source->KcheckLinkAlreadyExists (id (a), 1, id (b), 1));

    // The listener is a local, while the point lives on in the fixture's world until after the
    // test body, so it has to be unregistered before it goes out of scope.
    source->KremoveIOListener (&listener);
}

TEST_F (LinkConnectionTest, RefusedNewLinksLeaveNothingBehind)
{
    auto* source = a->KgetOutputPoint (0);

    // Another component's ID as source.
    EXPECT_EQ (nullptr, source->KcreateNewOutputLink (id (b), 0, id (c), 0));
    // The number in the message is the source ID that was passed in, here b's, although the point
    // belongs to a.
    EXPECT_TRUE (world.log.Kcontains ("KIO::KcreateNewOutputLink: Cannot Add link. Expected Comp ID : " + juce::String (id (b))));
    EXPECT_FALSE (source->KcheckLinkAlreadyExists (id (c), 0, id (b), 0));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : " + juce::String (id (c))));

    // A destination that already has its input: the link is not made at all, so that no
    // unconnectable wire is saved.
    ASSERT_NE (nullptr, world.connect (c, 0, b, 0));
    // The link from c to b was recorded, so the stack is emptied before the refused attempt. The
    // empty undo list below then proves that the refusal itself recorded nothing.
    world.startClean();
    EXPECT_EQ (nullptr, source->KcreateNewOutputLink (id (a), 0, id (b), 0));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddInputLink: Input alrady connected, cannot add link: 0"));
    EXPECT_TRUE (world.log.Kcontains ("KLink::KinitializeNewLink: Error connecting link! Abourt link add"));
    // The refused link must be gone from the source end as well: no entry in its list, no
    // connected flag and no undo step that would bring it back.
    EXPECT_TRUE (source->KgetOutputLinks().isEmpty());
    EXPECT_FALSE (source->KisConnected());
    EXPECT_TRUE (world.undoActions().isEmpty());

    // No point at the destination index, and an output as destination.
    EXPECT_EQ (nullptr, source->KcreateNewOutputLink (id (a), 0, id (b), 9));
    // Module b has inputs 0 and 1, so index 9 finds no point. The destination component exists,
    // and that makes the missing point an error.
    EXPECT_TRUE (world.log.Kcontains ("KLink::KreConnectLinks: Cannot get point. Error connecting inputs for destination object :" + juce::String (id (b))));

    // A destination that is not in the container stays unconnected at that end.
    auto* loose = source->KcreateNewOutputLink (id (a), 0, 77, 0);
    // The contrast with the case before: when the component itself cannot be found the link is
    // still created and owned by the source, with both destination pointers null.
    ASSERT_NE (nullptr, loose);
    EXPECT_EQ (nullptr, loose->KgetDestinationComponent());
    EXPECT_EQ (nullptr, loose->KgetRegisteredDestinationPoint());
}

// Calls the add and remove operations of a point directly, below the level that creates links. A
// point checks its own behaviour, whether it already has the link, and whether another point owns
// it, before it changes anything.
TEST_F (LinkConnectionTest, AddOperationsCheckBehaviourAndDuplicates)
{
    auto* link = world.connect (a, 0, b, 0);
    auto* source = a->KgetOutputPoint (0);
    auto* destination = b->KgetInputPoint (0);
    world.startClean();

    // The same link again: a warning, one entry, no undo entry.
    EXPECT_TRUE (source->KaddOutputLink (link));
    // Adding the same link twice counts as success, but the list must not hold the pointer twice,
    // since the point owns its output links.
    EXPECT_EQ (1, source->KgetOutputLinks().size());
    EXPECT_TRUE (world.undoActions().isEmpty());
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddOutputLink: IO point already has the link added to point: 0"));

    // Wrong behaviours.
    EXPECT_FALSE (destination->KaddOutputLink (link));
    EXPECT_FALSE (source->KaddInputLink (link));
    EXPECT_FALSE (destination->KaddInOutSourceLink (link));
    EXPECT_FALSE (destination->KremoveInOutDestLink (link));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddOutputLink: Wrong point type cannot add output to input point: 0"));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddInputLink: Wrong point type cannot add input link pointer to point: 0"));

    // The input keeps its first link; the same link again is fine.
    KLink other;
    // This link is a bare local that serves as a different address. Because it is refused, the
    // input keeps no pointer to it, which matters as it is destroyed at the end of the test.
    EXPECT_FALSE (destination->KaddInputLink (&other));
    EXPECT_EQ (link, destination->KgetInputLink());
    EXPECT_TRUE (destination->KaddInputLink (link));
    EXPECT_FALSE (destination->KremoveInputLink (&other));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KremoveInputLink: Cannot remove input link for point : 0"));

    // A link owned by one point is not taken by a second, of either owning kind, and the
    // refusal is logged.
    EXPECT_FALSE (a->KgetOutputPoint (1)->KaddOutputLink (link));
    // Two owners would mean two points answering for the lifetime of one link, so the second
    // output's list has to stay empty.
    EXPECT_TRUE (a->KgetOutputPoint (1)->KgetOutputLinks().isEmpty());
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddOutputLink: Link is owned by another point, cannot add link to point: 1"));

    // In-out points are reached through KgetInputPoint too; index 1 is the second of the two in
    // this layout.
    auto* inOut = world.addModule (kInOutModule)->KgetInputPoint (1);
    ASSERT_EQ (K_IO_INOUT, inOut->KgetBehaviour());
    // Adding the in-out module was recorded, so the stack is cleared again before the check that
    // the refusal leaves no entry.
    world.startClean();
    EXPECT_FALSE (inOut->KaddInOutSourceLink (link));
    EXPECT_TRUE (inOut->KgetInOutSourceLinks().isEmpty());
    EXPECT_TRUE (world.undoActions().isEmpty());
    EXPECT_TRUE (world.log.Kcontains ("KIO::KaddInOutSourceLink: Link is owned by another point, cannot add link to point: 1"));
    // After all the refusals the link still sits with its first owner.
    EXPECT_TRUE (source->KgetOutputLinks().contains (link));
}

// One output feeds both inputs of b. Removing the first link frees input 0 at once, but the output
// stays connected until its last link is gone, so the flag has to be worked out from the remaining
// links.
TEST_F (LinkConnectionTest, ConnectedFlagFollowsTheLinks)
{
    auto* first = world.connect (a, 0, b, 0);
    auto* second = world.connect (a, 0, b, 1);
    auto* source = a->KgetOutputPoint (0);

    source->KremoveLinkNotifyRemoved (first);
    EXPECT_TRUE (source->KisConnected());
    EXPECT_FALSE (b->KgetInputPoint (0)->KisConnected());

    source->KremoveLinkNotifyRemoved (second);
    EXPECT_FALSE (source->KisConnected());
    EXPECT_FALSE (b->KgetInputPoint (1)->KisConnected());
}

// While recording is on, removal detaches a link from both ends but hands the object to the undo
// stack. Undo must bring back that very object, not an equal copy, which is why pointers are
// compared.
TEST_F (LinkConnectionTest, RemovedLinkIsKeptForUndoAndComesBack)
{
    auto* link = world.connect (a, 1, b, 0);
    auto* source = a->KgetOutputPoint (1);
    RecordingIOListener listener;
    source->KaddIOListener (&listener);
    world.startClean();

    // The reference turns null if the link is deleted, so the test can ask whether it survived
    // before it uses the raw pointer.
    juce::WeakReference<KComponent> watch (link);
    source->KremoveLinkNotifyRemoved (link);

    ASSERT_NE (nullptr, watch.get());
    // The keep flag marks a link that is detached but still held for undo. It is set on removal
    // and must be cleared again when the link returns.
    EXPECT_TRUE (link->KgetKeepFlag());
    EXPECT_EQ (juce::Array<int> ({ kStart, kRemoved }), world.undoActions());
    EXPECT_TRUE (source->KgetOutputLinks().isEmpty());
    EXPECT_EQ (nullptr, b->KgetInputPoint (0)->KgetInputLink());
    EXPECT_EQ (nullptr, link->KgetRegisteredDestinationPoint());
    EXPECT_EQ (juce::StringArray ("output deleted"), listener.events);

    world.schematic.KundoLastAction();
    ASSERT_NE (nullptr, watch.get());
    EXPECT_FALSE (link->KgetKeepFlag());
    EXPECT_EQ (link, source->KgetOutputLinks()[0]);
    EXPECT_EQ (link, b->KgetInputPoint (0)->KgetInputLink());
    // Listeners hear of a link that comes back through the same event as for a new one, after the
    // earlier deletion event.
    EXPECT_EQ (juce::StringArray ("output deleted", "output " + juce::String (id (a)) + ".1>" + juce::String (id (b)) + ".0"),
               listener.events);
    // Putting the link back must not be recorded as a new addition, or the undo would leave
    // another undo step behind.
    EXPECT_TRUE (world.schematic.KisUndoBufferEmpty());

    source->KremoveIOListener (&listener);
}

// The opposite of undoing a removal: here the undo takes the link out and deletes it, because no
// step remains that could bring it back.
TEST_F (LinkConnectionTest, UndoOfACreatedLinkDeletesIt)
{
    world.connect (a, 0, b, 1);
    juce::WeakReference<KComponent> watch (a->KgetOutputPoint (0)->KgetOutputLinks()[0]);

    world.schematic.KundoLastAction();
    EXPECT_EQ (nullptr, watch.get());
    EXPECT_FALSE (a->KgetOutputPoint (0)->KisConnected());
    EXPECT_EQ (nullptr, b->KgetInputPoint (1)->KgetInputLink());
}

// With recording suspended a removed link has nobody to keep it, so it must be deleted at once.
// Creating a link still works in that state but leaves no undo entry.
TEST_F (LinkConnectionTest, WithoutRecordingNothingIsKeptAndTheLinkIsDeleted)
{
    auto* link = world.connect (a, 0, b, 0);
    world.startClean();
    juce::WeakReference<KComponent> watch (link);

    world.schematic.KsuspendUndoRecording();
    auto* again = world.connect (a, 1, c, 1);
    a->KgetOutputPoint (0)->KremoveLinkNotifyRemoved (link);
    // Each suspend needs its resume, also here where the stack is merely inspected afterwards.
    // From this point the raw pointer to the removed link is dead, so the weak reference is asked
    // instead.
    world.schematic.KresumeUndoRecording();

    EXPECT_NE (nullptr, again);
    EXPECT_EQ (nullptr, watch.get());
    EXPECT_EQ (nullptr, b->KgetInputPoint (0)->KgetInputLink());
    EXPECT_TRUE (world.undoActions().isEmpty());
}

// Three separate link objects with the same ends all get into the list, since adding compares link
// objects and not their ends. The clean-up has to find them by their ends and keep the first.
TEST_F (LinkConnectionTest, ThreeEqualLinksLeaveOne)
{
    auto* source = a->KgetOutputPoint (0);
    for (int i = 0; i < 3; ++i)
    {
        auto link = std::make_unique<KLink>();
        link->KinitializeNewLink (0, id (a), 0, id (b), 1);
        // The point takes ownership here, so the unique_ptr lets go in the same expression.
        ASSERT_TRUE (source->KaddOutputLink (link.release()));
    }

    juce::WeakReference<KComponent> kept (source->KgetOutputLinks()[0]);
    world.startClean();

    // The result is false when duplicates were found and removed; the second call below finds a
    // clean list and returns true.
    EXPECT_FALSE (source->KremoveDuplicateOutputLinks());
    EXPECT_EQ (1, source->KgetOutputLinks().size());
    EXPECT_EQ (kept.get(), source->KgetOutputLinks()[0]);
    // Messages are counted, since a search for the text could not tell one from two. Three equal
    // links leave one, so two removals are logged.
    int logged = 0;
    for (const auto& message : world.log.KgetMessages())
        logged += message == "KIO::KremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates" ? 1 : 0;
    EXPECT_EQ (2, logged);
    EXPECT_TRUE (world.undoActions().isEmpty());
    EXPECT_TRUE (source->KremoveDuplicateOutputLinks());
}

TEST_F (LinkConnectionTest, DeletedDuplicatesLeaveTheInOutPointTheyEndAt)
{
    // An in-out point takes any number of links, so both duplicates are registered there.
    auto* inOut = world.addModule (kInOutModule);
    auto* source = a->KgetOutputPoint (0);
    // The second call with the same ends succeeds because of the in-out destination; a plain input
    // would refuse it, being limited to one link.
    ASSERT_NE (nullptr, source->KcreateNewOutputLink (id (a), 0, id (inOut), 1));
    ASSERT_NE (nullptr, source->KcreateNewOutputLink (id (a), 0, id (inOut), 1));
    auto* target = inOut->KgetInputPoint (1);
    ASSERT_EQ (2, target->KgetInOutDestLinks().size());

    EXPECT_FALSE (source->KremoveDuplicateOutputLinks());
    // The deleted duplicate must also leave the destination's list. Otherwise the in-out point
    // would keep a pointer to a deleted link, and the disconnect below would run into it.
    ASSERT_EQ (1, target->KgetInOutDestLinks().size());
    EXPECT_EQ (source->KgetOutputLinks()[0], target->KgetInOutDestLinks()[0]);

    // This time the release starts at the destination. Recording is suspended so that the
    // remaining link is deleted and not kept, and the source at the other end must lose its
    // connected flag as well.
    world.schematic.KsuspendUndoRecording();
    target->KdisconnectLinks();
    world.schematic.KresumeUndoRecording();
    EXPECT_FALSE (source->KisConnected());
}

// The in-out flag of a link tells how it starts, not how it is held at its end. The test crosses
// the two kinds both ways to show that detaching goes by the place of registration and not by the
// flag.
TEST_F (LinkConnectionTest, LinkLeavesTheDestinationWhereItWasRegistered)
{
    // A plain link (in-out flag 0) that ends at an in-out point is held there as an in-out
    // destination link; detaching it must take it off that place.
    auto* inOut = world.addModule (kInOutModule);
    auto* source = a->KgetOutputPoint (0);
    auto* link = source->KcreateNewOutputLink (id (a), 0, id (inOut), 1);
    ASSERT_NE (nullptr, link);
    EXPECT_EQ (0, link->KgetInOut());
    ASSERT_TRUE (inOut->KgetInputPoint (1)->KgetInOutDestLinks().contains (link));

    source->KremoveLinkNotifyRemoved (link); // kept by the undo stack
    EXPECT_TRUE (inOut->KgetInputPoint (1)->KgetInOutDestLinks().isEmpty());
    EXPECT_FALSE (inOut->KgetInputPoint (1)->KisConnected());

    // An in-out link (flag 1) that ends at a plain input is held there as its input link.
    auto* inOutSource = inOut->KgetInputPoint (0);
    // This call makes the link with flag 1, although it ends at the plain input 1 of c.
    auto* inOutLink = inOutSource->KcreateNewInputAndOutputSourceLink (id (inOut), 0, id (c), 1);
    ASSERT_NE (nullptr, inOutLink);
    EXPECT_EQ (1, inOutLink->KgetInOut());
    EXPECT_EQ (inOutLink, c->KgetInputPoint (1)->KgetInputLink());

    world.startClean(); // the stack deletes what it held
    inOutSource->KremoveLinkNotifyReplaced (inOutLink);
    // Clearing the stack may delete the link, so from here on nothing but c's side is examined.
    world.startClean();
    EXPECT_EQ (nullptr, c->KgetInputPoint (1)->KgetInputLink());
    EXPECT_FALSE (c->KgetInputPoint (1)->KisConnected());
}

TEST_F (LinkConnectionTest, ReconnectingToAnotherComponentLeavesTheOldDestination)
{
    auto* link = world.connect (a, 0, b, 0);
    // Initialising a link that is already connected moves it. The source stays output 0 of a,
    // while the destination changes from input 0 of b to input 1 of c, so b must be released
    // before c takes the link.
    link->KinitializeNewLink (0, id (a), 0, id (c), 1);

    EXPECT_TRUE (world.log.Kcontains ("KLink::KreConnectLinks: Reconnecting with a different destination object"));
    EXPECT_EQ (nullptr, b->KgetInputPoint (0)->KgetInputLink());
    EXPECT_FALSE (b->KgetInputPoint (0)->KisConnected());
    EXPECT_EQ (link, c->KgetInputPoint (1)->KgetInputLink());

    // Moving to a destination that is gone leaves the old one too.
    link->KinitializeNewLink (0, id (a), 0, 99, 0);
    // No component has ID 99, so there is no new end to register at. The old registration must
    // still be dropped, or c would show a link that no longer points to it.
    EXPECT_EQ (nullptr, c->KgetInputPoint (1)->KgetInputLink());
    EXPECT_EQ (nullptr, link->KgetRegisteredDestinationPoint());
}

// Two links end at the same in-out point: one from the module's own other in-out point, one from a
// plain output of a. Each is owned elsewhere, so disconnecting the target has to reach back to
// both owners.
TEST_F (LinkConnectionTest, ReleasingAnInOutPointDeletesBothIncomingLinks)
{
    auto* inOut = world.addModule (kInOutModule);
    auto* target = inOut->KgetInputPoint (1);
    auto* first = inOut->KgetInputPoint (0)->KcreateNewInputAndOutputSourceLink (id (inOut), 0, id (inOut), 1);
    auto* second = world.connect (a, 1, inOut, 1);
    ASSERT_NE (nullptr, first);
    ASSERT_NE (nullptr, second);
    ASSERT_EQ (2, target->KgetInOutDestLinks().size());
    juce::WeakReference<KComponent> firstWatch (first), secondWatch (second);

    world.schematic.KsuspendUndoRecording();
    target->KdisconnectLinks();
    world.schematic.KresumeUndoRecording();

    // The list shrinks while the links are deleted, so both references are checked: a walk that
    // stepped over an entry would leave the second link alive.
    EXPECT_EQ (nullptr, firstWatch.get());
    EXPECT_EQ (nullptr, secondWatch.get());
    EXPECT_TRUE (target->KgetInOutDestLinks().isEmpty());
    EXPECT_FALSE (target->KisConnected());
    EXPECT_FALSE (inOut->KgetInputPoint (0)->KisConnected());
    EXPECT_FALSE (a->KgetOutputPoint (1)->KisConnected());
}

// The links cover each direction around b: a to b, two from b to c, and one from c back to b.
// Removing b has to detach those it owns as well as those that other modules own.
TEST_F (LinkConnectionTest, RemovingAComponentLeavesNoPointerToItsLinks)
{
    world.connect (a, 0, b, 0);
    world.connect (b, 0, c, 0);
    world.connect (b, 1, c, 1);
    auto* back = world.connect (c, 1, b, 1);
    ASSERT_NE (nullptr, back);
    world.startClean();

    // The group joins the module's removal and that of its links into one step, so that a single
    // undo restores them together. It has to be closed before the undo.
    world.schematic.KbeginUndoGroup();
    world.schematic.KremoveChild (b);
    world.schematic.KendUndoGroup();

    EXPECT_FALSE (a->KgetOutputPoint (0)->KisConnected());
    EXPECT_EQ (nullptr, c->KgetInputPoint (0)->KgetInputLink());
    EXPECT_EQ (nullptr, c->KgetInputPoint (1)->KgetInputLink());
    // This link belongs to c and not to the removed module, yet it must leave c's list because its
    // destination is gone.
    EXPECT_TRUE (c->KgetOutputPoint (1)->KgetOutputLinks().isEmpty());

    // Undo brings the module back first, then its four links.
    world.schematic.KundoLastAction();
    EXPECT_EQ (b, world.schematic.KgetChildByID (id (b)));
    EXPECT_TRUE (a->KgetOutputPoint (0)->KisConnected());
    EXPECT_EQ (b->KgetOutputPoint (0)->KgetOutputLinks()[0], c->KgetInputPoint (0)->KgetInputLink());
    EXPECT_EQ (back, b->KgetInputPoint (1)->KgetInputLink());

    // Removed again, and the undo stack with the module and its links thrown away: what
    // remains refers to nothing that was deleted (the sanitizer run checks this too).
    world.schematic.KremoveChild (b);
    world.schematic.KclearUndoBuffer();
    // Clearing the stack deleted b, so the fixture's pointer to it must not be used any more. The
    // loop visits both inputs and both outputs of the two modules that are left.
    for (auto* module : { a, c })
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (nullptr, module->KgetInputPoint (i)->KgetInputLink());
            EXPECT_FALSE (module->KgetOutputPoint (i)->KisConnected());
        }
}

TEST_F (LinkConnectionTest, LinksOfARebuiltPointStayUndoableAfterThePointIsGone)
{
    // A link removed for undo, then its source point deleted by a smaller input count: undo
    // finds the point again through the container and puts the link back.
    auto* link = world.connect (a, 1, b, 0);
    world.startClean();
    a->KgetOutputPoint (1)->KremoveLinkNotifyRemoved (link);

    // The changes of the input count stay off the stack, so the link's removal remains the last
    // action and is the one undone below.
    world.schematic.KsuspendUndoRecording();
    ASSERT_TRUE (a->KsetPropertyData (10, 1)); // output 1 goes
    ASSERT_TRUE (a->KsetPropertyData (10, 2)); // and comes back as a new point
    world.schematic.KresumeUndoRecording();

    world.schematic.KundoLastAction();
    EXPECT_EQ (link, a->KgetOutputPoint (1)->KgetOutputLinks()[0]);
    // The link comes back with the new point as its parent; its old parent was deleted with the
    // smaller input count.
    EXPECT_EQ (a->KgetOutputPoint (1), link->KgetParent());
    EXPECT_EQ (link, b->KgetInputPoint (0)->KgetInputLink());
}

// Copies modules first and their links afterwards, as a paste does: a link is recreated when both
// its ends are among the copied components, with the IDs translated and the drawing shifted.
TEST_F (LinkConnectionTest, PastedComponentsAreLinkedThroughTheIDMaps)
{
    auto* ab = world.connect (a, 0, b, 1);
    ab->KsetStartPoint (10, 20);
    ab->KsetEndPoint (50, 60);
    ab->KsetLinkType (2);
    ab->KsetBendPoint (0, 30, 20);
    ab->KsetBendPoint (1, 30, 60);
    world.connect (a, 1, c, 0); // c is not copied: this link is not recreated

    // The editor pastes copies of a and b.
    auto copyOf = [this] (TestModule* original)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (original->KgetObjectID(), &world.schematic, nullptr));
        // Ownership passes to the raw pointer here and on to the schematic when the copy is added.
        auto* copy = dynamic_cast<TestModule*> (made.release());
        original->KobjectClone (copy, false);
        // The ID is cleared before the copy is added, because the copy needs one that differs from
        // the original's for the maps below to tell them apart.
        copy->KBaseObject::KsetComponentID (0);
        world.schematic.KaddChild (copy);
        return copy;
    };

    auto* a2 = copyOf (a);
    auto* b2 = copyOf (b);
    // The two arrays are read side by side: the ID at a position in the first is replaced by the
    // one at the same position in the second. c is in neither.
    const juce::Array<juce::uint16> oldIDs { id (a), id (b) };
    const juce::Array<juce::uint16> newIDs { id (a2), id (b2) };
    world.startClean();

    // The last two arguments shift the drawing by 100 across and 5 down. Both copies are
    // processed, but b has no outgoing links, so one new link is all that results.
    EXPECT_TRUE (a2->KreConnectComponentLinksFromPastedObjects (a, oldIDs, newIDs, 100, 5));
    EXPECT_TRUE (b2->KreConnectComponentLinksFromPastedObjects (b, oldIDs, newIDs, 100, 5));

    ASSERT_EQ (1, a2->KgetOutputPoint (0)->KgetOutputLinks().size());
    auto* pasted = a2->KgetOutputPoint (0)->KgetOutputLinks()[0];
    EXPECT_TRUE (pasted->KisSameLink (id (a2), 0, id (b2), 1));
    EXPECT_EQ (pasted, b2->KgetInputPoint (1)->KgetInputLink());
    // The start point (10, 20) becomes (110, 25), and the second bend point (30, 60) becomes (130,
    // 65).
    EXPECT_EQ (110, pasted->KgetStartX());
    EXPECT_EQ (25, pasted->KgetStartY());
    EXPECT_EQ (130, pasted->KgetBendPointsX()[1]);
    EXPECT_EQ (65, pasted->KgetBendPointsY()[1]);
    EXPECT_TRUE (a2->KgetOutputPoint (1)->KgetOutputLinks().isEmpty());
    EXPECT_TRUE (b2->KgetInputPoint (1)->KisConnected());
    EXPECT_FALSE (b2->KgetInputPoint (0)->KisConnected());

    // The originals keep their own links; the paste is one undoable link addition.
    EXPECT_EQ (ab, b->KgetInputPoint (1)->KgetInputLink());
    EXPECT_EQ (juce::Array<int> ({ kStart, kAdded }), world.undoActions());
    EXPECT_FALSE (a2->KreConnectComponentLinksFromPastedObjects (nullptr, oldIDs, newIDs, 0, 0));
}

// A tag is a name for the wire that leaves an output point, so all links of that point answer for
// it, although the text is stored on single links. Checking a name returns true while it is still
// free.
TEST_F (LinkConnectionTest, WireTagsOfOutputPoints)
{
    auto* first = world.connect (a, 0, b, 0);
    auto* second = world.connect (a, 0, b, 1);
    world.connect (c, 0, a, 0);
    auto* source = a->KgetOutputPoint (0);

    juce::String name;
    EXPECT_FALSE (source->KhasLinkTag (name));
    EXPECT_TRUE (source->KapplyLinkTagName ("Bus")); // nothing tagged, nothing changed
    EXPECT_FALSE (first->KgetTagFlag());

    second->KsetLinkTag (true, "Old");
    EXPECT_TRUE (source->KapplyLinkTagName ("Bus"));
    // Applying a name changes the links that already carry a tag: "Old" becomes "Bus" on the
    // second, and the first keeps its empty text. The first still reports "Bus", as it asks its
    // source point and not just itself.
    EXPECT_EQ ("", first->KgetTag());
    EXPECT_EQ ("Bus", second->KgetTag());
    EXPECT_TRUE (first->KhasLinkTag (name));
    EXPECT_EQ ("Bus", name);

    EXPECT_FALSE (source->KcheckLinkTagName ("Bus"));
    // Names are compared with their case, so "bus" is free while "Bus" is taken.
    EXPECT_TRUE (source->KcheckLinkTagName ("bus"));
    EXPECT_TRUE (a->KcheckLinkTagName ("Bus", source)); // the excluded point's own tags do not count
    EXPECT_FALSE (a->KcheckLinkTagName ("Bus", nullptr));
    EXPECT_TRUE (c->KcheckLinkTagName ("Bus", nullptr));
    EXPECT_TRUE (first->KcheckLinkTagName ("Bus")); // through the container, the source excluded
    // Now another module's output carries the name too. Leaving out the link's own source no
    // longer helps, and the same check fails.
    c->KgetOutputPoint (0)->KgetOutputLinks()[0]->KsetLinkTag (true, "Bus");
    EXPECT_FALSE (first->KcheckLinkTagName ("Bus"));

    // Tags belong to outputs, so an input point answers false to all three calls, and even a name
    // nobody uses is not reported as free.
    auto* input = b->KgetInputPoint (0);
    EXPECT_FALSE (input->KhasLinkTag (name));
    EXPECT_FALSE (input->KapplyLinkTagName ("x"));
    EXPECT_FALSE (input->KcheckLinkTagName ("x"));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KhasLinkTag: Trying to check name tag for an input point"));
    EXPECT_TRUE (world.log.Kcontains ("KIO::KapplyLinkTagName: Trying to modify name tag for an input point"));
}

// Looks up one link in several ways: by destination ID and index, by destination point, and
// through the schematic by all four numbers. The in-out list is searched separately and does not
// contain it.
TEST_F (LinkConnectionTest, FindingLinks)
{
    auto* link = world.connect (a, 1, b, 0);
    auto* source = a->KgetOutputPoint (1);

    EXPECT_EQ (link, source->KfindOutputLink (id (b), 0));
    EXPECT_EQ (nullptr, source->KfindOutputLink (id (b), 1));
    EXPECT_EQ (nullptr, source->KfindInOutSourceLink (id (b), 0));
    EXPECT_EQ (link, source->KfindOutputLinkToPoint (b->KgetInputPoint (0)));
    // The search goes through the links that the asked point owns, so the destination input finds
    // nothing even though the link ends there.
    EXPECT_EQ (nullptr, b->KgetInputPoint (0)->KfindOutputLinkToPoint (b->KgetInputPoint (0)));
    EXPECT_EQ (static_cast<KLinkAccess*> (link), world.schematic.KfindOutputLink (id (a), 1, id (b), 0));
}
