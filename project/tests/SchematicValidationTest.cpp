/*
 * Checks which modules a schematic rejects for a device, by processor or by sampling rate, and
 * what it reports about them. The fixture places a gain module that fits everywhere, one limited
 * to another processor and one excluded at 96 kHz; the tests then change the rate, the device type
 * or the set of modules and run the check again on the same schematic. Each check is judged by its
 * result, the exact report text and the valid flag of the modules.
 */
#include "project/tests/SchematicTestWorld.h"

#include "definitions/KObjectDefinition.h"
#include "devices/KBaseDevice.h"

namespace
{
    // The excluded rate is a code, the same one KsetSamplingRate takes: 0 for 48 kHz, 1 for 96 kHz
    // and 2 for 192 kHz, as the expected texts below show.
    const char* const validationDefinitions[] = {
        R"XML(<DEFINITION ID="42" NAME="ONLYPX_0" DESC="Only PX" DRAG_TYPE="KelvanDSPTreeItem" SUPPORTED_PROCESSOR="(PX)">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="41" NAME="NOT96__0" DESC="Not at 96" DRAG_TYPE="KelvanDSPTreeItem" EXCLUDED_SAMPLING_RATE="1">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="51" NAME="NOT48__0" DESC="Not at 48" DRAG_TYPE="KelvanDSPTreeItem" EXCLUDED_SAMPLING_RATE="0">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
        R"XML(<DEFINITION ID="39" NAME="NOT192_0" DESC="Not at 192" DRAG_TYPE="KelvanDSPTreeItem" EXCLUDED_SAMPLING_RATE="2">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
           </DEFINITION>)XML",
    };

    constexpr int onlyPXModule = 42, not96Module = 41, not48Module = 51, not192Module = 39;

    // The name differs from the "(PX)" that module 42 supports, so that module fails on this
    // device, while modules that list no processor pass.
    struct ProcessorDevice : KBaseDevice
    {
        juce::String KgetProcessorName() override { return "PY"; }
    };

    class SchematicValidationTest : public ::testing::Test
    {
    protected:
        SchematicValidationTest()
        {
            // Must run before the modules are added, as the factory needs the definitions to make
            // them.
            for (const char* text : validationDefinitions)
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));

            gain = world.add (KSchematicTest::kGainModule, 10, 10);
            onlyPX = world.add (onlyPXModule, 200, 10);
            not96 = world.add (not96Module, 400, 10);
        }

        KSchematicTest::World world;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KSchematicContainer& schematic = *world.schematic;
        ProcessorDevice device;
        KDSPCompilableComponent* gain = nullptr;
        KDSPCompilableComponent* onlyPX = nullptr;
        KDSPCompilableComponent* not96 = nullptr;
        // Starts with a line of its own, so that the tests notice if a check clears the report
        // instead of adding to it.
        juce::String report { "earlier\n" };
    };

    // Makes one full report line including its line break. The reason brings its own leading
    // space, as it follows the closing quote directly.
    juce::String typeLine (KDSPModuleComponent& module, const char* definitionName, const juce::String& reason)
    {
        return "\"" + module.KgetName() + "\" -- DSP module type \"" + definitionName + "\"" + reason + "\n";
    }
}

TEST_F (SchematicValidationTest, EachUnsupportedModuleGetsItsLineAndLosesItsValidFlag)
{
    const juce::String model = " is not supported by device model ";
    const juce::String rate = " is not supported for device sampling rate : ";

    struct Case { int family; int rateCode; bool not96Fails; };
    const Case cases[] = {
        { 1, 1, true },
        { 1, 2, false },
        { 0, 1, false }, // Calvoria designs are never checked against the rate
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + juce::String (c.rateCode));
        schematic.KsetDSPDeviceType (c.family, 1);
        schematic.KsetSamplingRate (c.rateCode);
        report = "earlier\n";

        // False in each case, since the module for the other processor fails whatever the rate and
        // family are.
        EXPECT_FALSE (schematic.KvalidateDSPModules (&device, nullptr, &report));

        auto expected = "earlier\n" + typeLine (*onlyPX, "ONLYPX_0", model);
        if (c.not96Fails)
            expected += typeLine (*not96, "NOT96__0", rate + "96KHz");
        // The lines follow the order in which the modules were added, so the processor line comes
        // before the one for the rate.
        EXPECT_EQ (expected, report);

        EXPECT_TRUE (gain->KisValid());
        EXPECT_FALSE (onlyPX->KisValid());
        // The same module fails in the first case and passes in the second, so a check also has to
        // give the flag back, not only take it away.
        EXPECT_EQ (! c.not96Fails, not96->KisValid());
    }
}

