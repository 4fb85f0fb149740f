#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "foundation/KLogger.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A small `Pembra` processor schematic for the card and IO module tests: the card, IO module,
    feedback and system component definitions as the DSP document has them (shortened), the
    core's registration, and a schematic that owns and links what a test adds to it. */
namespace KIOCardTest
{
    // System components whose channel parameters the cards reset: each has a per-channel
    // parameter that presets do not keep (module type 7, parameter 8, default 0).
    inline constexpr int kHardwareComponent = 65531;
    inline constexpr int kSystemComponent = 65530;
    inline constexpr int kCPUComponent = 65517;
    inline constexpr int kResetModuleType = 7;
    inline constexpr int kResetParameter = 8;

    class World
    {
    public:
        World();
        ~World();

        /** A card made by the factory and initialised, not placed and not in the schematic. */
        std::unique_ptr<KDSPPhysicalIOCardComponent> card (int objectID);

        /** A card made by the factory, added to the schematic and placed in the slot with that
            many channels. */
        KDSPPhysicalIOCardComponent* placeCard (int objectID, int slot, int pointsPerCard);

        /** A compilable module made by the factory with NUM_IN and NUM_OUT, its points and
            values built, added to the schematic. */
        KDSPCompilableComponent* add (int objectID, int numIn, int numOut = 0);

        /** A system component with that many channels, each of whose reset parameters is set
            to 1. */
        KDSPCompilableComponent* addSystemComponent (int objectID, int channels);

        /** A link from an output of one component of the schematic to an input of another. */
        KLink* connect (KConnectivityComponent& source, int outputIndex, KConnectivityComponent& destination, int inputIndex);

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        KUndoableContainer schematic;
    };

    /** The channels of a system component whose reset parameter is back at its default. */
    juce::Array<int> resetChannels (const KCompilableComponent& component, int channels);

    /** Records the connector relabel requests that reach it, as a device would receive them. */
    struct RecordingDevice : KComponent
    {
        bool KupdateDeviceIOPointLabel (KComponent* sender, KIO* point, KComponent* source, bool matchByType,
                                        const juce::String& label) override;

        juce::StringArray requests; ///< "type behaviour number label byType", one per request
    };

    /** The text an object writes with KsaveXML (1, 0, 0). */
    juce::String saved (KBaseObject& object);

    /** The text of a file of the folder's golden/ folder. */
    juce::String golden (const char* fileName);

    /** Expects a second XML parser to find the element text well formed (skipped where that
        parser is not installed). */
    void expectWellFormed (const juce::String& elementText);
}
