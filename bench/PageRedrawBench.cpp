/*
 * Measures two kinds of page repaint and reports both under one benchmark name. The first part
 * makes controls and their views in pairs, paints them into an image, then puts the page on the
 * desktop and times frames of value changes. The second part fills a touch container with drawing
 * items and paints the display built over it, whole and then clipped to one item. Both register
 * classes in the process-wide factory, and both destroy their views before the models and shared
 * resources beneath them.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "project/KControlPanelTouchContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/controlviews/KGUIControlMeterComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/editors/KControlDisplay.h"
#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "page-redraw", in two parts.
// The live page: 1,000 dials, meters and LEDs (a third each, every dial style with grips and
// every meter type), bound to one processor's gain parameters. Prints the median of full
// paints into an image (target 150 ms) and the median and p99 of one frame of updates: 1,000
// values from the device applied to the controls and the regions their views asked for
// repainted on the window (target 16 ms).
// The control display: a control page of 1,000 drawing items (labels, rectangles, ellipses
// and lines in turn, on a 40 by 25 grid) in a run-time control display; the whole display
// painted, then only the bounds of one item, which is what one changed value repaints
// (median of 20 each). Targets: under 50 ms and under 5 ms.
namespace
{

    constexpr const char* kPageRedrawBench = "page-redraw";
    constexpr int kPageRedrawControls = 1000;
    constexpr int kPageRedrawColumns = 40;
    constexpr int kPageRedrawCellWidth = 60;
    constexpr int kPageRedrawCellHeight = 110;
    constexpr int kPageRedrawPaintRuns = 10;
    constexpr int kPageRedrawFrames = 40;
    constexpr int kPageRedrawDialStyles[] = { 1, 2, 3, 4, 5, 6, 8, 9, 10, 11 };

    // Makes the control for one grid cell. The remainder of index by 3 picks the kind, so the
    // three kinds alternate across the page, and index / 3 picks the variant within the kind.
    // makePageView repeats the same choice, so the two switches have to change together.
    std::unique_ptr<KControlBaseComponent> makePageControl (int index)
    {
        std::unique_ptr<KControlBaseComponent> control;
        switch (index % 3)
        {
            case 0:
            {
                auto dial = std::make_unique<KControlDialComponent>();
                dial->KobjectInitialize();
                // Index 33 is dial number 11, counted from 0; 11 % 10 gives entry 1 of the list,
                // which is style 2.
                dial->KsetDialType (kPageRedrawDialStyles[(index / 3) % (int) std::size (kPageRedrawDialStyles)]);
                control = std::move (dial);
                break;
            }
            case 1:
            {
                auto meter = std::make_unique<KControlMeterComponent>();
                meter->KobjectInitialize();
                // Runs through types 1 to 4: index 13 gives 13 / 3 = 4, then 4 % 4 = 0, so type 1.
                meter->KsetMeterType (1 + (index / 3) % 4);
                control = std::move (meter);
                break;
            }
            default:
            {
                auto led = std::make_unique<KControlLedComponent>();
                led->KobjectInitialize();
                led->KsetThreshold (0);
                control = std::move (led);
                break;
            }
        }

        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAINSAM0");
        // Each module takes 64 channels, so that no two controls share a module and channel pair.
        // Index 130 becomes module 3, channel 2; the last, 999, becomes module 16, channel 39.
        identifier->KsetModuleID ((juce::uint16) (1 + index / 64));
        identifier->KsetChannel ((juce::uint8) (index % 64));
        identifier->KsetParameterNumber (0);
        // Follows the setters, so that the key is brought up to date with the values just set and
        // before the identifier is handed over.
        identifier->KupdateParameterKey();
        control->KsetParameterKind (KControlBaseComponent::kVendorParameter);
        control->KappendDSPParameterID (std::move (identifier));
        control->KupdateDSPParameterCache();
        // Each control is 4 smaller than its cell both ways. Index 85 sits in column 5 of row 2,
        // at (300, 220), and measures 56 by 106.
        control->KsetComponentSizeAndPosition ((index % kPageRedrawColumns) * kPageRedrawCellWidth,
                                               (index / kPageRedrawColumns) * kPageRedrawCellHeight, kPageRedrawCellWidth - 4,
                                               kPageRedrawCellHeight - 4);
        // Offline: the values are applied directly, as the device's would be.
        control->KattachToModule (nullptr);
        return control;
    }

    // Makes the view for a control from makePageControl, which has to be given the same index. The
    // views take a pointer to the base class, so the compiler would not notice a mismatch. The
    // view works on a control it does not own, so the caller destroys the views first.
    std::unique_ptr<KGUIControlComponent> makePageView (KControlBaseComponent& control, int index)
    {
        std::unique_ptr<KGUIControlComponent> view;
        switch (index % 3)
        {
            case 0: view = std::make_unique<KGUIControlDialComponent> (&control); break;
            case 1: view = std::make_unique<KGUIControlMeterComponent> (&control); break;
            default: view = std::make_unique<KGUIControlLedComponent> (&control); break;
        }
        view->KobjectInitialize();
        return view;
    }

    int runLivePageRedraw()
    {
        KObjectFactory::KregisterCoreObjects();
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
        {
            std::fprintf (stderr, "%s: the definition libraries did not load\n", kPageRedrawBench);
            return 1;
        }

        juce::Component page;
        // Rounds up to whole rows: (1000 + 39) / 40 = 25, which makes the page 2400 by 2750.
        const int rows = (kPageRedrawControls + kPageRedrawColumns - 1) / kPageRedrawColumns;
        page.setSize (kPageRedrawColumns * kPageRedrawCellWidth, rows * kPageRedrawCellHeight);

        std::vector<std::unique_ptr<KControlBaseComponent>> controls;
        std::vector<std::unique_ptr<KGUIControlComponent>> views;
        for (int i = 0; i < kPageRedrawControls; ++i)
        {
            // The view built next refers to this control. Growing the vector moves only the
            // unique_ptr, so the control stays where it is.
            controls.push_back (makePageControl (i));
            views.push_back (makePageView (*controls.back(), i));
            page.addAndMakeVisible (*views.back());
            views.back()->KsetDisplayMode (1, false);
            views.back()->KrefreshFromModel();
        }

        // A software image keeps the pixels in ordinary memory, so these paints do not depend on
        // the platform's own image type. It is made once, outside the timing.
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true, juce::SoftwareImageType());
        std::vector<double> paints;
        for (int run = 0; run < kPageRedrawPaintRuns; ++run)
            paints.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                page.paintEntireComponent (g, true);
            }));

        page.addToDesktop (0);
        page.setVisible (true);
        // Null when the page has no native window. The values are then still applied and timed,
        // but nothing is repainted in the frames.
        auto* peer = page.getPeer();
        // Runs the message loop for 100 ms, so that the messages from opening the window are
        // handled before the first timed frame.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        std::vector<double> frames;
        std::vector<double> applies;
        for (int frame = 0; frame < kPageRedrawFrames; ++frame)
        {
            double applied = 0.0;
            frames.push_back (KBench::KtimeMilliseconds ([&] {
                // The inner timing covers the value changes alone and the outer one adds the
                // repaint, so the gap between the two figures is the cost of painting.
                applied = KBench::KtimeMilliseconds ([&] {
                    // Every control's value differs from one frame to the next: control 100 gets
                    // 1100 % 1000 = 100 in frame 0 and 137 in frame 1.
                    for (size_t i = 0; i < controls.size(); ++i)
                        controls[i]->KsetCurrentValue ((int) ((frame * 37 + (int) i * 11) % 1000));
                });
                // The message loop does not run between frames, so the repaints are asked for
                // here, which puts their cost inside the timed frame.
                if (peer != nullptr)
                    peer->performAnyPendingRepaintsNow();
            }));
            applies.push_back (applied);
        }

        // The window closes first, then the views go, then the controls they show, and last the
        // definitions that were loaded for them.
        page.removeFromDesktop();
        views.clear();
        controls.clear();
        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();

        KBench::KprintFigure (kPageRedrawBench, "controls", kPageRedrawControls, "controls");
        KBench::KprintFigure (kPageRedrawBench, "full-paint-median", KBench::Kmedian (paints), "ms");
        KBench::KprintFigure (kPageRedrawBench, "update-frame-median", KBench::Kmedian (frames), "ms");
        KBench::KprintFigure (kPageRedrawBench, "update-frame-p99", KBench::Kpercentile (frames, 99.0), "ms");
        KBench::KprintFigure (kPageRedrawBench, "apply-only-median", KBench::Kmedian (applies), "ms");
        return 0;
    }


    constexpr int kPageRedrawItems = 1000;
    constexpr int kPageRedrawRuns = 20;
    constexpr int kPageRedrawItemKinds[] = { 112100, 112102, 112104, 112103 };

    int runDisplayRedraw()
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
            // An object that is missing or has no size is skipped, and item frees it. Its cell
            // stays empty, and the printed item count falls below 1,000.
            if (sizable == nullptr)
                continue;
            sizable->KsetComponentSizeAndPosition ((i % 40) * 100 + 5, (i / 40) * 100 + 5, 90, 90);
            // The container takes the item over here, so it must be fully placed by now.
            page.KaddChild (item.release());
            ++made;
        }

        auto display = std::make_unique<KControlDisplay> (&page);
        display->setSize (page.KgetContainerWidth(), page.KgetContainerHeight());
        display->KinstantiateContainerGUIComponent();

        juce::Image image (juce::Image::ARGB, display->getWidth(), display->getHeight(), true, juce::SoftwareImageType());
        std::vector<double> full, one;
        // The bounds of item 500: 500 % 40 = 20 and 500 / 40 = 12, so its corner is at (2005,
        // 1205). This has to follow any change to the grid or the item size above.
        const juce::Rectangle<int> changed (20 * 100 + 5, 12 * 100 + 5, 90, 90);
        for (int run = 0; run < kPageRedrawRuns; ++run)
        {
            full.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                display->paintEntireComponent (g, true);
            }));
            // No value changes here: the clip stands in for the region a change would mark. The
            // paint still starts at the display, but JUCE passes over children outside the clip,
            // so the figure includes the cost of sorting them out.
            one.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                g.reduceClipRegion (changed);
                display->paintEntireComponent (g, true);
            }));
        }

        // The display was built over the page, so it goes before the page's children, and the
        // shared canvas resources go once nothing is left to paint with them.
        display.reset();
        page.KremoveAllChildren();
        KreleaseCanvasResources();
        KBench::KprintFigure (name, "display-items", made, "items");
        KBench::KprintFigure (name, "display-full-repaint-median", KBench::Kmedian (full), "ms");
        KBench::KprintFigure (name, "display-one-value-repaint-median", KBench::Kmedian (one), "ms");
        KBench::KprintFigure (name, "display-one-value-repaint-p90", KBench::Kpercentile (one, 90), "ms");
        return 0;
    }

    // Both parts run even when the first fails, so the display figures are still printed; if both
    // fail, the live part's code is returned.
    int runPageRedraw (const juce::StringArray&)
    {
        const int live = runLivePageRedraw();
        const int display = runDisplayRedraw();
        return live != 0 ? live : display;
    }

    const KBench::KRegistration pageRedrawRegistration ("page-redraw",
                                                        "paint a live page of 1,000 dials, meters and LEDs and apply 1,000 values a frame; "
                                                        "paint a control display of 1,000 items whole and after one value change",
                                                        runPageRedraw);
}
