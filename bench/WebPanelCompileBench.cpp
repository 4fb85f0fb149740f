/*
 * Times the generation of a web panel from pages that are built once and compiled again in each
 * round. A round passes one parameter page map first through the file generation of all pages and
 * then through their DSP data, and it succeeds only if the map ends up empty. All output goes
 * below a new temporary folder, which is made the application data folder before the libraries
 * load and is deleted at the end. The first page or round that fails stops the rest and makes the
 * run return 1.
 */
#include "bench/KBench.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KSystemSettings.h"
#include "model/KObjectFactory.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KWebParameterPageMap.h"
#include "project/KControlPanelWebContainer.h"
#include "startup/KCoreObjectRegistration.h"

#include <cstdio>
#include <memory>
#include <vector>

// The web panel of a site master: 10 web pages of 100 mixed controls each (buttons of all
// thirteen styles, each bound to a parameter that several pages share, and graphs, which have
// no web form). One compile writes every page's HTML file and object list and then
// "webserver.conf" from the parameter page map. Prints the median compile time over several
// rounds (target under 300 ms).
namespace
{
    constexpr const char* kWebBench = "web-panel-compile";
    constexpr int kWebBenchPages = 10;
    constexpr int kWebBenchControls = 100;
    constexpr int kWebBenchRounds = 10;
    constexpr int kWebBenchButtonID = 112005;
    constexpr int kWebBenchGraphID = 112010;
    constexpr int kWebBenchPageID = 130015;
    constexpr juce::uint64 kWebBenchDevice = 0x00A0B0C0D0E0ull;

