/*
 * Checks how a container adds, finds, orders, names, loads, saves, copies and draws its children.
 * The fixture gives each test a fresh Plain container, a captured log and an event list that the
 * listeners write to. Most tests add children through the fixture's helper, act on the container,
 * then compare IDs, display orders, listener events, log lines or saved XML with fixed
 * expectations. Ownership is followed through a running count of destroyed test objects. Loading
 * is tested both for what it accepts and for the rollback after a failure part way.
 */
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"
#include "project/KContainerEditingAttributes.h"
#include "project/tests/KProjectTestObjects.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"

#include <gtest/gtest.h>

using namespace KProjectTest;

namespace
{
    /** A named container with no undo stack that takes COMPONENT and PAGE elements. */
    struct Plain : KNamedContainer
    {
        // Matching against these tags decides which elements a load takes as children. An element
        // with another tag, such as OTHER in LoadsAcceptedChildrenAndSkipsTheRest, is passed over
        // without an error.
        Plain() { KsetAcceptedChildTags ({ "COMPONENT", "PAGE" }); }
        bool KsaveXML (juce::OutputStream& s, int a, int b, int c) override { return writeElement<KNamedContainer> (*this, "PLAIN", s, a, b, c); }
    };

    // Member order matters here. Registrations is constructed with a reference to the event list,
    // so the list has to be declared before it. Members are destroyed in reverse order, so the
    // container and its children go first, while the registrations, the events and the log still
    // exist.
    class BaseContainerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The object ID is set before KobjectInitialize, the same order as in the add helper
            // and for the other containers that the tests initialise.
            container.KBaseObject::KsetObjectID (130003);
            container.KobjectInitialize();
        }

        // Builds an Item, adds it to the target (the fixture's container by default) and returns a
        // plain pointer that stays valid while the container keeps the child. A componentID of 0
        // asks the container to assign an ID; any other value is kept, even when it is a
        // duplicate.
        Item* add (const juce::String& name, int componentID = 0, KBaseContainer* target = nullptr)
        {
            auto* into = target != nullptr ? target : &container;
            auto item = std::make_unique<Item>();
            item->KsetParent (dynamic_cast<KBaseObject*> (into));
            item->KBaseObject::KsetObjectID (kItemObjectID);
            item->KobjectInitialize();
            // Name and ID are set before the add because the container looks at both while adding:
            // it may change the name to a unique one and registers or assigns the ID.
            item->KsetName (name);
            item->KsetComponentID ((juce::uint16) componentID);
            // The pointer is read before the move, since the unique_ptr is empty afterwards. The
            // expectation then shows that the owning KaddChild returns the object it was given.
            auto* raw = item.get();
            EXPECT_EQ (raw, into->KaddChild (std::move (item)));
            return raw;
        }

        // Lists the child names by rising display order. The loop has no increment of its own:
        // KgetChildByOrder takes the order by reference and moves it on, even when it finds
        // nobody. Orders from 20 up are not looked at.
        juce::StringArray namesInOrder()
        {
            juce::StringArray names;
            for (int order = 0; order < 20;)
                if (auto* named = dynamic_cast<KNamedComponent*> (container.KgetChildByOrder (order)))
                    names.add (named->KgetName());
            return names;
        }

        KTest::KLogCapture log { K_LOG_INFO };
        EventLog events;
        Registrations registrations { events };
        Plain container;
    };
}

// A released ID is handed out again before a higher one is drawn. A and B get 1 and 2; once 1 is
// removed, C takes 1 and D gets 3.
TEST_F (BaseContainerTest, NewChildrenGetTheNextFreeIDAndReuseReleasedOnes)
{
    auto* first = add ("A");
    auto* second = add ("B");
    EXPECT_EQ (1, first->KgetComponentID());
    EXPECT_EQ (2, second->KgetComponentID());
    EXPECT_EQ (first, container.KgetChildByID (1));

    container.KremoveChildByID (1);
    EXPECT_EQ (nullptr, container.KgetChildByID (1));
    EXPECT_EQ (1, add ("C")->KgetComponentID());
    EXPECT_EQ (3, add ("D")->KgetComponentID());

    // An ID that no child has is ignored, so B, C and D remain.
    container.KremoveChildByID (99); // nothing there
    EXPECT_EQ (3, container.KgetNumChildren());
}

TEST_F (BaseContainerTest, ChildrenKeepTheirOwnIDs)
{
    auto* seven = add ("Seven", 7);
    EXPECT_EQ (7, seven->KgetComponentID());
    EXPECT_EQ (seven, container.KgetChildByID (7));

    // New IDs are drawn above the largest one registered, so they never meet an ID that a
    // loaded file may still refer to.
    EXPECT_EQ (8, add ("New")->KgetComponentID());
}

// Two children may share an ID, but only the first to register it owns it. The twin is still added
// and keeps the number 7, while a lookup of 7 finds the holder.
TEST_F (BaseContainerTest, DuplicateIDIsLoggedAndTheTwinCannotFreeIt)
{
    auto* holder = add ("Holder", 7);
    auto* twin = add ("Twin", 7);

    EXPECT_EQ (2, container.KgetNumChildren());
    EXPECT_EQ (7, twin->KgetComponentID());
    EXPECT_EQ (holder, container.KgetChildByID (7));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KaddChild: duplicate child compID. Cannot add to ID list :7"));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KaddChild: duplicate child compID :7"));

    // Removing the twin must not release 7, because that would let a new child take the ID while
    // the holder still uses it. Only the holder's own removal frees it, after which the next new
    // child gets 7.
    container.KremoveChild (twin);
    EXPECT_EQ (holder, container.KgetChildByID (7));
    EXPECT_NE (7, add ("Fresh")->KgetComponentID()); // 7 is still held

    container.KremoveChild (holder);
    EXPECT_EQ (nullptr, container.KgetChildByID (7));
    EXPECT_EQ (7, add ("Reuses")->KgetComponentID());
}

