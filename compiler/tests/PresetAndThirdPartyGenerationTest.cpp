/*
 * Checks the two walks that fill the preset image and the 3rd-party control image. Both visit the
 * system components first and then the sorted modules, and both stop at the first refused write,
 * set the result to 2 and add an error text to the report. The preset walk goes through the
 * modules once per preset and is watched by a subclass that notes each write. The 3rd-party walk
 * fills a real image, which is then decoded to see what arrived.
 */
#include "compiler/KSchematicImageGeneration.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "tests/support/KImageDecoder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The MODULE policy gives one level per module whatever its channels, so a module makes a
    // single write per preset and the expected lists stay short.
    const char* const presetGenerationDefinition =
        R"XML(<DEFINITION ID="21" NAME="SINGLE_0" DESC="Single" DRAG_TYPE="KelvanDSPTreeItem">
             <IO G_1_T_0_IN="1" IN_1="TRUE"/>
             <DSP_PARAMETER ID="0" NAME="Level" DEFAULT="0" DUPLICATE_POLICY="MODULE"/>
           </DEFINITION>)XML";

    constexpr int presetGenerationModule = 21;

    /** Records the values written, "preset value", and refuses one value. */
    class RecordingPreset : public KDSPCalvoriaPreset
    {
    public:
        using KDSPCalvoriaPreset::KwriteNextPresetValue;

        // An override hides the base's other overloads of the same name, and the using line above
        // brings them back. The value is noted but not handed on to the base, so the preset image
        // stays unwritten.
        bool KwriteNextPresetValue (juce::uint16 presetID, juce::uint32 value) override
        {
            // The value arrives unsigned and is compared as signed, so the default of -1 matches
            // none of the levels 1, 2 and 9 used here. A refused value is not noted, so calls ends
            // with the last accepted write.
            if ((juce::int32) value == refused)
                return false;

            calls.add (juce::String (presetID) + " " + juce::String ((juce::int32) value));
            return true;
        }

        juce::StringArray calls;
        juce::int32 refused = -1;
    };

    class ImageWalkTest : public ::testing::Test
    {
    protected:
        ImageWalkTest()
        {
            definition = std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (presetGenerationDefinition));
            inputs.family = 0;
        }

        /** A Calvoria module whose level is `value` in each preset 0 to 199. */
        KDSPCompilableComponent* make (int value)
        {
            auto object = KTest::KloadObject ("<COMPONENT DEF_ID=\"21\" COMP_ID=\"" + juce::String (20 + value) + "\" DSP_TYPE=\"0\" NUM_IN=\"1\"/>", nullptr);
            auto* module = dynamic_cast<KDSPCompilableComponent*> (object.get());
            EXPECT_NE (nullptr, module);
            if (module == nullptr)
                return nullptr;

            object.release();
            owned.add (module);
            // Levels are set for all 200 presets, more than the Calvoria image has slots. If a
            // preset is missing from the calls, the walk left it out; it was not for want of a
            // value.
            for (juce::uint16 preset = 0; preset < 200; ++preset)
                EXPECT_TRUE (module->KsetPresetValue (preset, 0, 255, 0, 0, value));
            return module;
        }

        /** A module with 3rd-party entries named prefix0, prefix1, ... on its level. */
        KDSPCompilableComponent* withEntries (const juce::String& prefix, int count)
        {
            // The count also serves as the level. The list has to be created before the loop,
            // which adds its entries through it.
            auto* module = make (count);
            module->KcreateThirdPartyControlList();
            // Entry i gets the key i << 16, for example 0x20000 for the third, so the keys within
            // one module differ. The names carry the prefix and the index, which lets the decoded
            // order be read directly.
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE (module->KgetThirdPartyControlList()->KaddConfigCopy (
                    KDSP3rdPartyConfig (((juce::uint32) i << 16) | 0, prefix + juce::String (i))));
            return module;
        }

        juce::StringArray writtenEntries() const
        {
            juce::uint32 size = 0;
            const auto* data = thirdParty->KgetConfigBuffer (size);
            juce::StringArray names;
            // The decoded image is a temporary. Looping over its data member keeps the whole
            // object alive until the loop ends; a function returning a reference to the records
            // would not.
            for (const auto& record : KImageDecoder::KdecodeCalvoria3rdPartyConfig (data, size).records)
                names.add (record.name);
            return names;
        }

        bool generate (const juce::Array<juce::uint16>& presets)
        {
            return KSchematicImageGeneration::KgeneratePresetData (inputs, presets, preset, result, report);
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::unique_ptr<KTest::KScopedDefinition> definition;
        juce::OwnedArray<KDSPCompilableComponent> owned; // after the definition, so deleted first
        KSchematicImageInputs inputs;
        RecordingPreset preset;
        KDSPCalvoria3rdPartyControlConfig::Ptr thirdParty { new KDSPCalvoria3rdPartyControlConfig() };
        int result = 0;
        juce::String report { "earlier\n" };
    };
}

