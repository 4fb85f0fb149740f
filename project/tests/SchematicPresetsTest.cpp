/*
 * Checks how a schematic passes presets and 3rd-party controls on to its parts. A request for the
 * whole schematic visits the hardware, system and CPU components and then the modules; one with a
 * component ID goes to the first part that has it, in that same order. The fixture builds three
 * system components and three gain modules, and the tests read the outcome from a string with one
 * digit per part. The last test places the device in a project, because the presets in use are
 * taken from there.
 */
#include "project/tests/SchematicTestWorld.h"

#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "dsp/KUniqueName.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"

namespace
{
    // Also the ID of module Gain A, which is what lets the tests show who is asked first when two
    // parts share an ID.
    constexpr juce::uint16 presetsTestHardwareID = 2;

    // The tests rely on the module order gainA, gainB, gainC: it decides which parts a store that
    // breaks off has already reached.
    class SchematicPresetsTest : public ::testing::Test
    {
    protected:
        SchematicPresetsTest()
        {
            // A DSP module holds the hardware component's ID 2 as its own.
            KSchematicTest::load (schematic, KSchematicTest::schematicElement ("DSP_TYPE=\"1\"",
                "<COMPONENT DEF_ID=\"21\" COMP_ID=\"2\" NAME=\"Gain A\"/>"
                "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"CPU\"/></CPU_COMP>"
                "<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>"
                "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"3\" NAME=\"System\"/></SYS_COMP>"));
            gainA = dynamic_cast<KDSPCompilableComponent*> (schematic.KgetChild (0));
            gainB = world.add (KSchematicTest::kGainModule, 300, 10);
            gainC = world.add (KSchematicTest::kGainModule, 600, 10);
        }

        /** Which components hold the preset, in the visiting order: hardware, system, CPU, then the modules. */
        juce::String holders (juce::uint16 presetID) const
        {
            // One digit per part: "001000" means that only the CPU holds the preset, and "111100"
            // that the last two modules lack it.
            juce::String text;
            for (auto* component : components())
                text << (component->KhasPreset (presetID) ? "1" : "0");
            return text;
        }

        juce::Array<KCompilableComponent*> components() const
        {
            // This order gives the digits of holders() their meaning; changing it changes every
            // expected string below.
            return { dynamic_cast<KCompilableComponent*> (schematic.KgetHardwareComponent()),
                     dynamic_cast<KCompilableComponent*> (schematic.KgetSystemComponent()),
                     dynamic_cast<KCompilableComponent*> (schematic.KgetCPUComponent()), gainA, gainB, gainC };
        }

        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
        KDSPCompilableComponent* gainA = nullptr;
        KDSPCompilableComponent* gainB = nullptr;
        KDSPCompilableComponent* gainC = nullptr;
    };
}

TEST_F (SchematicPresetsTest, PresetsAreStoredAppliedCopiedAndRemovedAcrossTheSchematic)
{
    ASSERT_NE (nullptr, gainA);
    ASSERT_TRUE (schematic.KsetCurrentValueToPreset (3));
    EXPECT_EQ ("111111", holders (3));
    EXPECT_TRUE (schematic.KisPresetExist (3));

    // Moves the value away from the stored 0, so that reading 0 after the apply proves the preset
    // was written back.
    ASSERT_TRUE (gainB->KsetCurrentValue (KSchematicTest::gainKey (0), 40));
    EXPECT_TRUE (schematic.KapplyPreset (3));
    juce::var value;
    ASSERT_TRUE (gainB->KgetCurrentValue (KSchematicTest::gainKey (0), value));
    EXPECT_EQ (0, (int) value);

    KModulePreset::ValueList values;
    schematic.KcollectPresetValues (values, 3, "Amp");
    // Presets list no values of module type 1 (meters): only the hardware's logic output.
    ASSERT_EQ (1, values.size());
    EXPECT_EQ ("Amp", values[0]->deviceName);
    EXPECT_EQ ("Hardware", values[0]->moduleName);

    // The CPU's preset holds no value (its parameter has no channel yet): copying an empty
    // preset leaves the target empty.
    EXPECT_TRUE (schematic.KcopyPreset (3, 9));
    // The third digit is the CPU.
    EXPECT_EQ ("110111", holders (9));
    EXPECT_FALSE (schematic.KcopyPreset (3, 200)); // no component has a slot 200

    // IDs of 200 and more address no preset.
    EXPECT_TRUE (schematic.KremovePreset (250));
    EXPECT_FALSE (schematic.KisPresetExist (250));
    EXPECT_EQ ("111111", holders (3));

    EXPECT_TRUE (schematic.KremovePreset (3));
    EXPECT_EQ ("000000", holders (3));
    EXPECT_FALSE (schematic.KisPresetExist (3));
    EXPECT_TRUE (schematic.KapplyPreset (3)); // nothing to apply is no error
}

TEST_F (SchematicPresetsTest, StoringStopsAtTheFirstComponentThatFails)
{
    // Without its list of current values gainB has nothing to store and fails. It is the fifth
    // part visited, so four hold the preset and gainC is never reached; the stored ones are not
    // undone.
    gainB->KdeleteCurrentValueList();
    EXPECT_FALSE (schematic.KsetCurrentValueToPreset (4));
    EXPECT_EQ ("111100", holders (4)); // those before it changed, those after it did not

    // Rebuilding the current values gives the module its list back.
    EXPECT_TRUE (schematic.KreGenerateCurrentValueList (0));
    EXPECT_NE (nullptr, gainB->KgetCurrentValueList());
    EXPECT_TRUE (schematic.KsetCurrentValueToPreset (4));
}

