#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KTextEditor.h"

/** A prompt with a one-line text field: keeps the entered text for the caller (empty when
    cancelled). Ok and Return end it with 0, Cancel, Escape and closing the window with 1.
    Message thread. */
class KAsyncUserInputDialog : public KBaseDialog,
                              public juce::Component,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 2;

    ~KAsyncUserInputDialog() override;

    static KAsyncUserInputDialog* KgetInstance();
    static void KreleaseInstance();

    /** The smaller layout (350 by 150, rows of 20) with this font height for label and field;
        kept for later activations. */
    void KactivateNumberInput (int newFontHeight);

    /** Shows the prompt and the initial text, which is the answer until a button or key
        changes it. */
    void KactivateTextInput (const juce::String& prompt, const juce::String& initialText);

    const juce::String& KgetUserInput() const noexcept { return resultText; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    int KdialogDismissed() override;

    juce::Label& KgetPromptLabel() noexcept { return promptLabel; }
    KTextEditor& KgetInputField() noexcept { return inputField; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

private:
    KAsyncUserInputDialog();

    juce::String resultText;
    int width = 400;
    int height = 200;
    int fontHeight = kHeadingFontHeight;
    int rowHeight = 25;
    juce::Label promptLabel;
    KTextEditor inputField { false };
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE (KAsyncUserInputDialog)
};
