#include "dsp/KBOMData.h"
#include "model/KObjectPropertyList.h"
#include "model/KRefusedObject.h"
#include "model/io/tests/KIOTestWorld.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KGTestJuce.h"
#include "model/KObjectPropertyList.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

using namespace KIOTest;

namespace
{
    class ConnectivityComponentTest : public ::testing::Test
    {
    protected:
        juce::uint16 id (KBaseObject* object) const { return object->KBaseObject::KgetComponentID(); }

        /** "label/type/behaviour/group type/group index/number" of every point of an array. */
        static juce::StringArray layout (const KConnectivityComponent& component, bool inputs)
        {
            juce::StringArray rows;
            const int count = inputs ? component.KgetNumInputPoints() : component.KgetNumOutputPoints();
            for (int i = 0; i < count; ++i)
            {
                auto* point = inputs ? component.KgetInputPoint (i) : component.KgetOutputPoint (i);
                const auto& info = point->KgetPointInfo();
                rows.add (point->KgetDisplayLabel() + "/" + juce::String (info.pointType) + "/" + juce::String (info.behaviour) + "/"
                          + juce::String (point->KgetGroupType()) + "/" + juce::String (point->KgetGroupIndex()) + "/"
                          + juce::String (info.number));
            }
            return rows;
        }

        /** A module of the schematic read from an element text, as the container reads one. */
        TestModule* load (const juce::String& text, bool expectLoaded = true)
        {
            auto element = KTest::KparseXML (text);
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (element->getIntAttribute ("DEF_ID"), &world.schematic, nullptr));
            auto* module = dynamic_cast<TestModule*> (made.get());
            EXPECT_NE (nullptr, module);
            if (module == nullptr)
                return nullptr;

            EXPECT_EQ (expectLoaded, module->KloadXML (*element));
            made.release();
            world.schematic.KaddChild (module);
            return module;
        }

        /** A module made through the factory that belongs to no schematic. */
        static std::unique_ptr<TestModule> makeStandalone (int objectID)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
            std::unique_ptr<TestModule> module (dynamic_cast<TestModule*> (made.get()));
            if (module != nullptr)
                made.release();
            return module;
        }

        static void changeType (KIO* point, int type) { dynamic_cast<TestKindIO&> (*point).KsetPointType (type); }

        World world;
    };
}

TEST_F (ConnectivityComponentTest, PointsComeFromTheDefinitionByGroupTypeAndDirection)
{
    auto* module = world.addModule (kExampleModule, 2);

    EXPECT_EQ (juce::StringArray ({ "Mute/1/0/0/0/0", "In 1/0/0/1/0/1", "In 2/0/0/1/1/2" }), layout (*module, true));
    EXPECT_EQ (juce::StringArray ({ "Out 1/0/1/1/0/0", "Out 2/0/1/1/1/1" }), layout (*module, false));
    EXPECT_EQ (1, module->KgetInputOffset());
    EXPECT_EQ (0, module->KgetOutputOffset());
    EXPECT_TRUE (module->KisChannelOffsetDone());
    EXPECT_EQ (280001, module->KgetInputPoint (0)->KgetObjectID());

    // One input gives labels without a number; the first offered count is the default.
    auto* single = world.addModule (kExampleModule);
    EXPECT_EQ (1, single->KgetNumInputs()); // the definition offers 1, 2 and 4
    EXPECT_EQ (juce::StringArray ({ "Mute/1/0/0/0/0", "In/0/0/1/0/1" }), layout (*single, true));
    EXPECT_EQ (juce::StringArray ({ "Out/0/1/1/0/0" }), layout (*single, false));

    // A definition without group 0 still works the offsets out.
    auto* pass = world.addModule (kPassThrough, 2);
    EXPECT_EQ (0, pass->KgetInputOffset());
    EXPECT_EQ (0, pass->KgetOutputOffset());
    EXPECT_TRUE (pass->KisChannelOffsetDone());
}

