/*
 * Checks system components as a whole: the ports they get, their XML alone and inside a project
 * with cables, two properties in the inspector and their rows in the bill of material. The
 * fixture's World has a project that holds the boxes, and one helper joins two racks with the
 * cabling that both the project round trip and the bill start from. After loading, the objects are
 * inspected as well as the saved text, since equal text alone would not show the classes of ports
 * and cables.
 */
#include "model/system/tests/KSystemTestWorld.h"

#include "dsp/KBOMData.h"
#include "tests/support/KTestEnvironment.h"
#include "model/KObjectPropertyList.h"

#include <gtest/gtest.h>

namespace
{
    namespace in = KSystemTest::kRackInputs;
    namespace out = KSystemTest::kRackOutputs;

    class SystemComponentTest : public ::testing::Test
    {
    protected:
        /** Two racks joined by a network audio cable into the first input, an RS-485 cable and
            an RS-485 bus between their in-out ports, each with one cable text. */
        struct Cabling
        {
            // Plain pointers to objects held by the world's project, valid only as long as the
            // fixture's world lives.
            KSystemComponent* stage = nullptr;
            KSystemComponent* foh = nullptr;
            KSystemLink* dante = nullptr;
            KSystemLink* rs485 = nullptr;
            KSystemLink* bus = nullptr;

            bool isComplete() const { return stage != nullptr && foh != nullptr && dante != nullptr && rs485 != nullptr && bus != nullptr; }
        };

        // Returns whatever could be made, with null for the rest, so a caller must check
        // isComplete() before using any of it. The cable texts are set only when the cabling is
        // whole.
        Cabling cableTwoRacks()
        {
            Cabling c;
            c.stage = world.addBox (KSystemTest::kRack, "Stage");
            c.foh = world.addBox (KSystemTest::kRack, "FOH");
            if (c.stage == nullptr || c.foh == nullptr)
                return c;

            const auto stageID = c.stage->KBaseObject::KgetComponentID();
            const auto fohID = c.foh->KBaseObject::KgetComponentID();
            c.dante = dynamic_cast<KSystemLink*> (world.connect (*c.stage, out::tx1, *c.foh, in::rx1));
            c.rs485 = dynamic_cast<KSystemLink*> (world.connect (*c.stage, out::rs485, *c.foh, in::rs485));
            // An in-out port sits in the input array, so the bus is asked for from an input point
            // of the stage and names input indices at both ends.
            c.bus = dynamic_cast<KSystemLink*> (c.stage->KgetInputPoint (in::rs485InOut)
                                                    ->KcreateNewInputAndOutputSourceLink (stageID, in::rs485InOut, fohID, in::rs485InOut));
            if (c.isComplete())
            {
                // Each cable gets a different text: a type, an ID and a description. The ampersand
                // and the angle brackets make the project's XML escape them.
                KSystemTest::setText (*c.dante, 38, "CAT6");
                KSystemTest::setText (*c.rs485, 34, "R&2");
                KSystemTest::setText (*c.bus, 40, "Bus <A>");
            }
            return c;
        }

        KSystemTest::World world;
    };

    // Lists the element name of each port in array order, taken from its type and behaviour
    // together. A null port becomes "none", which keeps the later ports at their index.
    juce::StringArray pointKinds (const KConnectivityComponent& component, bool inputs)
    {
        juce::StringArray kinds;
        const int count = inputs ? component.KgetNumInputPoints() : component.KgetNumOutputPoints();
        for (int i = 0; i < count; ++i)
        {
            auto* point = inputs ? component.KgetInputPoint (i) : component.KgetOutputPoint (i);
            kinds.add (point != nullptr ? KIOPointTypes::KgetPointElementName (point->KgetPointInfo().pointType, point->KgetBehaviour())
                                        : juce::String ("none"));
        }
        return kinds;
    }
}

