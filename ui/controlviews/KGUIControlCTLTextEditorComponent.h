#pragma once

#include "ui/controlviews/KGUIControlComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** The view of a control-logic script: a code editor over the whole script, which is the
    control's value (sent as one text, each carriage return written as the two characters
    "\r"), with Submit, "Load script from file..." and "Save script to file...". In offline
    edit mode every edit is sent at once; online an edit only marks Submit pink and the user
    sends the script with it. Message thread. */
class KGUIControlCTLTextEditorComponent : public KGUIControlComponent,
                                          public juce::Button::Listener,
                                          public juce::CodeDocument::Listener
{
public:
    static constexpr juce::uint32 kIdleSubmitColour = 0xFFD3D3D3;
    static constexpr juce::uint32 kChangedSubmitColour = 0xFFFFC0CB;

    explicit KGUIControlCTLTextEditorComponent (KComponent* model);
    ~KGUIControlCTLTextEditorComponent() override;

    /** Makes the code editor anew over the document, then the three buttons. */
    void KrefreshFromModel() override;
    /** Shows the control's script and the buttons the model and the lock allow. */
    void KobtainDataFromModel() override;
    /** A value from the control replaces the script and ends a pending edit. */
    void KcontrolValueChanged (KControlBaseComponent* control) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    /** The script as the value carries it, and back. */
    static juce::String KencodeScript (const juce::String& script);
    static juce::String KdecodeScript (const juce::String& value);

    juce::CodeDocument& KgetDocument() noexcept { return document; }
    juce::CodeEditorComponent* KgetEditor() const noexcept { return editor.get(); }
    juce::TextButton& KgetSubmitButton() noexcept { return submitButton; }
    juce::TextButton& KgetLoadButton() noexcept { return loadButton; }
    juce::TextButton& KgetSaveButton() noexcept { return saveButton; }
    bool KisChanged() const noexcept { return changed; }

private:
    void kedited();
    void ksubmit();
    void kshowValue();
    void kmarkSubmitIdle();
    void kloadScript();
    void ksaveScript();

    juce::CodeDocument document;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    juce::TextButton submitButton { "Submit" };
    juce::TextButton loadButton { "Load script from file..." };
    juce::TextButton saveButton { "Save script to file..." };
    bool buttonsShown = true;
    bool changed = false;
    bool showingValue = false;

    JUCE_DECLARE_NON_COPYABLE (KGUIControlCTLTextEditorComponent)
};
