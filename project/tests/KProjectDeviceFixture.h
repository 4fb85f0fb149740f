#pragma once

#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLogger.h"
#include "project/KProjectContainer.h"
#include "project/tests/KProjectFileChecks.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

/** A project with Pembra device models of the given IDs, devices placed into it as the editor
    places them, and an empty discovered-device manager before and after each test. */
namespace KProjectDeviceTest
{
    class Fixture : public ::testing::Test
    {
    protected:
        explicit Fixture (std::initializer_list<std::pair<int, const char*>> models)
        {
            KPhysicalDeviceManager::KdeleteInstance();
            for (const auto& [id, attributes] : models)
                definitions.push_back (KTest::KscopedPembraModel (id, "MODEL_" + juce::String (id), attributes));
            project = makeProject();
        }

        ~Fixture() override
        {
            project.reset();
            KPhysicalDeviceManager::KdeleteInstance();
        }

        static std::unique_ptr<KProjectContainer> makeProject() { return KProjectFileTest::make<KProjectContainer> (130001); }

        /** Starts again from an empty project and no discovered devices. */
        void renewProject()
        {
            project.reset();
            KPhysicalDeviceManager::KdeleteInstance();
            project = makeProject();
        }

        template <typename Device>
        Device& placeDevice (int objectID, const juce::String& name)
        {
            auto device = std::make_unique<Device>();
            device->KsetObjectID (objectID);
            device->KobjectInitialize();
            device->KsetName (name);
            device->KsetParent (project.get());
            auto& placed = *device;
            project->KaddChild (device.release());
            return placed;
        }

        KTest::KScopedCoreObjects coreObjects;
        KTest::KLogCapture log { K_LOG_WARNING };
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::unique_ptr<KProjectContainer> project;
    };
}