TEST_F (ImageWalkTest, EachPresetInUseIsWrittenBySystemComponentsThenModules)
{
    inputs.systemComponents.add (make (9));
    inputs.sortedModules.add (make (1));
    inputs.sortedModules.add (make (2));

    // The Calvoria image has slots 0 to 69 only: 70 is left out, not refused.
    ASSERT_TRUE (generate ({ 0, 69, 70, 199 }));
    // The order shows presets on the outside and modules on the inside. Presets 70 and 199 add no
    // calls, and the walk still succeeds.
    EXPECT_EQ ((juce::StringArray { "0 9", "0 1", "0 2", "69 9", "69 1", "69 2" }), preset.calls);
    EXPECT_EQ (0, result);
    EXPECT_EQ ("earlier\n", report);

    // Family 0 has 70 slots; the other numbers tried, 1 and 7, both give 200.
    EXPECT_EQ (70, KSchematicImageGeneration::KgetPresetSlotCount (0));
    EXPECT_EQ (200, KSchematicImageGeneration::KgetPresetSlotCount (1));
    EXPECT_EQ (200, KSchematicImageGeneration::KgetPresetSlotCount (7));
}

TEST_F (ImageWalkTest, TheFirstRefusedWriteStopsTheWalk)
{
    struct Case { juce::int32 refused; const char* written; const char* logLine; };
    // Refusing 9 hits the system component on the very first write, so nothing is noted. Refusing
    // 2 hits the last module of preset 0, after 9 and 1 were written, and preset 1 is never begun.
    // The two log lines tell which of the loops stopped; the double space in the second belongs to
    // the text.
    const Case cases[] = {
        { 9, "", "KSchematicContainer::kgeneratePresetData: Error generating system module preset" },
        { 2, "0 9,0 1", "KSchematicContainer::kgeneratePresetData: Error generating DSP  module preset" },
    };

    inputs.systemComponents.add (make (9));
    inputs.sortedModules.add (make (1));
    inputs.sortedModules.add (make (2));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.refused);
        preset.calls.clear();
        preset.refused = c.refused;
        result = 0;
        report = "earlier\n";

        EXPECT_FALSE (generate ({ 0, 1 }));
        EXPECT_EQ (juce::StringArray::fromTokens (c.written, ",", ""), preset.calls);
        EXPECT_EQ (2, result);
        EXPECT_EQ ("earlier\nError Generating DSP module preset data", report) << "no line end";
        EXPECT_TRUE (log.Kcontains (c.logLine));
    }
}

TEST_F (ImageWalkTest, ThirdPartyEntriesComeFromSystemComponentsThenModules)
{
    inputs.systemComponents.add (withEntries ("S", 1));
    inputs.sortedModules.add (withEntries ("A", 2));
    // A module without a control list is passed over and does not fail the walk, so B0 still
    // follows A1.
    inputs.sortedModules.add (make (3)); // no entries
    inputs.sortedModules.add (withEntries ("B", 1));

    ASSERT_TRUE (KSchematicImageGeneration::KgenerateThirdPartyConfigData (inputs, *thirdParty, result, report));
    EXPECT_EQ ((juce::StringArray { "S0", "A0", "A1", "B0" }), writtenEntries());
    EXPECT_EQ ("earlier\n", report);
}

TEST_F (ImageWalkTest, AFullThirdPartyImageStopsTheWalk)
{
    // The Calvoria image holds 100 entries.
    struct Case { int systemEntries; int moduleEntries; int written; const char* logLine; };
    // With 101 system entries the last one is refused before any module is reached. With 99 system
    // entries the first module entry takes place 100 and the second is refused. Either way the 100
    // entries already written stay in the image.
    const Case cases[] = {
        { 101, 1, 100, "KSchematicContainer::kgenerate3rdPartyConfigData: Error generating system module config" },
        { 99, 2, 100, "KSchematicContainer::kgenerate3rdPartyConfigData: Error generating DSP  module config" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.systemEntries);
        inputs = {};
        // The image of the previous case is full, so this one needs its own. Modules from earlier
        // cases stay in owned until the fixture ends, but the emptied inputs no longer list them.
        thirdParty = new KDSPCalvoria3rdPartyControlConfig();
        result = 0;
        report = "earlier\n";
        inputs.systemComponents.add (withEntries ("S", c.systemEntries));
        inputs.sortedModules.add (withEntries ("M", c.moduleEntries));

        EXPECT_FALSE (KSchematicImageGeneration::KgenerateThirdPartyConfigData (inputs, *thirdParty, result, report));
        EXPECT_EQ (c.written, writtenEntries().size());
        EXPECT_EQ (2, result);
        EXPECT_EQ ("earlier\nError Generating DSP module 3rd party config data", report) << "no line end";
        EXPECT_TRUE (log.Kcontains (c.logLine));
    }
}
