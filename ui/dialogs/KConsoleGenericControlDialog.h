#pragma once

#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KGenericProtocolParameter.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KParameterRows.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <memory>
#include <vector>

class KControlBaseComponent;
class KGenericProtocolDefinition;

/** The editor of a control's generic-protocol identifier: the device's address, the raw value
    range and decimals, the protocol with its four messages and the values of the protocol's
    key parameters, one row each. Every widget edits a working copy; the dialog copies it back
    on Ok. One process-wide object, made with its dialog. Message thread. */
class KConsoleGenericControlScreen : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener,
                                     public juce::ComboBox::Listener
{
public:
    using KParameterList = KParameterRows::KParameterList;

    static constexpr int kNoneProtocolItem = 1;
    static constexpr int kNoMessageItem = -1;
    static constexpr int kKeySectionTop = 330;
    static constexpr int kRowHeight = 25;

    enum KEditor { kIPEditor, kMaximumEditor, kMinimumEditor, kNumEditors };
    enum KList { kDecimalList, kProtocolList, kWriteMessageList, kWriteReplyList, kReadMessageList, kReadReplyList, kNumLists };

    KConsoleGenericControlScreen();
    ~KConsoleGenericControlScreen() override;

    /** Binds the screen to the control and its identifier (null: the editors store nothing),
        takes a working copy, offers the library's protocols and that protocol's messages and
        key rows, and sizes the screen. */
    void KactivateScreen (KControlBaseComponent* control, KDSPGenericParameterID* identifier);

    void KrebuildKeyFieldRows();
    void KrefreshLists();
    void KrefreshTexts();

    KDSPGenericParameterID& KgetWorking() noexcept { return working; }
    KDSPGenericParameterID* KgetTarget() const noexcept { return target; }
    KControlBaseComponent* KgetControl() const noexcept { return control; }
    int KgetKeyRowCount() const noexcept { return rows.KgetCount(); }

    juce::TextEditor& KgetEditor (KEditor which) noexcept { return *editors[which]; }
    juce::ComboBox& KgetList (KList which) noexcept { return *lists[which]; }
    juce::TextEditor* KgetValueEditor (int row) const noexcept { return rows.KgetEditor (row); }
    juce::Label* KgetNameLabel (int row) const noexcept { return rows.KgetNameLabel (row); }
    juce::Label* KgetTypeLabel (int row) const noexcept { return rows.KgetTypeLabel (row); }

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorTextChanged (juce::TextEditor&) override {}
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kfillProtocolList();
    /** Takes the message lists and key list of the working PROTOCOL; a protocol that the
        library does not hold leaves no key rows and only "Unknown" in the message lists. */
    const KGenericProtocolDefinition* kbindProtocol (bool offerNone);
    void kacceptEditor (juce::TextEditor& editor);
    void kacceptLimit (juce::TextEditor& editor, bool maximum);
    void kchangeProtocol (int protocolID);
    void kfitHeight();

    KControlBaseComponent* control = nullptr;
    KDSPGenericParameterID* target = nullptr;
    KDSPGenericParameterID working;
    const KParameterList* keyList = nullptr;

    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::TextEditor> editors;
    juce::OwnedArray<juce::ComboBox> lists;
    KParameterRows rows { [] { return std::make_unique<juce::TextEditor>(); } };

    JUCE_DECLARE_NON_COPYABLE (KConsoleGenericControlScreen)
};

/** Hosts the generic control screen in a scroll window above "Ok" (copies the working
    identifier back, fills the control's unset limits, ends with 0) and "Cancel" (ends with
    1); closing the window is a Cancel. One instance for the life of the console. */
class KConsoleGenericControlDialog : public KBaseDialog,
                                     public juce::Component,
                                     public juce::Button::Listener,
                                     public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 31;
    static constexpr int kOkResult = 0;
    static constexpr int kCancelResult = 1;
    static constexpr int kCallbackID = 5;

    ~KConsoleGenericControlDialog() override;

    static KConsoleGenericControlDialog* KgetInstance();
    static void KreleaseInstance();

    void KactivateDialog (KControlBaseComponent* control, KDSPGenericParameterID* identifier);

    KConsoleGenericControlScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    int KdialogDismissed() override { return kCancelResult; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleGenericControlDialog();
    void kacceptChanges();

    KControlBaseComponent* control = nullptr;
    KDSPGenericParameterID* target = nullptr;
    std::unique_ptr<KConsoleGenericControlScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton, cancelButton;

    friend struct std::default_delete<KConsoleGenericControlDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsoleGenericControlDialog)
};
