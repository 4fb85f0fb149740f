/*
 * Tests connection points on their own and inside a small world of modules: saving and loading,
 * cloning, renumbering, bill of material records, label properties and DXF output. Standalone
 * points come from makeKind and have no parent until a test sets one; tests that need components
 * and cables use the fixture's World. Several tests depend on the order of their steps, because
 * counters, labels and pending change messages carry over from one check to the next.
 */
#include "dsp/KBOMData.h"
#include "foundation/KDXFExportContext.h"
#include "model/KObjectPropertyList.h"
#include "model/io/tests/KIOTestWorld.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

using namespace KIOTest;

namespace
{
    /** A point of a kind, initialised as the factory does, with no parent. */
    std::unique_ptr<TestKindIO> makeKind (int type)
    {
        // The object ID is the first point ID plus the type, so type 4 becomes the 280004 that the
        // expected DEF_ID texts contain.
        auto point = std::make_unique<TestKindIO> (type);
        point->KBaseObject::KsetObjectID (KIOPointTypes::kFirstPointObjectID + type);
        point->KobjectInitialize();
        return point;
    }

    // The qualified call runs KIO's own KsaveXML even if the kind overrides it, so the text holds
    // only the attributes and the closing bracket, without an element name. The check is an EXPECT
    // because an ASSERT returns without a value and does not compile in a function that returns
    // one.
    juce::String pointAttributes (KIO& point)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (point.KIO::KsaveXML (out, 1, 0, 0));
        return out.toString();
    }

    class IOPointTest : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture for each test, so modules, links and captured log lines
        // do not leak from one test into the next.
        World world;
    };
}

TEST (IOPoint, AttributesAreWrittenInTheirOrderOnlyWhenSetAndReadBack)
{
    auto point = makeKind (K_IO_SYSTEM_AUDIO);
    // An input of type 0 leaves both IO and PT out, just as the unset labels, group values and
    // number are left out. Only DEF_ID remains.
    point->KsetIOBehaviour (K_IO_INPUT);
    point->KsetPointType (0);
    EXPECT_EQ (" DEF_ID=\"280004\">", pointAttributes (*point));

    // The setters run in another order than the attributes appear in, so the expected text proves
    // that the writer fixes the order and not the sequence of calls.
    point->KsetPointType (K_IO_SYSTEM_AUDIO);
    point->KsetPointLabel ("A<&>\"");
    point->KsetBaseLabel ("Base 'x'");
    point->KsetGroupType (2);
    point->KsetGroupIndex (3);
    point->KsetIOBehaviour (K_IO_OUTPUT);
    point->KsetNumber (5);

    const juce::String expected (" DEF_ID=\"280004\" LBL=\"A&lt;&amp;&gt;&quot;\" BLBL=\"Base &apos;x&apos;\" GT=\"2\" GI=\"3\" PT=\"4\" IO=\"1\" NU=\"5\">");
    EXPECT_EQ (expected, pointAttributes (*point));
    // The full save puts the element name in front and the end tag behind. The name follows the
    // type and behaviour set above: system audio as an output is SA_OUT.
    EXPECT_EQ ("\n<SA_OUT" + expected + "</SA_OUT>", World::saved (*point));

    // Read back unescaped by the parser, then written again byte for byte.
    auto element = KTest::KparseXML (World::saved (*point));
    auto loaded = makeKind (K_IO_SYSTEM_AUDIO);
    ASSERT_TRUE (loaded->KloadXML (*element));
    EXPECT_EQ ("A<&>\"", loaded->KgetPointLabel());
    EXPECT_EQ ("Base 'x'", loaded->KgetBaseLabel());
    EXPECT_EQ (2, loaded->KgetGroupType());
    EXPECT_EQ (3, loaded->KgetGroupIndex());
    EXPECT_EQ (5, loaded->KgetPointInfo().number);
    // Comparing the whole text again also covers the type and behaviour, which have no check of
    // their own after loading.
    EXPECT_EQ (expected, pointAttributes (*loaded));
}

