/*
 * Measures how long a property display takes to show a large selection and, on request, to take an
 * edit. Both registrations call runInspector, which builds the components once and then, in each
 * run, empties the display, times the selection and optionally times one edit. The selection holds
 * bare pointers to components that models owns, so models is declared before the display and
 * outlives it.
 */
#include "bench/KBench.h"
#include "model/KNamedComponent.h"
#include "ui/editors/KObjectPropertyDisplay.h"

#include <memory>
#include <vector>

// Benchmarks "inspector-select" and "inspector-rebuild": 200 named, sized components are
// selected and the inspector is rebuilt for them (median of 20); "inspector-rebuild" also
// writes one edit to all 200 and reads every property back (median of 20).
namespace
{
    constexpr int kInspectorObjects = 200;
    constexpr int kInspectorRuns = 20;

    int runInspector (const juce::String& name, bool withEdit)
    {
        std::vector<std::unique_ptr<KNamedComponent>> models;
        juce::Array<KBaseObject*> selection;
        for (int i = 0; i < kInspectorObjects; ++i)
        {
            auto model = std::make_unique<KNamedComponent>();
            // Lays the components out in 20 columns, with heights cycling through 80, 81 and 82 so
            // that the selection holds differing values: i = 45 passes 550, 180, 100 and 80.
            model->KsetComponentSizeAndPosition ((i % 20) * 110, (i / 20) * 90, 100, 80 + (i % 3));
            model->KsetName ("Control " + juce::String (i));
            // Taken before the move, which leaves model null. The pointer stays valid while models
            // grows, because only the unique_ptrs are relocated.
            selection.add (model.get());
            models.push_back (std::move (model));
        }

        KObjectPropertyDisplay display;
        display.KsetDisplaySize (300, 900);

        std::vector<double> selects;
        std::vector<double> edits;
        for (int run = 0; run < kInspectorRuns; ++run)
        {
            // Emptied off the clock, so that each timed call starts from no selection.
            display.KshowComponentProperties (nullptr, {}, true, true);
            selects.push_back (KBench::KtimeMilliseconds ([&] { display.KshowComponentProperties (nullptr, selection, true, true); }));
            // The value runs from 100 to 119, so no edit repeats the one before.
            if (withEdit)
                edits.push_back (KBench::KtimeMilliseconds ([&] { display.KpropertyValueChanged (5, 100 + run); }));
        }

        display.KshowComponentProperties (nullptr, {}, true, true);
        KBench::KprintFigure (name, "objects", kInspectorObjects, "objects");
        KBench::KprintFigure (name, "select-median", KBench::Kmedian (selects), "ms");
        KBench::KprintFigure (name, "select-p90", KBench::Kpercentile (selects, 90), "ms");
        if (withEdit)
        {
            KBench::KprintFigure (name, "edit-median", KBench::Kmedian (edits), "ms");
            KBench::KprintFigure (name, "edit-p90", KBench::Kpercentile (edits, 90), "ms");
        }
        return 0;
    }

    const KBench::KRegistration inspectorSelectRegistration ("inspector-select", "select 200 controls and rebuild the inspector",
                                                             [] (const juce::StringArray&) { return runInspector ("inspector-select", false); });
    const KBench::KRegistration inspectorRebuildRegistration ("inspector-rebuild", "select 200 objects, rebuild the inspector and edit all 200",
                                                              [] (const juce::StringArray&) { return runInspector ("inspector-rebuild", true); });
}