TEST_F (ConnectivityComponentTest, LoweringTheInputCountKeepsTheLinksOfTheKeptChannels)
{
    auto* source = world.addModule (kChannelModule, 4);
    auto* module = world.addModule (kChannelModule, 4);
    ASSERT_EQ (5, module->KgetNumInputIO()); // "Mute" and four channels

    KLink* links[5] = {};
    for (int i = 0; i < 5; ++i)
    {
        links[i] = world.connect (source, i, module, i);
        ASSERT_NE (nullptr, links[i]) << i;
    }

    auto* mute = module->KgetInputPoint (0);
    auto* channel2 = module->KgetInputPoint (2);
    juce::WeakReference<KComponent> channel3 (links[3]), channel4 (links[4]);
    world.startClean();

    ASSERT_TRUE (module->KsetPropertyData (10, 2));
    EXPECT_EQ (3, module->KgetNumInputIO());
    EXPECT_EQ (mute, module->KgetInputPoint (0));
    EXPECT_EQ (channel2, module->KgetInputPoint (2));
    EXPECT_EQ (links[1], module->KgetInputPoint (1)->KgetInputLink());
    EXPECT_EQ (links[2], module->KgetInputPoint (2)->KgetInputLink());
    EXPECT_EQ ("In 2", module->KgetInputPoint (2)->KgetBaseLabel());
    EXPECT_TRUE (module->KisModified());

    // The links of channels 3 and 4 went with their points, to the undo stack.
    EXPECT_EQ (juce::Array<int> ({ 4, 3, 4, 3 }), world.undoActions()); // an editor holds one group around it
    EXPECT_NE (nullptr, channel3.get());
    EXPECT_TRUE (source->KgetOutputPoint (3)->KgetOutputLinks().isEmpty());
    EXPECT_TRUE (source->KgetOutputPoint (4)->KgetOutputLinks().isEmpty());
    world.startClean();
    EXPECT_EQ (nullptr, channel3.get());
    EXPECT_EQ (nullptr, channel4.get());

    // Raised again: channels 3 and 4 are new and have no links.
    ASSERT_TRUE (module->KsetPropertyData (10, 4));
    EXPECT_EQ (5, module->KgetNumInputIO());
    EXPECT_FALSE (module->KgetInputPoint (3)->KisConnected());
    EXPECT_FALSE (module->KgetInputPoint (4)->KisConnected());
    EXPECT_EQ ("In 4", module->KgetInputPoint (4)->KgetBaseLabel());
    EXPECT_EQ (links[1], module->KgetInputPoint (1)->KgetInputLink());

    // Only 10 and 11 rebuild.
    EXPECT_FALSE (module->KsetPropertyData (12, 1));
}

TEST_F (ConnectivityComponentTest, APointOfAnotherKindIsReplacedAndItsLinksTakenOff)
{
    auto* source = world.addModule (kChannelModule, 1);
    auto* module = world.addModule (kChannelModule, 1);
    auto* link = world.connect (source, 0, module, 0); // into the logic input "Mute"
    juce::WeakReference<KComponent> watch (link);
    world.startClean();

    // The point at place 0 is turned into an audio point; the rebuild must replace it.
    changeType (module->KgetInputPoint (0), K_IO_LOCAL_AUDIO);
    world.schematic.KsuspendUndoRecording();
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    world.schematic.KresumeUndoRecording();

    EXPECT_EQ (nullptr, watch.get());
    EXPECT_EQ (K_IO_LOCAL_LOGIC, module->KgetInputPoint (0)->KgetPointInfo().pointType);
    EXPECT_FALSE (module->KgetInputPoint (0)->KisConnected());
    EXPECT_FALSE (source->KgetOutputPoint (0)->KisConnected());
}

TEST_F (ConnectivityComponentTest, APointTheFactoryCannotMakeLeavesNoDeletedPointBehind)
{
    auto* source = world.addModule (kChannelModule, 2);
    auto* module = world.addModule (kChannelModule, 2);
    world.connect (source, 0, module, 0);
    world.startClean();

    // Logic points cannot be made for a while; the logic input at place 0 no longer fits.
    changeType (module->KgetInputPoint (0), K_IO_LOCAL_AUDIO);
    {
        KTest::KScopedConstructor broken ("KLocalLogicIO", [] (void*) { return std::unique_ptr<KBaseObject>(); });
        ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    }

    // Everything after the missing point moved up one place (a kept point takes the next
    // label); no place holds the deleted point.
    EXPECT_EQ (juce::StringArray ({ "In 1/0/0/1/0/0", "In 2/0/0/1/0/1" }), layout (*module, true));
    EXPECT_EQ (2, module->KgetNumInputIO());
    EXPECT_EQ (3, module->KgetNumOutputIO()); // the logic output was kept: nothing to make
    EXPECT_FALSE (source->KgetOutputPoint (0)->KisConnected());

    // Once the kind can be made again the layout is whole.
    ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());
    EXPECT_EQ (3, module->KgetNumInputIO());
    EXPECT_EQ (K_IO_LOCAL_LOGIC, module->KgetInputPoint (0)->KgetPointInfo().pointType);
}

