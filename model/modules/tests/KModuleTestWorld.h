#pragma once

#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "model/modules/KModuleParamCopyBuffer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A small world for the module tests: a concrete compilable module, the definitions of a few
    modules (one per behaviour under test, and the voice module whose compiled-in defaults
    the program carries), the factory rows they are built from and a log capture. */
namespace KModuleTest
{
    /** Definitions the world installs, by object ID (rows of the DSP module class). */
    inline constexpr int kPolicyModule = 5;    // one parameter per duplicate policy, no points
    inline constexpr int kVoiceModule = 6;     // VOICEM_0, with compiled-in defaults
    inline constexpr int kLimitModule = 7;     // parameters 0 and 2, 2 a LIMIT parameter
    inline constexpr int kNoPresetModule = 8;  // NO_PRESET, SUPPORT_EXPORT_CONFIG
    inline constexpr int kPointModule = 9;     // one fixed audio input
    inline constexpr int kUndefinedModule = 10; // a module row without a definition

    /** Key of four address bytes. */
    constexpr juce::uint32 key (int moduleType, int channel, int aux, int parameter)
    {
        return ((juce::uint32) moduleType << 24) | ((juce::uint32) channel << 16) | ((juce::uint32) aux << 8) | (juce::uint32) parameter;
    }

    /** A module as the module classes make one: its processor type is 10 plus the value type,
        so that tests can see it passed on. */
    class TestModule : public KCompilableComponent
    {
    public:
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int valueType) override { return 10 + valueType; }
        juce::String KgetModuleDefinitionName() override { return KgetDefinitionName(); }

        /** The module's element, written as a schematic writes it. */
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

        using KCompilableComponent::KsetNumAux;
        using KCompilableComponent::kcopyPreset;
        using KCompilableComponent::KsetEditingAttributes;
    };

    /** Records what a module tells its listeners, and can act during the call. */
    struct RecordingListener : KModuleComponentListener
    {
        explicit RecordingListener (juce::StringArray& journal, juce::String name) : events (journal), label (std::move (name)) {}

        void KcurrentValueUpdatedHandler (juce::uint32 k, bool all) override;

        juce::StringArray& events;
        juce::String label;
        std::function<void()> during;
    };

    /** The definitions and classes for one test, with a log capture. */
    class World
    {
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A module made through the factory, initialised and nothing more. */
        std::unique_ptr<TestModule> createModule (int objectID);

        /** A module made through the factory, with NUM_IN, NUM_OUT and NUM_AUX set and its
            points and values built (as the editor does when it places one). */
        std::unique_ptr<TestModule> makeModule (int objectID, int numIn = 1, int numOut = 0, int numAux = 0);

        /** A module made through the factory and read from an element given as text. */
        std::unique_ptr<TestModule> loadModule (const juce::String& xml, bool expectSuccess = true);

        KTest::KLogCapture log { K_LOG_WARNING };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
    };

    /** A DSP module definition read from its DEFINITION element. */
    std::unique_ptr<KObjectDefinition> moduleDefinition (const char* text);

    /** Every key of a preset, ascending. */
    juce::Array<juce::uint32> keysOf (const KModulePreset& preset);

    /** A preset's value of a key; a void value when absent. */
    juce::var valueOf (const KModulePreset& preset, juce::uint32 k);

    /** A module's current value of a key; a void value when absent. */
    inline juce::var currentValue (const KCompilableComponent& module, juce::uint32 k)
    {
        juce::var value;
        module.KgetCurrentValue (k, value);
        return value;
    }

    /** The bytes of a file of this folder's golden/ folder, as UTF-8 text. */
    juce::String readGolden (const char* fileName);

    using ScopedEmptyCopyBuffer = KTest::KScopedEmptyCopyBuffer;
}
