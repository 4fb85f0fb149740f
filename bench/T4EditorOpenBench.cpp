/*
 * Makes the editor several times over, keeps the last one, and clicks through its tabs by calling
 * its button handler directly. The panel world has to be prepared before the first editor. Pages
 * and items are counted while the last editor is alive, and it is destroyed before the shared
 * managers its pages use. The run passes on page count and final page; times and item count are
 * just reported.
 */
#include "bench/KBench.h"
#include "bench/KBenchPanelWorld.h"
#include "dsp/KControlDSPData.h"
#include "foundation/KDeviceLinkTable.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"

#include <memory>
#include <vector>

// Benchmark "t4-editor-open": the T4 processor's editor made with all its pages on the
// compiled-in parameter model (median of 5 opens, target under 1.5 s), then tab switches
// through the six tabs (median and p99, target under 50 ms each).
namespace
{
    constexpr int kEditorOpens = 5;
    // Five rounds over six tabs give 30 switch samples.
    constexpr int kSwitchRounds = 5;

    // Sums items and views over the fixed, input channel and output channel pages; a null page
    // adds nothing.
    int countItems (const KProcessorControlPanelEditorT4& editor)
    {
        int items = 0;
        const auto add = [&items] (const KProcessorControlPanelT4* page) {
            if (page != nullptr)
                items += page->KgetItems().size() + page->KgetViews().size();
        };
        for (int i = 0; i < KProcessorControlPanelEditorT4::kNumFixedPages; ++i)
            add (editor.KgetFixedPage ((KProcessorControlPanelEditorT4::KFixedPage) i));
        for (auto* page : editor.KgetInputChannelPages())
            add (page);
        for (auto* page : editor.KgetOutputChannelPages())
            add (page);
        return items;
    }

    int runT4EditorOpen (const juce::StringArray&)
    {
        const juce::String name ("t4-editor-open");
        KBench::KpreparePanelWorld();

        std::vector<double> opens;
        std::unique_ptr<KProcessorControlPanelEditorT4> editor;
        for (int run = 0; run < kEditorOpens; ++run)
        {
            // The previous editor is destroyed outside the timing, so a sample holds construction
            // alone and two editors never exist together.
            editor.reset();
            opens.push_back (KBench::KtimeMilliseconds ([&editor] {
                editor = std::make_unique<KProcessorControlPanelEditorT4> (nullptr, 0x0A0B0C0Du, 0);
                editor->setSize (1200, 800);
            }));
        }

        // Read from the editor of the last open, which stays alive after the loop for this count
        // and for the switches.
        const int pages = KProcessorControlPanelEditorT4::kNumFixedPages + editor->KgetInputChannelPages().size()
                          + editor->KgetOutputChannelPages().size();
        const int items = countItems (*editor);

        // Each call is what a click on the tab does: the shown page hides, the tab's page shows.
        std::vector<double> switches;
        // Going through the tabs in order makes each click after the first ask for another page,
        // also between rounds, where the last tab is followed by the first.
        for (int round = 0; round < kSwitchRounds; ++round)
            for (int tab = 0; tab < KProcessorControlPanelEditorT4::kNumTabs; ++tab)
            {
                auto* button = editor->KgetTab ((KProcessorControlPanelEditorT4::KTab) tab);
                switches.push_back (KBench::KtimeMilliseconds ([&editor, button] { editor->buttonClicked (button); }));
            }
        // Checks that the final click took effect: the last tab has to leave the preset page
        // showing. It is read here because the editor is gone a few lines further down.
        const bool lastShown = editor->KgetCurrentPage() == editor->KgetFixedPage (KProcessorControlPanelEditorT4::kPresetPage);

        // The editor goes first, while the proxy manager, the parameter data and the link table
        // still exist for its pages to let go of.
        editor.reset();
        KDSPProxyManager::KdeleteInstance();
        KDSPProxy::KclearReleasePending();
        KControlDSPData::KdeleteInstance();
        KDeviceLinkTable::KdeleteInstance(); // the overview pages read their link buttons from it
        KreleaseCanvasResources();

        KBench::KprintFigure (name, "pages", pages, "pages");
        KBench::KprintFigure (name, "items", items, "items");
        KBench::KprintFigure (name, "open-median", KBench::Kmedian (opens), "ms");
        KBench::KprintFigure (name, "switch-median", KBench::Kmedian (switches), "ms");
        KBench::KprintFigure (name, "switch-p99", KBench::Kpercentile (switches, 99), "ms");
        // Passes with exactly 19 pages and the preset page showing; otherwise the figures are
        // printed but the exit code is 1.
        return pages == 19 && lastShown ? 0 : 1;
    }

    const KBench::KRegistration t4EditorOpenRegistration (
        "t4-editor-open", "make the T4 processor's editor with all its pages; switch through its six tabs", runT4EditorOpen);
}
