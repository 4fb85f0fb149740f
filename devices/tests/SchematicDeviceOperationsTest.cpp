#include "devices/KSchematicDeviceOperations.h"
#include "devices/tests/DeviceTestSupport.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using KModuleLookup = KSchematicDeviceOperations::KModuleLookup;

    /** A device whose children are a panel, then a schematic holding a named component that
        is no module. */
    struct SchematicOperationsWorld
    {
        SchematicOperationsWorld()
        {
            device.KaddChild (std::make_unique<KDeviceTest::Child> (130020));
            auto made = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            EXPECT_NE (nullptr, made);
            schematic = made.get();
            device.KaddChild (std::move (made));

            auto component = std::make_unique<KNamedComponent>();
            component->KsetName ("Note");
            note = component.get();
            schematic->KaddChild (std::move (component));
        }

        /** Puts the schematic in first place. */
        void moveSchematicFirst()
        {
            auto panel = device.KtakeChild (device.KgetChild (0));
            device.KaddChild (std::move (panel));
        }

        KTest::KScopedCoreObjects coreObjects;
        KDeviceTest::Child device { 130020 };
        KSchematicContainer* schematic = nullptr;
        KNamedComponent* note = nullptr;
    };
}

// The two module lookups stay apart: the first schematic child answers only for compilable
// modules, while a schematic asked only in first place names any child it holds.
TEST (SchematicDeviceOperations, ModuleLookupsFindTheirSchematicAndNameAsTheyEachDo)
{
    SchematicOperationsWorld world;
    ASSERT_NE (nullptr, world.schematic);
    const auto noteID = world.note->KgetComponentID();

    KSchematicDeviceOperations first (world.device);
    KSchematicDeviceOperations leading (world.device, nullptr, KModuleLookup::leadingSchematic);

    EXPECT_EQ (world.schematic, first.KgetFirstSchematic());
    EXPECT_EQ (nullptr, leading.KgetLeadingSchematic()) << "the panel stands first";
    EXPECT_EQ (juce::String(), first.KgetModuleNameByID (noteID)) << "no compilable module";
    EXPECT_EQ (juce::String(), leading.KgetModuleNameByID (noteID)) << "no schematic in first place";

    world.moveSchematicFirst();
    EXPECT_EQ (world.schematic, leading.KgetLeadingSchematic());
    EXPECT_EQ (juce::String(), first.KgetModuleNameByID (noteID));
    EXPECT_EQ (juce::String ("Note"), leading.KgetModuleNameByID (noteID));

    // Parameters come from modules only, whichever lookup.
    for (auto* operations : { &first, &leading })
    {
        EXPECT_EQ (juce::String(), operations->KgetModuleParameterName (noteID, 0));
        double scaledMax = 7.0, scaledMin = 7.0;
        int rawMax = 7, rawMin = 7;
        juce::String unit = "dB";
        operations->KgetModuleParameterRange (noteID, 0, scaledMax, scaledMin, rawMax, rawMin, unit);
        EXPECT_EQ (7, rawMax);
        EXPECT_EQ (juce::String ("dB"), unit);
    }
}
