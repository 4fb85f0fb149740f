/*
 * Times full repaints of a large scene of named views. One plain parent component holds the views,
 * each built over its own model through a raw pointer, and a single image takes every timed paint.
 * Building the scene stays outside the timing. The static registration at the end hands the run
 * function to the bench harness.
 */
#include "bench/KBench.h"
#include "model/KNamedComponent.h"
#include "ui/canvas/KGUINamedComponent.h"

#include <cstdio>
#include <memory>
#include <vector>

// Benchmark "canvas-paint": 1,000 named views with a name bar, border and fill, laid out on a
// 40 by 25 grid, painted whole into an image through the software renderer (median of 20).
namespace
{
    constexpr int kCanvasPaintViews = 1000;
    constexpr int kCanvasPaintRuns = 20;

    int runCanvasPaint (const juce::StringArray&)
    {
        const juce::String name ("canvas-paint");

        juce::Component canvas;
        canvas.setSize (40 * 110, 25 * 90);
        std::vector<std::unique_ptr<KNamedComponent>> models;
        std::vector<std::unique_ptr<KGUINamedComponent>> views;
        for (int i = 0; i < kCanvasPaintViews; ++i)
        {
            auto model = std::make_unique<KNamedComponent>();
            // The pitch is 110 by 90 and a view 100 by 80, leaving gaps of 10: view 41 falls in
            // column 1, row 1, at (110, 90). The canvas size above repeats this pitch, so change
            // both together.
            model->KsetComponentSizeAndPosition ((i % 40) * 110, (i / 40) * 90, 100, 80);
            model->KsetName ("Module " + juce::String (i));
            model->KsetPropertyData (7, juce::String ("SteelBlue"));
            model->KsetPropertyData (22, 11);
            auto view = std::make_unique<KGUINamedComponent> (model.get());
            view->KobjectInitialize();
            view->KsetBackgroundColour (juce::Colour (0xFF555555), false, {});
            canvas.addAndMakeVisible (*view);
            view->KaddToDisplay();
            // Selects 143 of the 1,000 views, so the paint covers both states.
            view->KsetSelected (i % 7 == 0);
            models.push_back (std::move (model));
            views.push_back (std::move (view));
        }

        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
        std::vector<double> runs;
        for (int run = 0; run < kCanvasPaintRuns; ++run)
            runs.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                canvas.paintEntireComponent (g, true);
            }));

        // Views go first, since each was given a raw pointer to its model.
        views.clear();
        models.clear();
        KBench::KprintFigure (name, "views", kCanvasPaintViews, "views");
        KBench::KprintFigure (name, "full-paint-median", KBench::Kmedian (runs), "ms");
        KBench::KprintFigure (name, "full-paint-p90", KBench::Kpercentile (runs, 90), "ms");
        return 0;
    }

    const KBench::KRegistration canvasPaintRegistration ("canvas-paint", "paint 1,000 named views through the software renderer",
                                                          runCanvasPaint);
}
