/*
 * Fills the device setup dialog with three fixed tabs and a fourth picked from the model name. The
 * constructor creates the three model-specific screens once, and kshowTabsFor then clears and
 * refills the tabs for the device it is given, reusing the same screen objects. The single
 * instance is fetched and released through the cache helpers.
 */
#include "ui/setup/KDeviceSetupDialog.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KDeviceSetupUSBScreen.h"

namespace
{
    constexpr int kSetupGeneralRow = 214;
    constexpr int kSetupNetworkRow = 215;
    constexpr int kSetupCardConfigRow = 674;
    constexpr int kSetupResourceRow = 102;
    constexpr int kSetupBluetoothRow = 962;
}

// Case counts: "jov-io-usb" matches none of these names and gets the resource tab, as does an
// empty or unknown name.
KDeviceSetupDialog::KFourthTab KDeviceSetupDialog::KfourthTabFor (const juce::String& modelName)
{
    // The device records' own spelling of the models, compared exactly.
    if (modelName == "JOV-IO-BT")
        return KFourthTab::bluetooth;
    if (modelName == "JOV-IO-USB")
        return KFourthTab::usb;
    if (modelName == "RELVA-AMP")
        return KFourthTab::amplifier;
    return KFourthTab::resourceUsage;
}

KDeviceSetupDialog::KDeviceSetupDialog()
    : bluetoothScreen (kadoptScreen (std::make_unique<KDeviceSetupBluetoothScreen>())),
      usbScreen (kadoptScreen (std::make_unique<KDeviceSetupUSBScreen>())),
      ampScreen (kadoptScreen (std::make_unique<KDeviceSetupRelvaAmpScreen>()))
{
    resized();
}

KDeviceSetupDialog* KDeviceSetupDialog::KgetInstance()
{
    return kcachedInstance<KDeviceSetupDialog> ([] { return new KDeviceSetupDialog(); });
}

void KDeviceSetupDialog::KreleaseInstance()
{
    kreleaseCached<KDeviceSetupDialog>();
}

void KDeviceSetupDialog::kshowTabsFor (KPhysicalDevice& newDevice)
{
    // Removing the tabs releases the screen bound before; adding the first selects it.
    kclearScreenTabs();
    // The order of the calls is the order of the tabs, so the model's own screen, added by the
    // switch, lands last.
    kaddScreenTab (KUtility::KgetLocalizedText (kSetupGeneralRow), generalScreen);
    kaddScreenTab (KUtility::KgetLocalizedText (kSetupNetworkRow), networkScreen);
    kaddScreenTab (KUtility::KgetLocalizedText (kSetupCardConfigRow), cardScreen);

    // There is no default case, so a new KFourthTab value needs its own case here, or the dialog
    // shows three tabs for it.
    switch (KfourthTabFor (newDevice.KgetModelName()))
    {
        case KFourthTab::bluetooth:
            kaddScreenTab (KUtility::KgetLocalizedText (kSetupBluetoothRow), bluetoothScreen);
            break;
        case KFourthTab::usb:
            kaddScreenTab ("USB Config", usbScreen);
            break;
        case KFourthTab::amplifier:
            kaddScreenTab ("Amp Config", ampScreen);
            break;
        case KFourthTab::resourceUsage:
            kaddScreenTab (KUtility::KgetLocalizedText (kSetupResourceRow), resourceScreen);
            break;
    }
}
