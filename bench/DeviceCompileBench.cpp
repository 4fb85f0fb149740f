// Benchmark "device-compile": the compile of a mapped, online first-family processor whose
// schematic fills the largest processor definition of the compiled-in library to its resource
// limits: Level modules of eight channels are added until one more would take a core's MIPS
// or a memory area past 100 % or no longer fit the netlist. The processor reports the compiled design, so that every
// comparison runs, presets included. Prints the median of 20 compiles.

#include "bench/KBench.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "startup/KCoreObjectRegistration.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
    constexpr const char* kCompileBench = "device-compile";
    // A full run takes the 20 compiles that the registration text promises; the other size is 2.
    int compileBenchRuns() { return KBench::KsizeFor (20, 2); }
    constexpr int kCompileBenchProjectID = 130001;
    constexpr int kCompileBenchDeviceID = 700700; // a first-family processor
    constexpr int kCompileBenchSchematicID = 130005;
    constexpr int kCompileBenchModuleID = 1;      // Level
    constexpr int kCompileBenchChannels = 8;
    constexpr int kCompileBenchPresets = 20;
    // The cap is tested before a group of modules is added, so a step of 64 can pass it: at 19968
    // modules another 64 are still tried, which may leave 20032.
    constexpr int kCompileBenchMaxModules = 20000;
    constexpr double kCompileBenchLimit = 100.0;
    constexpr juce::uint64 kCompileBenchProcessorID = 0x00A0B0C0D0E0ull;

    /** The processor definition with the most MIPS over all its cores; null when none. */
    const KDeviceProcessorDefinition* compileBenchLargestProcessor()
    {
        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DEVICE_PROCESSOR);
        const KDeviceProcessorDefinition* largest = nullptr;
        double largestMIPS = 0;
        // Definitions of another type are passed over by the cast instead of ending the search.
        for (const int id : library.KgetDefinitionIDList())
            if (const auto* processor = dynamic_cast<const KDeviceProcessorDefinition*> (library.KgetDefinition (id)))
            {
                // Two cores of 300 MIPS give 600 and so win over one core of 500. The cast comes
                // first, so the product is formed in double.
                const double mips = (double) processor->KgetMaxMIPS() * processor->KgetNumberOfDSPCores();
                // Strictly greater, so the first of two equal processors is kept. One with 0 MIPS
                // is not taken, and a library with nothing better gives null.
                if (mips > largestMIPS)
                {
                    largest = processor;
                    largestMIPS = mips;
                }
            }
        return largest;
    }

    /** Whether every core of the schematic stays within its MIPS and memory areas. */
    bool compileBenchFits (KSchematicContainer& schematic, KBaseDevice& device)
    {
        int result = 0;
        juce::String report;
        // Modules are added and removed between two calls, so the figures are marked stale before
        // they are calculated again.
        schematic.KmarkResourceUsageOutOfDate();
        if (! schematic.KcalculateMemoryUsage (&device, &result, &report))
            return false;

        for (int core = 0; core < (int) schematic.KgetCoreCount(); ++core)
        {
            // Exactly 100 % still fits. The first core or memory area above it settles the answer.
            if (schematic.KgetMIPSUsage (core) > kCompileBenchLimit)
                return false;
            for (int kind = 0; kind < KDeviceProcessorDefinition::kNumMemoryKinds; ++kind)
                if (schematic.KgetMemoryUsage (core, kind) > kCompileBenchLimit)
                    return false;
        }
        return true;
    }

    // Returns false when the factory makes no module or its IO points cannot be built; the
    // unique_ptr then destroys the module, which has not been added as a child.
    bool compileBenchAddModule (KSchematicContainer& schematic, int index)
    {
        auto module = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (kCompileBenchModuleID, &schematic, nullptr);
        if (module == nullptr)
            return false;

        // Both counts are set before the IO points are rebuilt, so that the rebuild finds eight
        // channels each way.
        module->KsetNumInputs (kCompileBenchChannels);
        module->KsetNumOutputs (kCompileBenchChannels);
        if (! module->KreConstructIOPointsFromDefinition())
            return false;

        module->kreGenerateCurrentValueList (true, false, 0);
        // The modules lie in a grid of 40 columns: index 83 is column 3, row 2, so x is 100 + 450
        // = 550 and y is 100 + 200 = 300. At 100 by 60 in cells of 150 by 100 they do not overlap.
        module->KsetComponentSizeAndPosition (100 + 150 * (index % 40), 100 + 100 * (index / 40), 100, 60);
        schematic.KaddChild (module.release());
        return true;
    }

    int runDeviceCompile (const juce::StringArray&)
    {
        // JUCE picks a name that is not in use yet, so the recursive delete at the end removes
        // this run's folder and not one that was there before.
        const auto appData = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("device-compile-bench", {});
        if (! appData.createDirectory())
            return 1;
        KUtility::KgetSystemSettings().appDataFolder = appData.getFullPathName();

        KObjectFactory::KregisterCoreObjects();
        auto& libraries = KDefinitionLibraryManager::KgetInstance();
        if (! libraries.KloadAllLibraries())
        {
            std::fprintf (stderr, "%s: a compiled-in document did not load\n", kCompileBench);
            return 1;
        }

        const auto* processor = compileBenchLargestProcessor();
        if (processor == nullptr)
        {
            std::fprintf (stderr, "%s: no processor definition\n", kCompileBench);
            return 1;
        }

        // The processor model of the benchmark: the largest processor, first family.
        auto model = std::make_unique<KPembraDeviceDefinition>();
        // PROCESSOR carries the name of the definition found above, and the ID is the one under
        // which the device is created from the factory further down.
        const auto modelElement = juce::parseXML ("<DEFINITION ID=\"" + juce::String (kCompileBenchDeviceID)
                                                  + "\" NAME=\"BENCH_DSP\" DESC=\"Benchmark processor\" MANUFACTURER=\"Kelvan\" PROCESSOR=\""
                                                  + processor->KgetName() + "\" DSP_D_TYPE=\"1\" CONTROLLER=\"TRUE\"/>");
        if (modelElement == nullptr || model->KloadXML (modelElement.get()) <= 0)
            return 1;
        auto& pembraLibrary = libraries.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE);
        // A definition already held under this ID is taken out first, so that the ID leads to the
        // benchmark's model.
        if (auto* previous = pembraLibrary.KgetDefinition (kCompileBenchDeviceID))
            pembraLibrary.kremoveDefinition (previous);
        pembraLibrary.kaddDefinition (model.release());

        // The physical device gets a plain pointer while this function keeps the proxy, because
        // the proxy's ID record is filled in once more after the first full compile.
        auto proxy = std::make_unique<KPembraDSPDeviceProxy> (std::make_unique<KPembraDeviceID>());
        proxy->KgetPembraDeviceID()->KsetDeviceID (kCompileBenchProcessorID);
        proxy->KgetPembraDeviceID()->KsetName ("Bench DSP");
        proxy->KsetOnlineFlag (true);
        if (! KPhysicalDeviceManager::KgetInstance()->KaddDevice (kCompileBenchProcessorID, std::make_unique<KPembraDSPPhysicalDevice> (proxy.get())))
            return 1;

        auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kCompileBenchProjectID, nullptr, nullptr);
        auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (kCompileBenchDeviceID, project.get(), nullptr);
        auto schematicMade = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kCompileBenchSchematicID, device.get(), nullptr);
        if (project == nullptr || device == nullptr || schematicMade == nullptr)
            return 1;

        for (int i = 0; i < kCompileBenchPresets; ++i)
            project->KgetProjectPresetContainer()->KaddProjectPresetData ((juce::uint16) i, "Preset " + juce::String (i + 1), false);

        device->KreConstructIOPointsFromDefinition();
        // The references are taken before release() empties the unique_ptrs. They stay usable for
        // as long as the project keeps the device and its schematic.
        auto& schematic = *schematicMade;
        device->KaddChild (schematicMade.release());
        auto& processorDevice = *device;
        project->KaddChild (device.release());
        processorDevice.KapplyDeviceLimits();
        // Mapping uses the ID under which the physical device was registered above, so that
        // registration has to come first.
        if (! processorDevice.KmapPhysicalDevice (kCompileBenchProcessorID))
            return 1;

        juce::String lastMessage;
        // Runs one compile with empty ID tables and hands back its state through the parameter.
        // The message is kept outside the lambda so that a failure can be printed after the call.
        const auto compileOnce = [&] (juce::uint32& state) {
            bool mapped = false, online = false;
            juce::String target, message;
            juce::uint32 result = 0;
            const KDeviceIDTable none;
            const bool compiled = processorDevice.KcompileDevice (none, none, {}, {}, mapped, target, online, state, message, result);
            lastMessage = message;
            return compiled;
        };

        // Fill in steps of 64 modules, then one by one, while the figures stay within the
        // limits and the netlist still takes the design.
        int modules = 0;
        // If 150 modules are the most that fit, the first pass accepts 64 and 128, fails at 192
        // and goes back to 128. The second pass then climbs singly to 150, fails at 151 and takes
        // that one out again.
        for (int step : { 64, 1 })
            while (modules < kCompileBenchMaxModules)
            {
                for (int i = 0; i < step; ++i)
                    if (! compileBenchAddModule (schematic, modules + i))
                        return 1;
                juce::uint32 probe = 0;
                // The compile is tried only when the usage figures fit, so a design over a limit
                // costs no compile.
                if (compileBenchFits (schematic, processorDevice) && compileOnce (probe))
                {
                    modules += step;
                    continue;
                }
                // Takes the failed group back from the end of the child list, where the modules
                // just added are expected. The count was not raised for them, so it still matches
                // the schematic.
                for (int i = 0; i < step; ++i)
                    schematic.KremoveChild (schematic.KgetChild (schematic.KgetNumChildren() - 1));
                break;
            }

        // The processor reports what the first compile built.
        juce::uint32 state = 0;
        // The last probe may have seen modules that were removed since, so the final design is
        // compiled before its hashes are read.
        if (! compileOnce (state))
        {
            std::fprintf (stderr, "%s: %s\n", kCompileBench, lastMessage.toRawUTF8());
            return 1;
        }
        auto& record = *proxy->KgetPembraDeviceID();
        record.KsetNetlistHash (processorDevice.KgetCompiledNetlist()->KgetHash());
        record.KsetSchematicHash (processorDevice.KgetCompiledSchematic()->KgetHash());
        record.KsetSamplingRate (processorDevice.KgetChildSchematicSetting());
        // The preset hashes are generated first, because the loop below reads them one by one.
        processorDevice.KgetCompiledPreset()->KgenerateAllHashes();
        for (juce::uint16 id = 0; id < KDeviceID::kNumPresetHashes; ++id)
            record.KsetPresetHash (id, processorDevice.KgetCompiledPreset()->KgetHash (id));

        std::vector<double> runs;
        bool compiled = true;
        for (int run = 0; run < compileBenchRuns(); ++run)
        {
            state = 0;
            // The compile stands to the left of the &&, so it also runs after an earlier failure.
            // The other way round it would be skipped and the sample would time nothing.
            runs.push_back (KBench::KtimeMilliseconds ([&] { compiled = compileOnce (state) && compiled; }));
        }

        KBench::KprintFigure (kCompileBench, "modules", modules, "modules");
        KBench::KprintFigure (kCompileBench, "mips-core-0", schematic.KgetMIPSUsage (0), "%");
        KBench::KprintFigure (kCompileBench, "compile-median", KBench::Kmedian (runs), "ms");
        KBench::KprintFigure (kCompileBench, "compile-p90", KBench::Kpercentile (runs, 90), "ms");
        KBench::KprintFigure (kCompileBench, "state", state, "");

        // The project with its mapped device goes before the physical device manager, and the
        // local proxy outlives both.
        project.reset();
        KPhysicalDeviceManager::KdeleteInstance();
        appData.deleteRecursively();
        // The state is cleared before each run, so the one printed and tested here is that of the
        // last run, while one failed compile among the runs is enough to return 1.
        return compiled && state == 0 ? 0 : 1;
    }

    const KBench::KRegistration deviceCompileRegistration (
        kCompileBench, "median of 20 compiles of an online processor whose schematic fills the largest processor", runDeviceCompile);
}
