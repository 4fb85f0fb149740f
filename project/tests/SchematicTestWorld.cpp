/*
 * Builds the surroundings the schematic tests run in and offers helpers to fill, load and inspect
 * a schematic. The world first collects the module definitions, lets a test's own ones replace
 * those of the same ID, and installs the result; only then can the factory make the schematic and,
 * later, the modules placed in it. The recording device is the parent of each schematic made here,
 * so requests that climb the tree end up in its list. The log is read by position, which lets a
 * test ask for just the lines written since it last looked.
 */
#include "project/tests/SchematicTestWorld.h"

#include "definitions/KObjectDefinition.h"
#include "model/KObjectFactory.h"

#include <algorithm>

namespace KSchematicTest
{
    namespace
    {
        const char* const schematicModuleDefinitions[] = {
            R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Gain" VT="0" DEFAULT="0" D_MIN="-100" D_MAX="100" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="63" NAME="InNet__0" DESC="Network Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE" IS_SIGNAL_SOURCE="TRUE" IS_NETWORK_IO="TRUE">
                 <IO G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/></DEFINITION>)XML",
            R"XML(<DEFINITION ID="65517" NAME="PemTrig0" DESC="Pembra Action Trigger Table" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_1_OUT="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Preset Recall" VT="0" DEFAULT="0" D_MIN="0" D_MAX="200" MODTYPE="1"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65530" NAME="SYSTEM_0" DESC="System Component" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Output Mute" VT="1" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65531" NAME="PEMANLG0" DESC="Pembra Device Hardware Component" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_OUT="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="2" NAME="Logic Output" VT="1" DEFAULT="0" D_MIN="0" D_MAX="1" MODTYPE="2" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
        };
    }

    // Kept as one line of text, for example "remove 5 1 2" for key 5, device 1 and module 2, so
    // that tests can compare plain strings. The true tells the sender that the request was
    // accepted.
    bool RecordingDevice::KremoveDeviceThirdPartyControl (juce::int64 key, juce::uint16 deviceID, juce::uint16 moduleID)
    {
        requests.add ("remove " + juce::String (key) + " " + juce::String (deviceID) + " " + juce::String (moduleID));
        return true;
    }

    // Only the label is recorded; the sender, the point and the way of matching cannot be checked
    // through this device.
    bool RecordingDevice::KupdateDeviceIOPointLabel (KComponent*, KIO*, KComponent*, bool, const juce::String& label)
    {
        requests.add ("label " + label);
        return true;
    }

    World::World() : World (juce::StringArray()) {}

    World::World (const juce::StringArray& moduleDefinitions)
    {
        // Definitions are gathered here before any is installed, so a default that a test replaces
        // never gets registered.
        std::vector<std::unique_ptr<KObjectDefinition>> made;
        for (const auto& text : KTest::KcardModuleDefinitionTexts())
            made.push_back (KTest::KdspModuleDefinition (text.toRawUTF8()));
        for (const char* text : schematicModuleDefinitions)
            made.push_back (KTest::KdspModuleDefinition (text));
        for (const auto& text : KTest::KcalvoriaCompileDefinitionTexts())
            made.push_back (KTest::KdspModuleDefinition (text.toRawUTF8()));

        // A replacement with ID 21, say, erases the default gain module and takes its place; an ID
        // without a default erases nothing and is simply added. If two texts of the list share an
        // ID, the later one remains. The ID is read before the definition is moved away.
        for (const auto& text : moduleDefinitions)
        {
            auto replacement = KTest::KdspModuleDefinition (text.toRawUTF8());
            const auto id = replacement->KgetID();
            made.erase (std::remove_if (made.begin(), made.end(), [id] (const auto& d) { return d->KgetID() == id; }), made.end());
            made.push_back (std::move (replacement));
        }

        for (auto& definition : made)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, std::move (definition)));

        // Needs the definitions installed above. Lines logged up to this point count as taken, so
        // takeMessages starts with what the test itself causes.
        schematic = makeSchematic();
        messagesTaken = log.KgetMessages().size();
    }

    // The schematic goes first, while the definitions of its children are installed.
    World::~World()
    {
        schematic.reset();
    }

    std::unique_ptr<KSchematicContainer> World::makeSchematic()
    {
        auto made = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kSchematicObjectID, &device, nullptr);
        EXPECT_NE (nullptr, made);
        return made;
    }

    // Returns null, with a failed expectation, if the factory makes no such module. Otherwise the
    // module passes to the schematic and the caller gets a plain pointer that it must not delete.
    KDSPCompilableComponent* World::add (int objectID, int x, int y, int channels, KSchematicContainer* target)
    {
        auto& into = target != nullptr ? *target : *schematic;
        auto made = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (objectID, &into, nullptr);
        EXPECT_NE (nullptr, made) << objectID;
        if (made == nullptr)
            return nullptr;

        made->KsetNumInputs (channels);
        made->KsetNumOutputs (channels);
        // The channel counts have to be set before this, as the points are built from the
        // definition for the counts the module has at that moment.
        EXPECT_TRUE (made->KreConstructIOPointsFromDefinition()) << objectID;
        made->kreGenerateCurrentValueList (true, false, 0);
        made->KsetComponentSizeAndPosition (x, y, 100, 60);

        // The unique pointer gives the module up before it is added, so that it does not delete
        // the new child when it goes out of scope.
        auto* module = made.release();
        into.KaddChild (module);
        return module;
    }

    juce::StringArray World::takeMessages()
    {
        const auto messages = log.KgetMessages();
        juce::StringArray fresh;
        // With 3 lines in the log and 2 already taken, only the third is returned; a second call
        // straight after gives an empty list.
        for (int i = messagesTaken; i < messages.size(); ++i)
            fresh.add (messages[i]);

        messagesTaken = messages.size();
        return fresh;
    }

    void load (KSchematicContainer& schematic, const juce::String& element)
    {
        // A failed assertion leaves only this helper, not the test that called it, so the test
        // goes on with a schematic that was not loaded.
        ASSERT_TRUE (schematic.KloadXML (*KTest::KparseXML (element))) << element;
    }

    void setFigures (KSchematicContainer& schematic, double mips0, double mips1)
    {
        // Has to come first: while the figures are out of date, asking for them works them out
        // again, which would replace the values set below.
        schematic.KcalculateResourceUsage (false, 0, 0);
        schematic.KsetMIPSUsage (0, mips0);
        schematic.KsetMIPSUsage (1, mips1);
        // Kind 2, for example, gets 2.5 on core 0 and 20 on core 1. No two slots share a value, so
        // a mix-up of kinds or cores becomes visible.
        for (int kind = 0; kind < KSchematicContainer::kNumMemoryKinds; ++kind)
        {
            schematic.KsetMemoryUsage (0, kind, kind + 0.5);
            schematic.KsetMemoryUsage (1, kind, 10 * kind);
        }
    }

    juce::String schematicElement (const juce::String& attributes, const juce::String& children)
    {
        // Both texts are inserted unchanged, so the caller must pass valid XML. Empty attributes
        // leave "<SCHEMATIC >", which is still well formed.
        return "<SCHEMATIC " + attributes + ">" + children + "</SCHEMATIC>";
    }

    juce::String golden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KPROJECT_GOLDEN_FOLDER, fileName);
    }
}
