/*
 * Shows a control's script in a code editor and sends the edited text back as one string value. A
 * value from the control is decoded into the document. An edit reaches kedited through the
 * document's callbacks and, depending on the online mode, either waits for the submit button or is
 * sent at once. The flag showingValue is shared by these paths: it is set while the code itself
 * replaces the text, so that the callbacks do not take this for typing. Loading a file counts as a
 * single edit, and saving writes the document as it stands, submitted or not.
 */
#include "ui/controlviews/KGUIControlCTLTextEditorComponent.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KRegularFile.h"
#include "foundation/KSafeFileSave.h"
#include "pages/KControlTextBoxComponent.h"

namespace
{
    constexpr int kTitleLoadScript = 885;
    constexpr int kTitleSaveScript = 1001;
    constexpr int kTextScriptNotSaved = 1006;
    constexpr int kTooltipSubmit = 207;
    constexpr int kButtonBar = 37;
    const char* const kScriptPatterns = "*.lua";
}

KGUIControlCTLTextEditorComponent::KGUIControlCTLTextEditorComponent (KComponent* model) : KGUIControlComponent (model)
{
    KsetMinimumSize (200, 200);
    setSize (200, 200);
    // The view listens to the document, not to the editor, so one registration lasts while
    // KrefreshFromModel replaces the editor.
    document.addListener (this);
}

KGUIControlCTLTextEditorComponent::~KGUIControlCTLTextEditorComponent()
{
    document.removeListener (this);
    for (auto* button : { &submitButton, &loadButton, &saveButton })
        button->removeListener (this);
    // The editor holds a reference to the document and has to be gone before the document is.
    editor.reset();
}

// A carriage return becomes the two characters backslash and r, while line feeds stay: a line
// ending of CR and LF leaves as backslash, r, LF. KdecodeScript turns the pair back.
juce::String KGUIControlCTLTextEditorComponent::KencodeScript (const juce::String& script)
{
    return script.replace ("\r", "\\r");
}

juce::String KGUIControlCTLTextEditorComponent::KdecodeScript (const juce::String& value)
{
    return value.replace ("\\r", "\r");
}

void KGUIControlCTLTextEditorComponent::KrefreshFromModel()
{
    // A new editor each time, so that a lock taken since the last refresh holds for it.
    if (editor != nullptr)
        removeChildComponent (editor.get());
    // The null argument means no tokeniser, so the text has no syntax colouring. The text itself
    // lives in the document and survives the change of editor.
    editor = std::make_unique<juce::CodeEditorComponent> (document, nullptr);
    editor->setEnabled (! locked);
    addAndMakeVisible (editor.get());

    // Repeated at each refresh without harm, as a JUCE listener list holds a listener only once.
    submitButton.addListener (this);
    submitButton.setTooltip (KUtility::KgetLocalizedShortText (kTooltipSubmit));
    kmarkSubmitIdle();
    loadButton.addListener (this);
    saveButton.addListener (this);
    for (auto* button : { &submitButton, &loadButton, &saveButton })
        if (button->getParentComponent() != this)
            addAndMakeVisible (button);
    changed = false;
    KGUIControlComponent::KrefreshFromModel();
}

void KGUIControlCTLTextEditorComponent::KobtainDataFromModel()
{
    KGUIControlComponent::KobtainDataFromModel();
    kshowValue();
    auto* model = dynamic_cast<KControlCTLTextEditorComponent*> (KgetControl());
    buttonsShown = model != nullptr && model->KisLoadFromFile();
    loadButton.setVisible (buttonsShown && ! locked);
    submitButton.setVisible (! locked);
    if (editor != nullptr)
        editor->setEnabled (! locked);
    // The layout depends on both the lock and buttonsShown, which may just have changed without
    // any change of size.
    resized();
    repaint();
}

void KGUIControlCTLTextEditorComponent::KcontrolValueChanged (KControlBaseComponent* control)
{
    // The text is brought up to date before the base view reacts to the change.
    kshowValue();
    KGUIControlComponent::KcontrolValueChanged (control);
}

void KGUIControlCTLTextEditorComponent::kshowValue()
{
    // The document is about to match the control's value, so there is nothing left to submit.
    changed = false;
    kmarkSubmitIdle();
    auto* control = KgetControl();
    if (control == nullptr)
        return;
    const auto script = KdecodeScript (control->KgetCurrentValue().toString());
    // The script just sent comes back as the control's value: leaving the document as it
    // stands keeps the caret where the user types.
    if (script == document.getAllContent())
        return;
    // Replacing the text fires the document callbacks. Without the flag, kedited would take the
    // control's own value for an edit and could send it straight back.
    const juce::ScopedValueSetter<bool> showing (showingValue, true);
    document.replaceAllContent (script);
}

