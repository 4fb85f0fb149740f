#pragma once

#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/tests/DeviceTestSupport.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <memory>
#include <vector>

/** A project with a processor mapped to a discovered processor whose proxy records the
    commands it is given, for the compile and the push of the processor. */
namespace KPembraLoadTest
{
    inline constexpr int kProjectID = 130001;
    inline constexpr int kProcessorModel = 701010; // one core; offers scheduler and controller
    inline constexpr int kSlotsModel = 701016;     // three IO slots, cards chosen per test
    inline constexpr int kControlDeviceModel = 701012;
    inline constexpr juce::uint64 kProcessorID = 0x0A0B0C0D0E0Full;

    /** A proxy of the family that records each command and accepts it unless told to refuse. */
    class RecordingProxy : public KPembraDSPDeviceProxy
    {
    public:
        struct Command
        {
            int mode = -1;
            int code = -1;
            juce::Array<juce::var> values;
        };

        explicit RecordingProxy (juce::uint64 id) : KPembraDSPDeviceProxy (makeRecord (id)) {}

        bool KprocessRemoteCommand (int mode, int code, const juce::Array<juce::var>& values) override
        {
            commands.push_back ({ mode, code, values });
            return accept;
        }

        KPembraDeviceID& record() { return *KgetPembraDeviceID(); }

        std::vector<Command> commands;
        bool accept = true;

    private:
        static std::unique_ptr<KPembraDeviceID> makeRecord (juce::uint64 id)
        {
            auto made = std::make_unique<KPembraDeviceID>();
            made->KsetDeviceID (id);
            made->KsetName ("Rack DSP");
            return made;
        }
    };

    /** Compares a written file with its golden file; with KDEVICES_WRITE_GOLDEN set it writes
        the golden file instead and fails, so that a new file is always read by hand first. */
    inline void expectGolden (const char* fileName, const juce::String& written)
    {
        if (juce::SystemStats::getEnvironmentVariable ("KDEVICES_WRITE_GOLDEN", {}).isNotEmpty())
        {
            juce::File (KDEVICES_GOLDEN_FOLDER).getChildFile (fileName).replaceWithText (written, false, false, nullptr);
            ADD_FAILURE() << "wrote " << fileName << "; check it by hand";
            return;
        }

        EXPECT_EQ (KTest::KreadGoldenFile (KDEVICES_GOLDEN_FOLDER, fileName), written) << fileName;
    }

    class World : public KDeviceTest::ManagerTest
    {
    protected:
        KTest::KScopedCoreObjects coreObjects;

    public:
        World()
        {
            definitions.push_back (std::make_unique<KTest::KScopedDefinition> (
                K_LIBRARY_DEVICE_PROCESSOR,
                KTest::KloadDefinition (std::make_unique<KDeviceProcessorDefinition>(),
                                        "<DEFINITION ID=\"610001\" NAME=\"TEST_CORE\" DESC=\"Test core\" NUM_OF_DSP_CORE=\"1\""
                                        " MAX_MIPS=\"900\" MAX_MEM=\"10000 10000 10000 10000 10000 10000 10000\" MAX_AUDIO_IO=\"64\""
                                        " MAX_NETWORK_IO=\"32\" SAMPLE_RATES=\"0 1\"/>")));
            definitions.push_back (KTest::KscopedPembraModel (kProcessorModel, "DSP_LIMITED",
                                                              " PROCESSOR=\"TEST_CORE\" DSP_D_TYPE=\"1\" SCHEDULER=\"TRUE\" CONTROLLER=\"TRUE\""));
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectID, nullptr, nullptr);
        }

        ~World() override
        {
            // The devices leave before their definitions and the discovered devices.
            project.reset();
        }

        /** A new empty project and no discovered device, for the next case of a table. */
        void startAgain()
        {
            project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectID, nullptr, nullptr);
            KPhysicalDeviceManager::KdeleteInstance();
        }

        void addDefinition (std::unique_ptr<KTest::KScopedDefinition> definition) { definitions.push_back (std::move (definition)); }

        /** A device made as the factory makes it and taken by the project. */
        template <typename Device = KPembraDSPDevice>
        Device& place (int objectID, const juce::String& name)
        {
            auto made = KObjectFactory::KcreateObjectAs<Device> (objectID, project.get(), nullptr);
            EXPECT_NE (nullptr, made);
            made->KreConstructIOPointsFromDefinition();
            made->KsetName (name);
            auto& device = *made;
            project->KaddChild (made.release());
            return device;
        }

        /** A processor of the model with one schematic and its model's limits. */
        KPembraDSPDevice& placeProcessor (int objectID = kProcessorModel, const juce::String& name = "Main DSP")
        {
            auto& device = place (objectID, name);
            auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (130005, &device, nullptr);
            EXPECT_NE (nullptr, schematic);
            device.KaddChild (schematic.release());
            device.KapplyDeviceLimits();
            return device;
        }

        /** A discovered processor of the ID with a recording proxy, online unless told. */
        RecordingProxy& discover (juce::uint64 id = kProcessorID, bool online = true)
        {
            auto* proxy = new RecordingProxy (id);
            proxies.add (proxy);
            proxy->KsetOnlineFlag (online);
            EXPECT_TRUE (KPhysicalDeviceManager::KgetInstance()->KaddDevice (id, std::make_unique<KPembraDSPPhysicalDevice> (proxy)));
            return *proxy;
        }

        /** One compile with fresh out-values; the state starts at a value no compile writes. */
        struct Compiled
        {
            bool answer = false, mapped = false, online = false;
            juce::String target, message;
            juce::uint32 state = 77, result = 0;
        };

        static Compiled compile (KPembraDSPDevice& device)
        {
            Compiled c;
            const KDeviceIDTable deviceIDs, dspDeviceIDs { { 3, 42 }, { 9, 43 } };
            c.answer = device.KcompileDevice (deviceIDs, dspDeviceIDs, {}, {}, c.mapped, c.target, c.online, c.state, c.message, c.result);
            return c;
        }

        /** Makes the processor's record report what the device's images hold. */
        static void reportCompiledDesign (KPembraDSPDevice& device, KPembraDeviceID& record)
        {
            record.KsetNetlistHash (device.KgetCompiledNetlist()->KgetHash());
            record.KsetSchematicHash (device.KgetCompiledSchematic()->KgetHash());
            device.KgetCompiledPreset()->KgenerateAllHashes();
            for (juce::uint16 id = 0; id < 200; ++id)
                record.KsetPresetHash (id, device.KgetCompiledPreset()->KgetHash (id));
        }

        const juce::File& appData() const { return log.KgetAppData().KgetAppDataFolder(); }

        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;

    private:
        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;

    public:
        std::unique_ptr<KProjectContainer> project;
    };
}
