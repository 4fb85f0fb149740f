/*
 * Checks how a schematic is set up for its device: the values handed to its system components, the
 * device type, the channels in use of IO modules, modules built from a device's JSON, and the
 * lookup of the system components. The fixture gives each test a new world with one schematic;
 * tests that loop over cases make a further schematic per case from the same world, so that
 * nothing carries over between cases. System components exist only after their elements have been
 * loaded, so the tests that need them load first and set values afterwards.
 */
#include "project/tests/SchematicTestWorld.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPIOModuleComponent.h"
#include "definitions/KAWDSPModuleDefinition.h"
#include "proxies/KGallentaControlList.h"

namespace
{
    // Both system components have the definition 65530; the element around them, SYS_COMP or
    // SYS_COMP_CORE2, decides which of the two they become. The component IDs differ so that all
    // four can stand in one schematic.
    const juce::String setupAllSystemElements =
        "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"1\" NAME=\"CPU\"/></CPU_COMP>"
        "<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>"
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"3\" NAME=\"System\"/></SYS_COMP>"
        "<SYS_COMP_CORE2><COMPONENT DEF_ID=\"65530\" COMP_ID=\"4\" NAME=\"System 2\"/></SYS_COMP_CORE2>";

    // Gives -1 for a null pointer as well as for a component without connectivity, since the cast
    // of null is null. A table can thus state "not present" as a number that no channel count
    // equals.
    int setupChannels (KComponent* component)
    {
        auto* module = dynamic_cast<KModuleConnectivityComponent*> (component);
        return module != nullptr ? module->KgetNumInputs() : -1;
    }

    class SchematicSetupTest : public ::testing::Test
    {
    protected:
        // The world has to be declared before the reference, which is bound to the world's
        // schematic during construction.
        KSchematicTest::World world;
        KSchematicContainer& schematic = *world.schematic;
    };
}

TEST_F (SchematicSetupTest, SystemComponentValuesGoToThePresentComponents)
{
    // The -1 is what setupChannels answers for the missing hardware component; the other
    // components are expected to get their values in both cases.
    const struct { bool withHardware; int hardware; } cases[] = { { true, 8 }, { false, -1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.withHardware);
        auto fresh = world.makeSchematic();
        auto elements = setupAllSystemElements;
        // The text to remove must match the element in setupAllSystemElements character by
        // character. If the two drift apart nothing is replaced, the hardware stays, and the
        // second case fails with 8 instead of -1.
        if (! c.withHardware)
            elements = elements.replace ("<HW_COMP><COMPONENT DEF_ID=\"65531\" COMP_ID=\"2\" NAME=\"Hardware\"/></HW_COMP>", "");
        KSchematicTest::load (*fresh, KSchematicTest::schematicElement ("", elements));

        auto& s = *fresh;
        // In order: 8 hardware channels, 4 for both system components, 2 for the CPU component,
        // then the limits of 6 mic preamp and 3 logic output channels. The five numbers all
        // differ, so a value that reaches the wrong component shows.
        s.KsetSystemComponentValues (8, 4, 2, 6, 3);
        EXPECT_EQ (c.hardware, setupChannels (s.KgetHardwareComponent()));
        EXPECT_EQ (4, setupChannels (s.KgetSystemComponent()));
        EXPECT_EQ (4, setupChannels (s.KgetSecondSystemComponent()));
        EXPECT_EQ (2, setupChannels (s.KgetCPUComponent()));

        // Without hardware the cast gives null and the checks of points and limits are left out.
        if (auto* hardware = dynamic_cast<KDSPCompilableComponent*> (s.KgetHardwareComponent()))
        {
            EXPECT_EQ (8, hardware->KgetNumOutputPoints()); // the points were rebuilt for the channels
            EXPECT_EQ (6, hardware->KgetHardwareMicPreChannelLimit());
            EXPECT_EQ (3, hardware->KgetHardwareLogicOutChannelLimit());
        }
    }
}

TEST_F (SchematicSetupTest, DeviceTypeGoesToSystemComponentsAndModules)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", setupAllSystemElements));
    auto* gain = world.add (KSchematicTest::kGainModule, 10, 10);
    schematic.KsetHardwarePanelName ("Amp 2400");
    // Set after the components are loaded and the gain module is added, so the type 1 has to be
    // passed on to objects that already exist.
    schematic.KsetDSPDeviceType (1, 2);

    EXPECT_EQ (1, schematic.KgetDSPType());
    EXPECT_EQ (2u, schematic.KgetCoreCount());
    EXPECT_EQ ("Amp 2400", schematic.KgetDeviceModelText());
    EXPECT_EQ (1, gain->KgetDSPType());
    for (auto* component : { schematic.KgetCPUComponent(), schematic.KgetHardwareComponent(), schematic.KgetSystemComponent(),
                             schematic.KgetSecondSystemComponent() })
        EXPECT_EQ (1, dynamic_cast<KCompilableComponent*> (component)->KgetDSPType());
}

