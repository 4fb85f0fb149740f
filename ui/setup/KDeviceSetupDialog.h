#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupTabBinding.h"
#include "ui/widgets/KAsyncDialog.h"

#include <memory>

class KDeviceSetupBluetoothScreen;
class KDeviceSetupCardConfigScreen;
class KDeviceSetupGeneralScreen;
class KDeviceSetupNetworkScreen;
class KDeviceSetupRelvaAmpScreen;
class KDeviceSetupResourceScreen;
class KDeviceSetupScreen;
class KDeviceSetupUSBScreen;
class KPhysicalDevice;
class KScrollWindow;

/** The setup of one discovered device: "General", "Network", "Device Option Configuration"
    and a fourth tab chosen by the device's model. Only the visible tab's screen is bound to the
    device; Done, Escape and the window's close button unbind it. A device destroyed while the
    dialog holds it is forgotten, so no later tab change binds a screen to it. Made once
    (KgetInstance), activated with a device before each launch, released with the other cached
    dialogs. Message thread only; the device is not owned. */
class KDeviceSetupDialog : public KBaseDialog,
                           public juce::TabbedComponent,
                           public juce::Button::Listener,
                           public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 216;

    /** The model-dependent fourth screen. */
    enum class KFourthTab { resourceUsage, bluetooth, usb, amplifier };

    /** The fourth tab for a device's MODEL_NAME, compared exactly, case included. */
    static KFourthTab KfourthTabFor (const juce::String& modelName);

    ~KDeviceSetupDialog() override;

    static KDeviceSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** Stores the device; when it is not null rebuilds the tabs for its model (opening on
        "General") and binds the general screen. */
    void KactivateDialog (KPhysicalDevice* device);

    KPhysicalDevice* KgetDevice() const noexcept { return binding.KgetDevice(); }
    int KgetCurrentTab() const noexcept { return binding.KgetCurrentTab(); }

    /** The screen shown by a tab index (3: the fourth screen of the last activation); null for
        another index. */
    KDeviceSetupScreen* KgetScreenOfTab (int index) const;

    KDeviceSetupGeneralScreen& KgetGeneralScreen() noexcept { return *generalScreen; }
    KDeviceSetupNetworkScreen& KgetNetworkScreen() noexcept { return *networkScreen; }
    KDeviceSetupCardConfigScreen& KgetCardConfigScreen() noexcept { return *cardScreen; }
    KDeviceSetupResourceScreen& KgetResourceScreen() noexcept { return *resourceScreen; }
    KDeviceSetupBluetoothScreen& KgetBluetoothScreen() noexcept { return *bluetoothScreen; }
    KDeviceSetupUSBScreen& KgetUSBScreen() noexcept { return *usbScreen; }
    KDeviceSetupRelvaAmpScreen& KgetAmpScreen() noexcept { return *ampScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;

    /** The window closes without Done: as Done, result 0. */
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KDeviceSetupDialog();


    KDeviceSetupScreen* fourthScreen = nullptr;
    juce::TextButton doneButton;
    KSetupTabBinding binding;

    std::unique_ptr<KDeviceSetupGeneralScreen> generalScreen;
    std::unique_ptr<KScrollWindow> generalWindow;
    std::unique_ptr<KDeviceSetupNetworkScreen> networkScreen;
    std::unique_ptr<KScrollWindow> networkWindow;
    std::unique_ptr<KDeviceSetupCardConfigScreen> cardScreen;
    std::unique_ptr<KScrollWindow> cardWindow;
    std::unique_ptr<KDeviceSetupResourceScreen> resourceScreen;
    std::unique_ptr<KScrollWindow> resourceWindow;
    std::unique_ptr<KDeviceSetupBluetoothScreen> bluetoothScreen;
    std::unique_ptr<KScrollWindow> bluetoothWindow;
    std::unique_ptr<KDeviceSetupUSBScreen> usbScreen;
    std::unique_ptr<KScrollWindow> usbWindow;
    std::unique_ptr<KDeviceSetupRelvaAmpScreen> ampScreen;
    std::unique_ptr<KScrollWindow> ampWindow;

    JUCE_DECLARE_NON_COPYABLE (KDeviceSetupDialog)
};
