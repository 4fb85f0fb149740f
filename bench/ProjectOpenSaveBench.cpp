// Benchmark "project-open-save": a project of 100 DSP devices, each with one schematic of 100
// modules (2 inputs, 2 outputs, 16 current values, each module linked to the next), saved to
// a file and opened again into a fresh project; prints both times and the peak resident
// memory of the process.
//
// Where the factory has no schematic class yet, a small schematic of this file stands in, and
// the modules are a module class of this file that writes and reads what a DSP module of
// that shape writes: its points, its current values and its link.

#include "bench/KBench.h"
#include "devices/KPembraDSPDevice.h"
#include "foundation/KTextConversions.h"
#include "model/KNamedComponent.h"
#include "model/KObjectFactory.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "startup/KCoreObjectRegistration.h"

#include <array>
#include <cstdio>

namespace
{
    constexpr const char* kProjectBench = "project-open-save";
    constexpr int kProjectBenchDevices = 100;
    constexpr int kProjectBenchModules = 100;
    constexpr int kProjectBenchValues = 16;
    constexpr int kProjectBenchPoints = 2;
    constexpr int kProjectBenchProjectID = 130001;
    constexpr int kProjectBenchDeviceID = 700700;   // a Pembra DSP device
    constexpr int kProjectBenchSchematicID = 130005;
    constexpr int kProjectBenchModuleID = 1;        // a DSP module

    bool benchWrite (juce::OutputStream& stream, const juce::String& text)
    {
        return KUtility::KwriteStringToStream (stream, text);
    }

    /** A DSP module of the benchmark's shape. */
    class ProjectBenchModule : public KNamedComponent
    {
    public:
        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override
        {
            if (! (benchWrite (stream, "\n<COMPONENT") && KNamedComponent::KsaveXML (stream, a, b, c)))
                return false;

            for (int i = 0; i < kProjectBenchPoints; ++i)
                if (! benchWrite (stream, "\n<IN INDEX=\"" + juce::String (i) + "\"></IN>\n<OUT INDEX=\"" + juce::String (i) + "\"></OUT>"))
                    return false;

            for (int i = 0; i < kProjectBenchValues; ++i)
                if (! benchWrite (stream, "\n<DSP_V ID=\"" + juce::String (i) + "\" V=\"" + juce::String (values[(size_t) i]) + "\"></DSP_V>"))
                    return false;

            return (next == 0 || benchWrite (stream, "\n<LINK TO=\"" + juce::String (next) + "\" FROM_OUT=\"0\" TO_IN=\"0\"></LINK>"))
                && benchWrite (stream, "\n</COMPONENT>");
        }

        bool KloadXML (const juce::XmlElement& element) override
        {
            if (! KNamedComponent::KloadXML (element))
                return false;

            int points = 0;
            for (auto* child : element.getChildIterator())
            {
                if (child->hasTagName ("DSP_V"))
                {
                    const int id = child->getIntAttribute ("ID", -1);
                    if (id >= 0 && id < kProjectBenchValues)
                        values[(size_t) id] = child->getIntAttribute ("V");
                }
                else if (child->hasTagName ("LINK"))
                    next = child->getIntAttribute ("TO");
                else
                    ++points;
            }
            return points == 2 * kProjectBenchPoints;
        }

        std::array<int, kProjectBenchValues> values {};
        int next = 0;
    };

    /** A schematic that takes COMPONENT children, for where the factory has none. */
    class ProjectBenchSchematic : public KDocumentContainer
    {
    public:
        ProjectBenchSchematic() { KsetAcceptedChildTags ({ "COMPONENT" }); }

        bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override
        {
            return benchWrite (stream, "\n<SCHEMATIC") && KDocumentContainer::KsaveXML (stream, a, b, c)
                && benchWrite (stream, "\n</SCHEMATIC>");
        }
    };

    /** The peak resident set of the process in MB, from /proc; 0 where it cannot be read. */
    double projectBenchPeakMegabytes()
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("VmHWM:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
        return 0.0;
    }

