/*
 * Tests the AW modules: creation through the object factory, the channel count in their XML,
 * cloning, the refusal of IO buffers and the editing attributes. The fixture puts three shortened
 * definitions into the AW library before a test body runs, and the modules made by make and load
 * find their definitions there. An error log capture runs through each test, so a test can demand
 * either a certain message or silence. Since make and load report failures without stopping the
 * test, the callers check the returned pointer again.
 */
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/tests/IOCardTestWorld.h"
#include "definitions/KAWDSPModuleDefinition.h"
#include "foundation/KLogger.h"
#include "model/KComponentEditingAttributes.h"
#include "proxies/KGallentaControlList.h"
#include "tests/support/KHostileNumbers.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    // Shortened AW definitions as the AW document holds them: the per-channel handle of the
    // scaler and the meter, none for the tone control.
    const char* const awDefinitions[] = {
        R"AW(<DEFINITION ID="2057" NAME="AW_TONE" DESC="Tone" CAT1="EQUALIZERS" DISPLAY_ORDER="1">
             <AW_DSP_PARAMETER ID="5" NAME="Low Gain" HANDLE="lowGain" OFFSET="0" D_MIN="-100" D_MAX="15" DEFAULT="0" D_STEP="1" UNIT="dB" PRECISION="0" DUPLICATE_POLICY="MODULE"/>
           </DEFINITION>)AW",
        R"AW(<DEFINITION ID="2068" NAME="AW_SCALER" DESC="Scaler" CAT1="MIXERS" DISPLAY_ORDER="2" CHANNEL_PARAM="trimGain">
             <AW_DSP_PARAMETER ID="5" NAME="Trim Gain (per channel)" HANDLE="trimGain" OFFSET="0" D_MIN="-24" D_MAX="24" DEFAULT="0" D_STEP="1" UNIT="dB" PRECISION="0" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)AW",
        R"AW(<DEFINITION ID="2155" NAME="AW_METER" DESC="Meter" CAT1="METERS" DISPLAY_ORDER="3" CHANNEL_PARAM="value">
             <AW_DSP_PARAMETER ID="6" NAME="Value (per channel)" HANDLE="value" OFFSET="0" D_MIN="-100" D_MAX="100" DEFAULT="0" D_STEP="1" UNIT="dB" PRECISION="0" DUPLICATE_POLICY="CHANNEL"/>
           </DEFINITION>)AW",
    };

    /** A compilable module of another class, to clone into. */
    struct OtherModule : KCompilableComponent
    {
        // The buffer methods only satisfy the abstract base. The clone test uses nothing but the
        // class itself and its DSP type.
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 1; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 1; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 1; }
        int KgetParameterProcessorType (int) override { return 0; }
    };

    class AWModuleTest : public ::testing::Test
    {
    protected:
        AWModuleTest()
        {
            // The capture is a member and therefore exists before this body runs, so it is already
            // in place while the definitions load.
            for (const char* text : awDefinitions)
            {
                auto element = KTest::KparseXML (text);
                auto definition = std::make_unique<KAWDSPModuleDefinition>();
                if (element != nullptr)
                {
                    // KloadXML answers with a number here, and 0 counts as failure.
                    EXPECT_NE (0, definition->KloadXML (element.get()));
                }
                // The holder stays in the fixture's vector, which keeps the definition registered
                // until the test is over.
                definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_AW_DSP, std::move (definition)));
            }
        }

        static std::unique_ptr<KAWDSPModuleComponent> make (int objectID)
        {
            auto module = KObjectFactory::KcreateObjectAs<KAWDSPModuleComponent> (objectID, nullptr, nullptr);
            // An EXPECT does not end the test, so a null module is still returned and has to be
            // handled by the caller.
            EXPECT_NE (nullptr, module) << objectID;
            return module;
        }

        /** A scaler read from the element text. */
        static std::unique_ptr<KAWDSPModuleComponent> load (const juce::String& xml)
        {
            // The object ID is fixed, whatever DEF_ID the text carries, so the text should
            // describe a 2068.
            auto module = make (2068);
            auto element = KTest::KparseXML (xml);
            if (module == nullptr || element == nullptr)
                return nullptr;

            // Loading must succeed even when the channel count in the text is unusable; the test
            // of hostile counts relies on that.
            EXPECT_TRUE (module->KloadXML (*element));
            return module;
        }

        // Declared first, so it is built before the definitions and destroyed after them.
        KTest::KScopedCoreObjects coreObjects;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KTest::KLogCapture log { K_LOG_ERROR };
    };
}

