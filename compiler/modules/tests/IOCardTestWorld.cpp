/*
 * Installs the module definitions first, then makes objects through the factory and hands them to
 * the schematic, so the tests work with plain pointers that last as long as the schematic keeps
 * its children. A failed step is recorded as a test failure that does not stop the test, and the
 * pointer comes back null, so callers check it before use. The free functions at the end read
 * results back: channel parameters, recorded label requests, saved text and reference text.
 */
#include "compiler/modules/tests/IOCardTestWorld.h"

#include "definitions/KObjectDefinition.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

namespace KIOCardTest
{
    namespace
    {
        // IO, feedback and system components: the physical point of a `Pembra` IO module on the
        // card side, the local point on the DSP side.
        const char* const moduleDefinitionTexts[] = {
            R"XML(<DEFINITION ID="3" NAME="InAnlg_0" DESC="Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="64" NAME="OutNet_0" DESC="Network Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_OUTPUT="TRUE" IS_NETWORK_IO="TRUE">
                 <IO G_1_T_0_IN="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="116" NAME="InAPem_0" DESC="Pembra Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_14_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="117" NAME="OutAPem0" DESC="Pembra Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_14_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="119" NAME="OutLPem0" DESC="Pembra Logic Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_1_IN="1" G_1_T_15_OUT="1" IN_1="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="122" NAME="InCPem_0" DESC="Pembra Control Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_16_IN="1" G_1_T_6_OUT="1" IN_1="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="64000" NAME="AFB____0" DESC="Audio Feedback Between Cores" DRAG_TYPE="KelvanDSPTreeItem" IS_SIGNAL_SOURCE="TRUE" IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_4="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_4="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="65517" NAME="PemTrig0" DESC="Pembra Action Trigger Table" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="7" NAME="Trigger Enable" VT="1" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
                 <DSP_PARAMETER ID="8" NAME="Trigger Value" VT="0" DEFAULT="0" D_MIN="0" D_MAX="65535" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65530" NAME="SYSCOMP0" DESC="System Component" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="8" NAME="Channel State" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65531" NAME="PEMANLG0" DESC="Pembra Device Hardware Component" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="2" NAME="Logic Output" VT="1" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="2" DUPLICATE_POLICY="CHANNEL"/>
                 <DSP_PARAMETER ID="8" NAME="Channel State" VT="0" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="7" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
               </DEFINITION>)XML",
        };