TEST_F (ConnectivityComponentTest, MoreThan256PointsAreRefused)
{
    // From a definition: nothing changes, with a log line.
    auto* huge = world.addModule (kPassThrough, 1);
    huge->KBaseObject::KsetObjectID (kHugeModule);
    huge->KComponent::KsetObjectID (kHugeModule);
    EXPECT_FALSE (huge->KreConstructIOPointsFromDefinition());
    EXPECT_TRUE (world.log.Kcontains ("KModuleConnectivityComponent::KreConstructIOPointsFromDefinition: Too many IO points (300 inputs, 0 outputs; at most 256 each). Refused"));
    EXPECT_EQ (1, huge->KgetNumInputIO());

    // A count asked for through the property display is refused and the old one kept.
    auto* module = world.addModule (kPassThrough, 2);
    EXPECT_FALSE (module->KsetPropertyData (10, 257));
    EXPECT_EQ (2, module->KgetNumInputs());
    EXPECT_EQ (2, module->KgetNumInputIO());
    EXPECT_TRUE (module->KsetPropertyData (10, 256));
    EXPECT_EQ (256, module->KgetNumInputIO());

    // From a file: 257 point elements fail the load instead of losing one on the next save.
    juce::String text ("<COMPONENT DEF_ID=\"2\" CH_OFFSET_DONE=\"TRUE\">");
    for (int i = 0; i < 257; ++i)
        text << "<LA_IN DEF_ID=\"280000\" NU=\"" << i << "\"/>";
    text << "</COMPONENT>";
    load (text, false);
    EXPECT_TRUE (world.log.Kcontains ("KConnectivityComponent::KloadXML: More than 256 input points. Load refused"));
}

TEST_F (ConnectivityComponentTest, CountsOfAModuleWithoutConnectivityDefinitionAreSetAllTheSame)
{
    // The module's definition goes away (an object ID no library holds): the counts are
    // still taken and the module marked modified; its points stay as they were.
    auto* module = world.addModule (kExampleModule, 2);
    module->KComponent::KsetObjectID (99);
    ASSERT_EQ (nullptr, module->KgetDefinition());
    world.startClean();

    EXPECT_TRUE (module->KsetPropertyData (10, 4));
    EXPECT_TRUE (module->KsetPropertyData (11, 3));
    EXPECT_EQ (4, module->KgetNumInputs());
    EXPECT_EQ (3, module->KgetNumOutputs());
    EXPECT_TRUE (module->KisModified());
    EXPECT_EQ (3, module->KgetNumInputIO());
    EXPECT_TRUE (world.log.Kcontains ("KModuleConnectivityComponent::KreConstructIOPointsFromDefinition: no defintion found!"));
}