TEST_F (SchematicSetupTest, IOModulesShowTheChannelsInUseOfTheirType)
{
    auto* input = dynamic_cast<KDSPIOModuleComponent*> (world.add (3, 10, 10, 8));
    auto* output = dynamic_cast<KDSPIOModuleComponent*> (world.add (4, 400, 10, 8));
    auto* network = dynamic_cast<KDSPIOModuleComponent*> (world.add (63, 10, 200, 8));
    ASSERT_NE (nullptr, input);
    ASSERT_NE (nullptr, output);
    ASSERT_NE (nullptr, network);

    // The kind is read from the input module instead of being written as a number. The output
    // module has the same kind, so one call serves both: 6 channels in, 2 channels out. The
    // network module is of another kind and stays at 0.
    schematic.KsetIOModuleChannelCounts (input->KgetPointKind(), 6, 2);
    EXPECT_EQ (6, schematic.KgetIOTypeInputCount (input->KgetPointKind()));
    EXPECT_EQ (2, schematic.KgetIOTypeOutputCount (input->KgetPointKind()));

    // The input module's channels are its outputs; the output module's its inputs.
    const struct { KDSPIOModuleComponent* module; int inputs; int outputs; } expected[] = {
        { input, 0, 6 }, { output, 2, 0 }, { network, 0, 0 },
    };
    for (const auto& e : expected)
    {
        // Starting from -1, a module that leaves either count unwritten fails, even where 0 is
        // expected.
        int inputs = -1, outputs = -1;
        e.module->KgetNumOfActivePhysicalIO (inputs, outputs);
        EXPECT_EQ (e.inputs, inputs);
        EXPECT_EQ (e.outputs, outputs);
    }

    // A kind out of range changes nothing the test looks at; it is reported in the log with the
    // number that was passed.
    schematic.KsetIOModuleChannelCounts (21, 1, 1);
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::KsetIOModuleChannelCounts: Invalid IO type 21"));
}

