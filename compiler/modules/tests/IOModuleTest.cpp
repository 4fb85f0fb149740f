#include "compiler/modules/KDSPIOModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIO.h"
#include "compiler/modules/tests/IOCardTestWorld.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KDXFEntityReader.h"
#include "tests/support/KEzdxfReader.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "model/KObjectPropertyList.h"

namespace
{
    using IOCardWorld = KIOCardTest::World;

    KDSPIOModuleComponent* ioModule (IOCardWorld& world, int objectID, int numIn, int dspType = 0)
    {
        auto* module = dynamic_cast<KDSPIOModuleComponent*> (world.add (objectID, numIn));
        EXPECT_NE (nullptr, module) << objectID;
        if (module != nullptr)
            module->KsetDSPType (dspType);
        return module;
    }

    juce::String ioModuleDXFText (const juce::String& text)
    {
        juce::MemoryOutputStream stream;
        KUtility::KwriteDXFUnicodeText (stream, text);
        return stream.toString().substring (1); // without the line feed that starts the line
    }

    /** The entities of the module's drawing at (100, 300) on the page. */
    juce::String ioModuleDXF (KDSPIOModuleComponent& module)
    {
        juce::MemoryOutputStream out;
        int handles = 1;
        juce::Point<int> origin (100, 300);
        EXPECT_TRUE (module.KexportDXF (out, origin, { 0, 0 }, handles));
        return out.toString();
    }

    /** What the module draws after its box and name strip, which every module has. */
    std::vector<KTest::KDXFEntity> ioModuleDrawing (KDSPIOModuleComponent& module)
    {
        auto entities = KTest::KreadDXFEntities (ioModuleDXF (module));
        const juce::StringArray chain { "HATCH", "LWPOLYLINE", "HATCH", "MTEXT" };
        if (entities.size() < (size_t) chain.size())
        {
            ADD_FAILURE() << "no box and name strip";
            return {};
        }

        for (int i = 0; i < chain.size(); ++i)
            EXPECT_EQ (chain[i], entities[(size_t) i].name) << i;
        entities.erase (entities.begin(), entities.begin() + chain.size());
        return entities;
    }
}

