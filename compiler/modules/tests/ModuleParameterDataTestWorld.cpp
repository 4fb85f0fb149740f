/*
 * Supplies the module definitions for the parameter tests and loads modules that use them.
 * Constructing a World registers the XML definitions below in the DSP library and keeps them for
 * its lifetime. World::module() then describes a component that refers to one of them by DEF_ID,
 * loads it and hands it to the caller. A World must therefore exist before a module is loaded.
 */
#include "compiler/modules/tests/ModuleParameterDataTestWorld.h"

#include "definitions/KObjectDefinition.h"

namespace KModuleParameterTest
{
    namespace
    {
        // The tests quote these IDs, names and defaults literally, so a change here changes their
        // expected records. Definition 21 mixes duplicate policies, 22 has one parameter for each
        // VT from 0 to 4 plus a meter, and 23 has the flags that depend on hardware channels. 24
        // is a single meter, 25 and 26 have names shorter and longer than eight bytes, and 27 has
        // no module-wide parameter. 65517 must load as the action trigger class, whose Enable and
        // Value are parameters 7 and 8. A parameter without DEFAULT is written as 0.
        const char* const parameterDataDefinitions[] = {
            R"XML(<DEFINITION ID="21" NAME="MIXER__0" DESC="Mixer" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" G_2_T_0_OUT="1" IN_1="TRUE" OUT_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Master" DEFAULT="5" D_MIN="0" D_MAX="10" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="1" NAME="Cross" DEFAULT="-3" D_MIN="-10" D_MAX="10" DUPLICATE_POLICY="CHANNEL_AUX"/>
                 <DSP_PARAMETER ID="2" NAME="Bus" DEFAULT="7" D_MIN="0" D_MAX="10" DUPLICATE_POLICY="AUX_CHNL0"/>
                 <DSP_PARAMETER ID="3" NAME="Spare" DEFAULT="1" DUPLICATE_POLICY="NONE"/>
                 <DSP_PARAMETER ID="4" NAME="Status" DEFAULT="1" DUPLICATE_POLICY="CHANNEL" NON_CURRENT_VALUE_PARAM="TRUE"/>
                 <DSP_PARAMETER ID="5" NAME="Level" DEFAULT="-1000" D_MIN="-1000" D_MAX="200" PRECISION="1" MODTYPE="1"
                                DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="22" NAME="VALUES_0" DESC="Values" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Count" VT="0" DEFAULT="4" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="1" NAME="Label" VT="3" DEFAULT="" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="2" NAME="Factor" VT="2" DEFAULT="1.5" D_MAX="100" PRECISION="2" DUPLICATE_POLICY="MODULE"
                                THIRD_TOGGLE="TRUE" THIRD_TYPE="2"/>
                 <DSP_PARAMETER ID="3" NAME="Table" VT="4" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="4" NAME="Enabled" VT="1" DEFAULT="1" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="5" NAME="Peak" VT="0" MODTYPE="1" D_MIN="-10" D_MAX="20" THIRD_TOGGLE="TRUE" THIRD_TYPE="2"
                                THIRD_STRING_TYPE="3" DUPLICATE_POLICY="MODULE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="23" NAME="HWGATE_0" DESC="Hardware" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Phantom" DUPLICATE_POLICY="CHANNEL" MIC_PRE_PARAM="TRUE"/>
                 <DSP_PARAMETER ID="1" NAME="Relay" DUPLICATE_POLICY="CHANNEL" HW_LOGIC_OUT_PARAM="TRUE"/>
                 <DSP_PARAMETER ID="2" NAME="Pair" DUPLICATE_POLICY="CHANNEL" USB_CTL_PARAM="TRUE"/>
                 <DSP_PARAMETER ID="3" NAME="Trim" DUPLICATE_POLICY="CHANNEL"/>
                 <DSP_PARAMETER ID="4" NAME="Clip" DUPLICATE_POLICY="CHANNEL" NO_PRESET="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="24" NAME="METER__0" DESC="Meter" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Level" MODTYPE="1" DUPLICATE_POLICY="MODULE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="25" NAME="SHORT" DESC="Short" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="26" NAME="LONGNAME10" DESC="Long" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="27" NAME="CHONLY_0" DESC="Channel" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_0_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Gain" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65517" NAME="PEMCPU_0" DESC="CPU" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_1_T_1_IN="1" IN_1="TRUE"/>
                 <DSP_PARAMETER ID="7" NAME="Enable" MODTYPE="7" DUPLICATE_POLICY="CHANNEL"/>
                 <DSP_PARAMETER ID="8" NAME="Value" MODTYPE="7" D_MAX="65535" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
        };
    }

    World::World()
    {
        // The vector owns the registrations, so they last beyond this loop and until the World
        // goes.
        for (const char* text : parameterDataDefinitions)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));
    }

    // Modules handed out by module() belong to their callers and are not destroyed here. In a
    // fixture they are locals of the test body, so they go before the World does.
    World::~World() = default;

    // The component ID is the object ID plus 100, which is why tests look for 121 after loading
    // 21. For example, module (21, 0, 4, 3) gives DEF_ID 21, COMP_ID 121, DSP_TYPE 0, four inputs
    // and three outputs. The extra text is placed in the tag as it stands, so it has to be
    // well-formed XML attributes. The result is null if loading fails, and callers check it before
    // use.
    std::unique_ptr<KDSPCompilableComponent> World::module (int objectID, int family, int numIn, int numOut, const juce::String& extra)
    {
        auto made = KTest::KloadObject ("<COMPONENT DEF_ID=\"" + juce::String (objectID) + "\" COMP_ID=\"" + juce::String (objectID + 100)
                                        + "\" DSP_TYPE=\"" + juce::String (family) + "\" NUM_IN=\"" + juce::String (numIn)
                                        + "\" NUM_OUT=\"" + juce::String (numOut) + "\" " + extra + "/>",
                                        nullptr);
        // The cast gives null both for a failed load and for an object of another class, so one
        // check covers the two.
        auto* compilable = dynamic_cast<KDSPCompilableComponent*> (made.get());
        // EXPECT and not ASSERT, since a fatal check cannot be used in a function that returns a
        // value.
        EXPECT_NE (nullptr, compilable) << objectID;
        // Ownership is given up only once the cast has succeeded. Without the release two pointers
        // would delete the same object; with an unconditional one, an object of another class
        // would leak.
        if (compilable != nullptr)
            made.release();

        return std::unique_ptr<KDSPCompilableComponent> (compilable);
    }
}