TEST_F (AWModuleTest, FactoryMakesEachAWModuleWithOneChannelAndItsDefinition)
{
    struct Case { int objectID; const char* name; };
    for (const auto& c : { Case { 2057, "AW_TONE" }, Case { 2068, "AW_SCALER" }, Case { 2155, "AW_METER" } })
    {
        SCOPED_TRACE (c.name);
        auto module = make (c.objectID);
        ASSERT_NE (nullptr, module);
        EXPECT_EQ (1, module->KgetNumChannels());
        EXPECT_EQ (500008, module->KgetGUIObjectID());
        EXPECT_EQ (juce::String (c.name), module->KgetDefinitionName());
        EXPECT_NE (nullptr, dynamic_cast<KAWDSPModuleDefinition*> (module->KgetDefinition()));

        // A new module writes no channel count.
        const auto saved = KTest::KsavedXML (*module);
        EXPECT_TRUE (saved.startsWith ("\n<COMPONENT DEF_ID=\"" + juce::String (c.objectID) + "\" ")) << saved;
        // NUM_CH would follow DSP_TYPE, so a start tag that closes right after DSP_TYPE shows that
        // it was left out.
        EXPECT_TRUE (saved.endsWith (" DSP_TYPE=\"0\">\n</COMPONENT>")) << saved;
    }
}

TEST_F (AWModuleTest, ChannelCountIsWrittenOnlyWhenNotOneAndReadBack)
{
    const auto golden = KIOCardTest::golden ("AWScaler.xml");
    ASSERT_TRUE (golden.isNotEmpty());

    auto module = load (golden);
    ASSERT_NE (nullptr, module);
    EXPECT_EQ (4, module->KgetNumChannels());
    EXPECT_EQ (1, module->KgetDSPType());
    // Saving must give back the loaded text character for character, including the count of 4 and
    // the DSP type of 1.
    EXPECT_EQ (golden, KTest::KsavedXML (*module));

    KIOCardTest::expectWellFormed (golden);

    KTest::KexpectEveryFailedWriteFails (golden, [&module] (juce::OutputStream& stream) { return module->KsaveXML (stream, 1, 0, 0); });

    // Without the attribute the module has one channel, and one channel is not written.
    auto plain = load ("<COMPONENT DEF_ID=\"2068\" DSP_TYPE=\"1\"/>");
    ASSERT_NE (nullptr, plain);
    EXPECT_EQ (1, plain->KgetNumChannels());
    plain->KsetNumChannels (3);
    EXPECT_TRUE (KTest::KsavedXML (*plain).contains (" DSP_TYPE=\"1\" NUM_CH=\"3\">"));
    // Going from 3 back to 1 must remove the attribute again: what is written depends on the
    // present count, not on whether it was ever set.
    plain->KsetNumChannels (1);
    EXPECT_FALSE (KTest::KsavedXML (*plain).contains ("NUM_CH"));
}

