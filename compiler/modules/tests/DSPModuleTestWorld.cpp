/*
 * Builds small DSP schematics for tests from built-in XML definitions and runs the compile steps
 * on them as far as buffer assignment. The World constructor installs the definitions, the factory
 * then makes modules from them by ID, and those added to the schematic are also listed in the
 * order that sequencing follows. Sequencing expects a ScopedAllocators to be alive, since modules
 * take their buffers from the active pair. Listener events and saved XML become plain text, which
 * a test can compare with a golden file.
 */
#include "compiler/modules/tests/DSPModuleTestWorld.h"

#include "definitions/KObjectDefinition.h"
#include "startup/KCoreObjectRegistration.h"

#include <cstdlib>

namespace KDSPModuleTest
{
    namespace
    {
        // One definition per entry, with an ID equal to a constant in the header; nothing ties the
        // two together, so change both at once. In the IO element, G_1 points come per input and
        // G_2 points per output, while T_0 is audio, T_1 logic and T_6 control. Module 21 added
        // with 2 inputs and 3 outputs therefore has two audio inputs and three audio outputs. ID
        // 30 must stay absent, because the header promises a module class row without a
        // definition.
        const char* const definitionTexts[] = {
            R"XML(<DEFINITION ID="21" NAME="GAIN___0" DESC="Gain" DRAG_TYPE="KelvanDSPTreeItem" IS_USE_AUX="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"
                     IN_1="TRUE" IN_2="TRUE" IN_4="TRUE" OUT_1="TRUE" OUT_2="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Gain" DEFAULT="0" D_MIN="-800" D_MAX="120" D_STEP="5" PRECISION="1" UNIT="dB"
                                DUPLICATE_POLICY="CHANNEL_AUX" THIRD_TYPE="1" THIRD_INC="TRUE"/>
                 <DSP_PARAMETER ID="1" NAME="Mute" DEFAULT="0" D_MIN="0" D_MAX="2" MAP_STR="TRUE" STR_0="Off" STR_1="On"
                                STR_2="Auto" DUPLICATE_POLICY="CHANNEL" THIRD_TYPE="2" THIRD_TOGGLE="TRUE"/>
                 <DSP_PARAMETER ID="2" NAME="Trim" DEFAULT="0" D_MIN="0" D_MAX="20000" D_STEP="100" PRECISION="3" DUPLICATE_POLICY="MODULE"/>
                 <DSP_PARAMETER ID="3" NAME="Level" DEFAULT="-1000" D_MIN="-1000" D_MAX="200" PRECISION="1" MODTYPE="1"
                                DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="22" NAME="LOGIC__0" DESC="Logic Gate" DRAG_TYPE="KelvanDSPTreeItem">
                 <IO G_0_T_1_IN="1" G_0_T_1_IN_0="Enable" G_1_T_1_IN="1" G_1_T_6_IN="1" G_2_T_1_OUT="1" G_2_T_6_OUT="1"
                     IN_1="TRUE" IN_2="TRUE" OUT_1="TRUE" OUT_2="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="29" NAME="GEQ____0" DESC="Graphic Equaliser" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE" IN_2="TRUE"/>
                 <DSP_FREQUENCY FRQ_10="TRUE" FRQ_15="TRUE" FRQ_31="TRUE"/>
                 <DSP_PARAMETER ID="0" NAME="Band Gain" DEFAULT="0" D_MIN="-150" D_MAX="150" PRECISION="1" DUPLICATE_POLICY="AUX"/>
                 <DSP_PARAMETER ID="1" NAME="Bypass" DEFAULT="0" D_MIN="0" D_MAX="1" DUPLICATE_POLICY="CHANNEL"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="65" NAME="FIR____0" DESC="FIR Filter" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
                 <DSP_FREQUENCY FRQ_1="TRUE" FRQ_2="TRUE" FRQ_4="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="66" NAME="FIRLOAD0" DESC="FIR Filter (loaded)" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_1="TRUE"/>
                 <DSP_FREQUENCY FRQ_1="TRUE" FRQ_2="TRUE" FRQ_4="TRUE"/>
                 <DSP_PARAMETER ID="6" NAME="Coefficients" VT="4" DUPLICATE_POLICY="MODULE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="125" NAME="ROOMCMB0" DESC="Room Combiner" DRAG_TYPE="KelvanDSPTreeItem" IS_MULTI_FREQUENCY="TRUE">
                 <IO G_1_T_0_IN="1" G_1_T_0_OUT="1" IN_2="TRUE"/>
                 <DSP_FREQUENCY FRQ_2="TRUE" FRQ_4="TRUE" FRQ_8="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="137" NAME="NIOUNIT0" DESC="Network IO" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_SOURCE="TRUE" IS_ORVO_NETWORK_IO="TRUE">
                 <IO G_1_T_0_OUT="1" G_1_T_1_OUT="1" G_1_T_6_OUT="1" IN_2="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="512" NAME="AIN____0" DESC="Analog Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_SOURCE="TRUE" SUPPORTED_PROCESSOR="(P16)(P32)" EXCLUDED_SAMPLING_RATE="2">
                 <IO G_1_T_0_OUT="1" IN_2="TRUE" IN_8="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="513" NAME="AOUT___0" DESC="Analog Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_0_IN="1" IN_2="TRUE" IN_8="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="514" NAME="NIN____0" DESC="Network Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_SOURCE="TRUE" IS_NETWORK_IO="TRUE">
                 <IO G_1_T_0_OUT="1" IN_2="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="515" NAME="LIN____0" DESC="Logic Input" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_SOURCE="TRUE">
                 <IO G_1_T_1_OUT="1" IN_2="TRUE"/>
               </DEFINITION>)XML",
            R"XML(<DEFINITION ID="516" NAME="COUT___0" DESC="Control Output" DRAG_TYPE="KelvanDSPTreeItem" IS_PHYSICAL_IO="TRUE"
                           IS_SIGNAL_OUTPUT="TRUE">
                 <IO G_1_T_6_IN="1" IN_2="TRUE"/>
               </DEFINITION>)XML",
        };

        // Narrows a factory result to a DSP module and passes ownership on. A null or an object of
        // another class records a test failure with the ID and yields null; the expectation
        // doesn't stop the test, so callers have to cope with null.
        std::unique_ptr<KDSPCompilableComponent> dspModuleTestTake (std::unique_ptr<KBaseObject> made, int objectID)
        {
            auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
            EXPECT_NE (nullptr, module) << objectID;
            if (module == nullptr)
                return nullptr;

            // Released only once the cast has succeeded: until then the base pointer still owns
            // the object and deletes it on the early return. After this line the new unique_ptr is
            // the single owner.
            made.release();
            return std::unique_ptr<KDSPCompilableComponent> (module);
        }
    }

    //==============================================================================
    ScopedAllocators::ScopedAllocators (int analog, int network, int reserved, int logicCount, int control, int trigger)
        : audio (std::make_unique<KUniqueCalvoriaAudioIOBufferID> (analog, network, reserved)),
          logic (std::make_unique<KUniqueCalvoriaLogicIOBufferID> (logicCount, control, trigger, 0))
    {
        // The compile gets raw pointers while this object keeps ownership, so the pair has to
        // outlive every use made of it.
        KCompilableComponent::KsetIOBufferAllocators (audio.get(), logic.get());
    }

    // Audio and logic numbering both start from the same base.
    ScopedAllocators::ScopedAllocators (juce::uint16 base)
        : audio (std::make_unique<KUniquePembraAudioIOBufferID> (base)),
          logic (std::make_unique<KUniquePembraLogicIOBufferID> (base))
    {
        KCompilableComponent::KsetIOBufferAllocators (audio.get(), logic.get());
    }

    ScopedAllocators::~ScopedAllocators()
    {
        // The destructor body runs before the members are destroyed, so the active pointers are
        // cleared while the allocators still exist. Nothing here puts back a pair set earlier, so
        // an outer scope doesn't become active again after an inner one ends.
        KCompilableComponent::KclearIOBufferAllocators();
    }

    //==============================================================================
    void RecordingListener::KcurrentValueUpdatedHandler (juce::uint32 k, bool all)
    {
        // Widening the unsigned key to 64 bits keeps it positive, and the hex text has no leading
        // zeros. With label "a", key (1, 2, 3, 4) is 0x01020304 and is recorded as "a value
        // 1020304", followed by " all" when the flag is set.
        events.add (label + " value " + juce::String::toHexString ((juce::int64) k) + (all ? " all" : ""));
    }

    void RecordingListener::KmoduleSettingChangedHandler (int value)
    {
        events.add (label + " setting " + juce::String (value));
    }

    void RecordingListener::KmoduleChangedHandler (KCompilableComponent* module)
    {
        // A null module is recorded as -1, so the journal still shows that the call came.
        events.add (label + " changed " + juce::String (module != nullptr ? module->KgetObjectID() : -1));
    }

    //==============================================================================
    World::World()
    {
        // Each scoped definition is kept in the vector, so it stays installed until the World is
        // destroyed.
        for (const char* text : definitionTexts)
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KTest::KdspModuleDefinition (text)));

        schematic.KobjectInitialize();
    }

    // The schematic goes first, while its modules' definitions are installed.
    World::~World() = default;

    // The module gets no parent and isn't listed in modules, so sequence() passes it by.
    std::unique_ptr<KDSPCompilableComponent> World::create (int objectID)
    {
        return dspModuleTestTake (std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (objectID, nullptr, nullptr)), objectID);
    }

    KDSPCompilableComponent* World::add (int objectID, int numIn, int numOut)
    {
        auto module = dspModuleTestTake (std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (objectID, &schematic, nullptr)), objectID);
        if (module == nullptr)
            return nullptr;

        // The channel counts have to be set before the points are built, because the definition
        // multiplies its points by them.
        module->KsetNumInputs (numIn);
        module->KsetNumOutputs (numOut);
        EXPECT_TRUE (module->KreConstructIOPointsFromDefinition()) << objectID;

        // Ownership goes from the unique_ptr to the schematic; modules and the returned pointer
        // only refer to the object and are valid no longer than the World.
        auto* added = module.release();
        schematic.KaddChild (added);
        added->KsetOwnerComponent (&schematic);
        modules.add (added);
        return added;
    }

    // Both modules are dereferenced, so check the results of add() for null first.
    KCompilableLink* World::connect (KDSPCompilableComponent* source, int outputIndex, KDSPCompilableComponent* destination, int inputIndex)
    {
        auto* link = dynamic_cast<KCompilableLink*> (KTest::KconnectPoints (*source, outputIndex, *destination, inputIndex));
        EXPECT_NE (nullptr, link);
        return link;
    }

    std::unique_ptr<KDSPCompilableComponent> World::load (const juce::String& xml, bool expectSuccess)
    {
        auto made = KTest::KloadObject (xml, nullptr, expectSuccess);
        // The ID is read before the move, which leaves made null; -1 stands for a load that gave
        // no object.
        const int objectID = made != nullptr ? made->KgetObjectID() : -1;
        return dspModuleTestTake (std::move (made), objectID);
    }

    // Both counters are passed by reference through every module, so numbering carries on from one
    // level to the next and the caller sees the final values.
    void World::sequence (juce::uint16& nextAudio, juce::uint16& nextLogic)
    {
        juce::uint16 moduleCount = 0;
        juce::uint16 pointWords = 0;
        for (auto* module : modules)
            EXPECT_TRUE (module->KcompileInitialization (moduleCount, pointWords));

        // Hop counting starts only at sources and unconnected modules; others get their level
        // through the links from these.
        for (auto* module : modules)
            if (module->KisSignalSource() || module->KhasNoActivePoint())
                module->KcalculateHopCount();

        // Set after the hop calculation so that this value stands. With three modules the outputs
        // go to level 3, the last one the loop below visits, however short their path is.
        for (auto* module : modules)
            if (module->KisSignalOutput())
                module->KsetHopCount (modules.size());

        // Levels run from 1 to the number of modules, and within a level modules are taken in the
        // order they were added.
        juce::uint32 count = 0;
        for (int hop = 1; hop <= modules.size(); ++hop)
            for (auto* module : modules)
                module->KsequenceAtHopCount (hop, sequenced, count, nextAudio, nextLogic);

        // A module that no level picked up, for example one without a hop count, would leave the
        // count short.
        EXPECT_EQ ((juce::uint32) modules.size(), count);
    }

    //==============================================================================
    KCompilableIO* inputOf (const KDSPCompilableComponent& module, int index)
    {
        // Gives null when the point isn't a compilable one.
        return dynamic_cast<KCompilableIO*> (module.KgetInputPoint (index));
    }

    KCompilableIO* outputOf (const KDSPCompilableComponent& module, int index)
    {
        return dynamic_cast<KCompilableIO*> (module.KgetOutputPoint (index));
    }

    juce::String saved (KBaseObject& object)
    {
        return KTest::KsavedXML (object);
    }

    void expectGolden (const juce::String& text, const char* fileName)
    {
        // Only the variable's presence counts, so even an empty value selects writing. Nothing is
        // compared in that mode.
        const auto file = juce::File (KDSPMODULES_GOLDEN_FOLDER).getChildFile (fileName);
        if (std::getenv ("KDSPMODULES_WRITE_GOLDEN") != nullptr)
        {
            // Written as UTF-8 without a byte order mark and with "\n" line ends, so the file has
            // the same bytes on every platform.
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n")) << file.getFullPathName();
            return;
        }

        // The raw bytes are read so that line ends are compared as stored. A file that can't be
        // read ends this function at the assertion, but not the calling test.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        EXPECT_EQ (bytes.toString(), text) << fileName;
    }
}
