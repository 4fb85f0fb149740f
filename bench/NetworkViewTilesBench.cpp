/*
 * Times the making and updating of device tiles without a network or an open window. Each tile
 * stands on a chain of objects: an ID record is moved into a proxy, a physical device points at
 * the proxy, and the tile points at the device. The chain is built before the timing starts, so
 * the first figure covers the tiles alone, and it is taken down from the tile end.
 */
#include "bench/KBench.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <memory>
#include <vector>

// Benchmark "network-view-tiles": 500 discovered processors get their tiles, laid out on a
// 25 by 20 grid (target under 500 ms); then each device's status word changes and reaches its
// tile through the status notification (target under 50 ms for all 500).
namespace
{
    constexpr int kNetworkViewTiles = 500;

    int runNetworkViewTiles (const juce::StringArray&)
    {
        const juce::String name ("network-view-tiles");

        std::vector<std::unique_ptr<KCalvoriaDeviceProxy>> proxies;
        std::vector<std::unique_ptr<KCalvoriaPhysicalDevice>> devices;
        for (int i = 0; i < kNetworkViewTiles; ++i)
        {
            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetName ("Device " + juce::String (i));
            record->KsetModelName ("BENCH-DSP");
            proxies.push_back (std::make_unique<KCalvoriaDeviceProxy> (std::move (record)));
            // The device gets a plain pointer. It stays good while the vector grows, because only
            // the unique_ptr moves and not the proxy itself.
            devices.push_back (std::make_unique<KCalvoriaPhysicalDevice> (proxies.back().get()));
        }

        juce::Component view;
        // Cells are 230 by 120 and tiles 220 by 110, which leaves gaps of 10; tile 27 goes to
        // (460, 120). The view is not put on the desktop, so the times hold no painting.
        view.setSize (25 * 230, 20 * 120);
        std::vector<std::unique_ptr<KNVDeviceGUIComponent>> tiles;
        const double makeMs = KBench::KtimeMilliseconds ([&] {
            for (int i = 0; i < kNetworkViewTiles; ++i)
            {
                auto tile = std::make_unique<KNVDeviceGUIComponent> (devices[(size_t) i].get());
                tile->KobjectInitialize();
                tile->setBounds ((i % 25) * 230, (i / 25) * 120, 220, 110);
                view.addAndMakeVisible (*tile);
                tile->KobtainDataFromModel();
                tiles.push_back (std::move (tile));
            }
        });

        const double statusMs = KBench::KtimeMilliseconds ([&] {
            for (int i = 0; i < kNetworkViewTiles; ++i)
            {
                auto& device = *devices[(size_t) i];
                // Even devices get 0x4005 and odd ones 0x25. The word is set before the action is
                // sent, so that its handlers find the new value.
                device.KgetDeviceIDRecord()->KsetStatus (0x1 | 0x4 | (i % 2 == 0 ? 0x4000u : 0x20u));
                device.KhandleDeviceAction ("e");
            }
        });

        // Users go before what they point at: tiles, then devices, then proxies. A JUCE component
        // leaves its parent when it is destroyed, so the view ends up empty.
        tiles.clear();
        devices.clear();
        proxies.clear();
        KBench::KprintFigure (name, "tiles", kNetworkViewTiles, "tiles");
        KBench::KprintFigure (name, "make-and-layout", makeMs, "ms");
        KBench::KprintFigure (name, "status-changes", statusMs, "ms");
        return 0;
    }

    const KBench::KRegistration networkViewTilesRegistration ("network-view-tiles",
                                                               "make and lay out 500 network-view tiles, then apply 500 status changes",
                                                               runNetworkViewTiles);
}