TEST_F (ConnectivityComponentTest, SavedWithItsPointsAndLinksAndReadBackConnected)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* b = world.addModule (kExampleModule, 1);
    auto* link = world.connect (a, 0, b, 1);
    link->KsetEndPoint (40, 5);
    a->KgetInputPoint (0)->KsetPointLabel ("Vox & Co");

    const juce::String expectedA ("\n<COMPONENT DEF_ID=\"2\" COMP_ID=\"" + juce::String (id (a)) + "\" DISPLAY_ORDER=\"0\" WIDTH=\"10\" HEIGHT=\"10\""
                                  " COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\" TEXT_COLOR=\"white\" NAME=\"Name\""
                                  " NUM_IN_IO=\"1\" NUM_OUT_IO=\"1\" CH_OFFSET_DONE=\"TRUE\" NUM_IN=\"1\">"
                                  "\n<LA_IN DEF_ID=\"280000\" LBL=\"Vox &amp; Co\" BLBL=\"In\" GT=\"1\"></LA_IN>"
                                  "\n<LA_OUT DEF_ID=\"280000\" BLBL=\"Out\" GT=\"1\" IO=\"1\">"
                                  "\n<LA_LNK DEF_ID=\"290000\" SRCID=\"" + juce::String (id (a)) + "\" DSTID=\"" + juce::String (id (b))
                                  + "\" DSTIDX=\"1\" EX=\"40\" EY=\"5\">\n</LA_LNK></LA_OUT>"
                                  "\n</COMPONENT>");
    EXPECT_EQ (expectedA, World::saved (*a));
    KTest::KexpectEveryFailedWriteFails (expectedA, [a] (juce::OutputStream& stream) { return a->KsaveXML (stream, 1, 0, 0); });

    // A fresh schematic reads the file and connects the link at its destination.
    const auto file = World::saved (world.schematic);
    TestSchematic fresh;
    auto element = KTest::KparseXML (file);
    ASSERT_TRUE (fresh.KloadXML (*element));
    ASSERT_EQ (2, fresh.KgetNumChildren());

    auto* a2 = dynamic_cast<TestModule*> (fresh.KgetChildByID (id (a)));
    auto* b2 = dynamic_cast<TestModule*> (fresh.KgetChildByID (id (b)));
    ASSERT_NE (nullptr, a2);
    ASSERT_NE (nullptr, b2);
    auto* loadedLink = a2->KgetOutputPoint (0)->KgetOutputLinks()[0];
    EXPECT_EQ (loadedLink, b2->KgetInputPoint (1)->KgetInputLink());
    EXPECT_TRUE (b2->KgetInputPoint (1)->KisConnected());
    EXPECT_EQ ("Vox & Co", a2->KgetInputPoint (0)->KgetPointLabel());
    EXPECT_TRUE (fresh.KisUndoBufferEmpty());
    EXPECT_EQ (file, World::saved (fresh));
}

TEST_F (ConnectivityComponentTest, CurrentFormReading)
{
    // Elements with names outside the DSP lists take no point number; the points among them
    // (a physical in-out point, which the DSP lists do not name, and a control block's input)
    // are left out and counted in the load's scope, so that the user hears of them before a
    // save drops them. A CH_OFFSET_DONE other than "TRUE" makes the load end with a rebuild
    // from the definition.
    auto scope = std::make_unique<KRefusedObjectScope>();
    auto* module = load ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"1\" CH_OFFSET_DONE=\"TRUE\">"
                         "<PA_INOUT DEF_ID=\"280014\"/><XX DEF_ID=\"280000\"/><CL_IN DEF_ID=\"280017\"/>"
                         "<LA_INOUT DEF_ID=\"280000\" IO=\"2\" LBL=\"both\"/><PA_IN DEF_ID=\"280014\" LBL=\"card\"/>"
                         "<LA_OUT DEF_ID=\"280000\" IO=\"1\" NU=\"0\"/></COMPONENT>");
    ASSERT_NE (nullptr, module);
    EXPECT_EQ (2, scope->KgetLeftOutCount());
    scope.reset();
    EXPECT_EQ (2, module->KgetNumInputIO());
    EXPECT_EQ (K_IO_INOUT, module->KgetInputPoint (0)->KgetBehaviour());
    EXPECT_EQ ("card", module->KgetInputPoint (1)->KgetPointLabel());
    EXPECT_EQ (K_IO_PHYSICAL_AUDIO, module->KgetInputPoint (1)->KgetPointInfo().pointType);

    juce::Array<const juce::String*> labels;
    module->KgetInputPointLabels (0, labels);
    ASSERT_EQ (2, labels.size());
    EXPECT_EQ ("both", *labels[0]);

    auto* rebuilt = load ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"2\" CH_OFFSET_DONE=\"true\">"
                          "<LA_IN DEF_ID=\"280000\" GT=\"1\" LBL=\"kept\"/></COMPONENT>");
    ASSERT_NE (nullptr, rebuilt);
    EXPECT_TRUE (rebuilt->KisChannelOffsetDone());
    EXPECT_EQ (juce::StringArray ({ "kept/0/0/1/0/0", "In 2/0/0/1/1/1" }), layout (*rebuilt, true));
    EXPECT_EQ ("In 1", rebuilt->KgetInputPoint (0)->KgetBaseLabel());

    // Something that is no point under a point's name fails the load.
    load ("<COMPONENT DEF_ID=\"2\"><LA_IN DEF_ID=\"90000\"/></COMPONENT>", false);
    EXPECT_TRUE (world.log.Kcontains ("KConnectivityComponent::KloadXML: Element LA_IN holds an object of object ID 90000, which does not belong there. Load refused"));

    // A point element that names no class fails the load too: the points after it would take
    // its place, and with it the links that name that place. Before, it was skipped in silence.
    for (const char* point : { "<LA_IN LBL=\"unnamed\"/>", "<LA_IN DEF_ID=\"9999999\"/>", "<LA_IN DEF_ID=\"28000x\"/>" })
    {
        SCOPED_TRACE (point);
        load ("<COMPONENT DEF_ID=\"2\" CH_OFFSET_DONE=\"TRUE\">" + juce::String (point) + "<LA_IN DEF_ID=\"280000\" NU=\"1\"/></COMPONENT>", false);
        EXPECT_TRUE (world.log.Kcontains ("KConnectivityComponent::KloadXML: Point element LA_IN names no class. Load refused"));
    }
}

