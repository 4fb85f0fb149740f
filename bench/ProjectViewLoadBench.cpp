// Benchmark "project-view-load": a project file of 50 processors, each with its default
// schematic and control pages, is opened by an offline console from the path to the first
// paint of the project view (median of 3 opens); target under 3 s.
#include "app/KQoConsole.h"
#include "app/KUserInterfaceStartUp.h"
#include "bench/KBench.h"
#include "devices/KBaseDevice.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectFactory.h"
#include "model/KSizableComponent.h"
#include "project/KProjectContainer.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KNetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr const char* kViewLoadBench = "project-view-load";
    constexpr int kViewLoadProcessors = 50;
    constexpr int kViewLoadRuns = 3;
    constexpr int kViewLoadProjectID = 130001;
    constexpr int kViewLoadProcessorID = 200000; // a processor of two analogue channels
    constexpr int kViewLoadStartUpTimeoutMs = 120000;

    /** Answers every question with its first button: offline editing, and yes to saving. */
    class ViewLoadAnswers : public KDialogHandler
    {
    public:
        KDialogAnswer KshowDialog (const KDialogRequest&) override { return { 0, {} }; }
    };

    /** HOME and the files of the run in a fresh folder, removed afterwards. */
    class ViewLoadHome
    {
    public:
        ViewLoadHome()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("console_bench_view_" + juce::Uuid().toString()))
        {
            if (const char* home = std::getenv ("HOME"))
                previous = home;
            folder.createDirectory();
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ViewLoadHome()
        {
            if (previous.isNotEmpty())
                ::setenv ("HOME", previous.toRawUTF8(), 1);
            else
                ::unsetenv ("HOME");
            folder.deleteRecursively();
        }

        const juce::File folder;

    private:
        juce::String previous;
    };

    /** Writes the project of the benchmark: the processors in rows of ten, each with the
        children a drop from the palette gives it. Null, or the step that failed. */
    const char* writeViewLoadProject (const juce::File& target)
    {
        auto project = KObjectFactory::KcreateObjectAs<KProjectContainer> (kViewLoadProjectID, nullptr, nullptr);
        if (project == nullptr)
            return "no project";
        project->KsetName ("Bench Site");
        project->KgenerateProjectID();
        for (int i = 0; i < kViewLoadProcessors; ++i)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (kViewLoadProcessorID, project.get(), nullptr));
            auto* device = dynamic_cast<KBaseDevice*> (made.get());
            if (device == nullptr)
                return "no processor";
            if (auto* sizable = dynamic_cast<KSizableComponent*> (made.get()))
                sizable->KsetComponentPosition (40 + 200 * (i % 10), 40 + 160 * (i / 10));
            project->KaddChild (made.release());
            if (device->KcreateDefaultChild() == nullptr)
                return "no default schematic";
        }
        return project->KsaveProjectXML (target) ? nullptr : "not saved";
    }

    int runProjectViewLoad (const juce::StringArray&)
    {
        ViewLoadHome home;
        KConsoleStartUp::KstartUserInterface();
        ViewLoadAnswers answers;
        auto* previousHandler = KUtility::KgetDialogHandler();
        KUtility::KsetDialogHandler (&answers);

        KConsoleStartUp::KCoreStartUpOptions offline;
        offline.listLocalIPAddresses = [] { return juce::StringArray(); };
        KConsoleStartUp::KsetConsoleOptions (offline);
        // The fresh home's first start is settled beforehand, so that the console asks no
        // language and region: the bench times a start-up that nobody waits for.
        KConsoleStartUp::KprepareFoldersAndSettings (offline);

        int result = 0;
        {
            auto console = std::make_unique<KQoConsole>();
            console->setSize (1600, 1000);
            const auto target = home.folder.getChildFile ("Bench Site.pjxml");
            std::vector<double> samples;
            if (! KTest::KpumpMessagesUntil ([&console] { return console->kisStageTwoDone(); }, kViewLoadStartUpTimeoutMs))
            {
                std::fprintf (stderr, "%s: the console did not start\n", kViewLoadBench);
                result = 1;
            }
            else if (const auto* failure = writeViewLoadProject (target))
            {
                std::fprintf (stderr, "%s: the project could not be made: %s\n", kViewLoadBench, failure);
                result = 1;
            }
            for (int run = 0; result == 0 && run < kViewLoadRuns; ++run)
            {
                bool opened = false;
                samples.push_back (KBench::KtimeMilliseconds ([&] {
                    opened = console->kloadProject (target.getFullPathName());
                    if (opened)
                        console->createComponentSnapshot (console->getLocalBounds());
                }));
                const bool closed = opened && console->kcloseProject();
                if (! opened || ! closed || console->kgetProject() != nullptr)
                {
                    std::fprintf (stderr, "%s: the project did not open and close\n", kViewLoadBench);
                    result = 1;
                }
            }
            if (result == 0)
            {
                KBench::KprintFigure (kViewLoadBench, "processors", kViewLoadProcessors, "devices");
                KBench::KprintFigure (kViewLoadBench, "file-size", (double) target.getSize() / (1024.0 * 1024.0), "MB");
                KBench::KprintFigure (kViewLoadBench, "open-to-paint-median", KBench::Kmedian (samples), "ms");
            }
        }

        KConsoleStartUp::KresetConsoleOptions();
        KUtility::KsetDialogHandler (previousHandler);
        KConsoleStartUp::KstopUserInterface();
        return result;
    }

    const KBench::KRegistration projectViewLoadRegistration (
        kViewLoadBench, "a project of 50 processors with their schematics and pages opened to the first paint", runProjectViewLoad);
}
