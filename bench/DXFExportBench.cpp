#include "bench/KBench.h"
#include "bench/KBenchSchematicWorld.h"
#include "foundation/KSystemSettings.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "project/KUndoableContainer.h"

#include <cstdio>
#include <string>
#include <vector>

// Benchmark "dxf-export": one page of 2,000 modules (two inputs, two outputs each, with their
// names and point labels) and 4,000 links on a 50 by 40 grid, about 28,000 entities, is written as a DXF drawing
// through the project's drawing writer, into a temporary folder (median of 5 runs); target:
// under 1.5 s in Release. Also prints the number of entities and the file's size.
namespace
{
    constexpr const char* kDXFBench = "dxf-export";
    constexpr int kDXFBenchDefinitionID = 21;
    constexpr int kDXFBenchModules = 2000;
    constexpr int kDXFBenchRuns = 5;

    const char* const dxfBenchDefinition = R"XML(<DEFINITION ID="21" NAME="BNCHDXF0" DESC="Bench" DRAG_TYPE="KelvanDSPTreeItem">
        <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/></DEFINITION>)XML";

    /** The page the drawing writer draws: a document of the schematic's size that draws the
        schematic's modules and links at the page origin. */
    struct DXFBenchPage : KDocumentContainer
    {
        explicit DXFBenchPage (KUndoableContainer& content) : schematic (content)
        {
            KsetContainerSize (content.KgetContainerWidth(), content.KgetContainerHeight());
        }

        bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                         int& handleCounter) override
        {
            return schematic.KexportChildrenDXF (stream, origin, size, handleCounter);
        }

        KUndoableContainer& schematic;
    };

    int runDXFExport (const juce::StringArray&)
    {
        if (! KBench::KprepareSchematicWorld (kDXFBench, kDXFBenchDefinitionID, dxfBenchDefinition))
            return 1;

        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dxf-export", "", false);
        folder.createDirectory();
        auto& settings = KUtility::KgetSystemSettings();
        const auto previousAppData = settings.appDataFolder;
        settings.appDataFolder = folder.getFullPathName();

        int result = 0;
        {
            KBench::KBenchSchematic design (kDXFBenchDefinitionID, kDXFBenchModules, 50, 300, 200);
            DXFBenchPage page (design.schematic);
            const auto drawing = folder.getChildFile ("page.dxf");

            std::vector<double> runs;
            for (int run = 0; design.ok && result == 0 && run < kDXFBenchRuns; ++run)
            {
                bool saved = false;
                runs.push_back (KBench::KtimeMilliseconds ([&] { saved = KProjectContainer::KsaveDXF ({ &page }, drawing.getFullPathName()); }));
                if (! saved)
                    result = 1;
            }

            if (! design.ok || result != 0)
            {
                std::fprintf (stderr, "%s: the drawing could not be %s\n", kDXFBench, design.ok ? "written" : "built");
                result = 1;
            }
            else
            {
                juce::MemoryBlock bytes;
                drawing.loadFileAsData (bytes);
                const std::string text ((const char*) bytes.getData(), bytes.getSize());
                int entities = 0;
                for (auto at = text.find ("\nAcDbEntity"); at != std::string::npos; at = text.find ("\nAcDbEntity", at + 1))
                    ++entities;
                KBench::KprintFigure (kDXFBench, "write-p50", KBench::Kmedian (runs), "ms");
                KBench::KprintFigure (kDXFBench, "entities", entities, "");
                KBench::KprintFigure (kDXFBench, "file-size", (double) drawing.getSize() / 1024.0, "KiB");
            }
        }

        settings.appDataFolder = previousAppData;
        folder.deleteRecursively();
        KBench::KreleaseSchematicWorld (kDXFBenchDefinitionID);
        return result;
    }

    const KBench::KRegistration registration (kDXFBench, "one page of 2,000 modules and 4,000 links written as a DXF drawing",
                                              runDXFExport);
}