// A point is saved under the name of its own class and behaviour, whatever element it was read
// from. One that would not be saved back as the element it was read from is refused with the
// element, since the next save would drop it (another family's kind), move it to the other
// side (a behaviour the element does not name) or write another kind in its place. Before,
// such a point loaded without a word and the saved project could not be opened again.
TEST_F (ConnectivityComponentTest, PointsThatWouldNotReadBackAreRefused)
{
    struct Case
    {
        const char* what;
        const char* element;
        int objectID;
        const char* attributes;
        const char* savedAs; // null: read and read back
    };
    const Case cases[] = {
        { "an RS-232 port under LA_IN", "LA_IN", 280010, "", "S232_IN" },
        { "a network port under LA_IN", "LA_IN", 280009, " GT=\"1\"", "SE_IN" },
        { "a control-logic point under LA_IN", "LA_IN", 280017, "", "CL_IN" },
        { "a plain point, which writes no element", "LA_IN", 80000, "", "no element" },
        { "an output behaviour under LA_IN", "LA_IN", 280000, " IO=\"1\"", "LA_OUT" },
        { "an input behaviour under LA_OUT", "LA_OUT", 280000, "", "LA_IN" },
        { "another DSP kind on the same side", "LA_IN", 280001, "", "LL_IN" },
        { "an input behaviour under LA_INOUT", "LA_INOUT", 280000, "", "LA_IN" },
        { "an in-out point", "LA_INOUT", 280000, " IO=\"2\"", nullptr },
        { "a physical point", "PA_IN", 280014, "", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = "<COMPONENT DEF_ID=\"2\" CH_OFFSET_DONE=\"TRUE\"><" + juce::String (c.element) + " DEF_ID=\""
                        + juce::String (c.objectID) + "\"" + c.attributes + "/></COMPONENT>";
        auto* module = load (text, c.savedAs == nullptr);
        if (c.savedAs != nullptr)
        {
            EXPECT_TRUE (world.log.Kcontains ("KConnectivityComponent::KloadXML: Element " + juce::String (c.element)
                                              + " holds an object of object ID " + juce::String (c.objectID) + " that is saved as "
                                              + c.savedAs + ". Load refused"))
                << world.log.KgetText();
            continue;
        }

        // What reads saves into an element that reads back and saves the same again.
        ASSERT_NE (nullptr, module);
        ASSERT_EQ (1, module->KgetNumInputIO());
        const auto first = World::saved (*module);
        auto* again = load (first);
        ASSERT_NE (nullptr, again);
        EXPECT_EQ (first, World::saved (*again));
    }
}

TEST_F (ConnectivityComponentTest, OlderFormIsReadIntoTheDefinitionsPoints)
{
    auto* module = load ("<COMPONENT DEF_ID=\"1\" NUM_IN=\"1\"><IN LBL=\"m\" NU=\"5\"/><IN LBL=\"x\"/><OUT IO=\"1\">"
                         "<LNK SRCID=\"9\" DSTID=\"8\" DSTIDX=\"1\"/></OUT></COMPONENT>");
    ASSERT_NE (nullptr, module);
    EXPECT_EQ ("m", module->KgetInputPoint (0)->KgetPointLabel());
    EXPECT_EQ (0, module->KgetInputPoint (0)->KgetPointInfo().number); // numbered by position
    EXPECT_EQ (K_IO_LOCAL_LOGIC, module->KgetInputPoint (0)->KgetPointInfo().pointType);
    ASSERT_EQ (1, module->KgetOutputPoint (0)->KgetOutputLinks().size());
    EXPECT_EQ (290000, module->KgetOutputPoint (0)->KgetOutputLinks()[0]->KgetObjectID());

    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        { "<COMPONENT DEF_ID=\"1\" NUM_IN=\"1\"><IN/><IN/><IN/><OUT/></COMPONENT>",
          "KConnectivityComponent::KloadXML: Error loading OLD Input point #2" },
        { "<COMPONENT DEF_ID=\"1\" NUM_IN=\"1\"><IN/></COMPONENT>",
          "KConnectivityComponent::KloadXML: Number of IO IN points not match with definition 2 vs 1" },
        { "<COMPONENT DEF_ID=\"1\" NUM_IN=\"1\"><IN/><IN/></COMPONENT>",
          "KConnectivityComponent::KloadXML: Number of IO OUT points not match with definition 1 vs 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        load (c.text, false);
        EXPECT_TRUE (world.log.Kcontains (c.message));
    }
}

TEST_F (ConnectivityComponentTest, ComponentWithoutPointsWritesOnlyItsOwnAttributes)
{
    TestModule bare; // no definition: no points, no counts
    bare.KobjectInitialize();
    EXPECT_EQ ("\n<COMPONENT DEF_ID=\"9999999\" WIDTH=\"10\" HEIGHT=\"10\" COMP_COLOR=\"black\" BORDER_COLOR=\"darkslategrey\""
               " TEXT_COLOR=\"white\" NAME=\"Name\">\n</COMPONENT>", World::saved (bare));

    TestModule read;
    read.KobjectInitialize();
    auto element = KTest::KparseXML (World::saved (bare));
    ASSERT_TRUE (read.KloadXML (*element));
    EXPECT_EQ (0, read.KgetNumInputIO());
    EXPECT_EQ (0, read.KgetNumOutputIO());
    EXPECT_EQ (0, read.KgetInputOffset());
    EXPECT_FALSE (read.KisChannelOffsetDone());
    EXPECT_TRUE (world.log.Kcontains ("KModuleConnectivityComponent::KreConstructIOPointsFromDefinition: no defintion found!"));
}

TEST_F (ConnectivityComponentTest, UserDefinedBlockTakesItsCountsPerPointType)
{
    auto block = makeStandalone (kPassThrough);
    ASSERT_NE (nullptr, block);
    block->makeUserDefined();
    auto element = KTest::KparseXML ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"1\" U_IN_0=\"2\" U_OUT_17=\"1\" U_IN_5=\"4\" U_OUT_0=\"0\"/>");
    ASSERT_TRUE (block->KloadXMLAttribute (*element));
    ASSERT_TRUE (block->KreConstructIOPointsFromDefinition());

    EXPECT_EQ (juce::StringArray ({ "/0/0/0/0/0", "/0/0/0/0/1" }), layout (*block, true));
    EXPECT_EQ (juce::StringArray ({ "/17/1/0/0/0" }), layout (*block, false));
    EXPECT_TRUE (World::saved (*block).contains (" NUM_IN=\"1\" U_IN_0=\"2\" U_OUT_17=\"1\">"));

    KObjectPropertyList list;
    ASSERT_TRUE (block->KgetPropertyData (list, true, true));
    EXPECT_FALSE (list[10].set); // no count properties for a user-defined block

    // A module without user-defined points neither reads nor writes the user counts.
    auto plain = makeStandalone (kPassThrough);
    ASSERT_TRUE (plain->KloadXMLAttribute (*element));
    EXPECT_EQ (0, plain->KgetUserInputCount (0));
    EXPECT_FALSE (World::saved (*plain).contains ("U_IN"));

    ASSERT_TRUE (plain->KgetPropertyData (list, true, true));
    EXPECT_EQ (juce::StringArray ({ "1", "2" }), list[10].choiceTexts);
    EXPECT_EQ (1, (int) list[10].value);
    EXPECT_FALSE (list[10].readOnly);
}

