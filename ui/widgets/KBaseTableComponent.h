#pragma once

#include "ui/widgets/KTextEditor.h"

class KBaseTableScreen;

/** An editable cell of a table screen: a grid cell whose inner widget fills it less a
    2-pixel margin, and which asks its screen (the owner, not owned, may be null) whether an
    edit may stand. Made and deleted by the screen. Message thread only. */
class KBaseTableComponent : public juce::Component
{
public:
    static constexpr int kCellMargin = 2;
    static constexpr juce::uint32 kGridColour = 0xff808080;

    KBaseTableComponent (int row, int columnID, KBaseTableScreen* owner);
    ~KBaseTableComponent() override = default;

    /** The inner widget; the screen fills a combo cell's items through it. */
    virtual juce::Component* KgetCellComponent() = 0;

    int KgetRow() const noexcept { return row; }
    int KgetColumnID() const noexcept { return columnID; }

    /** The grid: a line along the bottom edge and one along the right edge. */
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    KBaseTableScreen* const owner;
    const int row;
    const int columnID;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseTableComponent)
};

/** A text cell: Return and leaving the cell ask the screen to keep the text, and a refusal
    puts the remembered text back; Escape puts it back too. */
class KTextEditorTableComponent : public KBaseTableComponent,
                                  public juce::TextEditor::Listener
{
public:
    KTextEditorTableComponent (int row, int columnID, KBaseTableScreen* owner);
    ~KTextEditorTableComponent() override;

    /** The text the cell holds; shown at once. */
    void KsetText (const juce::String& text);

    const juce::String& KgetText() const noexcept { return rememberedText; }

    juce::Component* KgetCellComponent() override { return &editor; }
    KTextEditor& KgetEditor() noexcept { return editor; }

    void textEditorReturnKeyPressed (juce::TextEditor& source) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& source) override;
    void textEditorFocusLost (juce::TextEditor& source) override;

private:
    void commit (juce::TextEditor& source);

    juce::String rememberedText;
    KTextEditor editor { true };
};

/** A choice cell: the screen fills its combo box. A new choice is kept only when the screen
    agrees; the item ID 9999 can be shown but never chosen. */
class KComboBoxTableComponent : public KBaseTableComponent,
                                public juce::ComboBox::Listener
{
public:
    static constexpr int kUnselectableItemID = 9999;

    KComboBoxTableComponent (int row, int columnID, KBaseTableScreen* owner);
    ~KComboBoxTableComponent() override;

    juce::Component* KgetCellComponent() override { return &comboBox; }
    juce::ComboBox& KgetComboBox() noexcept { return comboBox; }

    /** Empties the box, then adds the first count (text, item ID) pairs in order, skipping a
        pair with an empty text or the ID 0. */
    void KsetItems (const juce::StringArray& texts, const juce::Array<int>& itemIDs, int count);

    /** Remembers the item as the cell's own and selects it, without notification. */
    void KsetSelectedID (int itemID);

    int KgetRememberedItemID() const noexcept { return rememberedItemID; }

    void comboBoxChanged (juce::ComboBox* source) override;

private:
    int rememberedItemID = 0;
    juce::ComboBox comboBox;
};

/** A button cell that tells the screen of each click with its action ID. */
class KButtonTableComponent : public KBaseTableComponent,
                              public juce::Button::Listener
{
public:
    KButtonTableComponent (int row, int columnID, KBaseTableScreen* owner, const juce::String& buttonText, int actionID);
    ~KButtonTableComponent() override;

    /** The face colour of the button. */
    void KsetButtonColour (juce::Colour colour);

    juce::Component* KgetCellComponent() override { return &button; }
    juce::TextButton& KgetButton() noexcept { return button; }

    void buttonClicked (juce::Button* source) override;

private:
    const int actionID;
    juce::TextButton button;
};
