/*
 * Measures two dialogs in turn, each through its shared instance: it is activated with prepared
 * data and then painted into an image, and both steps are timed separately. The go-online dialog
 * works on lists owned by this function, the preset manager on a project built here. Each dialog
 * therefore has to let go of that data, or be released, before the data goes out of scope.
 */
#include "bench/KBench.h"
#include "model/KObjectFactory.h"
#include "startup/KCoreObjectRegistration.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPresetContainer.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/dialogs/KConsolePresetManagerDialog.h"

#include <vector>

// Benchmark "go-online-dialog": activation and first paint of the go-online dialog for 500
// project devices, and of the preset manager with 200 presets (median of 10 each).
namespace
{
    constexpr int kGoOnlineDevices = 500;
    constexpr int kGoOnlineRuns = 10;

    double paintOnce (juce::Component& component)
    {
        // The snapshot makes JUCE paint the component into an image, which is thrown away.
        return KBench::KtimeMilliseconds ([&component] { component.createComponentSnapshot (component.getLocalBounds()); });
    }

    int runGoOnlineDialog (const juce::StringArray&)
    {
        const juce::String name ("go-online-dialog");
        juce::StringArray names, mappedNames;
        juce::Array<bool> mapped, online, selected, load, backupTargets;
        juce::Array<int> kinds;
        for (int i = 0; i < kGoOnlineDevices; ++i)
        {
            names.add ("Device " + juce::String (i));
            mappedNames.add ("Physical " + juce::String (i));
            // The uneven divisors mix the cases: device 7 is unmapped but online, device 3 is
            // mapped but offline, device 21 is neither.
            mapped.add (i % 7 != 0);
            online.add (i % 3 != 0);
            selected.add (i % 7 != 0);
            load.add (i % 2 == 0);
            backupTargets.add (i == 1);
            kinds.add (i % 4); // no kind 4: its warning would wait for an answer
        }
        bool skipDante = false;

        auto* dialog = KConsoleGoOnlineDialog::KgetInstance();
        std::vector<double> activations, paints;
        for (int run = 0; run < kGoOnlineRuns; ++run)
        {
            // The dialog gets pointers to these two lists, so each run hands it fresh copies, made
            // outside the timing, and starts from the same choices.
            auto runSelected = selected;
            auto runLoad = load;
            activations.push_back (KBench::KtimeMilliseconds ([&]
            {
                KConsoleGoOnlineDialog::KactivateDialog (&names, &mapped, &mappedNames, &online, &runSelected, &runLoad,
                                                         &skipDante, &backupTargets, "Backup", true, &kinds);
            }));
            paints.push_back (paintOnce (*dialog));
            // The copies end with this pass while the dialog lives on, so its pointers to them are
            // dropped first.
            KConsoleGoOnlineDialog::KgetScreen()->KdropCallerLists();
        }
        KConsoleGoOnlineDialog::KreleaseInstance();

        // The core types are registered before the project is built, as its parts may come from
        // the factory.
        KObjectFactory::KregisterCoreObjects();
        KProjectContainer project;
        auto& presets = *project.KgetProjectPresetContainer();
        // IDs count from 0 and names from 1, so ID 0 is "Preset 1".
        for (int id = 0; id < KProjectPresetContainer::kNumPresets; ++id)
            presets.KaddProjectPresetData ((juce::uint16) id, "Preset " + juce::String (id + 1), true);

        auto* manager = KConsolePresetManagerDialog::KgetInstance();
        std::vector<double> managerActivations, managerPaints;
        for (int run = 0; run < kGoOnlineRuns; ++run)
        {
            managerActivations.push_back (KBench::KtimeMilliseconds ([&] { manager->KactivateDialog (&project, &presets); }));
            managerPaints.push_back (paintOnce (*manager));
        }
        // Released while the project and its presets still exist, since both are locals that the
        // dialog was given by pointer.
        KConsolePresetManagerDialog::KreleaseInstance();

        KBench::KprintFigure (name, "devices", kGoOnlineDevices, "devices");
        KBench::KprintFigure (name, "activate-median", KBench::Kmedian (activations), "ms");
        KBench::KprintFigure (name, "paint-median", KBench::Kmedian (paints), "ms");
        KBench::KprintFigure (name, "presets", KProjectPresetContainer::kNumPresets, "presets");
        KBench::KprintFigure (name, "manager-activate-median", KBench::Kmedian (managerActivations), "ms");
        KBench::KprintFigure (name, "manager-paint-median", KBench::Kmedian (managerPaints), "ms");
        return 0;
    }

    const KBench::KRegistration goOnlineRegistration ("go-online-dialog",
                                                      "go-online dialog with 500 devices and preset manager with 200 presets",
                                                      runGoOnlineDialog);
}
