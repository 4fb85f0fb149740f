#pragma once

#include "devices/KDanteDetailListener.h"
#include "foundation/KNetworkAddress.h"
#include "ui/setup/KDanteDeviceSetupScreen.h"

#include <array>

/** The Dante network tab: per Dante interface of the bound model's discovered device (at most
    two) its MAC, addresses and DHCP state, editable after "Change Network Configuration", and
    each interface's transmit and receive utilisation with error counts and a counter reset.

    Apply asks, reads and checks every shown field, then sends the settings: a Calvoria-family
    device with a Dante module as one network record carrying both interfaces; any other Dante
    side interface by interface for the changed ones. The success text shows only when the
    request was handed to a device.

    Message thread only. */
class KDanteDeviceSetupNetworkScreen : public KDanteDeviceSetupScreen,
                                       public KDanteDetailListener,
                                       public juce::TextEditor::Listener
{
public:
    static constexpr int kMaxInterfaces = 2;
    static constexpr int kBoundHeight = 340;
    static constexpr int kUnboundHeight = 10;

    /** Pending settings of one interface: what Apply sends. */
    struct KInterfaceSettings
    {
        KIPv4Bytes ip {}, mask {}, gateway {};
        bool dhcp = false;
    };

    KDanteDeviceSetupNetworkScreen();
    ~KDanteDeviceSetupNetworkScreen() override;

    void KsetDanteDevice (KDanteConnectionDetailDevice* model, bool refresh) override;
    void KreleaseDanteDevice() override;

    /** Puts the model's values into the shown fields and their pending settings; nothing
        while editing, unbound or without an interface. */
    void KloadNetworkSettings();

    /** Reads every shown field into the pending settings; at the first that does not parse,
        warns, restores that field from the model and answers false. */
    bool KvalidateNetworkInput();

    /** Enables the interface's DHCP toggle while editing, and its address fields while
        editing without DHCP. */
    void KenableNetworkInput (int interfaceNumber, bool editingNow);

    /** A utilisation in kbit/s as the screen shows it: "NMbps" from 1000 on, else "NKbps". */
    static juce::String KformatUtilisation (juce::uint32 kilobits);

    // --- for the dialog and tests ---
    int KgetInterfaceCount() const noexcept { return interfaceCount; }
    bool KisEditing() const noexcept { return editing; }
    const KInterfaceSettings& KgetPendingSettings (int interfaceNumber) const { return pending[(size_t) interfaceNumber]; }
    juce::TextEditor& KgetIPEditor (int interfaceNumber) { return ipEditors[(size_t) interfaceNumber]; }
    juce::TextEditor& KgetMaskEditor (int interfaceNumber) { return maskEditors[(size_t) interfaceNumber]; }
    juce::TextEditor& KgetGatewayEditor (int interfaceNumber) { return gatewayEditors[(size_t) interfaceNumber]; }
    juce::ToggleButton& KgetDHCPToggle (int interfaceNumber) { return dhcpToggles[(size_t) interfaceNumber]; }
    juce::TextButton& KgetChangeButton() noexcept { return changeButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }
    juce::TextButton& KgetResetButton() noexcept { return resetButton; }

    // --- listeners ---
    void KdanteDetailModifiedHandler() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    enum class KField { ip, mask, gateway };

    /** The model's current value of a field (0.0.0.0 when there is none to read). */
    KIPv4Bytes kcurrentValue (int interfaceNumber, KField field) const;
    KInterfaceSettings kcurrentSettings (int interfaceNumber) const;
    juce::TextEditor& keditorOf (int interfaceNumber, KField field);
    KIPv4Bytes& kpendingOf (int interfaceNumber, KField field);

    /** Parses the field into its pending value; on failure warns, restores it and answers
        false. */
    bool kreadField (int interfaceNumber, KField field);

    int kshownInterfaces() const noexcept { return juce::jmin (interfaceCount, kMaxInterfaces); }
    void kapply();
    /** Sends the changed interfaces one by one; answers whether any changed, and in handed
        whether every change was handed to a device. */
    bool ksendChangedInterfaces (bool& handed);
    void kleaveEditMode();
    void kshowEditButtons (bool editingNow);

    bool showNetwork = false;
    bool showStatistic = false;
    int networkTop = 0;
    int statisticTop = 0;
    int interfaceCount = 0;
    bool editing = false;

    std::array<juce::TextEditor, kMaxInterfaces> ipEditors, maskEditors, gatewayEditors;
    std::array<juce::ToggleButton, kMaxInterfaces> dhcpToggles;
    juce::TextButton changeButton, applyButton, cancelButton, resetButton;
    std::array<KInterfaceSettings, kMaxInterfaces> pending {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDanteDeviceSetupNetworkScreen)
};