        // Null comes back when no object of type T could be made. EXPECT is used because a gtest
        // ASSERT cannot stand in a function that returns a value, so the caller has to test the
        // result.
        template <typename T>
        std::unique_ptr<T> cardWorldMake (int objectID, KBaseObject* parent)
        {
            auto made = KObjectFactory::KcreateObjectAs<T> (objectID, parent, nullptr);
            EXPECT_NE (nullptr, made) << objectID;
            return made;
        }
    }

    // The members are built before this body runs, in the order of their declaration, so the core
    // objects and the log capture are already in place when the first definition is installed.
    World::World()
    {
        for (const auto& text : KTest::KcardModuleDefinitionTexts())
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text.toRawUTF8())));

        for (const char* text : moduleDefinitionTexts)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));

        // The schematic was constructed before any definition was installed, so its initialisation
        // waits until here.
        schematic.KobjectInitialize();
    }

    // The schematic goes first, while the definitions of its children are installed.
    World::~World() = default;

    // The caller owns the card and should let it go before the world, whose definitions it was
    // made from.
    std::unique_ptr<KDSPPhysicalIOCardComponent> World::card (int objectID)
    {
        return cardWorldMake<KDSPPhysicalIOCardComponent> (objectID, nullptr);
    }

    KDSPPhysicalIOCardComponent* World::placeCard (int objectID, int slot, int pointsPerCard)
    {
        auto made = cardWorldMake<KDSPPhysicalIOCardComponent> (objectID, &schematic);
        if (made == nullptr)
            return nullptr;

        // Ownership passes to the schematic here; the raw pointer only refers to the card from now
        // on.
        auto* card = made.release();
        schematic.KaddChild (card);
        card->KsetOwnerComponent (&schematic);
        card->KsetCardSlotAndPoints (slot, pointsPerCard);
        return card;
    }

    KDSPCompilableComponent* World::add (int objectID, int numIn, int numOut)
    {
        auto made = cardWorldMake<KDSPCompilableComponent> (objectID, &schematic);
        if (made == nullptr)
            return nullptr;

        // The counts come first because the points are built from them. For modules that pair
        // their points, the input count is enough: add (64000, 2) leaves numOut at 0 and still
        // gives two inputs and two outputs.
        made->KsetNumInputs (numIn);
        made->KsetNumOutputs (numOut);
        // A failure here is recorded, but the module still goes into the schematic and is
        // returned.
        EXPECT_TRUE (made->KreConstructIOPointsFromDefinition()) << objectID;

        auto* module = made.release();
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        return module;
    }

    // The channel count is passed as the number of inputs. The parameters are raised to 1 because
    // their default is 0: otherwise a channel that a card had reset would look the same as one it
    // never touched.
    KDSPCompilableComponent* World::addSystemComponent (int objectID, int channels)
    {
        auto* component = add (objectID, channels);
        if (component == nullptr)
            return nullptr;

        for (int channel = 0; channel < channels; ++channel)
        {
            // The channel is a single byte of the key, so the numbers 0 to 255 can be told apart;
            // 256 would wrap round to channel 0.
            EXPECT_TRUE (component->KsetCurrentValueByKeyBytes (kResetModuleType, (juce::uint8) channel, 0, kResetParameter, 1));
        }

        return component;
    }

    // Indexes count from 0, so connect (gain, 0, feedback, 0) joins the first output to the first
    // input.
    KLink* World::connect (KConnectivityComponent& source, int outputIndex, KConnectivityComponent& destination, int inputIndex)
    {
        auto* link = KTest::KconnectPoints (source, outputIndex, destination, inputIndex);
        EXPECT_NE (nullptr, link);
        return link;
    }

    // Meant to follow addSystemComponent with the same channel count. If four channels then hold
    // 1, 0, 0, 1, the result is { 1, 2 }, in rising order.
    juce::Array<int> resetChannels (const KCompilableComponent& component, int channels)
    {
        juce::Array<int> reset;
        for (int channel = 0; channel < channels; ++channel)
        {
            juce::var value;
            // The success of the read is tested first, because an unset var converts to 0 and an
            // unreadable channel would otherwise count as reset.
            if (component.KgetCurrentValueByKeyBytes (kResetModuleType, (juce::uint8) channel, 0, kResetParameter, value) && (int) value == 0)
                reset.add (channel);
        }
        return reset;
    }

    // Looks up no connector: each request is noted and answered with true, and sender and source
    // are ignored. The point must not be null. A point of type 4, behaviour 0 and number 2
    // labelled "Mic" and matched by type gives "4 0 2 Mic byType"; without matching by type the
    // entry ends at the label.
    bool RecordingDevice::KupdateDeviceIOPointLabel (KComponent*, KIO* point, KComponent*, bool matchByType, const juce::String& label)
    {
        const auto& info = point->KgetPointInfo();
        requests.add (juce::String (info.pointType) + " " + juce::String (info.behaviour) + " " + juce::String (info.number) + " "
                      + label + (matchByType ? " byType" : ""));
        return true;
    }

    juce::String saved (KBaseObject& object)
    {
        return KTest::KsavedXML (object);
    }

    // A file that cannot be read gives an empty string, so a wrong name shows up only when the
    // caller compares the text.
    juce::String golden (const char* fileName)
    {
        return juce::File (KDSPMODULES_GOLDEN_FOLDER).getChildFile (fileName).loadFileAsString();
    }

    void expectWellFormed (const juce::String& elementText)
    {
        KTest::KTemporaryFolder folder;
        const auto file = folder.KgetFolder().getChildFile ("element.xml");
        // Leading white space is cut because an XML declaration, where there is one, must be the
        // very first thing in the file. A failed write leaves only this helper; the calling test
        // goes on.
        ASSERT_TRUE (file.replaceWithText (elementText.trimStart()));
        juce::String diagnostics;
        EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
    }
}
