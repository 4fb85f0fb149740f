#pragma once

#include "dsp/KUniquePembraIOBufferID.h"
#include "model/io/KCompilableIOKinds.h"
#include "model/io/KPhysicalIOBufferSource.h"
#include "model/modules/tests/KModuleTestWorld.h"
#include "project/KUndoableContainer.h"

#include <vector>

/** A small processor schematic for the compile-pass tests: modules whose points are the real
    point and link kinds, joined as the editor joins them, and the compile initialisation,
    sequencing and buffer assignment that the compiler runs, with allocators made active for
    the scope of a test. */
namespace KCompileTest
{
    /** Definitions the world installs, by object ID (rows of the DSP module class). */
    inline constexpr int kAudioModule = 21;   // per input an audio input, per output an audio output
    inline constexpr int kLogicModule = 22;   // the same with logic points
    inline constexpr int kInOutModule = 23;   // one fixed audio in-out point, per output an audio output

    /** A module drawing its buffers from the active allocators as the module classes do:
        audio points from the audio allocator, the others from the logic one; unconnected
        inputs and outputs get the allocator's first and second reserved numbers. It records
        what it gives back and counts the passes that reach it. */
    class CompileModule : public KCompilableComponent
    {
    public:
        juce::uint16 KgetNextIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
        void KreleaseIOBuffer (int pointType, juce::uint16 buffer) override;
        juce::uint16 KgetEmptyInputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
        juce::uint16 KgetEmptyOutputIOBuffer (int pointType, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;
        int KgetParameterProcessorType (int) override { return 0; }

        bool KisSignalSource() override { return signalSource; }
        bool KisSignalOutput() override { return signalOutput; }
        int KgetDSPCore() override { return dspCore; }
        bool KcalculateHopCount() override;
        bool KisLoopFree (KComponent* origin, int value, int marker) override;
        void KreleaseIOBuffers() override;

        using KCompilableComponent::KresetCompileState;
        using KCompilableComponent::KsetReadyForIOBufferAssignment;

        KCompilableIO* input (int index) const { return dynamic_cast<KCompilableIO*> (KgetInputPoint (index)); }
        KCompilableIO* output (int index) const { return dynamic_cast<KCompilableIO*> (KgetOutputPoint (index)); }

        bool signalSource = false;
        bool signalOutput = false;
        int dspCore = 0;
        int hopCountCalls = 0;
        int loopCheckCalls = 0;
        int releaseCalls = 0;
        juce::Array<int> givenBack;
    };

    /** A module whose points stand for connectors with fixed buffers 100 + index. */
    class CardModule : public CompileModule,
                       public KPhysicalIOBufferSource
    {
    public:
        juce::uint16 KgetIOBufferForPhysicalPoint (int pointIndex) override { return (juce::uint16) (100 + pointIndex); }
    };

    /** The general numbers of the allocators begin at 4098 (reserved: 4096 and 4097). */
    inline constexpr int kFirstGeneral = 4098;
    inline constexpr int kEmptyInput = 4096;
    inline constexpr int kEmptyOutput = 4097;

    /** The compile's allocators, active while this lives. */
    class ScopedAllocators
    {
    public:
        ScopedAllocators();
        ~ScopedAllocators();

        KUniquePembraAudioIOBufferID audio { 4096 };
        KUniquePembraLogicIOBufferID logic { 4096 };

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedAllocators)
    };

    class World
    {
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A module made through the factory with that many inputs and outputs, added to the
            schematic. */
        CompileModule* add (int objectID, int inputs, int outputs);

        /** A link from an output of one module to an input of another, made as the editor
            makes it. */
        KCompilableLink* connect (CompileModule* source, int outputIndex, CompileModule* destination, int inputIndex);

        /** The compile initialisation of every module and point. */
        void startCompile();

        /** Hop counts from the signal sources, then for each level up to the highest hop
            count each module of that level marked ready and assigned its buffers. */
        void compile (juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer);

        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        KUndoableContainer schematic;
        juce::Array<CompileModule*> modules;
    };
}
