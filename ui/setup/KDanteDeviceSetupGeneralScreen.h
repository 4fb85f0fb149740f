#pragma once

#include "devices/KDanteDetailListener.h"
#include "ui/setup/KDanteDeviceSetupScreen.h"

/** The Dante general tab: the Dante name with an in-place rename, the Dante identity of the
    bound model's discovered device, an Identify button and, for a Dante module that can be
    reset on its own, a Soft Reset button. Renaming and resetting are offered only when the
    binding flag is true (the Dante device setup dialog); the dialog of devices with a found
    Dante interface binds with false.

    A confirmation says a request was sent only when the device took it; otherwise the screen
    says the setting cannot be made from the console for this device.

    Message thread only. */
class KDanteDeviceSetupGeneralScreen : public KDanteDeviceSetupScreen,
                                       public KDanteDetailListener,
                                       public juce::TextEditor::Listener
{
public:
    static constexpr int kBoundHeight = 380;

    KDanteDeviceSetupGeneralScreen();
    ~KDanteDeviceSetupGeneralScreen() override;

    void KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh) override;
    void KreleaseDanteDevice() override;

    /** Ends a name edit by asking and then sending the new name; false when the name was
        refused, the user declined, or the device did not take it. */
    bool KapplyDanteDeviceName();

    /** Ends a name edit and shows the device's Dante name again. */
    void KcancelDanteDeviceNameEdit();

    // --- for the dialog and tests ---
    bool KisEditing() const noexcept { return editing; }
    bool KisNameChangeable() const noexcept { return nameChangeable; }
    bool KisSoftResetSupported() const noexcept { return softResetSupported; }
    juce::TextEditor& KgetNameField() noexcept { return nameField; }
    juce::TextButton& KgetModifyButton() noexcept { return modifyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }
    juce::TextButton& KgetIdentifyButton() noexcept { return identifyButton; }
    juce::TextButton& KgetSoftResetButton() noexcept { return softResetButton; }

    /** The note of the reset row while soft reset is not offered (empty otherwise). */
    juce::String KgetResetNote() const;

    // --- listeners ---
    void KdanteDetailModifiedHandler() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The discovered device's Dante name; empty without one. */
    juce::String kdanteName() const;
    /** True when the model maps a discovered device with a Dante side. */
    bool khasDanteSide() const;
    void klockNameField();
    void kcommitFromEdit();

    bool showNameRow = false;
    bool showIdentity = false;
    bool showResetRow = false;
    bool nameChangeable = false;
    bool softResetSupported = false;
    int nameTop = 0;
    int identityTop = 0;
    int resetTop = 0;
    bool editing = false;

    juce::TextButton identifyButton;
    juce::TextEditor nameField;
    juce::TextButton cancelButton;
    juce::TextButton modifyButton;
    juce::TextButton softResetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceSetupGeneralScreen)
};