// The module's panel is built per channel: a count from a file is read within the channels the
// console follows in one control of the unit, as the unit's own report is.
TEST_F (AWModuleTest, ChannelCountFromAFileStaysWithinWhatTheUnitCanReport)
{
    // The limit itself is a valid count, so the bound is inclusive.
    const int largest = KGallentaControlList::kMaximumControlSize;
    auto module = load ("<COMPONENT DEF_ID=\"2068\" NUM_CH=\"" + juce::String (largest) + "\"/>");
    ASSERT_NE (nullptr, module);
    EXPECT_EQ (largest, module->KgetNumChannels());

    auto texts = KTest::KhostileIntegerTexts (0, largest);
    // Each text is expected in exactly one log line below. A text that came twice would be logged
    // twice in the shared capture and fail the count.
    texts.removeDuplicates (false);
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        module = load ("<COMPONENT DEF_ID=\"2068\" NUM_CH=\"" + text + "\"/>");
        ASSERT_NE (nullptr, module);
        // A refused count becomes 1 and is not clamped to the largest, so it is also not written
        // back on saving.
        EXPECT_EQ (1, module->KgetNumChannels());
        EXPECT_FALSE (KTest::KsavedXML (*module).contains ("NUM_CH"));
        // The closing quote belongs to the searched text, so a short number does not match the
        // line of a longer one that starts with the same digits.
        EXPECT_EQ (1, log.KcountLines ("Attribute NUM_CH=\"" + text + "\"")) << log.KgetText();
    }
}

TEST_F (AWModuleTest, CloneCopiesTheChannelCountIntoAnAWModuleOnly)
{
    auto module = make (2155);
    auto copy = make (2155);
    ASSERT_TRUE (module != nullptr && copy != nullptr);
    // Six channels and DSP type 1 both differ from a new module's 1 and 0, so equal values in the
    // copy can only come from the clone.
    module->KsetNumChannels (6);
    module->KsetDSPType (1);

    // (The AW definition lays out no points, so each clone's rebuild of them logs.)
    const juce::String invalid ("KAWDSPModuleComponent::KobjectClone: Invalid object type!");
    module->KobjectClone (copy.get(), true);
    EXPECT_EQ (6, copy->KgetNumChannels());
    EXPECT_EQ (1, copy->KgetDSPType());
    // Other errors may be in the log at this point, so only the type error is searched for, not an
    // empty log.
    EXPECT_FALSE (log.KgetMessages().contains (invalid)) << log.KgetText();

    OtherModule other;
    module->KobjectClone (&other, true);
    // The DSP type reaches a module of another class as well. The type error concerns what only an
    // AW module can take.
    EXPECT_EQ (1, other.KgetDSPType());
    EXPECT_TRUE (log.KgetMessages().contains (invalid)) << log.KgetText();
}

TEST_F (AWModuleTest, TakesNoIOBuffers)
{
    auto module = make (2057);
    ASSERT_NE (nullptr, module);

    for (int type = 0; type < K_NUM_IO_POINT_TYPES; ++type)
    {
        SCOPED_TRACE (type);
        // Different non-zero start values, so that a call which cleared, raised or swapped the two
        // counters would show.
        juce::uint16 audio = 7, logic = 9;
        EXPECT_EQ (0, module->KgetNextIOBuffer (type, audio, logic));
        EXPECT_EQ (0, module->KgetEmptyInputIOBuffer (type, audio, logic));
        EXPECT_EQ (0, module->KgetEmptyOutputIOBuffer (type, audio, logic));
        module->KreleaseIOBuffer (type, 4098);
        EXPECT_EQ (7, audio);
        EXPECT_EQ (9, logic);
    }

    EXPECT_EQ (0, module->KgetParameterProcessorType (0));
    // Silence is part of the contract: an AW module answers 0 for each point type without
    // reporting an invalid one.
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (AWModuleTest, EditingAttributesAreMadeOnceThroughTheFactory)
{
    auto module = make (2068);
    ASSERT_NE (nullptr, module);

    // Captured by reference in the lambda below, so it has to be declared before the scoped
    // constructor and outlive it.
    int built = 0;
    KTest::KScopedConstructor attributes ("KDSPComponentEditingAttributes", [&built] (void*)
    {
        ++built;
        return std::make_unique<KComponentEditingAttributes>();
    });

    auto* first = module->KgetEditingAttributes();
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (231002, first->KgetObjectID());
    EXPECT_EQ (module.get(), first->KgetParent());
    // The second call must return the same object without going through the factory again, which
    // the count of 1 confirms.
    EXPECT_EQ (first, module->KgetEditingAttributes());
    EXPECT_EQ (1, built);
}
