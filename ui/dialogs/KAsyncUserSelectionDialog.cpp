/*
 * Shows a prompt over a combo box and keeps the outcome in selectedIndex. KgetInstance makes the
 * one cached dialog, KactivateDialog refills it for each question, and Ok reads the box at that
 * moment; no listener follows the selection while the user browses. Cancel and closing the window
 * both leave -1 and end with 1.
 */
#include "ui/dialogs/KAsyncUserSelectionDialog.h"

#include "ui/dialogs/KPromptLayout.h"
#include "ui/widgets/KLookAndFeel.h"

#include <memory>

namespace
{
    std::unique_ptr<KAsyncUserSelectionDialog>& cachedSelectionDialog()
    {
        static std::unique_ptr<KAsyncUserSelectionDialog> instance;
        return instance;
    }
}

KAsyncUserSelectionDialog::KAsyncUserSelectionDialog()
{
    KPromptLayout::KsetUp (*this, promptLabel, fontHeight, okButton, cancelButton);
    choiceBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (kEditableFieldColour));
    // Dark text: the shared look's light text would vanish on the light field.
    choiceBox.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    addAndMakeVisible (choiceBox);
    okButton.addListener (this);
    cancelButton.addListener (this);
    setSize (width, height);
}

KAsyncUserSelectionDialog::~KAsyncUserSelectionDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

KAsyncUserSelectionDialog* KAsyncUserSelectionDialog::KgetInstance()
{
    auto& instance = cachedSelectionDialog();
    if (instance == nullptr)
    {
        instance.reset (new KAsyncUserSelectionDialog());
        // Needed for each new instance, because KreleaseCachedDialogs empties the registry; a hook
        // that is still listed is not added twice.
        KregisterCachedDialogRelease (kReleaseRank, &KAsyncUserSelectionDialog::KreleaseInstance);
    }
    return instance.get();
}

void KAsyncUserSelectionDialog::KreleaseInstance()
{
    cachedSelectionDialog().reset();
}

void KAsyncUserSelectionDialog::KactivateDialog (const juce::String& prompt, const juce::StringArray& items)
{
    promptLabel.setText (prompt, juce::dontSendNotification);
    // Entries of the previous question must go first, since the ids start at 1 again. Items "A",
    // "" and "C" then give two entries with ids 1 and 3.
    choiceBox.clear (juce::dontSendNotification);

    // An empty item is left out, but the later items keep the ids of their positions.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].isNotEmpty())
            choiceBox.addItem (items[i], i + 1);

    // With no items the box stays empty and the index is -1 from the start.
    if (items.isEmpty())
    {
        selectedIndex = -1;
        return;
    }

    selectedIndex = 0;
    // Id 0 means no selection in a juce::ComboBox. It is used when every item was empty; Ok then
    // reads -1.
    choiceBox.setSelectedId (choiceBox.getNumItems() > 0 ? choiceBox.getItemId (0) : 0, juce::sendNotificationAsync);
}

void KAsyncUserSelectionDialog::resized()
{
    const auto boxes = KPromptLayout::Kcompute (width, height, rowHeight);
    promptLabel.setBounds (boxes.prompt);
    choiceBox.setBounds (boxes.field);
    okButton.setBounds (boxes.ok);
    cancelButton.setBounds (boxes.cancel);
}

void KAsyncUserSelectionDialog::paint (juce::Graphics& g)
{
    KPromptLayout::Kpaint (g, getLocalBounds());
}

void KAsyncUserSelectionDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // Settled before closing, because KcloseWithResult may call the receivers before it
        // returns.
        selectedIndex = choiceBox.getSelectedItemIndex();
        KcloseWithResult (0);
    }
    else if (button == &cancelButton)
    {
        selectedIndex = -1;
        KcloseWithResult (1);
    }
}

int KAsyncUserSelectionDialog::KdialogDismissed()
{
    // Closing the window is Cancel, never a choice of the entry that happened to be shown.
    selectedIndex = -1;
    return 1;
}