// Removal closes the gap in the display orders. A, B, C and D have 0 to 3; without B, C moves to 1
// and D to 2, so the highest index is 2.
TEST_F (BaseContainerTest, RemovingAChildCompactsTheOrder)
{
    add ("A");
    auto* b = add ("B");
    add ("C");
    add ("D");
    container.KremoveChild (b);

    EXPECT_EQ (2, container.KgetHighestOrderIndex());
    EXPECT_EQ (juce::StringArray ({ "A", "C", "D" }), namesInOrder());

    // Past the last child the lookup returns null but still advances the order by one. Callers
    // that loop on the order, such as namesInOrder, depend on this to come to an end.
    int order = 5;
    EXPECT_EQ (nullptr, container.KgetChildByOrder (order));
    EXPECT_EQ (6, order);
}

TEST_F (BaseContainerTest, StackingOrderOperations)
{
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");

    // A is moved above the highest order, 2, and the new order 3 is returned. An unknown ID such
    // as 99 moves nobody and returns the same 3.
    EXPECT_EQ (3, container.KbringChildToFront (a->KgetComponentID()));
    EXPECT_EQ (juce::StringArray ({ "B", "C", "A" }), namesInOrder());
    EXPECT_EQ (3, container.KbringChildToFront (99));

    container.KsendChildToBack (c->KgetComponentID());
    EXPECT_EQ (juce::StringArray ({ "C", "B", "A" }), namesInOrder());

    // Placing A at 1 pushes B, which stood there, further up, while C below it stays at 0.
    EXPECT_EQ (1, container.KsetChildOrder (a, 1));
    EXPECT_EQ (juce::StringArray ({ "C", "A", "B" }), namesInOrder());

    // The target place is cleared before the object is known to be a child. Making room at 0 for
    // the stranger therefore moves C from 0 to 1 and leaves nobody at 0.
    KNamedComponent stranger;
    EXPECT_EQ (3, container.KsetChildOrder (&stranger, 0));
    EXPECT_EQ (1, c->KgetDisplayOrder()); // shifted all the same

    // Compacting renumbers from 0 without changing the sequence: C, A and B get 0, 1 and 2, and
    // the highest index, 2, is returned.
    EXPECT_EQ (2, container.KcompactChildOrder());
    EXPECT_EQ (juce::StringArray ({ "C", "A", "B" }), namesInOrder());
    EXPECT_EQ (0, c->KgetDisplayOrder());
    juce::ignoreUnused (b);
}

// An order set before the add is kept, gaps included. A child without one goes above the highest,
// so after 9 the next gets 10.
TEST_F (BaseContainerTest, ChildrenWithAnOrderKeepIt)
{
    auto item = std::make_unique<Item>();
    item->KsetDisplayOrder (9);
    // release() hands the item to the overload that takes a plain pointer. From here on the
    // container owns it, so the test must not delete it.
    container.KaddChild (item.release());
    EXPECT_EQ (9, container.KgetHighestOrderIndex());
    EXPECT_EQ (10, add ("Next")->KgetDisplayOrder());
}

TEST_F (BaseContainerTest, NamesAreMadeUniqueWithoutRegardToCase)
{
    // The first flag creates the name registry, the second the second ID registry. Names are made
    // unique only while a name registry exists.
    container.KcreateUniqueRegistries (true, false);
    // The elements of a braced list are evaluated left to right, so the four adds run in the order
    // written and the suffixes are predictable. The comparison ignores case, yet each child keeps
    // its own spelling: the fourth becomes gain-3.
    const juce::String added[] = { add ("Gain")->KgetName(), add ("Gain")->KgetName(), add ("Gain")->KgetName(), add ("gain")->KgetName() };
    EXPECT_EQ ("Gain", added[0]);
    EXPECT_EQ ("Gain-1", added[1]);
    EXPECT_EQ ("Gain-2", added[2]);
    EXPECT_EQ ("gain-3", added[3]);

    // KgetUniqueChildName only proposes a name. The second call gives GAIN-4 again because the
    // first did not reserve it.
    EXPECT_EQ ("GAIN-4", container.KgetUniqueChildName ("GAIN"));
    EXPECT_EQ ("GAIN-4", container.KgetUniqueChildName ("GAIN")); // nothing registered
    EXPECT_EQ ("Gain-1", container.KgetChildNameByID (2));
    EXPECT_EQ ("", container.KgetChildNameByID (42));

    // A removed child's name is free again.
    container.KremoveChildByID (2);
    EXPECT_EQ ("Gain-1", add ("Gain-1")->KgetName());
}

// Without a registry there is nothing to compare with: equal names are accepted, and reserving or
// releasing a name succeeds whether or not a child has it.
TEST_F (BaseContainerTest, WithoutANameRegistryNamesStayAsTheyAre)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ ("Gain", add ("Gain")->KgetName());
    EXPECT_FALSE (container.KhasNameRegistry());
    EXPECT_TRUE (container.KreserveChildName ("Gain"));
    EXPECT_TRUE (container.KreleaseChildName ("Nothing"));
}