TEST_F (ConnectivityComponentTest, LabelsPropagateThroughComponentsThatAllowIt)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* b = world.addModule (kPassThrough, 1);
    auto* c = world.addModule (kPassThrough, 1);
    auto* stop = world.addModule (kNoPropagation, 1);
    auto* d = world.addModule (kPassThrough, 1);
    world.connect (a, 0, b, 0);
    world.connect (b, 0, c, 0);
    world.connect (c, 0, stop, 0);
    world.connect (stop, 0, d, 0);

    ASSERT_TRUE (a->KgetOutputPoint (0)->KsetPropertyData (74, "Vocal"));
    EXPECT_EQ ("Vocal", a->KgetOutputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", b->KgetInputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", b->KgetOutputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", c->KgetOutputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", stop->KgetInputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("", stop->KgetOutputPoint (0)->KgetPointLabel()); // its definition stops the label
    EXPECT_EQ ("", d->KgetInputPoint (0)->KgetPointLabel());

    // Without propagation only the point itself changes.
    ASSERT_TRUE (a->KgetOutputPoint (0)->KsetPropertyData (73, "Dry"));
    EXPECT_EQ ("Dry", a->KgetOutputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", b->KgetInputPoint (0)->KgetPointLabel());

    // A component further down that refuses stops the whole change before anything is set.
    c->refusesLabels = true;
    EXPECT_FALSE (a->KgetOutputPoint (0)->KsetPropertyData (74, "Bass"));
    EXPECT_EQ ("Dry", a->KgetOutputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("Vocal", b->KgetOutputPoint (0)->KgetPointLabel());
    ASSERT_EQ (1u, world.answerer.KgetRequests().size());
    EXPECT_EQ ("Label Bass refused", world.answerer.KgetRequests()[0].message);
}

TEST_F (ConnectivityComponentTest, LinkLabelPropertiesAndALoopOfTheSchematic)
{
    auto* a = world.addModule (kPassThrough, 1);
    auto* b = world.addModule (kPassThrough, 1);
    auto* ab = world.connect (a, 0, b, 0);
    auto* ba = world.connect (b, 0, a, 0); // a loop through two pass-through modules

    KObjectPropertyList list;
    ASSERT_TRUE (ab->KgetPropertyData (list, false, false));
    EXPECT_EQ ("Out", list[35].value.toString());
    EXPECT_EQ ("In", list[36].value.toString());
    EXPECT_TRUE (list[37].set);
    EXPECT_TRUE (list[36].readOnly);
    EXPECT_FALSE (list[199].set);

    ASSERT_TRUE (ab->KsetPropertyData (36, "Dest"));
    EXPECT_EQ ("Dest", b->KgetInputPoint (0)->KgetPointLabel());
    EXPECT_EQ ("", b->KgetOutputPoint (0)->KgetPointLabel());

    // Propagated from the destination, the label goes round the loop once and stops.
    ASSERT_TRUE (ab->KsetPropertyData (37, "Loop"));
    for (auto* point : { a->KgetOutputPoint (0), b->KgetInputPoint (0), b->KgetOutputPoint (0), a->KgetInputPoint (0) })
        EXPECT_EQ ("Loop", point->KgetPointLabel());

    ba->KsetLinkTag (true, "Return");
    ASSERT_TRUE (ba->KgetPropertyData (list, true, true));
    EXPECT_EQ ("Return", list[199].value.toString());
    EXPECT_FALSE (ab->KsetPropertyData (38, "x"));
}

TEST_F (ConnectivityComponentTest, BillOfMaterialListsTheInputConnections)
{
    auto* a = world.addModule (kPassThrough, 2);
    auto* b = world.addModule (kPassThrough, 2);

    juce::OwnedArray<KBOMData> records;
    int items = 0, subItems = 0;
    bool added = false;

    auto* none = new KBOMData();
    b->KfillBOMList (none, true, added, records, true, items, subItems);
    EXPECT_TRUE (added);
    EXPECT_EQ ("None", none->inputConnections);
    EXPECT_EQ (&b->KgetName(), none->name);
    EXPECT_EQ (1, records.size());

    world.connect (a, 0, b, 0);
    world.connect (a, 1, b, 1);
    auto* record = new KBOMData();
    b->KfillBOMList (record, true, added, records, true, items, subItems);
    EXPECT_EQ ("Input 1(Audio)", record->inputConnections);
    ASSERT_EQ (3, records.size()); // the second input made a record of its own
    EXPECT_EQ ("Input 2(Audio)", records[2]->inputConnections);
    EXPECT_EQ (2, items);

    b->KfillBOMList (nullptr, true, added, records, true, items, subItems);
    EXPECT_TRUE (world.log.Kcontains ("KConnectivityComponent::KfillBOMList: null bomData"));
}

TEST_F (ConnectivityComponentTest, PointsAreDrawnTenUnitsApartWhetherOrNotAPlaceIsFilled)
{
    auto* module = world.addModule (kPassThrough, 3);
    module->KsetComponentSizeAndPosition (100, 50, 80, 60);

    // Place 1 of the inputs is empty; place 2 is still drawn 20 below place 0.
    module->emptyInputPlace (1);

    juce::MemoryOutputStream out;
    int handles = 1;
    juce::Point<int> origin (1000, 2000);
    ASSERT_TRUE (module->KexportDXF (out, origin, { 0, 0 }, handles));

    // After the component's box and name strip (four entities).
    auto entities = KTest::KreadDXFEntities (out.toString());
    ASSERT_EQ (9u, entities.size());
    entities.erase (entities.begin(), entities.begin() + 4);
    // Inputs at (1000 + 100 + 2, 2000 - 50 - 37 - 10 i); a label 15 to the right, 1 lower,
    // its text box 6 high.
    EXPECT_EQ ("1117", entities[0].KgetValue ("10"));
    EXPECT_EQ ("1909", entities[0].KgetValue ("20"));
    EXPECT_EQ ("1117", entities[1].KgetValue ("10"));
    EXPECT_EQ ("1889", entities[1].KgetValue ("20"));
    // Outputs at the right edge less 15; the label box of the component's width ends 2 left.
    EXPECT_EQ ("1163", entities[2].KgetValue ("10"));
    EXPECT_EQ ("1909", entities[2].KgetValue ("20"));
    EXPECT_EQ ("1889", entities[4].KgetValue ("20"));
}

TEST_F (ConnectivityComponentTest, CloningRebuildsTheTargetAndCopiesEachPointsState)
{
    auto* a = world.addModule (kExampleModule, 4);
    a->KgetInputPoint (2)->KsetPointLabel ("Two");
    a->KgetOutputPoint (3)->KsetPointLabel ("Last");

    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kExampleModule, &world.schematic, nullptr));
    auto* clone = dynamic_cast<TestModule*> (made.get());
    ASSERT_NE (nullptr, clone);
    a->KobjectClone (clone, false);

    EXPECT_EQ (4, clone->KgetNumInputs());
    EXPECT_EQ (5, clone->KgetNumInputIO());
    EXPECT_EQ (4, clone->KgetNumOutputIO());
    EXPECT_EQ ("Two", clone->KgetInputPoint (2)->KgetPointLabel());
    EXPECT_EQ ("Last", clone->KgetOutputPoint (3)->KgetPointLabel());
    EXPECT_NE (a->KgetInputPoint (2), clone->KgetInputPoint (2));

    KIO notAComponent;
    a->KobjectClone (&notAComponent, false);
    EXPECT_TRUE (world.log.Kcontains ("KModuleConnectivityComponent::KobjectClone: Invalid object type!"));
}

