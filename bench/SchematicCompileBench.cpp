// Benchmark "schematic-compile": compiles two-core Pembra schematics of chained one-channel
// modules between an input and an output module, with named project presets and 3rd-party
// entries, into fresh netlist, preset and 3rd-party images. A series of growing schematics
// shows the time per module; the largest fills the processor near its limits: IO pins (1536 a
// core, three a one-channel module), parameters (16384) and meters (2048). A full Calvoria
// core is filled the same way up to its module area (4092 bytes, 12 a record). Prints the
// median of several runs in ms, and the phases of the largest compile.
//
// A processor holds at most about 1020 one-channel modules (their pins), so a series of 1024
// or 2048 such modules cannot compile; the series ends with the largest compile.
//
// The schematics use the benchmark's own definitions, so edits of the authored library do not
// move the figures.

#include "bench/KBench.h"
#include "compiler/KSchematicCompiler.h"
#include "compiler/KSchematicImageGeneration.h"
#include "compiler/KSchematicSequencing.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "dsp/KUniqueName.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "tests/support/KCompileFixtures.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
    constexpr const char* kCompileBench = "schematic-compile";
    constexpr int kCompileBenchSchematicID = 130005;
    constexpr int kCompileBenchOneMeter = 21, kCompileBenchThreeMeters = 22, kCompileBenchCalvoriaModule = 23;
    constexpr int kCompileBenchLargest = 1016;    // chained modules; with the IO modules 509 a core
    constexpr int kCompileBenchCalvoriaCore = 336; // with the IO modules 338 records of 12 bytes after the header
    constexpr int kCompileBenchPresets = 8;
    constexpr int kCompileBenchThirdParty = 64;
    constexpr int kCompileBenchRuns = 9;
    constexpr juce::uint64 kCompileBenchDeviceID = 1234567890123ull;

    /** The parameters of a module on its channel, the last of them meters. */
    juce::String compileBenchModuleDefinition (int id, const char* name, int parameters, int meters)
    {
        juce::String text = "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\" DESC=\"Bench\" DRAG_TYPE=\"KelvanDSPTreeItem\">"
                            "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1=\"TRUE\"/>";
        for (int number = 0; number < parameters; ++number)
            text << "<DSP_PARAMETER ID=\"" << number << "\" NAME=\"P" << number << "\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-100\" D_MAX=\"100\" MODTYPE=\""
                 << (number >= parameters - meters ? 1 : 0) << "\" DUPLICATE_POLICY=\"CHANNEL\"/>";
        return text + "<DSP_PEMBRA_MIPS MIPS_BASE=\"10\"/></DEFINITION>";
    }

    juce::StringArray compileBenchDefinitions()
    {
        auto definitions = KTest::KpembraCompileDefinitionTexts();
        definitions.addArray (KTest::KcalvoriaCompileDefinitionTexts());
        definitions.add (R"XML(<DEFINITION ID="65530" NAME="SYSTEM_0" DESC="System Component" DRAG_TYPE="KelvanDSPTreeItem">
                 <DSP_PARAMETER ID="0" NAME="Master" VT="0" DEFAULT="0" D_MIN="-100" D_MAX="10" MODTYPE="2" DUPLICATE_POLICY="MODULE"/>
               </DEFINITION>)XML");
        definitions.add (compileBenchModuleDefinition (kCompileBenchOneMeter, "BNCHONE0", 16, 1));
        definitions.add (compileBenchModuleDefinition (kCompileBenchThreeMeters, "BNCHTRI0", 16, 3));
        definitions.add (compileBenchModuleDefinition (kCompileBenchCalvoriaModule, "BNCHCAL0", 12, 3));
        return definitions;
    }

    /** The benchmark's definitions in the DSP library for its lifetime, in place of any held
        under the same IDs. */
    class CompileBenchDefinitions
    {
    public:
        CompileBenchDefinitions()
        {
            auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP);
            for (const auto& text : compileBenchDefinitions())
            {
                auto element = juce::parseXML (text);
                auto definition = std::make_unique<KDSPModuleDefinition>();
                if (element == nullptr || definition->KloadXML (element.get()) == 0)
                {
                    ok = false;
                    continue;
                }

                const int id = definition->KgetID();
                if (library.KreplaceDefinition (id, definition.get()))
                {
                    definition.release();  // the library owns it now
                    ids.add (id);
                }
                else
                    ok = false;
            }
        }

        ~CompileBenchDefinitions()
        {
            auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP);
            for (const int id : ids)
                library.KremoveDefinitionByID (id);
        }

        bool ok = true;

    private:
        juce::Array<int> ids;
    };

    /** What a design of one family is made of: the modules alternate between the two types. */
    struct CompileBenchShape
    {
        int family;
        juce::uint32 cores;
        int input, output, firstType, secondType;
        const char* systemComponents;
    };

    const CompileBenchShape compileBenchPembra { 1, 2, 116, 117, kCompileBenchOneMeter, kCompileBenchThreeMeters,
        "<CPU_COMP><COMPONENT DEF_ID=\"65517\" COMP_ID=\"60000\" NAME=\"CPU\" DSP_TYPE=\"1\" NUM_IN=\"4\"/></CPU_COMP>"
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"60001\" NAME=\"System\" DSP_TYPE=\"1\"/></SYS_COMP>" };
    const CompileBenchShape compileBenchCalvoria { 0, 1, 3, 4, kCompileBenchCalvoriaModule, kCompileBenchCalvoriaModule,
        "<SYS_COMP><COMPONENT DEF_ID=\"65530\" COMP_ID=\"60001\" NAME=\"System\" DSP_TYPE=\"0\"/></SYS_COMP>" };

    /** A project, its processor and a schematic of `modules` chained modules between an input
        and an output, each module with stored values in every preset. */
    struct CompileBenchDesign
    {
        CompileBenchDesign (const CompileBenchShape& designShape, int modules) : shape (designShape)
        {
            owner.KsetParent (&project);
            for (int p = 0; p < kCompileBenchPresets; ++p)
                ok = project.KgetProjectPresetContainer()->KaddProjectPresetData ((juce::uint16) (p * 8), "Scene " + juce::String (p + 1), false) && ok;

            schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (kCompileBenchSchematicID, &owner, nullptr);
            auto element = juce::parseXML ("<SCHEMATIC DSP_TYPE=\"" + juce::String (shape.family) + "\">" + shape.systemComponents + "</SCHEMATIC>");
            if (schematic == nullptr || element == nullptr || ! schematic->KloadXML (*element))
            {
                ok = false;
                return;
            }

            schematic->KsetDSPDeviceType (shape.family, shape.cores);
            schematic->KsetDSPResourceLimits (100000, { 100000, 100000, 100000, 100000, 100000, 100000, 100000 }, 64, 64, { 0 });

            auto* previous = add (shape.input, 0);
            KUniqueName names;
            int entries = 0;
            for (int m = 0; m < modules && previous != nullptr; ++m)
            {
                auto* module = add (m % 2 == 0 ? shape.firstType : shape.secondType, m + 1);
                if (module == nullptr || ! link (*previous, *module))
                    previous = nullptr;
                else
                {
                    const auto id = (juce::uint16) module->KgetComponentID();
                    for (int p = 0; p < kCompileBenchPresets; ++p)
                        ok = schematic->KsetModulePresetValue ((juce::uint16) (p * 8), id, 0, 0, 0, 0, p - m % 20) && ok;

                    if (m % juce::jmax (1, modules / kCompileBenchThirdParty) == 0 && entries < kCompileBenchThirdParty)
                        ok = schematic->KaddThirdPartyControl (0, id, "Level " + juce::String (m + 1), names, entries) && ok;
                    previous = module;
                }
            }

            auto* output = add (shape.output, modules + 1);
            ok = ok && previous != nullptr && output != nullptr && link (*previous, *output);
        }

        ~CompileBenchDesign()
        {
            schematic.reset();
            owner.KsetParent (nullptr);
        }

        KDSPCompilableComponent* add (int objectID, int position)
        {
            auto made = KObjectFactory::KcreateObjectAs<KDSPCompilableComponent> (objectID, schematic.get(), nullptr);
            if (made == nullptr)
                return nullptr;

            made->KsetNumInputs (1);
            made->KsetNumOutputs (1);
            if (! made->KreConstructIOPointsFromDefinition())
                return nullptr;

            made->kreGenerateCurrentValueList (true, false, 0);
            made->KsetComponentSizeAndPosition (10 + 120 * (position % 16), 10 + 80 * (position / 16), 100, 60);
            auto* module = made.release();
            schematic->KaddChild (module);
            return module;
        }

        static bool link (KDSPCompilableComponent& source, KDSPCompilableComponent& destination)
        {
            auto* point = source.KgetOutputPoint (0);
            return point != nullptr
                && point->KcreateNewOutputLink (source.KBaseObject::KgetComponentID(), 0, destination.KBaseObject::KgetComponentID(), 0) != nullptr;
        }

        const CompileBenchShape& shape;
        KProjectContainer project;
        KNamedComponent owner;        // the project device the schematic belongs to
        KTest::KCompileDevice device; // the processor it is compiled for
        std::unique_ptr<KSchematicContainer> schematic;
        bool ok = true;
        double medianTime = 0.0;   // of a whole compile, once measured
    };

    /** Fresh images of the device, with a slot enabled for each named preset. */
    struct CompileBenchImages
    {
        explicit CompileBenchImages (const CompileBenchDesign& design)
        {
            auto images = KTest::KmakeCompileImages (design.shape.family, kCompileBenchDeviceID, design.shape.cores);
            netlist = images.netlist;
            preset = images.preset;
            thirdParty = images.thirdParty;
            ok = images.initialised;
            for (const auto id : design.schematic->kgetPresetsInUse())
                ok = preset->KenablePreset (id, "Scene", false) && ok;
        }

        KDSPKelvanNetlist::Ptr netlist;
        KDSPKelvanPreset::Ptr preset;
        KDSPKelvan3rdPartyControlConfig::Ptr thirdParty;
        bool ok = false;
    };

    /** The median time of a whole compile into fresh images; -1 when one fails. */
    double compileBenchMedian (CompileBenchDesign& design)
    {
        std::vector<double> times;
        for (int run = 0; run <= kCompileBenchRuns; ++run)
        {
            CompileBenchImages images (design);
            int result = 0;
            juce::String report;
            bool compiled = false;
            const double time = KBench::KtimeMilliseconds ([&] {
                compiled = design.schematic->KcompileSchematic (&design.device, images.netlist.get(), images.preset.get(),
                                                                images.thirdParty.get(), &result, &report);
            });
            if (! images.ok || ! compiled)
            {
                std::fprintf (stderr, "%s: compile failed (result %d): %s\n", kCompileBench, result, report.toRawUTF8());
                return -1.0;
            }

            if (run > 0)  // the first run warms the caches
                times.push_back (time);
        }
        return KBench::Kmedian (times);
    }

    /** The median of the function's time over the runs, each run after `prepare`. */
    double compileBenchPhase (const std::function<void()>& prepare, const std::function<bool()>& phase, bool& ok)
    {
        std::vector<double> times;
        for (int run = 0; run < kCompileBenchRuns; ++run)
        {
            prepare();
            times.push_back (KBench::KtimeMilliseconds ([&] { ok = phase() && ok; }));
        }
        return KBench::Kmedian (times);
    }

    /** The phases of the largest compile: the pre-compile (as the memory-usage refresh runs
        it), presets, 3rd-party entries and hash timed alone after a compile; the netlist is
        what remains of the whole compile. */
    bool compileBenchPhases (CompileBenchDesign& design)
    {
        const double whole = design.medianTime;
        auto& schematic = *design.schematic;
        bool ok = true;
        const double preCompile = compileBenchPhase ([&] { schematic.KmarkResourceUsageOutOfDate(); }, [&] {
            int result = 0;
            juce::String report;
            return schematic.KcalculateMemoryUsage (&design.device, &result, &report);
        }, ok);

        // The walks of the preset and 3rd-party images read only the components in ID order.
        KSchematicImageInputs inputs;
        inputs.family = design.shape.family;
        inputs.coreCount = design.shape.cores;
        for (auto* component : { schematic.KgetHardwareComponent(), schematic.KgetCPUComponent(), schematic.KgetSystemComponent(),
                                 schematic.KgetSecondSystemComponent() })
            if (auto* compilable = dynamic_cast<KDSPCompilableComponent*> (component))
                inputs.systemComponents.add (compilable);
        inputs.sortedModules = KSchematicSequencing::KsortByComponentID (schematic.kgetCompilableChildren());

        std::unique_ptr<CompileBenchImages> images;
        const auto freshImages = [&] { images = std::make_unique<CompileBenchImages> (design); ok = images->ok && ok; };
        const double presets = compileBenchPhase (freshImages, [&] {
            int result = 0;
            juce::String report;
            return KSchematicImageGeneration::KgeneratePresetData (inputs, schematic.kgetPresetsInUse(), *images->preset, result, report);
        }, ok);
        const double thirdParty = compileBenchPhase (freshImages, [&] {
            int result = 0;
            juce::String report;
            return KSchematicImageGeneration::KgenerateThirdPartyConfigData (inputs, *images->thirdParty, result, report);
        }, ok);

        CompileBenchImages compiled (design);
        int result = 0;
        juce::String report;
        ok = compiled.ok && schematic.KcompileSchematic (&design.device, compiled.netlist.get(), compiled.preset.get(),
                                                         compiled.thirdParty.get(), &result, &report) && ok;
        const double hash = compileBenchPhase ([] {}, [&] { return compiled.netlist->KgenerateHash().isNotEmpty(); }, ok);
        if (! ok)
            return false;

        KBench::KprintFigure (kCompileBench, "largest-pre-compile", preCompile, "ms");
        KBench::KprintFigure (kCompileBench, "largest-netlist", juce::jmax (0.0, whole - preCompile - presets - thirdParty - hash), "ms");
        KBench::KprintFigure (kCompileBench, "largest-presets", presets, "ms");
        KBench::KprintFigure (kCompileBench, "largest-3rd-party", thirdParty, "ms");
        KBench::KprintFigure (kCompileBench, "largest-hash", hash, "ms");
        return true;
    }

    /** Prints the design's median compile time and the time per module under the name;
        false when the design cannot be built or compiled. */
    bool compileBenchReport (CompileBenchDesign& design, const juce::String& name, int modules)
    {
        const double time = design.ok ? compileBenchMedian (design) : -1.0;
        if (time < 0.0)
        {
            std::fprintf (stderr, "%s: the %s design could not be compiled\n", kCompileBench, name.toRawUTF8());
            return false;
        }

        design.medianTime = time;
        KBench::KprintFigure (kCompileBench, name, time, "ms");
        KBench::KprintFigure (kCompileBench, name + "-per-module", time * 1000.0 / modules, "us");
        return true;
    }

    int runSchematicCompile (const juce::StringArray&)
    {
        // Another benchmark of the same run may have put stand-ins in the factory.
        KObjectFactory::KresetRegistrations();
        KObjectFactory::KregisterCoreObjects();
        CompileBenchDefinitions definitions;
        if (! definitions.ok)
        {
            std::fprintf (stderr, "%s: the benchmark's definitions were refused\n", kCompileBench);
            return 1;
        }

        for (const int modules : { 128, 256, 512 })
        {
            CompileBenchDesign design (compileBenchPembra, modules);
            if (! compileBenchReport (design, "series-" + juce::String (modules), modules))
                return 1;
        }

        CompileBenchDesign largest (compileBenchPembra, kCompileBenchLargest);
        if (! compileBenchReport (largest, "largest", kCompileBenchLargest) || ! compileBenchPhases (largest))
            return 1;

        CompileBenchDesign calvoria (compileBenchCalvoria, kCompileBenchCalvoriaCore);
        return compileBenchReport (calvoria, "calvoria-core", kCompileBenchCalvoriaCore) ? 0 : 1;
    }

    const KBench::KRegistration schematicCompileRegistration (
        "schematic-compile", "two-core Pembra schematics of 128 to 1016 chained modules and a full Calvoria core compiled into their images", runSchematicCompile);
}