TEST_F (BaseContainerTest, RegistriesAreReplacedByTheFactoryHook)
{
    container.KcreateUniqueRegistries (true, true);
    EXPECT_TRUE (container.KhasNameRegistry());
    ASSERT_NE (nullptr, container.KgetSecondIDRegistry());
    EXPECT_TRUE (container.KreserveChildName ("X"));
    // The reservation of X also covers x, because the registry ignores case.
    EXPECT_FALSE (container.KreserveChildName ("x"));

    container.KcreateUniqueRegistries (true, false);
    EXPECT_TRUE (container.KreserveChildName ("X")); // a new, empty registry
}

// Listeners are told in reverse order of registration, and the list may change during the round.
// Registering second twice still gives one call. Third takes itself off while being called, and
// second takes first off before its turn, so first never hears of the add.
TEST_F (BaseContainerTest, ListenersAreCalledLastRegisteredFirstAndMayLeave)
{
    RecordingListener first (events, "first"), second (events, "second"), third (events, "third");
    container.KaddContainerListener (&first);
    container.KaddContainerListener (&second);
    container.KaddContainerListener (&second);
    container.KaddContainerListener (&third);
    // Removal listeners are kept apart from container listeners. First stays on this list after
    // second has taken it off the other one, which is why it alone reports the removal further
    // down.
    container.KaddRemovalListener (&first);
    third.onCall = [&] { container.KremoveContainerListener (&third); };
    second.onCall = [&] { container.KremoveContainerListener (&first); };

    add ("A");
    EXPECT_EQ ((EventLog { "third: added 1", "second: added 1" }), events);

    events.clear();
    // Setting the size the container already has notifies nobody; only a real change is passed on.
    container.KsetContainerSize (3000, 2000); // the same size
    container.KsetContainerSize (1200, 800);
    EXPECT_EQ ((EventLog { "second: resized 1200x800" }), events);
    EXPECT_EQ (1200, container.KgetContainerWidth());

    events.clear();
    container.KremoveChildByID (1);
    EXPECT_EQ ((EventLog { "first: removed 1" }), events);

    // The listeners are locals and are destroyed before the fixture's container, so the container
    // must not keep pointers to them.
    container.KremoveContainerListener (&second);
    container.KremoveRemovalListener (&first);
}

// A removed child leaves the list first, then the removal listeners are told, and only then is it
// deleted. With the keep flag set the deletion is left out and the object belongs to the caller.
TEST_F (BaseContainerTest, RemovalDeletesAfterTheListenersUnlessKept)
{
    RecordingListener listener (events, "l");
    container.KaddRemovalListener (&listener);
    auto* deleted = add ("Deleted");
    auto* kept = add ("Kept");
    kept->KsetKeepFlag (true);

    // The count runs on across objects and tests, so only the difference from this value means
    // anything.
    const int before = destroyedCount();
    bool sawLiveChild = false;
    // Runs inside the notification: the child is no longer in the container, but its name can
    // still be read.
    listener.onCall = [&] { sawLiveChild = container.KisChild (deleted) == false && deleted->KgetName() == "Deleted"; };
    container.KremoveChild (deleted);
    EXPECT_TRUE (sawLiveChild);
    EXPECT_EQ (before + 1, destroyedCount());

    // The callback reads the first child, which is deleted by now, so it has to be cleared before
    // the next removal calls the listener.
    listener.onCall = nullptr;
    container.KremoveChild (kept);
    EXPECT_EQ (before + 1, destroyedCount());
    EXPECT_EQ (0, container.KgetNumChildren());
    // The container has let go of this child without deleting it. The unique_ptr takes it over so
    // that it is destroyed at the end of the test.
    std::unique_ptr<Item> owned (kept);
    container.KremoveRemovalListener (&listener);
}

TEST_F (BaseContainerTest, RefusesNullAndForeignChildren)
{
    container.KaddChild (nullptr);
    container.KremoveChild (nullptr);
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KaddChild: trying to add null child"));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KremoveChild: trying to remove null child"));

    // A container must not delete another container's child. The refusal is logged, the destroyed
    // count stays the same and the child remains where it was.
    Plain other;
    auto* foreign = add ("Foreign", 0, &other);
    const int before = destroyedCount();
    container.KremoveChild (foreign);
    EXPECT_EQ (before, destroyedCount());
    EXPECT_TRUE (other.KisChild (foreign));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KremoveChild: object is not a child of this container. Ignored!"));
}

TEST_F (BaseContainerTest, RemoveAllChildren)
{
    for (auto name : { "A", "B", "C", "D" })
        add (name);
    const int before = destroyedCount();
    container.KremoveAllChildren();
    EXPECT_EQ (0, container.KgetNumChildren());
    EXPECT_EQ (before + 4, destroyedCount());
    // An empty container has no display order in use, which is reported as -1, so the next child
    // starts at 0.
    EXPECT_EQ (-1, container.KgetHighestOrderIndex());
}

TEST_F (BaseContainerTest, AddingAndRemovingMarksANamedContainerAndItsParents)
{
    Plain parent;
    container.KsetParent (&parent);
    add ("A");
    EXPECT_TRUE (container.KisModified());
    EXPECT_TRUE (parent.KisModified());

    auto* child = dynamic_cast<Item*> (container.KgetChild (0));
    child->KsetModified (true);
    // Clears the flag on the container and on its child in one call, so the removal that follows
    // has to set the container's flag anew.
    EXPECT_TRUE (container.KsetModifiedWithChildren (false));
    EXPECT_FALSE (child->KisModified());

    EXPECT_FALSE (container.KisModified());
    container.KremoveChildByID (1);
    EXPECT_TRUE (container.KisModified());
    // The parent is a local and is destroyed before the fixture's container, which would otherwise
    // keep a pointer to it.
    container.KsetParent (nullptr);
}

