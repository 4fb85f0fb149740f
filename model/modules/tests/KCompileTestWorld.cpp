/*
 * Builds a small schematic of modules and runs over it the passes that give their points buffer
 * numbers. The world installs its definitions and module class first, so that a module created by
 * object ID comes out as a CompileModule, which counts calls and records the buffers given back. A
 * compile resets modules and points, counts hops from the signal sources, then assigns buffers
 * level by level. The numbers come from process-wide allocators, so a ScopedAllocators must be
 * alive while a compile runs.
 */
#include "model/modules/tests/KCompileTestWorld.h"

#include "startup/KCoreObjectRegistration.h"

namespace KCompileTest
{
    namespace
    {
        // The ID must stay equal to kAudioModule. The first digit of an IO attribute tells how
        // points are repeated (1 per input, 2 per output, 0 fixed), the second their kind (0
        // audio, 1 logic).
        const char* const audioDefinition = R"(
<DEFINITION ID="21" NAME="AUDIO__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/>
</DEFINITION>)";

        const char* const logicDefinition = R"(
<DEFINITION ID="22" NAME="LOGIC__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_1_T_1_IN="1" G_1_T_1_IN_0="In" G_2_T_1_OUT="1" G_2_T_1_OUT_0="Out"/>
</DEFINITION>)";

        const char* const inOutDefinition = R"(
<DEFINITION ID="23" NAME="INOUT__0" DRAG_TYPE="KelvanDSPTreeItem">
  <IO G_0_T_0_INOUT="1" G_0_T_0_INOUT_0="Bus" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/>
</DEFINITION>)";

        // Splits point types in two: whatever is not local audio counts as logic in the methods
        // below.
        bool compileIsAudio (int pointType)
        {
            return pointType == K_IO_LOCAL_AUDIO;
        }
    }

    // Raises the caller's high-water mark of the drawn kind and leaves the other alone. With both
    // marks at 0, a first audio draw of 4098 makes them 4098 and 0.
    juce::uint16 CompileModule::KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
    {
        const bool audio = compileIsAudio (pointType);
        const auto buffer = audio ? KUniqueAudioIOBufferID::KgetNextIOBufferID() : KUniqueLogicIOBufferID::KgetNextIOBufferID();
        auto& largest = audio ? largestAudioBuffer : largestLogicBuffer;
        largest = juce::jmax (largest, buffer);
        return buffer;
    }

    void CompileModule::KreleaseIOBuffer (int pointType, juce::uint16 buffer)
    {
        // Recorded before the kind is looked at, so givenBack also shows audio numbers, which do
        // not go back to their allocator.
        givenBack.add (buffer);

        // Audio numbers are not reused within a compile.
        if (! compileIsAudio (pointType))
            KUniqueLogicIOBufferID::KreleaseIOBufferID (buffer);
    }

    // Unconnected inputs of one kind share this reserved number, 4096 with the allocators above.
    // Nothing is drawn, so neither high-water mark moves.
    juce::uint16 CompileModule::KgetEmptyInputIOBuffer (int pointType, juce::uint16&, juce::uint16&)
    {
        return compileIsAudio (pointType) ? gActiveAudioIOBufferID->KgetFirstReservedIOBufferID()
                                          : gActiveLogicIOBufferID->KgetFirstReservedIOBufferID();
    }

    juce::uint16 CompileModule::KgetEmptyOutputIOBuffer (int pointType, juce::uint16&, juce::uint16&)
    {
        return compileIsAudio (pointType) ? gActiveAudioIOBufferID->KgetSecondReservedIOBufferID()
                                          : gActiveLogicIOBufferID->KgetSecondReservedIOBufferID();
    }

    bool CompileModule::KcalculateHopCount()
    {
        // Counted before the base class runs, so a pass that returns false is counted too.
        ++hopCountCalls;
        return KCompilableComponent::KcalculateHopCount();
    }

    bool CompileModule::KisLoopFree (KComponent* origin, int value, int marker)
    {
        ++loopCheckCalls;
        return KCompilableComponent::KisLoopFree (origin, value, marker);
    }

    void CompileModule::KreleaseIOBuffers()
    {
        ++releaseCalls;
        KCompilableComponent::KreleaseIOBuffers();
    }

    //==============================================================================
    ScopedAllocators::ScopedAllocators()
    {
        KCompilableComponent::KsetIOBufferAllocators (&audio, &logic);
    }

    ScopedAllocators::~ScopedAllocators()
    {
        // This body runs before the members are destroyed, so the allocators are withdrawn while
        // they still exist.
        KCompilableComponent::KclearIOBufferAllocators();
    }

    //==============================================================================
    World::World()
    {
        for (const char* text : { audioDefinition, logicDefinition, inOutDefinition })
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (K_LIBRARY_DSP, KModuleTest::moduleDefinition (text)));

        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [] (void*)
        {
            return std::make_unique<CompileModule>();
        }));

        schematic.KobjectInitialize();
    }

    // The schematic goes first, while its modules' definitions and classes are installed.
    World::~World() = default;

    // The counts are set before the points are built, because the definitions repeat points per
    // input and output. Returns null, with a recorded failure, when the factory makes another
    // class or nothing.
    CompileModule* World::add (int objectID, int inputs, int outputs)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, &schematic, nullptr));
        auto* module = dynamic_cast<CompileModule*> (made.get());
        EXPECT_NE (nullptr, module);
        if (module == nullptr)
            return nullptr;

        // Given up only after the cast has succeeded; until then an early return still deletes the
        // object.
        made.release();
        module->KsetNumInputs (inputs);
        module->KsetNumOutputs (outputs);
        EXPECT_TRUE (module->KreConstructIOPointsFromDefinition());
        schematic.KaddChild (module);
        module->KsetOwnerComponent (&schematic);
        modules.add (module);
        return module;
    }

    KCompilableLink* World::connect (CompileModule* source, int outputIndex, CompileModule* destination, int inputIndex)
    {
        auto* link = dynamic_cast<KCompilableLink*> (KTest::KconnectPoints (*source, outputIndex, *destination, inputIndex));
        EXPECT_NE (nullptr, link);
        return link;
    }

    void World::startCompile()
    {
        for (auto* module : modules)
        {
            module->KresetCompileState();
            for (int i = 0; i < module->KgetNumInputIO(); ++i)
            {
                // The accessor yields null for a point that is not a KCompilableIO, and such a
                // point is passed over.
                if (auto* point = module->input (i))
                {
                    EXPECT_TRUE (point->KcompileInitialization());
                }
            }

            for (int i = 0; i < module->KgetNumOutputIO(); ++i)
            {
                if (auto* point = module->output (i))
                {
                    EXPECT_TRUE (point->KcompileInitialization());
                }
            }
        }
    }

    void World::compile (juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer)
    {
        startCompile();

        int highest = 0;
        for (auto* module : modules)
            if (module->signalSource)
                module->KcalculateHopCount();

        // Read after the last source has run, since a later source can still change the hop
        // counts.
        for (auto* module : modules)
            highest = juce::jmax (highest, module->KgetHopCount());

        // With hop counts 1, 2 and 2 this makes two rounds: the first module alone, then the other
        // two in the order they were added. A module still at 0 gets no buffers.
        for (int level = 1; level <= highest; ++level)
        {
            for (auto* module : modules)
            {
                if (module->KgetHopCount() != level)
                    continue;

                module->KsetReadyForIOBufferAssignment (true);
                module->KassignIOBuffer (level, largestAudioBuffer, largestLogicBuffer);
            }
        }
    }
}
