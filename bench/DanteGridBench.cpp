/*
 * Builds patch grids from device, point and view objects, times the layout once, then times
 * repeated paints of the whole canvas into one image. Each grid is a block component holding
 * crossing row and column views, and each view reads from a point that the grid's own struct
 * keeps. Shared canvas resources are created before the first view and released after the last is
 * gone. Views must disappear before their points and devices, which both the struct's member order
 * and the final cleanup respect.
 */
#include "bench/KBench.h"
#include "devices/KDanteConnectionDetailDevice.h"
#include "model/system/KSystemIO.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

#include <memory>
#include <vector>

// Benchmark "dante-grid": the patch grids of 32 Dante devices with 64 receive and 64 transmit
// channels each (64 row and 64 column port views per device, 4,096 views), laid out 8 by 4 on
// one canvas and painted whole into an image through the software renderer. Every third
// receive channel shows a pending request. Target: under 200 ms.
namespace
{
    constexpr int kDanteGridDevices = 32;
    constexpr int kDanteGridChannels = 64;
    constexpr int kDanteGridPitch = 13;
    // 64 channels of 13 pixels make 832, plus a margin of 10 on each side: 852.
    constexpr int kDanteGridBlock = kDanteGridChannels * kDanteGridPitch + 20;
    constexpr int kDanteGridRuns = 10;

    // Members are destroyed in reverse order: the block with its views, then the points, then the
    // device they point to. Keep this order when adding members.
    struct GridDevice
    {
        KDanteConnectionDetailDevice device;
        std::vector<std::unique_ptr<KSystemDanteConnectionDetailIO>> points; // outlive the views
        std::unique_ptr<KDeviceGUIComponent> block;
    };

    // Fills one grid and adds it to the canvas. The block and the points keep the address of the
    // grid's device, so the grid must not move afterwards; the caller holds it by unique_ptr for
    // that reason.
    void layOut (GridDevice& grid, int index, juce::Component& canvas)
    {
        grid.block = std::make_unique<KDeviceGUIComponent> (&grid.device);
        grid.block->KsetPointOrientation (KDantePatching::kLayoutGrid);
        grid.block->setBounds ((index % 8) * kDanteGridBlock, (index / 8) * kDanteGridBlock, kDanteGridBlock, kDanteGridBlock);
        // The full-height columns (1) are added before the full-width rows (0), so the rows lie in
        // front where they cross.
        for (int behaviour : { 1, 0 })
            for (int n = 0; n < kDanteGridChannels; ++n)
            {
                auto point = std::make_unique<KSystemDanteConnectionDetailIO>();
                point->KobjectInitialize();
                point->KsetIOBehaviour (behaviour);
                point->KsetNumber (n);
                point->KsetParent (&grid.device);

                auto* view = new KGUISystemDanteConnectionDetailIO (point.get()); // the block owns it
                view->KsetParent (grid.block.get());
                view->KsetOrientation (KDantePatching::kLayoutGrid);
                const int span = kDanteGridChannels * kDanteGridPitch;
                if (behaviour == 0)
                {
                    view->KsetPointSize (span, kDanteGridPitch);
                    view->KsetPointPosition (10, 10 + kDanteGridPitch * n);
                    grid.block->KaddInputPointView (n, view);
                    // The marker is offset by the block's own x, so it is in canvas coordinates.
                    // Row 3 gives 21 (3 * 7 % 64), hence 10 + 13 * 21 = 283 pixels right of the
                    // block's left edge. As 7 and 64 share no factor, no two rows of a grid get
                    // the same column.
                    if (n % 3 == 0)
                        point->KsetMarkerPosition (grid.block->getX() + 10 + kDanteGridPitch * ((n * 7) % kDanteGridChannels));
                }
                else
                {
                    view->KsetPointSize (kDanteGridPitch, span);
                    view->KsetPointPosition (10 + kDanteGridPitch * n, 10);
                    grid.block->KaddOutputPointView (n, view);
                }
                grid.block->addAndMakeVisible (view);
                // Comes after the parent, geometry and marker are set, so the view reads a
                // finished point.
                view->KobtainDataFromModel();
                // Moving the unique_ptr leaves the point at its address, so the view's raw pointer
                // stays valid.
                grid.points.push_back (std::move (point));
            }
        canvas.addAndMakeVisible (*grid.block);
    }

    int runDanteGrid (const juce::StringArray&)
    {
        const juce::String name ("dante-grid");
        KcreateCanvasResources();

        juce::Component canvas;
        canvas.setSize (8 * kDanteGridBlock, 4 * kDanteGridBlock);
        std::vector<std::unique_ptr<GridDevice>> devices;
        const double layoutMs = KBench::KtimeMilliseconds ([&] {
            for (int i = 0; i < kDanteGridDevices; ++i)
            {
                devices.push_back (std::make_unique<GridDevice>());
                layOut (*devices.back(), i, canvas);
            }
        });

        juce::Image image (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true, juce::SoftwareImageType());
        std::vector<double> runs;
        for (int run = 0; run < kDanteGridRuns; ++run)
            runs.push_back (KBench::KtimeMilliseconds ([&] {
                juce::Graphics g (image);
                canvas.paintEntireComponent (g, true);
            }));

        // Drops every block, and with it the views, while all devices and points still exist.
        for (auto& grid : devices)
            grid->block.reset();
        devices.clear();
        KreleaseCanvasResources();

        KBench::KprintFigure (name, "port-views", kDanteGridDevices * kDanteGridChannels * 2, "views");
        KBench::KprintFigure (name, "layout", layoutMs, "ms");
        KBench::KprintFigure (name, "full-paint-median", KBench::Kmedian (runs), "ms");
        KBench::KprintFigure (name, "full-paint-p90", KBench::Kpercentile (runs, 90), "ms");
        return 0;
    }

    const KBench::KRegistration danteGridRegistration ("dante-grid", "lay out and paint the patch grids of 32 Dante devices of 64 channels",
                                                        runDanteGrid);
}
