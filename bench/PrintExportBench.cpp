/*
 * Writes two drawings and a workbook into a temporary folder, times each, and prints the figures
 * only if the output was written. The module definition is set up before the schematic is built
 * and released after it is gone, with the project and dialog screen living in the same inner
 * scope. The export's file chooser is answered by a handler installed for that step, so nobody has
 * to be at the screen.
 */
#include "bench/KBench.h"
#include "bench/KBenchSchematicWorld.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectContainer.h"
#include "ui/dialogs/KConsoleBOMDialog.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"

#include <cstdio>
#include <memory>

// Benchmark "print-export": the JPEG export of a schematic of 1,000 modules and of a project
// overview (each rendered by a fresh off-screen editor at its full size), and the bill of
// material of a project with 500 devices exported through its dialog's screen into the
// workbook. Targets: under 3 s per drawing, under 2 s for the workbook.
namespace
{
    constexpr const char* kPrintBench = "print-export";
    constexpr int kPrintBenchModuleID = 23;
    constexpr int kPrintBenchModules = 1000;
    constexpr int kPrintBenchDevices = 500;

    // The ID in this text has to equal kPrintBenchModuleID, as the two are handed over together;
    // changing the constant does not change the literal.
    const char* const printBenchDefinition = R"XML(<DEFINITION ID="23" NAME="BNCHPRNT0" DESC="Bench" DRAG_TYPE="KelvanDSPTreeItem">
        <IO G_1_T_0_IN="2" G_1_T_0_IN_0="In 1" G_1_T_0_IN_1="In 2" G_2_T_0_OUT="2" G_2_T_0_OUT_0="Out 1" G_2_T_0_OUT_1="Out 2"/></DEFINITION>)XML";

    /** Answers every file chooser with one path. */
    class PrintBenchChooser : public KDialogHandler
    {
    public:
        explicit PrintBenchChooser (juce::String pathToAnswer) : path (std::move (pathToAnswer)) {}
        // The request is not looked at: each dialog raised while this handler is installed gets
        // the same answer.
        KDialogAnswer KshowDialog (const KDialogRequest&) override { return { 0, path }; }

    private:
        juce::String path;
    };

    int runPrintExport (const juce::StringArray&)
    {
        // A name not yet taken is chosen, so the recursive delete at the end removes only this
        // run's folder.
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("print-export-bench", {});
        if (! home.createDirectory() || ! KBench::KprepareSchematicWorld (kPrintBench, kPrintBenchModuleID, printBenchDefinition))
            return 1;
        KUtility::KgetSystemSettings().appDataFolder = home.getFullPathName();

        // Failures inside the scope are carried in result and not returned at once, so the release
        // and the folder's deletion below still take place.
        int result = 0;
        {
            KBench::KBenchSchematic design (kPrintBenchModuleID, kPrintBenchModules, 40, 100, 100);
            bool written = design.ok;
            const double schematic = KBench::KtimeMilliseconds ([&]
            {
                // Once written is false the && skips further drawings, so one failure is enough to
                // withhold all figures.
                written = written && KConsoleProjectPrintScreen::KwriteDrawingJPEG (design.schematic, home.getChildFile ("schematic.jpg"));
            });

            KProjectContainer project;
            project.KsetName ("Benchmark project");
            const double overview = KBench::KtimeMilliseconds ([&]
            {
                written = written && KConsoleProjectPrintScreen::KwriteDrawingJPEG (project, home.getChildFile ("overview.jpg"));
            });

            // The devices are added after the overview was timed, so they count for the bill of
            // material only.
            for (int i = 0; i < kPrintBenchDevices; ++i)
            {
                auto device = std::make_unique<KSystemComponent>();
                device->KsetName ("Device " + juce::String (i));
                project.KaddChild (device.release()); // the project owns it from here
            }
            const auto workbook = home.getChildFile ("bom.xlsx");
            PrintBenchChooser chooser (workbook.getFullPathName());
            // The handler is a local object, so the pointer must be reset to null before this
            // scope ends.
            KUtility::KsetDialogHandler (&chooser);
            KConsoleBOMScreen screen;
            const double bom = KBench::KtimeMilliseconds ([&]
            {
                screen.KactivateScreen (&project);
                screen.KexportToWorkbook();
            });
            // Taken before KclearScreen(), while the screen still holds the project's rows.
            const int rows = screen.getNumRows();
            screen.KclearScreen();
            KUtility::KsetDialogHandler (nullptr);

            // The export's success is judged by the file on disk.
            if (! written || ! workbook.existsAsFile())
            {
                std::fprintf (stderr, "%s: a drawing or the workbook was not written\n", kPrintBench);
                result = 1;
            }
            else
            {
                KBench::KprintFigure (kPrintBench, "schematic-1000-modules-jpeg", schematic, "ms");
                KBench::KprintFigure (kPrintBench, "project-overview-jpeg", overview, "ms");
                KBench::KprintFigure (kPrintBench, "bom-500-devices-workbook", bom, "ms");
                KBench::KprintFigure (kPrintBench, "bom-rows", rows, "rows");
            }
        }

        KBench::KreleaseSchematicWorld (kPrintBenchModuleID);
        home.deleteRecursively();
        return result;
    }

    const KBench::KRegistration printExportRegistration (
        kPrintBench, "JPEG export of a 1,000-module schematic and a project overview, and the workbook of 500 devices (targets < 3 s per drawing, < 2 s workbook)",
        runPrintExport);
}
