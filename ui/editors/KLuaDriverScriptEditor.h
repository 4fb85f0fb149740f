#pragma once

#include "foundation/KListenerList.h"
#include "ui/editors/KBaseEditor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class KLuaDriverContainer;

/** Told what the user does with the script in testing mode (the driver editor panel). */
class KLuaDriverScriptEditorListener
{
public:
    virtual ~KLuaDriverScriptEditorListener() = default;

    /** The user applied the script: the whole text of the editor. */
    virtual void KluaScriptApplied (const juce::String& script) = 0;
    /** The user pressed "Clear"; the editor clears nothing itself. */
    virtual void KluaConsoleClearRequested() = 0;
};

/** The page on which the Lua script of a driver is written, with Lua syntax colouring.
    In design mode (display mode 0) every edit goes into the driver container at once. In
    testing mode edits stay here: "Apply Script" hands the text to the listeners, the
    modified flag remembers that the text differs from the container, and the panel decides
    at the end of testing whether the text is kept (KapplyModifiedScript) or dropped
    (KreloadScript). Testing mode also shows the console of the device's driver, fed by the
    panel. The editor runs no script.

    Refers to (does not own) its container; message thread, except KsetConsoleLog. */
class KLuaDriverScriptEditor : public KBaseEditor,
                               public juce::CodeDocument::Listener
{
public:
    explicit KLuaDriverScriptEditor (KBaseContainer* container);
    ~KLuaDriverScriptEditor() override;

    /** The base operation, then the modified flag cleared and the controls of the mode. */
    void KsetDisplayMode (int mode) override;
    /** Shows, hides, enables and places the controls of the current mode. */
    void KupdateModeControls();
    /** The room the panel offers: the editor takes it less 20 by 60, at least 600 wide and
        250 (design) or 580 (testing) high. */
    void KsetAvailableSize (int width, int height);
    void KupdateEditorSize();

    /** Puts the container's script back into the editor, writing nothing. */
    void KreloadScript();
    /** Writes the editor's text into the container when it was changed in testing mode. */
    void KapplyModifiedScript();
    bool KisScriptModified() const noexcept { return modifiedInTesting; }

    /** Replaces the console's text. Any thread: takes the message-manager lock and drops the
        text when it cannot get it. */
    void KsetConsoleLog (const juce::String& text);

    void KaddScriptEditorListener (KLuaDriverScriptEditorListener* listener) { scriptListeners.Kadd (listener); }
    void KremoveScriptEditorListener (KLuaDriverScriptEditorListener* listener) { scriptListeners.Kremove (listener); }

    bool KisDesignMode() const noexcept { return designMode; }
    bool KisApplyPending() const noexcept { return applyPending; }
    int KgetEditorWidth() const noexcept { return editorWidth; }
    int KgetEditorHeight() const noexcept { return editorHeight; }

    // The controls, for the panel and for tests.
    juce::CodeDocument& KgetScriptDocument() noexcept { return scriptDocument; }
    juce::CodeDocument& KgetConsoleDocument() noexcept { return consoleDocument; }
    juce::CodeEditorComponent& KgetScriptView() noexcept { return *scriptView; }
    juce::CodeEditorComponent& KgetConsoleView() noexcept { return *consoleView; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetClearButton() noexcept { return clearButton; }
    juce::Label& KgetTitleLabel() noexcept { return titleLabel; }
    juce::Label& KgetScriptLabel() noexcept { return scriptLabel; }
    juce::Label& KgetConsoleLabel() noexcept { return consoleLabel; }

    // --- framework ---

    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 kBackgroundColour = 0xffeaeaea;
    static constexpr juce::uint32 kLabelColour = 0xff323232;
    static constexpr juce::uint32 kButtonColour = 0xffffc0cb;
    static constexpr juce::uint32 kScriptBackgroundColour = 0xffffffff;
    static constexpr juce::uint32 kConsoleBackgroundColour = 0xffaaaaaa;

private:
    KLuaDriverContainer* kgetDriver() const;
    void ktextChanged();
    void klayout();

    juce::Label titleLabel, scriptLabel, consoleLabel;
    juce::CodeDocument scriptDocument;
    juce::LuaTokeniser tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> scriptView;
    juce::TextButton applyButton, clearButton;
    juce::CodeDocument consoleDocument;
    std::unique_ptr<juce::CodeEditorComponent> consoleView;

    bool designMode = true;
    bool applyPending = false;
    bool modifiedInTesting = false;
    bool loading = false;
    int editorWidth = 600, editorHeight = 800;
    int availableWidth = 600, availableHeight = 800;
    KListenerList<KLuaDriverScriptEditorListener> scriptListeners;

    JUCE_DECLARE_NON_COPYABLE (KLuaDriverScriptEditor)
};
