#pragma once

#include "devices/KBaseDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "startup/KCoreObjectRegistration.h"
#include "model/KObjectFactory.h"
#include "model/system/KSystemComponent.h"
#include "model/system/KSystemIO.h"
#include "model/system/KSystemLink.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

/** A small system view for the port, cable and component tests: two system-component
    definitions, a project stand-in that holds the boxes, project devices mapped to
    discovered devices with a Dante name, and the DXF export state put back afterwards. */
namespace KSystemTest
{
    /** Definitions the world installs (system-component object IDs). */
    inline constexpr int kMixedBox = 70000; // inputs NC_IN, NC_INOUT, SUSB_IN; output SUSB_OUT
    inline constexpr int kRack = 70001;     // see kRackInputs and kRackOutputs

    /** The rack's input array: "Rx 1" and "Rx 2" (network audio), network logic, audio,
        network control, RS-485, RS-485 in-out; its output array: "Tx 1" and "Tx 2" (network
        audio), network logic, audio, network control, RS-485. */
    namespace kRackInputs { inline constexpr int rx1 = 0, rx2 = 1, netLogic = 2, audio = 3, netControl = 4, rs485 = 5, rs485InOut = 6; }
    namespace kRackOutputs { inline constexpr int tx1 = 0, tx2 = 1, netLogic = 2, audio = 3, netControl = 4, rs485 = 5; }

    /** The project: an undoable container of COMPONENT elements. */
    class Project : public KUndoableContainer
    {
    public:
        Project();
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
    };

    /** A discovered device that reports a Dante name. */
    class DanteNamedDevice : public KPhysicalDevice
    {
    public:
        explicit DanteNamedDevice (const juce::String& name) : KPhysicalDevice (nullptr), danteName (name) {}
        juce::String KgetDanteDeviceName() override { return danteName; }

    private:
        juce::String danteName;
    };

    /** A project device as the card-based families build one: a module connectivity
        component with system ports first, the device base second. */
    class Device : public KModuleConnectivityComponent,
                   public KBaseDevice
    {
    public:
        explicit Device (KPhysicalDevice* mapped) : KBaseDevice (mapped) {}

        void KobjectInitialize() override;
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

        using KBaseDevice::KsetMappedDeviceID;
    };

    /** Restores the process-wide DXF export state after a test: origin and image list. */
    class ScopedDXFContext
    {
    public:
        ScopedDXFContext (int originX, int originY);
        ~ScopedDXFContext();

    private:
        int previousX, previousY, previousImages;
        JUCE_DECLARE_NON_COPYABLE (ScopedDXFContext)
    };

    /** The definitions, the core's classes and a project with a log capture and a scripted
        dialog answerer. */
    class World
    {
        // First, so that everything below is built with the core's classes registered.
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A box of that definition made as the editor makes one and added to the project. */
        KSystemComponent* addBox (int objectID, const juce::String& name);

        /** A rack device mapped to the discovered device (null: not mapped), added to the
            project. */
        Device* addDevice (KPhysicalDevice* mapped, const juce::String& name);

        /** A cable from an output of the source to an input of the destination, made as the
            editor makes it. */
        KLink* connect (KConnectivityComponent& source, int output, KConnectivityComponent& destination, int input);

        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        Project project;
    };

    /** An object made by the factory, owned by the caller; null (failing the test) when it
        is no T. */
    template <typename T>
    std::unique_ptr<T> make (int objectID, KBaseObject* parent = nullptr)
    {
        auto made = KObjectFactory::KcreateObjectAs<T> (objectID, parent, nullptr);
        EXPECT_NE (nullptr, made) << objectID;
        return made;
    }

    /** A port of that kind and behaviour, not on any component. */
    std::unique_ptr<KSystemIO> port (int objectID, int behaviour);

    /** A cable of that kind owned by the output (or in-out) port, from component 3 to
        component 4. */
    KSystemLink* addCable (KSystemIO& source, int cableObjectID);

    /** Stores a text property as the inspector does; fails the test when it is refused. */
    void setText (KBaseObject& object, int property, const juce::String& text);

    /** The text of a golden file of this folder. */
    juce::String readGolden (const char* fileName);

    /** Checks the text with a second XML parser when xmllint is there. */
    void expectWellFormed (const juce::String& xml);
}
