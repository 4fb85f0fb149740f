/*
 * Puts the setup item above the base tile's menu, runs it by handing the tile's device to one
 * shared dialog, and passes other action IDs on to the base class.
 */
#include "ui/devicetiles/KNVVarlinkDeviceGUIComponent.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/devicetiles/KDeviceTileRows.h"
#include "ui/setup/KVarlinkDeviceSetupDialog.h"
#include "ui/widgets/KAsyncDialog.h"

using namespace KDeviceTileRows;

bool KNVVarlinkDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    return actionID == kPopupDeviceSetup || KNVDeviceGUIComponent::KhandlesPopupAction (actionID);
}

bool KNVVarlinkDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    kaddItem (menu, kPopupDeviceSetup, KUtility::KgetLocalizedText (kTextDeviceSetup), true);
    // JUCE drops a separator that would lead a menu or double another, so the base class may add
    // its own below.
    menu.addSeparator();
    return KNVDeviceGUIComponent::KfillPopupMenu (menu);
}

void KNVVarlinkDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID == kPopupDeviceSetup)
    {
        if (device == nullptr)
            return;
        // Made once and reused; the device goes to the dialog and the screen it shows.
        auto* dialog = KVarlinkDeviceSetupDialog::KgetInstance();
        // Comes before the launch, as the shared dialog may still hold another tile's device.
        dialog->KactivateDialog (device);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KVarlinkDeviceSetupDialog::kTitleRow), true, true, 0);
        return;
    }
    KNVDeviceGUIComponent::KperformPopupAction (actionID);
}
