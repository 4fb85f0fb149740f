#pragma once

#include "ui/editors/KBaseEditor.h"

class KLuaDriverContainer;
class KUniqueName;

/** The page on which a Lua device driver is described: name, description, maker, device
    type, version, author, its analogue and Dante channel counts and its device-specific
    parameters. Every committed change goes into the driver container at once; a name or a
    description that another driver already has is never taken silently (the user is offered
    a free one). Design mode (display mode 0) edits; testing mode only shows.

    Refers to (does not own) its container; without a Lua driver container it shows nothing
    and ignores all input. Message thread. */
class KLuaDriverEditor : public KBaseEditor,
                         public juce::ComboBox::Listener,
                         public juce::TextEditor::Listener
{
public:
    explicit KLuaDriverEditor (KBaseContainer* container);
    ~KLuaDriverEditor() override;

    /** Fills every control from the driver, without change notifications; makes and deletes
        parameter rows to match the driver's parameters. */
    void KrefreshFromDriver();
    void KsetDisplayMode (int mode) override;
    void KupdateModeControls();
    /** The room the panel offers: the editor takes it less 20 by 60, at least 600 wide and
        800 (or 25 per row and 280) high. */
    void KsetAvailableSize (int width, int height);
    void KupdateEditorSize();
    /** Writes the text of one box into the driver (see the class comment for names and
        descriptions), then refreshes. */
    void KcommitTextField (juce::TextEditor& box);

    bool KisDesignMode() const noexcept { return designMode; }
    int KgetEditorWidth() const noexcept { return editorWidth; }
    int KgetEditorHeight() const noexcept { return editorHeight; }
    int KgetNumRows() const noexcept { return numRows; }
    /** (W - 600) / 2 for a component wider than 600, else 10. */
    int KgetMargin() const noexcept;

    /** The six text boxes and four count boxes, in the order of the page. */
    enum Field { nameField, descriptionField, manufacturerField, deviceTypeField, versionField, authorField, numTextFields };
    enum Count { inputCount, outputCount, danteInputCount, danteOutputCount, numCounts };

    // The controls, for the panel and for tests.
    juce::TextEditor& KgetTextBox (Field field) noexcept { return *textBoxes[field]; }
    juce::ComboBox& KgetCountBox (Count count) noexcept { return *countBoxes[count]; }
    juce::Label& KgetIDLabel() noexcept { return idLabel; }
    juce::Label& KgetCreationDateLabel() noexcept { return creationDateLabel; }
    juce::Label& KgetModificationDateLabel() noexcept { return modificationDateLabel; }
    juce::TextButton& KgetAddButton() noexcept { return addButton; }
    juce::Label* KgetRowNumberLabel (int row) const noexcept { return rowNumbers[row]; }
    juce::TextEditor* KgetRowNameBox (int row) const noexcept { return rowNames[row]; }
    juce::TextEditor* KgetRowDefaultBox (int row) const noexcept { return rowDefaults[row]; }
    juce::ComboBox* KgetRowTypeBox (int row) const noexcept { return rowTypes[row]; }
    juce::TextButton* KgetRowDeleteButton (int row) const noexcept { return rowDeletes[row]; }

    // --- framework ---

    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& box) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& box) override;
    void textEditorFocusLost (juce::TextEditor& box) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 kBackgroundColour = 0xffeaeaea;
    static constexpr juce::uint32 kLabelColour = 0xff323232;
    static constexpr juce::uint32 kButtonColour = 0xffffc0cb;
    static constexpr juce::uint32 kEditableColour = 0xffffffff;
    static constexpr juce::uint32 kReadOnlyColour = 0xffaaaaaa;

    /** The texts of the two duplicate questions; the suggestion follows. */
    static constexpr const char* kDuplicateNameQuestion =
        "Detected duplicated Lua Device name.\n\nDo you want to use the following suggested name instead.\n\n    - ";
    static constexpr const char* kDuplicateDescriptionQuestion =
        "Detected duplicated Lua Device description.\n\nDo you want to use the following suggested description instead.\n\n    - ";

private:
    KLuaDriverContainer* kgetDriver() const;
    /** The text when the registry does not hold it; otherwise the registry's first free
        variant of it, offered to the user: false when the user declines it. */
    static bool kchooseUniqueText (const juce::String& text, const KUniqueName& registry, const char* question,
                                   juce::String& chosen);
    void kcommitField (KLuaDriverContainer& driver, juce::TextEditor& box);
    void kcommitRow (KLuaDriverContainer& driver, juce::TextEditor& box);
    void kmakeRow (int row);
    void kdeleteRowsFrom (int row);
    void klayout();

    juce::Label titleLabel, idLabel, creationDateLabel, modificationDateLabel;
    juce::OwnedArray<juce::Label> fieldLabels;
    juce::OwnedArray<juce::TextEditor> textBoxes;
    juce::OwnedArray<juce::ComboBox> countBoxes;
    juce::Label sectionLabel, nameColumnLabel, defaultColumnLabel, typeColumnLabel;
    juce::TextButton addButton;

    juce::OwnedArray<juce::Label> rowNumbers;
    juce::OwnedArray<juce::TextEditor> rowNames;
    juce::OwnedArray<juce::TextEditor> rowDefaults;
    juce::OwnedArray<juce::ComboBox> rowTypes;
    juce::OwnedArray<juce::TextButton> rowDeletes;
    int numRows = 0;

    bool designMode = true;
    bool updating = false;
    int editorWidth = 600, editorHeight = 800;
    int availableWidth = 600, availableHeight = 800;

    JUCE_DECLARE_NON_COPYABLE (KLuaDriverEditor)
};