//==============================================================================
// Older files name the Dante IO kind by its definition name under another kind's number: both
// are converted into the object ID that the save writes, and the open tells nothing of them.
TEST_F (BaseContainerTest, TheOlderDanteIOKindIsConvertedWithoutANotice)
{
    auto element = KTest::KparseXML ("<PLAIN DEF_ID=\"130003\" NAME=\"Page\">"
                                     "<COMPONENT DEF_ID=\"70015\" DEF_NAME=\"SYSTEM_DANTE_IO_RECEIVER\" NAME=\"Receiver\"/>"
                                     "<COMPONENT DEF_ID=\"70016\" DEF_NAME=\"SYSTEM_DANTE_IO_TRANSMITTER\" NAME=\"Transmitter\"/></PLAIN>");
    // The record is not passed to the load; it has to exist before the load starts so that the
    // comparison below can use what was read.
    const KReadRecord record;
    ASSERT_TRUE (container.KloadXML (*element));
    juce::MemoryOutputStream written;
    ASSERT_TRUE (container.KsaveXML (written, 1, 0, 0));
    // The receiver's 70015 becomes 70020 and the transmitter's 70016 becomes 70019.
    EXPECT_TRUE (written.toString().contains ("DEF_ID=\"70020\"") && written.toString().contains ("DEF_ID=\"70019\"")) << written.toString();

    KNotKeptReport notKept;
    // Compares the source element with the text just written and collects what the save did not
    // keep. The report must stay empty although the written object IDs differ from those in the
    // source.
    ASSERT_TRUE (record.KcompareWithWrittenText (*element, written.getData(), written.getDataSize(), notKept, "KTest::Kload"));
    EXPECT_TRUE (notKept.KisEmpty()) << notKept.attributeNames.joinIntoString (",") << " / " << notKept.elementNames.joinIntoString (",");
}

TEST_F (BaseContainerTest, LoadsAcceptedChildrenAndSkipsTheRest)
{
    auto element = KTest::KparseXML ("<PLAIN DEF_ID=\"130003\" CONTAINER_WIDTH=\"900\" CONTAINER_HEIGHT=\"600\" NAME=\"Page\">"
                                     "<COMPONENT DEF_ID=\"70000\" COMP_ID=\"4\" NAME=\"Kept\"/>"
                                     "<component DEF_ID=\"70000\" NAME=\"LowerCaseTag\"/>"
                                     "<OTHER DEF_ID=\"70000\" NAME=\"OtherTag\"/>"
                                     "<COMPONENT NAME=\"NoDefID\"/>"
                                     "<COMPONENT DEF_ID=\"9999999\" NAME=\"NoObject\"/>"
                                     "<COMPONENT DEF_ID=\"70015\" DEF_NAME=\"SYSTEM_DANTE_IO_RECEIVER\" NAME=\"Receiver\"/>"
                                     "<EDIT_ATTR X=\"5\"/><EDIT_ATTR X=\"7\" SCALE=\"0.5\"/>"
                                     "</PLAIN>");
    ASSERT_TRUE (container.KloadXML (*element));

    // Kept, LowerCaseTag and Receiver remain: tags are matched without regard to case, and the
    // older receiver kind is converted to 70020 while loading.
    ASSERT_EQ (3, container.KgetNumChildren());
    EXPECT_EQ ("Kept", container.KgetChildNameByID (4));
    EXPECT_EQ ("LowerCaseTag", dynamic_cast<KNamedComponent*> (container.KgetChild (1))->KgetName());
    EXPECT_EQ (70020, container.KgetChild (2)->KgetObjectID());
    EXPECT_EQ (static_cast<KBaseObject*> (&container), container.KgetChild (0)->KgetParent());
    EXPECT_EQ (900, container.KgetContainerWidth());
    EXPECT_EQ ("Page", container.KgetName());

    // Two EDIT_ATTR elements do not make an error; the values of the second one, 7 and 0.5, are
    // those found afterwards.
    auto* attributes = container.KgetEditingAttributesIfAny();
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (7, attributes->KgetX());
    EXPECT_EQ (0.5, attributes->KgetScale());
    EXPECT_FALSE (log.KgetText().contains ("*ERROR")) << log.KgetText(); // skipped elements are not errors

    // The children that name no class (no DEF_ID, or the object ID of no object) are counted
    // and told of, since the next save drops them; one of another tag is no child by design.
    EXPECT_EQ (2, container.KcountChildrenLeftOutByLoad());
    EXPECT_EQ (1, log.KcountLines ("KBaseContainer->KloadContainerXML: Element COMPONENT \"NoDefID\" names no class: left out. Skipping"));
    EXPECT_EQ (1, log.KcountLines ("KBaseContainer->KloadContainerXML: Element COMPONENT \"NoObject\" names no class: left out. Skipping"));
    EXPECT_EQ (2, log.KcountLines ("names no class"));

    // A later load counts afresh.
    ASSERT_TRUE (container.KloadXML (*KTest::KparseXML ("<PLAIN DEF_ID=\"130003\"/>")));
    EXPECT_EQ (0, container.KcountChildrenLeftOutByLoad());
}

