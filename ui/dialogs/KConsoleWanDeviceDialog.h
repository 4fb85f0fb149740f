#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <array>
#include <memory>
#include <vector>

class KPembraWanDeviceProxy;

/** Reaches a processor in another network by its IP address: the engineer types the address,
    "Search" queries the device through a wide-area proxy made under a placeholder ID, the
    proxy's change broadcast brings its MAC address, name and model, and "Connect to device"
    makes the proxy under the device's own ID. "Connect to device" reports action 0 and
    "Cancel" action 3 to the screen's listeners.

    A proxy that the screen lets go of may still run its query on a proxy processor thread: it
    is set aside and deleted once its commands have ended, at the latest when the screen goes.
    Message thread only. */
class KConsoleWanDeviceScreen : public juce::ChangeListener,
                                public juce::Component,
                                public juce::Button::Listener,
                                private juce::Timer
{
public:
    static constexpr int kConnectAction = 0;
    static constexpr int kCancelAction = 3;
    static constexpr juce::uint64 kQueryDeviceID = 99;
    static constexpr int kWanProxyObjectID = 300014;
    static constexpr int kDeviceQueryCommand = 39;
    static constexpr juce::uint32 kMessageColour = 0xffff0000;
    static constexpr int kRetiredSweepMs = 100;

    KConsoleWanDeviceScreen();
    ~KConsoleWanDeviceScreen() override;

    /** The screen of the cached dialog; null while there is none. */
    static KConsoleWanDeviceScreen* KgetCurrentScreen() noexcept;

    /** Prepares the current screen for a new search: empty field and values, the prompt,
        "Search" on and "Connect to device" off. The proxy and the device ID stay. */
    static void KresetScreen();

    /** Adds (once) or removes a listener of the current screen; null is ignored. */
    static void KaddScreenListener (KDialogScreenListener* listener);
    static void KremoveScreenListener (KDialogScreenListener* listener);

    /** Makes a wide-area proxy for the stored device ID and address; the one held before is
        let go (set aside while a command still runs on it). */
    void KcreateDeviceProxy();

    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    const juce::String& KgetMACText() const noexcept { return macText; }
    KPembraWanDeviceProxy* KgetDeviceProxy() const noexcept { return deviceProxy.get(); }

    /** Proxies let go of whose commands have not ended yet. */
    int KgetRetiredProxyCount() const noexcept { return (int) retiredProxies.size(); }

    juce::TextEditor& KgetAddressField() noexcept { return addressField; }
    juce::Label& KgetMessageLabel() noexcept { return messageLabel; }
    juce::Label& KgetMACLabel() noexcept { return macValue; }
    juce::Label& KgetNameLabel() noexcept { return nameValue; }
    juce::Label& KgetModelLabel() noexcept { return modelValue; }
    juce::TextButton& KgetSearchButton() noexcept { return searchButton; }
    juce::TextButton& KgetConnectButton() noexcept { return connectButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

private:
    void ksearch();
    void kconnect();
    void knotifyScreenListeners (int action);

    /** Lets go of the proxy: deleted now when no command runs on it, else set aside. */
    void kretireProxy (std::unique_ptr<KPembraWanDeviceProxy> proxy);

    /** Deletes the set-aside proxies whose commands have ended. */
    void kdeleteIdleProxies();
    void timerCallback() override;

    juce::Label heading;
    juce::Label addressCaption, macCaption, nameCaption, modelCaption;
    juce::TextEditor addressField;
    juce::Label macValue, nameValue, modelValue;
    juce::Label messageLabel;
    juce::TextButton searchButton, connectButton, cancelButton;

    std::unique_ptr<KPembraWanDeviceProxy> deviceProxy;
    std::vector<std::unique_ptr<KPembraWanDeviceProxy>> retiredProxies;
    juce::Array<KDialogScreenListener*> screenListeners;
    std::array<juce::uint8, 4> ipAddress {};
    juce::uint64 deviceID = 0;
    juce::String macText;

    JUCE_DECLARE_NON_COPYABLE (KConsoleWanDeviceScreen)
};

/** The cached dialog that hosts the remote-device screen: action 0 closes it with 0, action 3
    with -1. Message thread only. */
class KConsoleWanDeviceDialog : public KBaseDialog,
                                public juce::Component
{
public:
    static constexpr int kReleaseRank = 35;
    static constexpr int kCallbackID = 1;
    static constexpr int kTitleRow = 929;

    static KConsoleWanDeviceDialog* KgetInstance();
    static void KreleaseInstance();

    ~KConsoleWanDeviceDialog() override;

    void KscreenActionHandler (int action) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KConsoleWanDeviceDialog();

    std::unique_ptr<KConsoleWanDeviceScreen> screen;

    JUCE_DECLARE_NON_COPYABLE (KConsoleWanDeviceDialog)
};