TEST (IOPoint, CardSlotIsSetByTheDeviceOnlyAndNeverSavedOrCloned)
{
    auto point = makeKind (K_IO_SYSTEM_AUDIO);
    // -1 stands for no slot, since 0 would be a possible index.
    EXPECT_EQ (-1, point->KgetCardSlot());

    point->KsetIOBehaviour (K_IO_INPUT);
    // The slot is set before saving and cloning, so the -1 found in the loaded point and in the
    // clone shows that the 3 was not carried over.
    point->KsetCardSlot (3);
    const auto saved = pointAttributes (*point);
    EXPECT_EQ (" DEF_ID=\"280004\" PT=\"4\">", saved);

    auto loaded = makeKind (K_IO_SYSTEM_AUDIO);
    ASSERT_TRUE (loaded->KloadXML (*KTest::KparseXML ("<SA_IN" + saved + "</SA_IN>")));
    EXPECT_EQ (-1, loaded->KgetCardSlot());

    auto clone = makeKind (K_IO_SYSTEM_AUDIO);
    point->KobjectClone (clone.get(), true);
    EXPECT_EQ (-1, clone->KgetCardSlot());

    // Initialising a point that is already in use puts the slot back from 3 to -1.
    point->KobjectInitialize();
    EXPECT_EQ (-1, point->KgetCardSlot());
}