// The ampersand and the quotes test the escaping, and the explicit ID 9 and the position test
// values that differ from the defaults. First stands at the default position and is written
// without X and Y, while Second has both.
TEST_F (BaseContainerTest, SaveAndLoadRoundTrip)
{
    container.KsetName ("Main & Aux");
    container.KsetContainerSize (1500, 900);
    add ("First \"one\"");
    add ("Second", 9)->KsetComponentSizeAndPosition (20, 30, 40, 50);
    container.KgetEditingAttributes()->KsetPosition (11, 12);

    const auto saved = KTest::KsavedXML (container);
    EXPECT_EQ ("\n<PLAIN DEF_ID=\"130003\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\" CONTAINER_WIDTH=\"1500\" CONTAINER_HEIGHT=\"900\" NAME=\"Main &amp; Aux\">"
               "\n<COMPONENT DEF_ID=\"70000\" COMP_ID=\"1\" DISPLAY_ORDER=\"0\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\""
               " BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" NAME=\"First &quot;one&quot;\">\n</COMPONENT>"
               "\n<COMPONENT DEF_ID=\"70000\" COMP_ID=\"9\" DISPLAY_ORDER=\"1\" X=\"20\" Y=\"30\" WIDTH=\"40\" HEIGHT=\"50\""
               " COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" NAME=\"Second\">\n</COMPONENT>"
               "\n<EDIT_ATTR DEF_ID=\"231001\" X=\"11\" Y=\"12\">\n</EDIT_ATTR>"
               "\n</PLAIN>", saved);

    // The second container starts with the same object ID as the first. Equal text from both saves
    // then means that reading and writing agree on everything the save contains.
    Plain again;
    again.KBaseObject::KsetObjectID (130003);
    again.KobjectInitialize();
    auto element = KTest::KparseXML (saved);
    ASSERT_TRUE (again.KloadXML (*element));
    EXPECT_EQ (saved, KTest::KsavedXML (again));
}

// A write error must end the save with false wherever it occurs. By the element lengths of the
// round trip above, 10 bytes end inside the container's own tag, 200 inside the first child and
// 400 inside the second.
TEST_F (BaseContainerTest, FailedWriteStopsTheChildren)
{
    add ("A");
    add ("B");
    const auto full = KTest::KsavedXML (container);
    for (size_t allowance : { (size_t) 10, (size_t) 200, (size_t) 400 })
    {
        SCOPED_TRACE ((int) allowance);
        KTest::KFailingOutputStream out (allowance);
        EXPECT_FALSE (container.KsaveXML (out, 1, 0, 0));
        EXPECT_LT (out.KgetWritten().getDataSize(), full.getNumBytesAsUTF8());
    }
}

// Loading is all or nothing. Each case first reads something that changes the page and then fails,
// and the page must end up with the same XML, device and child IDs as before.
TEST_F (BaseContainerTest, LoadThatFailsPartWayLeavesTheContainerAsItWas)
{
    // The text in what names the case in failure messages and also selects the case that needs a
    // replaced constructor, so changing that wording there means changing the comparison in the
    // loop.
    struct Case { const char* what; const char* children; };
    const Case cases[] = {
        { "unreadable child", "<COMPONENT DEF_ID=\"70000\" NAME=\"A\"/><COMPONENT DEF_ID=\"70000\" FAIL=\"1\"/><COMPONENT DEF_ID=\"70000\"/>" },
        { "class not built", "<COMPONENT DEF_ID=\"70000\"/><COMPONENT DEF_ID=\"400013\"/>" },
        { "bad editing attributes", "<COMPONENT DEF_ID=\"70000\"/><EDIT_ATTR X=\"3\"/>" },
        { "device taken from a control", "<COMPONENT DEF_ID=\"112000\" PARAM_DEVICE=\"77\"/><COMPONENT DEF_ID=\"400013\"/>" },
        { "child page read whole", "<PAGE DEF_ID=\"130003\"><COMPONENT DEF_ID=\"70000\"/></PAGE><COMPONENT DEF_ID=\"400013\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Plain page;
        page.KBaseObject::KsetObjectID (130003);
        page.KobjectInitialize();
        add ("Before", 5, &page);
        // The page gets a child and editing attributes of its own first, so the XML comparison
        // also shows a rollback that would lose or overwrite them.
        page.KgetEditingAttributes()->KsetPosition (11, 12);
        const auto before = KTest::KsavedXML (page);

        // Declared outside the if so that the replacement lasts until the end of this round. The
        // factory then makes an Item where editing attributes are expected, which the load must
        // treat as an error.
        std::unique_ptr<KTest::KScopedConstructor> broken;
        if (juce::String (c.what) == "bad editing attributes")
            broken = std::make_unique<KTest::KScopedConstructor> ("KContainerEditingAttributes", [] (void*) { return std::make_unique<Item>(); });

        RecordingListener listener (events, "l");
        page.KaddContainerListener (&listener);
        page.KaddRemovalListener (&listener);
        // The event list is shared by all cases, so what earlier rounds left in it has to go
        // before this load is judged.
        events.clear();

        auto element = KTest::KparseXML (juce::String ("<PLAIN>") + c.children + "</PLAIN>");
        EXPECT_FALSE (page.KloadContainerXML (*element));

        EXPECT_EQ (before, KTest::KsavedXML (page));
        EXPECT_EQ (0u, page.KgetDeviceID());
        EXPECT_EQ (nullptr, page.KgetChildByID (1)); // the ID a read child took is free again

        // Every child that was added was taken away again, newest first, and the listeners
        // heard both.
        juce::StringArray addedIDs, removedIDs;
        // Added IDs are inserted at the front and removed ones appended. If x and then y are added
        // and y and then x removed, both lists read y, x and compare equal.
        for (const auto& e : events)
        {
            if (e.startsWith ("l: added "))
                addedIDs.insert (0, e.fromFirstOccurrenceOf ("added ", false, false));
            else if (e.startsWith ("l: removed "))
                removedIDs.add (e.fromFirstOccurrenceOf ("removed ", false, false));
        }
        // Guards the comparison below: two empty lists would be equal too and would prove nothing.
        EXPECT_FALSE (addedIDs.isEmpty());
        EXPECT_EQ (addedIDs, removedIDs);

        page.KremoveContainerListener (&listener);
        page.KremoveRemovalListener (&listener);
    }
    EXPECT_TRUE (log.Kcontains ("KBaseContainer->KloadXML: Error loading Editing Attriubte!"));
}

// KtakeChild is a removal that returns ownership instead of deleting. The ID and the name are
// released and the removal listeners are told, just as with KremoveChild.
TEST_F (BaseContainerTest, TakenChildIsHandedBackWithItsIDAndNameReleased)
{
    container.KcreateUniqueRegistries (true, false);
    RecordingListener listener (events, "l");
    container.KaddRemovalListener (&listener);
    auto* taken = add ("Taken", 7);
    add ("Stays");
    events.clear();

    const int before = destroyedCount();
    auto owned = container.KtakeChild (taken);
    EXPECT_EQ (taken, owned.get());
    EXPECT_EQ (before, destroyedCount());
    EXPECT_FALSE (container.KisChild (taken));
    // A keep flag left set would stop a later KremoveChild from deleting the child once it has
    // been added back.
    EXPECT_FALSE (taken->KgetKeepFlag());
    EXPECT_EQ (nullptr, container.KgetChildByID (7));
    EXPECT_EQ ((EventLog { "l: removed 7" }), events);
    EXPECT_EQ ("Taken", container.KgetUniqueChildName ("Taken")); // the name is free again

    // Added back by its owner it is a child like any other.
    EXPECT_EQ (taken, container.KaddChild (std::move (owned)));
    EXPECT_EQ (taken, container.KgetChildByID (7));

    // Nothing is handed out for what is no child.
    Plain other;
    auto* foreign = add ("Foreign", 0, &other);
    EXPECT_EQ (nullptr, container.KtakeChild (foreign));
    EXPECT_EQ (nullptr, container.KtakeChild (nullptr));
    EXPECT_TRUE (other.KisChild (foreign));
    // The empty unique_ptr is spelled out to select the owning overload; a bare nullptr would
    // choose the one that takes a plain pointer.
    EXPECT_EQ (nullptr, container.KaddChild (std::unique_ptr<KBaseObject>()));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KtakeChild: object is not a child of this container. Ignored!"));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KaddChild: trying to add null child"));
    container.KremoveRemovalListener (&listener);
}

