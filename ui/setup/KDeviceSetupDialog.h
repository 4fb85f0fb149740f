#pragma once

#include "ui/setup/KDeviceSetupTabsDialog.h"

class KDeviceSetupBluetoothScreen;
class KDeviceSetupNetworkScreen;
class KDeviceSetupRelvaAmpScreen;
class KDeviceSetupUSBScreen;

/** The setup of one discovered device: "General", "Network", "Device Option Configuration"
    and a fourth tab chosen by the device's model. Only the visible tab's screen is bound to the
    device; Done, Escape and the window's close button unbind it. A device destroyed while the
    dialog holds it is forgotten, so no later tab change binds a screen to it. Made once
    (KgetInstance), activated with a device before each launch, released with the other cached
    dialogs. Message thread only; the device is not owned. */
class KDeviceSetupDialog : public KDeviceSetupTabsDialog
{
public:
    /** The model-dependent fourth screen. */
    enum class KFourthTab { resourceUsage, bluetooth, usb, amplifier };

    /** The fourth tab for a device's MODEL_NAME, compared exactly, case included. */
    static KFourthTab KfourthTabFor (const juce::String& modelName);

    static KDeviceSetupDialog* KgetInstance();
    static void KreleaseInstance();

    KDeviceSetupBluetoothScreen& KgetBluetoothScreen() noexcept { return *bluetoothScreen; }
    KDeviceSetupUSBScreen& KgetUSBScreen() noexcept { return *usbScreen; }
    KDeviceSetupRelvaAmpScreen& KgetAmpScreen() noexcept { return *ampScreen; }

private:
    KDeviceSetupDialog();

    /** Rebuilds the tabs for the device's model, opening on "General" (so activation binds
        the general screen); tab 3 shows the model's fourth screen. */
    void kshowTabsFor (KPhysicalDevice& device) override;

    // Its own screens, owned by the dialog's views.
    KDeviceSetupBluetoothScreen* bluetoothScreen = nullptr;
    KDeviceSetupUSBScreen* usbScreen = nullptr;
    KDeviceSetupRelvaAmpScreen* ampScreen = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KDeviceSetupDialog)
};
