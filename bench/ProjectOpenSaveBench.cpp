// Benchmark "project-open-save": the file of a site as a user builds it, saved and opened
// again. 100 processors of the catalogue (QO-4080), each with its own design and a schematic
// of 100 catalogue modules of two channels (level, trim, high pass, compressor, limiter,
// delay) chained by their audio links, with their current values and four project presets
// stored from them. The project is saved by the console's save, opened into a fresh project
// by its open, and the opened project saved again: unless the second file equals the first
// byte for byte the benchmark fails. Prints the save and the open, the peak resident memory
// while the file opens, and each against the file's size; the parse of the same file by the
// framework's XML reader alone is the open's baseline. The open is also timed without its
// comparison of what was read with what the project writes back (the outside-document
// reader and the project's load alone): the difference, printed as "comparison", is what the
// write-back into memory and the comparison cost.

#include "bench/KBench.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "devices/KBaseDevice.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "project/KSchematicContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "tests/support/KSiteBuilding.h"

#include <cstdio>
#include <iterator>
#include <malloc.h>
#include <memory>

namespace
{
    constexpr const char* kProjectBench = "project-open-save";
    constexpr int kProjectBenchProjectID = 130001;
    constexpr int kProjectBenchProcessorID = 701010; // QO-4080, a processor of the palette
    constexpr int kProjectBenchChannels = 2;
    constexpr int kProjectBenchPresets = 4;
    constexpr int kProjectBenchColumns = 10;
    constexpr int kProjectBenchAudioPoint = 0;
    constexpr const char* kProjectBenchElement = "PROJECT";  // the project element of the document

    // Modules of the DSP catalogue with audio in and out, in the order the chain repeats them.
    constexpr int kProjectBenchModuleIDs[] = { 1, 5, 24, 31, 32, 53 };

    /** The project's size: processors and modules on each one's schematic. */
    struct ProjectBenchSize
    {
        int processors;
        int modules;
    };

    /** The peak resident set of the process in MB since the mark was last reset, from /proc;
        0 where it cannot be read. */
    double projectBenchPeakMegabytes()
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("VmHWM:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
        return 0.0;
    }

    /** Gives the memory freed so far back to the system and resets the peak resident mark to
        what the process holds then, so that the next peak is the open's own; false where the
        kernel does not allow it (the peak then covers the whole run). */
    bool projectBenchResetPeak()
    {
        ::malloc_trim (0);
        auto* file = std::fopen ("/proc/self/clear_refs", "w");
        if (file == nullptr)
            return false;
        const bool written = std::fputs ("5", file) >= 0;
        return std::fclose (file) == 0 && written;
    }

    /** The schematic that the processor's default design made. */
    KSchematicContainer* projectBenchSchematic (KBaseDevice& device)
    {
        auto* container = dynamic_cast<KBaseContainer*> (&device);
        for (int i = 0; container != nullptr && i < container->KgetNumChildren(); ++i)
            if (auto* schematic = dynamic_cast<KSchematicContainer*> (container->KgetChild (i)))
                return schematic;
        return nullptr;
    }

    /** The modules on the schematic, made as the editor makes them and placed on a grid below
        the design, each one's audio outputs linked to the next one's inputs. */
    bool projectBenchFillSchematic (KSchematicContainer& schematic, int modules, juce::String& failure)
    {
        KDSPCompilableComponent* previous = nullptr;
        for (int m = 0; m < modules; ++m)
        {
            const int objectID = kProjectBenchModuleIDs[(size_t) m % std::size (kProjectBenchModuleIDs)];
            auto module = KTest::KmakeModule<KDSPCompilableComponent> (objectID, schematic, kProjectBenchChannels, kProjectBenchChannels, failure);
            if (module == nullptr)
                return false;

            module->kreGenerateCurrentValueList (true, false, 0);
            module->KsetName ("Module " + juce::String (m + 1));
            module->KsetComponentSizeAndPosition (20 + 160 * (m % kProjectBenchColumns), 260 + 100 * (m / kProjectBenchColumns), 140, 70);
            auto* added = module.get();
            schematic.KaddChild (module.release());

            for (int channel = 0; previous != nullptr && channel < kProjectBenchChannels; ++channel)
                if (! KTest::KlinkPoints (*previous, channel, *added, channel, kProjectBenchAudioPoint))
                {
                    failure = "no link into module " + juce::String (m + 1);
                    return false;
                }
            previous = added;
        }
        return true;
    }

