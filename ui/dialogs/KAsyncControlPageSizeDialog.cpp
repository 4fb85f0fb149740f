/*
 * Asks for a width and height, either from a list of presets or typed as custom numbers.
 * KactivateDialog copies the presets and the starting size, fills the combo box and decides
 * whether custom entry is on. Choosing a preset overwrites the current size, choosing custom
 * unlocks the two fields, and a field's text reaches the current size only through
 * ktakeFieldEntry, which checks it. KgetSize returns that size, which Cancel and closing the
 * window set to zero, so the single cached instance must be activated again before it is reused.
 */
#include "ui/dialogs/KAsyncControlPageSizeDialog.h"

#include "foundation/KLocalizedText.h"
#include "ui/dialogs/KPromptLayout.h"
#include "ui/widgets/KLookAndFeel.h"

#include <algorithm>
#include <memory>

namespace
{
    std::unique_ptr<KAsyncControlPageSizeDialog>& cachedPageSizeDialog()
    {
        static std::unique_ptr<KAsyncControlPageSizeDialog> instance;
        return instance;
    }

    constexpr int kPageSizeHeadingRow = 423;  // "Select Panel Size"
    constexpr int kPageSizeWidthRow = 118;    // "Width"
    constexpr int kPageSizeHeightRow = 119;   // "Height"
    constexpr int kPageSizeCustomRow = 424;   // "Custom Defined Size"
    constexpr float kPageSizeFontHeight = 15.0f;

    void pageSizeSetUpLabel (juce::Component& dialog, juce::Label& label, const juce::String& text, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (kPageSizeFontHeight));
        label.setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kPromptColour));
        dialog.addAndMakeVisible (label);
    }
}

KAsyncControlPageSizeDialog::KAsyncControlPageSizeDialog()
{
    pageSizeSetUpLabel (*this, headingLabel, KUtility::KgetLocalizedText (kPageSizeHeadingRow), juce::Justification::centredLeft);
    pageSizeSetUpLabel (*this, widthLabel, KUtility::KgetLocalizedText (kPageSizeWidthRow) + " :", juce::Justification::centredRight);
    pageSizeSetUpLabel (*this, heightLabel, KUtility::KgetLocalizedText (kPageSizeHeightRow) + " :", juce::Justification::centredRight);

    sizeBox.setJustificationType (juce::Justification::centred);
    sizeBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (kEditableFieldColour));
    // Dark text: the shared look's light text would vanish on the light box.
    sizeBox.setColour (juce::ComboBox::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
    sizeBox.addListener (this);
    addAndMakeVisible (sizeBox);

    for (auto* field : { &widthField, &heightField })
    {
        field->setMultiLine (false);
        field->setFont (juce::Font (kPageSizeFontHeight));
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEditableFieldColour));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (KLookAndFeel::kLabelTextColour));
        field->addListener (this);
        addAndMakeVisible (*field);
    }

    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    cancelButton.setButtonText (KUtility::KgetLocalizedText (80));
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    setSize (width, height);
}

KAsyncControlPageSizeDialog::~KAsyncControlPageSizeDialog()
{
    sizeBox.removeListener (this);
    widthField.removeListener (this);
    heightField.removeListener (this);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

KAsyncControlPageSizeDialog* KAsyncControlPageSizeDialog::KgetInstance()
{
    auto& instance = cachedPageSizeDialog();
    if (instance == nullptr)
    {
        instance.reset (new KAsyncControlPageSizeDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KAsyncControlPageSizeDialog::KreleaseInstance);
    }
    return instance.get();
}

void KAsyncControlPageSizeDialog::KreleaseInstance()
{
    cachedPageSizeDialog().reset();
}

// These are the dialog's own dimensions; the size being chosen lives in currentWidth and
// currentHeight.
void KAsyncControlPageSizeDialog::KsetDefaultSize()
{
    width = 350;
    height = 180;
    setBounds (0, 0, width, height);
}

void KAsyncControlPageSizeDialog::KactivateDialog (int newWidth, int newHeight, int count, const juce::StringArray& names,
                                                   const juce::Array<int>& widths, const juce::Array<int>& heights, bool allowCustom)
{
    // Copies, so that the answer never reads the caller's lists after they are gone.
    presetCount = juce::jlimit (0, std::min ({ names.size(), widths.size(), heights.size() }), count);
    // The count was cut to the shortest list, so an index below it is valid in all three: a count
    // of 5 with lists of 4, 3 and 4 gives 3, and a negative count gives 0.
    presetWidths = widths;
    presetHeights = heights;
    currentWidth = newWidth;
    currentHeight = newHeight;

    if (count < 1 && allowCustom)
    {
        // The combo box keeps what the previous activation left in it.
        custom = true;
        kshowSizeFields();
        return;
    }

    custom = false;
    sizeBox.clear (juce::dontSendNotification);
    // The id is the preset's position plus one even when unnamed entries are skipped. If the
    // second of three names is empty, the items get ids 1 and 3, and comboBoxChanged still finds
    // the last one at index 2.
    for (int i = 1; i <= presetCount; ++i)
        if (names[i - 1].isNotEmpty())
            sizeBox.addItem (names[i - 1], i);

    if (allowCustom)
        if (const auto& customText = KUtility::KgetLocalizedText (kPageSizeCustomRow); customText.isNotEmpty())
            sizeBox.addItem (customText, kCustomSizeID);

    // The first preset that matches both dimensions is selected, so a duplicate further down is
    // not. Without a match and without custom entry the box shows no selection, and the starting
    // size stays the answer until a preset is chosen.
    bool found = false;
    for (int i = 0; i < presetCount && ! found; ++i)
    {
        if (presetWidths[i] == currentWidth && presetHeights[i] == currentHeight)
        {
            sizeBox.setSelectedId (i + 1, juce::dontSendNotification);
            found = true;
        }
    }

    if (! found && allowCustom)
    {
        sizeBox.setSelectedId (kCustomSizeID, juce::dontSendNotification);
        custom = true;
    }

    kshowSizeFields();
}

void KAsyncControlPageSizeDialog::KgetSize (int& outWidth, int& outHeight) const noexcept
{
    outWidth = currentWidth;
    outHeight = currentHeight;
}

bool KAsyncControlPageSizeDialog::KisValidSize (const juce::String& text)
{
    // Signs, spaces and decimal points fail here, so what follows deals with digits only.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return false;

    // More than four significant digits is larger than any size (and could overflow).
    const auto significant = text.trimCharactersAtStart ("0");
    // Leading zeros do not count: "00012" has two significant digits and goes on to the range
    // test, while "12345" stops here.
    if (significant.length() > 4)
        return false;

    // At most 9999 at this point, which an int holds. Text of zeros only has been trimmed to
    // nothing and converts to 0.
    const int value = significant.getIntValue();
    return value >= kSmallestSize && value <= kLargestSize;
}

// The fields show the current size in both modes but accept typing only in custom mode; with a
// preset chosen they are a read-only display of its size.
void KAsyncControlPageSizeDialog::kshowSizeFields()
{
    widthField.setText (juce::String (currentWidth), true);
    heightField.setText (juce::String (currentHeight), true);
    for (auto* field : { &widthField, &heightField })
    {
        field->setEnabled (custom);
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (custom ? kEditableFieldColour : kDisabledFieldColour));
    }
}