// A missing or sentinel type or behaviour keeps what the kind set, and so does a type other
// than the kind's own: such a type did not last (type 0 is saved as no PT, which read back as
// the kind's type, so the second save wrote another value than the first). It is logged.
TEST (IOPoint, MissingOrSentinelTypeAndBehaviourKeepWhatTheKindSet)
{
    // The type and behaviour are those expected after loading; logged tells whether the warning
    // about a foreign type must appear.
    struct Case { const char* attributes; int type; int behaviour; bool logged; };
    // The point starts as local logic, type 1, and as an input. 21 and 99 are the sentinels and
    // change nothing without a warning. In the last two rows the type is refused but the behaviour
    // is still taken, so the two attributes are judged separately.
    const Case cases[] = {
        { "", K_IO_LOCAL_LOGIC, K_IO_INPUT, false },
        { "PT=\"21\" IO=\"99\"", K_IO_LOCAL_LOGIC, K_IO_INPUT, false },
        { "PT=\"1\" IO=\"2\"", K_IO_LOCAL_LOGIC, K_IO_INOUT, false },
        { "PT=\"7\" IO=\"2\"", K_IO_LOCAL_LOGIC, K_IO_INOUT, true },
        { "PT=\"0\" IO=\"1\"", K_IO_LOCAL_LOGIC, K_IO_OUTPUT, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        // Made anew for each row, so a warning from one row cannot satisfy or spoil the check of
        // the next.
        KTest::KLogCapture log (K_LOG_WARNING);
        auto point = makeKind (K_IO_LOCAL_LOGIC);
        // The element is LL_IN in all rows, even where IO asks for another behaviour, so the
        // attribute wins over the name.
        auto element = KTest::KparseXML (juce::String ("<LL_IN DEF_ID=\"280001\" ") + c.attributes + "/>");
        ASSERT_TRUE (point->KloadXML (*element));
        EXPECT_EQ (c.type, point->KgetPointInfo().pointType);
        EXPECT_EQ (c.behaviour, point->KgetBehaviour());
        EXPECT_EQ (c.logged, log.Kcontains ("is not its kind's type 1. The kind's type kept")) << log.KgetText();

        // What the point reads it saves, and reads back the same.
        const auto saved = KTest::KsavedXML (*point);
        auto again = makeKind (K_IO_LOCAL_LOGIC);
        ASSERT_TRUE (again->KloadXML (*KTest::KparseXML (saved)));
        EXPECT_EQ (saved, KTest::KsavedXML (*again));
    }

    // A plain point has no kind: it takes the type it reads.
    auto plain = std::make_unique<KIO>();
    plain->KobjectInitialize();
    ASSERT_TRUE (plain->KloadXML (*KTest::KparseXML ("<IN PT=\"7\"/>")));
    EXPECT_EQ (7, plain->KgetPointInfo().pointType);
}

TEST (IOPoint, BlankLabelFallsBackToTheBaseLabel)
{
    auto point = makeKind (K_IO_LOCAL_AUDIO);
    point->KsetBaseLabel ("In 1");
    point->KsetPointLabel ("Vocal");
    EXPECT_EQ ("Vocal", point->KgetDisplayLabel());

    // A label of blanks only is stored as empty text, not merely skipped for display. That is why
    // LBL is missing from the saved attributes below while BLBL stays.
    point->KsetPointLabel ("  \t ");
    EXPECT_EQ ("", point->KgetPointLabel());
    EXPECT_EQ ("In 1", point->KgetDisplayLabel());
    EXPECT_EQ (" DEF_ID=\"280000\" BLBL=\"In 1\">", pointAttributes (*point));
}

TEST (IOPoint, ElementNamesAndTablesOfTheKinds)
{
    EXPECT_EQ ("LA_IN", KIOPointTypes::KgetPointElementName (0, K_IO_INPUT));
    EXPECT_EQ ("SUSB_OUT", KIOPointTypes::KgetPointElementName (20, K_IO_OUTPUT));
    EXPECT_EQ ("CB_INOUT", KIOPointTypes::KgetPointElementName (19, 2));
    EXPECT_EQ ("PA_INOUT", KIOPointTypes::KgetPointElementName (14, 7)); // any other behaviour
    EXPECT_EQ ("S232_LNK", KIOPointTypes::KgetLinkElementName (10));
    EXPECT_EQ ("H/W Audio", KIOPointTypes::KgetTypeName (14));
    EXPECT_EQ ("Controller Byte Stream", KIOPointTypes::KgetTypeName (19));
    EXPECT_EQ ("", KIOPointTypes::KgetTypeName (21));
    // Link IDs do not follow the point types by a fixed offset: type 14 gives 290000 but type 20
    // gives 290017. They have to be looked up and cannot be computed like the point IDs.
    EXPECT_EQ (290000, KIOPointTypes::KgetLinkObjectID (14));
    EXPECT_EQ (290017, KIOPointTypes::KgetLinkObjectID (20));

    // The expected array is the behaviour whose list of points the element belongs to, or -1 if
    // this table does not know the name.
    struct Case { const KIOElementNameTable& table; const char* name; int array; };
    // An in/out element is filed with the inputs, so NC_INOUT and CB_INOUT give K_IO_INPUT. Each
    // table accepts only its own kinds: CB_INOUT is known to the control logic table, while LA_IN
    // is not.
    const Case cases[] = {
        { KIOPointTypes::KgetSystemElementNames(), "NC_IN", K_IO_INPUT },
        { KIOPointTypes::KgetSystemElementNames(), "NC_INOUT", K_IO_INPUT },
        { KIOPointTypes::KgetSystemElementNames(), "SUSB_IN", K_IO_INPUT },
        { KIOPointTypes::KgetSystemElementNames(), "SUSB_OUT", K_IO_OUTPUT },
        { KIOPointTypes::KgetSystemElementNames(), "DD_IN", -1 },
        { KIOPointTypes::KgetDSPElementNames(), "PA_INOUT", -1 },
        { KIOPointTypes::KgetDSPElementNames(), "PC_OUT", K_IO_OUTPUT },
        { KIOPointTypes::KgetDSPElementNames(), "", -1 },
        { KIOPointTypes::KgetControlLogicElementNames(), "CB_INOUT", K_IO_INPUT },
        { KIOPointTypes::KgetControlLogicElementNames(), "LA_IN", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.array, c.table.KfindArrayForElement (c.name));
    }
}

TEST_F (IOPointTest, RenumberingMovesTheIndexesOfItsLinks)
{
    auto* a = world.addModule (kPassThrough, 2);
    auto* b = world.addModule (kPassThrough, 2);
    // The link runs from output 1 of the first module to input 0 of the second. Renumbering the
    // input must therefore move the destination index, and renumbering the output the source
    // index.
    auto* link = world.connect (a, 1, b, 0);
    ASSERT_NE (nullptr, link);

    KTest::KChangeCounter changes (*link);
    b->KgetInputPoint (0)->KsetNumber (0); // the same number: nothing
    a->KgetOutputPoint (1)->KsetNumber (1);
    // Change messages arrive later, so they must be delivered before counting. Without this call
    // the count would be 0 even if a change had been sent.
    KTest::KdeliverMessages();
    EXPECT_EQ (0, changes.count);

    b->KgetInputPoint (0)->KsetNumber (6);
    a->KgetOutputPoint (1)->KsetNumber (4);
    // The indexes are read before the messages are delivered: they move at once with the number,
    // and only the notification waits.
    EXPECT_EQ (6, link->KgetDestinationIndex());
    EXPECT_EQ (4, link->KgetSourceIndex());
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count); // coalesced by the broadcaster
}

