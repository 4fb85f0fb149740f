#pragma once

#include "devices/KDanteDetailListener.h"
#include "foundation/KNetworkAddress.h"
#include "ui/setup/KDeviceSetupScreen.h"

/** Writes a network configuration for the Dante primary interface of a device whose Dante
    interface was not found, through the device's own control connection (the Ethernet setup,
    interface 2 set to DHCP). Shows the interface's values as the device reports them; Change
    opens the fields, Apply asks, checks and sends, Cancel puts the device's values back.
    Message thread only. */
class KDeviceSetupForceDanteNetworkScreen : public KDeviceSetupScreen,
                                            public KDanteDetailListener,
                                            public juce::TextEditor::Listener
{
public:
    static constexpr int kBoundHeight = 270;
    static constexpr int kUnboundHeight = 80;
    static constexpr int kSectionTop = 80;

    KDeviceSetupForceDanteNetworkScreen();
    ~KDeviceSetupForceDanteNetworkScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;
    void KclearPhysicalDevice() override;

    /** The Dante primary interface's values into the pending settings and the controls,
        unless editing or unbound. */
    void KloadNetworkSettings();

    /** Parses the three fields into the pending settings and takes DHCP from the toggle;
        false (after the warning, with the field put back) at the first that does not parse. */
    bool KvalidateNetworkInput();

    /** The toggle follows editing; the address fields follow editing with DHCP off. */
    void KenableNetworkInput (bool editingNow);

    bool KisEditing() const noexcept { return editing; }
    const KIPv4Bytes& KgetPendingAddress() const noexcept { return pendingAddress; }
    const KIPv4Bytes& KgetPendingMask() const noexcept { return pendingMask; }
    const KIPv4Bytes& KgetPendingGateway() const noexcept { return pendingGateway; }
    bool KgetPendingDHCP() const noexcept { return pendingDHCP; }

    juce::TextEditor& KgetAddressEditor() noexcept { return addressEditor; }
    juce::TextEditor& KgetMaskEditor() noexcept { return maskEditor; }
    juce::TextEditor& KgetGatewayEditor() noexcept { return gatewayEditor; }
    juce::ToggleButton& KgetDHCPToggle() noexcept { return dhcpToggle; }
    juce::TextButton& KgetChangeButton() noexcept { return changeButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void KdanteDetailModifiedHandler() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** The interface's current value shown by a field. */
    KIPv4Bytes kdeviceValueOf (const juce::TextEditor& editor) const;
    KIPv4Bytes& kpendingOf (const juce::TextEditor& editor);

    /** Parses one field; on failure warns and puts the interface's value back. */
    bool kparseField (juce::TextEditor& editor);

    void kshowEditing (bool on);
    void kapply();

    bool hasDevice = false;
    bool editing = false;
    int sectionTop = 0;
    KIPv4Bytes pendingAddress {};
    KIPv4Bytes pendingMask {};
    KIPv4Bytes pendingGateway {};
    bool pendingDHCP = false;

    juce::TextEditor addressEditor, maskEditor, gatewayEditor;
    juce::ToggleButton dhcpToggle;
    juce::TextButton changeButton, applyButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE (KDeviceSetupForceDanteNetworkScreen)
};
