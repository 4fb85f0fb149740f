/*
 * Prepares definitions and factory classes for the module tests and makes modules from them. The
 * world's constructor must finish first, because the factory finds both the class and the
 * definition through what it registers. A module can then be had bare, with its points and values
 * built from given counts, or read from XML; in all three cases the caller owns it and gets null
 * if the object is not a TestModule. The small functions at the end read presets and golden files
 * for comparison.
 */
#include "model/modules/tests/KModuleTestWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KResources.h"
#include "foundation/KTextConversions.h"
#include "startup/KCoreObjectRegistration.h"

namespace KModuleTest
{
    namespace
    {
        // Parameters 1 to 6 differ in their duplicate policy. Parameter 7 adds a meter that holds
        // no current value and parameter 8 one kept out of presets. The two strings of Mute matter
        // to the listing tests, which expect value 0 to show as On and 1 as Muted.
        const char* const policyDefinition = R"(
<DEFINITION ID="5" NAME="POLICY_0" DESC="Policies" DRAG_TYPE="KelvanDSPTreeItem" IS_USE_AUX="TRUE">
  <DSP_PARAMETER ID="1" NAME="Level" VT="0" DEFAULT="-100" D_MIN="-800" D_MAX="120" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="2" NAME="Mute" VT="1" DEFAULT="1" D_MIN="0" D_MAX="1" MAP_STR="TRUE" STR_0="On" STR_1="Muted" DUPLICATE_POLICY="CHANNEL"/>
  <DSP_PARAMETER ID="3" NAME="Band" VT="0" DEFAULT="3" D_MIN="0" D_MAX="9" DUPLICATE_POLICY="AUX"/>
  <DSP_PARAMETER ID="4" NAME="Shared" VT="2" DEFAULT="0.5" DUPLICATE_POLICY="AUX_CHNL0"/>
  <DSP_PARAMETER ID="5" NAME="Cross" VT="3" DEFAULT="a&amp;b" MODTYPE="2" DUPLICATE_POLICY="CHANNEL_AUX"/>
  <DSP_PARAMETER ID="6" NAME="Unlisted" VT="0" DEFAULT="6" DUPLICATE_POLICY="NONE"/>
  <DSP_PARAMETER ID="7" NAME="Meter" VT="0" DEFAULT="7" MODTYPE="1" NON_CURRENT_VALUE_PARAM="TRUE" DUPLICATE_POLICY="CHANNEL"/>
  <DSP_PARAMETER ID="8" NAME="Reset" VT="0" DEFAULT="80" NO_PRESET="TRUE" DUPLICATE_POLICY="CHANNEL"/>
</DEFINITION>)";

        /** The voice module as the program ships it (the compiled-in DSP module document),
            under the world's object ID: eight bands of gain, Q, frequency and switch, the
            module's dynamics and filters, and an input meter per channel. */
        std::unique_ptr<KObjectDefinition> shippedVoiceDefinition()
        {
            int size = 0;
            const char* data = KUtility::KgetNamedResource ("KelvanDSPComponentConf_xml", size);
            // Without the resource, root stays null, the loop below is not entered and the
            // function ends in the recorded failure.
            const auto root = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
            // The document can hold several LIBRARY elements, so the search goes on through the
            // siblings until the first VOICEM_0.
            for (auto* library = root != nullptr ? root->getChildByName ("LIBRARY") : nullptr; library != nullptr;
                 library = library->getNextElementWithTagName ("LIBRARY"))
                for (auto* definition : library->getChildWithTagNameIterator ("DEFINITION"))
                    if (definition->getStringAttribute ("NAME") == "VOICEM_0")
                    {
                        // Only the ID changes, so that the definition answers to kVoiceModule;
                        // names, parameters and defaults stay as shipped.
                        juce::XmlElement copy (*definition);
                        copy.setAttribute ("ID", kVoiceModule);
                        // The text is a temporary, but it lives until the full expression ends, so
                        // the pointer stays valid during the call.
                        return moduleDefinition (copy.toString (juce::XmlElement::TextFormat().withoutHeader()).toRawUTF8());
                    }
            // The failure is recorded without stopping, and a bare definition under the same ID 6
            // is returned so that the world can still be built.
            ADD_FAILURE() << "the compiled-in DSP module document holds no VOICEM_0";
            return moduleDefinition ("<DEFINITION ID=\"6\" NAME=\"VOICEM_0\"/>");
        }

