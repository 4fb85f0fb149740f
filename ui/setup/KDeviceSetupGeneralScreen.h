#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

#include <array>

class KCalvoriaDeviceProxy;
class KCalvoriaPhysicalDevice;

/** The "General" tab of the device setup dialogs: the device's name with an in-place rename,
    its identity, its password (add, change, clear), the downloads of its diagnostic report and
    its run-time log, and a remote reboot. Which rows show, their enabled states and the
    password button's text are fixed when the screen is bound.

    Every change leaves as a remote command of the device's proxy on a pooled processor thread:
    the success messages mean that the command was handed over, not that the device carried it
    out. Passwords are compared and sent in upper case. Message thread only. */
class KDeviceSetupGeneralScreen : public KDeviceSetupScreen,
                                  public juce::TextEditor::Listener
{
public:
    /** The rows, top to bottom. */
    enum KRow
    {
        kNameRow,
        kIdentityRow,
        kSecurityRow,
        kDiagnosticRow,
        kLogRow,
        kRebootRow,
        kNumRows
    };

    static constexpr int kRowHeight = 55;
    static constexpr int kRowStep = 65;
    static constexpr int kIdentityHeightWithSerial = 130;
    static constexpr int kIdentityHeightWithoutSerial = 105;

    KDeviceSetupGeneralScreen();
    ~KDeviceSetupGeneralScreen() override;

    /** Binds the screen and builds its rows. */
    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Ends a rename, then unbinds. */
    void KclearPhysicalDevice() override;

    /** Commits the typed name after its checks and the user's agreement; true when the rename
        command was handed to a proxy processor. */
    bool KapplyDeviceName();

    /** Ends editing and puts the device's current name back into the field. */
    void KcancelDeviceNameEdit();

    /** The actions of the buttons. */
    void KclearPassword();
    void KchangePassword();
    void KdownloadDiagnosticReport();
    void KdownloadLogFile();
    void KrebootDevice();

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    bool KisRowShown (KRow row) const noexcept { return rows[(size_t) row].shown; }
    int KgetRowTop (KRow row) const noexcept { return rows[(size_t) row].top; }
    int KgetIdentityHeight() const noexcept { return identityHeight; }
    bool KisSerialShown() const noexcept { return serialShown; }
    bool KisEditing() const noexcept { return editing; }
    bool KhasPassword() const noexcept { return hasPassword; }

    juce::TextEditor& KgetNameEditor() noexcept { return nameEditor; }
    juce::TextButton& KgetModifyButton() noexcept { return modifyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }
    juce::TextButton& KgetClearPasswordButton() noexcept { return clearPasswordButton; }
    juce::TextButton& KgetChangePasswordButton() noexcept { return changePasswordButton; }
    juce::TextButton& KgetDiagnosticButton() noexcept { return diagnosticButton; }
    juce::TextButton& KgetLogButton() noexcept { return logButton; }
    juce::TextButton& KgetRebootButton() noexcept { return rebootButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct KRowPlace
    {
        bool shown = false;
        int top = 0;
    };

    KCalvoriaPhysicalDevice* kgetCalvoriaDevice() const;
    KCalvoriaDeviceProxy* kgetCalvoriaProxy() const;

    /** The current-password check: true when the device has no password or the user typed
        it; otherwise false after a cancel or the invalid-password warning. */
    bool kcheckCurrentPassword();

    /** Sends the password and stores the console's copy; true when both were taken. */
    bool ksendPassword (const juce::String& password);

    /** The confirmation and the chooser of a download; the chosen file, or a default File. */
    juce::File kchooseDownloadFile();

    void kshowNameLocked();
    void kplaceButton (juce::Button& button, bool shown, bool enabled);

    std::array<KRowPlace, kNumRows> rows;
    int identityHeight = 0;
    bool serialShown = false;
    bool editing = false;
    bool hasPassword = false;

    juce::TextEditor nameEditor;
    juce::TextButton modifyButton;
    juce::TextButton cancelButton;
    juce::TextButton clearPasswordButton;
    juce::TextButton changePasswordButton;
    juce::TextButton diagnosticButton;
    juce::TextButton logButton;
    juce::TextButton rebootButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupGeneralScreen)
};
