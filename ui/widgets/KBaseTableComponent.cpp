/*
 * Provides the text, choice and button cells of a table and passes their edits and clicks to the
 * owning screen with the cell's row and column. Text and choice cells remember the last value that
 * stood: the screen's setters fill it, a commit asks the screen, and a refusal puts it back.
 * Without an owner, edits stand and clicks go nowhere.
 */
#include "ui/widgets/KBaseTableComponent.h"

#include "ui/widgets/KBaseTableScreen.h"

KBaseTableComponent::KBaseTableComponent (int cellRow, int cellColumnID, KBaseTableScreen* cellOwner)
    : owner (cellOwner), row (cellRow), columnID (cellColumnID)
{
}

void KBaseTableComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (kGridColour));
    g.drawLine (0.0f, h, w, h);
    g.drawLine (w, 0.0f, w, h);
}

void KBaseTableComponent::resized()
{
    // The margin keeps the inner widget off the edges, where it would cover the grid lines that
    // this component paints beneath its children.
    if (auto* inner = KgetCellComponent())
        inner->setBounds (getLocalBounds().reduced (kCellMargin));
}

//==============================================================================
KTextEditorTableComponent::KTextEditorTableComponent (int cellRow, int cellColumnID, KBaseTableScreen* cellOwner)
    : KBaseTableComponent (cellRow, cellColumnID, cellOwner)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.addListener (this);
    addAndMakeVisible (editor);
}

KTextEditorTableComponent::~KTextEditorTableComponent()
{
    editor.removeListener (this);
}

void KTextEditorTableComponent::KsetText (const juce::String& text)
{
    rememberedText = text;
    editor.setText (text, true);
}

void KTextEditorTableComponent::textEditorReturnKeyPressed (juce::TextEditor& source)
{
    commit (source);
}

void KTextEditorTableComponent::textEditorEscapeKeyPressed (juce::TextEditor& source)
{
    source.setText (rememberedText, true);
}

void KTextEditorTableComponent::textEditorFocusLost (juce::TextEditor& source)
{
    commit (source);
}

void KTextEditorTableComponent::commit (juce::TextEditor& source)
{
    // There is no comparison with rememberedText, so the screen is asked on each Return and each
    // loss of focus, even for an unchanged text.
    const auto text = source.getText();
    if (owner != nullptr && ! owner->KtextCellChanged (row, columnID, text))
    {
        source.setText (rememberedText, true);
        return;
    }
    // The screen may have refilled the cell while it took the text (a re-sorted table).
    rememberedText = source.getText();
}

//==============================================================================
KComboBoxTableComponent::KComboBoxTableComponent (int cellRow, int cellColumnID, KBaseTableScreen* cellOwner)
    : KBaseTableComponent (cellRow, cellColumnID, cellOwner)
{
    comboBox.addListener (this);
    addAndMakeVisible (comboBox);
}

KComboBoxTableComponent::~KComboBoxTableComponent()
{
    comboBox.removeListener (this);
}

void KComboBoxTableComponent::KsetItems (const juce::StringArray& texts, const juce::Array<int>& itemIDs, int count)
{
    comboBox.clear (juce::dontSendNotification);
    // The smallest of the three bounds the loop, so a count larger than either list is harmless.
    // An ID of 0 is skipped because juce::ComboBox uses it for "nothing selected". The remembered
    // ID is left as it was, so KsetSelectedID has to follow a refill to select an item.
    const int available = juce::jmin (count, texts.size(), itemIDs.size());
    for (int i = 0; i < available; ++i)
        if (texts[i].isNotEmpty() && itemIDs[i] != 0)
            comboBox.addItem (texts[i], itemIDs[i]);
}

void KComboBoxTableComponent::KsetSelectedID (int itemID)
{
    rememberedItemID = itemID;
    comboBox.setSelectedId (itemID, juce::dontSendNotification);
}

void KComboBoxTableComponent::comboBoxChanged (juce::ComboBox* source)
{
    if (source != &comboBox)
        return;

    const int id = comboBox.getSelectedId();
    if (id == kUnselectableItemID)
    {
        // Putting the old item back notifies this method again, later. If 3 was remembered and
        // 9999 picked, the second call finds 3 selected and, in a cell with an owner, ends at the
        // comparison with rememberedItemID without asking the screen.
        comboBox.setSelectedId (rememberedItemID, juce::sendNotificationAsync);
        return;
    }
    if (owner == nullptr)
    {
        rememberedItemID = id;
        return;
    }
    // Ends the callback that follows a restored choice; without it, the screen would be asked
    // about its own refusal.
    if (id == rememberedItemID)
        return;

    // The screen may have shown other values in the cell meanwhile (a re-sorted table): what
    // the box shows now is what the cell stands for.
    if (owner->KcomboCellChanged (row, columnID, id))
        rememberedItemID = comboBox.getSelectedId();
    else
        comboBox.setSelectedId (rememberedItemID, juce::sendNotificationAsync);
}

//==============================================================================
KButtonTableComponent::KButtonTableComponent (int cellRow, int cellColumnID, KBaseTableScreen* cellOwner,
                                              const juce::String& buttonText, int cellActionID)
    : KBaseTableComponent (cellRow, cellColumnID, cellOwner), actionID (cellActionID), button (buttonText)
{
    button.addListener (this);
    addAndMakeVisible (button);
}

KButtonTableComponent::~KButtonTableComponent()
{
    button.removeListener (this);
}

void KButtonTableComponent::KsetButtonColour (juce::Colour colour)
{
    button.setColour (juce::TextButton::buttonColourId, colour);
}

void KButtonTableComponent::buttonClicked (juce::Button* source)
{
    // The cell keeps no state for a click; actionID lets the screen tell apart buttons that do
    // different things.
    if (source == &button && owner != nullptr)
        owner->KbuttonCellClicked (row, columnID, actionID);
}
