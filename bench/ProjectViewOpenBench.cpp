/*
 * Times how long a prepared system view takes to appear, with building the project kept out of the
 * measurement. The run function sets up the factory, canvas resources and box definition, then a
 * design object fills a project with boxes and cables from that definition. Each timed run binds a
 * new editor to that same project and paints it into an image. The design must be gone before the
 * definition and canvas resources are withdrawn, and an inner scope sees to that.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KSmallDefinitions.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "model/system/KSystemComponent.h"
#include "project/KUndoableContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/editors/KBaseEditor.h"

#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "project-view-open": a system view of 100 devices (three network audio ports in and
// out each) and 300 cables between them, on a 10 by 10 grid, is bound to an editor's display,
// which makes every box, port, cable and cable label and paints once (median of 5); target
// under 500 ms to the first paint.
namespace
{
    constexpr const char* kProjectViewBench = "project-view-open";
    constexpr int kProjectViewBoxID = 70000;
    constexpr int kProjectViewDevices = 100;
    constexpr int kProjectViewPorts = 3;
    constexpr int kProjectViewRuns = 5;

    // The ID 70000 and the port count 3 repeat kProjectViewBoxID and kProjectViewPorts as text, so
    // change them together.
    const char* const projectViewDefinition = R"XML(<DEFINITION ID="70000" NAME="BENCH_BOX" DESC="Bench box" DRAG_TYPE="KSystemTreeItem">
        <IO G_0_T_2_IN="3" G_0_T_2_OUT="3"/></DEFINITION>)XML";

    struct ProjectViewDesign
    {
        ProjectViewDesign()
        {
            project.KobjectInitialize();
            // The last box, i = 99, starts at (1820, 1640) and ends at (1940, 1740), inside the
            // 2040 by 1840 container.
            project.KsetContainerSize (10 * 200 + 40, 10 * 180 + 40);
            for (int i = 0; i < kProjectViewDevices; ++i)
            {
                std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kProjectViewBoxID, &project, nullptr));
                auto* box = dynamic_cast<KSystemComponent*> (made.get());
                if (box == nullptr)
                {
                    ok = false;
                    return;
                }
                // The project takes the box over below; `boxes` keeps plain pointers for the
                // cabling loop.
                made.release();
                box->KsetName ("Device " + juce::String (i + 1));
                // The call stands before `&& ok` so that it still runs after an earlier failure,
                // while `ok` stays false once it has been cleared.
                ok = box->KreConstructIOPointsFromDefinition() && ok;
                box->KsetComponentSizeAndPosition (20 + 200 * (i % 10), 20 + 180 * (i / 10), 120, 100);
                project.KaddChild (box);
                box->KsetOwnerComponent (&project);
                boxes.push_back (box);
            }
            for (int i = 0; i < kProjectViewDevices; ++i)
                for (int port = 0; port < kProjectViewPorts; ++port)
                {
                    auto* from = boxes[(size_t) i];
                    // Port p goes to the device p + 1 places further on, wrapping at the end:
                    // device 99, port 2 reaches (99 + 1 + 2) % 100 = 2. No device is cabled to
                    // itself, and each input port gets exactly one cable.
                    auto* to = boxes[(size_t) ((i + 1 + port) % kProjectViewDevices)];
                    auto* point = from->KgetOutputPoint (port);
                    auto* cable = point != nullptr ? point->KcreateNewOutputLink (from->KgetComponentID(), port, to->KgetComponentID(), port)
                                                   : nullptr;
                    ok = cable != nullptr && ok;
                    if (cable != nullptr)
                    {
                        cable->KsetPropertyData (38, juce::var ("Cat6"));
                        // Numbers the cables from 1 without repeats; the last is 99 * 3 + 2 + 1 =
                        // 300.
                        cable->KsetPropertyData (34, juce::var (juce::String (i * kProjectViewPorts + port + 1)));
                    }
                }
        }

        ~ProjectViewDesign()
        {
            // Empties the project while its members are still alive, then clears the undo buffer,
            // so anything the removal may have recorded there goes too.
            project.KremoveAllChildren();
            project.KclearUndoBuffer();
        }

        KUndoableContainer project;
        std::vector<KSystemComponent*> boxes;
        bool ok = true;
    };

    int runProjectViewOpen (const juce::StringArray&)
    {
        KObjectFactory::KresetRegistrations();
        KObjectFactory::KregisterCoreObjects();
        KCanvasViews::KregisterConstructors();
        KcreateCanvasResources();

        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_SYSTEM_COMPONENT);
        auto element = juce::parseXML (projectViewDefinition);
        auto definition = std::make_unique<KSystemComponentDefinition>();
        // The library is only lent the pointer here. If any step fails, the unique_ptr still owns
        // the definition and frees it on return.
        if (element == nullptr || definition->KloadXML (element.get()) == 0 || ! library.KreplaceDefinition (kProjectViewBoxID, definition.get()))
        {
            std::fprintf (stderr, "%s: the benchmark's definition was refused\n", kProjectViewBench);
            return 1;
        }
        definition.release(); // the library owns it now

        int result = 0;
        {
            ProjectViewDesign design;
            if (! design.ok)
            {
                std::fprintf (stderr, "%s: the project could not be built\n", kProjectViewBench);
                result = 1;
            }

            std::vector<double> openRuns;
            for (int run = 0; result == 0 && run < kProjectViewRuns; ++run)
            {
                // Declared outside the timed lambda, so neither allocating the image nor
                // destroying the editor counts towards the figure.
                std::unique_ptr<KBaseEditor> editor;
                juce::Image image (juce::Image::ARGB, design.project.KgetContainerWidth(), design.project.KgetContainerHeight(), true,
                                   juce::SoftwareImageType());
                openRuns.push_back (KBench::KtimeMilliseconds ([&] {
                    editor = std::make_unique<KBaseEditor> (&design.project);
                    editor->setSize (image.getWidth(), image.getHeight());
                    editor->KinstantiateContainerGUIComponent();
                    juce::Graphics g (image);
                    // Paints the editor with its child components straight into the software
                    // image, so no window is needed.
                    editor->paintEntireComponent (g, true);
                }));
                editor.reset();
            }

            if (result == 0)
            {
                KBench::KprintFigure (kProjectViewBench, "devices", kProjectViewDevices, "devices");
                KBench::KprintFigure (kProjectViewBench, "cables", kProjectViewDevices * kProjectViewPorts, "cables");
                KBench::KprintFigure (kProjectViewBench, "open-and-paint-median", KBench::Kmedian (openRuns), "ms");
            }
        }

        library.KremoveDefinitionByID (kProjectViewBoxID);
        KreleaseCanvasResources();
        return result;
    }

    // Constructed during static initialisation, which hands the name, description and function to
    // the bench registry without a call from elsewhere.
    const KBench::KRegistration projectViewOpenRegistration (kProjectViewBench,
                                                             "open a 100-device, 300-cable system view in a display and paint it",
                                                             runProjectViewOpen);
}