TEST_F (IOPointTest, DeepCloneCopiesTheOwnedLinksShallowCloneNone)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* b = world.addModule (kPassThrough, 2);
    auto* c = world.addModule (kPassThrough, 1);
    // One output feeds three inputs, two of them on the same module, so the clone has to keep
    // links apart that differ only in their destination index.
    world.connect (a, 0, b, 0);
    world.connect (a, 0, b, 1);
    world.connect (a, 0, c, 0);
    auto* source = a->KgetOutputPoint (0);
    source->KsetPointLabel ("Main");

    for (bool deep : { true, false })
    {
        SCOPED_TRACE (deep);
        auto clone = makeKind (K_IO_LOCAL_AUDIO);
        source->KobjectClone (clone.get(), deep);
        EXPECT_EQ ("Main", clone->KgetPointLabel());
        EXPECT_EQ (K_IO_OUTPUT, clone->KgetBehaviour());
        // A shallow clone still takes the label and behaviour checked above; only the links are
        // left out. The ASSERT guards the loop, which uses the same index in both lists.
        ASSERT_EQ (deep ? 3 : 0, clone->KgetOutputLinks().size());

        for (int i = 0; i < clone->KgetOutputLinks().size(); ++i)
        {
            auto* copy = clone->KgetOutputLinks()[i];
            auto* original = source->KgetOutputLinks()[i];
            EXPECT_NE (original, copy);
            // The copy belongs to the clone, yet it keeps the component IDs and indexes of the
            // original. Its source ID therefore still names the first module.
            EXPECT_EQ (clone.get(), copy->KgetParent());
            EXPECT_TRUE (copy->KisSameLink (original->KgetSourceComponentID(), original->KgetSourceIndex(),
                                            original->KgetDestinationComponentID(), original->KgetDestinationIndex()));
            EXPECT_EQ (nullptr, copy->KgetRegisteredDestinationPoint()); // connected later by the container
        }
    }

    // The copies never took a destination's place.
    EXPECT_EQ (source->KgetOutputLinks()[0], b->KgetInputPoint (0)->KgetInputLink());
}