TEST (IOModule, FactoryMakesEachModuleWithItsPointKind)
{
    IOCardWorld world;

    struct Case { int objectID; int pointKind; juce::uint32 signalSource; };
    const Case cases[] = {
        { 3, 4, 1 },    { 4, 4, 99 },  { 116, 4, 1 }, { 117, 4, 0 }, { 63, 2, 99 }, { 64, 2, 0 },  { 73, 5, 99 },
        { 74, 5, 99 },  { 118, 5, 99 }, { 119, 5, 0 }, { 121, 5, 99 }, { 122, 8, 1 }, { 123, 8, 99 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto module = KObjectFactory::KcreateObjectAs<KDSPIOModuleComponent> (c.objectID, nullptr, nullptr);
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (c.pointKind, module->KgetPointKind());
        EXPECT_EQ (500001, module->KgetGUIObjectID());
        EXPECT_EQ (c.signalSource, module->KgetSignalSourceFlag());
        EXPECT_EQ (0, module->KgetNumOfActivePhysicalInputs());
        EXPECT_EQ (0, module->KgetNumOfActivePhysicalOutputs());
        EXPECT_FALSE (module->KisRemovable());
        EXPECT_FALSE (module->KisCopyable());
    }

    // The feedback module and the CPU component are compilable modules of their own.
    EXPECT_NE (nullptr, KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (64000, nullptr, nullptr));
    auto cpu = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (65517, nullptr, nullptr);
    ASSERT_NE (nullptr, cpu);
    EXPECT_EQ (500000, cpu->KgetGUIObjectID());
}

TEST (IOModule, ActiveCountsAreToldClonedAndNeitherSavedNorKeptByInitialisation)
{
    IOCardWorld world;
    auto* module = ioModule (world, 116, 4, 1);
    ASSERT_NE (nullptr, module);
    const auto before = KIOCardTest::saved (*module);

    KTest::KChangeCounter changes (*module);
    module->KsetNumOfActivePhysicalOutputs (3);
    KTest::KdeliverMessages();
    EXPECT_EQ (1, changes.count);
    module->KsetNumOfActivePhysicalInputs (2);
    KTest::KdeliverMessages();
    EXPECT_EQ (2, changes.count);

    int inputs = -1, outputs = -1;
    module->KgetNumOfActivePhysicalIO (inputs, outputs);
    EXPECT_EQ (2, inputs);
    EXPECT_EQ (3, outputs);
    EXPECT_EQ (2, module->KgetNumOfActivePhysicalInputs());
    EXPECT_EQ (3, module->KgetNumOfActivePhysicalOutputs());
    EXPECT_EQ (before, KIOCardTest::saved (*module));

    auto copy = KObjectFactory::KcreateObjectAs<KDSPIOModuleComponent> (116, nullptr, nullptr);
    ASSERT_NE (nullptr, copy);
    module->KobjectClone (copy.get(), true);
    copy->KgetNumOfActivePhysicalIO (inputs, outputs);
    EXPECT_EQ (2, inputs);
    EXPECT_EQ (3, outputs);

    copy->KobjectInitialize();
    copy->KgetNumOfActivePhysicalIO (inputs, outputs);
    EXPECT_EQ (0, inputs);
    EXPECT_EQ (0, outputs);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();

    auto* other = world.add (21, 1, 1);
    ASSERT_NE (nullptr, other);
    module->KobjectClone (other, true);
    EXPECT_TRUE (world.log.KgetMessages().contains ("KDSPIOModuleComponent::KobjectClone: Invalid object type!")) << world.log.KgetText();
}

TEST (IOModule, CalvoriaModulesWithdrawTheirChannelCounts)
{
    IOCardWorld world;

    struct Case { int objectID; int dspType; bool countsShown; };
    for (const auto& c : { Case { 3, 0, false }, Case { 116, 1, true }, Case { 116, 0, false }, Case { 64, 1, true } })
    {
        SCOPED_TRACE (juce::String (c.objectID) + " family " + juce::String (c.dspType));
        auto* module = ioModule (world, c.objectID, 2, c.dspType);
        ASSERT_NE (nullptr, module);

        KObjectPropertyList list;
        EXPECT_TRUE (module->KgetPropertyData (list, true, true));
        EXPECT_EQ (c.countsShown, list[10].set);
        EXPECT_EQ (c.countsShown, list[11].set);
        EXPECT_TRUE (list[1].set);  // the name stays
        EXPECT_TRUE (list[60].set); // and the resource figures
    }
}

TEST (IOModule, DanteOutputLabelsOnTheNetworkOutputModule)
{
    IOCardWorld world;
    auto* network = ioModule (world, 64, 4);
    auto* analog = ioModule (world, 116, 2);
    ASSERT_TRUE (network != nullptr && analog != nullptr);
    network->KgetInputPoint (0)->KsetPointLabel ("Stage L");

    KTest::KScriptedDialogAnswerer answerer;
    const auto& empty = KUtility::KgetLocalizedMessageText (224);
    const auto& duplicate = KUtility::KgetLocalizedMessageText (225);

    auto* point = network->KgetInputPoint (2);
    EXPECT_FALSE (point->KsetPropertyData (73, juce::String()));
    EXPECT_FALSE (point->KsetPropertyData (73, juce::String ("Stage L")));
    ASSERT_EQ (2u, answerer.KgetRequests().size());
    EXPECT_EQ (empty, answerer.KgetRequests()[0].message);
    EXPECT_EQ (duplicate + "Stage L", answerer.KgetRequests()[1].message);
    EXPECT_TRUE (point->KgetPointLabel().isEmpty());

    EXPECT_TRUE (point->KsetPropertyData (73, juce::String ("Stage R")));
    EXPECT_EQ ("Stage R", point->KgetPointLabel());

    // Modules of other kinds check nothing of the kind.
    analog->KgetInputPoint (0)->KsetPointLabel ("Mic");
    EXPECT_TRUE (analog->KgetInputPoint (1)->KsetPropertyData (73, juce::String ("Mic")));
    EXPECT_EQ (2u, answerer.KgetRequests().size());
}

TEST (IOModule, RelabelledPointsRenameTheDeviceConnectorOnlyWithoutPhysicalPoints)
{
    IOCardWorld world;
    KIOCardTest::RecordingDevice device;

    struct Case { int objectID; bool outputs; int k; juce::StringArray requests; };
    const Case cases[] = {
        { 3, true, 2, { "4 0 2 Mic byType" } },   // a device input stands behind each output
        { 64, false, 1, { "2 1 1 Mic byType" } }, // a device output behind each input
        { 116, true, 0, {} },                     // a `Pembra` module's cards do it
        { 117, false, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        device.requests.clear();
        auto module = KObjectFactory::KcreateObjectAs<KDSPIOModuleComponent> (c.objectID, &device, nullptr);
        ASSERT_NE (nullptr, module);
        module->KsetNumInputs (4);
        ASSERT_TRUE (module->KreConstructIOPointsFromDefinition());

        auto* point = c.outputs ? module->KgetOutputPoint (c.k) : module->KgetInputPoint (c.k);
        ASSERT_NE (nullptr, point);
        EXPECT_TRUE (point->KsetPropertyData (73, juce::String ("Mic")));
        EXPECT_EQ ("Mic", point->KgetPointLabel());
        EXPECT_EQ (c.requests, device.requests);

        // Labels given from the device's connectors are not sent back; outside the points
        // they change nothing.
        device.requests.clear();
        KTest::KChangeCounter changes (*module);
        module->KsetOutputPointLabel (-1, "x");
        module->KsetInputPointLabel (module->KgetNumInputPoints(), "x");
        KTest::KdeliverMessages();
        EXPECT_EQ (0, changes.count);

        c.outputs ? module->KsetOutputPointLabel (c.k, "From Device") : module->KsetInputPointLabel (c.k, "From Device");
        EXPECT_EQ ("From Device", point->KgetPointLabel());
        KTest::KdeliverMessages();
        EXPECT_EQ (1, changes.count);
        EXPECT_TRUE (device.requests.isEmpty());
    }
}

TEST (IOModule, DrawingMarksTheChannelsInUse)
{
    IOCardWorld world;
    auto* module = ioModule (world, 3, 4);
    ASSERT_NE (nullptr, module);
    module->KsetComponentSizeAndPosition (20, 40, 120, 90);
    const auto caption = ioModuleDXFText (KUtility::KgetLocalizedText (441));
    ASSERT_EQ (ioModuleDXFText ("Active Physical IO"), caption);

    const auto labelColours = [] (const std::vector<KTest::KDXFEntity>& entities)
    {
        juce::StringArray colours;
        for (const auto& entity : entities)
            if (entity.name == "MTEXT" && entity.KgetValue ("1") != ioModuleDXFText ("Active Physical IO"))
                colours.add (entity.KgetValue ("420"));
        return colours;
    };
    // The label colours of the four rows, active (true) or plain.
    const auto rows = [] (std::initializer_list<bool> activeRows)
    {
        juce::StringArray colours;
        for (bool row : activeRows)
            colours.add (row ? juce::String ((int) KDSPIOModuleComponent::kActiveLabelColour) : juce::String ("-1"));
        return colours;
    };

    // No channel in use: no caption, no band, every label plain.
    auto entities = ioModuleDrawing (*module);
    for (const auto& entity : entities)
    {
        EXPECT_NE (caption, entity.KgetValue ("1"));
        EXPECT_NE (juce::String (0x6f6f6f), entity.KgetValue ("420")); // the points' own symbols only
    }
    EXPECT_EQ (rows ({ false, false, false, false }), labelColours (entities));

    // Two of the device's inputs in use: the caption at the top, a band over two rows, the
    // first two labels in the active colour.
    module->KsetNumOfActivePhysicalOutputs (2);
    entities = ioModuleDrawing (*module);
    ASSERT_GE (entities.size(), 2u);
    EXPECT_EQ ("MTEXT", entities[0].name);
    EXPECT_EQ (caption, entities[0].KgetValue ("1"));
    EXPECT_EQ ("180", entities[0].KgetValue ("10"));  // centred over the module's width
    EXPECT_EQ ("233", entities[0].KgetValue ("20"));  // the middle of a box 20 below the top edge

    const auto& band = entities[1];
    EXPECT_EQ ("HATCH", band.name);
    EXPECT_EQ (juce::String (0x6f6f6f), band.KgetValue ("420"));
    // Its four sides, clockwise from the top edge: 120 wide, 10 x 2 - 1 high, from the module's
    // left edge and just above the first row.
    EXPECT_EQ (juce::StringArray ({ "240", "240", "120", "120" }), band.KgetValues ("11"));
    EXPECT_EQ (juce::StringArray ({ "225", "206", "206", "225" }), band.KgetValues ("21"));
    EXPECT_EQ (rows ({ true, true, false, false }), labelColours (entities));

    // Fewer in use: the rows given up are plain again.
    module->KsetNumOfActivePhysicalOutputs (1);
    EXPECT_EQ (rows ({ true, false, false, false }), labelColours (ioModuleDrawing (*module)));
    module->KsetNumOfActivePhysicalOutputs (0);
    EXPECT_EQ (rows ({ false, false, false, false }), labelColours (ioModuleDrawing (*module)));
}

TEST (IOModule, DrawingReadsBackInAnotherDXFReader)
{
    IOCardWorld world;
    auto* module = ioModule (world, 116, 4, 1); // physical points on the card side, local ones on the other
    ASSERT_NE (nullptr, module);
    module->KsetComponentSizeAndPosition (20, 40, 120, 90);

    juce::StringArray plain, active;
    juce::String diagnostics;
    const auto result = KTest::KreadWithEzdxf (ioModuleDXF (*module), plain, diagnostics);
    if (result == KTest::KEzdxfResult::unavailable)
        GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ (KTest::KEzdxfResult::read, result) << diagnostics;

    module->KsetNumOfActivePhysicalOutputs (2);
    ASSERT_EQ (KTest::KEzdxfResult::read, KTest::KreadWithEzdxf (ioModuleDXF (*module), active, diagnostics)) << diagnostics;

    const auto count = [] (const juce::StringArray& lines, const juce::String& start)
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.startsWith (start) ? 1 : 0;
        return n;
    };
    const juce::String band ("HATCH " + juce::String ((int) KDSPIOModuleComponent::kActiveBandColour) + " ");

    // Unused: the points' own drawings and no caption or band.
    EXPECT_EQ (0, count (plain, band)) << plain.joinIntoString ("\n");
    EXPECT_FALSE (plain.joinIntoString ("\n").contains ("Active Physical IO"));

    // In use: after the module's box and name strip, the caption centred at the top, the
    // band over the first two rows, and below them the same drawing as before.
    ASSERT_GE (active.size(), 6) << active.joinIntoString ("\n");
    EXPECT_EQ ("MTEXT - 180,233 Active Physical IO", active[4]);
    EXPECT_EQ (band + "120,206 240,225", active[5]);
    EXPECT_EQ (plain.size() + 2, active.size());

    // The physical points' markers are filled shapes of their own, read back as such.
    const juce::String marker ("HATCH " + juce::String ((int) KDSPPhysicalIO::kInactiveColour) + " ");
    EXPECT_EQ (4, count (plain, marker)) << plain.joinIntoString ("\n");
}
