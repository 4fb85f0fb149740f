/*
 * Lets a path be picked or emptied with two buttons, whose clicks both arrive in buttonClicked.
 * The stored path and the field's text are changed together, without a notification from the
 * editor. Only the click routes report, so KsetValue and the mixed marker stay silent. The chooser
 * is a replaceable function, and its start folder is shared through the system settings.
 */
#include "ui/widgets/KFileSelectionBox.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"

namespace
{
    constexpr int kFileBoxSelectTextRow = 651;  // "Select..."
    constexpr int kFileBoxClearTextRow = 35;    // "Clear"
    constexpr int kFileBoxTitleMessageRow = 7;  // "Please select the property file."
    constexpr int kFileBoxButtonsLeft = 30;

    // The console's file chooser request: the installed dialog handler answers it.
    juce::File chooseThroughDialogSeam (const juce::String& title, const juce::File& startFolder, const juce::String& patterns)
    {
        return KUtility::KshowFileChooser (KDialogKind::openFile, title, startFolder, patterns);
    }
}

KFileSelectionBox::KFileSelectionBox()
    : selectButton (KUtility::KgetLocalizedText (kFileBoxSelectTextRow)),
      clearButton (KUtility::KgetLocalizedText (kFileBoxClearTextRow)),
      fileChooser (chooseThroughDialogSeam)
{
    pathEditor.setEnabled (false);
    pathEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (kEnabledBackgroundColour));
    selectButton.addListener (this);
    clearButton.addListener (this);
    panel.addAndMakeVisible (pathEditor);
    panel.addAndMakeVisible (selectButton);
    panel.addAndMakeVisible (clearButton);
}

KFileSelectionBox::~KFileSelectionBox()
{
    selectButton.removeListener (this);
    clearButton.removeListener (this);
}

void KFileSelectionBox::KsetValue (const juce::String& newPath)
{
    // While the box is mixed, newPath is dropped, not kept for later.
    if (KisMixed())
    {
        KshowMixedValue();
        return;
    }

    if (newPath != path || path == kMixedValueText)
    {
        path = newPath;
        pathEditor.setText (path, false);
    }
}

void KFileSelectionBox::KsetEnabled (bool shouldBeEnabled)
{
    // The path field stays disabled: only the buttons change the path.
    pathEditor.setColour (juce::TextEditor::backgroundColourId,
                          juce::Colour (shouldBeEnabled ? kEnabledBackgroundColour : kDisabledBackgroundColour));
    selectButton.setEnabled (shouldBeEnabled);
    clearButton.setEnabled (shouldBeEnabled);
}

void KFileSelectionBox::KshowMixedValue()
{
    // The marker is stored as the path itself, so KgetValue returns it, and a file chosen next
    // counts as a change.
    path = kMixedValueText;
    pathEditor.setText (path, false);
}

void KFileSelectionBox::buttonClicked (juce::Button* source)
{
    if (source == &selectButton)
    {
        selectFile();
    }
    else if (source == &clearButton)
    {
        path = juce::String();
        pathEditor.setText (path, false);
        // Reports even when the path was already empty, unlike selectFile, which skips an
        // unchanged path.
        KreportValue (path);
    }
}

void KFileSelectionBox::selectFile()
{
    auto& settings = KUtility::KgetSystemSettings();
    const auto chosen = fileChooser (KUtility::KgetLocalizedMessageText (kFileBoxTitleMessageRow), settings.lastBrowseFolder,
                                     filePattern);
    if (chosen == juce::File())
        return;

    // Stored before the checks below, so the folder moves even when the chosen file is the current
    // one or does not exist.
    settings.lastBrowseFolder = chosen.getParentDirectory();
    const auto chosenPath = chosen.getFullPathName();
    if (chosen.existsAsFile() && chosenPath != path)
    {
        path = chosenPath;
        pathEditor.setText (path, false);
        KreportValue (path);
    }
}

void KFileSelectionBox::Panel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The buttons share the width right of the left margin: at 230 by 40 each is 100 wide, from 30
    // and from 130, in the 19 pixels below y = 21.
    const int buttonWidth = (w - kFileBoxButtonsLeft) / 2;
    box.pathEditor.setBounds (0, 0, w, h / 2);
    box.selectButton.setBounds (kFileBoxButtonsLeft, h / 2 + 1, buttonWidth, h / 2 - 1);
    box.clearButton.setBounds (w - buttonWidth, h / 2 + 1, buttonWidth, h / 2 - 1);
}
