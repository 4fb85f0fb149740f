/*
 * Puts a module definition into the shared library, builds a schematic from it, then opens that
 * schematic in a fresh editor for each run and drags part of it. Registrations, canvas resources
 * and the definition have to be in place before the schematic is made, because each module
 * rebuilds its IO points from the definition. One schematic serves all the runs, while editor and
 * image are made anew each time. Teardown goes the other way: the editor ends with its run, the
 * schematic with its scope, and the definition and canvas resources go last.
 */
#include "bench/KBench.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "project/KUndoableContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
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
    // Must equal the ID attribute in openBenchDefinition: the factory, the library's replace call
    // and the final removal all go by this number.
    constexpr int kKDSPCompilableComponentID = 21;
    constexpr int kKDSPCompilableComponents = 500;
    // Every fifth child is picked, so 100 views reach index 495; a larger count or stride would
    // run past the 500 modules.
    constexpr int kOpenBenchMoved = 100;
    constexpr int kOpenBenchRuns = 5;
    // With five runs this gives 100 move samples, against five samples for opening.
    constexpr int kOpenBenchMoveSteps = 20;

    const char* const openBenchDefinition = R"XML(<DEFINITION ID="21" NAME="BNCHGAIN0" DESC="Bench" DRAG_TYPE="KelvanDSPTreeItem">
        <IO G_1_T_0_IN="1" G_1_T_0_IN_0="In" G_2_T_0_OUT="1" G_2_T_0_OUT_0="Out"/></DEFINITION>)XML";


    /** The schematic: modules on a grid, module i feeding i + 1 and i + 2 (around the end). */
    struct OpenBenchSchematic
    {
        OpenBenchSchematic()
        {
            schematic.KobjectInitialize();
            // Leaves a 20-pixel margin at the left and top: the container is 3040 by 1640, and the
            // last module (i = 499, column 24, row 19) sits at 2900, 1540 and ends at 2990, 1600.
            schematic.KsetContainerSize (25 * 120 + 40, 20 * 80 + 40);
            for (int i = 0; i < kKDSPCompilableComponents; ++i)
            {
                // The unique_ptr holds the object until the cast has succeeded, so an object of
                // another type is deleted here.
                std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kKDSPCompilableComponentID, &schematic, nullptr));
                auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
                if (module == nullptr)
                    return;
                made.release();
                // The input and output counts are set before the points are rebuilt from the
                // definition; the linking loop below relies on two outputs per module.
                module->KsetNumInputs (2);
                module->KsetNumOutputs (2);
                // The call stands before ok, so it runs for each module even after an earlier one
                // failed, and that failure is still kept.
                ok = module->KreConstructIOPointsFromDefinition() && ok;
                // Column is i % 25 and row is i / 25: module 26 lands in column 1, row 1, at 140,
                // 100.
                module->KsetComponentSizeAndPosition (20 + 120 * (i % 25), 20 + 80 * (i / 25), 90, 60);
                schematic.KaddChild (module);
                module->KsetOwnerComponent (&schematic);
                modules.push_back (module);
            }
            // Linking needs a second pass, since a module feeds ones that come later in the list
            // and they must exist first. Both ends use the same index, so input 0 of a module
            // comes from the one before it and input 1 from the one two before.
            for (int i = 0; i < kKDSPCompilableComponents; ++i)
                for (int output = 0; output < 2; ++output)
                {
                    auto* from = modules[(size_t) i];
                    // The remainder wraps the end of the list: module 499 feeds module 0 from
                    // output 0 and module 1 from output 1.
                    auto* to = modules[(size_t) ((i + 1 + output) % kKDSPCompilableComponents)];
                    auto* point = from->KgetOutputPoint (output);
                    ok = point != nullptr && point->KcreateNewOutputLink (from->KgetComponentID(), output, to->KgetComponentID(), output) != nullptr && ok;
                }
            ok = ok && (int) modules.size() == kKDSPCompilableComponents;
        }

        ~OpenBenchSchematic()
        {
            // The children go before the undo buffer is cleared, and both happen while the
            // container is still whole, as members are destroyed after this body. The pointers in
            // modules are plain references and delete nothing.
            schematic.KremoveAllChildren();
            schematic.KclearUndoBuffer();
        }

        KUndoableContainer schematic;
        std::vector<KDSPCompilableComponent*> modules;
        bool ok = true;
    };

    int runSchematicOpen (const juce::StringArray&)
    {
        KObjectFactory::KresetRegistrations();
        KObjectFactory::KregisterCoreObjects();
        KCanvasViews::KregisterConstructors();
        KcreateCanvasResources();

        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP);
        auto element = juce::parseXML (openBenchDefinition);
        auto definition = std::make_unique<KDSPModuleDefinition>();
        // The order of the tests matters: a failed parse stops before KloadXML gets a null
        // element, and a definition that did not load is never offered to the library. Until the
        // replace succeeds, the unique_ptr still owns it.
        if (element == nullptr || definition->KloadXML (element.get()) == 0 || ! library.KreplaceDefinition (kKDSPCompilableComponentID, definition.get()))
        {
            std::fprintf (stderr, "%s: the benchmark's definition was refused\n", kOpenBench);
            return 1;
        }
        definition.release(); // the library owns it now

        int result = 0;
        {
            OpenBenchSchematic design;
            if (! design.ok)
            {
                std::fprintf (stderr, "%s: the schematic could not be built\n", kOpenBench);
                result = 1;
            }

            std::vector<double> openRuns, moveRuns;
            // A failed build leaves result at 1, which skips every run as well as the figures.
            for (int run = 0; result == 0 && run < kOpenBenchRuns; ++run)
            {
                std::unique_ptr<KBaseEditor> editor;
                // Allocated outside the timed part, so its cost does not count as opening. A
                // software image lets the paint run without a window.
                juce::Image image (juce::Image::ARGB, design.schematic.KgetContainerWidth(), design.schematic.KgetContainerHeight(), true,
                                   juce::SoftwareImageType());
                // The editor variable lives outside the lambda, so the views survive for the move
                // steps and their destruction is not timed.
                openRuns.push_back (KBench::KtimeMilliseconds ([&] {
                    editor = std::make_unique<KBaseEditor> (&design.schematic);
                    editor->setSize (image.getWidth(), image.getHeight());
                    editor->KinstantiateContainerGUIComponent();
                    juce::Graphics g (image);
                    editor->paintEntireComponent (g, true);
                }));

                std::vector<KGUIConnectivityComponent*> moved;
                // Takes children 0, 5, 10 up to 495; a child that is no KGUIConnectivityComponent
                // is skipped, which makes the moved set smaller.
                for (int i = 0; i < kOpenBenchMoved; ++i)
                    if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (editor->KgetChild (i * 5)))
                    {
                        // Selecting and starting the drag happen once per view, before the steps
                        // and outside the timing.
                        editor->KguiComponentMultipleSelectRequestHandler (view);
                        view->KstartDrag();
                        moved.push_back (view);
                    }
                for (int step = 1; step <= kOpenBenchMoveSteps; ++step)
                    moveRuns.push_back (KBench::KtimeMilliseconds ([&] {
                        for (auto* view : moved)
                        {
                            // The x value is cumulative, 10 at step 1 and 200 at step 20, with y,
                            // width and height passed as zero.
                            view->KsetComponentSizeAndPosition (10 * step, 0, 0, 0, true);
                            // The link ends follow after the view has its new position, and inside
                            // the timed step, so a step's figure covers views and links together.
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

        // Runs after the scope above has closed, so no module of the schematic is left when its
        // definition goes.
        library.KremoveDefinitionByID (kKDSPCompilableComponentID);
        KreleaseCanvasResources();
        return result;
    }

    const KBench::KRegistration schematicOpenRegistration (kOpenBench, "open a 500-module, 1,000-link schematic in a display and move 100 modules",
                                                           runSchematicOpen);
}