    /** The site: the processors placed as drops place them, their schematics filled, and the
        project presets stored from the current values, as the presets screen stores them. */
    bool projectBenchBuild (KProjectContainer& project, const ProjectBenchSize& size, juce::String& failure)
    {
        project.KsetName ("Benchmark Site");
        for (int d = 0; d < size.processors; ++d)
        {
            auto* device = KTest::KplaceDevice (project, kProjectBenchProcessorID, "Processor " + juce::String (d + 1),
                                                40 + 300 * (d % kProjectBenchColumns), 40 + 200 * (d / kProjectBenchColumns));
            auto* schematic = device != nullptr ? projectBenchSchematic (*device) : nullptr;
            if (schematic == nullptr)
            {
                failure = "the processor or its design could not be made";
                return false;
            }
            if (! projectBenchFillSchematic (*schematic, size.modules, failure))
                return false;
        }

        auto* presets = project.KgetProjectPresetContainer();
        for (int p = 0; p < kProjectBenchPresets; ++p)
            if (presets == nullptr || ! presets->KaddProjectPresetData ((juce::uint16) p, "Scene " + juce::String (p + 1), false)
                || ! project.KcopyProjectPreset (KProjectContainer::kLastPowerOffPreset, (juce::uint16) p))
            {
                failure = "project preset " + juce::String (p) + " could not be stored";
                return false;
            }
        return true;
    }

    /** The modules on every processor's schematic of the project. */
    int projectBenchCountModules (const KProjectContainer& project)
    {
        int modules = 0;
        for (int i = 0; i < project.KgetNumChildren(); ++i)
            if (auto* device = dynamic_cast<KBaseDevice*> (project.KgetChild (i)))
                if (auto* schematic = projectBenchSchematic (*device))
                    for (int j = 0; j < schematic->KgetNumChildren(); ++j)
                        modules += dynamic_cast<KDSPCompilableComponent*> (schematic->KgetChild (j)) != nullptr ? 1 : 0;
        return modules;
    }

    /** The open's steps without its comparison: the file read by the outside-document reader
        and its project element loaded into project, in a record of the load as the open keeps. */
    bool projectBenchLoadWithoutComparison (KProjectContainer& project, const juce::File& file)
    {
        const auto document = KUtility::KparseOutsideXMLFile (file);
        if (document == nullptr)
            return false;

        const KReadRecord record;
        for (auto* child : document->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (kProjectBenchElement))
                return project.KloadXML (*child);
        return false;
    }

    int projectBenchFail (const juce::String& why)
    {
        std::fprintf (stderr, "%s: %s\n", kProjectBench, why.toRawUTF8());
        return 1;
    }

    /** Deletes the benchmark's folder when it goes. */
    struct ProjectBenchFolder
    {
        ProjectBenchFolder() { folder.createDirectory(); }
        ~ProjectBenchFolder() { folder.deleteRecursively(); }

