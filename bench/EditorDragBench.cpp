/*
 * Measures how long the editor takes to move a large selection and how long the schematic takes to
 * undo it. Each run builds a fresh schematic and editor, selects the views, and sends the moves
 * through the shared mouse-move filter, whose pending event is handed over by hand so that no
 * timer enters the figures. The first module's position before and after the undo proves that the
 * work was really done. The editor has to leave the filter before it is destroyed, and the filter
 * is deleted before the schematic world is released.
 */
#include "bench/KBench.h"
#include "bench/KBenchSchematicWorld.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "editor-drag": an editor on a schematic of 200 modules and 400 links moves the
// whole selection by 50 steps of 10 pixels, each step posted to the mouse-move filter and
// applied as the filter delivers it (the first one records the undo group); then the drag is
// undone at once. Targets: a step under 16 ms, the undo under 100 ms.
namespace
{
    constexpr const char* kDragBench = "editor-drag";
    constexpr int kDragBenchModuleID = 21;
    constexpr int kDragBenchModules = 200;
    constexpr int kDragBenchSteps = 50;
    constexpr int kDragBenchRuns = 3;

    // The ID in this text has to equal kDragBenchModuleID, under which the world is prepared and
    // released.
    const char* const dragBenchDefinition = R"XML(<DEFINITION ID="21" NAME="BNCHDRAG0" DESC="Bench" DRAG_TYPE="KelvanDSPTreeItem">
        <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/></DEFINITION>)XML";

    /** 20 columns of modules, 10 rows, with room on the right for the whole drag. */
    struct DragBenchSchematic : KBench::KBenchSchematic
    {
        // The room on the right is 50 * 10 + 100 = 600 pixels, so the full drag of 500 still
        // leaves 100.
        DragBenchSchematic() : KBench::KBenchSchematic (kDragBenchModuleID, kDragBenchModules, 20, kDragBenchSteps * 10 + 100, 100) {}
    };

    /** Hands the filter's pending move to the editor, as its timer would. */
    void dragBenchDeliver (KBaseEditor& editor)
    {
        auto* filter = KMouseMoveEventFilter::KgetInstance();
        // The event is copied before the cancel, which comes before the delivery, so the same move
        // is not left pending for a second one.
        const auto event = filter->KgetPendingEvent();
        filter->KcancelMouseMove();
        if (event.pending)
            editor.KmouseFilterEventCallback (event.kind, event.values[0], event.values[1], event.values[2], event.values[3]);
    }

    int runEditorDrag (const juce::StringArray&)
    {
        if (! KBench::KprepareSchematicWorld (kDragBench, kDragBenchModuleID, dragBenchDefinition))
            return 1;

        int result = 0;
        {
            std::vector<double> steps, undos;
            for (int run = 0; result == 0 && run < kDragBenchRuns; ++run)
            {
                DragBenchSchematic design;
                if (! design.ok)
                {
                    std::fprintf (stderr, "%s: the schematic could not be built\n", kDragBench);
                    result = 1;
                    break;
                }

                KBaseEditor editor (&design.schematic);
                editor.setSize (design.schematic.KgetContainerWidth(), design.schematic.KgetContainerHeight());
                editor.KinstantiateContainerGUIComponent();
                // Children that are not connectivity components fail the cast and stay unselected.
                for (int i = 0; i < editor.KgetNumChildren(); ++i)
                    if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor.KgetChild (i)))
                        editor.KguiComponentMultipleSelectRequestHandler (view);

                editor.KguiComponentDragStartRequestHandler();
                for (int step = 1; step <= kDragBenchSteps; ++step)
                    steps.push_back (KBench::KtimeMilliseconds ([&] {
                        // The offset counts from the start of the drag, not from the previous
                        // step: the last one is 500. Added up, the steps would come to 12750.
                        editor.KguiComponentMoveRequestHandler (10 * step, 0, 0, 0);
                        dragBenchDeliver (editor);
                    }));
                editor.KguiComponentDragEndRequestHandler();

                // Read before the undo, which puts the module back.
                const int movedTo = design.modules.front()->KgetX();
                undos.push_back (KBench::KtimeMilliseconds ([&] { design.schematic.KundoLastAction(); }));
                // The first module starts at x = 20, so it has to stand at 20 + 500 = 520 after
                // the drag and at 20 again after the undo.
                if (movedTo != 20 + 10 * kDragBenchSteps || design.modules.front()->KgetX() != 20)
                {
                    std::fprintf (stderr, "%s: the drag or its undo did not move the modules (%d)\n", kDragBench, movedTo);
                    result = 1;
                }
                // The editor dies at the end of this pass, so it must not stay registered. The
                // lookup does not create a filter just to leave it.
                if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
                    filter->KremoveListener (&editor);
            }

            if (result == 0)
            {
                KBench::KprintFigure (kDragBench, "modules", kDragBenchModules, "modules");
                KBench::KprintFigure (kDragBench, "links", kDragBenchModules * 2, "links");
                KBench::KprintFigure (kDragBench, "step-median", KBench::Kmedian (steps), "ms");
                KBench::KprintFigure (kDragBench, "step-p90", KBench::Kpercentile (steps, 90), "ms");
                KBench::KprintFigure (kDragBench, "undo-median", KBench::Kmedian (undos), "ms");
            }
        }

        KMouseMoveEventFilter::KdeleteInstance();
        KBench::KreleaseSchematicWorld (kDragBenchModuleID);
        return result;
    }

    const KBench::KRegistration editorDragRegistration (kDragBench, "move 200 selected modules with 400 links by 50 filtered steps and undo the drag",
                                                        runEditorDrag);
}