TEST_F (IOPointTest, BillOfMaterialNamesTheInputWhereTheCableEnds)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* b = world.addModule (kPassThrough, 3);
    world.connect (a, 0, b, 2);
    auto* input = b->KgetInputPoint (2);

    juce::OwnedArray<KBOMData> records;
    int items = 0, subItems = 0;
    bool added = false;

    // This record lives on the stack and stays outside the list, which is an OwnedArray and
    // deletes what it holds. The point fills it in place and leaves the list empty.
    KBOMData own;
    input->KfillBOMList (&own, false, added, records, false, items, subItems);
    EXPECT_TRUE (added);
    // The text counts from one: input index 2 reads as Input 3.
    EXPECT_EQ ("Input 3(Audio)", own.inputConnections);
    EXPECT_EQ (1, subItems);
    EXPECT_TRUE (records.isEmpty());

    // Only the added flag is reset. The sub item counter keeps its 1 from the first call, so the
    // record listed next gets number 2.
    added = false;
    input->KfillBOMList (nullptr, true, added, records, false, items, subItems);
    ASSERT_EQ (1, records.size());
    EXPECT_EQ ("Input 3(Audio)", records[0]->inputConnections);
    EXPECT_EQ (2, records[0]->subItemNumber);

    // An output adds nothing; a record together with the add flag is a caller's mistake.
    a->KgetOutputPoint (0)->KfillBOMList (nullptr, true, added, records, false, items, subItems);
    // With both a record and the add flag the call is refused: it logs the message and the list
    // stays at one record.
    input->KfillBOMList (&own, true, added, records, false, items, subItems);
    EXPECT_EQ (1, records.size());
    EXPECT_TRUE (world.log.Kcontains ("KIO::KfillBOMList: bomData should be null"));

    // The type name comes from the point type: a physical audio input 0 reads H/W Audio.
    auto physical = makeKind (K_IO_PHYSICAL_AUDIO);
    // A point from makeKind has no parent, so it is given one here before it is asked for its
    // record.
    physical->KsetParent (b);
    KLink loose;
    ASSERT_TRUE (physical->KaddInputLink (&loose));
    KBOMData card;
    physical->KfillBOMList (&card, false, added, records, false, items, subItems);
    EXPECT_EQ ("Input 1(H/W Audio)", card.inputConnections);
    // The link is declared after the point and is destroyed before it, so it has to be taken off
    // first or the point would outlive a link it still holds.
    EXPECT_TRUE (physical->KremoveInputLink (&loose));
}

TEST_F (IOPointTest, BillOfMaterialListsEveryCableIntoAnInOutPoint)
{
    auto* b = world.addModule (kPassThrough, 1);
    auto port = makeKind (K_IO_SYSTEM_AUDIO);
    port->KsetIOBehaviour (K_IO_INOUT);
    port->KsetParent (b);
    // The cables sit on the stack and are destroyed before the port, which is why the test removes
    // them from it at the end.
    KLink cables[3];
    for (auto& cable : cables)
        ASSERT_TRUE (port->KaddInOutDestLink (&cable));

    struct Case
    {
        const char* what;
        bool withOwnRecord;
        int listed; // records the point adds to the list
    };
    // Three cables need three records in both rows. With the component's own record the first
    // cable goes there and 2 are listed; without it all 3 are listed.
    const Case cases[] = {
        { "the component's record takes the first cable", true, 2 },
        { "no record: one listed record per cable", false, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::OwnedArray<KBOMData> records;
        // The counters start at 0 for each row, so the numbers run from 1 to 3 in both.
        int items = 0, subItems = 0;
        bool added = false;
        KBOMData own;
        // The record and the add flag always exclude each other here, because passing both is
        // refused.
        port->KfillBOMList (c.withOwnRecord ? &own : nullptr, ! c.withOwnRecord, added, records, false, items, subItems);

        EXPECT_TRUE (added);
        EXPECT_EQ (3, subItems);
        ASSERT_EQ (c.listed, records.size());

        // Every cable is numbered once, in order, with the point's input text.
        juce::Array<int> numbers;
        // The own record holds the first cable, so its number has to come before those of the list
        // for the order check below.
        if (c.withOwnRecord)
            numbers.add (own.subItemNumber);
        for (auto* record : records)
        {
            numbers.add (record->subItemNumber);
            EXPECT_EQ ("Input 1(" + KIOPointTypes::KgetTypeName (K_IO_SYSTEM_AUDIO) + ")", record->inputConnections);
        }
        EXPECT_EQ (juce::Array<int> ({ 1, 2, 3 }), numbers);
    }

    for (auto& cable : cables)
        EXPECT_TRUE (port->KremoveInOutDestLink (&cable));
}

TEST_F (IOPointTest, LabelPropertiesAndTheirRefusal)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* output = a->KgetOutputPoint (0);
    auto* input = a->KgetInputPoint (0);

    // Property 73 is the label and 74 the propagation of a label, which is offered with an empty
    // value.
    KObjectPropertyList outputList, inputList;
    output->KsetPointLabel ("Left");
    ASSERT_TRUE (output->KgetPropertyData (outputList, true, true));
    ASSERT_TRUE (input->KgetPropertyData (inputList, false, true));
    EXPECT_EQ ("Left", outputList[73].value.toString());
    EXPECT_FALSE (outputList[73].readOnly);
    EXPECT_TRUE (outputList[74].set);
    EXPECT_EQ ("", outputList[74].value.toString());
    EXPECT_TRUE (inputList[73].readOnly);
    EXPECT_FALSE (inputList[74].set); // only outputs offer propagation

    // The modified state must be clean first, otherwise the check below could pass without the
    // label change having caused it.
    world.startClean();
    // The label was listed as read only for this input, yet setting it works: the flag describes
    // the listing and does not block the setter.
    EXPECT_TRUE (input->KsetPropertyData (73, "Guitar"));
    EXPECT_EQ ("Guitar", input->KgetPointLabel());
    EXPECT_TRUE (a->KisModified());
    // 75 is not a property the point can set, so the call returns false.
    EXPECT_FALSE (input->KsetPropertyData (75, "x"));

    // The component now turns labels down. The setter must then return false, keep Guitar and
    // raise exactly one request that names the refused text.
    a->refusesLabels = true;
    EXPECT_FALSE (input->KsetPropertyData (73, "Bass"));
    EXPECT_EQ ("Guitar", input->KgetPointLabel());
    ASSERT_EQ (1u, world.answerer.KgetRequests().size());
    EXPECT_EQ ("Label Bass refused", world.answerer.KgetRequests()[0].message);
}

