#pragma once

#include "discovery/KVarlinkDeviceID.h"
#include "ui/setup/KDeviceSetupScreen.h"

/** The "Network" tab of the adapter setup: IP address, Ethernet (device) port, subnet mask
    and gateway. Apply writes them into a private copy of the adapter's record and hands the
    copy to the adapter (remote command 22). A bad field warns and shows its last good value;
    nothing is sent then. Message thread. */
class KVarlinkDeviceSetupNetworkScreen : public KDeviceSetupScreen,
                                         public juce::TextEditor::Listener
{
public:
    KVarlinkDeviceSetupNetworkScreen();
    ~KVarlinkDeviceSetupNetworkScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Unbinds as the base does, then drops the record copy. */
    void KclearPhysicalDevice() override;

    /** The device reported news: the fields show it (not while editing). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Repaints as the base does; the idle screen offers its change only while online. */
    void KdeviceOnlineStatusChanged (KPhysicalDevice* device, bool online) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    /** The adapter's addresses and port into the working values and editors; nothing while
        editing or without an adapter. */
    void KrefreshFromDevice();

    /** Locks (false) or unlocks the four editors. */
    void KsetFieldsEditable (bool editable);

    /** Checks the fields in order (IP, port, subnet mask, gateway); at the first bad one warns,
        shows its fallback and answers false. */
    bool KvalidateNetworkFields();

    bool KisEditing() const noexcept { return editing; }
    bool KisSectionShown() const noexcept { return sectionShown; }
    const KVarlinkDeviceID* KgetRecordCopy() const noexcept { return recordCopy.get(); }

    juce::TextEditor& KgetIPEditor() noexcept { return ipEditor; }
    juce::TextEditor& KgetPortEditor() noexcept { return portEditor; }
    juce::TextEditor& KgetSubnetMaskEditor() noexcept { return subnetMaskEditor; }
    juce::TextEditor& KgetGatewayEditor() noexcept { return gatewayEditor; }
    juce::TextButton& KgetChangeButton() noexcept { return changeButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kshowIdle();
    void kapply();

    /** Reads an address editor; on failure warns and puts the device's value back. */
    bool kacceptAddress (juce::TextEditor& editor, KIPv4Bytes& working, const KIPv4Bytes& deviceValue, bool notify);
    bool kacceptPort (bool notify);

    KVarlinkDeviceID::Ptr recordCopy;
    bool sectionShown = false;
    int sectionTop = 10;
    bool editing = false;

    juce::TextEditor ipEditor;
    juce::TextEditor portEditor;
    juce::TextEditor subnetMaskEditor;
    juce::TextEditor gatewayEditor;
    juce::TextButton changeButton;
    juce::TextButton applyButton;
    juce::TextButton cancelButton;

    juce::uint16 devicePort = 0;
    KIPv4Bytes ipAddress {};
    KIPv4Bytes subnetMask {};
    KIPv4Bytes gateway {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceSetupNetworkScreen)
};
