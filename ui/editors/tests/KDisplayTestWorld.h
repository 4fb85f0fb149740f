#pragma once

#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/tests/KLinkingTestWorld.h"
#include "ui/editors/KBaseEditor.h"

#include <memory>
#include <vector>

/** A schematic shown in a selectable display for the display suites: real module models with
    real point kinds, their views made by the factory from the models' view IDs (the module
    view kind stands in as the connectivity view), and a listener that records what the
    display tells. */
namespace KDisplayTest
{
    /** The definition the world installs (a DSP module with audio points). */
    inline constexpr int kDisplayModule = 21;

    /** The module class of the point and link suites, with their loop walk. */
    using DisplayModule = KLinkingTest::LinkingModule;

    /** The module, device and system component views of the sample site are built elsewhere:
        registers their connectivity base under each of their names for the life of the
        returned scopes. It gives a new module the width its labels would need, as the module
        view does. */
    std::vector<std::unique_ptr<KTest::KScopedConstructor>> KstandInModuleViews();

    /** Writes one line per notification: "selection", "content", "swipe 3", "zoom 0.01". */
    class RecordingDisplayListener : public KSelectableDisplayListener
    {
    public:
        void KdisplaySelectionChanged (KSelectableDisplay*) override { calls.add ("selection"); }
        void KselectableDisplayContentChanged (KSelectableDisplay*) override { calls.add ("content"); }
        void KselectableDisplaySwipe (int direction) override { calls.add ("swipe " + juce::String (direction)); }
        void KzoomStepRequested (float step) override { calls.add ("zoom " + juce::String (step, 2)); }

        juce::StringArray calls;
    };

    /** An undoable container that takes pastes meant for schematics (mask bit 1). */
    class TestSchematic : public KUndoableContainer
    {
    public:
        bool KacceptsContainerMask (int mask) override { return (mask & 2) != 0; }
    };

    class World
    {
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        /** The display goes first (it leaves the schematic), then the schematic's modules. */
        ~World();

        /** A module with its points at (x, y), 80 x 60, added to the schematic. */
        DisplayModule* add (int inputs, int outputs, int x, int y);

        /** A link in the model from an output of one module to an input of another. */
        bool link (DisplayModule* from, int output, DisplayModule* to, int input);

        /** Makes the display bound to the schematic, 640 x 400, and its views; an editor's
            display (which also shows the link views) when asked. */
        KSelectableDisplay& open (bool asEditor = false);

        /** The display's view of the model, or null. */
        KGUIConnectivityComponent* viewOf (const KBaseObject* model) const;
        int countViews() const;

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KScriptedDialogAnswerer answerer;
        TestSchematic schematic;
        std::unique_ptr<KSelectableDisplay> display;
        RecordingDisplayListener listener;
    };
}
