#pragma once

#include "discovery/KVarlinkDeviceID.h"
#include "ui/setup/KDeviceSetupScreen.h"

/** The "Serial Interface" tab of the adapter setup: the operating mode, the serial line (baud
    rate, data size, stop bits, parity) and, in mode 1, the target network device. Apply writes
    the shown values into a private copy of the adapter's record and hands the copy to the
    adapter (remote command 22), which sends it as one configuration packet.

    A box that shows no selection (the adapter reported a value without entry) keeps the
    adapter's value; in mode 3 the target address and port go out as 0. Message thread. */
class KVarlinkDeviceSetupSerialScreen : public KDeviceSetupScreen,
                                        public juce::TextEditor::Listener,
                                        public juce::ComboBox::Listener
{
public:
    KVarlinkDeviceSetupSerialScreen();
    ~KVarlinkDeviceSetupSerialScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Unbinds as the base does, then drops the record copy. */
    void KclearPhysicalDevice() override;

    /** Repaints as the base does; the idle screen offers its change only while online. */
    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    /** The adapter's serial settings into the working values and controls; nothing while
        editing or without an adapter. */
    void KrefreshFromDevice();

    /** Shows the sections and buttons of the state and locks or unlocks the fields. */
    void KupdateControlStates (bool editable);

    /** Takes the working values from the controls; false, with a warning and the fallback
        shown, for a bad target address or port in mode 1. */
    bool KvalidateSerialFields();

    bool KisEditing() const noexcept { return editing; }
    bool KisTargetSectionShown() const noexcept { return targetSectionShown; }
    const KVarlinkDeviceID* KgetRecordCopy() const noexcept { return recordCopy.get(); }

    juce::uint8 KgetMode() const noexcept { return mode; }
    juce::uint32 KgetBaudRate() const noexcept { return baudRate; }
    juce::uint8 KgetSerialParameter() const noexcept { return serialParameter; }
    const KIPv4Bytes& KgetTargetIP() const noexcept { return targetIP; }
    juce::uint16 KgetTargetPort() const noexcept { return targetPort; }

    juce::ComboBox& KgetModeBox() noexcept { return modeBox; }
    juce::ComboBox& KgetBaudRateBox() noexcept { return baudRateBox; }
    juce::ComboBox& KgetDataSizeBox() noexcept { return dataSizeBox; }
    juce::ComboBox& KgetStopBitsBox() noexcept { return stopBitsBox; }
    juce::ComboBox& KgetParityBox() noexcept { return parityBox; }
    juce::TextEditor& KgetTargetIPEditor() noexcept { return targetIPEditor; }
    juce::TextEditor& KgetTargetPortEditor() noexcept { return targetPortEditor; }
    juce::TextButton& KgetModifyButton() noexcept { return modifyButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void klayOutSections();
    void kshowSectionControls();
    void kapply();
    void kleaveEditing();
    juce::String kadapterIPText() const;

    KVarlinkDeviceID::Ptr recordCopy;
    bool modeSectionShown = false;
    bool serialSectionShown = false;
    bool targetSectionShown = false;
    int modeTop = 10;
    int serialTop = 10;
    int targetTop = 10;
    int buttonsTop = 10;
    bool editing = false;

    juce::ComboBox modeBox;
    juce::ComboBox baudRateBox;
    juce::ComboBox dataSizeBox;
    juce::ComboBox stopBitsBox;
    juce::ComboBox parityBox;
    juce::TextEditor targetIPEditor;
    juce::TextEditor targetPortEditor;
    juce::TextButton modifyButton;
    juce::TextButton applyButton;
    juce::TextButton cancelButton;

    juce::uint16 targetPort = 0;
    KIPv4Bytes targetIP {};
    juce::uint8 mode = 3;
    juce::uint32 baudRate = 115200;
    juce::uint8 serialParameter = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceSetupSerialScreen)
};
