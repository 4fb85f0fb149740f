/*
 * Times how long a definition library manager takes to load, first when it is new and then over
 * repeated clear-and-load cycles. All loads share one local manager and one success flag. The flag
 * is looked at only after the last cycle, and a failure in any load ends the run with code 1 and
 * no figures printed.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"

#include <cstdio>
#include <vector>

// The definition libraries as the console's start fills them: every compiled-in document from
// the program's resource table, cleared and loaded again, on a manager of its own.
namespace
{
    int libraryLoadCycles() { return KBench::KsizeFor (20, 2); }

    int runLibraryLoad (const juce::StringArray&)
    {
        const juce::String name ("library-load");
        KDefinitionLibraryManager manager;

        bool loaded = true;
        const double first = KBench::KtimeMilliseconds ([&] { loaded = manager.KloadAllLibraries() && loaded; });

        std::vector<double> cycles;
        for (int i = 0; i < libraryLoadCycles(); ++i)
            cycles.push_back (KBench::KtimeMilliseconds ([&]
            {
                manager.KclearAllLibraries();
                // The load stands left of && so that it runs even when an earlier one failed; the
                // flag keeps the failure.
                loaded = manager.KloadAllLibraries() && loaded;
            }));

        if (! loaded)
        {
            std::fprintf (stderr, "library-load: a compiled-in document did not load\n");
            return 1;
        }

        KBench::KprintFigure (name, "first-load", first, "ms");
        KBench::KprintFigure (name, "clear-and-load-median", KBench::Kmedian (cycles), "ms");
        KBench::KprintFigure (name, "clear-and-load-p90", KBench::Kpercentile (cycles, 90), "ms");
        return 0;
    }

    const KBench::KRegistration libraryLoadRegistration (
        "library-load", "median of 20 clear-and-load cycles of every compiled-in definition document", runLibraryLoad);
}
