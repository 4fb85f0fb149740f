#pragma once

#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KParameterRows.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextEditor.h"

#include <memory>
#include <vector>

/** The control address of a device driven by a Lua driver and the values of the driver's
    device parameters, one row per parameter. Every row edits a working copy of the caller's
    values; the caller gets them only through Ok. One process-wide object, made with its
    dialog. Message thread. */
class KConsoleDeviceIPMappingScreen : public juce::Component,
                                      public juce::TextEditor::Listener
{
public:
    using KParameterList = KParameterRows::KParameterList;

    static constexpr int kIPGroupTop = 10;
    static constexpr int kParameterGroupTop = 75;
    static constexpr int kRowHeight = 25;

    KConsoleDeviceIPMappingScreen();
    ~KConsoleDeviceIPMappingScreen() override;

    /** The one screen, while its dialog exists. */
    static KConsoleDeviceIPMappingScreen* KgetScreen() noexcept;

    /** Takes the list, the address and the caller's values (copied into the working values;
        null keeps the previous working values), rebuilds the rows and sizes the screen. */
    void KactivateScreen (const juce::String& ipText, KDeviceGenericParameterID* values, const KParameterList* list);

    void KbuildParameterRows();
    void KrefreshValueTexts();
    /** Stores the editor's text when it is valid, then shows every stored value again. */
    void KacceptEditorText (juce::TextEditor& editor);

    /** The last accepted address. */
    const juce::String& KgetIPAddressText() const noexcept { return ipText; }
    /** Copies the working values into the caller's holder, when one was given. */
    void KcopyValuesToCaller();

    const KDeviceGenericParameterID& KgetWorkingValues() const noexcept { return working; }
    int KgetRowCount() const noexcept { return rowCount; }
    juce::TextEditor& KgetIPEditor() noexcept { return ipEditor; }
    juce::TextEditor* KgetValueEditor (int row) const noexcept { return rows.KgetEditor (row); }
    juce::Label* KgetNameLabel (int row) const noexcept { return rows.KgetNameLabel (row); }
    juce::Label* KgetTypeLabel (int row) const noexcept { return rows.KgetTypeLabel (row); }

    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { KacceptEditorText (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { KacceptEditorText (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { KrefreshValueTexts(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const KParameterList* parameterList = nullptr;
    KDeviceGenericParameterID* callerValues = nullptr;
    KDeviceGenericParameterID working;
    juce::String ipText;
    bool hasParameters = false;
    juce::Label ipCaption;
    KTextEditor ipEditor { true };
    int rowCount = 0;
    KParameterRows rows { [] { return std::make_unique<KTextEditor> (true); } };

    JUCE_DECLARE_NON_COPYABLE (KConsoleDeviceIPMappingScreen)
};

/** Hosts the IP mapping screen above "Ok" (copies the values to the caller, ends with 0) and
    "Cancel" (ends with 1). The callers take 0 as a confirmation, so a window closed without
    a button ends with 1 as well and copies nothing. One instance for the life of the
    console. */
class KConsoleDeviceIPMappingDialog : public KBaseDialog,
                                      public juce::Component,
                                      public juce::Button::Listener,
                                      public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 22;
    static constexpr int kOkResult = 0;
    static constexpr int kCancelResult = 1;
    static constexpr int kDialogWidth = 640;

    ~KConsoleDeviceIPMappingDialog() override;

    static KConsoleDeviceIPMappingDialog* KgetInstance();
    static void KreleaseInstance();

    /** Hands the address, the caller's values and the parameter list to the screen. */
    static void KactivateDialog (const juce::String& ipText, KDeviceGenericParameterID* values,
                                 const KConsoleDeviceIPMappingScreen::KParameterList* list);

    /** The height the callers give the dialog for that many parameter rows. */
    static int KgetDialogHeight (int rows) noexcept { return rows > 0 ? 180 + 25 * rows : 130; }

    KConsoleDeviceIPMappingScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    int KdialogDismissed() override { return kCancelResult; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusGained (juce::Component::FocusChangeType cause) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleDeviceIPMappingDialog();

    std::unique_ptr<KConsoleDeviceIPMappingScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton, cancelButton;

    friend struct std::default_delete<KConsoleDeviceIPMappingDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsoleDeviceIPMappingDialog)
};
