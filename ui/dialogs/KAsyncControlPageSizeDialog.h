#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KTextEditor.h"

/** Asks for the size of a control page: a combo box of the page type's preset sizes (and,
    where the type allows it, "Custom Defined Size") over a width and a height field, which
    are editable only for a custom size. Accepted sizes lie between 200 and 3000. Ok ends it
    with 0; Cancel, Escape and closing the window set the size to 0 by 0 and end it with 1.
    Message thread. */
class KAsyncControlPageSizeDialog : public KBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener,
                                    public juce::ComboBox::Listener,
                                    public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 4;

    /** The combo box id of "Custom Defined Size". */
    static constexpr int kCustomSizeID = 10000;

    static constexpr int kSmallestSize = 200;
    static constexpr int kLargestSize = 3000;

    /** The colours of the number fields while editable and while locked to a preset. */
    static constexpr juce::uint32 kDisabledFieldColour = 0xff9a9a9a;

    ~KAsyncControlPageSizeDialog() override;

    static KAsyncControlPageSizeDialog* KgetInstance();
    static void KreleaseInstance();

    /** 350 by 180; the editor calls it before each activation. */
    void KsetDefaultSize();

    /** Shows the current size and the page type's presets (entry i under id i + 1, empty
        names left out), the matching preset selected or else "Custom Defined Size" where
        allowed. The lists are copied; count is bounded by the shortest of them. */
    void KactivateDialog (int currentWidth, int currentHeight, int count, const juce::StringArray& names,
                          const juce::Array<int>& widths, const juce::Array<int>& heights, bool allowCustom);

    /** The chosen size; 0 by 0 after Cancel. */
    void KgetSize (int& outWidth, int& outHeight) const noexcept;

    /** Digits only, with a value in 200..3000. */
    static bool KisValidSize (const juce::String& text);

    bool KisCustomSize() const noexcept { return custom; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    int KdialogDismissed() override;

    juce::Label& KgetHeadingLabel() noexcept { return headingLabel; }
    juce::Label& KgetWidthLabel() noexcept { return widthLabel; }
    juce::Label& KgetHeightLabel() noexcept { return heightLabel; }
    juce::ComboBox& KgetSizeBox() noexcept { return sizeBox; }
    KTextEditor& KgetWidthField() noexcept { return widthField; }
    KTextEditor& KgetHeightField() noexcept { return heightField; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

private:
    KAsyncControlPageSizeDialog();

    /** Fills both fields from the stored size and locks them unless the size is custom. */
    void kshowSizeFields();

    /** A field's entry, when valid, becomes the stored value; the field then shows it. */
    void ktakeFieldEntry (juce::TextEditor& field);

    int width = 400;
    int height = 180;
    juce::Label headingLabel;
    juce::Label widthLabel;
    juce::Label heightLabel;
    juce::ComboBox sizeBox;
    KTextEditor widthField { false };
    KTextEditor heightField { false };
    juce::TextButton okButton;
    juce::TextButton cancelButton;
    int presetCount = 0;
    juce::Array<int> presetWidths;
    juce::Array<int> presetHeights;
    int currentWidth = 0;
    int currentHeight = 0;
    bool custom = false;

    JUCE_DECLARE_NON_COPYABLE (KAsyncControlPageSizeDialog)
};
