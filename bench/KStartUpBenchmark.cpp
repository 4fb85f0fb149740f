// Benchmark "start-up": the core's start-up entry (median of 20 runs in one process, the
// first being the first start on a fresh account), the main window built and painted once
// into an image after it, and the console's own start-up in offline mode, from its
// construction to the end of its stage two with every library loaded.

#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "bench/KBench.h"
#include "foundation/KModalDialogs.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KNetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
    constexpr const char* kStartUpBench = "start-up";
    int startUpRuns() { return KBench::KsizeFor (20, 2); }

    /** Answers every question with its first button: yes to offline editing. */
    class FirstButtonAnswers : public KDialogHandler
    {
    public:
        KDialogAnswer KshowDialog (const KDialogRequest&) override { return { 0, {} }; }
    };

    /** The console's start-up with no network interface, to the end of stage two. */
    double timeOfflineStageTwo()
    {
        KConsoleStartUp::KCoreStartUpOptions offline;
        offline.listLocalIPAddresses = [] { return juce::StringArray(); };
        KConsoleStartUp::KsetConsoleOptions (offline);

        FirstButtonAnswers answers;
        auto* previous = KUtility::KgetDialogHandler();
        KUtility::KsetDialogHandler (&answers);

        std::unique_ptr<KQoConsole> console;
        bool done = false;
        const double ms = KBench::KtimeMilliseconds ([&console, &done] {
            console = std::make_unique<KQoConsole>();
            done = KTest::KpumpMessagesUntil ([&console] { return console->kisStageTwoDone(); }, 60000);
        });
        console.reset();

        KUtility::KsetDialogHandler (previous);
        KConsoleStartUp::KresetConsoleOptions();
        return done ? ms : -1.0;
    }

    int runStartUpBench (const juce::StringArray&)
    {
        KBench::KScopedBenchHome home;
        KConsoleStartUp::KstartUserInterface();

        // The device services start with the core: on ports the system chooses and with every
        // broadcast on the loopback, so that the bench neither meets another program's ports
        // nor sends beyond the machine.
        KConsoleStartUp::KCoreStartUpOptions options;
        options.listLocalIPAddresses = [] { return juce::StringArray ("127.0.0.1"); };
        auto& network = options.networkContext.settings;
        network.broadcastAddress = "127.0.0.1";
        network.textProtocolDiscoveryPort = 0;
        network.binaryProtocolInfoPort = 0;
        network.binaryProtocolValuePort = 0;
        network.binaryProtocolNoticePort = 0;
        network.adapterPort = 0;

        std::vector<double> samples;
        for (int run = 0; run < startUpRuns(); ++run)
        {
            samples.push_back (KBench::KtimeMilliseconds ([&options] { KConsoleStartUp::KstartCore (options); }));
            if (run + 1 < startUpRuns())
                KConsoleStartUp::KstopCore();
        }
        KBench::KprintFigure (kStartUpBench, "core-median", KBench::Kmedian (samples), "ms");
        KBench::KprintFigure (kStartUpBench, "core-first", samples.front(), "ms");

        juce::Image painted;
        const double windowMs = KBench::KtimeMilliseconds ([&painted] {
            KQoConsoleWindow window;
            auto* content = window.getContentComponent();
            painted = content->createComponentSnapshot (content->getLocalBounds());
        });
        KBench::KprintFigure (kStartUpBench, "window", windowMs, "ms");

        KConsoleStartUp::KstopCore();
        const double offlineMs = timeOfflineStageTwo();
        KBench::KprintFigure (kStartUpBench, "stage-two-offline", offlineMs, "ms");

        KConsoleStartUp::KstopUserInterface();
        return painted.isValid() && offlineMs >= 0.0 ? 0 : 1;
    }

    const KBench::KRegistration startUpRegistration (kStartUpBench,
                                                     "core start-up entry (median of 20), the main window built and painted once, and the console's offline start-up to the end of stage two",
                                                     runStartUpBench);
}
