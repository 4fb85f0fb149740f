/*
 * Measures two costs of a processor control panel: constructing and sizing it, and changing its
 * page. The panel is built several times, and the last one built stays alive for the page
 * switches. The definition libraries must load before the first panel is made, and the shared
 * managers are torn down only after the last panel is gone. The exit code also reports whether the
 * page check held.
 */
#include "bench/KBench.h"
#include "bench/KBenchPanelWorld.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "dsp/KControlDSPData.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/processorpanel/KProcessorControlPanel.h"

#include <memory>
#include <vector>

// Benchmark "control-panel-open": a processor's control panel made with its 43 compiled-in
// pages and page 0 shown (median of 5 opens, target under 1 s), then page switches by name
// through every page (median and p99, target under 50 ms each).
namespace
{
    constexpr int kControlPanelOpens = 5;

    int runControlPanelOpen (const juce::StringArray&)
    {
        const juce::String name ("control-panel-open");
        KBench::KpreparePanelWorld();
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
        {
            KBench::KprintFigure (name, "libraries-loaded", 0, "flag");
            return 1;
        }

        std::vector<double> opens;
        std::unique_ptr<KProcessorControlPanel> panel;
        for (int run = 0; run < kControlPanelOpens; ++run)
        {
            // Destroys the previous panel before the clock starts, so a sample holds construction
            // and sizing only.
            panel.reset();
            opens.push_back (KBench::KtimeMilliseconds ([&panel] {
                panel = std::make_unique<KProcessorControlPanel> (nullptr, 0x0A0B0C0Du, 0);
                panel->setSize (700, 500);
            }));
        }

        std::vector<double> switches;
        const int pages = panel->KgetNumPages();
        // Three rounds over 43 pages give 129 samples. Rounds two and three begin with a jump from
        // the last page back to page 0.
        for (int round = 0; round < 3; ++round)
            for (int page = 0; page < pages; ++page)
                switches.push_back (KBench::KtimeMilliseconds ([&panel, page] { panel->kchangePage (page); }));

        // Checks the page count and the page current after the final switch; the pages in between
        // are not checked one by one. The figures are printed even when this fails.
        const bool allShown = pages == 43 && panel->KgetCurrentPage() == pages - 1;
        panel.reset();
        // The pages' controls took proxies of the processor's parameters from the manager.
        KDSPProxyManager::KdeleteInstance();
        KDSPProxy::KclearReleasePending();
        KControlDSPData::KdeleteInstance();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
        KreleaseCanvasResources();

        KBench::KprintFigure (name, "pages", pages, "pages");
        KBench::KprintFigure (name, "open-median", KBench::Kmedian (opens), "ms");
        KBench::KprintFigure (name, "switch-median", KBench::Kmedian (switches), "ms");
        KBench::KprintFigure (name, "switch-p99", KBench::Kpercentile (switches, 99), "ms");
        return allShown ? 0 : 1;
    }

    const KBench::KRegistration controlPanelOpenRegistration (
        "control-panel-open", "make a processor's control panel with its 43 pages and show page 0; switch through every page",
        runControlPanelOpen);
}