TEST_F (IOPointTest, LabelIsDrawnInsideTheComponentNextToThePoint)
{
    auto* a = world.addModule (kPassThrough, 1);
    a->KgetInputPoint (0)->KsetPointLabel ("Mic");

    // The expected values are kept as text because DXF group values are compared as written, not
    // as numbers.
    struct Case { KIO* point; const char* x; const char* attachment; const char* text; };
    // With x 200 and a box width of 100 the input's label starts at 200 + 15 = 215. The output's
    // box starts at 200 - 100 - 2 = 98 and its right edge is 198. Attachment 4 anchors the text at
    // the middle left, 6 at the middle right, so both labels grow into the component.
    const Case cases[] = {
        { a->KgetInputPoint (0), "215", "4", "\\U+004D\\U+0069\\U+0063" },   // right of an input: x + 15
        { a->KgetOutputPoint (0), "198", "6", "\\U+004F\\U+0075\\U+0074" },  // left of an output: x - width - 2, then the box's right edge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attachment);
        juce::MemoryOutputStream out;
        int handles = 10;
        // Position and handle counter are declared inside the loop, so both cases start from the
        // same values whatever the export does with them.
        juce::Point<int> position (200, 300);
        ASSERT_TRUE (c.point->KexportDXF (out, position, { 100, 40 }, handles));

        const auto entities = KTest::KreadDXFEntities (out.toString());
        // Exactly one entity is expected, so only the text is written. The ASSERT also protects
        // the access to the first entity below.
        ASSERT_EQ (1u, entities.size());
        EXPECT_EQ ("MTEXT", entities[0].name);
        EXPECT_EQ (juce::String (c.x), entities[0].KgetValue ("10"));
        EXPECT_EQ ("296", entities[0].KgetValue ("20")); // y - 1, then half the box height of 6
        EXPECT_EQ ("5", entities[0].KgetValue ("40"));
        EXPECT_EQ ("100", entities[0].KgetValue ("41"));
        EXPECT_EQ (juce::String (c.attachment), entities[0].KgetValue ("71"));
        // Each character is written as an escape with four hexadecimal digits, for example 004D
        // for the M of Mic.
        EXPECT_EQ (juce::String (c.text), entities[0].KgetValue ("1"));
        EXPECT_EQ ("-1", entities[0].KgetValue ("420")); // the label colour, opaque white, in signed decimal
    }
}
