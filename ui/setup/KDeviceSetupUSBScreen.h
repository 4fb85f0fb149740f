#pragma once

#include "ui/setup/KDeviceSetupScreen.h"

/** The connection types of a USB audio port, by value (the box's item id is value + 1). */
extern const char* const gUSBAudioModeNames[3];

/** The USB audio port of a wall-panel I/O device: the name a USB host sees, the connection
    type and the port switch. The port button acts at once; name and type are written together
    by Apply after "Modify Config". Binding to an online device and each Apply ask the device
    for its USB information (remote command 42), which comes back as KdeviceStatusValueChanged.

    The writes go out from the message thread and wait there for the device's reply; their
    results are not shown (the next read shows what the device holds). */
class KDeviceSetupUSBScreen : public KDeviceSetupScreen,
                              public juce::TextEditor::Listener,
                              public juce::ComboBox::Listener
{
public:
    static constexpr int kHeight = 185;

    KDeviceSetupUSBScreen();
    ~KDeviceSetupUSBScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;
    void KdeviceStatusValueChanged (KPhysicalDevice* device) override;
    void buttonClicked (juce::Button* button) override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override { KvalidateNameEntry(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { KvalidateNameEntry(); }
    void textEditorFocusLost (juce::TextEditor&) override { KvalidateNameEntry(); }
    void comboBoxChanged (juce::ComboBox*) override {}

    /** The device's USB information into the screen and its controls. */
    void KrefreshFromDevice();

    /** Locks or unlocks the name and type and shows the buttons of the editing state. */
    void KupdateControlStates();

    /** True for a name of 1 to 32 characters; otherwise warns and puts the stored name back. */
    bool KvalidateNameEntry();

    bool KisEditing() const noexcept { return editing; }
    bool KisPortEnabled() const noexcept { return portEnabled; }

    juce::TextEditor& KgetNameEditor() noexcept { return nameEditor; }
    juce::ComboBox& KgetConnectionTypeBox() noexcept { return connectionTypeBox; }
    juce::TextButton& KgetPortButton() noexcept { return portButton; }
    juce::TextButton& KgetModifyButton() noexcept { return modifyButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kshowPortText();

    juce::TextEditor nameEditor;
    juce::ComboBox connectionTypeBox;
    juce::TextButton portButton;
    juce::TextButton modifyButton;
    juce::TextButton applyButton;
    juce::TextButton cancelButton;
    juce::String storedName;
    bool portEnabled = false;
    bool editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupUSBScreen)
};
