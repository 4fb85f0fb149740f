#include "bench/KBench.h"
#include "bench/KBenchPanelWorld.h"
#include "dsp/KControlDSPData.h"
#include "dsp/KParameterBase.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/processorpanel/KProcessorControlPanelT4.h"

#include <memory>
#include <vector>

// Benchmark "t4-routing-page": the T4 processor's output routing page built whole: 288
// cross-points of a full 12 by 24 MIXER block, 24 meters and 40 headings, each control bound
// to its parameter and given its live view (median and p99 of 10 builds). Target: under
// 150 ms.
namespace
{
    constexpr int kRoutingBuilds = 10;
    constexpr int kRoutingRows = 12;
    constexpr int kRoutingColumns = 24;
    constexpr int kRoutingMeters = 24;

    /** One DSP entry of the parameter model's document. */
    juce::String routingEntry (int blockType, int moduleID, int channel, int aux, int code, int moduleType)
    {
        const juce::String keyword (KgetProcessorBlockKeyword (blockType));
        return "<DSP_CONTROL CH=\"" + juce::String (channel) + "\" PEM_PROC_T=\"0\" DSP_TYPE=\"1\" MN=\"" + keyword + "_"
               + juce::String (moduleID) + "\" MID=\"" + juce::String (moduleID) + "\" DEVICE_PERM_ID=\"1\" MT=\""
               + juce::String (moduleType) + "\" C=\"" + juce::String (channel) + "\" A=\"" + juce::String (aux) + "\" P=\""
               + juce::String (code) + "\"/>";
    }

    /** Outputs with a METER block of 24 entries and the output routing's full MIXER block. */
    juce::String routingDocument()
    {
        juce::String text ("<PEMBRA_CONTROL IN_NUM=\"4\" OUT_NUM=\"8\" PHYSICAL_IN=\"4\" PHYSICAL_OUT=\"8\"><INPUTS></INPUTS><OUTPUTS>");
        const juce::String meter (KgetProcessorBlockKeyword (K_BLOCK_METER));
        text << "<" << meter << " INDEX=\"0\">";
        for (int i = 0; i < kRoutingMeters; ++i)
            text << routingEntry (K_BLOCK_METER, 700, i, 0, 5, 1);
        text << "</" << meter << ">";

        const juce::String mixer (KgetProcessorBlockKeyword (K_BLOCK_MIXER));
        text << "<" << mixer << " INDEX=\"1\">";
        for (int row = 0; row < kRoutingRows; ++row)
            for (int column = 0; column < kRoutingColumns; ++column)
                text << routingEntry (K_BLOCK_MIXER, 800, row, column, 5, 0);
        text << "</" << mixer << "></OUTPUTS></PEMBRA_CONTROL>";
        return text;
    }

    int runT4RoutingPage (const juce::StringArray&)
    {
        const juce::String name ("t4-routing-page");
        KBench::KpreparePanelWorld();

        auto data = std::make_unique<KControlDSPData> (routingDocument(), "t4-routing-page");
        std::vector<double> builds;
        int items = 0, views = 0;
        for (int run = 0; run < kRoutingBuilds; ++run)
        {
            std::unique_ptr<KProcessorControlPanelT4> page;
            builds.push_back (KBench::KtimeMilliseconds ([&page, &data] {
                page = std::make_unique<KProcessorControlPanelT4> (data.get(), 2, 0x0A0B0C0Du, 0x12u, 0);
            }));
            items = page->KgetItems().size();
            views = page->KgetViews().size();
        }

        // The controls took proxies of the processor's parameters from the manager.
        KDSPProxyManager::KdeleteInstance();
        KDSPProxy::KclearReleasePending();
        data.reset();
        KreleaseCanvasResources();

        const int expectedItems = kRoutingRows * kRoutingColumns + kRoutingMeters;
        KBench::KprintFigure (name, "items", items, "controls");
        KBench::KprintFigure (name, "views", views, "views");
        KBench::KprintFigure (name, "build-median", KBench::Kmedian (builds), "ms");
        KBench::KprintFigure (name, "build-p99", KBench::Kpercentile (builds, 99), "ms");
        return items == expectedItems ? 0 : 1;
    }

    const KBench::KRegistration t4RoutingPageRegistration (
        "t4-routing-page", "build the T4 output routing page: 288 cross-points, 24 meters and 40 headings", runT4RoutingPage);
}
