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

    /** The editor: records every request it receives (as the recording display does) and
        acts on a few of them only: it selects the IO point or link asked for (a press on a
        selected point keeps the run of selected points), counts the selected links and
        brackets undo groups. It is bound to no container, so it makes no views itself. */
    class LinkingEditor : public KBaseEditor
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

        // Recorded only.
        void KguiSelectOnAddRequestHandler (bool b) override { recorder.KguiSelectOnAddRequestHandler (b); }
        void KguiSelectionChangeStartHandler() override { recorder.KguiSelectionChangeStartHandler(); }
        void KguiSelectionChangeEndHandler() override { recorder.KguiSelectionChangeEndHandler(); }
        void KguiComponentDeSelectRequestHandler (KGUIComponent* v) override { recorder.KguiComponentDeSelectRequestHandler (v); }
        void KguiComponentSelectRequestHandler (KGUIComponent* v) override { recorder.KguiComponentSelectRequestHandler (v); }
        void KguiComponentMultipleSelectRequestHandler (KGUIComponent* v) override { recorder.KguiComponentMultipleSelectRequestHandler (v); }
        void KguiComponentToggleSelectRequestHandler (KGUIComponent* v) override { recorder.KguiComponentToggleSelectRequestHandler (v); }
        void KguiIODeSelectRequestHandler (KGUIComponent* v) override { recorder.KguiIODeSelectRequestHandler (v); }
        void KguiIOMultipleSelectRequestHandler (KGUIComponent* v) override { recorder.KguiIOMultipleSelectRequestHandler (v); }
        void KguiLinkStartEndSelectRequestHandler (KGUIComponent* v) override { recorder.KguiLinkStartEndSelectRequestHandler (v); }
        void KguiLinkStartEndDeSelectRequestHandler (KGUIComponent* v) override { recorder.KguiLinkStartEndDeSelectRequestHandler (v); }
        void KguiComponentDoubleClickRequestHandler (KGUIComponent* v) override { recorder.KguiComponentDoubleClickRequestHandler (v); }
        void KguiComponentOpenEditorRequestHandler (KBaseObject* o, int kind) override { recorder.KguiComponentOpenEditorRequestHandler (o, kind); }
        void KguiComponentActionRequestHandler (KGUIComponent* v) override { recorder.KguiComponentActionRequestHandler (v); }
        void KguiComponentStateQueryHandler (KGUIComponent* v, bool& answer) override { recorder.KguiComponentStateQueryHandler (v, answer); }
        void KguiComponentRemovedHandler (KGUIComponent* v) override { recorder.KguiComponentRemovedHandler (v); }
        void KguiIORemovedHandler (KGUIComponent* v) override { recorder.KguiIORemovedHandler (v); }
        void KguiComponentDanteConnectionRequestHandler (juce::uint32 a, juce::uint32 b, juce::uint32 c) override
        {
            recorder.KguiComponentDanteConnectionRequestHandler (a, b, c);
        }
        void KguiComponentDanteLocateIOObjectRequestHandler (juce::uint32 a, juce::uint32 b, juce::uint32 c, KBaseObject*& o) override
        {
            recorder.KguiComponentDanteLocateIOObjectRequestHandler (a, b, c, o);
        }
        void KguiRepaintRequestHandler() override { recorder.KguiRepaintRequestHandler(); }
        void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>& views) override { recorder.KguiCollectSelectedComponentsHandler (views); }
        void KguiSelectionChangedHandler() override { recorder.KguiSelectionChangedHandler(); }
        void KguiComponentDragStartRequestHandler() override { recorder.KguiComponentDragStartRequestHandler(); }
        void KguiComponentDragEndRequestHandler() override { recorder.KguiComponentDragEndRequestHandler(); }
        void KguiComponentMoveRequestHandler (int dx, int dy, int dw, int dh) override { recorder.KguiComponentMoveRequestHandler (dx, dy, dw, dh); }
        void KguiComponentDeleteRequestHandler() override { recorder.KguiComponentDeleteRequestHandler(); }
        void KguiComponentCopyRequestHandler() override { recorder.KguiComponentCopyRequestHandler(); }
        void KguiComponentPasteRequestHandler() override { recorder.KguiComponentPasteRequestHandler(); }
        void KguiComponentBringToFrontRequestHandler() override { recorder.KguiComponentBringToFrontRequestHandler(); }
        void KguiComponentSendToBackRequestHandler() override { recorder.KguiComponentSendToBackRequestHandler(); }
        void KguiCopyValueToPresetRequestHandler (int n) override { recorder.KguiCopyValueToPresetRequestHandler (n); }
        void KguiRemovePresetRequestHandler (int n) override { recorder.KguiRemovePresetRequestHandler (n); }

        int KgetNumSelectedLinks() const override { return selectedLinks.size(); }

    private:
        KTest::KRecordingViewListener recorder;

    public:
        juce::StringArray& calls { recorder.calls };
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
