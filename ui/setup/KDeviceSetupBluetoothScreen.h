#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

/** The Bluetooth settings of a wall-panel I/O device: the radio, pairing-button and LED
    switches and the two actions act at once; name, connection mode, bridging mode, PIN switch
    and PIN code are written together by Apply after "Modify Config". Binding to an online
    device asks its proxy to read the settings (remote command 41); they come back as
    KdeviceStatusValueChanged.

    The PIN code editor masks what it shows; the code goes to the device as typed. The writes
    go out from the message thread and wait there for the device's reply; their results are
    not shown (the next read shows what the device holds). */
class KDeviceSetupBluetoothScreen : public KDeviceSetupScreen,
                                    public juce::TextEditor::Listener,
                                    public juce::ComboBox::Listener
{
public:
    static constexpr int kHeight = 310;

    /** The connection modes and the supported profiles, by value (item id = value + 1). */
    static const char* const kConnectionModeNames[2];
    static const char* const kProfileNames[3];

    KDeviceSetupBluetoothScreen();
    ~KDeviceSetupBluetoothScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;
    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void buttonClicked (juce::Button* button) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override { KvalidateNameEntry(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { KvalidateNameEntry(); }
    void textEditorFocusLost (juce::TextEditor&) override { KvalidateNameEntry(); }
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The record's Bluetooth settings into the screen and its controls. */
    void KrefreshFromDevice();

    /** Locks or unlocks the editing group and shows the buttons of the state. */
    void KupdateControlStates();

    /** Checks the name editor (whichever editor asked): true for 1 to 32 characters,
        otherwise warns and puts the last name back. */
    bool KvalidateNameEntry();

    bool KisEditing() const noexcept { return editing; }

    juce::TextButton& KgetRadioButton() noexcept { return radioButton; }
    juce::TextEditor& KgetNameEditor() noexcept { return nameEditor; }
    juce::TextButton& KgetPairingButton() noexcept { return pairingButton; }
    juce::ComboBox& KgetConnectionModeBox() noexcept { return connectionModeBox; }
    juce::TextButton& KgetLEDButton() noexcept { return ledButton; }
    juce::ComboBox& KgetBridgingModeBox() noexcept { return bridgingModeBox; }
    juce::TextButton& KgetPINButton() noexcept { return pinButton; }
    juce::TextEditor& KgetPINCodeEditor() noexcept { return pinCodeEditor; }
    juce::TextButton& KgetClearPairingButton() noexcept { return clearPairingButton; }
    juce::TextButton& KgetDisconnectButton() noexcept { return disconnectButton; }
    juce::TextButton& KgetModifyButton() noexcept { return modifyButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:

    /** The texts and colours the switches show after a refresh. */
    void kshowRefreshedSwitches();

    juce::TextButton radioButton;
    juce::TextEditor nameEditor;
    juce::TextButton pairingButton;
    juce::ComboBox connectionModeBox;
    juce::TextButton ledButton;
    juce::ComboBox bridgingModeBox;
    juce::TextButton pinButton;
    juce::TextEditor pinCodeEditor;
    juce::TextButton clearPairingButton;
    juce::TextButton disconnectButton;
    juce::TextButton modifyButton;
    juce::TextButton applyButton;
    juce::TextButton cancelButton;

    juce::String lastName;
    bool radio = false;
    bool pairing = false;
    bool led = false;
    bool pin = false;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupBluetoothScreen)
};
