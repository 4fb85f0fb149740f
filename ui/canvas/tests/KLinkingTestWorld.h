#pragma once

#include "definitions/KObjectDefinition.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"
#include "project/KUndoableContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/canvas/tests/KRecordingViewListener.h"
#include "ui/editors/KBaseEditor.h"

#include <memory>
#include <vector>

/** A schematic editor in small for the point and link view suites: real module models with
    the real point and link kinds, their views made through the factory as the user
    interface's start-up registers them, and an editor that keeps the selection and opens one
    undo group on the schematic per request, as the editors do. */
namespace KLinkingTest
{
    /** Definitions the world installs, by object ID (rows of the DSP module class). */
    inline constexpr int kAudioModule = 21;  // per input an audio input, per output an audio output
    inline constexpr int kLogicModule = 22;  // the same with logic points
    inline constexpr int kInOutModule = 23;  // one fixed audio in-out point, per output an audio output

    /** A module with the schematic's loop walk; it has no buffers. */
    class LinkingModule : public KCompilableComponent
    {
    public:
        juce::uint16 KgetNextIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        void KreleaseIOBuffer (int, juce::uint16) override {}
        juce::uint16 KgetEmptyInputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        juce::uint16 KgetEmptyOutputIOBuffer (int, juce::uint16&, juce::uint16&) override { return 0; }
        int KgetParameterProcessorType (int) override { return 0; }

        /** Deletes an output point and leaves its place empty, as a damaged model would. */
        void KdropOutputPoint (int index) { kgetOutputArray().set (index, nullptr, true); }
        /** Exchanges two output points in the model's list. */
        void KswapOutputPoints (int a, int b) { kgetOutputArray().swap (a, b); }
    };

    /** The editor: selects the IO point or link asked for (a press on a selected point keeps the
        run of selected points), counts the selected links and brackets undo groups. */
    class LinkingEditor : public KBaseEditor,
                          public KTest::KRecordingViewListener
    {
    public:
        explicit LinkingEditor (KUndoableContainer& container);

        void KguiUndoGroupRequestHandler (bool begin) override;
        void KguiIOSelectRequestHandler (KGUIComponent* view) override;
        void KguiIOToggleSelectRequestHandler (KGUIComponent* view) override;
        void KguiLinkSelectRequestHandler (KGUIComponent* view) override;
        void KguiLinkMultipleSelectRequestHandler (KGUIComponent* view) override;
        void KguiLinkToggleSelectRequestHandler (KGUIComponent* view) override;
        void KguiLinkDeSelectRequestHandler (KGUIComponent* view) override;
        void KguiLinkRemovedHandler (KGUIComponent* view) override;

        int KgetNumSelectedLinks() const override { return selectedLinks.size(); }

        juce::Array<KGUIComponent*> selectedPoints, selectedLinks;

    private:
        void selectLink (KGUIComponent* view, bool select);
        KUndoableContainer& schematic;
    };

    /** The world of one test. */
    class World
    {
        KTest::KScopedCoreObjects coreObjects;

    public:
        World();
        ~World();

        /** A module with its points, added to the schematic at (x, y). */
        LinkingModule* add (int objectID, int inputs, int outputs, int x, int y);

        /** The view of a module, shown in the editor as a display shows it. */
        KGUIConnectivityComponent* show (LinkingModule* module);

        /** Drags from a point view onto another with the mouse; answers whether the target was
            highlighted while the mouse was over it. */
        bool dragPoint (KGUIIO& from, KGUIIO& onto, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

        /** Every link of the schematic (output and in-out source links of every module). */
        int countLinks() const;

        /** Forgets what building the world recorded on the undo stack. */
        void startClean() { schematic.KclearUndoBuffer(); }

        std::vector<std::unique_ptr<KTest::KScopedDefinition>> definitions;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KScriptedDialogAnswerer answerer;
        KUndoableContainer schematic;
        LinkingEditor editor { schematic };
        juce::Array<LinkingModule*> modules;
        std::vector<std::unique_ptr<KGUIConnectivityComponent>> views;
    };
}
