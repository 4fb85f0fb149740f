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
    const auto text = source.getText();
    if (owner != nullptr && ! owner->KtextCellChanged (row, columnID, text))
    {
        source.setText (rememberedText, true);
        return;
    }
    rememberedText = text;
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

void KComboBoxTableComponent::comboBoxChanged (juce::ComboBox* source)
{
    if (source != &comboBox)
        return;

    const int id = comboBox.getSelectedId();
    if (id == kUnselectableItemID)
    {
        comboBox.setSelectedId (rememberedItemID, juce::sendNotificationAsync);
        return;
    }
    if (owner == nullptr)
    {
        rememberedItemID = id;
        return;
    }
    if (id == rememberedItemID)
        return;

    if (owner->KcomboCellChanged (row, columnID, id))
        rememberedItemID = id;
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
    if (source == &button && owner != nullptr)
        owner->KbuttonCellClicked (row, columnID, actionID);
}
