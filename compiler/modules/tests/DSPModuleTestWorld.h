#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"
#include "dsp/KUniqueCalvoriaIOBufferID.h"
#include "dsp/KUniquePembraIOBufferID.h"
#include "foundation/KLogger.h"
#include "model/io/KCompilableIO.h"
#include "model/io/KCompilableLink.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A small processor schematic for the DSP module tests: module definitions of the kinds the
    module classes tell apart, the real module, point and link classes from the core's
    registration, a schematic that owns and links the modules, and the compile's allocators
    made active for the scope of a test. */
namespace KDSPModuleTest
{
    /** Definitions the world installs, by object ID (rows of the DSP module class). */
    inline constexpr int kGainModule = 21;          // per input an audio input, per output an audio output; 3rd-party parameters
    inline constexpr int kLogicModule = 22;         // per input a logic and a control input, per output the same outputs
    inline constexpr int kGraphicEQ = 29;           // 10, 15 or 31 bands
    inline constexpr int kUndefinedModule = 30;     // a row of the module class without a definition
    inline constexpr int kFIRFilter = 65;           // taps
    inline constexpr int kLoadableFIRFilter = 66;   // taps and loadable coefficients
    inline constexpr int kRoomCombiner = 125;       // rooms
    inline constexpr int kOrvoNetworkModule = 137;  // network IO of the IO units: per input an audio, a logic and a control output
    inline constexpr int kAnalogInputModule = 512;  // a device input module: per input an audio output
    inline constexpr int kAnalogOutputModule = 513; // a device output module: per input an audio input
    inline constexpr int kNetworkInputModule = 514; // a network input module: per input an audio output
    inline constexpr int kLogicInputModule = 515;   // a logic input module: per input a logic output
    inline constexpr int kControlOutputModule = 516; // a control output module: per input a control input

    /** The address key of four bytes, module type highest. */
    constexpr juce::uint32 key (int moduleType, int channel, int aux, int parameter)
    {
        return ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | ((juce::uint32) aux << 8) | (juce::uint32) parameter;
    }

    /** Makes a pair of allocators the compile's active ones for its lifetime. */
    class ScopedAllocators
    {
    public:
        /** Calvoria allocators of these device counts. */
        ScopedAllocators (int analog, int network, int reserved, int logic, int control, int trigger);

        /** Pembra allocators with their first number. */
        explicit ScopedAllocators (juce::uint16 base);

        ~ScopedAllocators();

        std::unique_ptr<KUniqueAudioIOBufferID> audio;
        std::unique_ptr<KUniqueLogicIOBufferID> logic;

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedAllocators)
    };

    /** Records what a module tells its listeners. */
    struct RecordingListener : KModuleComponentListener
    {
        explicit RecordingListener (juce::String name, juce::StringArray& journal) : label (std::move (name)), events (journal) {}

        void KcurrentValueUpdatedHandler (juce::uint32 k, bool all) override;
        void KmoduleSettingChangedHandler (int value) override;
        void KmoduleChangedHandler (KCompilableComponent* module) override;

        juce::String label;
        juce::StringArray& events;
    };

    class World
    {
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A module made through the factory and initialised, owned by the caller. */
        std::unique_ptr<KDSPCompilableComponent> create (int objectID);

        /** A module made through the factory with NUM_IN and NUM_OUT set and its points built,
            added to the schematic. */
        KDSPCompilableComponent* add (int objectID, int numIn, int numOut);

        /** A link from an output of one module to an input of another, made as the editor
            makes it. */
        KCompilableLink* connect (KDSPCompilableComponent* source, int outputIndex, KDSPCompilableComponent* destination, int inputIndex);

        /** A module made through the factory and read from its element. */
        std::unique_ptr<KDSPCompilableComponent> load (const juce::String& xml, bool expectSuccess = true);

        /** The compile up to the netlist: compile start of every module, hop counts from the
            signal sources and the unconnected modules, the signal outputs last, then each
            level's modules sequenced (and so given their buffers). */
        void sequence (juce::uint16& nextAudio, juce::uint16& nextLogic);

        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KUndoableContainer schematic;
        juce::Array<KDSPCompilableComponent*> modules;
        juce::Array<KDSPCompilableComponent*> sequenced;
    };

    /** The compilable point of an input or output. */
    KCompilableIO* inputOf (const KDSPCompilableComponent& module, int index);
    KCompilableIO* outputOf (const KDSPCompilableComponent& module, int index);

    /** The text an object writes with KsaveXML (1, 0, 0). */
    juce::String saved (KBaseObject& object);

    /** Expects the text to equal the golden file of that name in tests/golden/; with the
        environment variable KDSPMODULES_WRITE_GOLDEN set the file is written instead, to be
        read and checked by hand before it is committed. */
    void expectGolden (const juce::String& text, const char* fileName);
}