TEST_F (SystemComponentTest, PortElementsOfElevenKindsAreReadIntoTheirArrays)
{
    const auto& names = KIOPointTypes::KgetSystemElementNames();
    EXPECT_EQ (11, names.rows);

    struct Case { const char* tag; int array; };
    // An in-out element belongs to the input array, as NC_INOUT shows. -1 means that the tag is
    // not a system port element; that holds for DD_IN and DD_OUT and also for a link tag such as
    // NA_LNK.
    const Case cases[] = {
        { "SA_IN", K_IO_INPUT }, { "NC_IN", K_IO_INPUT }, { "NC_INOUT", K_IO_INPUT }, { "SUSB_IN", K_IO_INPUT },
        { "SUSB_INOUT", K_IO_INPUT }, { "SUSB_OUT", K_IO_OUTPUT }, { "S232_OUT", K_IO_OUTPUT }, { "SPOT_INOUT", K_IO_INPUT },
        { "DD_IN", -1 }, { "DD_OUT", -1 }, { "LA_IN", -1 }, { "NA_LNK", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.array, names.KfindArrayForElement (c.tag)) << c.tag;
}

TEST_F (SystemComponentTest, ComponentElementRoundTrips)
{
    auto* box = world.addBox (KSystemTest::kMixedBox, "Mixer");
    ASSERT_NE (nullptr, box);
    box->KsetComponentSizeAndPosition (40, 30, 100, 80);
    EXPECT_EQ (juce::StringArray ({ "NC_IN", "NC_INOUT", "SUSB_IN" }), pointKinds (*box, true));
    EXPECT_EQ (juce::StringArray ({ "SUSB_OUT" }), pointKinds (*box, false));

    const auto golden = KSystemTest::readGolden ("SystemComponent.xml");
    EXPECT_EQ (golden, KTest::KsavedXML (*box));
    KSystemTest::expectWellFormed (golden);
    KTest::KexpectEveryFailedWriteFails (golden, [box] (juce::OutputStream& stream) { return box->KsaveXML (stream, 1, 0, 0); });

    // Read into a fresh box: every port back in its array with its kind.
    auto loaded = KSystemTest::make<KSystemComponent> (KSystemTest::kMixedBox, &world.project);
    ASSERT_NE (nullptr, loaded);
    auto element = KTest::KparseXML (golden);
    ASSERT_NE (nullptr, element);
    EXPECT_TRUE (loaded->KloadXML (*element));
    EXPECT_EQ (juce::StringArray ({ "NC_IN", "NC_INOUT", "SUSB_IN" }), pointKinds (*loaded, true));
    EXPECT_EQ (juce::StringArray ({ "SUSB_OUT" }), pointKinds (*loaded, false));
    // Input 1 is the NC_INOUT port and output 0 the SUSB_OUT port; the casts check their classes,
    // which the element names do not.
    EXPECT_NE (nullptr, dynamic_cast<KSystemNetworkControlIO*> (loaded->KgetInputPoint (1)));
    EXPECT_NE (nullptr, dynamic_cast<KSystemUSBIO*> (loaded->KgetOutputPoint (0)));
    EXPECT_EQ (golden, KTest::KsavedXML (*loaded));
}

TEST_F (SystemComponentTest, ProjectWithCablesRoundTrips)
{
    const auto cabling = cableTwoRacks();
    ASSERT_TRUE (cabling.isComplete());
    auto* foh = cabling.foh;

    const auto saved = KTest::KsavedXML (world.project);
    KSystemTest::expectWellFormed (saved);

    KSystemTest::Project reloaded;
    auto element = KTest::KparseXML (saved);
    ASSERT_NE (nullptr, element);
    EXPECT_TRUE (reloaded.KloadXML (*element));
    EXPECT_EQ (saved, KTest::KsavedXML (reloaded));

    // The cables are back at their destinations, as their kinds.
    auto* loadedFoh = dynamic_cast<KSystemComponent*> (reloaded.KgetChildByID (foh->KBaseObject::KgetComponentID()));
    ASSERT_NE (nullptr, loadedFoh);
    EXPECT_NE (nullptr, dynamic_cast<KSystemNetworkAudioLink*> (loadedFoh->KgetInputPoint (in::rx1)->KgetInputLink()));
    auto* loadedRS485 = dynamic_cast<KSystemRS485Link*> (loadedFoh->KgetInputPoint (in::rs485)->KgetInputLink());
    ASSERT_NE (nullptr, loadedRS485);
    EXPECT_EQ ("R&2", loadedRS485->KgetCableID());
    // A cable ending at an in-out port is kept in the port's destination list and not as its input
    // link. The size must be checked first, as the next line takes element 0.
    ASSERT_EQ (1, loadedFoh->KgetInputPoint (in::rs485InOut)->KgetInOutDestLinks().size());
    EXPECT_NE (nullptr, dynamic_cast<KSystemRS485Link*> (loadedFoh->KgetInputPoint (in::rs485InOut)->KgetInOutDestLinks()[0]));
    EXPECT_FALSE (loadedFoh->KgetInputPoint (in::rx2)->KisConnected());
}

TEST_F (SystemComponentTest, ManufacturerAndModelFollowOnlyTheFirstFlag)
{
    auto* box = world.addBox (KSystemTest::kRack, "Amp");
    ASSERT_NE (nullptr, box);
    EXPECT_TRUE (box->KsetPropertyData (20, "Kelvan"));
    EXPECT_TRUE (box->KsetPropertyData (42, "KA-400"));
    KTest::KdeliverMessages();

    struct Case { bool first; bool second; bool readOnly; };
    // Read-only is the opposite of the first flag in all three cases, whatever the second one is.
    // The values themselves are given out either way.
    for (const auto& c : { Case { true, false, false }, Case { false, true, true }, Case { true, true, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.first) + juce::String ((int) c.second));
        KObjectPropertyList list;
        EXPECT_TRUE (box->KgetPropertyData (list, c.first, c.second));
        EXPECT_EQ ("Kelvan", list[20].value.toString());
        EXPECT_EQ ("KA-400", list[42].value.toString());
        EXPECT_EQ (c.readOnly, list[20].readOnly);
        EXPECT_EQ (c.readOnly, list[42].readOnly);
        EXPECT_TRUE (list[1].set); // the module's own properties come first
    }
}

TEST_F (SystemComponentTest, BillOfMaterialListsTheInputCablesUnderTheComponent)
{
    const auto cabling = cableTwoRacks();
    ASSERT_TRUE (cabling.isComplete());
    auto* foh = cabling.foh;
    EXPECT_TRUE (foh->KsetPropertyData (20, "Kelvan"));
    EXPECT_TRUE (foh->KsetPropertyData (42, "KA-400"));

    juce::OwnedArray<KBOMData> records;
    int items = 0, cables = 0;
    // The counters run on from box to box, so the order matters: FOH, with three incoming cables,
    // takes item 1 and cables 1 to 3, then Stage takes item 2 and leaves the cable count at 3.
    for (auto* box : { foh, cabling.stage })
    {
        auto record = std::make_unique<KBOMData>();
        bool added = false;
        box->KfillBOMList (record.get(), true, added, records, true, items, cables);
        EXPECT_TRUE (added);
        record.release(); // the list owns it
    }

    // The first cable fills the component's own record; the others get records of their
    // own, numbered under the same item; a component without cables lists "None".
    struct Row { int item; int sub; const char* name; const char* inputs; const KSystemLink* cable; };
    // Input numbers are the array index plus one: rx1 at 0 gives 1, rs485 at 5 gives 6, rs485InOut
    // at 6 gives 7. The bus counts at its destination alone, so Stage shows "None" although its
    // own in-out port carries that bus.
    const Row rows[] = {
        { 1, 1, "FOH", "Input 1(Dante)", cabling.dante },
        { 1, 2, nullptr, "Input 6(RS485)", cabling.rs485 },
        { 1, 3, nullptr, "Input 7(RS485)", cabling.bus },
        { 2, 3, "Stage", "None", nullptr },
    };

    // Stops the test on a wrong count, because the loop indexes the table by record and could run
    // past its end.
    ASSERT_EQ ((int) std::size (rows), records.size());
    for (int i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = rows[i];
        const auto& record = *records[i];
        EXPECT_EQ (row.item, record.itemNumber);
        EXPECT_EQ (row.sub, record.subItemNumber);
        EXPECT_EQ (juce::String (row.inputs), record.inputConnections);
        if (row.name != nullptr)
        {
            ASSERT_TRUE (record.name != nullptr && record.manufacturer != nullptr && record.model != nullptr);
            EXPECT_EQ (juce::String (row.name), *record.name);
        }
        if (row.cable != nullptr)
        {
            EXPECT_EQ (&row.cable->KgetCableType(), record.wireType);
            EXPECT_EQ (&row.cable->KgetCableID(), record.cableID);
        }
    }
    EXPECT_EQ ("KA-400", *records[0]->model);
    EXPECT_EQ ("Kelvan", *records[0]->manufacturer);
    EXPECT_EQ ("CAT6", *records[0]->wireType);
    EXPECT_EQ ("Bus <A>", *records[2]->cableDescription);

    // No record: a line, nothing counted, nothing listed.
    KTest::KLogCapture capture (K_LOG_ERROR);
    bool added = false;
    // The totals 2, 3 and 4 below are those left by the two boxes, although listing and counting
    // were both asked for.
    foh->KfillBOMList (nullptr, true, added, records, true, items, cables);
    EXPECT_FALSE (added);
    EXPECT_EQ (2, items);
    EXPECT_EQ (3, cables);
    EXPECT_EQ (4, records.size());
    EXPECT_EQ (juce::StringArray { "KSystemComponent::KfillBOMList: null bomData" }, capture.KgetMessages());
    KTest::KdeliverMessages();
}
