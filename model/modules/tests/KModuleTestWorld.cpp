#include "model/modules/tests/KModuleTestWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KTextConversions.h"
#include "startup/KCoreObjectRegistration.h"

namespace KModuleTest
{
    namespace
    {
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

        // The voice module: eight bands (aux paths) of gain, Q, frequency and switch, the
        // module's dynamics and filters, an input meter per channel and two meters that hold
        // no current value. Its defaults differ from the compiled-in document's on purpose.
        const char* const voiceDefinition = R"(
<DEFINITION ID="6" NAME="VOICEM_0" DESC="Voice Processor" DRAG_TYPE="KelvanDSPTreeItem" IS_USE_AUX="TRUE" DEFINED_PARAM="TRUE">
  <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_1_T_0_OUT="1" G_1_T_0_OUT_0="Out" IN_1="TRUE"/>
  <DSP_PARAMETER ID="0" NAME="Input Gain" DEFAULT="0" D_MIN="-600" D_MAX="120" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="1" NAME="Mute" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="2" NAME="Polarity" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="3" NAME="HPF Frequency" DEFAULT="100" D_MIN="20" D_MAX="500" UNIT="Hz" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="4" NAME="HPF Enable" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="5" NAME="LPF Frequency" DEFAULT="20000" D_MIN="2000" D_MAX="20000" UNIT="Hz" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="6" NAME="Gain Reduction" DEFAULT="0" D_MIN="-600" D_MAX="0" PRECISION="1" UNIT="dB" MODTYPE="1" NON_CURRENT_VALUE_PARAM="TRUE" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="7" NAME="LPF Enable" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="8" NAME="Gate Threshold" DEFAULT="-900" D_MIN="-900" D_MAX="0" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="9" NAME="Gate Attack" DEFAULT="1" D_MIN="1" D_MAX="100" UNIT="ms" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="10" NAME="Gate Release" DEFAULT="100" D_MIN="10" D_MAX="2000" UNIT="ms" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="11" NAME="Compressor Threshold" DEFAULT="0" D_MIN="-600" D_MAX="0" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="12" NAME="Compressor Ratio" DEFAULT="10" D_MIN="10" D_MAX="200" PRECISION="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="13" NAME="Compressor Attack" DEFAULT="5" D_MIN="1" D_MAX="200" UNIT="ms" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="14" NAME="Band Gain" DEFAULT="0" D_MIN="-150" D_MAX="150" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="AUX"/>
  <DSP_PARAMETER ID="15" NAME="Band Q" DEFAULT="71" D_MIN="10" D_MAX="1000" PRECISION="2" DUPLICATE_POLICY="AUX"/>
  <DSP_PARAMETER ID="16" NAME="Band Frequency" DEFAULT="1000" D_MIN="20" D_MAX="20000" UNIT="Hz" DUPLICATE_POLICY="AUX"/>
  <DSP_PARAMETER ID="17" NAME="Compressor Release" DEFAULT="100" D_MIN="10" D_MAX="2000" UNIT="ms" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="18" NAME="De-esser Threshold" DEFAULT="0" D_MIN="-600" D_MAX="0" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="19" NAME="De-esser Frequency" DEFAULT="5000" D_MIN="2000" D_MAX="10000" UNIT="Hz" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="20" NAME="De-esser Enable" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="21" NAME="Output Gain" DEFAULT="0" D_MIN="-600" D_MAX="120" PRECISION="1" UNIT="dB" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="22" NAME="Bypass" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="23" NAME="Input Level" DEFAULT="-1000" D_MIN="-1000" D_MAX="200" PRECISION="1" UNIT="dB" MODTYPE="1" DUPLICATE_POLICY="CHANNEL"/>
  <DSP_PARAMETER ID="24" NAME="Voice Mode" DEFAULT="0" D_MIN="0" D_MAX="3" MAP_STR="TRUE" STR_0="Off" STR_1="Speech" STR_2="Lecture" STR_3="Music" DUPLICATE_POLICY="MODULE"/>
  <DSP_PARAMETER ID="25" NAME="Band Level" DEFAULT="-1000" D_MIN="-1000" D_MAX="200" PRECISION="1" UNIT="dB" MODTYPE="1" NON_CURRENT_VALUE_PARAM="TRUE" DUPLICATE_POLICY="AUX"/>
  <DSP_PARAMETER ID="26" NAME="Band Enable" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="AUX"/>
</DEFINITION>)";

        // The list has a gap (no parameter 1), so parameter 2 stands at place 1.
        const char* const limitDefinition = R"(
<DEFINITION ID="7" NAME="LIMIT__0" DRAG_TYPE="KelvanDSPTreeItem">
  <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="1" DUPLICATE_POLICY="CHANNEL"/>
  <DSP_PARAMETER ID="2" NAME="Limited" DEFAULT="1" LIMIT="TRUE" DUPLICATE_POLICY="CHANNEL_AUX"/>
</DEFINITION>)";

        const char* const noPresetDefinition = R"(
<DEFINITION ID="8" NAME="NOPRESET" DRAG_TYPE="KelvanDSPTreeItem" NO_PRESET="TRUE" SUPPORT_EXPORT_CONFIG="TRUE">
  <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" DUPLICATE_POLICY="MODULE"/>
</DEFINITION>)";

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

    bool TestModule::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, "\n<COMPONENT")
            && KCompilableComponent::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, "\n</COMPONENT>");
    }

    void RecordingListener::KcurrentValueUpdatedHandler (juce::uint32 k, bool all)
    {
        events.add (label + " " + juce::String::toHexString ((juce::int64) k) + (all ? " all" : ""));
        if (during)
            during();
    }

    World::World()
    {
        for (const char* text : { policyDefinition, voiceDefinition, limitDefinition, noPresetDefinition, pointDefinition })
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, moduleDefinition (text)));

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

        made.release();
        return std::unique_ptr<TestModule> (module);
    }

    std::unique_ptr<TestModule> World::makeModule (int objectID, int numIn, int numOut, int numAux)
    {
        auto owned = createModule (objectID);
        if (owned == nullptr)
            return nullptr;

        owned->KsetNumInputs (numIn);
        owned->KsetNumOutputs (numOut);
        owned->KsetNumAux (numAux);
        owned->KreConstructIOPointsFromDefinition();
        return owned;
    }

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
