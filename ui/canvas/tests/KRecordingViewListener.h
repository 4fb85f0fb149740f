/*
 * Turns the requests that a view sends its listener into plain text a test can compare. An
 * override formats its request name and arguments and passes them to the one-argument note(),
 * which appends the line to calls and then runs onCall; overrides that name a view go through the
 * two-argument note() first. Nothing requested is carried out: no selection changes, nothing moves
 * and nothing is deleted. The two handlers with an answer to give write it before they record, the
 * state query from stateAnswer and the locate request as null.
 */
#pragma once

#include "ui/canvas/KGUIComponent.h"

#include <functional>

namespace KTest
{
    /** A display that writes every request it receives as one line ("select v1", "move 5 7 -5
        -7"), naming views by their component name. An optional hook runs after each line. */
    class KRecordingViewListener : public KGUIComponentListener
    {
    public:
        // Lines stand in order of arrival and pile up until the test clears them, so a test that
        // checks one step clears the list before it.
        juce::StringArray calls;
        // Runs synchronously inside the handler, when calls already ends with the text it
        // receives. A test can use it to look at state in the middle of a gesture; left empty, it
        // is skipped.
        std::function<void (const juce::String&)> onCall;
        // The answer to every state query; set it before the view asks.
        bool stateAnswer = false;

        // The cast to int makes the flag print as a digit, so true gives "selectOnAdd 1".
        void KguiSelectOnAddRequestHandler (bool b) override { note ("selectOnAdd " + juce::String ((int) b)); }
        void KguiUndoGroupRequestHandler (bool b) override { note ("undoGroup " + juce::String ((int) b)); }
        void KguiSelectionChangeStartHandler() override { note ("selectionChangeStart"); }
        void KguiSelectionChangeEndHandler() override { note ("selectionChangeEnd"); }
        void KguiComponentDeSelectRequestHandler (KGUIComponent* v) override { note ("deselect", v); }
        void KguiComponentSelectRequestHandler (KGUIComponent* v) override { note ("select", v); }
        void KguiComponentMultipleSelectRequestHandler (KGUIComponent* v) override { note ("multipleSelect", v); }
        void KguiComponentToggleSelectRequestHandler (KGUIComponent* v) override { note ("toggle", v); }
        void KguiIODeSelectRequestHandler (KGUIComponent* v) override { note ("ioDeselect", v); }
        void KguiIOSelectRequestHandler (KGUIComponent* v) override { note ("ioSelect", v); }
        void KguiIOMultipleSelectRequestHandler (KGUIComponent* v) override { note ("ioMultipleSelect", v); }
        void KguiIOToggleSelectRequestHandler (KGUIComponent* v) override { note ("ioToggle", v); }
        void KguiLinkDeSelectRequestHandler (KGUIComponent* v) override { note ("linkDeselect", v); }
        void KguiLinkSelectRequestHandler (KGUIComponent* v) override { note ("linkSelect", v); }
        void KguiLinkMultipleSelectRequestHandler (KGUIComponent* v) override { note ("linkMultipleSelect", v); }
        void KguiLinkToggleSelectRequestHandler (KGUIComponent* v) override { note ("linkToggle", v); }
        void KguiLinkStartEndSelectRequestHandler (KGUIComponent* v) override { note ("linkEndsSelect", v); }
        void KguiLinkStartEndDeSelectRequestHandler (KGUIComponent* v) override { note ("linkEndsDeselect", v); }
        void KguiComponentDoubleClickRequestHandler (KGUIComponent* v) override { note ("doubleClick", v); }
        // The object is left out of the line, so two requests of the same kind for different
        // objects read the same.
        void KguiComponentOpenEditorRequestHandler (KBaseObject*, int kind) override { note ("openEditor " + juce::String (kind)); }
        void KguiComponentActionRequestHandler (KGUIComponent* v) override { note ("action", v); }
        void KguiComponentStateQueryHandler (KGUIComponent* v, bool& answer) override
        {
            // Answered before the line is recorded, so a hook that changes stateAnswer affects the
            // next query and not this one.
            answer = stateAnswer;
            note ("stateQuery", v);
        }
        void KguiComponentRemovedHandler (KGUIComponent* v) override { note ("removed", v); }
        void KguiIORemovedHandler (KGUIComponent* v) override { note ("ioRemoved", v); }
        void KguiLinkRemovedHandler (KGUIComponent* v) override { note ("linkRemoved", v); }
        void KguiComponentDanteConnectionRequestHandler (juce::uint32, juce::uint32, juce::uint32) override { note ("danteConnection"); }
        void KguiComponentDanteLocateIOObjectRequestHandler (juce::uint32, juce::uint32, juce::uint32, KBaseObject*& object) override
        {
            // The out parameter is cleared so that the caller reads "nothing found" and not
            // whatever its pointer held before.
            object = nullptr;
            note ("danteLocate");
        }
        void KguiRepaintRequestHandler() override { note ("repaint"); }
        // The array stays as the caller passed it: this listener contributes no views to the
        // collection.
        void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>&) override { note ("collect"); }
        void KguiSelectionChangedHandler() override { note ("selectionChanged"); }
        void KguiComponentDragStartRequestHandler() override { note ("dragStart"); }
        void KguiComponentDragEndRequestHandler() override { note ("dragEnd"); }
        void KguiComponentMoveRequestHandler (int dx, int dy, int dw, int dh) override
        {
            // Order is dx, dy, dw, dh, and negative values keep their sign.
            note ("move " + juce::String (dx) + " " + juce::String (dy) + " " + juce::String (dw) + " " + juce::String (dh));
        }
        void KguiComponentDeleteRequestHandler() override { note ("delete"); }
        void KguiComponentCopyRequestHandler() override { note ("copy"); }
        void KguiComponentPasteRequestHandler() override { note ("paste"); }
        void KguiComponentBringToFrontRequestHandler() override { note ("toFront"); }
        void KguiComponentSendToBackRequestHandler() override { note ("toBack"); }
        void KguiCopyValueToPresetRequestHandler (int preset) override { note ("copyToPreset " + juce::String (preset)); }
        void KguiRemovePresetRequestHandler (int preset) override { note ("removePreset " + juce::String (preset)); }
        // A null object fails the cast as well and is recorded as a device, for example
        // "configuration 3 device".
        void KguiComponentEditProjectConfigurationRequestHandler (KBaseObject* o, int kind) override
        {
            // Kinds 3 and 4 name a control device, not a view.
            if (auto* view = dynamic_cast<KGUIComponent*> (o))
                note ("configuration " + juce::String (kind), view);
            else
                note ("configuration " + juce::String (kind) + " device");
        }
        void KguiComponentContentChangeHandler (KGUIComponent* v) override { note ("contentChange", v); }

        // Lets a test compare a whole sequence in one string, such as "dragStart, dragEnd"; no
        // calls give an empty string.
        juce::String joined() const { return calls.joinIntoString (", "); }

    private:
        // Adds the view's name and hands over to the other overload, so a request still makes one
        // line and runs the hook once. A null view, or one that is no juce::Component, appears as
        // "?".
        void note (const juce::String& text, KGUIComponent* view)
        {
            auto* asComponent = dynamic_cast<juce::Component*> (view);
            note (text + " " + (asComponent != nullptr ? asComponent->getName() : juce::String ("?")));
        }

        void note (const juce::String& text)
        {
            // The line goes in before the hook runs. The hook may clear calls, since text refers
            // to the caller's string and not to the stored copy.
            calls.add (text);
            if (onCall)
                onCall (text);
        }
    };
}