// The first control brings device 77, which becomes the container's. The second asks for 88 but is
// remapped to 77 as well, and the page receives 77 although its element names no device.
TEST_F (BaseContainerTest, LoadingHandsOnTheDeviceAndRebindsControls)
{
    auto element = KTest::KparseXML ("<PLAIN>"
                                     "<COMPONENT DEF_ID=\"112000\" PARAM_DEVICE=\"77\"/>"
                                     "<COMPONENT DEF_ID=\"112000\" PARAM_DEVICE=\"88\" REBINDS=\"1\"/>"
                                     "<PAGE DEF_ID=\"130003\"/>"
                                     "</PLAIN>");
    ASSERT_TRUE (container.KloadContainerXML (*element));

    auto* first = dynamic_cast<Control*> (container.KgetChild (0));
    auto* second = dynamic_cast<Control*> (container.KgetChild (1));
    auto* page = dynamic_cast<Page*> (container.KgetChild (2));
    ASSERT_TRUE (first != nullptr && second != nullptr && page != nullptr);

    // The first control's device becomes the container's and every later child's.
    EXPECT_EQ (77u, container.KgetDeviceID());
    EXPECT_EQ (77u, first->remappedTo);
    EXPECT_EQ (77u, first->KgetControlDeviceID());
    EXPECT_EQ (77u, second->remappedTo);
    EXPECT_EQ (0u, second->KgetControlDeviceID()); // re-bound from the shared data instead
    EXPECT_EQ (77u, page->KgetDeviceID());
}

TEST_F (BaseContainerTest, LoadingReconnectsTheLinksOfTheChildren)
{
    auto element = KTest::KparseXML ("<PLAIN><COMPONENT DEF_ID=\"1\" NAME=\"M1\"/><COMPONENT DEF_ID=\"1\" NAME=\"M2\"/></PLAIN>");
    ASSERT_TRUE (container.KloadContainerXML (*element));
    auto* m1 = dynamic_cast<Module*> (container.KgetChild (0));
    ASSERT_NE (nullptr, m1);
    // Links are reconnected once per module by the load itself; the count is read before the
    // direct call below raises it.
    EXPECT_EQ (1, m1->reconnectCalls);

    // A single module that cannot reconnect makes the whole call return false, and the log names
    // it by ID and name.
    m1->reconnectAnswer = false;
    EXPECT_FALSE (container.KreConnectChildComponentLinks());
    EXPECT_TRUE (log.Kcontains ("KBaseContainer::KreConnectChildComponentLinks: Error connecting component ID:1 Component Name:M1"));

    Plain failing;
    auto broken = KTest::KparseXML ("<PLAIN><COMPONENT DEF_ID=\"1\"/></PLAIN>");
    // The stand-in module answers as told; make every new one fail through the factory.
    KTest::KScopedConstructor failingModules ("KDSPCompilableComponent", [this] (void*)
    {
        auto m = std::make_unique<Module> (events);
        m->reconnectAnswer = false;
        return m;
    });
    // A failed reconnection also makes the load fail, even though the child itself was read
    // without an error.
    EXPECT_FALSE (failing.KloadContainerXML (*broken));
    EXPECT_TRUE (log.Kcontains ("KBaseContainer->KloadContainerXML: Error re-connecting all links"));
}