TEST_F (ConnectivityComponentTest, CopyingTheSchematicReconnectsTheCopiedLinks)
{
    auto* a = world.addModule (kPassThrough, 2);
    auto* b = world.addModule (kPassThrough, 2);
    world.connect (a, 0, b, 1);
    world.connect (b, 1, a, 0);

    TestSchematic copy;
    world.schematic.KcopyChildrenInto (&copy);

    auto* a2 = dynamic_cast<TestModule*> (copy.KgetChildByID (id (a)));
    auto* b2 = dynamic_cast<TestModule*> (copy.KgetChildByID (id (b)));
    ASSERT_NE (nullptr, a2);
    ASSERT_NE (nullptr, b2);
    auto* copied = a2->KgetOutputPoint (0)->KgetOutputLinks()[0];
    ASSERT_NE (nullptr, copied);
    EXPECT_EQ (copied, b2->KgetInputPoint (1)->KgetInputLink());
    EXPECT_EQ (b2->KgetOutputPoint (1)->KgetOutputLinks()[0], a2->KgetInputPoint (0)->KgetInputLink());
    EXPECT_EQ (b2, copied->KgetDestinationComponent());
    EXPECT_EQ (a->KgetOutputPoint (0)->KgetOutputLinks()[0], b->KgetInputPoint (1)->KgetInputLink());
}