        const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("console_bench_project_" + juce::Uuid().toString()) };
    };

    int runProjectOpenSave (const juce::StringArray&)
    {
        const ProjectBenchSize size { KBench::KsizeFor (100, 2), KBench::KsizeFor (100, 6) };
        const ProjectBenchFolder files;
        KUtility::KgetSystemSettings().appDataFolder = files.folder.getFullPathName();
        KObjectFactory::KregisterCoreObjects();
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
            return projectBenchFail ("a compiled-in document did not load");

        const auto first = files.folder.getChildFile ("Site.pjxml");
        const auto second = files.folder.getChildFile ("Site Again.pjxml");
        double saveTime = 0.0, openTime = 0.0, parseTime = 0.0, peak = 0.0, uncomparedTime = 0.0, uncomparedPeak = 0.0;
        int builtModules = 0;
        {
            auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectBenchProjectID, nullptr, nullptr);
            juce::String failure;
            if (project == nullptr || ! projectBenchBuild (*project, size, failure))
                return projectBenchFail ("the site could not be built: " + failure);
            builtModules = projectBenchCountModules (*project);

            bool saved = false;
            saveTime = KBench::KtimeMilliseconds ([&] { saved = project->KsaveProjectXML (first); });
            if (! saved)
                return projectBenchFail ("the project could not be saved");
        }

        // The parse alone first, so that both reads find the file in the page cache.
        parseTime = KBench::KtimeMilliseconds ([&] { (void) juce::parseXML (first); });

        {
            const bool peakOfTheOpen = projectBenchResetPeak();
            auto opened = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectBenchProjectID, nullptr, nullptr);
            juce::String message;
            bool loaded = false;
            openTime = KBench::KtimeMilliseconds ([&] { loaded = opened != nullptr && opened->KloadProjectXML (first, message); });
            peak = projectBenchPeakMegabytes();
            if (! peakOfTheOpen)
                std::fprintf (stderr, "%s: the peak covers the whole run (its mark cannot be reset)\n", kProjectBench);
            if (! loaded)
                return projectBenchFail ("the saved project could not be opened: " + message);
            if (opened->KgetNumChildren() != size.processors || projectBenchCountModules (*opened) != builtModules)
                return projectBenchFail ("the opened project lacks processors or modules");
            if (! opened->KsaveProjectXML (second))
                return projectBenchFail ("the opened project could not be saved again");
        }

        {
            const bool peakOfTheLoad = projectBenchResetPeak();
            auto loaded = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectBenchProjectID, nullptr, nullptr);
            bool read = false;
            uncomparedTime = KBench::KtimeMilliseconds ([&] { read = loaded != nullptr && projectBenchLoadWithoutComparison (*loaded, first); });
            uncomparedPeak = peakOfTheLoad ? projectBenchPeakMegabytes() : 0.0;
            if (! read)
                return projectBenchFail ("the saved project could not be loaded without the comparison");
        }

        juce::MemoryBlock firstBytes, secondBytes;
        if (! first.loadFileAsData (firstBytes) || ! second.loadFileAsData (secondBytes) || firstBytes != secondBytes)
            return projectBenchFail ("the project saved after opening differs from the file it was opened from");

        const double megabytes = (double) firstBytes.getSize() / (1024.0 * 1024.0);
        KBench::KprintFigure (kProjectBench, "processors", size.processors, "devices");
        KBench::KprintFigure (kProjectBench, "modules", builtModules, "modules");
        KBench::KprintFigure (kProjectBench, "file-size", megabytes, "MB");
        KBench::KprintFigure (kProjectBench, "save", saveTime, "ms");
        KBench::KprintFigure (kProjectBench, "open", openTime, "ms");
        KBench::KprintFigure (kProjectBench, "open-without-comparison", uncomparedTime, "ms");
        KBench::KprintFigure (kProjectBench, "comparison", openTime - uncomparedTime, "ms");
        KBench::KprintFigure (kProjectBench, "plain-parse", parseTime, "ms");
        KBench::KprintFigure (kProjectBench, "open-peak-resident", peak, "MB");
        KBench::KprintFigure (kProjectBench, "open-without-comparison-peak-resident", uncomparedPeak, "MB");
        KBench::KprintFigure (kProjectBench, "save-per-file-MB", saveTime / megabytes, "ms/MB");
        KBench::KprintFigure (kProjectBench, "open-per-file-MB", openTime / megabytes, "ms/MB");
        KBench::KprintFigure (kProjectBench, "peak-per-file-MB", peak / megabytes, "MB/MB");
        KBench::KprintRatio (kProjectBench, openTime / parseTime);
        return 0;
    }

    const KBench::KRegistration projectOpenSaveRegistration (
        kProjectBench, "a site of 100 catalogue processors with 100 linked modules each saved, opened and saved again", runProjectOpenSave);
}