TEST_F (SchematicValidationTest, AModuleWithoutDefinitionIsReportedButKeepsItsFlag)
{
    schematic.KremoveChild (onlyPX);
    // No definition with the ID 30 is installed, so the component is loaded without one.
    auto object = KTest::KloadObject ("<COMPONENT DEF_ID=\"30\" COMP_ID=\"90\" NAME=\"Lost\"/>", nullptr);
    auto* undefined = dynamic_cast<KDSPCompilableComponent*> (object.get());
    ASSERT_NE (nullptr, undefined);
    schematic.KaddChild (object.release());

    EXPECT_FALSE (schematic.KvalidateDSPModules (&device, nullptr, &report));
    // With no definition there is no type name to show, and the quotes in the line stay empty.
    EXPECT_EQ ("earlier\n" + typeLine (*undefined, "", " is not supported by device model "), report);
    EXPECT_TRUE (undefined->KisValid());
}

TEST_F (SchematicValidationTest, PassesWhenEveryModuleIsSupportedAndRefusesANullDevice)
{
    schematic.KremoveChild (onlyPX);
    schematic.KsetDSPDeviceType (1, 1);
    // Code 0 excludes only module 51, which is not in this schematic; the module excluded at 96
    // kHz therefore passes.
    schematic.KsetSamplingRate (0);

    EXPECT_TRUE (schematic.KvalidateDSPModules (&device, nullptr, &report));
    EXPECT_EQ ("earlier\n", report);

    // A null device ends the check with a failure: an internal error code is added to the report,
    // and the plain reason goes to the log only.
    EXPECT_FALSE (schematic.KvalidateDSPModules (nullptr, nullptr, &report));
    EXPECT_EQ ("earlier\nInternal Error. Code=SCH0007\n", report);
    EXPECT_TRUE (world.log.Kcontains ("KSchematicContainer::KvalidateDSPModules: Null device passed in. Abort!"));
}

// The processor check names each module excluded at the schematic's rate with the rate's text.
TEST_F (SchematicValidationTest, ProcessorCheckNamesTheExcludedSamplingRate)
{
    schematic.KremoveChild (onlyPX);
    auto* not48 = world.add (not48Module, 600, 10);
    auto* not192 = world.add (not192Module, 800, 10);
    const juce::String rate = " is not supported for device sampling rate : ";

    struct Case { int code; KDSPCompilableComponent* excluded; const char* definitionName; const char* text; };
    // Each pass uses a rate that excludes exactly one of the three rate-bound modules, so one line
    // is expected every time.
    for (const auto& c : { Case { 0, not48, "NOT48__0", "48KHz" }, Case { 1, not96, "NOT96__0", "96KHz" },
                           Case { 2, not192, "NOT192_0", "192KHz" } })
    {
        SCOPED_TRACE (c.text);
        schematic.KsetSamplingRate (c.code);
        juce::String message ("earlier\n");
        EXPECT_FALSE (schematic.KvalidateModulesForDevice ("PX", message));
        EXPECT_EQ ("earlier\n" + typeLine (*c.excluded, c.definitionName, rate + c.text), message);
        // The module rejected in the pass before has to be valid again here, as the flags are
        // compared anew for all four modules.
        for (auto* module : { gain, not96, not48, not192 })
            EXPECT_EQ (module != c.excluded, module->KisValid());
    }
}