void KGUIControlCTLTextEditorComponent::kmarkSubmitIdle()
{
    submitButton.setEnabled (false);
    submitButton.setColour (juce::TextButton::buttonColourId, juce::Colour (kIdleSubmitColour));
}

void KGUIControlCTLTextEditorComponent::paint (juce::Graphics& g)
{
    // Copied at each paint, so that the background follows a changed control colour.
    backgroundColour = componentColour;
    KGUIControlComponent::paint (g);
}

void KGUIControlCTLTextEditorComponent::resized()
{
    KGUIControlComponent::resized();
    const int w = getWidth();
    const int h = getHeight();
    // The constructor's setSize can arrive here before there is an editor.
    if (editor != nullptr)
    {
        // A locked view has no button bar above the text. At 200 by 200 the editor gets 2, 2, 196,
        // 195 when locked and 2, 37, 196, 161 otherwise.
        if (locked)
            editor->setBounds (2, 2, w - 4, h - 5);
        else
            editor->setBounds (2, kButtonBar, w - 4, h - kButtonBar - 2);
    }
    if (buttonsShown)
    {
        submitButton.setBounds (5, 2, 130, 30);
        loadButton.setBounds (140, 2, 130, 30);
        saveButton.setBounds (275, 2, 130, 30);
    }
}

void KGUIControlCTLTextEditorComponent::codeDocumentTextInserted (const juce::String&, int)
{
    kedited();
}

void KGUIControlCTLTextEditorComponent::codeDocumentTextDeleted (int, int)
{
    kedited();
}

void KGUIControlCTLTextEditorComponent::kedited()
{
    // A value shown from the control is no edit of the user's.
    if (showingValue)
        return;
    auto* control = KgetControl();
    if (control == nullptr)
        return;
    // In mode 1 edits are collected until the user submits. In other modes each edit sends the
    // whole script.
    if (control->KgetOnlineMode() == 1)
    {
        // Only the first edit since the last submit or shown value changes the button; further
        // typing finds it already marked.
        if (! changed)
        {
            changed = true;
            submitButton.setEnabled (true);
            submitButton.setColour (juce::TextButton::buttonColourId, juce::Colour (kChangedSubmitColour));
        }
        return;
    }
    ksubmit();
}

void KGUIControlCTLTextEditorComponent::ksubmit()
{
    if (auto* control = KgetControl())
        control->KupdateNetworkDSPValue (KencodeScript (document.getAllContent()));
    changed = false;
    kmarkSubmitIdle();
}

void KGUIControlCTLTextEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &submitButton)
        ksubmit();
    else if (button == &loadButton)
        kloadScript();
    else if (button == &saveButton)
        ksaveScript();
}

void KGUIControlCTLTextEditorComponent::kloadScript()
{
    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedText (kTitleLoadScript), kScriptPatterns);
    // A cancelled dialog, a missing file and an empty one all leave the document as it is.
    if (! file.existsAsFile() || file.getSize() <= 0)
        return;
    // A pipe or a device the user picked is refused without waiting on it.
    juce::MemoryBlock bytes;
    KFileRefusal refusal = KFileRefusal::none;
    // The limit keeps the length within an int, which the conversion below casts it to. The size
    // is tested again because the file may have changed since the first check.
    if (! KUtility::KreadRegularFile (file, bytes, std::numeric_limits<int>::max(), refusal) || bytes.getSize() == 0)
        return;
    {
        // Replacing deletes, then inserts: one edit, so that offline the device never
        // hears the empty script in between.
        const juce::ScopedValueSetter<bool> replacing (showingValue, true);
        // The length is passed along because the block does not end in a null character.
        document.replaceAllContent (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()));
    }
    // Called after the flag is restored; inside the block above it would return at once and the
    // loaded script would count as no edit.
    kedited();
}

void KGUIControlCTLTextEditorComponent::ksaveScript()
{
    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedText (kTitleSaveScript), kScriptPatterns);
    // An empty path means that no file was chosen.
    if (file.getFullPathName().isEmpty())
        return;
    // Written beside the file and renamed over it, so that a failed write keeps the script
    // that was there.
    const auto text = document.getAllContent().toStdString();
    const KSaveFailureRecord record;
    // The text is written as UTF-8, the encoding kloadScript reads, and its size is counted in
    // bytes, not characters.
    if (KUtility::KwriteBufferToFile (text.data(), text.size(), file.getParentDirectory().getFullPathName(), file.getFileName()))
        return;
    KUtility::KwriteLogText (1, "KGUIControlCTLTextEditorComponent->ksaveScript: Could not write " + file.getFullPathName());
    // The document is not touched by a failed write, so the user can save again under another
    // name.
    KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetLocalizedText (kTextScriptNotSaved) + file.getFullPathName()));
}
