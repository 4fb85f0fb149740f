#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextEditor.h"

#include <array>
#include <memory>

class KControlBaseComponent;
class KDSPModuleComponent;

/** Gives the one parameter a control is bound to a 3rd-party control name, renames it or, with
    an empty name, removes it, and shows what an outside control system will see of the
    parameter. One process-wide instance, made by the dialog; the control is not owned.
    Message thread. */
class KConsole3rdPartyControlConfigScreen : public juce::Component,
                                            public juce::TextEditor::Listener
{
public:
    /** The read-only fields, top to bottom. */
    enum KField { kDataTypeField, kCapabilityField, kControlMaxField, kControlMinField, kRawMaxField, kRawMinField,
                  kToggleField, kIncrementField, kNumFields };

    static constexpr int kFirstSectionTop = 10;
    static constexpr int kSecondSectionTop = 75;
    static constexpr int kOkEvent = 0;

    KConsole3rdPartyControlConfigScreen();
    ~KConsole3rdPartyControlConfigScreen() override;

    /** Binds the one screen to the control (null empties every field) and fills it. */
    static void KsetControl (KControlBaseComponent* control);

    /** The dialog's Ok: creates, renames or removes the name; true when the dialog may close. */
    static bool KapplyConfiguration();

    static void KaddListener (KDialogScreenListener* listener);
    static void KremoveListener (KDialogScreenListener* listener);

    /** Forgets the control and both names. */
    void KclearControl();

    const juce::String& KgetStoredName() const noexcept { return storedName; }
    KTextEditor& KgetNameEditor() noexcept { return nameEditor; }
    juce::String KgetFieldText (KField field) const { return fields[(size_t) field].getText(); }

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor&) override {}

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void bind (KControlBaseComponent* newControl);
    bool apply();
    bool applyName();
    void showStoredName();
    void warnAndShowStoredName (const juce::String& message);
    KDSPModuleComponent* boundModule() const;

    KControlBaseComponent* control = nullptr;
    juce::String storedName, newName;
    KTextEditor nameEditor { true };
    std::array<juce::TextEditor, kNumFields> fields;
    std::array<juce::Label, kNumFields + 1> labels;
    juce::Array<KDialogScreenListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KConsole3rdPartyControlConfigScreen)
};

/** "3rd Party Control Configuration": the screen in a scroll window with Ok (ends with 1 once
    the screen applied the name) and Cancel (ends with 0, as closing the window does). One
    instance for the life of the console. */
class KConsole3rdPartyControlConfigDialog : public KBaseDialog,
                                            public juce::Component,
                                            public juce::Button::Listener,
                                            public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 32;
    static constexpr int kCreateCallbackID = 2;
    static constexpr int kChangeCallbackID = 3;
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 0;

    ~KConsole3rdPartyControlConfigDialog() override;

    static KConsole3rdPartyControlConfigDialog* KgetInstance();
    static void KdeleteInstance();

    /** Binds the screen to the control. */
    void KactivateDialog (KControlBaseComponent* control);

    KConsole3rdPartyControlConfigScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    /** Event 0 acts as Ok, event 3 as Cancel. */
    void KscreenActionHandler (int action) override;
    int KdialogDismissed() override { return kCancelResult; }

    void focusGained (FocusChangeType cause) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsole3rdPartyControlConfigDialog();

    std::unique_ptr<KConsole3rdPartyControlConfigScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton, cancelButton;

    friend struct std::default_delete<KConsole3rdPartyControlConfigDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyControlConfigDialog)
};
