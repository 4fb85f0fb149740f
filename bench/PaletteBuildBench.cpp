/*
 * Loads every compiled-in library into the shared manager, then times one palette in three stages:
 * its construction, the rebuild of its project trees, and a switch and search in each mode. The
 * palette left by the last construction serves the two later stages, so the order of the stages
 * matters. The run function returns 1 if loading fails and 0 otherwise, and a registration object
 * at namespace scope makes it known to the harness.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "ui/editors/KComponentSelectionDisplay.h"

#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "palette-build": the component palette built from every compiled-in definition
// library (all entry sets), the project trees rebuilt, and for each palette mode a switch to
// it followed by one search of its entries (medians of 10; the target is under 200 ms each).
namespace
{
    constexpr int kPaletteBuildRuns = 10;

    int runPaletteBuild (const juce::StringArray&)
    {
        const juce::String name ("palette-build");
        auto& manager = KDefinitionLibraryManager::KgetInstance();
        manager.KclearAllLibraries();
        if (! manager.KloadAllLibraries())
        {
            std::fprintf (stderr, "palette-build: a compiled-in document did not load\n");
            return 1;
        }

        std::vector<double> builds;
        std::unique_ptr<KComponentSelectionDisplay> palette;
        // The new palette is complete before the old one is deleted, so from the second run on a
        // sample also holds the destruction of the previous palette.
        for (int i = 0; i < kPaletteBuildRuns; ++i)
            builds.push_back (KBench::KtimeMilliseconds ([&] { palette = std::make_unique<KComponentSelectionDisplay>(); }));
        KBench::KprintFigure (name, "construct-all-sets-median", KBench::Kmedian (builds), "ms");

        std::vector<double> rebuilds;
        for (int i = 0; i < kPaletteBuildRuns; ++i)
            rebuilds.push_back (KBench::KtimeMilliseconds ([&] { palette->KbuildProjectTrees(); }));
        KBench::KprintFigure (name, "project-rebuild-median", KBench::Kmedian (rebuilds), "ms");

        palette->setSize (240, 800);
        for (int mode = KComponentSelectionDisplay::kModeProject; mode < KComponentSelectionDisplay::kNumModes; ++mode)
        {
            std::vector<double> samples;
            for (int i = 0; i < kPaletteBuildRuns; ++i)
                samples.push_back (KBench::KtimeMilliseconds ([&]
                {
                    // Passing through kModeNone makes each sample a real change of mode; without
                    // it, runs 2 to 10 would set the mode already shown.
                    palette->KsetPaletteMode (KComponentSelectionDisplay::kModeNone);
                    palette->KsetPaletteMode (mode);
                    palette->KsearchComponents ("a");
                }));
            KBench::KprintFigure (name, "mode-" + juce::String (mode) + "-switch-and-search-median", KBench::Kmedian (samples), "ms");
        }

        palette.reset();
        manager.KclearAllLibraries();
        return 0;
    }

    const KBench::KRegistration paletteBuildRegistration (
        "palette-build", "the palette built from all libraries, the project rebuild and each mode's switch and search", runPaletteBuild);
}
