#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

/** A prompt with a combo box: asks the engineer to pick one entry and keeps the position of the
    chosen entry for the caller (-1 when cancelled or when there was nothing to choose). Ok ends
    it with 0, Cancel and closing the window with 1. Message thread. */
class KAsyncUserSelectionDialog : public KBaseDialog,
                                  public juce::Component,
                                  public juce::Button::Listener,
                                  public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 3;

    ~KAsyncUserSelectionDialog() override;

    static KAsyncUserSelectionDialog* KgetInstance();
    static void KreleaseInstance();

    /** Shows the prompt and the non-empty items (item i under id i + 1) and selects the first
        entry shown. */
    void KactivateDialog (const juce::String& prompt, const juce::StringArray& items);

    int KgetSelectedIndex() const noexcept { return selectedIndex; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

    juce::Label& KgetPromptLabel() noexcept { return promptLabel; }
    juce::ComboBox& KgetChoiceBox() noexcept { return choiceBox; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

private:
    KAsyncUserSelectionDialog();

    int selectedIndex = -1;
    int width = 400;
    int height = 200;
    int fontHeight = kHeadingFontHeight;
    int rowHeight = 25;
    juce::Label promptLabel;
    juce::ComboBox choiceBox;
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE (KAsyncUserSelectionDialog)
};
