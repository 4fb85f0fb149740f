#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** Module definitions with the parameter kinds the netlist, preset and 3rd-party writers tell
    apart, and modules of them made as a project file makes them. */
namespace KModuleParameterTest
{
    inline constexpr int kMixer = 21;        // one parameter of each duplicate policy, a meter, one kept out of the netlist
    inline constexpr int kValueTypes = 22;   // module parameters of each value type
    inline constexpr int kHardware = 23;     // channel parameters limited to the hardware channels, one kept out of presets
    inline constexpr int kMeter = 24;        // a single module-level meter
    inline constexpr int kShortName = 25;    // NAME of 5 characters, no parameters
    inline constexpr int kLongName = 26;     // NAME of 10 characters, no parameters
    inline constexpr int kChannelOnly = 27;  // only a channel parameter
    inline constexpr int kActionTrigger = 65517;

    inline constexpr juce::uint64 kDeviceID = 1234567890123ull;

    class World
    {
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A module loaded from a COMPONENT element with these attributes. */
        std::unique_ptr<KDSPCompilableComponent> module (int objectID, int family, int numIn, int numOut,
                                                         const juce::String& extra = {});

        KTest::KLogCapture log { K_LOG_ERROR };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
    };
}