TEST_F (BaseContainerTest, CopiesChildrenRecursivelyIntoAnotherContainer)
{
    add ("Item", 5)->KsetComponentSizeAndPosition (10, 20, 30, 40);
    auto page = Registrations::make<Page> (kPageObjectID, &container);
    page->KsetName ("Inner");
    // The nested item goes into the page before the page is added, so a copy that took only the
    // direct children would leave the inner page empty.
    add ("Nested", 0, page.get());
    container.KaddChild (page.release());
    auto module = Registrations::make<Module> (kModuleObjectID, &container);
    container.KaddChild (module.release());

    Plain target;
    target.KBaseObject::KsetObjectID (130003);
    container.KcopyChildrenInto (&target);

    ASSERT_EQ (3, target.KgetNumChildren());
    // Equal XML shows that the ID 5, the order, the position and the size were all copied, while
    // the parent is the target and not the source container.
    EXPECT_EQ (KTest::KsavedXML (*container.KgetChild (0)), KTest::KsavedXML (*target.KgetChild (0)));
    EXPECT_EQ (static_cast<KBaseObject*> (&target), target.KgetChild (0)->KgetParent());
    auto* innerCopy = dynamic_cast<Page*> (target.KgetChild (1));
    ASSERT_NE (nullptr, innerCopy);
    ASSERT_EQ (1, innerCopy->KgetNumChildren());
    EXPECT_EQ ("Nested", dynamic_cast<KNamedComponent*> (innerCopy->KgetChild (0))->KgetName());

    auto* moduleCopy = dynamic_cast<Module*> (target.KgetChild (2));
    ASSERT_NE (nullptr, moduleCopy);
    // A copied module is given the target as its owner and has its links reconnected once, as
    // after a load.
    EXPECT_EQ (static_cast<KComponent*> (&target), moduleCopy->ownerSet);
    EXPECT_EQ (1, moduleCopy->reconnectCalls);
}

// The base versions only answer no: they return false or null and create nothing. The loaders and
// the editor calls also log that they have no implementation; no log line is expected from the
// default child or the container mask.
TEST_F (BaseContainerTest, EditorsAndLoadersOfTheBaseOnlyLog)
{
    juce::OwnedArray<KBaseObject> made;
    int code = 0;
    EXPECT_FALSE (container.KloadContainerXMLFromResource ("Page_xml"));
    EXPECT_FALSE (container.KloadContainerXMLFromDataBuffer ("x", 1));
    EXPECT_FALSE (container.KcreateObjectEditor (nullptr, code, made));
    EXPECT_FALSE (container.KcreateObjectControlPanel (nullptr, code, made));
    EXPECT_EQ (nullptr, container.KcreateObjectEditorForChild (nullptr, nullptr));
    EXPECT_EQ (nullptr, container.KcreateDefaultChild());
    EXPECT_FALSE (container.KacceptsContainerMask (0xffff));
    EXPECT_TRUE (made.isEmpty());

    for (auto text : { "KBaseContainer->KloadContainerXMLFromResource: Not implemented for resource:Page_xml",
                       "KBaseContainer->KloadContainerXMLFromDataBuffer: Not implemented",
                       "KBaseContainer->KcreateObjectEditor: No Editor defined for object!",
                       "KBaseContainer->KcreateObjectControlPanel: No Control Panel defined for object!",
                       "KBaseContainer->KcreateObjectEditorForChild: No Editor defined for object!" })
        EXPECT_TRUE (log.Kcontains (text)) << text;
}

TEST_F (BaseContainerTest, LinkSearchesAndTagNames)
{
    auto m1 = Registrations::make<Module> (kModuleObjectID, &container);
    auto* source = m1.get();
    container.KaddChild (m1.release());
    auto m2 = Registrations::make<Module> (kModuleObjectID, &container);
    auto* destination = m2.get();
    container.KaddChild (m2.release());

    // The modules get IDs 1 and 2 in the order they are added. The link therefore runs from output
    // 1 of module 1 to index 3 of module 2, and those four numbers are the search arguments below.
    auto* link = source->connect (1, destination->KgetComponentID(), 3);
    link->tag = "MAIN";

    EXPECT_EQ (static_cast<KLinkAccess*> (link), container.KfindOutputLink (1, 1, 2, 3));
    // All four numbers must match, and an output index with no such link gives null. Links of
    // in/out points are found only by KfindInOutLink.
    EXPECT_EQ (nullptr, container.KfindOutputLink (1, 1, 2, 4));
    EXPECT_EQ (nullptr, container.KfindOutputLink (1, 5, 2, 3));
    EXPECT_EQ (nullptr, container.KfindInOutLink (1, 1, 2, 3));

    // A tag in use is refused unless the point passed in is the one that carries it, so a link can
    // keep its own tag. Case counts here, unlike in child names.
    EXPECT_FALSE (container.KcheckLinkTagName ("MAIN", nullptr));
    EXPECT_TRUE (container.KcheckLinkTagName ("MAIN", source->points[1]));
    EXPECT_TRUE (container.KcheckLinkTagName ("main", nullptr));

    // Such a point makes the check answer false whatever the name is, although no link uses OTHER.
    destination->points[0]->behaviour = 0; // an input among the outputs
    EXPECT_FALSE (container.KcheckLinkTagName ("OTHER", nullptr));
    EXPECT_TRUE (log.Kcontains ("KIO::KcheckLinkTagName: Trying to check name tag for an input point"));

    auto inOut = std::make_unique<OutputPoint> (events, 2);
    inOut->KsetParent (destination);
    destination->inOutPoints.add (std::move (inOut));
    // The link's fields are filled in by hand: from ID 2, in/out index 0, to ID 1, index 0.
    auto* inOutLink = destination->inOutPoints[0]->links.add (std::make_unique<Link>());
    inOutLink->sourceID = 2;
    inOutLink->destinationID = 1;
    inOutLink->destinationIndex = 0;
    EXPECT_EQ (static_cast<KLinkAccess*> (inOutLink), container.KfindInOutLink (2, 0, 1, 0));
}