        // The list has a gap (no parameter 1), so parameter 2 stands at place 1.
        const char* const limitDefinition = R"(
<DEFINITION ID="7" NAME="LIMIT__0" DRAG_TYPE="KelvanDSPTreeItem">
  <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="1" DUPLICATE_POLICY="CHANNEL"/>
  <DSP_PARAMETER ID="2" NAME="Limited" DEFAULT="1" LIMIT="TRUE" DUPLICATE_POLICY="CHANNEL_AUX"/>
</DEFINITION>)";

        // Here NO_PRESET stands on the definition and so concerns the whole module, unlike
        // parameter 8 of the policy module.
        const char* const noPresetDefinition = R"(
<DEFINITION ID="8" NAME="NOPRESET" DRAG_TYPE="KelvanDSPTreeItem" NO_PRESET="TRUE" SUPPORT_EXPORT_CONFIG="TRUE">
  <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" DUPLICATE_POLICY="MODULE"/>
</DEFINITION>)";

        // The point is in the fixed group 0, so it does not depend on the number of inputs asked
        // for.
        const char* const pointDefinition = R"(
<DEFINITION ID="9" NAME="POINTS_0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_0_T_0_IN="1" G_0_T_0_IN_0="In"/>
  <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" DUPLICATE_POLICY="MODULE"/>
</DEFINITION>)";
    }

    std::unique_ptr<KObjectDefinition> moduleDefinition (const char* text)
    {
        return KTest::KdspModuleDefinition (text);
    }

    // The opening tag is left without its bracket, which the base class has to supply together
    // with the content. The chain stops at the first failed write and returns false, so a partial
    // element is not reported as saved.
    bool TestModule::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, "\n<COMPONENT")
            && KCompilableComponent::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</COMPONENT>");
    }

    void RecordingListener::KcurrentValueUpdatedHandler (juce::uint32 k, bool all)
    {
        // The key is widened to 64 bits before it is printed, so a high top byte is not taken as a
        // sign. Leading zeros are dropped: key (0, 255, 5, 16) under the label A gives "A ff0510".
        events.add (label + " " + juce::String::toHexString ((juce::int64) k) + (all ? " all" : ""));
        // Called after the entry is made, so events caused by the callback stand behind this one
        // in the journal. An empty function is skipped.
        if (during)
            during();
    }

    World::World()
    {
        for (const char* text : { policyDefinition, limitDefinition, noPresetDefinition, pointDefinition })
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, moduleDefinition (text)));
        definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, shippedVoiceDefinition()));

        // Rows of this class name now produce a TestModule, which is what the casts in
        // createModule and loadModule rely on.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [] (void*)
        {
            return std::make_unique<TestModule>();
        }));

        // Plain points for the one module with points.
        const auto* audioInputRow = KObjectIDTable::KfindRow (280000);
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> (audioInputRow->className, [] (void*)
        {
            return std::make_unique<KIO>();
        }));
    }

    World::~World() = default;

    std::unique_ptr<TestModule> World::createModule (int objectID)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, nullptr, nullptr));
        auto* module = dynamic_cast<TestModule*> (made.get());
        EXPECT_NE (nullptr, module) << objectID;
        if (module == nullptr)
            return nullptr;

        // Ownership moves from the base pointer to the derived one. It is released only after the
        // cast is known to be good, so a wrong object is still deleted on the return above.
        made.release();
        return std::unique_ptr<TestModule> (module);
    }

    std::unique_ptr<TestModule> World::makeModule (int objectID, int numIn, int numOut, int numAux)
    {
        auto owned = createModule (objectID);
        if (owned == nullptr)
            return nullptr;

        // The three counts come before the rebuild, which makes points and values from them; set
        // afterwards they would not show in what was built.
        owned->KsetNumInputs (numIn);
        owned->KsetNumOutputs (numOut);
        owned->KsetNumAux (numAux);
        owned->KreConstructIOPointsFromDefinition();
        return owned;
    }

    // The flag goes to the loader alone. A result that is no TestModule is a recorded failure here
    // even with expectSuccess false, so that setting suits input whose load fails but still leaves
    // a module.
    std::unique_ptr<TestModule> World::loadModule (const juce::String& xml, bool expectSuccess)
    {
        auto made = KTest::KloadObject (xml, nullptr, expectSuccess);
        auto* module = dynamic_cast<TestModule*> (made.get());
        EXPECT_NE (nullptr, module) << xml;
        if (module == nullptr)
            return nullptr;

        made.release();
        return std::unique_ptr<TestModule> (module);
    }

    juce::Array<juce::uint32> keysOf (const KModulePreset& preset)
    {
        return preset.KgetKeys();
    }

    juce::var valueOf (const KModulePreset& preset, juce::uint32 k)
    {
        juce::var value;
        preset.KgetValue (k, value);
        return value;
    }

    juce::String readGolden (const char* fileName)
    {
        return KTest::KreadGoldenFile (KMODULES_GOLDEN_FOLDER, fileName);
    }
}