TEST_F (SchematicPresetsTest, ValuesGoToTheComponentWithTheIDSystemComponentsFirst)
{
    // The rows build on each other: the second still shows the CPU's digit from the first, and the
    // unknown ID 77 changes nothing.
    const struct { juce::uint16 componentID; bool stored; const char* holders; } cases[] = {
        { 1, true, "001000" },                     // only the CPU holds preset 5: the preset exists
        { presetsTestHardwareID, true, "101000" }, // the hardware component before the module of the same ID
        { 77, false, "101000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.componentID);
        EXPECT_EQ (c.stored, schematic.KsetModulePresetValue (5, c.componentID, 1, 0, 0, c.componentID == 1 ? 0 : 2, 1));
        EXPECT_EQ (juce::String (c.holders), holders (5));
        EXPECT_TRUE (schematic.KisPresetExist (5));
    }
}

TEST_F (SchematicPresetsTest, ThirdPartyControlsGoToTheComponentWithTheID)
{
    KUniqueName names;
    int count = 0;
    // Has 2 in the bits from 24 up and 2 in the lowest ones, 33554434 in all.
    const juce::int64 key = (2 << 24) | 2;

    EXPECT_FALSE (schematic.KhasThirdPartyControls());
    // No part has ID 77, so the control is refused and the count stays at 0; the total of 2
    // checked below would show it otherwise.
    EXPECT_FALSE (schematic.KaddThirdPartyControl (key, 77, "Nobody", names, count));
    ASSERT_TRUE (schematic.KaddThirdPartyControl (key, presetsTestHardwareID, "Logic 1", names, count));
    ASSERT_TRUE (schematic.KaddThirdPartyControl (KSchematicTest::gainKey (0), gainB->KgetComponentID(), "Gain B", names, count));

    auto* hardware = dynamic_cast<KDSPModuleComponent*> (schematic.KgetHardwareComponent());
    EXPECT_TRUE (hardware->KhasThirdPartyControl ((juce::uint32) key));
    // Gain A has the same ID but comes after the hardware component, so it gets nothing.
    EXPECT_FALSE (gainA->KhasThirdPartyControl ((juce::uint32) key));
    EXPECT_EQ (2, count);
    EXPECT_TRUE (names.KhasName ("Logic 1"));
    EXPECT_TRUE (schematic.KhasThirdPartyControls());

    int entries = 0;
    schematic.KgetNumOfThirdPartyControls (entries);
    EXPECT_EQ (2, entries);

    KUniqueName collected;
    schematic.KcollectThirdPartyControlNames (collected);
    EXPECT_TRUE (collected.KhasName ("Gain B"));
    EXPECT_TRUE (collected.KhasName ("Logic 1"));

    juce::Array<KDSP3rdPartyConfig*> rows;
    juce::uint32 serial = 0;
    schematic.KcollectThirdPartyControls (rows, serial, 12, "Amp");
    EXPECT_EQ (2, rows.size());

    // The hardware component's answer for its own ID; ID 0 removes every entry and is true.
    EXPECT_FALSE (schematic.KremoveThirdPartyControl (KSchematicTest::gainKey (0), presetsTestHardwareID, names, count));
    EXPECT_TRUE (schematic.KremoveThirdPartyControl (-1, 0, names, count));
    EXPECT_FALSE (schematic.KhasThirdPartyControls());
    EXPECT_EQ (0, count);
    EXPECT_FALSE (names.KhasName ("Logic 1"));
    // Removing everything when nothing is left still counts as success.
    EXPECT_TRUE (schematic.KremoveThirdPartyControl (-1, 0, names, count));
}

TEST_F (SchematicPresetsTest, ThePresetImageTakesTheNamedProjectPresetsOfTheFamilysSlots)
{
    EXPECT_TRUE (schematic.kgetPresetsInUse().isEmpty()) << "outside a project";

    KProjectContainer project;
    world.device.KsetParent (&project);
    // Detaches the device when the test ends, also when an ASSERT returns early. It is declared
    // after project and so destroyed before it; otherwise the device, which lives in the fixture,
    // would keep a pointer to a destroyed parent.
    struct Unparent { KBaseObject& device; ~Unparent() { device.KsetParent (nullptr); } } unparent { world.device };

    // Added out of order, so the ascending result has to come from the schematic. 69 and 70 lie on
    // either side of the limit of 70 slots, which are numbered 0 to 69.
    for (const juce::uint16 id : { 199, 0, 70, 5, 69 })
        ASSERT_TRUE (project.KgetProjectPresetContainer()->KaddProjectPresetData (id, "P" + juce::String (id), false));

    struct Case { int family; juce::Array<juce::uint16> expected; };
    const Case cases[] = {
        { 1, { 0, 5, 69, 70, 199 } },
        { 0, { 0, 5, 69 } }, // the Calvoria image has 70 slots
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        schematic.KsetDSPDeviceType (c.family, 1);
        EXPECT_EQ (c.expected, schematic.kgetPresetsInUse());
    }
}
