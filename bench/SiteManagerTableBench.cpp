/*
 * Fills a project's control list with generated entries, opens the table editor on it and times
 * the two sort buttons by calling the table's click handler directly. The entries' values are
 * computed from their index, so every run sorts the same data. Project, list and editor are
 * declared in the order they depend on each other, so the editor goes first at the end and the
 * project last. The exit code depends on the row count, not on the timings.
 */
#include "bench/KBench.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "model/KObjectFactory.h"
#include "project/KProjectContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/editors/KSM3rdPartyControlEditor.h"

#include <vector>

// Benchmark "site-manager-table": the site-manager 3rd-party control editor on a list of 1,000
// entries of 20 processors: one refresh re-reads the entries, sorts them (by device, then by
// name) and lays the grid out again (median and p99 of 20 each; target under 200 ms).
namespace
{
    constexpr int kEntries = 1000;
    constexpr int kProcessors = 20;
    constexpr int kRuns = 20;
    constexpr int kListObjectID = 130016;
    constexpr int kEntryObjectID = 78105;

    int runSiteManagerTable (const juce::StringArray&)
    {
        const juce::String name ("site-manager-table");
        KObjectFactory::KregisterCoreObjects();

        KProjectContainer project;
        auto list = KObjectFactory::KcreateObjectAs<KProjectThirdPartyControlContainer> (kListObjectID, &project, nullptr);
        if (list == nullptr)
            return 1;
        // The list is given its parent but is not added as a child here; the unique_ptr keeps
        // owning it.
        list->KsetParent (&project);

        // The name's factor 7919 shares no divisor with 1000, so all names differ: entry 1 becomes
        // Control_0919 and entry 2 Control_0838.
        for (int i = 0; i < kEntries; ++i)
        {
            auto entry = KObjectFactory::KcreateObjectAs<KProjectThirdPartyControlComponent> (kEntryObjectID, list.get(), nullptr);
            if (entry == nullptr)
                return 1;
            KDSPKelvanParameterID parameter;
            // Gives device IDs 1 to 20. As 7 and 20 share no divisor, any 20 entries in a row
            // visit each device once, and neighbours differ: entries 0, 1, 2, 3 get 1, 8, 15, 2.
            parameter.KsetDevicePermID ((juce::uint16) (1 + (i * 7) % kProcessors));
            parameter.KsetModuleID ((juce::uint16) (10 + i % 50));
            parameter.KsetModuleType (3);
            // Device, module, channel and number together repeat every 400 entries, so entries 0,
            // 400 and 800 carry equal parameter values and differ by name.
            parameter.KsetChannel ((juce::uint8) (i % 16));
            parameter.KsetParameterNumber ((juce::uint8) (i % 8));
            // The key is refreshed once all fields are set and before the entry is given the
            // parameter.
            parameter.KupdateParameterKey();
            entry->KsetParameterID (parameter);
            // Names out of order, so that each sort has work to do.
            entry->KsetName ("Control_" + juce::String ((i * 7919) % kEntries).paddedLeft ('0', 4));
            list->KaddChild (entry.release());
        }

        KSM3rdPartyControlEditor editor (list.get());
        auto& table = editor.KgetTable();

        std::vector<double> byDevice, byName;
        for (int run = 0; run < kRuns; ++run)
        {
            // The two sorts alternate, so each one starts from the order the other left and not
            // from rows already in place.
            byDevice.push_back (KBench::KtimeMilliseconds ([&] { table.buttonClicked (&table.KgetOtherSortButton()); }));
            byName.push_back (KBench::KtimeMilliseconds ([&] { table.buttonClicked (&table.KgetSortByNameButton()); }));
        }
        const bool complete = table.getNumRows() == kEntries;

        KBench::KprintFigure (name, "entries", kEntries, "entries");
        KBench::KprintFigure (name, "by-device-median", KBench::Kmedian (byDevice), "ms");
        KBench::KprintFigure (name, "by-device-p99", KBench::Kpercentile (byDevice, 99), "ms");
        KBench::KprintFigure (name, "by-name-median", KBench::Kmedian (byName), "ms");
        KBench::KprintFigure (name, "by-name-p99", KBench::Kpercentile (byName, 99), "ms");
        // The figures are printed even when rows are missing; only the exit code tells.
        return complete ? 0 : 1;
    }

    const KBench::KRegistration registration ("site-manager-table",
                                              "site-manager 3rd-party control editor: refresh and re-sort 1,000 entries",
                                              runSiteManagerTable);
}
