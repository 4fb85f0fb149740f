/*
 * Shows a driver's Lua script in a code editor and routes each edit according to the display mode.
 * Document callbacks meet in ktextChanged: design mode writes the whole text to the driver
 * container, while testing mode only raises two flags, one for the Apply button and one for text
 * the container does not have yet. Replacing the script text from code must happen with the
 * loading flag set, or it would count as a user edit. Mode and size changes both end in klayout,
 * which places the controls from the mode and the stored editor size.
 */
#include "ui/editors/KLuaDriverScriptEditor.h"

#include "foundation/KLocalizedText.h"
#include "project/KLuaDriverContainer.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    // Rows of the interface text table.
    constexpr int kScriptTextClear = 35;
    constexpr int kScriptTextLuaScriptEditor = 905;
    constexpr int kScriptTextLuaScriptBody = 906;
    constexpr int kScriptTextConsoleLog = 907;
    constexpr int kScriptTextApplyScript = 908;

    constexpr int kScriptMinimumWidth = 600;
    constexpr int kScriptMinimumDesignHeight = 250;
    constexpr int kScriptMinimumTestingHeight = 580;
    constexpr int kScriptViewTopDesign = 30;
    // The console view ends at 55 + 300 = 355, so in testing mode the script row starts below it
    // at 370.
    constexpr int kScriptViewTopTesting = 370;

    void setUpScriptLabel (juce::Label& label, int textRow, float fontHeight, juce::Justification justification)
    {
        label.setText (KUtility::KgetLocalizedText (textRow), juce::dontSendNotification);
        label.setFont (juce::Font (fontHeight));
        label.setJustificationType (justification);
        label.setColour (juce::Label::textColourId, juce::Colour (KLuaDriverScriptEditor::kLabelColour));
        label.setInterceptsMouseClicks (false, false);
    }
}

KLuaDriverScriptEditor::KLuaDriverScriptEditor (KBaseContainer* container) : KBaseEditor (container)
{
    KsetCustomBackground (true, juce::Colour (kBackgroundColour));
    KsetTiledBackground (false, false);

    setUpScriptLabel (titleLabel, kScriptTextLuaScriptEditor, gFontHeight18, juce::Justification::centred);
    setUpScriptLabel (scriptLabel, kScriptTextLuaScriptBody, gFontHeight15, juce::Justification::centredLeft);
    setUpScriptLabel (consoleLabel, kScriptTextConsoleLog, gFontHeight15, juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (scriptLabel);
    addChildComponent (consoleLabel);

    scriptView = std::make_unique<juce::CodeEditorComponent> (scriptDocument, &tokeniser);
    addAndMakeVisible (*scriptView);

    // Both buttons, like the console, are added hidden; KupdateModeControls at the end of the
    // constructor decides what the mode shows.
    for (auto* button : { &applyButton, &clearButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (kButtonColour));
        button->addListener (this);
        addChildComponent (*button);
    }
    applyButton.setButtonText (KUtility::KgetLocalizedText (kScriptTextApplyScript));
    clearButton.setButtonText (KUtility::KgetLocalizedText (kScriptTextClear));

    consoleView = std::make_unique<juce::CodeEditorComponent> (consoleDocument, nullptr);
    consoleView->setReadOnly (true);
    consoleView->setEnabled (false);
    addChildComponent (*consoleView);

    scriptDocument.addListener (this);

    if (auto* driver = kgetDriver())
    {
        // The listener is already attached, so without this flag the initial load would be written
        // straight back to the driver. The setter restores the old value when the block ends.
        const juce::ScopedValueSetter<bool> whileLoading (loading, true);
        scriptDocument.replaceAllContent (driver->KgetDriverScript());
        // The loaded text is where the user starts, not a step to undo.
        scriptDocument.clearUndoHistory();
        scriptDocument.setSavePoint();
    }
    KupdateModeControls();
}

KLuaDriverScriptEditor::~KLuaDriverScriptEditor()
{
    scriptDocument.removeListener (this);
    applyButton.removeListener (this);
    clearButton.removeListener (this);
    // The views refer to the documents, which are declared before them and go after them.
    scriptView.reset();
    consoleView.reset();
}

KLuaDriverContainer* KLuaDriverScriptEditor::kgetDriver() const
{
    // Null when there is no container or it is of another type, so callers must test the result
    // before using it.
    return dynamic_cast<KLuaDriverContainer*> (KgetBoundContainer());
}

//==============================================================================
void KLuaDriverScriptEditor::KsetDisplayMode (int mode)
{
    KBaseEditor::KsetDisplayMode (mode);
    // Every call forgets the testing edits, even one that sets the same mode. KapplyModifiedScript
    // therefore has to run before the mode is changed, or it writes nothing.
    modifiedInTesting = false;
    designMode = mode == 0;
    KupdateModeControls();
}

void KLuaDriverScriptEditor::KupdateModeControls()
{
    scriptView->setEnabled (true);
    scriptView->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (kScriptBackgroundColour));

    applyButton.setVisible (! designMode);
    // Enabled from the flag rather than from the mode, so running this again does not lose an
    // unapplied edit.
    applyButton.setEnabled (applyPending);

    consoleView->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (kConsoleBackgroundColour));
    consoleView->setVisible (! designMode);
    consoleLabel.setVisible (! designMode);
    clearButton.setVisible (! designMode);
    clearButton.setEnabled (! designMode);

    klayout();
}

