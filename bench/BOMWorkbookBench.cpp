/*
 * Times KMSExcelBOMDocWriter producing one workbook, as a benchmark registered by a
 * namespace-scope object. The application data folder is pointed at a new temporary directory,
 * then the writer's static steps run in their required order under a single timer. Time and file
 * size are printed only if each step that reports a result succeeded; otherwise the run returns 1.
 */
#include "bench/KBench.h"
#include "export/KMSExcelBOMDocWriter.h"
#include "foundation/KSystemSettings.h"

#include <cstdio>

// A large bill of material exported whole: prepare, 5,000 equipment and 5,000 cable rows,
// then the workbook generated (parts written and the folder packed at level 9).
namespace
{
    constexpr int kBOMBenchRows = 5000;

    int runBOMWorkbook (const juce::StringArray&)
    {
        const juce::String name ("bom-workbook");
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bom-workbook-bench", {});
        if (! home.createDirectory())
            return 1;
        KUtility::KgetSystemSettings().appDataFolder = home.getFullPathName();
        const auto target = home.getChildFile ("bom.xlsx");

        bool ok = true;
        const double total = KBench::KtimeMilliseconds ([&]
        {
            ok = KMSExcelBOMDocWriter::KprepareBOMTempDocument ("Benchmark project", "Benchmark company", "Benchmark author");
            for (int i = 1; ok && i <= kBOMBenchRows; ++i)
            {
                // Integer division groups the rows: 1 and 2 get item 1, rows 3 to 5 get item 2,
                // and row 5000 gets item 1667.
                const juce::String item (i / 3 + 1);
                KMSExcelBOMDocWriter::KwriteEquipmentRow (item, "Device " + item, "Maker", "Model " + juce::String (i % 40),
                                                          " ", "Input " + juce::String (i), "Cable " + juce::String (i));
                KMSExcelBOMDocWriter::KwriteCableRow (i, "XLR", "C-" + juce::String (i), juce::String (i % 30) + " m",
                                                      "Run " + juce::String (i));
            }
            // A failed prepare skips both the rows and this step, and ok stays false.
            ok = ok && KMSExcelBOMDocWriter::KgenerateBOMExcelFile (target.getFullPathName());
        });

        // The size is read first because the workbook lies in the folder deleted next.
        const auto size = target.getSize();
        home.deleteRecursively();
        if (! ok)
        {
            std::fprintf (stderr, "bom-workbook: the workbook was not written\n");
            return 1;
        }

        KBench::KprintFigure (name, "prepare-rows-generate", total, "ms");
        KBench::KprintFigure (name, "file-size", (double) size / 1024.0, "KiB");
        return 0;
    }

    const KBench::KRegistration bomWorkbookRegistration (
        "bom-workbook", "prepare, 5,000 equipment and 5,000 cable rows and generate the bill-of-material workbook (target < 2 s)",
        runBOMWorkbook);
}
