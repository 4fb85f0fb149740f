#include "bench/KBench.h"
#include "bench/KBenchSchematicWorld.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/editors/KBaseEditor.h"

#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "schematic-open": a schematic of 500 modules (two inputs, two outputs each) and
// 1,000 links on a 25 by 20 grid is bound to an editor's display, which makes every view
// (modules, points, links) and paints once; then one 40 ms step of the mouse-move filter moves
// a selection of 100 module views by 10 pixels and brings their links' ends along. Each is
// timed over several runs (median); targets: opening under 1 s, a move step under 16 ms.
namespace
{
    constexpr const char* kOpenBench = "schematic-open";
    constexpr int kKDSPCompilableComponentID = 21;
    constexpr int kKDSPCompilableComponents = 500;
    constexpr int kOpenBenchMoved = 100;
    constexpr int kOpenBenchRuns = 5;
    constexpr int kOpenBenchMoveSteps = 20;

    const char* const openBenchDefinition = R"XML(<DEFINITION ID="21" NAME="BNCHGAIN0" DESC="Bench" DRAG_TYPE="KelvanDSPTreeItem">
        <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/></DEFINITION>)XML";


    /** The schematic: 25 columns of modules, 20 rows, with 40 pixels of margin. */
    struct OpenBenchSchematic : KBench::KBenchSchematic
    {
        OpenBenchSchematic() : KBench::KBenchSchematic (kKDSPCompilableComponentID, kKDSPCompilableComponents, 25, 40, 40) {}
    };

    int runSchematicOpen (const juce::StringArray&)
    {
        if (! KBench::KprepareSchematicWorld (kOpenBench, kKDSPCompilableComponentID, openBenchDefinition))
            return 1;

        int result = 0;
        {
            OpenBenchSchematic design;
            if (! design.ok)
            {
                std::fprintf (stderr, "%s: the schematic could not be built\n", kOpenBench);
                result = 1;
            }

            std::vector<double> openRuns, moveRuns;
            for (int run = 0; result == 0 && run < kOpenBenchRuns; ++run)
            {
                std::unique_ptr<KBaseEditor> editor;
                juce::Image image (juce::Image::ARGB, design.schematic.KgetContainerWidth(), design.schematic.KgetContainerHeight(), true,
                                   juce::SoftwareImageType());
                openRuns.push_back (KBench::KtimeMilliseconds ([&] {
                    editor = std::make_unique<KBaseEditor> (&design.schematic);
                    editor->setSize (image.getWidth(), image.getHeight());
                    editor->KinstantiateContainerGUIComponent();
                    juce::Graphics g (image);
                    editor->paintEntireComponent (g, true);
                }));

                std::vector<KGUIConnectivityComponent*> moved;
                for (int i = 0; i < kOpenBenchMoved; ++i)
                    if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor->KgetChild (i * 5)))
                    {
                        editor->KguiComponentMultipleSelectRequestHandler (view);
                        view->KstartDrag();
                        moved.push_back (view);
                    }
                for (int step = 1; step <= kOpenBenchMoveSteps; ++step)
                    moveRuns.push_back (KBench::KtimeMilliseconds ([&] {
                        for (auto* view : moved)
                        {
                            view->KsetComponentSizeAndPosition (10 * step, 0, 0, 0, true);
                            for (int p = 0; p < view->KgetNumInputPointViews(); ++p)
                                view->KgetInputPointView (p)->KupdateLinkEnds();
                            for (int p = 0; p < view->KgetNumOutputPointViews(); ++p)
                                view->KgetOutputPointView (p)->KupdateLinkEnds();
                        }
                    }));
                for (auto* view : moved)
                    view->KendDrag();
            }

            if (result == 0)
            {
                KBench::KprintFigure (kOpenBench, "modules", kKDSPCompilableComponents, "modules");
                KBench::KprintFigure (kOpenBench, "open-and-paint-median", KBench::Kmedian (openRuns), "ms");
                KBench::KprintFigure (kOpenBench, "move-step-100-median", KBench::Kmedian (moveRuns), "ms");
                KBench::KprintFigure (kOpenBench, "move-step-100-p90", KBench::Kpercentile (moveRuns, 90), "ms");
            }
        }

        KBench::KreleaseSchematicWorld (kKDSPCompilableComponentID);
        return result;
    }

    const KBench::KRegistration schematicOpenRegistration (kOpenBench, "open a 500-module, 1,000-link schematic in a display and move 100 modules",
                                                           runSchematicOpen);
}