// The children are added out of order on purpose, so that array order and display order differ.
// The drawing page at 2 contributes nothing to the text, and order 4 is left empty.
TEST_F (BaseContainerTest, DrawsEveryChildInOrderIndexOrder)
{
    struct Drawn : Item
    {
        // Writes just the name, so the output shows the order of the calls, and passes on the
        // stream's result so that a failed write can stop the export.
        bool KexportDXFColoured (juce::OutputStream& s, juce::Point<int>&, const juce::Point<int>&, int&, juce::uint32) override
        {
            return KUtility::KwriteStringToStream (s, KgetName() + ";");
        }
    };

    auto addDrawn = [this] (const juce::String& name, int order)
    {
        auto d = std::make_unique<Drawn>();
        d->KsetName (name);
        d->KsetDisplayOrder (order);
        container.KaddChild (d.release());
    };

    addDrawn ("second", 1);
    addDrawn ("first", 0);
    auto page = std::make_unique<Page>();
    page->makeDrawingPage();
    page->KsetDisplayOrder (2);
    container.KaddChild (page.release());
    addDrawn ("third", 3);
    addDrawn ("afterGap", 5);
    addDrawn ("tiedAfterGap", 5);

    // The export stores the offset as the origin in a process-wide context. The reset keeps that
    // value from reaching other tests.
    KTest::KScopedProcessStateReset stateReset; // the export context's origin
    juce::MemoryOutputStream out;
    juce::Point<int> offset (50, 2050);
    int handles = 1000;
    EXPECT_TRUE (container.KexportChildrenDXF (out, offset, { 0, 0 }, handles));
    // A gap in the indexes leaves nobody out; equal indexes keep array order.
    EXPECT_EQ ("first;second;third;afterGap;tiedAfterGap;", out.toString());
    EXPECT_EQ (50, KDXFExportContext::KgetInstance().originX);
    EXPECT_EQ (2050, KDXFExportContext::KgetInstance().originY);

    // A stream that takes no bytes fails at the first child, and the export has to report it.
    KTest::KFailingOutputStream failing (0);
    EXPECT_FALSE (container.KexportChildrenDXF (failing, offset, { 0, 0 }, handles));
}

// KgetEditingAttributesIfAny never creates the object, so it can be used to ask without changing
// the container. KgetEditingAttributes creates it once and returns the same object from then on.
TEST_F (BaseContainerTest, EditingAttributesAreMadeOnFirstUse)
{
    EXPECT_EQ (nullptr, container.KgetEditingAttributesIfAny());
    auto* attributes = container.KgetEditingAttributes();
    ASSERT_NE (nullptr, attributes);
    EXPECT_EQ (231001, attributes->KgetObjectID());
    EXPECT_EQ (nullptr, attributes->KgetParent());
    EXPECT_EQ (attributes, container.KgetEditingAttributes());
}

TEST_F (BaseContainerTest, SizeAttributesAndPredefinedSizes)
{
    auto element = KTest::KparseXML ("<P CONTAINER_WIDTH=\"640\"/>");
    container.KloadContainerSizeAttributes (*element);
    EXPECT_EQ (640, container.KgetContainerWidth());
    // An absent attribute is read as 0 and replaces the earlier height; the previous value is not
    // kept.
    EXPECT_EQ (0, container.KgetContainerHeight());

    juce::MemoryOutputStream out;
    EXPECT_TRUE (container.KsaveContainerSizeAttributes (out));
    EXPECT_EQ (" CONTAINER_WIDTH=\"640\" CONTAINER_HEIGHT=\"0\"", out.toString());

    // The count and the apply flag start with values the call must overwrite, so the checks show
    // that both are really set.
    int count = -1;
    juce::StringArray names;
    juce::Array<int> widths, heights;
    bool apply = true;
    container.KgetPredefinedSizes (count, names, widths, heights, apply);
    EXPECT_EQ (0, count);
    EXPECT_FALSE (apply);
    EXPECT_EQ (0, container.KgetContainerKind());
    EXPECT_FALSE (container.KisDrawingPage());
}

// The copies are appended to the same list that is being copied. The children to copy must be
// settled before the first copy is added, or the loop would go on to copy the copies; two children
// thus become four.
TEST_F (BaseContainerTest, CopyingIntoItselfCopiesEachChildOnce)
{
    add ("A");
    add ("B");
    container.KcopyChildrenInto (&container);
    EXPECT_EQ (4, container.KgetNumChildren());
}