void KLuaDriverScriptEditor::KsetAvailableSize (int width, int height)
{
    if (kgetDriver() == nullptr)
        return;
    availableWidth = width - 20;
    availableHeight = height - 60;
    KupdateEditorSize();
}

void KLuaDriverScriptEditor::KupdateEditorSize()
{
    auto* driver = kgetDriver();
    if (driver == nullptr)
        return;
    editorWidth = juce::jmax (availableWidth, kScriptMinimumWidth);
    // With 500 by 300 offered, 480 by 240 is available: the width becomes 600 and the height 250
    // in design mode or 580 in testing mode.
    editorHeight = juce::jmax (availableHeight, designMode ? kScriptMinimumDesignHeight : kScriptMinimumTestingHeight);
    driver->KsetContainerSize (editorWidth, editorHeight);
    // The container tells its editors only of a change; this one may not have its size yet.
    setSize (editorWidth, editorHeight);
    // JUCE calls resized only when the size really changes, so the layout is also done here for an
    // unchanged size.
    klayout();
}

void KLuaDriverScriptEditor::KreloadScript()
{
    auto* driver = kgetDriver();
    if (driver == nullptr)
        return;
    const juce::ScopedValueSetter<bool> whileLoading (loading, true);
    scriptDocument.replaceAllContent (driver->KgetDriverScript());
}

void KLuaDriverScriptEditor::KapplyModifiedScript()
{
    auto* driver = kgetDriver();
    // Needs only the modified flag, so text that was edited but never applied is written as well.
    if (modifiedInTesting && driver != nullptr)
        driver->KsetDriverScript (scriptDocument.getAllContent());
}

void KLuaDriverScriptEditor::KsetConsoleLog (const juce::String& text)
{
    // A worker that is asked to stop gives up waiting for the lock instead of blocking the
    // thread that stops it.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return;
    // This editor does not listen to the console document, so no loading flag is needed here.
    consoleDocument.replaceAllContent (text);
}

//==============================================================================
void KLuaDriverScriptEditor::codeDocumentTextInserted (const juce::String&, int)
{
    ktextChanged();
}

void KLuaDriverScriptEditor::codeDocumentTextDeleted (int, int)
{
    ktextChanged();
}

void KLuaDriverScriptEditor::ktextChanged()
{
    auto* driver = kgetDriver();
    if (loading || driver == nullptr)
        return;

    if (designMode)
    {
        driver->KsetDriverScript (scriptDocument.getAllContent());
        return;
    }
    // The flags end separately: pressing Apply clears the first, while the second stays set until
    // the next KsetDisplayMode because the container still has the old text.
    applyPending = true;
    modifiedInTesting = true;
    applyButton.setEnabled (true);
}

void KLuaDriverScriptEditor::buttonClicked (juce::Button* button)
{
    if (button == &applyButton)
    {
        if (! applyPending)
            return;
        // Cleared before the listeners run, so an edit made during their calls makes the script
        // pending again.
        applyPending = false;
        applyButton.setEnabled (false);
        if (! designMode)
        {
            // One copy is taken up front, so each listener gets the same text even if another
            // changes the document.
            const auto script = scriptDocument.getAllContent();
            scriptListeners.Kcall ([&script] (KLuaDriverScriptEditorListener& l) { l.KluaScriptApplied (script); });
        }
        return;
    }
    if (button == &clearButton && ! designMode)
        scriptListeners.Kcall ([] (KLuaDriverScriptEditorListener& l) { l.KluaConsoleClearRequested(); });
}

//==============================================================================
void KLuaDriverScriptEditor::paint (juce::Graphics& g)
{
    KsetTiledBackground (false, false);
    KBaseEditor::paint (g);
}

void KLuaDriverScriptEditor::resized()
{
    KBaseEditor::resized();
    klayout();
}

void KLuaDriverScriptEditor::klayout()
{
    const int w = getWidth();
    const int y = designMode ? kScriptViewTopDesign : kScriptViewTopTesting;

    titleLabel.setBounds (10, 10, editorWidth - 20, 20);
    consoleLabel.setBounds (10, 30, editorWidth - 20, 20);
    clearButton.setBounds (w - 80, 30, 70, 20);
    consoleView->setBounds (10, 55, w - 20, 300);
    scriptLabel.setBounds (10, y, 120, 20);
    applyButton.setBounds (140, y, 70, 20);
    // In testing mode at height 580 the view starts at 395 and is 580 - 395 - 10 = 175 high; the
    // lower limit of 0 guards against a negative height.
    scriptView->setBounds (10, y + 25, w - 20, juce::jmax (0, editorHeight - (y + 25) - 10));
}
