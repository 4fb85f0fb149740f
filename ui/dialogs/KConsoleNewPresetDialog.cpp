/*
 * Lets the user create a project preset by choosing a free number and a name. Each activation
 * stores the container and slot count, then offers the unused numbers and a suggested name. Ok and
 * the Return key share one path that checks the input against the container's current names and
 * adds the preset. The dialog ends with the zero-based ID of the new preset, or with the no-preset
 * result on cancel or when adding fails. The container is kept as a plain pointer, so it must stay
 * valid while the dialog can still be confirmed.
 */
#include "ui/dialogs/KConsoleNewPresetDialog.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "project/KProjectPresetContainer.h"

#include <memory>

namespace
{
    std::unique_ptr<KConsoleNewPresetDialog>& cachedNewPresetDialog()
    {
        static std::unique_ptr<KConsoleNewPresetDialog> instance;
        return instance;
    }

    constexpr int kDialogWidth = 480;
    constexpr int kDialogHeight = 260;
    // Caps both the numbers offered and the IDs accepted, so valid IDs run from 0 to 199 even if
    // the caller passes a larger count.
    constexpr int kNumPresetIDs = 200;

    void setUpPromptLabel (juce::Label& label, const juce::String& text, float height, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (height));
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        // Clicks on the text go through to the component behind it.
        label.setInterceptsMouseClicks (false, false);
    }
}

KConsoleNewPresetDialog* KConsoleNewPresetDialog::KgetInstance()
{
    auto& instance = cachedNewPresetDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleNewPresetDialog());
        KBaseDialog::KregisterCachedDialogRelease (kReleaseRank, &KConsoleNewPresetDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleNewPresetDialog::KreleaseInstance()
{
    cachedNewPresetDialog().reset();
}

KConsoleNewPresetDialog::KConsoleNewPresetDialog()
{
    setUpPromptLabel (descriptionLabel, {}, 18.0f, juce::Justification::centred);
    setUpPromptLabel (numberLabel, KUtility::KgetLocalizedText (301), 15.0f, juce::Justification::centredLeft);
    setUpPromptLabel (nameLabel, KUtility::KgetLocalizedText (302), 15.0f, juce::Justification::centredLeft);
    numberBox.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    numberBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (kEditableFieldColour));
    nameEditor.setFont (juce::Font (15.0f));
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEditableFieldColour));
    // Needed for the Return key to reach this dialog.
    nameEditor.addListener (this);
    muteToggle.setButtonText (KUtility::KgetLocalizedText (300));
    muteToggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    okButton.addListener (this);
    cancelButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &descriptionLabel, &numberLabel, &numberBox, &nameLabel,
                                                                 &nameEditor, &muteToggle, &okButton, &cancelButton })
        addAndMakeVisible (child);
    setSize (kDialogWidth, kDialogHeight);
}

// With a null container the fields stay untouched, and confirming later just closes without a
// preset.
void KConsoleNewPresetDialog::KactivateDialog (KProjectPresetContainer* container, int count, const juce::String& prompt)
{
    presetContainer = container;
    slotCount = count;
    if (container == nullptr)
        return;

    descriptionLabel.setText (prompt, juce::dontSendNotification);
    nameEditor.clear();
    numberBox.clear (juce::dontSendNotification);
    const auto names = container->KgetPresetNameTable();
    // Item IDs are the shown one-based numbers, since a combo box uses 0 for no selection. If
    // slots 0 and 1 are named and the count is 5, the box offers 3, 4 and 5, picks 3, and the name
    // becomes "Preset 3".
    for (int number = 1; number <= juce::jmin (count, kNumPresetIDs); ++number)
        if (names[number - 1].isEmpty())
            numberBox.addItem (juce::String (number), number);

    if (numberBox.getNumItems() > 0)
        numberBox.setSelectedItemIndex (0, juce::dontSendNotification);
    nameEditor.setText ("Preset " + juce::String (numberBox.getSelectedId()), false);
}

// Input errors show a warning and return with the dialog still open, so the user can correct them;
// only success, a missing container or a failed add closes it.
void KConsoleNewPresetDialog::KcreatePreset()
{
    if (presetContainer == nullptr)
    {
        KcloseWithResult (kNoPresetCreated);
        return;
    }

    // Turns the shown number into a zero-based ID, so 3 becomes 2. With nothing selected, 0 - 1
    // wraps to 65535 and the range check below rejects it.
    const auto id = (juce::uint16) (numberBox.getSelectedId() - 1);
    const auto name = nameEditor.getText();
    // Fetched again rather than kept from the activation, so the checks see the names as they are
    // now.
    const auto names = presetContainer->KgetPresetNameTable();

    // The range tests come first, so the name lookup runs only for an ID within both limits.
    if (id >= slotCount || id >= kNumPresetIDs || names[id].isNotEmpty())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (86));
        return;
    }
    if (name.isEmpty())
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (87));
        return;
    }
    // The comparison is case-sensitive: "preset 3" is accepted beside "Preset 3". A duplicate also
    // clears the editor, unlike the other warnings.
    if (names.contains (name, false))
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (88));
        nameEditor.clear();
        return;
    }

    // The toggle is passed inverted: ticked gives false as the last argument.
    if (presetContainer->KaddProjectPresetData (id, name, ! muteToggle.getToggleState()))
    {
        KcloseWithResult (id);
        return;
    }
    KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (89));
    KcloseWithResult (kNoPresetCreated);
}

void KConsoleNewPresetDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcreatePreset();
    else if (button == &cancelButton)
        KcloseWithResult (kNoPresetCreated);
}

void KConsoleNewPresetDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    KcreatePreset();
}

void KConsoleNewPresetDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // The column is at most 400 wide and centred. At 480 by 260 it starts at 40, and the buttons
    // stand at 130 and 280, each 40 pixels from the middle.
    const int w = juce::jmin (width - 40, 400);
    const int left = (width - w) / 2;
    descriptionLabel.setBounds (left, 20, w, 25);
    numberLabel.setBounds (left, 50, w, 20);
    numberBox.setBounds (left, 75, w, 20);
    nameLabel.setBounds (left, 100, w, 20);
    nameEditor.setBounds (left, 125, w, 20);
    muteToggle.setBounds (left, 165, w, 20);
    okButton.setBounds (width / 2 - 110, height - 40, 70, 30);
    cancelButton.setBounds (width / 2 + 40, height - 40, 70, 30);
}

void KConsoleNewPresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
