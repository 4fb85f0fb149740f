#pragma once

#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "thirdparty/KGenericTypedValue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The rows of typed parameter values on a screen: per entry of a parameter list its name
    label ("<name> :"), its type label and a value editor that edits segment i of a data list.
    Rows are reused when the list changes; an editor whose type code names no type is locked.
    The list belongs to the caller and must outlive its use here. Message thread. */
class KParameterRows
{
public:
    using KParameterList = std::vector<std::unique_ptr<KGenericProtocolParameter>>;
    using KEditorFactory = std::function<std::unique_ptr<juce::TextEditor>()>;

    explicit KParameterRows (KEditorFactory editorFactory) : factory (std::move (editorFactory)) {}

    /** Takes the list (null: no rows), makes or renames the rows on the parent, whose
        listener hears their editors, and deletes the rows beyond the list. */
    void KsetRows (juce::Component& parent, juce::TextEditor::Listener& listener, const KParameterList* list);

    /** Stops the listener hearing the editors (before the listener goes). */
    void KremoveListener (juce::TextEditor::Listener& listener);

    int KgetCount() const noexcept { return editors.size(); }
    const KParameterList* KgetList() const noexcept { return parameters; }
    /** The type code of row i's entry; 0 without one. */
    int KgetDataType (int row) const;
    juce::Label* KgetNameLabel (int row) const noexcept { return nameLabels[row]; }
    juce::Label* KgetTypeLabel (int row) const noexcept { return typeLabels[row]; }
    juce::TextEditor* KgetEditor (int row) const noexcept { return editors[row]; }

    /** Every editor shows segment i of the data in its row's form, without notification. */
    void KshowValues (const KDeviceGenericParameterID& data, KGenericTypedValue::KRealForm realForm);

    /** When the editor is one of the rows, reads its text into that segment of the data;
        true when it was a row's editor. */
    bool KacceptValue (KDeviceGenericParameterID& data, juce::TextEditor& editor);

    /** Row i at top + i * rowHeight: name label, 150 wide type label, then the editor. */
    void KlayOut (int top, int rowHeight, juce::Rectangle<int> nameArea, int typeLeft, int editorLeft, int editorWidth);

private:
    KEditorFactory factory;
    const KParameterList* parameters = nullptr;
    juce::OwnedArray<juce::Label> nameLabels;
    juce::OwnedArray<juce::Label> typeLabels;
    juce::OwnedArray<juce::TextEditor> editors;
};
