/*
 * Shows a parameter list as rows and carries values between their editors and a data list. Three
 * parallel arrays hold the name labels, type labels and editors, and one index stands for the row,
 * the list entry and the data segment alike. KsetRows has to run first, since showing, accepting
 * and laying out values work on the rows it made.
 */
#include "ui/dialogs/KParameterRows.h"

#include "ui/dialogs/KParameterRowLook.h"

void KParameterRows::KsetRows (juce::Component& parent, juce::TextEditor::Listener& listener, const KParameterList* list)
{
    // Stored before the loop because KgetDataType reads this member, not the argument.
    parameters = list;
    const int count = list != nullptr ? (int) list->size() : 0;
    for (int i = 0; i < count; ++i)
    {
        // Only missing rows are made: with 2 rows and a list of 5, i = 2, 3 and 4 add one each. A
        // reused row keeps the parent and listener it was made with. The factory must return an
        // editor, as it is dereferenced below.
        if (i >= editors.size())
        {
            auto* name = nameLabels.add (new juce::Label());
            auto* type = typeLabels.add (new juce::Label());
            auto* editor = editors.add (factory().release());
            KParameterRowLook::KstyleLabel (*name);
            KParameterRowLook::KstyleLabel (*type);
            KParameterRowLook::KstyleEditor (*editor);
            editor->addListener (&listener);
            parent.addAndMakeVisible (name);
            parent.addAndMakeVisible (type);
            parent.addAndMakeVisible (editor);
        }
        const auto* entry = (*list)[(size_t) i].get();
        const int dataType = KgetDataType (i);
        nameLabels[i]->setText ((entry != nullptr ? entry->KgetName() : juce::String()) + " :", juce::dontSendNotification);
        typeLabels[i]->setText (KGenericTypedValue::KgetDataTypeName (dataType), juce::dontSendNotification);
        // A type code that names no type (from a protocol or driver file) has no text form.
        editors[i]->setReadOnly (! KGenericTypedValue::KisEditableDataType (dataType));
    }

    // Removing from the end keeps the indexes of the remaining rows valid; a null list has count 0
    // and so clears them all.
    while (editors.size() > count)
    {
        const int last = editors.size() - 1;
        editors[last]->removeListener (&listener);
        editors.remove (last);
        typeLabels.remove (last);
        nameLabels.remove (last);
    }
}

void KParameterRows::KremoveListener (juce::TextEditor::Listener& listener)
{
    for (auto* editor : editors)
        editor->removeListener (&listener);
}

int KParameterRows::KgetDataType (int row) const
{
    // A null entry counts as type 0 too, and the range is tested before the list is indexed.
    if (parameters == nullptr || row < 0 || row >= (int) parameters->size() || (*parameters)[(size_t) row] == nullptr)
        return 0;
    return (*parameters)[(size_t) row]->KgetDataType();
}

void KParameterRows::KshowValues (const KDeviceGenericParameterID& data, KGenericTypedValue::KRealForm realForm)
{
    for (int i = 0; i < editors.size(); ++i)
        editors[i]->setText (KGenericTypedValue::KformatValue (data, i, KgetDataType (i), realForm), juce::dontSendNotification);
}

bool KParameterRows::KacceptValue (KDeviceGenericParameterID& data, juce::TextEditor& editor)
{
    // indexOf gives -1 for an editor that belongs to no row, and the data is then left untouched.
    const int row = editors.indexOf (&editor);
    if (row < 0)
        return false;
    KGenericTypedValue::KparseValue (data, row, KgetDataType (row), editor.getText());
    return true;
}

void KParameterRows::KlayOut (int top, int rowHeight, juce::Rectangle<int> nameArea, int typeLeft, int editorLeft, int editorWidth)
{
    for (int i = 0; i < editors.size(); ++i)
    {
        // The y of nameArea is ignored: with top 60 and rowHeight 40, row 2 lies at 140.
        const int y = top + rowHeight * i;
        nameLabels[i]->setBounds (nameArea.withY (y));
        typeLabels[i]->setBounds (typeLeft, y, 150, nameArea.getHeight());
        editors[i]->setBounds (editorLeft, y, editorWidth, nameArea.getHeight());
    }
}