    // Spreads the index over modules of 64 channels, so different indexes give different
    // parameters: index 130 is module 3, channel 2. The key is updated last, once the parts of the
    // identifier are set.
    std::unique_ptr<KDSPKelvanParameterID> webBenchParameter (int index)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KsetModuleDefinitionName ("GAINSAM0");
        identifier->KsetModuleID ((juce::uint16) (1 + index / 64));
        identifier->KsetChannel ((juce::uint8) (index % 64));
        identifier->KsetParameterNumber (0);
        identifier->KsetDevicePhysicalID (kWebBenchDevice);
        identifier->KupdateParameterKey();
        return identifier;
    }

    /** A page of buttons of every style with one graph in ten; the parameters repeat every
        250 controls, so most are shown on more than one page. */
    std::unique_ptr<KControlPanelWebContainer> webBenchPage (int pageNumber)
    {
        auto page = KObjectFactory::KcreateObjectAs<KControlPanelWebContainer> (kWebBenchPageID, nullptr, nullptr);
        if (page == nullptr)
            return nullptr;

        page->KsetName ("Page " + juce::String (pageNumber + 1));
        for (int i = 0; i < kWebBenchControls; ++i)
        {
            // Runs on across the pages, so control 7 of page 3 is number 307. Labels, ids, styles
            // and parameters all derive from it.
            const int number = pageNumber * kWebBenchControls + i;
            std::unique_ptr<KControlBaseComponent> control;
            if (i % 10 == 9)
            {
                // The factory makes no graphs on its own yet.
                auto graph = std::make_unique<KControlGraphComponent>();
                // The id and the parent are therefore set by hand, and both are in place before
                // KobjectInitialize runs.
                graph->KsetObjectID (kWebBenchGraphID);
                graph->KsetParent (page.get());
                graph->KobjectInitialize();
                control = std::move (graph);
            }
            else if (auto button = KObjectFactory::KcreateObjectAs<KControlButtonComponent> (kWebBenchButtonID, page.get(), nullptr))
            {
                // Styles run from 1 to 13. Because 100 is not a multiple of 13, the pages start at
                // different styles: page 0 with 1, page 1 with 1 + 100 % 13 = 10.
                button->KsetButtonType (1 + number % 13);
                button->KsetOffLabel ("Zone " + juce::String (number));
                button->KsetOnLabel ("Zone " + juce::String (number) + " on");
                button->KgetOffImage().name = "off.png";
                button->KgetOnImage().name = "on.png";
                control = std::move (button);
            }

            // Reached when the factory made no button. The page and the controls already added to
            // it are given up.
            if (control == nullptr)
                return nullptr;

            control->KsetComponentID ((juce::uint16) (number + 1));
            // Ten columns with a step of 70 by 50 leave gaps of 10 between controls. Control 37 is
            // in column 7, row 3, at x = 500 and y = 160.
            control->KsetComponentSizeAndPosition (10 + 70 * (i % 10), 10 + 50 * (i / 10), 60, 40);
            // A page has fewer than 250 controls, so no parameter comes twice on one page.
            // Parameter 5 is on controls 5, 255, 505 and 755, that is on pages 0, 2, 5 and 7.
            control->KappendDSPParameterID (webBenchParameter (number % 250));
            control->KupdateDSPParameterCache();
            page->KaddChild (control.release());
        }

        return page;
    }

    /** One compile: the pages, then "webserver.conf". */
    bool webBenchCompile (std::vector<std::unique_ptr<KControlPanelWebContainer>>& pages, const juce::File& serverFile)
    {
        // A new map for each compile, so that no entry of an earlier round reaches this one.
        KWebParameterPageMap pageMap;
        int pageIndex = 0;
        for (auto& page : pages)
            if (! page->KgenerateContainerWebFiles (pageMap, pageIndex))
                return false;

        // A FileOutputStream on an existing file writes on from its end, so without the deletion
        // each round would append to the one before.
        serverFile.deleteFile();
        juce::FileOutputStream server (serverFile);
        if (! server.openedOk())
            return false;

        server << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<DSP_DATA>\n";
        for (auto& page : pages)
            if (! page->KgenerateContainerDSPData (server, pageMap))
                return false;

        server << "</DSP_DATA>\n</KELVAN>";
        // The stream buffers its output. Flushing first lets a failed write show up in the status
        // tested below.
        server.flush();
        return server.getStatus().wasOk() && pageMap.KisEmpty();
    }

    int runWebPanelCompile (const juce::StringArray&)
    {
        // A name not yet in use, so that the recursive deletion at the end removes only what this
        // run created.
        const auto appData = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("web-panel-bench", {});
        if (! appData.createDirectory())
            return 1;
        KUtility::KgetSystemSettings().appDataFolder = appData.getFullPathName();

        KObjectFactory::KregisterCoreObjects();
        if (! KDefinitionLibraryManager::KgetInstance().KloadAllLibraries())
        {
            std::fprintf (stderr, "%s: the definition libraries did not load\n", kWebBench);
            return 1;
        }

        int result = 0;
        {
            // The inner block destroys the pages before the definition libraries are cleared
            // below.
            std::vector<std::unique_ptr<KControlPanelWebContainer>> pages;
            for (int p = 0; p < kWebBenchPages && result == 0; ++p)
            {
                pages.push_back (webBenchPage (p));
                if (pages.back() == nullptr)
                    result = 1;
            }

            std::vector<double> times;
            const auto serverFile = appData.getChildFile ("webserver.conf");
            for (int round = 0; round < kWebBenchRounds && result == 0; ++round)
            {
                bool compiled = false;
                // KtimeMilliseconds hands back the time, so the success of the compile comes out
                // through the captured flag.
                times.push_back (KBench::KtimeMilliseconds ([&] { compiled = webBenchCompile (pages, serverFile); }));
                if (! compiled)
                    result = 1;
            }

            if (result == 0)
            {
                KBench::KprintFigure (kWebBench, "compile-p50", KBench::Kmedian (times), "ms");
                KBench::KprintFigure (kWebBench, "compile-max", KBench::Kpercentile (times, 100.0), "ms");
                // The file is written anew in each round, so this is the size of one compile, the
                // last.
                KBench::KprintFigure (kWebBench, "webserver-conf", (double) serverFile.getSize(), "bytes");
            }
            else
            {
                std::fprintf (stderr, "%s: the web panel was not written\n", kWebBench);
            }
        }

        KDefinitionLibraryManager::KgetInstance().KclearAllLibraries();
        appData.deleteRecursively();
        return result;
    }

    const KBench::KRegistration webPanelCompileRegistration (kWebBench, "a site master's 10 web pages of 100 mixed controls and webserver.conf",
                                                             runWebPanelCompile);
}