void KAsyncControlPageSizeDialog::ktakeFieldEntry (juce::TextEditor& field)
{
    // A reference, so the assignment below changes the member itself. Whatever is not widthField
    // is taken as the height, so callers must pass one of the two fields.
    auto& stored = (&field == &widthField) ? currentWidth : currentHeight;
    if (KisValidSize (field.getText()))
        stored = field.getText().getIntValue();
    // Runs after a refusal too: bad text is replaced by the stored number, and an accepted number
    // loses its leading zeros.
    field.setText (juce::String (stored), false);
}

void KAsyncControlPageSizeDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At width 350, f is 290, q is 72 and left is 30, which puts the four columns at 30, 102, 174
    // and 246. From width 460 on, f stays at 400 and the margins grow instead.
    const int f = std::min (w - 60, 400);
    const int q = f / 4;
    const int left = (w - f) / 2;

    headingLabel.setBounds (left, 20, f, 20);
    sizeBox.setBounds (left, 45, f, 20);
    widthLabel.setBounds (left, 85, q, 20);
    widthField.setBounds (left + q, 85, q, 20);
    heightLabel.setBounds (left + 2 * q, 85, q, 20);
    heightField.setBounds (left + 3 * q, 85, q, 20);
    okButton.setBounds (w / 2 - 110, h - 40, 70, 30);
    cancelButton.setBounds (w / 2 + 40, h - 40, 70, 30);
}

void KAsyncControlPageSizeDialog::paint (juce::Graphics& g)
{
    KPromptLayout::Kpaint (g, getLocalBounds());
}

void KAsyncControlPageSizeDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // A number typed but not yet confirmed by Return counts, as leaving the field would.
        if (custom)
        {
            ktakeFieldEntry (widthField);
            ktakeFieldEntry (heightField);
        }
        KcloseWithResult (0);
    }
    else if (button == &cancelButton)
    {
        // The zeros replace a size the user had already picked, so KgetSize cannot hand it out
        // after Cancel.
        currentWidth = 0;
        currentHeight = 0;
        KcloseWithResult (1);
    }
}

void KAsyncControlPageSizeDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &sizeBox)
        return;

    const int id = sizeBox.getSelectedId();
    if (id == kCustomSizeID)
    {
        // The current numbers are kept, so custom entry starts from the preset chosen before.
        custom = true;
    }
    else
    {
        custom = false;
        // No selection gives id 0 and must leave the size alone rather than read index -1.
        if (id >= 1 && id <= presetCount)
        {
            currentWidth = presetWidths[id - 1];
            currentHeight = presetHeights[id - 1];
        }
    }
    kshowSizeFields();
}

void KAsyncControlPageSizeDialog::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &widthField || &editor == &heightField)
        ktakeFieldEntry (editor);
}

void KAsyncControlPageSizeDialog::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == &widthField || &editor == &heightField)
        ktakeFieldEntry (editor);
}

// Escape discards the typed text without checking it and shows the last confirmed number again.
void KAsyncControlPageSizeDialog::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &widthField)
        widthField.setText (juce::String (currentWidth), false);
    else if (&editor == &heightField)
        heightField.setText (juce::String (currentHeight), false);
}

int KAsyncControlPageSizeDialog::KdialogDismissed()
{
    // Closing the window is Cancel: the editor must not resize the pages.
    currentWidth = 0;
    currentHeight = 0;
    return 1;
}