TEST_F (SchematicSetupTest, AWModulesAreBuiltFromTheDevicesJSON)
{
    // Installed for this test only, in the AW library. Each schematic made below ends with its
    // loop pass, so the definition is still there while its modules exist.
    auto toneDefinition = std::make_unique<KAWDSPModuleDefinition>();
    ASSERT_NE (0, toneDefinition->KloadXML (KTest::KparseXML ("<DEFINITION ID=\"2057\" NAME=\"AW_TONE\" DESC=\"Tone\"/>").get()));
    KTest::KScopedDefinition tone (K_LIBRARY_AW_DSP, std::move (toneDefinition));

    // Modules are written as name@x,y:channels. In the third case Tone lists AW_TONE twice, with
    // "4" and then 6: the later entry wins, and the entries with another name or none are ignored.
    // Bass has the class 67593 - 65536 = 2057 and no control list, hence 0 channels, and sits one
    // row of 70 lower at y 80. In the fourth case class 21 is known only as an ordinary DSP
    // module, so loading fails, but the Tone added before it stays.
    const struct { const char* json; bool result; const char* modules; } cases[] = {
        { "[]", true, "" },
        { "{\"mod_name\": \"x\"}", true, "" },   // no array: nothing to add
        { "[{\"mod_name\": \"Tone\", \"classID\": \"2057\", \"ctrlList\": [{\"ctrl_name\": \"AW_TONE\", \"size\": \"4\"},"
          " {\"ctrl_name\": \"OTHER\", \"size\": \"9\"}, {\"ctrl_name\": \"AW_TONE\", \"size\": 6}, {\"size\": 7}]},"
          " {\"classID\": 2057},"                // no name: skipped, the row does not move
          " {\"mod_name\": \"Bass\", \"classID\": 67593}]", // the low 16 bits are the class
          true, "Tone@10,10:6 Bass@10,80:0" },
        { "[{\"mod_name\": \"Tone\", \"classID\": 2057}, {\"mod_name\": \"Gain\", \"classID\": 21}]", false, "Tone@10,10:0" },
        { "[{\"mod_name\": \"Nothing\", \"classID\": 9999}]", false, "" },
        { "[{\"mod_name\": ", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        auto fresh = world.makeSchematic();
        const juce::String json (c.json);
        // The length is the count of UTF-8 bytes without the terminating zero, not the number of
        // characters.
        EXPECT_EQ (c.result, fresh->KloadAWSchematicFromJSON (json.toRawUTF8(), json.getNumBytesAsUTF8()));

        juce::StringArray modules;
        for (int i = 0; i < fresh->KgetNumChildren(); ++i)
            if (auto* module = dynamic_cast<KAWDSPModuleComponent*> (fresh->KgetChild (i)))
                modules.add (module->KgetName() + "@" + juce::String (module->KgetX()) + "," + juce::String (module->KgetY()) + ":"
                             + juce::String (module->KgetNumChannels()));
        EXPECT_EQ (juce::String (c.modules), modules.joinIntoString (" "));
        // Equal counts mean that the schematic holds no children besides the AW modules listed,
        // also after a failed load.
        EXPECT_EQ (modules.size(), fresh->KgetNumChildren());
    }
}

TEST_F (SchematicSetupTest, AChannelCountTheDeviceCannotMeanIsRefused)
{
    auto scalerDefinition = std::make_unique<KAWDSPModuleDefinition>();
    ASSERT_NE (0, scalerDefinition->KloadXML (KTest::KparseXML ("<DEFINITION ID=\"2068\" NAME=\"AW_SCALER\" DESC=\"Scaler\"/>").get()));
    KTest::KScopedDefinition scaler (K_LIBRARY_AW_DSP, std::move (scalerDefinition));

    // The count becomes the panel's channels, each built control by control: no more than the
    // offsets the console follows in one control of the device's list.
    const juce::String maximum (KGallentaControlList::kMaximumControlSize);
    // The size is pasted into the JSON as it stands, so a quoted entry tests a text and a bare one
    // a number. The maximum itself is accepted in both forms; one more is refused and leaves 0
    // channels.
    const struct { juce::String size; int channels; bool refused; } cases[] = {
        { maximum, KGallentaControlList::kMaximumControlSize, false },
        { "\"" + maximum + "\"", KGallentaControlList::kMaximumControlSize, false },
        { juce::String (KGallentaControlList::kMaximumControlSize + 1), 0, true },
        { "4294967297", 0, true },                  // would wrap to 1 in 32 bits
        { "\"99999999999999999999999\"", 0, true }, // a text of too many digits
        { "1e30", 0, true },
        { "-3", 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        // Drops what earlier cases logged, so that the count below covers this case alone.
        world.takeMessages();
        auto fresh = world.makeSchematic();
        const auto json = "[{\"mod_name\": \"Gain\", \"classID\": 2068, \"ctrlList\": [{\"ctrl_name\": \"AW_SCALER\", \"size\": "
                          + c.size + "}]}]";
        // A refused count does not fail the load: the module is still added, just without
        // channels.
        EXPECT_TRUE (fresh->KloadAWSchematicFromJSON (json.toRawUTF8(), json.getNumBytesAsUTF8()));
        ASSERT_EQ (1, fresh->KgetNumChildren());
        auto* module = dynamic_cast<KAWDSPModuleComponent*> (fresh->KgetChild (0));
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (c.channels, module->KgetNumChannels());
        const auto messages = world.takeMessages();
        EXPECT_EQ (c.refused ? 1 : 0, messages.size()) << messages.joinIntoString ("\n");
        if (c.refused)
        {
            EXPECT_TRUE (messages[0].startsWith ("KSchematicContainer::KloadAWSchematicFromJSON: Channel count")) << messages[0];
        }
    }
}

// The model text, the first input IO module (object ID 3, not an earlier module of another
// kind) and the three system components, in one call.
TEST_F (SchematicSetupTest, SystemComponentsComeWithTheModelAndTheFirstInputModule)
{
    KSchematicTest::load (schematic, KSchematicTest::schematicElement ("", setupAllSystemElements));
    // The model and the IO pointer start with wrong values on purpose. With no panel name and no
    // input module the call has to overwrite them with an empty text and null, not leave them
    // alone.
    juce::String model ("stale");
    KComponent* io = &schematic;
    KComponent *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic.KgetSystemComponents (model, io, hardware, system, cpu);
    EXPECT_EQ (juce::String(), model);
    EXPECT_EQ (nullptr, io);

    schematic.KsetHardwarePanelName ("Amp 2400");
    // The output module comes first and a second input module last, so neither "the first IO
    // module" nor "the last input module" would give the expected pointer.
    world.add (4, 400, 10, 8);
    auto* input = world.add (3, 10, 10, 8);
    world.add (3, 10, 200, 8);
    schematic.KgetSystemComponents (model, io, hardware, system, cpu);
    EXPECT_EQ ("Amp 2400", model);
    EXPECT_EQ (input, io);
    EXPECT_EQ (schematic.KgetHardwareComponent(), hardware);
    EXPECT_EQ (schematic.KgetSystemComponent(), system);
    EXPECT_EQ (schematic.KgetCPUComponent(), cpu);
    // The comparisons above would also hold if both sides were null; this one rules that out for
    // the hardware.
    EXPECT_NE (nullptr, hardware);
}
