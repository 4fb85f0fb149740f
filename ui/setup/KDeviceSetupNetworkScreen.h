#pragma once

#include "foundation/KNetworkAddress.h"
#include "ui/setup/KDeviceSetupScreen.h"
#include "ui/setup/KNetworkStatisticLayout.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <array>
#include <vector>

class KCalvoriaDeviceProxy;
class KCalvoriaPhysicalDevice;
class KPembraDSPDeviceProxy;

/** The "Network" tab of the device setup dialogs for a Calvoria-family device: the control
    network settings it reports (with DNS for the main family), their change, the TCP and UDP
    connectivity tests and a UDP network statistic with a histogram of response times. While
    bound it asks the device's clock every second.

    The screen keeps no proxy of its own: it takes the proxies from the bound device whenever
    it needs one, so a poll or a release never reaches a proxy the device no longer has.
    Message thread only. */
class KDeviceSetupNetworkScreen : public KDeviceSetupScreen,
                                  public KModalDialogResultListener,
                                  public juce::TextEditor::Listener,
                                  public juce::ComboBox::Listener,
                                  public juce::ActionListener,
                                  public juce::Timer
{
public:
    static constexpr int kControlSectionStep = 190;
    static constexpr int kTestSectionStep = 250;
    static constexpr int kClockPollMs = 1000;
    static constexpr int kInterfaceCallbackID = 1;
    static constexpr int kNumColumns = KNetworkStatisticLayout::kNumColumns;
    static constexpr int kBarAreaHeight = 98;
    static constexpr int kHistogramLeft = 215;
    static constexpr int kSectionMargin = 50;
    static constexpr int kTestSectionHeight = 240;

    /** One column of the statistic's histogram. */
    struct KStatisticBar
    {
        int height = 0;       ///< pixels, 0 while nothing was sent
        juce::String label;   ///< the share in percent, empty for an empty column
    };

    /** The histogram column of a counter out of the messages sent. */
    static KStatisticBar KgetStatisticBar (juce::uint32 counter, juce::uint32 sent);

    /** The result line of a test state (0 to 3), or the not-available line. */
    static juce::String KgetTestStateText (int state, bool available);

    KDeviceSetupNetworkScreen();
    ~KDeviceSetupNetworkScreen() override;

    void KsetPhysicalDevice (KPhysicalDevice* device) override;

    /** Stops a running statistic on the device, then unbinds and stops the clock poll. */
    void KclearPhysicalDevice() override;

    /** The device's addresses into the pending settings and the fields, unless editing. */
    void KloadNetworkSettings();

    /** Parses the fields into the pending settings; false (after the warning, with the
        device's value back) at the first field that does not parse. */
    bool KvalidateNetworkInput();

    /** Locks the fields, or unlocks them for editing (the addresses only without DHCP). */
    void KenableNetworkInput (bool editing);

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;
    void KmodalDialogResultCallback (int callbackID, int result) override;

    /** Where a test button's result line (or the statistic's counts) stands: right of the
        button, to the section's edge. */
    juce::Rectangle<int> KgetTestLineArea (const juce::Button& button) const;

    /** The statistic's histogram box: its bars rise from the box's bottom. */
    juce::Rectangle<int> KgetStatisticBox() const;

    /** The texts of the running statistic as painted (KNetworkStatisticLayout): each whole,
        in a box as wide as the text. Empty while no statistic runs. */
    std::vector<KNetworkStatisticLayout::KText> KgetStatisticTexts() const;

    /** The result lines drawn right of the TCP and UDP test buttons. */
    juce::String KgetTCPTestLine() const;
    juce::String KgetUDPTestLine() const;

    bool KisCalvoriaDevice() const noexcept { return calvoria; }
    bool KisMainFamilyDevice() const noexcept { return mainFamily; }
    bool KisEditing() const noexcept { return editing; }
    bool KisStatisticRunning() const noexcept { return statisticRunning; }
    int KgetControlSectionTop() const noexcept { return controlTop; }
    int KgetTestSectionTop() const noexcept { return testTop; }
    const KIPv4Bytes& KgetPendingAddress() const noexcept { return pendingAddress; }
    bool KgetPendingDHCP() const noexcept { return pendingDHCP; }

    juce::TextEditor& KgetAddressEditor() noexcept { return addressEditor; }
    juce::TextEditor& KgetMaskEditor() noexcept { return maskEditor; }
    juce::TextEditor& KgetGatewayEditor() noexcept { return gatewayEditor; }
    juce::TextEditor& KgetDNSEditor() noexcept { return dnsEditor; }
    juce::ToggleButton& KgetDHCPToggle() noexcept { return dhcpToggle; }
    juce::TextButton& KgetChangeButton() noexcept { return changeButton; }
    juce::TextButton& KgetApplyButton() noexcept { return applyButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }
    juce::TextButton& KgetTCPTestButton() noexcept { return tcpButton; }
    juce::TextButton& KgetUDPTestButton() noexcept { return udpButton; }
    juce::TextButton& KgetStatisticButton() noexcept { return statisticButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KCalvoriaPhysicalDevice* kgetCalvoriaDevice() const;
    KCalvoriaDeviceProxy* kgetCalvoriaProxy() const;
    KPembraDSPDeviceProxy* kgetDSPProxy() const;

    /** Parses one field into its pending value; on failure warns and puts the device's value
        back into both. */
    bool kparseField (juce::TextEditor& editor, KIPv4Bytes& pending, const KIPv4Bytes& deviceValue);

    /** The device's current value of a field. */
    KIPv4Bytes kdeviceValueOf (const juce::TextEditor& editor) const;

    void kshowEditing (bool on);
    void kapply();
    void kstartStatistic (const juce::String& interfaceText);
    void ktoggleStatistic();
    void kshowStatisticText();
    void kpaintStatistic (juce::Graphics& g) const;

    bool calvoria = false;
    bool mainFamily = false;
    bool setupAllowed = false;
    bool testAllowed = false;
    bool editing = false;
    bool statisticRunning = false;
    int controlTop = 0;
    int testTop = 0;

    KIPv4Bytes pendingAddress {}, pendingMask {}, pendingGateway {}, pendingDNS {};
    bool pendingDHCP = false;
    juce::StringArray interfaces;

    /** The proxy whose action messages the screen hears; only compared with the device's
        proxy, never reached through this pointer once the device has another. */
    KPembraDSPDeviceProxy* listenedProxy = nullptr;

    juce::TextEditor addressEditor, maskEditor, gatewayEditor, dnsEditor;
    juce::ToggleButton dhcpToggle;
    juce::TextButton changeButton, applyButton, cancelButton, tcpButton, udpButton, statisticButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceSetupNetworkScreen)
};
