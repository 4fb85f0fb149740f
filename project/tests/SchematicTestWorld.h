#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"
#include "foundation/KLogger.h"
#include "project/KSchematicContainer.h"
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

    /** Stands for the project device: records the requests that climb to it. */
    struct RecordingDevice : KNamedComponent
    {
        bool KremoveDeviceThirdPartyControl (juce::int64 key, juce::uint16 deviceID, juce::uint16 moduleID) override;
        bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                        const juce::String& label) override;

        juce::StringArray requests;
    };

    class World
    {
    public:
        World();
        ~World();

        /** Reads the element into the schematic; expects success. */
        void load (const juce::String& schematicElement);

        /** A module made by the factory with NUM_IN channels, placed and added. */
        KDSPCompilableComponent* add (int objectID, int x, int y, int channels = 1);

        /** Clears the out-of-date mark and sets the figures of both cores, so that a save
            writes exactly these. */
        void setFigures (double mips0, double mips1);

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        RecordingDevice device;
        std::unique_ptr<KSchematicContainer> schematic;
    };

    /** The schematic element of a schematic with the system components given as elements. */
    juce::String schematicElement (const juce::String& attributes, const juce::String& children);

    /** The text of a file of the folder's golden/ folder. */
    juce::String golden (const char* fileName);
}
