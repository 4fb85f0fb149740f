#include "bench/KBench.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "project/KControlPanelTouchContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KControlDisplay.h"

#include <memory>
#include <vector>

// Benchmark "page-redraw": a control page of 1,000 items (the drawing items whose views are
// built: labels, rectangles, ellipses and lines in turn, on a 40 by 25 grid) in a run-time
// control display; the whole display painted, then only the bounds of one item, which is what
// one changed value repaints (median of 20 each). Targets: under 50 ms and under 5 ms.
namespace
{
    constexpr int kPageRedrawItems = 1000;
    constexpr int kPageRedrawRuns = 20;
    constexpr int kPageRedrawItemKinds[] = { 112100, 112102, 112104, 112103 };

    int runPageRedraw (const juce::StringArray&)
    {
        const juce::String name ("page-redraw");
        KObjectFactory::KregisterCoreObjects();
        KControlViews::KregisterConstructors();
        KcreateCanvasResources();

        KControlPanelTouchContainer page;
        page.KobjectInitialize();
        page.KsetContainerSize (40 * 100, 25 * 100);
        int made = 0;
        for (int i = 0; i < kPageRedrawItems; ++i)
        {
            std::unique_ptr<KBaseObject> item (KBaseObject::KcreateObject (kPageRedrawItemKinds[i % 4], &page, nullptr));
            auto* sizable = dynamic_cast<KSizableComponent*> (item.get());
            if (sizable == nullptr)
                continue;
            sizable->KsetComponentSizeAndPosition ((i % 40) * 100 + 5, (i / 40) * 100 + 5, 90, 90);
            page.KaddChild (item.release());
            ++made;
        }

        auto display = std::make_unique<KControlDisplay> (&page);
        display->setSize (page.KgetContainerWidth(), page.KgetContainerHeight());
        display->KinstantiateContainerGUIComponent();

        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true, juce::SoftwareImageType());
        std::vector<double> full, one;
        const juce::Rectangle<int> changed (20 * 100 + 5, 12 * 100 + 5, 90, 90);
        for (int run = 0; run < kPageRedrawRuns; ++run)
        {
            full.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                display->paintEntireComponent (g, true);
            }));
            one.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                g.reduceClipRegion (changed);
                display->paintEntireComponent (g, true);
            }));
        }

        display.reset();
        page.KremoveAllChildren();
        KreleaseCanvasResources();
        KBench::KprintFigure (name, "items", made, "items");
        KBench::KprintFigure (name, "full-repaint-median", KBench::Kmedian (full), "ms");
        KBench::KprintFigure (name, "one-value-repaint-median", KBench::Kmedian (one), "ms");
        KBench::KprintFigure (name, "one-value-repaint-p90", KBench::Kpercentile (one, 90), "ms");
        return 0;
    }

    const KBench::KRegistration pageRedrawRegistration ("page-redraw", "paint a control page of 1,000 items whole and after one value change",
                                                         runPageRedraw);
}