    bool projectBenchFill (KProjectContainer& project)
    {
        for (int d = 0; d < kProjectBenchDevices; ++d)
        {
            auto device = KObjectFactory::KcreateObjectAs<KPembraDSPDevice> (kProjectBenchDeviceID, &project, nullptr);
            auto schematic = KObjectFactory::KcreateObjectAs<KBaseContainer> (kProjectBenchSchematicID, device.get(), nullptr);
            auto* schematicObject = dynamic_cast<KBaseObject*> (schematic.get());
            if (device == nullptr || schematicObject == nullptr)
                return false;

            // The schematic gives the component IDs; each module then links to the next one.
            ProjectBenchModule* previous = nullptr;
            for (int m = 0; m < kProjectBenchModules; ++m)
            {
                auto module = KObjectFactory::KcreateObjectAs<ProjectBenchModule> (kProjectBenchModuleID, schematicObject, nullptr);
                if (module == nullptr)
                    return false;

                module->KsetName ("Module " + juce::String (m + 1));
                for (int v = 0; v < kProjectBenchValues; ++v)
                    module->values[(size_t) v] = d * 1000 + m * 10 + v;

                auto* added = module.get();
                schematic->KaddChild (module.release());
                if (previous != nullptr)
                    previous->next = added->KgetComponentID();
                previous = added;
            }

            device->KsetName ("Processor " + juce::String (d + 1));
            device->KaddChild (dynamic_cast<KBaseObject*> (schematic.release()));
            project.KaddChild (device.release());
        }
        return true;
    }

    int runProjectOpenSave (const juce::StringArray&)
    {
        KObjectFactory::KregisterCoreObjects();
        KObjectFactory::KregisterConstructor ("KDSPCompilableComponent", [] (void*) { return std::make_unique<ProjectBenchModule>(); });
        if (std::unique_ptr<KBaseObject> probe (KBaseObject::KcreateObject (kProjectBenchSchematicID, nullptr, nullptr));
            dynamic_cast<KBaseContainer*> (probe.get()) == nullptr)
            KObjectFactory::KregisterConstructor ("KSchematicContainer", [] (void*) { return std::make_unique<ProjectBenchSchematic>(); });

        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("console_bench_project_" + juce::Uuid().toString());
        folder.createDirectory();
        const auto target = folder.getChildFile ("Bench.pjxml");

        bool ok = true;
        double saveTime = 0.0, openTime = 0.0;
        int openedDevices = 0;
        {
            std::unique_ptr<KProjectContainer> project (KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectBenchProjectID, nullptr, nullptr));
            ok = project != nullptr && projectBenchFill (*project);
            if (ok)
                saveTime = KBench::KtimeMilliseconds ([&] { ok = project->KsaveProjectXML (target); });
        }
        if (ok)
        {
            auto opened = KObjectFactory::KcreateObjectAs<KProjectContainer> (kProjectBenchProjectID, nullptr, nullptr);
            juce::String message;
            openTime = KBench::KtimeMilliseconds ([&] { ok = opened != nullptr && opened->KloadProjectXML (target, message); });
            openedDevices = opened != nullptr ? opened->KgetNumChildren() : 0;
        }

        const auto fileSize = target.getSize();
        folder.deleteRecursively();

        if (! ok || openedDevices != kProjectBenchDevices)
        {
            std::fprintf (stderr, "%s: the project could not be saved and opened again\n", kProjectBench);
            return 1;
        }

        KBench::KprintFigure (kProjectBench, "save", saveTime, "ms");
        KBench::KprintFigure (kProjectBench, "open", openTime, "ms");
        KBench::KprintFigure (kProjectBench, "file-size", (double) fileSize / (1024.0 * 1024.0), "MB");
        KBench::KprintFigure (kProjectBench, "peak-resident", projectBenchPeakMegabytes(), "MB");
        return 0;
    }

    const KBench::KRegistration projectOpenSaveRegistration (
        "project-open-save", "a project of 100 devices with 100 linked modules each saved and opened again", runProjectOpenSave);
}
