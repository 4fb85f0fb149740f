/*
 * Shows a prompt over a one-line text field and leaves the answer in resultText. KgetInstance
 * makes the one cached dialog; the caller then fills it with KactivateTextInput, after
 * KactivateNumberInput if it wants the compact layout. Each way out settles resultText first and
 * then ends with 0 or 1, so the answer is ready when the result arrives. The width and height
 * fields, not the component's bounds, drive the layout.
 */
#include "ui/dialogs/KAsyncUserInputDialog.h"

#include "ui/dialogs/KPromptLayout.h"
#include "ui/widgets/KLookAndFeel.h"

#include <memory>

namespace
{
    std::unique_ptr<KAsyncUserInputDialog>& cachedInputDialog()
    {
        static std::unique_ptr<KAsyncUserInputDialog> instance;
        return instance;
    }
}

KAsyncUserInputDialog::KAsyncUserInputDialog()
{
    KPromptLayout::KsetUp (*this, promptLabel, fontHeight, okButton, cancelButton);
    inputField.setMultiLine (false);
    inputField.setFont (juce::Font ((float) fontHeight));
    inputField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEditableFieldColour));
    // Dark text: the shared look's light text would vanish on the light field.
    inputField.setColour (juce::TextEditor::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    inputField.addListener (this);
    addAndMakeVisible (inputField);
    okButton.addListener (this);
    cancelButton.addListener (this);
    setSize (width, height);
}

KAsyncUserInputDialog::~KAsyncUserInputDialog()
{
    inputField.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

KAsyncUserInputDialog* KAsyncUserInputDialog::KgetInstance()
{
    auto& instance = cachedInputDialog();
    if (instance == nullptr)
    {
        instance.reset (new KAsyncUserInputDialog());
        // KreleaseCachedDialogs empties the registry, so every newly made instance has to register
        // its hook again.
        KregisterCachedDialogRelease (kReleaseRank, &KAsyncUserInputDialog::KreleaseInstance);
    }
    return instance.get();
}

// Pointers obtained from KgetInstance dangle after this; the next KgetInstance call makes a fresh
// dialog with the default layout.
void KAsyncUserInputDialog::KreleaseInstance()
{
    cachedInputDialog().reset();
}

void KAsyncUserInputDialog::KactivateNumberInput (int newFontHeight)
{
    width = 350;
    height = 150;
    rowHeight = 20;
    fontHeight = newFontHeight;
    promptLabel.setFont (juce::Font ((float) fontHeight));
    inputField.setFont (juce::Font ((float) fontHeight));
    setSize (width, height);
    // setSize calls resized only when the size changes, so this call lays out a dialog that is
    // already 350 by 150.
    resized();
}

void KAsyncUserInputDialog::KactivateTextInput (const juce::String& prompt, const juce::String& initialText)
{
    resultText = initialText;
    promptLabel.setText (prompt, juce::dontSendNotification);
    inputField.setText (initialText, true);
}

void KAsyncUserInputDialog::resized()
{
    const auto boxes = KPromptLayout::Kcompute (width, height, rowHeight);
    promptLabel.setBounds (boxes.prompt);
    inputField.setBounds (boxes.field);
    okButton.setBounds (boxes.ok);
    cancelButton.setBounds (boxes.cancel);
}

void KAsyncUserInputDialog::paint (juce::Graphics& g)
{
    KPromptLayout::Kpaint (g, getLocalBounds());
}

// A click on the dialog's bare area takes the keyboard focus away from the text field.
void KAsyncUserInputDialog::mouseDown (const juce::MouseEvent&)
{
    juce::Component::unfocusAllComponents();
}

void KAsyncUserInputDialog::buttonClicked (juce::Button* button)
{
    juce::Component::unfocusAllComponents();

    if (button == &okButton)
    {
        // Stored before closing: without an enclosing window KcloseWithResult calls the receivers
        // at once, and they may read the answer.
        resultText = inputField.getText();
        KcloseWithResult (0);
    }
    else if (button == &cancelButton)
    {
        resultText.clear();
        KcloseWithResult (1);
    }
}

void KAsyncUserInputDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Read before the focus goes, so nothing that runs on focus loss can change the answer.
    resultText = inputField.getText();
    juce::Component::unfocusAllComponents();
    KcloseWithResult (0);
}

void KAsyncUserInputDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    resultText.clear();
    KcloseWithResult (1);
}

int KAsyncUserInputDialog::KdialogDismissed()
{
    // Closing the window is Cancel: the caller must not take the initial text as entered.
    resultText.clear();
    return 1;
}
