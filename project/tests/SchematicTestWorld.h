#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"
#include "devices/KBaseDevice.h"
#include "foundation/KLogger.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KCompileFixtures.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A small processor schematic for the schematic container tests: the definitions of a gain
    module, the system components, the card modules and IO modules (shortened from the DSP
    document), the core's classes registered, and a schematic made through the factory as a
    child of a device that records what reaches it. */
namespace KSchematicTest
{
    inline constexpr int kSchematicObjectID = 130005;
    inline constexpr int kGainModule = 21;        // per input an audio input and output; one preset parameter
    inline constexpr int kHardwareComponent = 65531;
    inline constexpr int kSystemComponent = 65530;
    inline constexpr int kCPUComponent = 65517;   // the action-trigger module

    /** The key of the gain module's parameter on a channel. */
    constexpr juce::uint32 gainKey (int channel) { return (1u << 24) | ((juce::uint32) channel << 16); }

    /** A processor with a few device channels of each kind, for compiles. */
    using CompileDevice = KTest::KCompileDevice;

    /** Stands for the project device: records the requests that climb to it. */
    struct RecordingDevice : KNamedComponent
    {
        bool KremoveDeviceThirdPartyControl (juce::int64 key, juce::uint16 deviceID, juce::uint16 moduleID) override;
        bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                        const juce::String& label) override;

        juce::StringArray requests;
    };

    /** One per test: the definitions and registrations are process-wide, so a test that
        needs several schematics makes them here rather than a second world. */
    class World
    {
    public:
        World();

        /** The same world with these module definitions in place of the defaults of the
            same IDs, and added where no default has the ID. */
        explicit World (const juce::StringArray& moduleDefinitions);
        ~World();

        /** Another schematic of the device, made through the factory. */
        std::unique_ptr<KSchematicContainer> makeSchematic();

        /** A module made by the factory with NUM_IN channels, placed and added to the
            schematic (the world's own by default). */
        KDSPCompilableComponent* add (int objectID, int x, int y, int channels = 1, KSchematicContainer* target = nullptr);

        /** The log lines written since the last call (or since the world was made). */
        juce::StringArray takeMessages();

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        RecordingDevice device;
        std::unique_ptr<KSchematicContainer> schematic;

    private:
        int messagesTaken = 0;
    };

    /** Reads the element into the schematic; expects success. */
    void load (KSchematicContainer& schematic, const juce::String& schematicElement);

    /** Clears the out-of-date mark and sets the figures of both cores, so that a save writes
        exactly these. */
    void setFigures (KSchematicContainer& schematic, double mips0, double mips1);

    /** The schematic element of a schematic with the system components given as elements. */
    juce::String schematicElement (const juce::String& attributes, const juce::String& children);

    /** The text of a file of the folder's golden/ folder. */
    juce::String golden (const char* fileName);
}
