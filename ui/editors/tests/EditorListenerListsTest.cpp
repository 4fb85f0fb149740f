/*
 * Runs scripted adds and removes against an editor's two listener lists, then sends one
 * notification and compares the names heard with an expected string. The panels share one string
 * array and append their name when called, so the array shows who is still registered, how often
 * and in which order. Each script runs once for each list, on a new editor, which holds both lists
 * to the same rules.
 */
#include "tests/support/KProcessState.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KEditorListener.h"
#include "ui/editors/KSelectableDisplayListener.h"

#include <gtest/gtest.h>

namespace
{
    /** A panel that writes its name each time an editor or a display tells it something. */
    class NamedPanel : public KEditorListener, public KSelectableDisplayListener
    {
    public:
        NamedPanel (const char* name, juce::StringArray& heard) : name (name), heard (heard) {}

        void KeditorResized (int, int) override { heard.add (name); }
        // Writes the same name as the resize callback, so one expected string serves both lists.
        void KdisplaySelectionChanged (KSelectableDisplay*) override { heard.add (name); }

        void KeditContainerRequest (juce::uint16, int, KBaseObject*, int) override {}
        void KcloseContainerEditorRequest (juce::uint16, KBaseObject*) override {}
        void KeditDSPParameterRequest (juce::uint16, KComponent*) override {}
        void KeditAWDSPParameterRequest (juce::uint16, KComponent*) override {}
        void KeditSimpleDSPDeviceParameterRequest (juce::uint16, KBaseObject*, KComponent*, KComponent*, KComponent*) override {}
        void KeditDSPMicPreParameterRequest (juce::uint16, const juce::String&, KComponent*, int, int) override {}
        void KeditDeviceResourceRequest (juce::uint16, KBaseObject*) override {}
        void KcloseParameterEditorRequest (juce::uint16) override {}
        void KisParameterEditorOpen (juce::uint16, bool&) override {}
        void KeditCTLParameterRequest (juce::uint16, KComponent*) override {}
        void KeditDeviceControlContainerRequest (juce::uint16, KBaseObject*) override {}
        void KcloseDeviceEditorRequest (juce::uint16, KBaseObject*) override {}
        void KeditComponentRemoveRequest (juce::uint16) override {}
        void KeditorDragOver (int, int) override {}
        void KzoomStepRequested (float) override {}
        void KselectableDisplayContentChanged (KSelectableDisplay*) override {}
        void KselectableDisplaySwipe (int) override {}

    private:
        const char* name;
        juce::StringArray& heard;
    };

    /** An editor whose two listener lists the test can call. */
    class ListeningEditor : public KBaseEditor
    {
    public:
        using KBaseEditor::KBaseEditor;

        void tellEditorListeners() { knotifyEditorListeners ([] (KEditorListener& l) { l.KeditorResized (1, 1); }); }
        // The test hears this only if it ends in KdisplaySelectionChanged, the one display
        // callback that writes a name.
        void tellDisplayListeners() { KnotifySelectableDisplayListeners(); }
    };
}

TEST (EditorListenerLists, NullAndRepeatedListenersAreRefusedAndRemovalClosesTheGap)
{
    KTest::KScopedProcessStateReset stateReset;
    KcreateCanvasResources();

    juce::StringArray heard;
    // Declared outside the loops, so the panels outlive each editor that is given pointers to
    // them.
    NamedPanel a ("a", heard), b ("b", heard), c ("c", heard), never ("never", heard);

    struct Step { char op; NamedPanel* panel; };
    struct Case { const char* name; std::vector<Step> steps; const char* heardThen; };
    // In the last script a and b are added, a is removed, the second removal finds nothing, and a
    // is added again behind b. The list is then b, a, and hearing the newest first gives "a b". In
    // the repeat case a keeps its old place; had it moved to the end, the result would read "a b"
    // instead of "b a".
    const Case cases[] = {
        { "null changes nothing", { { '+', &a }, { '+', nullptr }, { '+', &b } }, "b a" },
        { "a repeat keeps one entry", { { '+', &a }, { '+', &b }, { '+', &a } }, "b a" },
        { "removal closes the gap", { { '+', &a }, { '+', &b }, { '+', &c }, { '-', &b } }, "c a" },
        { "removing a stranger changes nothing", { { '+', &a }, { '-', &never }, { '-', nullptr } }, "a" },
        { "removed twice, added again, goes last", { { '+', &a }, { '+', &b }, { '-', &a }, { '-', &a }, { '+', &a } }, "a b" },
    };

    // The editor's panels and the display's panels follow the same rules, newest heard first.
    for (bool editorList : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (editorList ? "editor listeners: " : "display listeners: ") + c.name);
            ListeningEditor editor;
            for (const auto& s : c.steps)
            {
                if (editorList)
                    s.op == '+' ? editor.KaddEditorListener (s.panel) : editor.KremoveEditorListener (s.panel);
                else
                    s.op == '+' ? editor.KaddSelectableDisplayListener (s.panel) : editor.KremoveSelectableDisplayListener (s.panel);
            }
            // Drops whatever was written while the list was being built, so that only the
            // notification below counts.
            heard.clear();
            editorList ? editor.tellEditorListeners() : editor.tellDisplayListeners();
            EXPECT_EQ (juce::String (c.heardThen), heard.joinIntoString (" "));
        }
}
