#pragma once

#include "dsp/KDSP3rdPartyParameterID.h"
#include "proxies/KDSP3rdPartyTestProcessor.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <memory>

class KControlBaseComponent;

/** The editor of a control's 3rd-party identifier: where the device is, how the value is
    encoded and the raw commands that write and read it, with their bytes shown as they will
    be sent. Every widget edits a working copy; the dialog copies it back on Ok. It offers a
    TCP connection test and opens the send/receive test on the working copy. One process-wide
    object, made with its dialog. Message thread. */
class KConsole3rdPartyScreen : public juce::Component,
                               public juce::Button::Listener,
                               public juce::TextEditor::Listener,
                               public juce::ComboBox::Listener,
                               private juce::Timer
{
public:
    static constexpr int kTimerMs = 1000;
    static constexpr int kCellsPerRow = 15;
    static constexpr int kNoneEntry = 1000;
    static constexpr int kCREntry = 1001;
    static constexpr int kLFEntry = 1002;

    enum KList
    {
        kProtocolList,
        kValueFormatList,
        kDecimalList,
        kStringFormatList,
        kCheckSumList,
        kCheckSumStartList,
        kCheckSumLengthList,
        kStartByteList,
        kEndByteList,
        kWriteStartList,
        kWriteLengthList,
        kReadStartList,
        kReadLengthList,
        kNumLists
    };

    enum KEditor
    {
        kDescriptionEditor,
        kIPEditor,
        kPortEditor,
        kMaximumEditor,
        kMinimumEditor,
        kWriteEditor,
        kReadEditor,
        kExpectedEditor,
        kNumEditors
    };

    KConsole3rdPartyScreen();

    /** Stops the timer and joins its own and the send/receive test running on the working
        copy before the copy goes. */
    ~KConsole3rdPartyScreen() override;

    /** Takes a fresh working copy of the identifier (after joining any test still using the
        old one), sets its test state idle, fills the position lists and refreshes. */
    void KactivateScreen (KControlBaseComponent* control, KDSP3rdPartyParameterID* target, bool reads, bool writes);

    /** Offers the positions of the working copy's byte forms (see K3rdPartyScreenRules). */
    void KfillPositionLists();

    /** Shows the working copy in every widget without raising change events, applies the
        visibility rules and repaints. */
    void KrefreshScreen();

    /** Whether a command text is stored that does not convert into bytes. */
    bool KhasUnreadableCommand() const noexcept;

    KDSP3rdPartyParameterID& KgetWorking() noexcept { return working; }
    KDSP3rdPartyParameterID* KgetTarget() const noexcept { return target; }
    KControlBaseComponent* KgetControl() const noexcept { return control; }

    juce::ComboBox& KgetList (KList which) noexcept { return *lists[which]; }
    juce::TextEditor& KgetEditor (KEditor which) noexcept { return *editors[which]; }
    juce::TextButton& KgetConnectionTestButton() noexcept { return connectionTestButton; }
    juce::TextButton& KgetWriteTestButton() noexcept { return writeTestButton; }
    juce::TextButton& KgetReadTestButton() noexcept { return readTestButton; }
    juce::ToggleButton& KgetKeepConnectedToggle() noexcept { return keepConnectedToggle; }
    juce::ToggleButton& KgetWriteToggle() noexcept { return writeToggle; }
    juce::ToggleButton& KgetReadToggle() noexcept { return readToggle; }
    juce::Label& KgetStatusLabel() noexcept { return statusLabel; }
    bool KisConnectionTestRunning() const;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void kstopTests();
    void kapplyCommandText (juce::TextEditor& editor, bool warn);
    void kapplyEditor (juce::TextEditor& editor, bool focusLost);
    void kapplyLimit (juce::TextEditor& editor, bool maximum);
    void kstartConnectionTest();
    void kshowStatus (int state);
    void kpaintGrid (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::StringArray& parts,
                     const juce::String& text, int top, int valueStart, int valueLength, bool tintValue) const;

    KControlBaseComponent* control = nullptr;
    KDSP3rdPartyParameterID* target = nullptr;
    KDSP3rdPartyParameterID working;
    std::unique_ptr<KDSP3rdPartyTestProcessor> testThread;
    bool reads = false, writes = false;
    bool unreadable[3] = { false, false, false };

    juce::OwnedArray<juce::ComboBox> lists;
    juce::OwnedArray<juce::TextEditor> editors;
    juce::OwnedArray<juce::Label> labels;
    juce::Label* checkSumStartLabel = nullptr;
    juce::Label* checkSumLengthLabel = nullptr;
    juce::Label* maximumLabel = nullptr;
    juce::Label* minimumLabel = nullptr;
    juce::Label* decimalLabel = nullptr;
    juce::Label* keepLabel = nullptr;
    juce::Array<juce::Label*> positionLabels;
    juce::Array<juce::Label*> writeGridLabels, readGridLabels, expectedGridLabels;
    juce::Label statusLabel;
    juce::TextButton connectionTestButton, writeTestButton, readTestButton;
    juce::ToggleButton keepConnectedToggle, writeToggle, readToggle;

    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyScreen)
};

/** Hosts the assignment screen in a scroll window above "Ok" (ends with 0 after copying the
    working identifier back) and "Cancel" (ends with 1); closing the window is a Cancel. One
    instance for the life of the console. */
class KConsole3rdPartyDialog : public KBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener,
                               public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 31;
    static constexpr int kOkResult = 0;
    static constexpr int kCancelResult = 1;
    static constexpr int kCallbackID = 4;

    ~KConsole3rdPartyDialog() override;

    static KConsole3rdPartyDialog* KgetInstance();
    static void KreleaseInstance();

    void KactivateDialog (KControlBaseComponent* control, KDSP3rdPartyParameterID* identifier, bool reads, bool writes);

    /** Ok: refused with message 147 while a command text does not convert; otherwise copies
        the working identifier into the target, fills the control's unset limits (marking it
        modified when it did) and ends with 0. */
    void KacceptChanges();

    KConsole3rdPartyScreen& KgetScreen() noexcept { return *screen; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    int KdialogDismissed() override { return kCancelResult; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsole3rdPartyDialog();

    KControlBaseComponent* control = nullptr;
    KDSP3rdPartyParameterID* target = nullptr;
    std::unique_ptr<KConsole3rdPartyScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton, cancelButton;

    friend struct std::default_delete<KConsole3rdPartyDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyDialog)
};
